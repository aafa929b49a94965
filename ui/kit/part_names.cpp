/*
 * Sets each listed object's name from a Latin-1 string.
 */
#include "ui/kit/part_names.h"

#include <QObject>

void NameParts(std::initializer_list<std::pair<QObject*, const char*>> parts) {
  for (const auto& [part, name] : parts)
    part->setObjectName(QLatin1String(name));
}
