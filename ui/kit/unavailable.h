#pragma once

#include <QString>

class QAction;

// Why an item is greyed: the charger's protocol has no frames for what it
// would do, or the program's help holds no such section.
inline const QString kUnavailableHint =
    QStringLiteral("Недоступно: в протоколе ЗУ нет такой команды");
inline const QString kNoDocumentHint =
    QStringLiteral("Недоступно: этого раздела справки в программе нет");

// Greys an item that is already in its menu or tool bar and shows why in its
// tooltip, also in a menu; it keeps its caption and shortcut.
void MarkUnavailable(QAction* action, const QString& why = kUnavailableHint);
