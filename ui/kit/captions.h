#pragma once

#include <QString>

// The main window's caption, also the title of the program's message boxes.
inline const QString kMainWindowCaption = QStringLiteral("QV v2.0");

// The program information's caption, which a report window keeps too unless
// it is given its own.
inline const QString kReportWindowCaption = QStringLiteral("О программе");
