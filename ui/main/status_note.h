#pragma once

#include <QLabel>
#include <QString>

// What the status bar says beside its panels: a note about the link while
// there is one, else the note of the run that ended last, until that
// channel's next run begins. The text fits the room the label gets: a longer
// one is cut with "…", and the tooltip holds it whole.
class StatusNote : public QLabel {
  Q_OBJECT

 public:
  explicit StatusNote(QWidget* parent = nullptr);

  // Empty while all is well with the link.
  void setLinkNote(const QString& text);
  void setRunEndNote(int channel, const QString& text);
  // The channel's next run began: the note of its last one goes.
  void runStarted(int channel);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The note shown, before it is cut to fit.
  QString note() const;
  void refresh();

  QString linkNote_;
  QString runEndNote_;
  int runEndChannel_ = -1;
};
