/*
 * Shows one support ticket as a chat and sends replies to it. build() creates the fixed widgets
 * once; after that, data flows one way, from the notifier's stateChanged signal into render(),
 * which rebuilds the bubbles from the state it receives. Files waiting to go live in two optionals
 * that renderPending() mirrors on screen, and send() hands them with the text to the notifier,
 * whose answer decides whether the composer is emptied. render(), send() and the scroll bar
 * handlers share followEnd_, which keeps the list moving to its end while new rows are still being
 * laid out.
 */
#include "features/support/ui/support_ticket_thread_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "features/support/state/support_notifier.h"
#include "features/support/ui/support_ui_parts.h"
#include "shell/navigation/router.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Each pair holds the Arabic text first and the English second. pick() chooses at the moment of
// use, so a language change shows up once retranslate() has run.
const Bilingual kThreadFallbackTitle{u"متابعة التذكرة"_s, u"Ticket Support"_s};
const Bilingual kThreadResolved{
    u"هذه التذكرة مغلقة ومحلولة. سيؤدي إرسال رسالة جديدة إلى إعادة فتحها."_s,
    u"This ticket is marked resolved. Replying will reopen it."_s};
const Bilingual kThreadHint{u"اكتب رسالة للرد..."_s, u"Type a message..."_s};
const Bilingual kThreadPickImage{u"اختيار صورة"_s, u"Choose an image"_s};
const Bilingual kThreadPickFile{u"اختيار ملف"_s, u"Choose a file"_s};
const Bilingual kThreadImages{u"الصور"_s, u"Images"_s};

// Asks for the language on each call instead of keeping it, so texts built after a switch use the
// new one.
bool threadArabic() {
  return LocaleNotifier::instance().isArabic();
}

// Opens `address` in the browser when it is http(s); anything else stays shut.
void openSupportAddress(const QString& address) {
  const QUrl url(address);
  if (url.scheme() != u"http" && url.scheme() != u"https") return;
  // The address goes in as a parameter, not a capture: parameters are copied into the coroutine's
  // frame, while this temporary lambda is gone at the end of the statement, possibly before the
  // coroutine has finished.
  fireAndForget([](QString a) -> QCoro::Task<> { co_await openExternalUrl(a); }(address));
}

// A bubble: rounded 20 with one square bottom corner (bottom right on the
// user's own, bottom left on a staff reply).
class SupportBubble : public QWidget {
 public:
  // The effect works from the pixels the widget paints, so the shadow follows the rounded outline
  // drawn in paintEvent(). setGraphicsEffect() takes ownership of it.
  SupportBubble(bool own, QColor fill, QWidget* parent) : QWidget(parent), own_(own), fill_(fill) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 20));
    setGraphicsEffect(shadow);
  }

 protected:
  // Squares one corner by uniting the rounded outline with a 20 x 20 square laid over that corner.
  // For an own bubble of 200 x 60 the square starts at (180, 40) and ends exactly at (200, 60),
  // since QRectF's right() is x plus width, without QRect's offset of one. Filling the united path
  // once keeps the overlap from being painted twice.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = 20;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const QRectF corner = own_ ? QRectF(r.right() - radius, r.bottom() - radius, radius, radius)
                               : QRectF(r.left(), r.bottom() - radius, radius, radius);
    QPainterPath square;
    square.addRect(corner);
    painter.fillPath(path.united(square), fill_);
  }

 private:
  bool own_;
  QColor fill_;
};

// Makes a round button with the icon in full colour on a 10% tint of the same colour. The radius
// of 20 is half the fixed size of 40, which is what makes it a circle; change both together.
QPushButton* threadRoundButton(const QString& name, const QString& icon, const QColor& colour,
                               QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(40, 40);
  button->setIcon(materialIcon(icon, colour));
  button->setIconSize(QSize(20, 20));
  button->setStyleSheet(
      u"QPushButton { border: none; border-radius: 20px; background: "
      "rgba(%1,%2,%3,0.1); }"_s.arg(colour.red())
          .arg(colour.green())
          .arg(colour.blue()));
  return button;
}

}  // namespace

// A null notifier is replaced by the shared one, watched on behalf of this widget. build() has to
// come before the connections, because render() and retranslate() write to the widgets it creates.
SupportTicketThreadScreen::SupportTicketThreadScreen(Router& router, QString ticketId,
                                                     SupportNotifier* notifier, QWidget* parent)
    : QWidget(parent),
      router_(router),
      ticketId_(std::move(ticketId)),
      notifier_(notifier ? notifier : &supportNotifier().watch(this)) {
  setObjectName(u"supportTicketThreadScreen"_s);
  build();
  connect(notifier_, &SupportNotifier::stateChanged, this,
          [this](const SupportState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  // Loading waits for the first frame. The notifier is held through a QPointer and may be gone by
  // then, hence the check.
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadTicketMessages(ticketId_));
  });
}

// Lays out, from top to bottom, the header, resolved banner, message pages, pending files and
// composer. Texts that depend on the ticket or the language are left to render() and
// retranslate().
void SupportTicketThreadScreen::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new SupportGradientBand(0, this);
  header->setObjectName(u"threadHeader"_s);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(8, 8, 16, 8);
  auto* back = new QToolButton(header);
  back->setObjectName(u"backButton"_s);
  back->setAutoRaise(true);
  back->setCursor(Qt::PointingHandCursor);
  back->setIconSize(QSize(22, 22));
  // Does nothing when the router has no earlier page to go back to.
  connect(back, &QToolButton::clicked, this, [this] {
    if (router_.canPop()) router_.pop();
  });
  headerRow->addWidget(back);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  title_ = new QLabel(header);
  title_->setObjectName(u"threadTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  title_->setStyleSheet(u"color: white;"_s);
  subtitle_ = new QLabel(header);
  subtitle_->setObjectName(u"threadSubtitle"_s);
  subtitle_->setFont(interfaceFont(11, QFont::Bold));
  subtitle_->setStyleSheet(u"color: rgba(255,255,255,0.7);"_s);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  headerRow->addLayout(titles, 1);
  column->addWidget(header);

  banner_ = new QWidget(this);
  banner_->setObjectName(u"resolvedBanner"_s);
  // A plain QWidget paints its palette's Window colour only with this flag on; without it the pale
  // green set below would not show.
  banner_->setAutoFillBackground(true);
  QPalette bannerPalette = banner_->palette();
  bannerPalette.setColor(QPalette::Window, support_colours::paleGreen);
  banner_->setPalette(bannerPalette);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(16, 10, 16, 10);
  auto* check = new QLabel(banner_);
  check->setPixmap(materialIconPixmap(u"check_circle", support_colours::green, 18));
  bannerRow->addWidget(check);
  bannerText_ = new QLabel(banner_);
  bannerText_->setObjectName(u"resolvedBannerText"_s);
  bannerText_->setWordWrap(true);
  bannerText_->setAlignment(Qt::AlignCenter);
  bannerText_->setFont(interfaceFont(12, QFont::Bold));
  bannerText_->setStyleSheet(u"color: %1;"_s.arg(support_colours::green.name()));
  bannerRow->addWidget(bannerText_, 1);
  banner_->hide();
  column->addWidget(banner_);

  // Page 0 is the spinner and page 1 the message list; render() switches by these indexes, so the
  // order of the two addWidget() calls matters.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(support_colours::blue, 36, loading), 0,
                           Qt::AlignCenter);
  pages_->addWidget(loading);
  // scrollingListPage() also fills in list_, the layout that render() clears and refills.
  scroll_ = scrollingListPage(list_, u"threadMessages"_s, QMargins(16, 16, 16, 16), 12);
  pages_->addWidget(scroll_);
  pages_->setCurrentIndex(1);
  column->addWidget(pages_, 1);

  pendingStrip_ = new QWidget(this);
  pendingStrip_->setObjectName(u"pendingStrip"_s);
  auto* pendingRow = new QHBoxLayout(pendingStrip_);
  pendingRow->setContentsMargins(16, 8, 16, 8);
  pendingRow->setSpacing(12);
  // The box has no layout; its children are placed by hand. The 70 x 70 preview sits at (0, 10)
  // and the 22 x 22 close button at (58, 0), so the button covers the preview's top right corner
  // by 12 pixels each way and both just fit in 80 x 80.
  pendingShotBox_ = new QWidget(pendingStrip_);
  pendingShotBox_->setFixedSize(80, 80);
  pendingShot_ = new AvatarImage(QSize(70, 70), 12, u"image"_s, pendingShotBox_);
  pendingShot_->setObjectName(u"pendingScreenshot"_s);
  pendingShot_->move(0, 10);
  auto* dropShot = new QPushButton(pendingShotBox_);
  dropShot->setObjectName(u"dropScreenshotButton"_s);
  dropShot->setFixedSize(22, 22);
  dropShot->setIcon(materialIcon(u"close", Qt::white));
  dropShot->setIconSize(QSize(14, 14));
  dropShot->setStyleSheet(
      u"QPushButton { border: none; border-radius: 11px; background: %1; }"_s.arg(
          support_colours::red.name()));
  dropShot->move(58, 0);
  // The optional is what send() reads, so it is emptied first and the strip is then redrawn from
  // it.
  connect(dropShot, &QPushButton::clicked, this, [this] {
    pendingScreenshot_.reset();
    renderPending();
  });
  pendingRow->addWidget(pendingShotBox_);
  pendingFileChip_ = new QWidget(pendingStrip_);
  pendingFileChip_->setObjectName(u"pendingAttachment"_s);
  // The selector names this widget because style sheets pass down to children: a bare rule would
  // put the border and background on the labels inside as well.
  pendingFileChip_->setStyleSheet(
      u"#pendingAttachment { background: #F2F2F2; border: 1px solid #BDBDBD; border-radius: 12px; }"_s);
  auto* chipRow = new QHBoxLayout(pendingFileChip_);
  chipRow->setContentsMargins(10, 6, 6, 6);
  auto* clip = new QLabel(pendingFileChip_);
  clip->setPixmap(materialIconPixmap(u"attach_file", support_colours::blue, 16));
  chipRow->addWidget(clip);
  pendingFileName_ = new QLabel(pendingFileChip_);
  pendingFileName_->setObjectName(u"pendingAttachmentName"_s);
  pendingFileName_->setFont(interfaceFont(12, QFont::Bold));
  chipRow->addWidget(pendingFileName_);
  auto* dropFile = new QToolButton(pendingFileChip_);
  dropFile->setObjectName(u"dropAttachmentButton"_s);
  dropFile->setAutoRaise(true);
  dropFile->setIcon(materialIcon(u"close", support_colours::red));
  connect(dropFile, &QToolButton::clicked, this, [this] {
    pendingAttachment_.reset();
    renderPending();
  });
  chipRow->addWidget(dropFile);
  pendingRow->addWidget(pendingFileChip_);
  pendingRow->addStretch(1);
  column->addWidget(pendingStrip_);

  auto* composerBar = new QWidget(this);
  composerBar->setObjectName(u"composerBar"_s);
  auto* composerRow = new QHBoxLayout(composerBar);
  composerRow->setContentsMargins(12, 8, 12, 8);
  composerRow->setSpacing(8);
  auto* image =
      threadRoundButton(u"pickImageButton"_s, u"image"_s, support_colours::blue, composerBar);
  connect(image, &QPushButton::clicked, this, [this] { pickScreenshot(); });
  auto* attach =
      threadRoundButton(u"pickFileButton"_s, u"attach_file"_s, support_colours::green, composerBar);
  connect(attach, &QPushButton::clicked, this, [this] { pickAttachment(); });
  composer_ = new QLineEdit(composerBar);
  composer_->setObjectName(u"composerField"_s);
  composer_->setStyleSheet(
      u"QLineEdit { border: none; border-radius: 20px; padding: 8px 16px;"
      " background: %1; }"_s.arg(currentTheme().components.fieldFill.name()));
  send_ = new QPushButton(composerBar);
  send_->setObjectName(u"sendButton"_s);
  send_->setCursor(Qt::PointingHandCursor);
  send_->setFixedSize(44, 44);
  send_->setIcon(materialIcon(u"send", Qt::white));
  send_->setStyleSheet(
      u"QPushButton { border: none; border-radius: 22px; background: qlineargradient(x1:0, y1:0,"
      " x2:1, y2:1, stop:0 #0088FE, stop:1 #16C60C); } QPushButton:disabled { background: #BDBDBD; }"_s);
  connect(send_, &QPushButton::clicked, this, [this] { send(); });
  composerRow->addWidget(image);
  composerRow->addWidget(attach);
  composerRow->addWidget(composer_, 1);
  composerRow->addWidget(send_);
  column->addWidget(composerBar);

  // One animation object serves all scrolling, so a new target replaces a run still in progress
  // instead of competing with it.
  scrollAnimation_ = new QVariantAnimation(this);
  scrollAnimation_->setDuration(300);
  // The control points (0, 0) and (0.58, 1) make the movement slow down towards its end.
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  easeOut.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  scrollAnimation_->setEasingCurve(easeOut);
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { scroll_->verticalScrollBar()->setValue(value.toInt()); });
  // The list's height is known only once its new rows are laid out: while it
  // follows its end, a longer list scrolls on. The user's own scrolling stops
  // that until the next change.
  QScrollBar* bar = scroll_->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, [this] {
    if (followEnd_) scrollToBottom();
  });
  // actionTriggered comes from user actions such as the wheel or dragging. The animation moves the
  // bar with setValue(), which does not emit it, so automatic scrolling does not switch followEnd_
  // off.
  connect(bar, &QScrollBar::actionTriggered, this, [this] { followEnd_ = false; });
  // Nothing is pending yet, so this hides the strip from the start.
  renderPending();
}

// Resets the fixed texts and then renders the current state again, because the fallback title and
// the direction of the bubbles also depend on the language.
void SupportTicketThreadScreen::retranslate() {
  const bool arabic = threadArabic();
  bannerText_->setText(kThreadResolved.pick(arabic));
  composer_->setPlaceholderText(kThreadHint.pick(arabic));
  // The button is not kept as a member, so it is found by the object name given in build(). Its
  // arrow points to the side where the reading direction starts.
  if (auto* back = findChild<QToolButton*>(u"backButton"_s))
    back->setIcon(materialIcon(
        layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  if (notifier_) render(notifier_->state());
}

// Finds bubbles by the object name that buildBubble() sets, so the name has to match in both
// places.
std::vector<QWidget*> SupportTicketThreadScreen::bubbles() const {
  const QList<QWidget*> found = findChildren<QWidget*>(u"messageBubble"_s);
  return std::vector<QWidget*>(found.begin(), found.end());
}

// Brings the whole screen in line with the state and builds the list anew rather than comparing it
// with what was shown. Runs on each state change and from retranslate().
void SupportTicketThreadScreen::render(const SupportState& state) {
  const bool arabic = threadArabic();
  // Points into state.tickets and is used only during this call. It stays null when the ticket is
  // not in the list: the title then falls back, status and priority stay blank and the banner is
  // hidden.
  const SupportTicket* shown = nullptr;
  for (const SupportTicket& ticket : state.tickets) {
    if (ticket.id == ticketId_) {
      shown = &ticket;
      break;
    }
  }
  title_->setText(shown ? shown->subject : kThreadFallbackTitle.pick(arabic));
  // A ticket with status "open" and priority "high" reads "Status: OPEN • Priority: HIGH".
  subtitle_->setText(u"Status: "_s + (shown ? shown->status.toUpper() : QString()) +
                     u" • Priority: "_s + (shown ? shown->priority.toUpper() : QString()));
  // The comparison is exact and made on the raw status, not on the upper-case text shown above.
  banner_->setVisible(shown && (shown->status == u"closed" || shown->status == u"resolved"));
  // Keeps a second click from sending the same message again while the first is on its way.
  send_->setEnabled(!state.isSending);

  // Runs before the early return below, so old bubbles are removed on the spinner path too.
  clearLayout(list_);
  // The spinner appears only when there is nothing to show yet. A reload with messages present
  // keeps them on screen, and a finished load without messages shows an empty list.
  if (state.isLoading && state.messages.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  pages_->setCurrentIndex(1);
  for (const TicketMessage& message : state.messages) {
    // Own right, staff left, in both languages: the row does not mirror.
    auto* line = new QWidget;
    line->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* bubble = buildBubble(message, arabic);
    // The stretch takes the free width and pushes the bubble to the opposite side.
    if (message.isStaffReply) {
      row->addWidget(bubble);
      row->addStretch(1);
    } else {
      row->addStretch(1);
      row->addWidget(bubble);
    }
    list_->addWidget(line);
  }
  // Takes up the space left below a short conversation, so its bubbles stay together at the top.
  list_->addStretch(1);
  // The zero timer lets control return to the event loop before the scroll starts. If the rows
  // gain their height later still, followEnd_ makes the rangeChanged handler scroll again. Nothing
  // moves while a reload is running.
  if (!state.isLoading && !state.messages.empty()) {
    followEnd_ = true;
    QPointer<SupportTicketThreadScreen> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->scrollToBottom();
    });
  }
}

// Stacks the sender, text, screenshot, attachment, voice memo and time in that order, leaving out
// parts the message lacks. The bubble is returned without a parent; the row layout in render()
// gives it one.
QWidget* SupportTicketThreadScreen::buildBubble(const TicketMessage& message, bool arabic) {
  const Theme& theme = currentTheme();
  const bool own = !message.isStaffReply;
  const QColor fill = own ? support_colours::blue : theme.colors.surface;
  const QColor text = own ? QColor(Qt::white) : theme.colors.onSurface;
  auto* bubble = new SupportBubble(own, fill, nullptr);
  bubble->setObjectName(u"messageBubble"_s);
  bubble->setProperty("ownMessage", own);
  bubble->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  // The limit is 78% of the window's width at the time of building, but at least 160: a window of
  // 405 gives 315, while one of 150 would give 117 and gets 160.
  const int width = window() ? window()->width() : this->width();
  bubble->setMaximumWidth(qMax(160, static_cast<int>(width * 0.78)));
  auto* column = new QVBoxLayout(bubble);
  column->setContentsMargins(14, 10, 14, 8);
  column->setSpacing(6);
  if (!own) {
    auto* sender = new QLabel(message.senderName, bubble);
    sender->setObjectName(u"messageSender"_s);
    sender->setFont(interfaceFont(12, QFont::Bold));
    sender->setStyleSheet(u"color: %1;"_s.arg(support_colours::green.name()));
    column->addWidget(sender);
  }
  // A message may consist of files alone; skipping the label avoids an empty line in the bubble.
  if (!message.message.isEmpty()) {
    auto* body = new QLabel(message.message, bubble);
    body->setObjectName(u"messageText"_s);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setFont(interfaceFont(15));
    body->setStyleSheet(u"color: %1;"_s.arg(text.name()));
    column->addWidget(body);
  }
  if (message.screenshot && !message.screenshot->isEmpty()) {
    auto* holder = new QPushButton(bubble);
    holder->setObjectName(u"messageScreenshot"_s);
    holder->setFlat(true);
    holder->setCursor(Qt::PointingHandCursor);
    holder->setFixedSize(220, 150);
    holder->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    auto* image = new AvatarImage(QSize(220, 150), 12, u"image"_s, holder);
    // The image covers the whole button, so it has to let mouse events through for the button to
    // receive the click.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setFallbackColours(theme.colors.subdued, withOpacity(theme.colors.subdued, 0.15));
    image->showSource(message.screenshot);
    // Copied for the click handler, which can run long after the message passed in here has been
    // replaced.
    const QString address = *message.screenshot;
    connect(holder, &QPushButton::clicked, this, [address] { openSupportAddress(address); });
    column->addWidget(holder);
  }
  // Builds a clickable row for a file or voice memo. It captures locals by reference, which holds
  // because it is called only inside this method; the click handler outlives the call and
  // therefore takes its own copy of the address.
  auto tile = [&](const QString& name, const QString& icon, const QString& label,
                  const QString& trailing, const QString& address) {
    auto* button = new QPushButton(bubble);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    const QColor accent = own ? QColor(Qt::white) : support_colours::blue;
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 8, 10, 8);
    auto* leading = new QLabel(button);
    leading->setPixmap(materialIconPixmap(icon, accent, 18));
    row->addWidget(leading);
    auto* caption = new QLabel(label, button);
    caption->setWordWrap(true);
    caption->setMaximumHeight(2 * caption->fontMetrics().lineSpacing() + 4);
    caption->setFont(interfaceFont(12, QFont::DemiBold));
    caption->setStyleSheet(u"color: %1;"_s.arg(own ? u"white"_s : theme.colors.onSurface.name()));
    row->addWidget(caption, 1);
    if (!trailing.isEmpty()) {
      auto* end = new QLabel(button);
      end->setPixmap(materialIconPixmap(trailing, accent, 18));
      row->addWidget(end);
    }
    button->setMinimumHeight(40);
    // arg() replaces each occurrence of a marker, so one set of colour values serves both border
    // and background. On an own bubble the accent is white, giving a border at 0.3 and a fill at
    // 0.24 opacity; a staff bubble uses blue with a fill at 0.1.
    button->setStyleSheet(
        u"QPushButton { border: 1px solid rgba(%1,%2,%3,0.3); border-radius: 12px;"
        " background: rgba(%1,%2,%3,%4); }"_s.arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue())
            .arg(own ? 0.24 : 0.10));
    connect(button, &QPushButton::clicked, this, [address] { openSupportAddress(address); });
    column->addWidget(button);
  };
  if (message.attachment && !message.attachment->isEmpty())
    tile(u"messageAttachment"_s, u"insert_drive_file"_s, uploadFileName(*message.attachment),
         u"download"_s, *message.attachment);
  // A memo is opened by its address like an attachment, not played here, and its row has no icon
  // at the end.
  if (message.voiceMemo && !message.voiceMemo->isEmpty())
    tile(u"messageVoiceMemo"_s, u"play_circle"_s, u"Voice Memo Attached"_s, QString(),
         *message.voiceMemo);
  const QString time = supportMessageTime(message.createdAt);
  if (!time.isEmpty()) {
    auto* at = new QLabel(time, bubble);
    at->setObjectName(u"messageTime"_s);
    at->setFont(interfaceFont(10, QFont::Bold));
    at->setStyleSheet(
        u"color: %1;"_s.arg(own ? u"rgba(255,255,255,0.7)"_s : theme.colors.subdued.name()));
    column->addWidget(at, 0, Qt::AlignRight);
  }
  return bubble;
}

// Redraws the strip from the two optionals, so it has to be called after each change to either. A
// hidden preview or name keeps its old content until the next file replaces it.
void SupportTicketThreadScreen::renderPending() {
  pendingShotBox_->setVisible(pendingScreenshot_.has_value());
  if (pendingScreenshot_) pendingShot_->showFile(*pendingScreenshot_);
  pendingFileChip_->setVisible(pendingAttachment_.has_value());
  if (pendingAttachment_) pendingFileName_->setText(uploadFileName(*pendingAttachment_));
  pendingStrip_->setVisible(pendingScreenshot_ || pendingAttachment_);
}

// The picker is awaited, and the screen may be closed in the meantime; the QPointer tells the
// coroutine whether it still exists.
void SupportTicketThreadScreen::pickScreenshot() {
  const bool arabic = threadArabic();
  FilePickRequest request{
      kThreadPickImage.pick(arabic),
      {kThreadImages.pick(arabic) + u" (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"_s},
      {}};
  QPointer<SupportTicketThreadScreen> self(this);
  launch([self, request]() -> QCoro::Task<> {
    const std::optional<QString> path = co_await filePicker().pickFile(self, request);
    // No path means nothing was chosen, and an earlier choice then stays. A new path replaces it,
    // as one screenshot at a time can be pending.
    if (!self || !path) co_return;
    self->pendingScreenshot_ = path;
    self->renderPending();
  });
}

// Works like pickScreenshot() but passes no name filter and fills the other optional, so a message
// can carry one file of each kind.
void SupportTicketThreadScreen::pickAttachment() {
  FilePickRequest request{kThreadPickFile.pick(threadArabic()), {}, {}};
  QPointer<SupportTicketThreadScreen> self(this);
  launch([self, request]() -> QCoro::Task<> {
    const std::optional<QString> path = co_await filePicker().pickFile(self, request);
    if (!self || !path) co_return;
    self->pendingAttachment_ = path;
    self->renderPending();
  });
}

// Text of spaces alone counts as empty after trimming, so without a file nothing is sent; a file
// without text is enough.
void SupportTicketThreadScreen::send() {
  const QString text = composer_->text().trimmed();
  if (!notifier_ || (text.isEmpty() && !pendingScreenshot_ && !pendingAttachment_)) return;
  QPointer<SupportTicketThreadScreen> self(this);
  // A separate pointer to the notifier, so the coroutine can reach it without going through a
  // screen that may be gone.
  QPointer<SupportNotifier> notifier = notifier_;
  // Text and files are captured by value, so later changes on screen do not alter what is being
  // sent. The captures are read after co_await too, which relies on launch() keeping the closure
  // alive until the coroutine ends.
  launch([self, notifier, id = ticketId_, text, screenshot = pendingScreenshot_,
          attachment = pendingAttachment_]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const bool sent = co_await notifier->sendTicketMessage(id, text, screenshot, attachment);
    // The screen may have closed during the wait; the result then has nowhere to be shown.
    if (!self) co_return;
    if (sent) {
      self->composer_->clear();
      self->pendingScreenshot_.reset();
      self->pendingAttachment_.reset();
      self->renderPending();
      // Set again because the user may have scrolled during the wait, which clears it. Rows laid
      // out after this point then still pull the list along.
      self->followEnd_ = true;
      self->scrollToBottom();
    } else if (notifier && notifier->state().errorMessage) {
      showErrorMessage(self, *notifier->state().errorMessage);
    }
  });
}

// Starts from the bar's present position, so a restart during a run continues without a jump: at
// 600 on the way to 900, with the list grown to 1000, it goes on from 600 to 1000. The maximum is
// read once per call, so later growth needs another call, which the rangeChanged handler makes.
void SupportTicketThreadScreen::scrollToBottom() {
  // Also true while the spinner page is in front, since the stacked widget hides the list then.
  if (!scroll_->isVisible()) return;
  QScrollBar* bar = scroll_->verticalScrollBar();
  scrollAnimation_->stop();
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(bar->maximum());
  scrollAnimation_->start();
}

}  // namespace hc
