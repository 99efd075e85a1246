#include "features/clinical/ui/macro_text_field.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/ui/macro_picker_sheet.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// "text_<language>" when present and not null, else the short key.
QString macroText(const Json& entry, std::string_view longKey, std::string_view shortKey) {
  const Json& value = member(entry, longKey);
  const Json& chosen = value.is_null() ? member(entry, shortKey) : value;
  return chosen.is_null() ? QString() : textFormQ(chosen);
}

bool isBlankBefore(QChar c) {
  return c == u' ' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

}  // namespace

MacroEntryTexts macroEntryTexts(const Json& entry) {
  return {.english = macroText(entry, "text_en", "en"),
          .arabic = macroText(entry, "text_ar", "ar")};
}

QString macroDisplayText(const Json& entry, bool arabic) {
  const MacroEntryTexts texts = macroEntryTexts(entry);
  return arabic && !texts.arabic.isEmpty() ? texts.arabic : texts.english;
}

MacroInsertion insertMacroText(const QString& text, int start, int end, const QString& macro) {
  const int length = static_cast<int>(text.size());
  start = start < 0 ? length : std::min(start, length);
  end = end < 0 ? length : std::min(end, length);
  if (end < start) std::swap(start, end);
  const bool joins = start == 0 || isBlankBefore(text.at(start - 1));
  const QString inserted = (joins ? QString() : u" "_s) + macro + u' ';
  return {.text = text.left(start) + inserted + text.mid(end),
          .cursor = start + static_cast<int>(inserted.size())};
}

std::vector<Json> macroEntriesFor(const Json& macros, const QString& fieldKey) {
  const Json& list = member(macros, fieldKey.toStdString());
  if (!list.is_array()) return {};
  return std::vector<Json>(list.begin(), list.end());
}

namespace {
const Bilingual kMacrosButtonText{u"القوالب النصية المحفوظة"_s, u"Auto-Text Macros"_s};
}  // namespace

MacroTextField::MacroTextField(const QString& label, QPlainTextEdit* input,
                               std::optional<QString> fieldKey, Json macros, QWidget* parent)
    : QWidget(parent), input_(input), fieldKey_(std::move(fieldKey)), macros_(std::move(macros)) {
  setObjectName(u"macroTextField"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* header = new QHBoxLayout();
  label_ = new QLabel(label, this);
  label_->setObjectName(u"macroTextFieldLabel"_s);
  applyTextStyle(label_, TextRole::titleSmall);
  QFont bold = label_->font();
  bold.setBold(true);
  label_->setFont(bold);
  header->addWidget(label_, 1);
  if (fieldKey_) {
    macrosButton_ = new QPushButton(this);
    macrosButton_->setObjectName(u"macroPickerButton"_s);
    macrosButton_->setFlat(true);
    macrosButton_->setCursor(Qt::PointingHandCursor);
    macrosButton_->setIcon(materialIcon(u"bolt", theme.colors.primary));
    macrosButton_->setIconSize(QSize(16, 16));
    connect(macrosButton_, &QPushButton::clicked, this, &MacroTextField::openMacroPicker);
    header->addWidget(macrosButton_);
    followLanguage(
        this, [this] { macrosButton_->setText(kMacrosButtonText.pick(currentLanguageCode())); });
  }
  column->addLayout(header);

  minimumLines_ = fieldKey_ && (*fieldKey_ == u"history_of_present_illness"_s ||
                                *fieldKey_ == u"treatment_notes"_s)
                      ? 4
                      : 2;
  input_->setParent(this);
  input_->setTabChangesFocus(true);
  input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  input_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  input_->installEventFilter(this);
  column->addWidget(input_);
  connect(input_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
          this, &MacroTextField::fitInputHeight);
  fitInputHeight();
}

void MacroTextField::setMacros(Json macros) {
  macros_ = std::move(macros);
}

void MacroTextField::setLabel(const QString& label) {
  label_->setText(label);
}

bool MacroTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::FocusIn) cursorPlaced_ = true;
  return QWidget::eventFilter(watched, event);
}

void MacroTextField::fitInputHeight() {
  if (!input_) return;
  // The plain-text layout measures the document in lines.
  const int lines = std::max(
      minimumLines_,
      static_cast<int>(input_->document()->documentLayout()->documentSize().height() + 0.5));
  const int margins = static_cast<int>(2 * input_->document()->documentMargin()) +
                      2 * input_->frameWidth() + input_->contentsMargins().top() +
                      input_->contentsMargins().bottom();
  input_->setFixedHeight(lines * input_->fontMetrics().lineSpacing() + margins + 4);
}

void MacroTextField::openMacroPicker() {
  if (!fieldKey_ || !input_) return;
  MacroPickerSheet::open(this, input_, macroEntriesFor(macros_, *fieldKey_), cursorPlaced_);
}

}  // namespace hc
