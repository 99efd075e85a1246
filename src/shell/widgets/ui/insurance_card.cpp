/*
 * Builds a card from one policy's JSON. The constructor settles the active or expired status
 * first, because the colours chosen there, the status text in retranslate() and the ground drawn
 * by paintEvent() all depend on it. Values are written once, while the title, status and captions
 * are written only by retranslate(), which is handed to followLanguage(). Value labels carry their
 * uncut text in the "fullText" property, which ElidingFilter reads at each resize.
 */
#include "shell/widgets/ui/insurance_card.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

namespace insurance_text {
const Bilingual title{u"التغطية التأمينية"_s, u"Insurance Coverage"_s};
const Bilingual active{u"نشط"_s, u"ACTIVE"_s};
const Bilingual expired{u"منتهي"_s, u"EXPIRED"_s};
const Bilingual provider{u"الشركة"_s, u"Provider"_s};
const Bilingual policy{u"رقم البوليصة"_s, u"Policy ID"_s};
const Bilingual coverage{u"التغطية"_s, u"Coverage"_s};
const Bilingual validUntil{u"صالح حتى"_s, u"Valid Until"_s};
}  // namespace insurance_text

// An active card needs only its own fill here: its border, icon, title and chip all use
// activeColor().
const QColor kInsuranceActiveFill{0xF0, 0xF9, 0xFF};
const QColor kInsuranceExpiredFill{0xFF, 0xEB, 0xEE};
const QColor kInsuranceExpiredBorder{0xEF, 0x9A, 0x9A};
const QColor kInsuranceExpiredIcon{0xD3, 0x2F, 0x2F};
const QColor kInsuranceExpiredTitle{0xB7, 0x1C, 0x1C};
const QColor kInsuranceCoverage{0x2E, 0x7D, 0x32};

// The fallback stands in for null alone: an empty text or a 0 goes through textFormQ() like other
// values.
QString insuranceValue(const Json& policy, std::string_view key, const QString& fallback) {
  const Json& value = member(policy, key);
  return value.is_null() ? fallback : textFormQ(value);
}

// A caption over its value: the caption small, semi-bold, at 80 % of the
// text colour; the value bold on one line, cut with an ellipsis.
QWidget* buildCaptionValueColumn(QLabel*& caption, const QString& objectName, const QString& value,
                                 const QColor& valueColor, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // Handed back through the reference without text or colour: the constructor colours it and
  // retranslate() writes it.
  caption = new QLabel(column);
  caption->setFont(interfaceFont(11, QFont::DemiBold));
  layout->addWidget(caption);
  auto* shown = new QLabel(column);
  shown->setObjectName(objectName);
  shown->setFont(interfaceFont(14, QFont::Bold));
  shown->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(valueColor)));
  shown->setMinimumWidth(40);
  // Ignored keeps the text's own width out of the layout, so a long value cannot widen the card;
  // only the minimum of 40 counts.
  shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  shown->setToolTip(value);
  // ElidingFilter cuts the text once the label knows its width.
  shown->setText(value);
  // The property also marks the label as a value: the constructor and retranslate() tell values
  // from captions by it.
  shown->setProperty("fullText", value);
  layout->addWidget(shown);
  return column;
}

// Elides a value label to its width whenever it is resized.
class ElidingFilter : public QObject {
 public:
  using QObject::QObject;
  // Cuts from the stored full text, not from the text on show, so that a label that grows again
  // gets its lost letters back.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      if (auto* label = qobject_cast<QLabel*>(watched)) {
        const QString full = label->property("fullText").toString();
        const QString elided =
            label->fontMetrics().elidedText(full, Qt::ElideRight, label->width());
        // Setting a text asks for a new layout, so an unchanged one is left alone.
        if (label->text() != elided) label->setText(elided);
      }
    }
    // False lets the label handle the resize itself as well.
    return false;
  }
};

}  // namespace

// Anything but a readable text counts as expired. The comparison is with the start of today, so a
// policy lasts through its last day: "2027-01-31" reads as midnight, is still active at 15:00 on
// that day, and is expired on 1 February.
bool InsuranceCard::isPolicyActive(const Json& expiry, const QDateTime& now) {
  if (!expiry.is_string()) return false;
  const QString text = textFormQ(expiry).trimmed();
  if (text.isEmpty()) return false;
  QDateTime expires = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!expires.isValid()) {
    // Second try: the date alone, placed at local midnight.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid()) expires = QDateTime(day, QTime(0, 0));
  }
  if (!expires.isValid()) return false;
  const QDateTime local = now.toLocalTime();
  return expires >= QDateTime(local.date(), QTime(0, 0));
}

InsuranceCard::InsuranceCard(const Json& policy, QWidget* parent, Clock& clock) : QWidget(parent) {
  setObjectName(u"insuranceCard"_s);
  active_ = isPolicyActive(member(policy, "expiry_date"), clock.now());
  const QColor accent = active_ ? activeColor() : kInsuranceExpiredTitle;
  const QColor icon = active_ ? activeColor() : kInsuranceExpiredIcon;
  const QColor chip = active_ ? activeColor() : expiredChipColor();
  // A light text colour, as a dark theme has, would fade on the card: white has lightness 255,
  // above 128, and gives way to dark grey. A dark colour is kept.
  const QColor text = currentTheme().colors.onSurface;
  // The card keeps its light ground in both themes: its texts stay dark.
  const QColor normal = text.lightness() > 128 ? QColor(0x21, 0x21, 0x21) : text;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(12);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* shield = new QLabel(this);
  shield->setObjectName(u"insuranceShield"_s);
  shield->setPixmap(materialIconPixmap(u"shield", icon, 20, devicePixelRatioF()));
  head->addWidget(shield);
  title_ = new QLabel(this);
  title_->setObjectName(u"insuranceTitle"_s);
  title_->setFont(interfaceFont(15, QFont::Bold));
  title_->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(accent)));
  head->addWidget(title_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(u"insuranceStatus"_s);
  status_->setFont(interfaceFont(11, QFont::Bold));
  status_->setStyleSheet(
      u"QLabel { color: white; background: %1; border-radius: 10px; padding: 2px 10px; }"_s.arg(
          styleSheetColor(chip)));
  head->addWidget(status_);
  column->addLayout(head);

  // One filter serves all four value labels; as a child of the card it goes when the card goes.
  auto* filter = new ElidingFilter(this);
  // Puts two columns side by side in equal halves and sets the filter on their value labels;
  // captions lack the property and are passed over.
  auto pair = [&](QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    column->addLayout(row);
    for (QLabel* value : first->findChildren<QLabel*>() + second->findChildren<QLabel*>()) {
      if (value->property("fullText").isValid()) value->installEventFilter(filter);
    }
  };
  pair(buildCaptionValueColumn(providerCaption_, u"insuranceProvider"_s,
                               insuranceValue(policy, "company_name", u"Unknown Provider"_s),
                               normal, this),
       buildCaptionValueColumn(policyCaption_, u"insurancePolicyNumber"_s,
                               insuranceValue(policy, "policy_number", u"N/A"_s), normal, this));
  pair(buildCaptionValueColumn(coverageCaption_, u"insuranceCoverage"_s,
                               insuranceValue(policy, "coverage_percentage", u"0"_s) + u"%"_s,
                               kInsuranceCoverage, this),
       buildCaptionValueColumn(validCaption_, u"insuranceValidUntil"_s,
                               insuranceValue(policy, "expiry_date", u"N/A"_s),
                               active_ ? normal : kInsuranceExpiredIcon, this));
  // Must follow both pair() calls: the caption pointers have no value until the columns are built.
  for (QLabel* caption : {providerCaption_, policyCaption_, coverageCaption_, validCaption_}) {
    caption->setStyleSheet(
        u"QLabel { color: %1; }"_s.arg(styleSheetColor(withOpacity(normal, 0.8))));
  }

  // Comes last because retranslate() uses all the label pointers.
  followLanguage(this, [this] { retranslate(); });
}

// Rewrites the fixed texts and turns the values to the reading side. AlignAbsolute matters there:
// without it Qt mirrors left and right in a right-to-left widget, and AlignRight would end up on
// the left.
void InsuranceCard::retranslate() {
  const QString code = currentLanguageCode();
  // Values start on the reading side of the interface, Latin ones in Arabic too.
  const Qt::Alignment reading =
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignAbsolute | Qt::AlignVCenter;
  for (QLabel* value : findChildren<QLabel*>()) {
    if (value->property("fullText").isValid()) value->setAlignment(reading);
  }
  title_->setText(insurance_text::title.pick(code));
  status_->setText((active_ ? insurance_text::active : insurance_text::expired).pick(code));
  providerCaption_->setText(insurance_text::provider.pick(code));
  policyCaption_->setText(insurance_text::policy.pick(code));
  coverageCaption_->setText(insurance_text::coverage.pick(code));
  validCaption_->setText(insurance_text::validUntil.pick(code));
}

void InsuranceCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half the pen's width of 1.5 on each side keeps the whole border inside the widget: at a width
  // of 300 the outline runs from 0.75 to 299.25 and its stroke from 0 to 300.
  const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  QPainterPath path;
  path.addRoundedRect(area, 12, 12);
  painter.fillPath(path, active_ ? kInsuranceActiveFill : kInsuranceExpiredFill);
  painter.setPen(QPen(active_ ? activeColor() : kInsuranceExpiredBorder, 1.5));
  painter.drawPath(path);
}

}  // namespace hc
