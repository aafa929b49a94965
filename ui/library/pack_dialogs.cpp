/*
 * Dialogs for editing a battery pack and for choosing a channel's pack, with the free functions
 * that run them and store the result in the library database. PackEditDialog copies a Pack into
 * its fields, and pack() reads them back over that copy, so members the dialog does not show, such
 * as id, keep their values. CreatePack and EditPackInteractively run it modally, then add or edit
 * through a LibraryDb and show the error text when the library refuses. ChannelPackDialog lists a
 * "none" row and the packs still in service; its new-pack button runs CreatePack and refills the
 * list with the new pack selected.
 */
#include "ui/library/pack_dialogs.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "acquisition/shared_state.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "library/library_index.h"
#include "ui/kit/modal.h"

using namespace qv;

namespace {

// Upper bounds for the cell and capacity spin boxes.
constexpr int kMostCells = 99;
constexpr double kMostMah = 1e6;

// The box has no parent until the caller adds it to a layout, which then owns it.
QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

PackEditDialog::PackEditDialog(const Pack& pack, QWidget* parent)
    : QDialog(parent),
      pack_(pack),
      name_(new QLineEdit(pack.name)),
      chemistry_(new QComboBox),
      cells_(new QSpinBox),
      capacity_(new QDoubleSpinBox),
      inService_(new QLineEdit(pack.inService)),
      note_(new QLineEdit(pack.note)) {
  // A nonzero id marks a pack already in the library, which is named in the title; a zero id is a
  // new pack.
  setWindowTitle(pack.id ? QStringLiteral("Аккумулятор %1").arg(pack.name)
                         : QStringLiteral("Новый аккумулятор"));
  name_->setObjectName(QStringLiteral("Name"));
  chemistry_->setObjectName(QStringLiteral("Chemistry"));
  cells_->setObjectName(QStringLiteral("Cells"));
  capacity_->setObjectName(QStringLiteral("Capacity"));
  // The names are added before setCurrentText, which only selects an item already in the list; a
  // name not found leaves the first item selected.
  chemistry_->addItems(ChemistryNames());
  chemistry_->setCurrentText(ChemistryName(pack.chemistry));
  // The range is set before the value because setValue clamps: a pack with 0 cells shows, and is
  // returned, as 1.
  cells_->setRange(1, kMostCells);
  cells_->setValue(pack.cells);
  // Range and decimals come before the value: with the spin box's default maximum, 2200 mAh would
  // be clamped. No decimals means 2200.4 shows and returns as 2200.
  capacity_->setRange(0, kMostMah);
  capacity_->setDecimals(0);
  capacity_->setSuffix(QStringLiteral(" мАч"));
  capacity_->setValue(pack.capacityMah);
  // Only the placeholder suggests the date form; the text is not checked here.
  inService_->setPlaceholderText(QStringLiteral("гггг-мм-дд"));
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Название:"), name_);
  form->addRow(QStringLiteral("Тип:"), chemistry_);
  form->addRow(QStringLiteral("Банок:"), cells_);
  form->addRow(QStringLiteral("Ёмкость:"), capacity_);
  form->addRow(QStringLiteral("В работе с:"), inService_);
  form->addRow(QStringLiteral("Заметка:"), note_);
  form->addRow(okCancel(this));
}

// The name and date are trimmed but the note is not; a chemistry text that ChemistryFromName does
// not recognise keeps the pack's old chemistry.
Pack PackEditDialog::pack() const {
  Pack pack = pack_;
  pack.name = name_->text().trimmed();
  pack.chemistry = ChemistryFromName(chemistry_->currentText()).value_or(pack_.chemistry);
  pack.cells = cells_->value();
  pack.capacityMah = capacity_->value();
  pack.inService = inService_->text().trimmed();
  pack.note = note_->text();
  return pack;
}

std::optional<QString> CreatePack(QWidget* parent) {
  Pack start;
  // Today's date in ISO form, matching the placeholder's year-month-day order.
  start.inService = QDate::currentDate().toString(Qt::ISODate);
  PackEditDialog dialog(start, parent);
  if (RunModal(dialog) != QDialog::Accepted)
    return std::nullopt;
  Pack pack = dialog.pack();
  // The database is opened only after the dialog is accepted, so a cancel touches nothing.
  LibraryDb db;
  const PackError error = AddPack(db, pack);
  if (error != PackError::None) {
    ShowMessage(PackErrorText(error, pack.name));
    return std::nullopt;
  }
  return pack.name;
}

// True only when the edit was accepted and stored; there is no check whether any field actually
// differs.
bool EditPackInteractively(QWidget* parent, const Pack& pack) {
  PackEditDialog dialog(pack, parent);
  if (RunModal(dialog) != QDialog::Accepted)
    return false;
  const Pack edited = dialog.pack();
  LibraryDb db;
  const PackError error = EditPack(db, edited);
  if (error != PackError::None) {
    ShowMessage(PackErrorText(error, edited.name));
    return false;
  }
  // The channels that use it take its new figures.
  ApplyChannelPacks(db);
  return true;
}

// channel is zero-based and shown one higher in the title; a double-click accepts with the clicked
// row current.
ChannelPackDialog::ChannelPackDialog(int channel, QWidget* parent)
    : QDialog(parent), list_(new QListWidget) {
  setWindowTitle(QStringLiteral("Аккумулятор канала %1").arg(channel + 1));
  list_->setObjectName(QStringLiteral("Packs"));
  auto* create = new QPushButton(QStringLiteral("Новый..."));
  create->setObjectName(QStringLiteral("NewPack"));
  connect(create, &QPushButton::clicked, this, &ChannelPackDialog::createPack);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(create);
  layout->addWidget(okCancel(this));
  fill(Settings.Pack[channel]);
}

// Row 0 is the "none" entry and stays selected unless a listed pack has the current name. Retired
// packs are skipped, so a channel whose pack is retired opens with "none" selected; with duplicate
// names the last match wins.
void ChannelPackDialog::fill(const QString& current) {
  list_->clear();
  list_->addItem(kNoPackText);
  list_->setCurrentRow(0);
  LibraryDb db;
  for (const Pack& pack : ListPacks(db)) {
    if (pack.retired)
      continue;
    list_->addItem(pack.name);
    if (pack.name == current)
      list_->setCurrentRow(list_->count() - 1);
  }
}

// On cancel or refusal the list is left as it was.
void ChannelPackDialog::createPack() {
  if (const std::optional<QString> name = CreatePack(this))
    fill(*name);
}

// Row 0 and no current row (-1) both yield an empty string, meaning no pack.
QString ChannelPackDialog::choice() const {
  return list_->currentRow() > 0 ? list_->currentItem()->text() : QString();
}

// channel must be a valid index into both Settings.Pack and ChannelData; the two are updated
// together.
void SetChannelPack(int channel, const QString& name) {
  Settings.Pack[channel] = name;
  LibraryDb db;
  ChannelData[channel].Pack = PackBatteryOf(db, name);
}

// True whenever the dialog is accepted, even if the same pack is chosen again.
bool ChooseChannelPack(QWidget* parent, int channel) {
  ChannelPackDialog dialog(channel, parent);
  if (RunModal(dialog) != QDialog::Accepted)
    return false;
  SetChannelPack(channel, dialog.choice());
  return true;
}
