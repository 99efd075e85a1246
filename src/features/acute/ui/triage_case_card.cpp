/*
 * Shows one triage case in widgets that are built once and refilled by each bind(). bind() writes
 * the texts, colours and button state, then leaves the open or closed part to setExpanded(). It
 * also stores the case id and whether the case is admitted, and later clicks read these: a click
 * on the head toggles the card and reports the id, while the button emits one of two requests. The
 * frame is painted from the border colour that the last bind stored.
 */
#include "features/acute/ui/triage_case_card.h"

#include "core/bilingual.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/pill_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// One alarm scheme serves all the chips. The heart rate's own colour equals the alarm border, so
// its alarm shows in the fill and the dark text.
const QColor kChipAlarmFill(0xFF, 0xEC, 0xEC);
const QColor kChipAlarmBorder(0xD6, 0x3B, 0x3B);
const QColor kChipAlarmText(0x5C, 0x00, 0x00);
const QColor kCardAdmitBlue(0x00, 0x88, 0xFE);
const QColor kCardAdmittedGreen(0x16, 0xC6, 0x0C);

const Bilingual kCardMechanism{u"الشكوى وآلية الإصابة:"_s, u"Trauma Mechanism:"_s};
const Bilingual kCardAdmit{u"تحويل فوري للتنويم (IPD)"_s, u"Admit to Inpatient"_s};
const Bilingual kCardAdmitted{u"المريض منوم بالعنبر • استعراض الخريطة"_s,
                              u"Admitted to Inpatient • View Ward Map"_s};
const Bilingual kCardPendingSync{
    u"بانتظار المزامنة: يمكن التنويم بعد وصول الحالة إلى الخادم."_s,
    u"Pending sync: the case can be admitted once it has reached the server."_s};

// A vital chip: "SpO2: 91%", tinted in its vital's colour, or red while
// alarming. Figures read left to right in both languages.
void showVitalChip(PillLabel* chip, const QString& name, const QString& value, const QColor& colour,
                   bool alarming) {
  // The object name follows the displayed name: the temperature chip is "vital_Temp" in English
  // but ends in the Arabic word in Arabic, so a lookup by name depends on the language of the last
  // bind.
  chip->setObjectName(u"vital_"_s + name);
  chip->setProperty("alarming", alarming);
  chip->setText(name + u": "_s + value);
  chip->setAccessibleName(name + u": "_s + value);
  if (alarming) {
    chip->setColours(kChipAlarmText, kChipAlarmFill, kChipAlarmBorder);
  } else {
    // Text and border take the full colour and the fill the same colour at 12 % opacity, so one
    // colour per vital is enough.
    chip->setColours(colour, withOpacity(colour, 0.12), colour);
  }
}

}  // namespace

// Blue leaves the switch for the last return, which also catches a value outside the enum. With no
// default case, a compiler can warn when a level is added but not handled here.
QColor triageLevelColor(TriageAcuityLevel level) {
  switch (level) {
    case TriageAcuityLevel::red: return QColor(0xD6, 0x3B, 0x3B);
    case TriageAcuityLevel::orange: return QColor(0xF9, 0x73, 0x16);
    case TriageAcuityLevel::yellow: return QColor(0xF4, 0x92, 0x0A);
    case TriageAcuityLevel::green: return QColor(0x00, 0x88, 0xFE);
    case TriageAcuityLevel::blue: break;
  }
  return QColor(0x16, 0xC6, 0x0C);
}

// Makes the widgets without any case data. The chips and the button have no text, and the details
// are not yet hidden, so the card is ready to show only after bind().
TriageCaseCard::TriageCaseCard(QWidget* parent) : QFrame(parent) {
  setObjectName(u"triageCaseCard"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(8);

  // Head: badge, name and complaint, chevron.
  head_ = new QWidget(this);
  head_->setObjectName(u"triageCaseHead"_s);
  head_->setCursor(Qt::PointingHandCursor);
  // The filter sits on the head alone, so a click among the details does not close the card.
  head_->installEventFilter(this);
  auto* headRow = new QHBoxLayout(head_);
  headRow->setContentsMargins(0, 0, 0, 0);
  headRow->setSpacing(12);
  badge_ = new PillLabel(head_);
  badge_->setObjectName(u"triageBadge"_s);
  badge_->setFixedSize(44, 44);
  badge_->setRadius(10);
  badge_->setContentsMargins(0, 0, 0, 0);
  badge_->setFont(figuresFont(16, QFont::Bold));
  headRow->addWidget(badge_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  name_ = new QLabel(head_);
  name_->setObjectName(u"triagePatientName"_s);
  applyTextStyle(name_, TextRole::titleMedium);
  titles->addWidget(name_);
  complaint_ = new QLabel(head_);
  complaint_->setObjectName(u"triageComplaint"_s);
  complaint_->setWordWrap(true);
  complaint_->setMaximumHeight(2 * complaint_->fontMetrics().lineSpacing() + 4);
  applyTextStyle(complaint_, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(complaint_);
  headRow->addLayout(titles, 1);
  chevron_ = new QLabel(head_);
  headRow->addWidget(chevron_);
  column->addWidget(head_);

  // Details.
  details_ = new QWidget(this);
  details_->setObjectName(u"triageCaseDetails"_s);
  auto* detailColumn = new QVBoxLayout(details_);
  detailColumn->setContentsMargins(0, 4, 0, 0);
  detailColumn->setSpacing(10);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  // bind() reaches the chips by index, in the order SpO2, HR, BP, temperature, GCS. The count and
  // the order here must match it.
  for (int i = 0; i < 5; ++i) {
    auto* chip = new PillLabel(details_);
    chip->setRadius(8);
    chip->setContentsMargins(10, 4, 10, 4);
    chip->setFont(interfaceFont(13, QFont::DemiBold));
    chip->setLayoutDirection(Qt::LeftToRight);
    chips_.push_back(chip);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  detailColumn->addLayout(chips);

  mechanism_ = new QLabel(details_);
  mechanism_->setObjectName(u"triageMechanism"_s);
  mechanism_->setWordWrap(true);
  applyTextStyle(mechanism_, TextRole::bodyMedium);
  detailColumn->addWidget(mechanism_);
  auto* divider = new QFrame(details_);
  divider->setFrameShape(QFrame::HLine);
  // A plain frame line is drawn in the palette's WindowText colour, so changing that colour tints
  // the divider without a style sheet.
  QPalette lines = divider->palette();
  lines.setColor(QPalette::WindowText, currentTheme().colors.faintOutline);
  divider->setPalette(lines);
  detailColumn->addWidget(divider);

  pendingSync_ = new QLabel(details_);
  pendingSync_->setObjectName(u"triagePendingSync"_s);
  pendingSync_->setWordWrap(true);
  applyTextStyle(pendingSync_, TextRole::bodySmall, ColorRole::subdued);
  detailColumn->addWidget(pendingSync_);

  action_ = new QPushButton(details_);
  action_->setObjectName(u"triageCaseAction"_s);
  // Keeps the Enter key in a surrounding dialog from pressing this button by default.
  action_->setAutoDefault(false);
  action_->setCursor(Qt::PointingHandCursor);
  action_->setFixedHeight(42);
  action_->setIconSize(QSize(20, 20));
  action_->setFont(interfaceFont(14, QFont::Bold));
  // One connection serves both looks. admitted_ is read at the click, so a card that was bound to
  // another case emits the signal for its present one.
  connect(action_, &QPushButton::clicked, this, [this] {
    if (admitted_) {
      Q_EMIT wardMapRequested();
    } else {
      Q_EMIT admitRequested();
    }
  });
  detailColumn->addWidget(action_);
  column->addWidget(details_);
}

TriageCaseCard::TriageCaseCard(const TriageCase& c, bool arabic, bool expanded, QWidget* parent)
    : TriageCaseCard(parent) {
  bind(c, arabic, expanded);
}

// The card may have shown another patient before, so everything that depends on the case is
// written again. A value skipped here would leave the earlier patient's data on the card.
void TriageCaseCard::bind(const TriageCase& c, bool arabic, bool expanded) {
  caseId_ = c.id;
  const QColor colour = triageLevelColor(c.level);
  const QColor border = withOpacity(colour, 0.5);
  // border_ starts as an invalid colour, so the first bind always differs. Only paintEvent() uses
  // it, hence the explicit update().
  if (border != border_) {
    border_ = border;
    update();
  }
  badge_->setText(u"P"_s + QString::number(triageLevelPosition(c.level)));
  badge_->setColours(colour, withOpacity(colour, 0.15));
  name_->setText(c.patientName);
  complaint_->setText(c.chiefComplaint);

  const auto number = [](const std::optional<int>& v) { return v ? QString::number(*v) : u"--"_s; };
  // The fallback lies on the calm side of the limit, so a missing reading cannot alarm: none
  // becomes 100, and 100 < 92 is false. The limit itself is calm too: 91 alarms, 92 does not.
  showVitalChip(chips_[0], u"SpO2"_s, c.spo2 ? number(c.spo2) + u"%"_s : u"--"_s,
                QColor(0x02, 0x84, 0xC7), c.spo2.value_or(100) < 92);
  // The unit stays even without a reading, giving "-- bpm", and GCS likewise gives "--/15"; SpO2
  // and temperature drop theirs and show a bare "--".
  showVitalChip(chips_[1], u"HR"_s, number(c.heartRate) + u" bpm"_s, QColor(0xD6, 0x3B, 0x3B),
                c.heartRate.value_or(80) > 120);
  showVitalChip(chips_[2], u"BP"_s, c.bloodPressure.value_or(u"--/--"_s), QColor(0x16, 0xC6, 0x0C),
                false);
  // The limit is exclusive: 38.5 stays calm and 38.6 alarms. A missing reading is judged as 37.0.
  showVitalChip(chips_[3], arabic ? u"الحرارة"_s : u"Temp"_s,
                c.temperature ? fromStd(realText(*c.temperature)) + u"°C"_s : u"--"_s,
                QColor(0xF4, 0x92, 0x0A), c.temperature.value_or(37.0) > 38.5);
  showVitalChip(chips_[4], u"GCS"_s, number(c.gcsScore) + u"/15"_s, QColor(0x9C, 0x27, 0xB0),
                c.gcsScore.value_or(15) < 14);
  // The complaint appears again without the height limit it has in the head, so a long one can be
  // read in full.
  mechanism_->setText(kCardMechanism.pick(arabic) + u" "_s + c.chiefComplaint);

  // Stored because the button's click handler needs it after this call has ended.
  admitted_ = c.isAdmitted();
  // Two looks, each set only when a bind changes it: a style sheet costs a
  // style pass.
  const ActionLook look = admitted_ ? ActionLook::admitted : ActionLook::admit;
  // actionLook_ starts as none, which equals neither look, so the first bind always styles the
  // button.
  if (look != actionLook_) {
    actionLook_ = look;
    if (admitted_) {
      action_->setIcon(materialIcon(u"check_circle", kCardAdmittedGreen));
      // One arg() call fills both places of %1. The minimum height leaves room for the border: 38
      // + 2 x 1.5 = 41 px, within the fixed 42.
      action_->setStyleSheet(
          u"QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
          u" border-radius: 10px; padding: 0 12px; min-height: 38px; }"_s.arg(
              kCardAdmittedGreen.name()));
    } else {
      action_->setIcon(materialIcon(u"bed", Qt::white));
      action_->setStyleSheet(
          u"QPushButton { background: %1; color: white; border: none;"
          u" border-radius: 10px; padding: 0 12px; min-height: 42px; }"
          u"QPushButton:disabled { background: %2; }"_s.arg(kCardAdmitBlue.name(),
                                                            styleSheetRgba(kCardAdmitBlue, 0.45)));
    }
  }
  // Set outside the look test, because the language can change while the look stays the same.
  action_->setText(admitted_ ? kCardAdmitted.pick(arabic) : kCardAdmit.pick(arabic));
  // Only admitting has to wait for the server. An admitted case keeps its button enabled even when
  // isOfflineMock is set, since that button only asks for the ward map.
  const bool waitsForServer = !admitted_ && c.isOfflineMock;
  action_->setEnabled(!waitsForServer);
  pendingSync_->setText(kCardPendingSync.pick(arabic));
  pendingSync_->setVisible(waitsForServer);
  setExpanded(expanded);
}

// A pen is centred on its path, so the box is drawn in by half the pen width. On a card 300 px
// wide it runs from 0.75 to 299.25, and the 1.5 px line then covers 0 to 300 without being
// clipped.
void TriageCaseCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = 1.5;
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.setPen(QPen(border_, width));
  painter.setBrush(currentTheme().colors.surface);
  painter.drawRoundedRect(box, 14, 14);
}

// The empty chevron marks a card that was never set up. A first setExpanded(false) equals the
// initial value, yet it must still hide the details and draw the icon. No signal is emitted here,
// so a bind is not mistaken for a user's click.
void TriageCaseCard::setExpanded(bool expanded) {
  if (expanded == expanded_ && !chevron_->pixmap().isNull()) return;
  expanded_ = expanded;
  details_->setVisible(expanded);
  chevron_->setPixmap(materialIconPixmap(expanded ? u"expand_less" : u"expand_more",
                                         currentTheme().colors.subdued, 24, devicePixelRatioF()));
}

// The card toggles first, so the signal carries the new state. Returning true ends the handling of
// this release; other events go on to the base class.
bool TriageCaseCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == head_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    setExpanded(!expanded_);
    Q_EMIT expandedChanged(caseId_, expanded_);
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace hc
