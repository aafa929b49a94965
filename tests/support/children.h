#pragma once

#include <gtest/gtest.h>
#include <QObject>
#include <QString>
#include <QTimer>

// A part of a window by its object name (the name the window's description
// gives it); the test fails when there is none.
template <typename Part>
Part* Child(const QObject* window, const QString& name) {
  Part* part = window ? window->findChild<Part*>(name) : nullptr;
  EXPECT_NE(part, nullptr) << "no part " << name.toStdString();
  return part;
}

template <typename Part>
Part* Child(const QObject* window, const char* name) {
  return Child<Part>(window, QString::fromLatin1(name));
}

// A tick of a window's timer, found by its name: what its timeout runs, at
// once.
inline void Tick(const QObject* window, const char* timer) {
  if (QTimer* found = Child<QTimer>(window, timer))
    QMetaObject::invokeMethod(found, "timeout");
}
