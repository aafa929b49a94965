#pragma once

#include <initializer_list>
#include <utility>

class QObject;

// Gives each part of a window its name (its object name), by which it is
// found from outside.
void NameParts(std::initializer_list<std::pair<QObject*, const char*>> parts);
