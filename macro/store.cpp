/*
 * Keeps the editor's text, the macro files in MacroFolder and MacroNameList in step. Each command
 * that can replace the text first goes through saveIfChanged. It compares the text with
 * SavedMacroText, asks as the command needs, writes RTF to the file named by the MACRO( )
 * statement and records that file in LoadedFile. LoadMacroFile reads a file back through showText,
 * which formats and compiles it. RefreshMacroList runs after most commands and only appends files
 * not yet listed.
 */
#include "macro/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <utility>

#include "common/folders.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "common/text.h"
#include "common/textfile.h"
#include "macro/compiler.h"
#include "macro/file_name.h"
#include "macro/formatter.h"
#include "macro/rtf.h"

namespace qv {

// The record shared with the editor window; every command here reads and writes it.
MacroEditorRecord MacroEditor;

namespace {

// Refresh appends found files while the list holds fewer than this.
constexpr int kRefreshLimit = 98;

// The file a text without a MACRO( ) statement is saved to.
const QString kUndefinedFile = QStringLiteral("UNDEF.qvml");
const QString kMacroExtension = QStringLiteral(".qvml");

bool askToReplace(const QString& name) {
  return AskYesNo(QStringLiteral("Файл ") + name + QStringLiteral(" уже существует. Заменить?"));
}

// Hidden and system files count too. The list is sorted by name ignoring case, which is the order
// RefreshMacroList appends in.
QStringList macroFilesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.qvml")},
                                QDir::Files | QDir::Hidden | QDir::System,
                                QDir::Name | QDir::IgnoreCase);
}

// The editor shows the formatted text, compiled.
void showText(const QString& text) {
  // Compiling updates the error list and, for a MACRO( ) statement, CurrentMacroName, so a name
  // set before this call may be replaced.
  const FormattedMacroText formatted = FormatMacroText(text);
  MacroEditor.Text = formatted.text;
  MacroEditor.Runs = formatted.runs;
  CompileMacro(MacroEditor.Text);
}

// Returns the first of NAME0.QVML, NAME1.QVML and so on that the folder lacks in any letter case:
// with NAME0 and NAME1 present, the result is NAME2.QVML. The loop ends because the folder holds
// finitely many names.
QString nextFreeAddName() {
  QSet<QString> taken;
  for (const QString& name : macroFilesIn(MacroFolder()))
    taken.insert(name.toUpper());
  for (int k = 0;; ++k) {
    const QString name = QStringLiteral("NAME%1.QVML").arg(k);
    if (!taken.contains(name))
      return name;
  }
}

// Writes a new macro file and opens it; a file that cannot be written leaves
// the editor as it was.
void writeAndLoad(const QString& name, const QString& text) {
  if (WriteTextFile(MacroFolder() + name, text)) {
    // Loading reads the new file back, so the editor shows it formatted and compiled, and it
    // counts as saved.
    LoadMacroFile(MacroFolder() + name);
  } else {
    RefreshMacroList();
  }
}

}  // namespace

// Only the first MACRO( in the comment-free text is looked at. One preceded by '_', as inside a
// longer word, gives UNDEF.qvml even when a proper one follows later.
QString MacroFileNameFromText(const QString& text) {
  const QString code = StripComments(text);
  const QString opening = QStringLiteral("MACRO(");
  const qsizetype at = code.indexOf(opening, 0, Qt::CaseInsensitive);
  if (at < 0 || (at > 0 && code[at - 1] == u'_'))
    return kUndefinedFile;
  // The name runs to the first ')' or, without one, to the end of the line: "MACRO(A1) ;" gives
  // MacroFileBaseName("A1") followed by ".qvml".
  const QString rest = code.mid(at + opening.size()).section(u'\n', 0, 0);
  return MacroFileBaseName(rest.section(u')', 0, 0)) + QStringLiteral(".qvml");
}

// An exact match is taken first, which returns the name as given wherever the file system already
// finds it. Otherwise the first entry equal in any letter case is returned. An empty name gives
// empty.
QString ExistingMacroFile(const QString& folder, const QString& name) {
  if (name.isEmpty())
    return {};
  if (QFileInfo(folder + name).isFile())
    return name;
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0)
      return entry;
  }
  return {};
}

// ok may be null. A file that opens but is empty gives an empty text with *ok true.
QString ReadMacroFile(const QString& path, bool* ok) {
  QFile file(path);
  const bool opened = file.open(QIODevice::ReadOnly);
  if (ok)
    *ok = opened;
  return opened ? DecodeMacroFile(file.readAll()) : QString();
}

namespace {

const QString kSaveQuestion = QStringLiteral("Сохранить изменения?");

enum class SaveQuestion { None, YesNo, YesNoCancel };

// True when the caller may go on. Nothing is saved when the text is unchanged or blank. Answering
// No to YesNo returns true without saving and without refreshing the list. With YesNoCancel, No
// returns true and Cancel returns false.
bool saveIfChanged(SaveQuestion question) {
  MacroEditorRecord& editor = MacroEditor;
  // A text that is blank after trimming never counts as changed, so an emptied editor raises no
  // question.
  const bool changed = !TrimmedText(editor.Text).isEmpty() && editor.Text != editor.SavedMacroText;
  if (changed) {
    if (question == SaveQuestion::YesNo && !AskYesNo(kSaveQuestion))
      return true;
    if (question == SaveQuestion::YesNoCancel) {
      const Answer answer = AskYesNoCancel(kSaveQuestion);
      if (answer != Answer::Yes)
        return answer == Answer::No;
    }
    const QString name = MacroFileNameFromText(editor.Text);
    const QString existing = ExistingMacroFile(MacroFolder(), name);
    // Replacing is asked only when the file the name leads to is not the one the text came from.
    // Saving a loaded file back needs no question, but renaming the MACRO( ) onto another existing
    // file does.
    const bool otherFile =
        !existing.isEmpty() && existing.compare(editor.LoadedFile, Qt::CaseInsensitive) != 0;
    if (otherFile && !askToReplace(name))
      return false;
    // The spelling already on disk is kept, so no second file differing only in letter case
    // appears.
    const QString target = existing.isEmpty() ? name : existing;
    if (!WriteFileSafely(MacroFolder() + target, MacroTextToRtf(editor.Text, editor.Runs))) {
      ShowMessage(CannotWriteFileText(name) + u'.');
      return false;
    }
    // CurrentMacroName takes the name derived from the text, while LoadedFile takes the spelling
    // on disk.
    CurrentMacroName = name;
    editor.SavedMacroText = editor.Text;
    editor.LoadedFile = target;
  }
  RefreshMacroList();
  return true;
}

}  // namespace

bool SaveMacroIfChanged(bool forced) {
  return saveIfChanged(forced ? SaveQuestion::None : SaveQuestion::YesNo);
}

bool SaveMacroBeforeClosing() {
  return saveIfChanged(SaveQuestion::YesNoCancel);
}

// The path's own folder is searched, which need not be MacroFolder. A file that cannot be found or
// read leaves the editor as it was, but the list is still refreshed.
void LoadMacroFile(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.path() + u'/';
  const QString found = ExistingMacroFile(folder, info.fileName());
  bool read = false;
  const QString text = found.isEmpty() ? QString() : ReadMacroFile(folder + found, &read);
  if (read) {
    // Set before showText, so a MACRO( ) statement in the text may replace it while compiling.
    CurrentMacroName = info.fileName();
    showText(text);
    // The formatted text is recorded as saved, so formatting alone never counts as an edit.
    MacroEditor.SavedMacroText = MacroEditor.Text;
    MacroEditor.LoadedFile = found;
  }
  RefreshMacroList();
}

// Files already listed in any letter case are skipped, which keeps the user's order. Entries whose
// files are gone stay in the list. Appending stops once 98 entries are listed.
void RefreshMacroList() {
  for (const QString& name : macroFilesIn(MacroFolder())) {
    if (MacroNameList.Count >= kRefreshLimit)
      break;
    if (!MacroListContains(name))
      MacroNameList.Names[MacroNameList.Count++] = name;
  }
  // A selection past the list's end is cleared.
  if (MacroEditor.Selected >= MacroNameList.Count)
    MacroEditor.Selected = -1;
}

bool MacroListContains(const QString& name) {
  const QString upper = name.toUpper();
  for (int i = 0; i < MacroNameList.Count; ++i) {
    if (MacroNameList.Names[i].toUpper() == upper)
      return true;
  }
  return false;
}

// Selects the first entry matching CurrentMacroName in any letter case, or -1 when none does.
void SelectCurrentMacro() {
  MacroEditor.Selected = -1;
  const QString upper = CurrentMacroName.toUpper();
  for (int i = 0; i < MacroNameList.Count; ++i) {
    if (MacroNameList.Names[i].toUpper() == upper) {
      MacroEditor.Selected = i;
      return;
    }
  }
}

// Unsaved edits are offered for saving first, as when another entry is
// selected, instead of being replaced without a word.
void NewMacroFromTemplate(MacroTemplateKind kind) {
  // A refused replace or a failed write cancels the command; declining to save discards the edits
  // and goes on.
  if (!SaveMacroIfChanged(false))
    return;
  const MacroTemplate& macroTemplate = MacroTemplateOf(kind);
  const QString name = QString::fromLatin1(macroTemplate.fileName);
  const QString existing = ExistingMacroFile(MacroFolder(), name);
  if (!existing.isEmpty() && !askToReplace(name))
    return;
  writeAndLoad(existing.isEmpty() ? name : existing, QString::fromLatin1(macroTemplate.text));
}

// A file already in the folder is only loaded: copying it onto itself would
// ask whether to replace it with itself.
void OpenMacroFromFile(const QString& path) {
  if (!SaveMacroIfChanged(false))
    return;
  const QFileInfo source(path);
  // Comparing the folders makes the copy step unnecessary for a file already in MacroFolder.
  if (source.absoluteDir() == QDir(MacroFolder())) {
    LoadMacroFile(path);
    return;
  }
  QString name = source.fileName();
  if (!name.endsWith(kMacroExtension, Qt::CaseInsensitive))
    name += kMacroExtension;  // or the list would never show it
  // The bytes are copied as they are, RTF or plain; decoding happens only when LoadMacroFile reads
  // the copy.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(QStringLiteral("Не удалось открыть файл ") + path);
    return;
  }
  const QByteArray bytes = file.readAll();
  const QString existing = ExistingMacroFile(MacroFolder(), name);
  // Asked only after the source was read, so an unreadable source never raises the question.
  if (!existing.isEmpty() && !askToReplace(existing))
    return;
  const QString target = existing.isEmpty() ? name : existing;
  if (!WriteFileSafely(MacroFolder() + target, bytes)) {
    ShowMessage(CannotWriteFileText(target) + u'.');
    return;
  }
  LoadMacroFile(MacroFolder() + target);
}

// The new file's MACRO( ) statement names the file itself, so that its first
// save does not go to NAME0.qvml.
void AddMacro() {
  if (!SaveMacroIfChanged(false))
    return;
  CurrentMacroName = nextFreeAddName();
  // For NAME2.QVML the base is "NAME2", and the template's first "MACRO(NAME0)" becomes
  // "MACRO(NAME2)"; the replacement needs that exact spelling in the template.
  const QString baseName = CurrentMacroName.section(u'.', 0, 0);
  const QString text =
      ReplaceFirst(QString::fromLatin1(MacroTemplateOf(MacroTemplateKind::Name0).text),
                   QStringLiteral("MACRO(NAME0)"), QStringLiteral("MACRO(") + baseName + u')');
  writeAndLoad(CurrentMacroName, text);
}

// The question names the entry that is deleted, which may differ from the
// macro name the text last compiled to.
void DeleteMacro() {
  MacroEditorRecord& editor = MacroEditor;
  const int index = editor.Selected;
  if (index < 0 || index >= MacroNameList.Count)
    return;
  const QString name = MacroNameList.Names[index];
  if (!AskYesNo(QStringLiteral("Удалить ") + name + u'?'))
    return;
  // Later entries move down one place; the freed last slot is emptied and the count reduced.
  for (int i = index; i + 1 < MacroNameList.Count; ++i) {
    MacroNameList.Names[i] = MacroNameList.Names[i + 1];
  }
  MacroNameList.Names[--MacroNameList.Count].clear();
  // The entry leaves the list before the file is removed. If the removal fails, the
  // RefreshMacroList at the end appends the file again at the list's end.
  const QString file = ExistingMacroFile(MacroFolder(), name);
  if (!file.isEmpty() && !QFile::remove(MacroFolder() + file)) {
    ShowMessage(QStringLiteral("Не удалось удалить файл ") + file);
  }
  // The editor is emptied: no loaded file and no saved text, and showText compiles the empty text.
  editor.Selected = -1;
  editor.SavedMacroText.clear();
  editor.LoadedFile.clear();
  CurrentMacroName.clear();
  showText(QString());
  RefreshMacroList();
}

void MoveMacroUp() {
  const int i = MacroEditor.Selected;
  if (i < 1 || i >= MacroNameList.Count)
    return;
  // Only MacroNameList changes; no file is touched, and the selection moves with its entry.
  std::swap(MacroNameList.Names[i], MacroNameList.Names[i - 1]);
  MacroEditor.Selected = i - 1;
}

void MoveMacroDown() {
  const int i = MacroEditor.Selected;
  if (i < 0 || i + 1 >= MacroNameList.Count)
    return;
  std::swap(MacroNameList.Names[i], MacroNameList.Names[i + 1]);
  MacroEditor.Selected = i + 1;
}

void SelectMacroEntry(int index) {
  const int previous = MacroEditor.Selected;
  // An out-of-range index becomes -1: the save is still offered, but nothing is loaded.
  MacroEditor.Selected = index >= 0 && index < MacroNameList.Count ? index : -1;
  if (!SaveMacroIfChanged(false)) {
    MacroEditor.Selected = previous;  // the unsaved text stays, with its entry
    return;
  }
  if (MacroEditor.Selected >= 0) {
    LoadMacroFile(MacroFolder() + MacroNameList.Names[MacroEditor.Selected]);
  }
}

}  // namespace qv
