/*
 * Keeps two notes and shows the link note in place of the run-end note while it has text. The
 * shown note is elided to the label's width, and the full text goes in the tooltip. Every setter
 * and each resize re-run refresh.
 */
#include "ui/main/status_note.h"

StatusNote::StatusNote(QWidget* parent) : QLabel(parent) {
  // The note takes the room the panels leave and never widens the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusNote::setLinkNote(const QString& text) {
  linkNote_ = text;
  refresh();
}

void StatusNote::setRunEndNote(int channel, const QString& text) {
  runEndNote_ = text;
  runEndChannel_ = channel;
  refresh();
}

// Only a run on the channel whose end is shown clears the note; -1 means no channel holds one.
void StatusNote::runStarted(int channel) {
  if (channel != runEndChannel_)
    return;
  runEndNote_.clear();
  runEndChannel_ = -1;
  refresh();
}

QString StatusNote::note() const {
  return linkNote_.isEmpty() ? runEndNote_ : linkNote_;
}

void StatusNote::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refresh();
}

void StatusNote::refresh() {
  const QString whole = note();
  setText(fontMetrics().elidedText(whole, Qt::ElideRight, contentsRect().width()));
  setToolTip(whole);
  setVisible(!whole.isEmpty());
}
