#pragma once

#include <QObject>

namespace qv {

// Tells the views that a reply was applied to the shared state, so that
// they redraw at once instead of looking for changes on a timer.
class LiveUpdates : public QObject {
  Q_OBJECT

 signals:
  // A measurement reply was applied and recorded.
  void measured();
  // A display (or version) reply was applied.
  void displayChanged();
};

LiveUpdates& Live();

}  // namespace qv
