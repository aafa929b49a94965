/*
 * Asks for a save path with a modal dialog that opens in GraFolder and proposes the run name's
 * base with ".csv" (completeBaseName drops only the last suffix). It then writes the series in the
 * default locale. Cancelling writes nothing, and a failed write shows a message.
 */
#include "ui/graphs/csv_export.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

#include "acquisition/run_export.h"
#include "common/folders.h"
#include "common/messages.h"
#include "ui/kit/modal.h"

using namespace qv;

void ExportRunCsv(QWidget* parent, const RunSeries& run, std::optional<double> start,
                  const QString& runName) {
  QFileDialog dialog(parent, QStringLiteral("Экспорт в CSV"), GraFolder(), kCsvFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(QFileInfo(runName).completeBaseName() + QStringLiteral(".csv"));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().first();
  if (!WriteRunCsv(path, run, start, QLocale()))
    ShowMessage(CannotWriteFileText(path));
}
