/*
 * Makes the small styled widgets that the review cards and the result area are put together from.
 * The functions keep no state between calls beyond fixed bilingual labels: each creates a widget
 * under the given parent, names it, styles it and returns it. Language and theme are read once, at
 * creation, and nothing here subscribes to their changes. A widget therefore gets new texts or
 * colours by being built again, which ResultReviewScreen brings about for its cards by raising
 * cardEpoch_.
 */
#include "features/clinical/ui/review_card_parts.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hc {

QLabel* reviewTag(const QString& objectName, const QString& text, const QColor& color,
                  QWidget* parent) {
  auto* tag = new QLabel(text, parent);
  tag->setObjectName(objectName);
  tag->setFont(interfaceFont(12, QFont::Bold));
  // The ground needs HexArgb, as plain name() drops the alpha and would paint it in the full text
  // colour. For review_colors::pending the text gets #f57c00, the ground the same digits with the
  // alpha in front.
  tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                                    " padding: 4px 10px; }")
                         .arg(color.name(), withOpacity(color, 0.12).name(QColor::HexArgb)));
  return tag;
}

ElidedLabel* reviewPatientName(const std::optional<QString>& name, QWidget* parent) {
  static const Bilingual unknown{QStringLiteral("مريض غير محدد"),
                                 QStringLiteral("Unknown Patient")};
  // Only a missing name gives the placeholder; an empty string is shown as it is. The pair is
  // static, but its language is picked on each call.
  auto* patient = new ElidedLabel(name.value_or(unknown.pick(currentLanguageCode())), parent);
  patient->setObjectName(QStringLiteral("reviewPatientName"));
  patient->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(patient, currentTheme().colors.onSurface);
  return patient;
}

// The date is shown exactly as passed in, without parsing or formatting.
QWidget* reviewDateRow(const QString& date, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const QColor subdued = currentTheme().colors.subdued;
  auto* icon = new QLabel(row);
  icon->setPixmap(materialIconPixmap(u"calendar_today", subdued, 14, row->devicePixelRatioF()));
  layout->addWidget(icon);
  auto* text = new QLabel(date, row);
  text->setObjectName(QStringLiteral("reviewDate"));
  text->setFont(figuresFont(12));
  setTextColor(text, subdued);
  layout->addWidget(text);
  // Takes up the spare width, so icon and text stay together at the leading edge.
  layout->addStretch(1);
  return row;
}

// Only the look is set up here; the caller connects the click, for example to
// ResultReviewScreen::callPatient(). The label uses the theme's text colour, while the icon and
// the hover ground stay green in every theme.
QPushButton* reviewCallButton(QWidget* parent) {
  static const Bilingual label{QStringLiteral("اتصال بالمريض"), QStringLiteral("Call Patient")};
  auto* button = new QPushButton(label.pick(currentLanguageCode()), parent);
  button->setObjectName(QStringLiteral("callPatientButton"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(u"phone", review_colors::success));
  button->setFont(interfaceFont(13, QFont::Bold));
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                     " padding: 6px 8px; }"
                     "QPushButton:hover, QPushButton:focus { background: %2; border-radius: 8px; }")
          .arg(currentTheme().colors.onSurface.name(),
               withOpacity(review_colors::success, 0.12).name(QColor::HexArgb)));
  return button;
}

QPushButton* reviewFilledButton(const QString& objectName, const QString& text, const QString& icon,
                                const QColor& color, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setFont(interfaceFont(13, QFont::Bold));
  // darker(115) divides the colour's HSV value by 1.15: for review_colors::success the brightest
  // channel falls from 198 to about 172. Keyboard focus gets the same shade as hovering. name()
  // leaves out any alpha, so the fill is opaque.
  button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                       " border-radius: 8px; padding: 7px 14px; }"
                                       "QPushButton:hover, QPushButton:focus { background: %2; }")
                            .arg(color.name(), color.darker(115).name()));
  return button;
}

// Returned as a plain QWidget, so callers need not know the spinner's type. The diameter is theirs
// to choose: the result screen uses 40 for the first load and 28 for the list's last row.
QWidget* reviewProgress(const QColor& color, int diameter, QWidget* parent) {
  auto* spinner = new ProgressSpinner(color, diameter, parent);
  spinner->setObjectName(QStringLiteral("reviewProgress"));
  return spinner;
}

}  // namespace hc
