/*
 * Shows a study's conversation and sends the doctor's questions on. State comes in through render,
 * which compares it with what was last shown and rebuilds the bubbles when something differs.
 * Questions leave through sendProfessorPrompt, reached from the field, the send button and the
 * suggestion chips, and go to the ask_ callback; the panel adds no bubble itself, so a question
 * appears once a later render carries it. A change in the number of messages starts a delay on the
 * clock, and its timeout animates the scroll bar to the end.
 */
#include "features/imaging/ui/professor_panel.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/imaging_ui_texts.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QAbstractTextDocumentLayout>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace ui = imaging_ui_texts;

namespace {

const QColor kProfessorSky(0x38, 0xBD, 0xF8);
const QColor kProfessorCobalt(0x00, 0x47, 0xAB);
const QColor kProfessorPanel(0x00, 0x15, 0x33);

// A document that loads nothing: Markdown images and other resources stay
// empty whatever address or path they name.
class ResourceFreeDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  // The base implementation would go on to look for a named local file; returning an invalid
  // QVariant without calling it ends the lookup here.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Chips that wrap onto further lines, 8 px apart.
class ProfessorChipFlow : public QLayout {
 public:
  explicit ProfessorChipFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  // A layout owns its items but not their widgets, so this frees the items and leaves the chips to
  // their parent widget. The loop ends when takeAt returns null on the empty list.
  ~ProfessorChipFlow() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  // value() gives null for an index out of range, which is how callers walking a QLayout find the
  // end.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of the same wrapping code, so the height reported here and the places given by
  // setGeometry can't drift apart.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  // The largest single chip, not the whole row: the layout can then be squeezed to one chip per
  // line, and heightForWidth supplies the height that the wrapping needs.
  QSize minimumSize() const override {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }

 private:
  // Walks the chips with x as the offset inside the line and returns the total height; items move
  // only when place is true. At width 200, chips 90, 100 and 60 wide and 24 high go like this: the
  // second starts at 98 and ends at 198, so it fits; the third would start at 206 and wraps to y
  // 32. The result is 56. With no chips it is 0.
  int arrange(const QRect& rect, bool place) const {
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
      const QSize hint = item->sizeHint();
      // Without the x > 0 test, a chip wider than the whole line would wrap away from an empty
      // line and leave a gap above itself.
      if (x > 0 && x + hint.width() > rect.width()) {
        x = 0;
        y += lineHeight + 8;
        lineHeight = 0;
      }
      if (place) {
        // In a right-to-left layout x counts from the right edge. QRect::right() is the last pixel
        // inside, hence the + 1: in a 200 px rect at 0, a first chip of 90 gets 199 - 0 - 90 + 1 =
        // 110 and covers 110 to 199.
        const int left = rtl ? rect.right() - x - hint.width() + 1 : rect.x() + x;
        item->setGeometry(QRect(QPoint(left, y), hint));
      }
      x += hint.width() + 8;
      lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
  }

  QList<QLayoutItem*> items_;
};

QLabel* professorLabel(const QString& objectName, int size, int weight, const QColor& colour,
                       QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

}  // namespace

MarkdownView::MarkdownView(const QString& markdown, QColor text, QColor accent, QWidget* parent)
    : QWidget(parent), document_(new ResourceFreeDocument(this)), text_(text) {
  setObjectName(u"professorMarkdown"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  document_->setDefaultFont(interfaceFont(14));
  document_->setDocumentMargin(0);
  document_->setDefaultStyleSheet(
      u"a { color: %1; } h1, h2, h3, h4 { color: %1; }"_s.arg(accent.name()));
  document_->setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // sizePolicy() returns a copy, so the height-for-width flag takes effect only once the changed
  // policy is set again.
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int MarkdownView::heightForWidth(int width) const {
  // The document is shared by measuring and painting and remembers its last text width, so each of
  // them sets the width it needs first. The floor of 1 matters because a negative width would mean
  // no wrapping at all.
  document_->setTextWidth(std::max(1, width));
  return qCeil(document_->size().height());
}

QSize MarkdownView::sizeHint() const {
  document_->setTextWidth(-1);
  // With the width at -1 the text is laid out unwrapped, and idealWidth tells how wide it wants to
  // be. The extra pixel is slack against wrapping the last word. An ideal width of 212.3 gives
  // 214; one of 900 is capped at 600 and the height grows instead.
  const int width = std::min(qCeil(document_->idealWidth()) + 1, 600);
  return {width, heightForWidth(width)};
}

QSize MarkdownView::minimumSizeHint() const {
  return {40, 16};
}

void MarkdownView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A size query may have left another width behind, and painting with that would break the lines
  // in the wrong places.
  document_->setTextWidth(width());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, text_);
  document_->documentLayout()->draw(&painter, context);
}

// Builds the header, the two stacked pages (spinner and chat) and the question row, then wires up
// the delayed scroll. The clock is kept by reference and must outlive the panel. No bubbles are
// made here; they come with render.
ProfessorPanel::ProfessorPanel(std::function<void(const QString&)> ask, Clock& clock,
                               QWidget* parent)
    : QWidget(parent), ask_(std::move(ask)), clock_(clock) {
  setObjectName(u"professorPanel"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(u"professorHeader"_s);
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(u"#professorHeader { border-bottom: 1px solid rgba(255,255,255,31); }"_s);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 12, 8, 12);
  headerRow->setSpacing(10);
  auto* icon = new QLabel(header);
  icon->setPixmap(materialIconPixmap(u"psychology", kProfessorSky, 24, devicePixelRatioF()));
  headerRow->addWidget(icon);
  title_ = professorLabel(u"professorTitle"_s, 16, QFont::Bold, Qt::white, header);
  headerRow->addWidget(title_, 1);
  close_ = new QToolButton(header);
  close_->setObjectName(u"professorCloseButton"_s);
  close_->setIcon(materialIcon(u"keyboard_arrow_down", Qt::white));
  close_->setIconSize(QSize(24, 24));
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->hide();
  connect(close_, &QToolButton::clicked, this, &ProfessorPanel::closeRequested);
  headerRow->addWidget(close_);
  column->addWidget(header);

  body_ = new QStackedWidget(this);
  analysing_ = new QWidget(body_);
  analysing_->setObjectName(u"professorAnalysing"_s);
  auto* analysingColumn = new QVBoxLayout(analysing_);
  analysingColumn->addStretch(1);
  auto* bigSpinner = new ProgressSpinner(kProfessorSky, 36, analysing_);
  analysingColumn->addWidget(bigSpinner, 0, Qt::AlignHCenter);
  analysingColumn->addSpacing(16);
  analysingText_ = professorLabel(u"professorAnalysingText"_s, 14, QFont::Bold,
                                  QColor(255, 255, 255, 138), analysing_);
  analysingText_->setAlignment(Qt::AlignCenter);
  analysingColumn->addWidget(analysingText_);
  analysingColumn->addStretch(1);
  body_->addWidget(analysing_);

  chat_ = new QScrollArea(body_);
  chat_->setObjectName(u"professorChat"_s);
  chat_->setFrameShape(QFrame::NoFrame);
  chat_->setWidgetResizable(true);
  chat_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chat_->setStyleSheet(u"QScrollArea, #professorChatList { background: transparent; }"_s);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  list_ = new QWidget;
  list_->setObjectName(u"professorChatList"_s);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(16, 16, 16, 16);
  listColumn_->setSpacing(16);
  // This stretch stays the last item for the panel's whole life. It pushes a short chat to the
  // top, and render inserts bubbles before it and stops clearing when it alone is left.
  listColumn_->addStretch(1);
  chat_->setWidget(list_);
  body_->addWidget(chat_);
  column->addWidget(body_, 1);

  auto* inputRow = new QHBoxLayout;
  inputRow->setContentsMargins(16, 12, 16, 16);
  inputRow->setSpacing(8);
  prompt_ = new QLineEdit(this);
  prompt_->setObjectName(u"professorPromptField"_s);
  prompt_->setMinimumHeight(48);
  prompt_->setFont(interfaceFont(14));
  prompt_->setStyleSheet(
      u"QLineEdit { background: rgba(0,0,0,66); color: white; border: none; border-radius: 24px;"
      u" padding: 0 18px; }"_s);
  QPalette hint = prompt_->palette();
  hint.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 77));
  prompt_->setPalette(hint);
  connect(prompt_, &QLineEdit::returnPressed, this, &ProfessorPanel::sendProfessorPrompt);
  inputRow->addWidget(prompt_, 1);
  send_ = new QToolButton(this);
  send_->setObjectName(u"professorSendButton"_s);
  send_->setIcon(materialIcon(u"send", Qt::black));
  send_->setIconSize(QSize(22, 22));
  send_->setFixedSize(48, 48);
  send_->setCursor(Qt::PointingHandCursor);
  send_->setStyleSheet(
      u"QToolButton { background: %1; border: none; border-radius: 24px; }"
      u"QToolButton:disabled { background: rgba(56,189,248,89); }"_s.arg(kProfessorSky.name()));
  connect(send_, &QToolButton::clicked, this, &ProfessorPanel::sendProfessorPrompt);
  inputRow->addWidget(send_);
  column->addLayout(inputRow);

  scrollDelay_ = new ClockTimer(clock_, std::chrono::milliseconds(100), false, this);
  scroll_ = new QPropertyAnimation(chat_->verticalScrollBar(), "value", this);
  scroll_->setDuration(300);
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  // One cubic segment from (0, 0) to (1, 1) whose second control point flattens the end, so the
  // scroll starts fast and slows down.
  easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  scroll_->setEasingCurve(easeOut);
  connect(scrollDelay_, &ClockTimer::timeout, this, [this] {
    if (!chat_->isVisible()) return;
    // The end is read now and not when the scroll was asked for, because the delay gives the new
    // bubbles time to be laid out and the maximum to grow.
    QScrollBar* bar = chat_->verticalScrollBar();
    scroll_->stop();
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(bar->maximum());
    scroll_->start();
  });
  // The end of the list can grow while the scroll runs (a bubble laid out
  // late): follow it.
  connect(chat_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    if (scroll_->state() == QAbstractAnimation::Running) scroll_->setEndValue(maximum);
  });

  setAttribute(Qt::WA_StyledBackground);
  followLanguage(this, [this] {
    title_->setText(ui::pick(ui::professor));
    analysingText_->setText(ui::pick(ui::analyzing));
    prompt_->setPlaceholderText(ui::pick(ui::askHint));
    send_->setToolTip(ui::pick(ui::send));
    send_->setAccessibleName(ui::pick(ui::send));
    close_->setToolTip(ui::pick(ui::closePanel));
    close_->setAccessibleName(ui::pick(ui::closePanel));
    // The value -1 matches no real bubble width, so the next render fails its equality check and
    // rebuilds the list. Nothing is rebuilt at this point.
    shownWidth_ = -1;  // the typing bubble's text is built again
  });
}

void ProfessorPanel::setDocked(bool bottom) {
  close_->setVisible(bottom);
}

void ProfessorPanel::sendProfessorPrompt() {
  const QString text = prompt_->text().trimmed();
  if (text.isEmpty()) return;
  // The text is already copied, and clearing comes before ask_, so whatever the callback does runs
  // with an empty field.
  prompt_->clear();
  if (ask_) ask_(text);
}

// The send button and the visible page are updated on each call, before the early return, while
// the bubbles are rebuilt only if messages, typing state or width differ from the last build. An
// empty chat under analysis shows the spinner page; an empty chat at rest shows the empty list.
// shown_, shownTyping_ and shownWidth_ describe the bubbles now on screen and must change together
// with them.
void ProfessorPanel::render(const ImagingStudyState& state, int maxBubbleWidth) {
  send_->setEnabled(!state.isAnalyzing);
  body_->setCurrentWidget(
      state.messages.empty() && state.isAnalyzing ? analysing_ : static_cast<QWidget*>(chat_));
  const bool typing = state.isAnalyzing && !state.messages.empty();
  // Taken before shown_ is overwritten below; afterwards the two sizes would be equal.
  const bool countChanged = state.messages.size() != shown_.size();
  if (state.messages == shown_ && typing == shownTyping_ && maxBubbleWidth == shownWidth_) return;
  // Rebuild the list: a study's chat is a few dozen bubbles at most.
  while (listColumn_->count() > 1) {
    QLayoutItem* item = listColumn_->takeAt(0);
    // The widget is deleted later because this can run inside a chip's own click, by way of ask_,
    // and the chip must survive until its signal returns.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  int at = 0;
  for (const ProfessorChatMessage& message : state.messages)
    listColumn_->insertWidget(at++, buildProfessorBubble(message, maxBubbleWidth));
  if (typing) listColumn_->insertWidget(at++, buildTypingBubble(), 0, Qt::AlignLeading);
  shown_ = state.messages;
  shownTyping_ = typing;
  shownWidth_ = maxBubbleWidth;
  // The first build never scrolls, even if it brings a long history: opening with 6 messages stays
  // at the top, and the seventh then scrolls. A typing bubble that comes or goes alone doesn't
  // scroll either, since only messages are counted.
  if (countChanged && !firstRender_) scrollToEndSoon();
  firstRender_ = false;
}

void ProfessorPanel::scrollToEndSoon() {
  scrollDelay_->start();
}

QWidget* ProfessorPanel::buildProfessorBubble(const ProfessorChatMessage& message, int maxWidth) {
  auto* row = new QWidget;
  row->setObjectName(message.isUser ? u"professorDoctorRow"_s : u"professorReplyRow"_s);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* bubble = new QWidget(row);
  bubble->setObjectName(message.isUser ? u"professorDoctorBubble"_s : u"professorReplyBubble"_s);
  bubble->setAttribute(Qt::WA_StyledBackground);
  bubble->setMaximumWidth(std::max(120, maxWidth));
  // The corner on the speaker's side stays square (mirrored with the text).
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Equal flags mean the left corner: a reply in a left-to-right layout (false, false) and a
  // question in a right-to-left one (true, true). The other two cases square the right corner. In
  // the style sheets below this rule has to follow border-radius, or the general radius would
  // override it.
  const QString squareCorner = message.isUser == rtl ? u"border-bottom-left-radius: 0;"_s
                                                     : u"border-bottom-right-radius: 0;"_s;
  bubble->setStyleSheet(
      message.isUser
          ? u"#professorDoctorBubble { background: %1; border-radius: 16px; %2 }"_s.arg(
                kProfessorSky.name(), squareCorner)
          : u"#professorReplyBubble { background: %1; border: 1px solid rgba(255,255,255,31);"
            u" border-radius: 16px; %2 }"_s.arg(kProfessorCobalt.name(), squareCorner));
  auto* column = new QVBoxLayout(bubble);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* text = new MarkdownView(message.text, message.isUser ? QColor(0x07, 0x1B, 0x36) : Qt::white,
                                message.isUser ? kProfessorCobalt : kProfessorSky, bubble);
  column->addWidget(text);
  if (!message.suggestions.isEmpty()) {
    auto* chips = new QWidget(bubble);
    chips->setObjectName(u"professorChips"_s);
    auto* flow = new ProfessorChipFlow(chips);
    for (const QString& suggestion : message.suggestions) {
      auto* chip = new QPushButton(suggestion, chips);
      chip->setObjectName(u"professorSuggestionChip"_s);
      chip->setCursor(Qt::PointingHandCursor);
      chip->setFont(interfaceFont(11, QFont::DemiBold));
      chip->setStyleSheet(
          u"QPushButton { color: %1; background: rgba(56,189,248,26);"
          u" border: 1px solid rgba(56,189,248,77); border-radius: 14px; padding: 4px 12px; }"_s
              .arg(kProfessorSky.name()));
      // The suggestion is captured by value, since the message it comes from may be gone by the
      // time of the click. Going through the field replaces any draft there and gives chips the
      // same trimming and clearing as typed text.
      connect(chip, &QPushButton::clicked, this, [this, suggestion] {
        prompt_->setText(suggestion);
        sendProfessorPrompt();
      });
      flow->addWidget(chip);
    }
    column->addWidget(chips);
  }
  // The stretch takes the free side of the row. Box layouts mirror in right-to-left, so the same
  // order serves both directions.
  if (message.isUser) {
    rowLayout->addStretch(1);
    rowLayout->addWidget(bubble);
  } else {
    rowLayout->addWidget(bubble);
    rowLayout->addStretch(1);
  }
  return row;
}

QWidget* ProfessorPanel::buildTypingBubble() {
  auto* bubble = new QWidget;
  bubble->setObjectName(u"professorTypingBubble"_s);
  bubble->setAttribute(Qt::WA_StyledBackground);
  bubble->setStyleSheet(
      u"#professorTypingBubble { background: %1; border: 1px solid rgba(56,189,248,77);"
      u" border-radius: 16px; }"_s.arg(kProfessorCobalt.name()));
  auto* row = new QHBoxLayout(bubble);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(10);
  row->addWidget(new ProgressSpinner(kProfessorSky, 16, bubble));
  auto* label = professorLabel(u"professorTypingText"_s, 12, QFont::Bold, kProfessorSky, bubble);
  // The language is read once, when the bubble is built, which is why a language change has to
  // force a rebuild.
  label->setText(ui::pick(ui::synthesizing));
  row->addWidget(label);
  return bubble;
}

}  // namespace hc
