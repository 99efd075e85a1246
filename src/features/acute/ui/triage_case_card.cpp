#include "features/acute/ui/triage_case_card.h"

#include "core/bilingual.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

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

QLabel* vitalChip(const QString& name, const QString& value, const QColor& colour, bool alarming,
                  QWidget* parent) {
  auto* chip = new QLabel(parent);
  chip->setObjectName(u"vital_"_s + name);
  chip->setProperty("alarming", alarming);
  chip->setTextFormat(Qt::RichText);
  chip->setText(name.toHtmlEscaped() + u": <span style=\"font-family: monospace;\">"_s +
                value.toHtmlEscaped() + u"</span>"_s);
  chip->setAccessibleName(name + u": "_s + value);
  chip->setFont(interfaceFont(13, QFont::DemiBold));
  const QString fill = alarming ? kChipAlarmFill.name() : styleSheetRgba(colour, 0.12);
  const QString border = alarming ? kChipAlarmBorder.name() : colour.name();
  const QString text = alarming ? kChipAlarmText.name() : colour.name();
  chip->setStyleSheet(
      u"QLabel { background: %1; border: 1px solid %2; color: %3;"
      u" border-radius: 8px; padding: 4px 10px; }"_s.arg(fill, border, text));
  // Figures read left to right in both languages.
  chip->setLayoutDirection(Qt::LeftToRight);
  return chip;
}

}  // namespace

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

TriageCaseCard::TriageCaseCard(const TriageCase& c, bool arabic, bool expanded, QWidget* parent)
    : QFrame(parent), caseId_(c.id) {
  setObjectName(u"triageCaseCard"_s);
  const Theme& theme = currentTheme();
  const QColor colour = triageLevelColor(c.level);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      u"#triageCaseCard { background: %1; border: 1.5px solid %2;"
      u" border-radius: 14px; }"_s.arg(theme.colors.surface.name(), styleSheetRgba(colour, 0.5)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(8);

  // Head: badge, name and complaint, chevron.
  head_ = new QWidget(this);
  head_->setObjectName(u"triageCaseHead"_s);
  head_->setCursor(Qt::PointingHandCursor);
  head_->installEventFilter(this);
  auto* headRow = new QHBoxLayout(head_);
  headRow->setContentsMargins(0, 0, 0, 0);
  headRow->setSpacing(12);
  auto* badge = new QLabel(u"P"_s + QString::number(triageLevelPosition(c.level)), head_);
  badge->setObjectName(u"triageBadge"_s);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(44, 44);
  badge->setFont(figuresFont(16, QFont::Bold));
  badge->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 10px; }"_s.arg(
      styleSheetRgba(colour, 0.15), colour.name()));
  headRow->addWidget(badge);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* name = new QLabel(c.patientName, head_);
  name->setObjectName(u"triagePatientName"_s);
  applyTextStyle(name, TextRole::titleMedium);
  titles->addWidget(name);
  auto* complaint = new QLabel(c.chiefComplaint, head_);
  complaint->setObjectName(u"triageComplaint"_s);
  complaint->setWordWrap(true);
  complaint->setMaximumHeight(2 * complaint->fontMetrics().lineSpacing() + 4);
  applyTextStyle(complaint, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(complaint);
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
  const auto number = [](const std::optional<int>& v) { return v ? QString::number(*v) : u"--"_s; };
  chips->addWidget(vitalChip(u"SpO2"_s, c.spo2 ? number(c.spo2) + u"%"_s : u"--"_s,
                             QColor(0x02, 0x84, 0xC7), c.spo2.value_or(100) < 92, details_));
  chips->addWidget(vitalChip(u"HR"_s, number(c.heartRate) + u" bpm"_s, QColor(0xD6, 0x3B, 0x3B),
                             c.heartRate.value_or(80) > 120, details_));
  chips->addWidget(vitalChip(u"BP"_s, c.bloodPressure.value_or(u"--/--"_s),
                             QColor(0x16, 0xC6, 0x0C), false, details_));
  chips->addWidget(
      vitalChip(u"Temp"_s, c.temperature ? fromStd(realText(*c.temperature)) + u"°C"_s : u"--"_s,
                QColor(0xF4, 0x92, 0x0A), c.temperature.value_or(37.0) > 38.5, details_));
  chips->addWidget(vitalChip(u"GCS"_s, number(c.gcsScore) + u"/15"_s, QColor(0x9C, 0x27, 0xB0),
                             c.gcsScore.value_or(15) < 14, details_));
  chips->addStretch(1);
  detailColumn->addLayout(chips);

  auto* mechanism = new QLabel(kCardMechanism.pick(arabic) + u" "_s + c.chiefComplaint, details_);
  mechanism->setObjectName(u"triageMechanism"_s);
  mechanism->setWordWrap(true);
  applyTextStyle(mechanism, TextRole::bodyMedium);
  detailColumn->addWidget(mechanism);
  auto* divider = new QFrame(details_);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name()));
  detailColumn->addWidget(divider);

  auto* action = new QPushButton(details_);
  action->setObjectName(u"triageCaseAction"_s);
  action->setAutoDefault(false);
  action->setCursor(Qt::PointingHandCursor);
  action->setFixedHeight(42);
  action->setIconSize(QSize(20, 20));
  action->setFont(interfaceFont(14, QFont::Bold));
  if (c.isAdmitted()) {
    action->setText(kCardAdmitted.pick(arabic));
    action->setIcon(materialIcon(u"check_circle", kCardAdmittedGreen));
    action->setStyleSheet(
        u"QPushButton { background: transparent; color: %1;"
        u" border: 1.5px solid %1; border-radius: 10px; padding: 0 12px; min-height: 38px; }"_s.arg(
            kCardAdmittedGreen.name()));
    connect(action, &QPushButton::clicked, this, &TriageCaseCard::wardMapRequested);
  } else {
    action->setText(kCardAdmit.pick(arabic));
    action->setIcon(materialIcon(u"bed", Qt::white));
    action->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none;"
        u" border-radius: 10px; padding: 0 12px; min-height: 42px; }"
        u"QPushButton:disabled { background: %2; }"_s.arg(kCardAdmitBlue.name(),
                                                          styleSheetRgba(kCardAdmitBlue, 0.45)));
    connect(action, &QPushButton::clicked, this, &TriageCaseCard::admitRequested);
    if (c.isOfflineMock) {
      action->setEnabled(false);
      auto* hint = new QLabel(kCardPendingSync.pick(arabic), details_);
      hint->setObjectName(u"triagePendingSync"_s);
      hint->setWordWrap(true);
      applyTextStyle(hint, TextRole::bodySmall, ColorRole::subdued);
      detailColumn->addWidget(hint);
    }
  }
  detailColumn->addWidget(action);
  column->addWidget(details_);
  setExpanded(expanded);
}

void TriageCaseCard::setExpanded(bool expanded) {
  expanded_ = expanded;
  details_->setVisible(expanded);
  chevron_->setPixmap(materialIconPixmap(expanded ? u"expand_less" : u"expand_more",
                                         currentTheme().colors.subdued, 24, devicePixelRatioF()));
}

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
