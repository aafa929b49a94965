/*
 * Builds the About window. AboutInformationText fills in the build, the version and the running Qt
 * version. ShowAboutInformation shows that text in a TFormAbout run modally.
 */
#include "ui/main/unitabout.h"

#include <QTextEdit>

#include "ui/kit/modal.h"

namespace {

// The reference of the language's first form, kept with the window but never
// shown: no opening of the window shows it.
const char* const kEarlyLanguageReference =
    "// Макроязык первой версии (справка)\n"
    "// 0 NOP  1 BEGIN  2 END  3 CHARGE  4 DISCHARGE  5 WAIT  6 LOOP  7 ENDLOOP\n"
    "// 8 SETI  9 SETV  10 IFV  11 IFT  12 IFTIME  13 STOP  14 BEEP  15 LED\n"
    "// 16 CELLS  17 CAP  18 TYPE  19 PAUSE  20 NEXT\n"
    "// Пример: BEGIN; TYPE 1; CELLS 6; DISCHARGE; SETI 0.3C; IFV<0.9S STOP;\n"
    "//         CHARGE; SETI 0.1C; IFT>45 STOP; END;\n";

}  // namespace

// Every %1 is replaced by the first argument, so the build appears in both places. %2 takes the
// version, and %3 takes the Qt version reported at run time rather than the one built against.
QString AboutInformationText() {
  return QStringLiteral(
             "QV v2.0 (qv20) — программа управления ЗУ QV, сборка %1\n"
             "\n"
             "Поддерживаются все предыдущие версии плат при условии прошивки *z.\n"
             "\n"
             "----------------------------\n"
             "Плата|Прошивка\n"
             "----------------------------\n"
             "QV B5 |QV VB6Z\n"
             "QV 1.7|QV V1.7Z\n"
             "QV 2.0|QV V2.0Z\n"
             "QV 2.1|QV V2.1Z\n"
             "QV 2.2|QV V2.2Z\n"
             "QV 2.3|QV V2.3Z\n"
             "QV 2.4|QV V2.4Z\n"
             "QV 2.5|QV V2.5Z\n"
             "----------------------------\n"
             "\n"
             "Программа и прошивка распространяются бесплатно, без каких-либо гарантий.\n"
             "Платы изготавливаются и передаются по себестоимости.\n"
             "\n"
             "Более подробно:\n"
             "  версия:   %2, сборка %1\n"
             "  Qt:       %3\n"
             "  лицензия: GPL-3+ (Qt Charts); исходный код: MIT (LICENSE)\n"
             "  справка:  меню «Помощь / Эксплуатация» (Shift+F1)")
      .arg(QStringLiteral(QV_BUILD_DATE), QStringLiteral(QV_VERSION),
           QString::fromLatin1(qVersion()));
}

TFormAbout::TFormAbout(QWidget* parent) : ReportWindow(parent), RichEdit1(new QTextEdit(this)) {
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
  RichEdit1->setPlainText(QString::fromUtf8(kEarlyLanguageReference));
  RichEdit1->hide();
  setText(AboutInformationText());
}

// The window is a local, so it is destroyed when this function returns after RunModal.
void ShowAboutInformation(QWidget* parent) {
  TFormAbout about(parent);
  RunModal(about);
}
