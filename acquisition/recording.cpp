#include "acquisition/recording.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <algorithm>
#include <cmath>

#include "acquisition/alarms.h"
#include "acquisition/measurement.h"
#include "acquisition/run_file.h"
#include "acquisition/sample_log.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/folders.h"
#include "common/host.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "link/device_link.h"

namespace qv {

namespace {

// A clock set back by more than this makes the next sample a new run's.
constexpr double kClockSlackMinutes = 1;

// The charger's runs and the demo charger's are noted apart, as they are
// recorded apart: neither ever goes on in the other's file.
const QString kRunsSection = QStringLiteral("RUNS");
const QString kDemoRunsSection = QStringLiteral("RUNS_DEMO");

// What qv20.ini keeps of a channel's last run.
struct RunNote {
  QString fileName;  // in the run folder
  double startTime = 0;
  bool open = false;  // not seen to end
  QString source;     // see sampleSource
};

RunNote notes[2][2];         // [demo][channel]
QString recordingSource[2];  // of the run each channel records
int seenOpens = 0;
int measurements = 0;
bool recordingEnabled = true;

QString noteKey(int channel, const char* what) {
  return QStringLiteral("Run") + QString::number(channel + 1) + QLatin1String(what);
}

const QString& notesSection(bool demo) {
  return demo ? kDemoRunsSection : kRunsSection;
}

// Where the samples come from: the demo charger, or the device and the
// version the charger gave. A run goes on only with samples of its source.
QString sampleSource() {
  if (DeviceLink.DemoCharger)
    return QStringLiteral("demo");
  // Simplified as the ini file keeps it: no blanks at either end.
  return (DeviceLink.DevicePath + QLatin1Char(' ') + ChargerState.VersionText).simplified();
}

// The note of the channel's run on the open port: the demo charger's or the charger's.
RunNote& noteOf(int channel) {
  return notes[DeviceLink.DemoCharger ? 1 : 0][channel];
}

void loadNotes() {
  IniFile ini;
  ini.load(SettingsFilePath());
  for (const bool demo : {false, true}) {
    const QString& section = notesSection(demo);
    for (int channel = 0; channel < 2; ++channel) {
      RunNote& note = notes[demo][channel];
      note.fileName = ini.readString(section, noteKey(channel, ""), QString());
      note.startTime =
          QLocale::c().toDouble(ini.readString(section, noteKey(channel, "Start"), QString()));
      note.open = !note.fileName.isEmpty() && note.startTime > 0 &&
                  !ini.readBool(section, noteKey(channel, "Ended"), true);
      note.source = ini.readString(section, noteKey(channel, "Source"), QString());
    }
  }
}

// The channel's note for the open port. A note that cannot be written only
// costs the run its resumption.
void saveNote(int channel) {
  const RunNote& note = noteOf(channel);
  const QString& section = notesSection(DeviceLink.DemoCharger);
  IniFile ini;
  ini.load(SettingsFilePath());
  ini.writeString(section, noteKey(channel, ""), note.fileName);
  ini.writeString(section, noteKey(channel, "Start"), QString::number(note.startTime, 'g', 17));
  ini.writeBool(section, noteKey(channel, "Ended"), !note.open);
  ini.writeString(section, noteKey(channel, "Source"), note.source);
  (void)ini.save(SettingsFilePath());
}

void closeNote(int channel) {
  RunNote& note = noteOf(channel);
  if (!note.open)
    return;
  note.open = false;
  saveNote(channel);
}

bool isRecording(const ChannelRecord& c) {
  return c.State == kStateRecording || c.State == kStateRecordingOther;
}

RunTail tailOf(const ChannelRecord& c) {
  const int last = std::clamp(c.Count - 1, 0, kSeriesCapacity - 1);
  return {c.StartTime, c.Time[last], c.Capacity[last]};
}

// Another source took the link (a switch to or from the demo charger, another
// device or charger): the run stops being recorded here, but nobody saw it
// end, so its note stays open for its own source to take it up again.
void leaveRun(ChannelRecord& c) {
  c.State = c.State == kStateRecording ? kStateEnded : kStateEndedOther;
}

void announceEnd(int channel) {
  closeNote(channel);
  const QString path = ChannelData[channel].LogPath;
  CurrentHost().runEnded(channel, path);
  StartRunEndCommand(channel, path);
}

void beginRun(int channel, double now) {
  ChannelRecord& c = ChannelData[channel];
  ClearSeries(c);
  c.StartTime = now;
  QDir().mkpath(RunFolder());
  c.LogPath = NewRunPath(now, channel);
  c.State = kStateRecording;
  ArmAlarms(channel);
  noteOf(channel) = {QFileInfo(c.LogPath).fileName(), now, true, sampleSource()};
  saveNote(channel);
  CurrentHost().runStarted(channel, c.LogPath);
}

// The run an earlier session noted goes on in its file when it is the same.
bool resumeNotedRun(int channel, double now) {
  const RunNote& note = noteOf(channel);
  if (!note.open || note.source != sampleSource())
    return false;
  const QString path = RunFolder() + note.fileName;
  LoadedRun file;
  QString error;
  if (!LoadRun(path, &file, &error))
    return false;
  const int last = file.count() - 1;
  const RunTail tail{note.startTime, file.columns[kTimeField][last],
                     file.columns[kCapacityField][last]};
  if (!IsSameRun(tail, now, ReplyCapacity(channel)))
    return false;
  ChannelRecord& c = ChannelData[channel];
  ClearSeries(c);
  const int count = std::min(file.count(), kSeriesCapacity - 1);
  for (int field = 0; field < kLogFields; ++field)
    std::copy_n(file.columns[field].constData(), count, c.*kLogSeries[field]);
  c.Count = count;
  c.StartTime = note.startTime;
  c.LogPath = path;
  c.State = kStateRecording;
  CurrentHost().runStarted(channel, path);
  return true;
}

// Before the reply is applied: the channel's run begins, goes on or ends.
void prepareChannel(int channel, bool afterBreak, double now) {
  ChannelRecord& c = ChannelData[channel];
  const bool running = ReplyChannelRunning(channel);
  if (isRecording(c) && afterBreak && recordingSource[channel] != sampleSource())
    leaveRun(c);
  if (isRecording(c)) {
    // Without a break, or with the charger stopped, the application decides.
    if (!afterBreak || !running || IsSameRun(tailOf(c), now, ReplyCapacity(channel)))
      return;
    c.State = c.State == kStateRecording ? kStateEnded : kStateEndedOther;
    announceEnd(channel);  // it ended while the link was down
  }
  if (!running) {
    // An earlier session's run ended while nobody watched.
    if (noteOf(channel).source == sampleSource())
      closeNote(channel);
    return;
  }
  if (!resumeNotedRun(channel, now))
    beginRun(channel, now);
  recordingSource[channel] = sampleSource();
}

void updateDialFlags(ChannelRecord& c) {
  if (isRecording(c) && c.Count >= 1) {
    c.DialFlags |= kDialShowsSample;
  } else {
    c.DialFlags &= static_cast<uint8_t>(~kDialShowsSample);
  }
}

}  // namespace

bool IsSameRun(const RunTail& tail, double now, double capacityNow) {
  const double gap = (now - tail.startTime) * kMinutesPerDay - tail.minutes;
  if (gap < -kClockSlackMinutes || gap > kResumeGapMinutes)
    return false;
  if (std::fabs(capacityNow) < std::fabs(tail.capacity) - kCapacityTolerance)
    return false;
  const bool turned = capacityNow * tail.capacity < 0 &&
                      std::fabs(tail.capacity) > kCapacityTolerance &&
                      std::fabs(capacityNow) > kCapacityTolerance;
  return !turned;
}

void InitRecording() {
  for (ChannelRecord& c : ChannelData) {
    c.VoltageSetPoint = static_cast<float>(kNoSetPoint);
    c.CurrentSetPoint = static_cast<float>(kNoSetPoint);
    c.DialFlags = 0;
  }
  seenOpens = DeviceLink.Opens - 1;  // the first reply counts as after a break
  loadNotes();
}

void SetRecordingEnabled(bool enabled) {
  recordingEnabled = enabled;
}

void RecordMeasurement(double now) {
  ++measurements;
  if (!recordingEnabled) {
    ApplyMeasurementReply(now);
    return;
  }
  const bool afterBreak = DeviceLink.Opens != seenOpens;
  seenOpens = DeviceLink.Opens;
  bool wasRecording[2];
  for (int channel = 0; channel < 2; ++channel) {
    prepareChannel(channel, afterBreak, now);
    wasRecording[channel] = isRecording(ChannelData[channel]);
  }
  const SampledChannels sampled = ApplyMeasurementReply(now);
  for (int channel = 0; channel < 2; ++channel) {
    ChannelRecord& c = ChannelData[channel];
    if (sampled[channel]) {
      AppendSampleLine(c, c.Count - 1);
      for (const Alarm& alarm : CheckAlarms(channel))
        RaiseAlarm(alarm);
    }
    if (wasRecording[channel] && !isRecording(c))
      announceEnd(channel);
    updateDialFlags(c);
  }
}

int MeasurementCount() {
  return measurements;
}

QString RunFolder() {
  return DeviceLink.DemoCharger ? GraFolder() + kDemoRunFolder : GraFolder();
}

QString NewRunPath(double start, int channel) {
  for (int suffix = 1;; ++suffix) {
    const QString path = RunFolder() + RunFileName(start, channel, suffix);
    if (!QFileInfo::exists(path))
      return path;
  }
}

QString LastRunPath(int channel) {
  const RunNote& note = noteOf(channel);
  if (note.fileName.isEmpty())
    return {};
  // A hand-edited name reaches no file outside the run folder.
  const QString path = RunFolder() + QFileInfo(note.fileName).fileName();
  return QFileInfo(path).isFile() ? path : QString();
}

void StartUserCommand(const QString& commandLine, const QStringList& arguments) {
  QStringList words = QProcess::splitCommand(commandLine);
  if (words.isEmpty())
    return;
  const QString program = words.takeFirst();
  QProcess::startDetached(program, words << arguments);
}

void StartRunEndCommand(int channel, const QString& path) {
  StartUserCommand(Settings.OnRunEnd, {QString::number(channel + 1), path});
}

}  // namespace qv
