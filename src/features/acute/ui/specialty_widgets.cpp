/*
 * Builds the small controls the acute care sheets are put together from. Both kinds of coloured
 * button take their look from one style sheet builder. A sheet makes its readings with
 * readingField, lays out the edit and the refusal label itself, for instance through
 * captionedField, and later hands the same fields to showReadingRefusals, which matches refusals
 * to them by key. Theme colours are read while a widget is built, so a later theme change does not
 * reach existing widgets.
 */
#include "features/acute/ui/specialty_widgets.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// One arg call fills all five places in a single pass: colour, hover shade, disabled shade,
// radius, height. min-height and max-height are equal, so the height is fixed. darker(112) divides
// the brightness by 1.12, so 224 becomes 200.
QString buttonStyle(const QColor& color, int radius, int height) {
  return u"QPushButton { background: %1; color: white; border: none; border-radius: %4px;"
         u" min-height: %5px; max-height: %5px; padding: 0 20px; }"
         u"QPushButton:hover, QPushButton:focus { background: %2; }"
         u"QPushButton:disabled { background: %3; }"_s.arg(
             styleSheetColor(color), styleSheetColor(color.darker(112)),
             styleSheetColor(withOpacity(color, 0.5)), QString::number(radius),
             QString::number(height));
}

}  // namespace

QPushButton* specialtyFloatingButton(QWidget* parent, const QString& objectName,
                                     const QString& icon, const QColor& color) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setIconSize(QSize(20, 20));
  button->setFont(interfaceFont(14, QFont::Bold));
  button->setStyleSheet(buttonStyle(color, 16, 52));
  return button;
}

// The hint only picks an on-screen keyboard. No validator is set, so other text can still be typed
// and the caller has to check it.
QLineEdit* specialtyNumberField(QWidget* parent, const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(44);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setFont(figuresFont(15, QFont::DemiBold));
  return field;
}

// The layout comes back without a parent, so the caller must add it to its own.
QVBoxLayout* captionedField(QWidget* parent, const QString& caption, QWidget* field,
                            QLabel* refusal) {
  auto* box = new QVBoxLayout();
  box->setSpacing(6);
  auto* label = new QLabel(caption, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setBuddy(field);
  box->addWidget(label);
  box->addWidget(field);
  if (refusal) box->addWidget(refusal);
  return box;
}

ReadingField readingField(QWidget* parent, const std::string& key, const QString& objectName,
                          const QString& placeholder) {
  ReadingField field{key, specialtyNumberField(parent, objectName, QString()), new QLabel(parent)};
  field.edit->setPlaceholderText(placeholder);
  field.refusal->setObjectName(objectName + u"Error"_s);
  field.refusal->setWordWrap(true);
  field.refusal->setFont(interfaceFont(12));
  field.refusal->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.error)));
  field.refusal->hide();
  return field;
}

// Goes through the fields, not the refusals: each field shows the first refusal with its key. With
// fields a, b, c and refusals for c and then b, the focus goes to b. The result looks at refusals
// alone, so one whose key has no field still gives false.
bool showReadingRefusals(const std::vector<ReadingField>& fields,
                         const std::vector<ReadingRefusal>& refusals, bool arabic) {
  QLineEdit* first = nullptr;
  for (const ReadingField& field : fields) {
    const auto refusal =
        std::find_if(refusals.begin(), refusals.end(),
                     [&field](const ReadingRefusal& r) { return r.key == field.key; });
    const bool refused = refusal != refusals.end();
    field.refusal->setText(refused ? refusal->message.pick(arabic) : QString());
    field.refusal->setVisible(refused);
    if (refused && !first) first = field.edit;
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
  return refusals.empty();
}

QLabel* sheetSectionTitle(QWidget* parent, const QString& text, const QString& objectName) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setFont(interfaceFont(14, QFont::Bold));
  label->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.primary)));
  return label;
}

// The text sits in a child label and QPushButton's own text stays empty, so the accessible name
// has to carry it. The stretches at both ends centre whichever children are visible.
SheetSubmitButton::SheetSubmitButton(const QString& objectName, const QColor& color,
                                     const QString& icon, const QString& text, QWidget* parent)
    : QPushButton(parent) {
  setObjectName(objectName);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setAutoDefault(false);
  setStyleSheet(buttonStyle(color, 12, 50));
  auto* content = new QHBoxLayout(this);
  content->setContentsMargins(12, 0, 12, 0);
  content->setSpacing(8);
  content->addStretch(1);
  if (!icon.isEmpty()) {
    icon_ = new QLabel(this);
    icon_->setPixmap(materialIconPixmap(icon, Qt::white, 20, devicePixelRatioF()));
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->addWidget(icon_);
  }
  label_ = new QLabel(text, this);
  label_->setFont(interfaceFont(14, QFont::Bold));
  label_->setStyleSheet(u"color: white; background: transparent;"_s);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(label_);
  spinner_ = new ProgressSpinner(Qt::white, 22, this);
  spinner_->setObjectName(objectName + u"Spinner"_s);
  spinner_->setVisible(false);
  content->addWidget(spinner_);
  content->addStretch(1);
}

// Hidden children take no room in the layout, so the spinner lands in the middle. Going idle
// enables the button even if a caller had disabled it for another reason.
void SheetSubmitButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  if (icon_) icon_->setVisible(!busy);
  label_->setVisible(!busy);
  spinner_->setVisible(busy);
}

QString SheetSubmitButton::labelText() const {
  return label_->text();
}

}  // namespace hc
