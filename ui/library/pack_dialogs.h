#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "library/packs.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

// A pack's name, chemistry, cells, rating, date in service and note.
class PackEditDialog : public QDialog {
  Q_OBJECT

 public:
  PackEditDialog(const qv::Pack& pack, QWidget* parent = nullptr);
  qv::Pack pack() const;

 private:
  qv::Pack pack_;
  QLineEdit* const name_;
  QComboBox* const chemistry_;
  QSpinBox* const cells_;
  QDoubleSpinBox* const capacity_;
  QLineEdit* const inService_;
  QLineEdit* const note_;
};

// Asks for a new pack and adds it; its name, or none when cancelled or
// refused (the refusal is said).
std::optional<QString> CreatePack(QWidget* parent);
// Edits the pack; true when it changed. The channels' packs follow.
bool EditPackInteractively(QWidget* parent, const qv::Pack& pack);

// "Аккумулятор канала N": the packs in service and "нет"; a new one can be
// made here.
class ChannelPackDialog : public QDialog {
  Q_OBJECT

 public:
  ChannelPackDialog(int channel, QWidget* parent = nullptr);
  // The pack chosen; empty for none.
  QString choice() const;

 private:
  void fill(const QString& current);
  void createPack();

  QListWidget* const list_;
};

// The text "нет" stands for in the channel's pack list.
inline const QString kNoPackText = QStringLiteral("нет");

// The channel's pack is NAME (empty: none): the settings, and what the
// checks and alarms read.
void SetChannelPack(int channel, const QString& name);
// The dialog, then the choice applied; true when chosen.
bool ChooseChannelPack(QWidget* parent, int channel);
