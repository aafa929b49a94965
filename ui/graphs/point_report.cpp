/*
 * Builds the text of one sample's report (its index, each quantity in seven-character fields, then
 * a sample count) from a channel's record or from a run read back, and shows it in a new report
 * window. The Build functions check the channel and index and return an empty text when they fail,
 * and the Show functions then open no window.
 */
#include "ui/graphs/point_report.h"

#include "acquisition/run_file.h"
#include "acquisition/shared_state.h"
#include "common/text.h"
#include "ui/graphs/graph_tables.h"
#include "ui/kit/report_window.h"

using namespace qv;

namespace {

constexpr int kFieldWidth = 7;
// Report lines end in CR LF.
const QString kLineEnd = QStringLiteral("\r\n");

bool validChannel(int channel) {
  return channel >= 0 && channel < 2;
}

// Sample index of values, which must hold it, and the count the last line
// names.
QString reportText(const RunSeries& values, int index, int total) {
  QString text = QStringLiteral("Точка на графике...") + kLineEnd + kLineEnd;
  text += QStringLiteral("Index =") + FormatReportNumber(index) + kLineEnd;
  for (const GraphQuantityInfo& quantity : kGraphQuantities) {
    text += QString::fromUtf8(quantity.reportLabel) +
            FormatReportNumber(values[QuantityField(quantity)][index]) + kLineEnd;
  }
  text += kLineEnd + QStringLiteral("Всего точек:") + QString::number(total);
  return text;
}

ReportWindow* showReport(const QString& report) {
  return report.isEmpty() ? nullptr : ShowReport(report);
}

}  // namespace

QString FormatReportNumber(double x) {
  // Three spaces of padding, then the rightmost seven characters: a four-character number gets
  // three leading spaces, and a nine-character one loses its first two.
  return (QStringLiteral("   ") + FormatNumber(QStringLiteral("0.00"), x)).right(kFieldWidth);
}

bool ValidPointIndex(int index) {
  return index >= 0 && index < kSeriesCapacity;
}

QString BuildPointReport(int channel, int index) {
  if (!validChannel(channel) || !ValidPointIndex(index))
    return {};
  const ChannelRecord& data = ChannelData[channel];
  // A sample never recorded shows whatever its series holds.
  RunSeries whole = SeriesOf(data);
  // Opened to the whole capacity so that any valid index can be read, even past Count; the last
  // line still names the recorded Count.
  whole.count = kSeriesCapacity;
  return reportText(whole, index, data.Count);
}

QString BuildPointReport(const RunSeries& run, int index) {
  // A run's own count bounds the index here, not the series capacity.
  if (index < 0 || index >= run.count)
    return {};
  return reportText(run, index, run.count);
}

ReportWindow* ShowPointReport(int channel, int index) {
  return showReport(BuildPointReport(channel, index));
}

ReportWindow* ShowPointReport(const RunSeries& run, int index) {
  return showReport(BuildPointReport(run, index));
}
