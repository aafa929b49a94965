#include "ui/memory/unitmem.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/messages.h"
#include "link/device_link.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "ui/kit/part_names.h"

using namespace qv;

namespace {

constexpr int kGroupWidth = 164;
constexpr int kLargestFont = 30;
const char* const kDumpFont = "Courier New";
// Room between the window's edge and the group's frame, where its title
// begins: at 0 the frame's left edge cut the title's first letter.
constexpr int kOuterMargin = 4;

}  // namespace

int FitDumpFontSize(int room, const std::function<int(int)>& lineWidth) {
  for (int size = kLargestFont; size > kSmallestDumpFont; --size) {
    if (lineWidth(size) <= room)
      return size;
  }
  return kSmallestDumpFont;
}

TFormMem::TFormMem()
    : ChildWindow(ChildKind::Mem),
      GroupBox1(new QGroupBox(QStringLiteral("Что смотрим"))),
      Button1(new QPushButton(QStringLiteral("Прочитать из ЗУ"))),
      Button2(new QPushButton(QStringLiteral("Прочитать ВСЁ из файла"))),
      Button3(new QPushButton(QStringLiteral("Записать ВСЁ в файл"))),
      Memo1(new QPlainTextEdit) {
  setWindowTitle(QStringLiteral("Просмотр памяти"));
  resize(652, 294);
  NameParts({
      {GroupBox1, "GroupBox1"},
      {Button1, "Button1"},
      {Button2, "Button2"},
      {Button3, "Button3"},
      {Memo1, "Memo1"},
  });

  auto* group = new QVBoxLayout(GroupBox1);
  group->setContentsMargins(2, 4, 2, 2);
  for (int i = 0; i < 4; ++i) {
    RadioButton[i] = new QRadioButton(QString::fromUtf8(kMemoryAreas[i].caption));
    RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    group->addWidget(RadioButton[i]);
    connect(RadioButton[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        ShowDump();
    });
  }
  RadioButton[0]->setChecked(true);
  group->addWidget(Button1);
  group->addStretch();
  group->addWidget(Button2);
  group->addWidget(Button3);
  // The design's 164 pixels, unless the title or a button's caption needs
  // more in the font the system gives the window.
  GroupBox1->setFixedWidth(std::max(kGroupWidth, GroupBox1->sizeHint().width()));

  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font(QString::fromLatin1(kDumpFont));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(kSmallestDumpFont);  // until the first fit
  Memo1->setFont(font);
  Memo1->viewport()->installEventFilter(this);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kOuterMargin, kOuterMargin, 0, 0);
  layout->addWidget(GroupBox1);
  layout->addWidget(Memo1, 1);

  connect(Button1, &QPushButton::clicked, this, &TFormMem::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFormMem::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TFormMem::Button3Click);
}

int TFormMem::selectedArea() const {
  for (int i = 0; i < 4; ++i) {
    if (RadioButton[i]->isChecked())
      return i;
  }
  return 0;
}

void TFormMem::ShowDump() {
  const MemoryArea& area = kMemoryAreas[selectedArea()];
  QStringList lines;
  for (int address = area.first; address < area.end; address += 16)
    lines << DumpLine(address);
  Memo1->setUpdatesEnabled(false);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  Memo1->setUpdatesEnabled(true);
}

void TFormMem::Button1Click() {
  if (!DeviceLink.PortOpen)
    Connect();
  if (!DeviceLink.PortOpen)
    return;
  const MemoryArea& area = kMemoryAreas[selectedArea()];
  const QPointer<TFormMem> self(this);
  if (StartMemoryRead(area.first, uint16_t(area.size()), kMemoryBlock, [self] {
        if (self)
          self->readDone();
      })) {
    Button1->setEnabled(false);
  }
}

void TFormMem::readDone() {
  Button1->setEnabled(true);
  ShowDump();
  // Failed blocks keep their earlier bytes: the user must know the dump is
  // not all fresh.
  if (MemoryImage.FailedBlocks > 0)
    ShowMessage(QStringLiteral("Не удалось прочитать блоков: ") +
                QString::number(MemoryImage.FailedBlocks));
}

void TFormMem::Button2Click() {
  LoadDump(DumpFilePath(), 0, kDumpLength);
  ShowDump();
}

void TFormMem::Button3Click() {
  SaveDump(DumpFilePath(), 0, kDumpLength);
}

void TFormMem::shown() {
  ShowDump();
}

void TFormMem::tick() {
  if (fontCountdown_-- == 1)
    fitFont();
}

void TFormMem::resizeEvent(QResizeEvent* event) {
  ChildWindow::resizeEvent(event);
  fontCountdown_ = 2;
}

bool TFormMem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick)
    ShowDump();
  return ChildWindow::eventFilter(watched, event);
}

// In pixels: a point size follows the screen's resolution, which the box's
// width does not. 65 letters "M" measured against the whole box, not a line
// of the dump against the room for it, left the last column cut.
void TFormMem::fitFont() {
  QFont font = Memo1->font();
  const QString line(DumpLine(0).size(), u'M');  // as wide as any line in a fixed pitch
  const int room = Memo1->viewport()->width() -
                   2 * static_cast<int>(std::ceil(Memo1->document()->documentMargin()));
  const int size = FitDumpFontSize(room, [&font, &line](int pixels) {
    QFont probe = font;
    probe.setPixelSize(pixels);
    return QFontMetrics(probe).horizontalAdvance(line);
  });
  font.setPixelSize(size);
  Memo1->setFont(font);
}
