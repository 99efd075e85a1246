#include "features/clinical/ui/macro_picker_sheet.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/ui/clinical_sheet_parts.h"
#include "features/clinical/ui/macro_text_field.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPickerRowLines = 3;

// `text` wrapped at `width` and cut to `maxLines` lines, the last one ending
// with an ellipsis when text remains.
QString wrappedWithEllipsis(const QString& text, const QFont& font, int width, int maxLines) {
  if (width <= 0) return text;
  QString laid = text;
  laid.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const bool last = lines.size() == maxLines - 1;
    if (last && line.textStart() + line.textLength() < laid.size()) {
      lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(),
                                             Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    if (last) break;
  }
  layout.endLayout();
  return lines.join(u'\n');
}

// A picker row's text: at most kPickerRowLines lines at its current width.
class PickerRowText : public QLabel {
 public:
  PickerRowText(const QString& text, QWidget* parent) : QLabel(text, parent), full_(text) {
    setWordWrap(true);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const QString shown =
        wrappedWithEllipsis(full_, font(), contentsRect().width(), kPickerRowLines);
    if (shown != text()) setText(shown);
  }

 private:
  QString full_;
};

}  // namespace

const Bilingual& MacroPickerSheet::titleText() {
  static const Bilingual text{u"القوالب النصية المحفوظة"_s, u"Auto-Text Macros"_s};
  return text;
}
const Bilingual& MacroPickerSheet::promptText() {
  static const Bilingual text{u"اختر القالب النصي لإدراجه في الحقل المحدد:"_s,
                              u"Select a clinical template to inject into the field:"_s};
  return text;
}
const Bilingual& MacroPickerSheet::emptyText() {
  static const Bilingual text{u"لم يتعلم المحرك أي قوالب بعد."_s,
                              u"No macros learned yet. Type and save to teach the engine!"_s};
  return text;
}
const Bilingual& MacroPickerSheet::clearText() {
  static const Bilingual text{u"مسح الحقل"_s, u"Clear Field"_s};
  return text;
}

MacroPickerSheet::MacroPickerSheet(QPlainTextEdit* input, std::vector<Json> entries,
                                   bool cursorPlaced, QWidget* parent)
    : QWidget(parent), input_(input), entries_(std::move(entries)), cursorPlaced_(cursorPlaced) {
  setObjectName(u"macroPickerSheet"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  auto* bolt = new QLabel(this);
  bolt->setPixmap(materialIconPixmap(u"bolt", theme.colors.primary, 24, devicePixelRatioF()));
  header->addWidget(bolt);
  auto* title = new QLabel(titleText().pick(code), this);
  title->setObjectName(u"macroPickerTitle"_s);
  applyTextStyle(title, TextRole::titleMedium);
  header->addWidget(title, 1);
  auto* close = makeSheetCloseButton(this, u"macroPickerClose"_s);
  header->addWidget(close);
  column->addLayout(header);

  auto* prompt = new QLabel(promptText().pick(code), this);
  prompt->setObjectName(u"macroPickerPrompt"_s);
  prompt->setWordWrap(true);
  applyTextStyle(prompt, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(prompt);

  if (entries_.empty()) {
    auto* empty = new QLabel(emptyText().pick(code), this);
    empty->setObjectName(u"macroPickerEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    column->addWidget(empty, 1);
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"macroPickerList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int index = 0; index < static_cast<int>(entries_.size()); ++index) {
      if (index > 0) {
        auto* divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(
            u"color: %1;"_s.arg(theme.colors.faintOutline.name(QColor::HexArgb)));
        rows->addWidget(divider);
      }
      auto* row = new QPushButton(list);
      row->setObjectName(u"macroPickerRow"_s);
      row->setFlat(true);
      row->setCursor(Qt::PointingHandCursor);
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(8, 10, 8, 10);
      auto* add = new QLabel(row);
      add->setPixmap(
          materialIconPixmap(u"add_circle_outline", theme.colors.primary, 20, devicePixelRatioF()));
      add->setAttribute(Qt::WA_TransparentForMouseEvents);
      rowLayout->addWidget(add, 0, Qt::AlignTop);
      auto* text = new PickerRowText(macroDisplayText(entries_[index], arabic), row);
      text->setObjectName(u"macroPickerRowText"_s);
      text->setAttribute(Qt::WA_TransparentForMouseEvents);
      applyTextStyle(text, TextRole::bodyMedium);
      text->setMaximumHeight(kPickerRowLines * text->fontMetrics().lineSpacing());
      rowLayout->addWidget(text, 1);
      row->setMinimumHeight(text->fontMetrics().lineSpacing() + 20);
      connect(row, &QPushButton::clicked, this, [this, index] { insertEntry(index); });
      rows->addWidget(row);
      rows_.push_back(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
  }

  auto* clear = new QPushButton(clearText().pick(code), this);
  clear->setObjectName(u"macroPickerClear"_s);
  clear->setMinimumHeight(44);
  clear->setCursor(Qt::PointingHandCursor);
  clear->setIcon(materialIcon(u"delete_outline", theme.colors.error));
  clear->setStyleSheet(
      u"QPushButton { color: %1; border: 1px solid %1; border-radius: 10px; "
      "background: transparent; }"_s.arg(theme.colors.error.name()));
  connect(clear, &QPushButton::clicked, this, &MacroPickerSheet::clearField);
  column->addWidget(clear);
}

MacroPickerSheet* MacroPickerSheet::open(QWidget* context, QPlainTextEdit* input,
                                         std::vector<Json> entries, bool cursorPlaced) {
  auto* sheet = new MacroPickerSheet(input, std::move(entries), cursorPlaced);
  SheetOptions options;
  options.heightFactor = 0.6;
  options.transparent = true;
  BottomSheet::open(context, sheet, options);
  return sheet;
}

void MacroPickerSheet::insertEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  if (input_) {
    const QString macro = macroDisplayText(entries_[index], isArabicCode(currentLanguageCode()));
    QTextCursor cursor = input_->textCursor();
    const int start = cursorPlaced_ ? cursor.selectionStart() : -1;
    const int end = cursorPlaced_ ? cursor.selectionEnd() : -1;
    const QString before = input_->toPlainText();
    const MacroInsertion result = insertMacroText(before, start, end, macro);
    // Replaces only the chosen span, so the input's undo keeps one step.
    const int from = start < 0 ? static_cast<int>(before.size()) : start;
    const int to = end < 0 ? static_cast<int>(before.size()) : end;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(result.text.mid(from, result.cursor - from));
    cursor.setPosition(result.cursor);
    input_->setTextCursor(cursor);
  }
  BottomSheet::closeWith(this, true);
}

void MacroPickerSheet::clearField() {
  if (input_) input_->clear();
  BottomSheet::closeWith(this, true);
}

void MacroPickerSheet::paintEvent(QPaintEvent* /*event*/) {
  paintSheetSurface(this);
}

}  // namespace hc
