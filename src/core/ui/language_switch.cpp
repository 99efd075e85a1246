/*
 * Paints a pill-shaped button by hand and asks for the other language on click. The click changes
 * nothing in the button itself: its language is read again only in retranslate, which is handed to
 * followLanguage and also starts the width animation. Each animation step stores shownWidth_,
 * which sizeHint reports, so the layout resizes the button as it runs. contentSize and paintEvent
 * go through the same row of paddings, flag, name and icon and must be changed together.
 */
#include "core/ui/language_switch.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace hc {

namespace {

constexpr int kPadH = 10;
constexpr int kPadV = 6;
constexpr int kFlagGap = 6;
constexpr int kIconGap = 4;
constexpr int kIconSize = 14;
constexpr int kRadius = 20;
constexpr double kBorderWidth = 1.2;

const QString kYemenFlag = QStringLiteral("\U0001F1FE\U0001F1EA");
const QString kBritishFlag = QStringLiteral("\U0001F1EC\U0001F1E7");

}  // namespace

LanguageSwitch::LanguageSwitch(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("languageSwitch"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 10));  // black at 4 %
  shadow->setBlurRadius(6);
  shadow->setOffset(0, 2);
  setGraphicsEffect(shadow);

  QEasingCurve curve(QEasingCurve::BezierSpline);
  // These are the control points of the usual ease-in-out curve; the segment has to end at (1, 1)
  // for the easing to be complete.
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  widthAnimation_.setEasingCurve(curve);
  widthAnimation_.setDuration(250);
  connect(&widthAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    shownWidth_ = v.toInt();
    updateGeometry();
    update();
  });

  connect(this, &QAbstractButton::clicked, this,
          [] { fireAndForget(LocaleNotifier::instance().toggle()); });
  // A theme change affects colours only, so a repaint is enough and the size stays.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });
  followLanguage(this, [this] { retranslate(); });
}

void LanguageSwitch::setTextColor(std::optional<QColor> color) {
  textColor_ = color;
  update();
}

void LanguageSwitch::setBackgroundColor(std::optional<QColor> color) {
  backgroundColor_ = color;
  update();
}

void LanguageSwitch::setAnimationDuration(int milliseconds) {
  widthAnimation_.setDuration(milliseconds);
}

QColor LanguageSwitch::effectiveTextColor() const {
  if (textColor_) return *textColor_;
  return arabic_ ? QColor(0x0088FE) : QColor(Qt::white);
}

QString LanguageSwitch::flagText() const {
  return arabic_ ? kYemenFlag : kBritishFlag;
}

QString LanguageSwitch::otherLanguageName() const {
  return arabic_ ? QStringLiteral("English") : QStringLiteral("العربية");
}

QFont LanguageSwitch::labelFont() const {
  QFont f;
  f.setFamilies({QStringLiteral("Cairo"), QStringLiteral("Noto Sans Arabic")});
  f.setPixelSize(12);
  f.setWeight(QFont::Bold);
  return f;
}

QFont LanguageSwitch::flagFont() const {
  QFont f;
  f.setFamilies({QStringLiteral("Noto Color Emoji")});
  f.setPixelSize(14);
  return f;
}

QSize LanguageSwitch::contentSize() const {
  const QFontMetrics flag(flagFont());
  const QFontMetrics label(labelFont());
  // With a flag 18 px and a name 44 px wide this is 10 + 18 + 6 + 44 + 4 + 14 + 10 = 106.
  const int width = kPadH + flag.horizontalAdvance(flagText()) + kFlagGap +
                    label.horizontalAdvance(otherLanguageName()) + kIconGap + kIconSize + kPadH;
  const int height = kPadV + std::max({flag.height(), label.height(), kIconSize}) + kPadV;
  return {width, height};
}

QSize LanguageSwitch::sizeHint() const {
  const QSize content = contentSize();
  // A negative shownWidth_ means that retranslate has not run yet, so the natural width stands in.
  return {shownWidth_ < 0 ? content.width() : shownWidth_, content.height()};
}

void LanguageSwitch::retranslate() {
  // Taken from the width on screen, not the last target: a switch that interrupts a change from
  // 106 to 98 at 101 starts again from 101.
  const int from = shownWidth_ < 0 ? -1 : shownWidth_;
  arabic_ = LocaleNotifier::instance().isArabic();
  setAccessibleName(otherLanguageName());
  const int to = contentSize().width();
  // Stopped before anything else is set, so the old run cannot write shownWidth_ again.
  widthAnimation_.stop();
  // Jumps straight to the width on the first call, when animation is turned off or when nothing
  // changes.
  if (from < 0 || widthAnimation_.duration() <= 0 || from == to) {
    shownWidth_ = to;
  } else {
    widthAnimation_.setStartValue(from);
    widthAnimation_.setEndValue(to);
    widthAnimation_.start();
  }
  updateGeometry();
  update();
}

void LanguageSwitch::changeEvent(QEvent* event) {
  // Positions are mirrored while painting, and the size does not depend on direction.
  if (event->type() == QEvent::LayoutDirectionChange) update();
  QAbstractButton::changeEvent(event);
}

void LanguageSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A stroke is centred on its path, so pulling the path in by half the border (0.6 px) keeps the
  // outline inside the widget.
  const QRectF pill = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2,
                                              -kBorderWidth / 2);
  // Half the height caps the radius: a 30 px high button has a 28.8 px pill and gets 14.4, which
  // makes the ends semicircles.
  const double radius = std::min<double>(kRadius, pill.height() / 2);
  QPainterPath shape;
  shape.addRoundedRect(pill, radius, radius);
  if (backgroundColor_) p.fillPath(shape, *backgroundColor_);
  QColor border = currentTheme().colors.faintOutline;
  border.setAlphaF(border.alphaF() * 0.5);
  p.setPen(QPen(border, kBorderWidth));
  p.drawPath(shape);
  if (hasFocus()) {
    p.setPen(QPen(currentTheme().colors.primary, 2));
    p.drawPath(shape);
  }

  // During an animation the widget can be narrower than its row; the clip keeps the texts from
  // running over the outline.
  p.setClipPath(shape);
  const QColor color = effectiveTextColor();
  const QFontMetrics flagMetrics(flagFont());
  const QFontMetrics labelMetrics(labelFont());
  const int h = height();
  // Laid out left to right, then mirrored for right-to-left.
  int x = kPadH;
  // Counts x from the leading edge and moves it past the item. In a 106 px wide button an 18 px
  // flag at x = 10 is mirrored to x = 78.
  auto place = [&](int width) {
    const QRect logical(x, 0, width, h);
    x += width;
    return QStyle::visualRect(layoutDirection(), rect(), logical);
  };
  const QRect flagRect = place(flagMetrics.horizontalAdvance(flagText()));
  x += kFlagGap;
  const QRect labelRect = place(labelMetrics.horizontalAdvance(otherLanguageName()));
  x += kIconGap;
  const QRect iconRect = place(kIconSize);

  p.setFont(flagFont());
  p.setPen(color);
  p.drawText(flagRect, Qt::AlignCenter, flagText());
  p.setFont(labelFont());
  p.drawText(labelRect, Qt::AlignCenter, otherLanguageName());
  QColor iconColor = color;
  iconColor.setAlphaF(color.alphaF() * 0.8);
  // Only x comes from the row; the icon is centred vertically by itself, at y = 8 in a 30 px high
  // button.
  const QRect iconBox(iconRect.x(), (h - kIconSize) / 2, kIconSize, kIconSize);
  p.drawPixmap(iconBox,
               materialIconPixmap(u"swap_horiz", iconColor, kIconSize, devicePixelRatioF()));
}

}  // namespace hc
