/*
 * Shows messages one at a time in a strip along the bottom of a window. The free functions build
 * an AppMessage and pass it to the installed service; the default one finds the window of the
 * context widget and queues the message on its bar. In the bar a message moves from queue_ to
 * current_ in showNext(), and the timer or a caller ends it through dismissCurrent(), which then
 * starts the next.
 */
#include "shell/widgets/ui/message_bar.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// existing() finds the bar again by this name, so the constructor must set the same one.
constexpr auto kBarObjectName = "messageBar";

std::shared_ptr<MessageBarService>& installed() {
  static std::shared_ptr<MessageBarService> service = std::make_shared<WindowMessageBarService>();
  return service;
}

}  // namespace

QColor successMessageColor() {
  return QColor(0x16, 0xC6, 0x0C);
}

QColor errorMessageColor() {
  return QColor(0xD6, 0x3B, 0x3B);
}

AppMessage successMessage(const QString& text, std::chrono::milliseconds duration) {
  return AppMessage{text, successMessageColor(), duration, false};
}

AppMessage errorMessage(const QString& text, std::chrono::milliseconds duration) {
  return AppMessage{text, errorMessageColor(), duration, false};
}

MessageBarService& messageBarService() {
  return *installed();
}

std::shared_ptr<MessageBarService> setMessageBarService(
    std::shared_ptr<MessageBarService> service) {
  auto previous = std::move(installed());
  // A null argument gets a fresh window service, so messageBarService() has an object to
  // dereference.
  installed() = service ? std::move(service) : std::make_shared<WindowMessageBarService>();
  return previous;
}

void showMessage(QWidget* context, const AppMessage& message) {
  messageBarService().show(context, message);
}

void showSuccessMessage(QWidget* context, const QString& text, std::chrono::milliseconds duration) {
  showMessage(context, successMessage(text, duration));
}

void showErrorMessage(QWidget* context, const QString& text, std::chrono::milliseconds duration) {
  showMessage(context, errorMessage(text, duration));
}

AppMessage writeReportMessage(const WriteReport& report, std::chrono::milliseconds duration) {
  return report.kept() ? successMessage(report.text, duration)
                       : errorMessage(report.text, duration);
}

void showWriteReport(QWidget* context, const WriteReport& report,
                     std::chrono::milliseconds duration) {
  if (report.text.isEmpty()) return;
  showMessage(context, writeReportMessage(report, duration));
}

void WindowMessageBarService::show(QWidget* context, const AppMessage& message) {
  if (!context) return;
  MessageBar::forWindow(context->window())->enqueue(message);
}

MessageBar* MessageBar::existing(const QWidget* window) {
  if (!window) return nullptr;
  return window->findChild<MessageBar*>(QLatin1String(kBarObjectName), Qt::FindDirectChildrenOnly);
}

MessageBar* MessageBar::forWindow(QWidget* window, Clock& clock) {
  // `clock` counts only when the bar is made; a bar already there keeps its own.
  if (MessageBar* bar = existing(window)) return bar;
  return new MessageBar(window, clock);
}

MessageBar::MessageBar(QWidget* window, Clock& clock)
    : QWidget(window), timer_(clock, kMessageDuration, false, this) {
  setObjectName(QLatin1String(kBarObjectName));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  label_ = new QLabel(this);
  label_->setObjectName(u"messageBarText"_s);
  label_->setWordWrap(true);
  // Markup in a message shows as typed and is not interpreted.
  label_->setTextFormat(Qt::PlainText);
  row->addWidget(label_);
  connect(&timer_, &ClockTimer::timeout, this, &MessageBar::dismissCurrent);
  // A child outside a layout is not resized with its parent, so the bar watches the window to
  // follow it.
  window->installEventFilter(this);
  hide();
}

void MessageBar::enqueue(const AppMessage& message) {
  queue_.push_back(message);
  if (!current_) showNext();
}

void MessageBar::dismissCurrent() {
  timer_.stop();
  if (current_) {
    // Copied because current_ is cleared before the signal goes out. A handler that enqueues a
    // message there finds nothing shown, so showNext() runs at once, and the call below then
    // returns without effect.
    const QString text = current_->text;
    current_.reset();
    hide();
    Q_EMIT messageHidden(text);
  }
  showNext();
}

void MessageBar::showNext() {
  if (current_ || queue_.empty()) return;
  current_ = queue_.front();
  queue_.pop_front();
  const Theme& theme = currentTheme();
  QFont font = theme.text.bodyMedium.font();
  if (current_->bold) font.setWeight(QFont::Bold);
  label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(palette);
  label_->setText(current_->text);
  // Comes after the font and text are set, since the height depends on both.
  place();
  show();
  raise();
  timer_.setInterval(current_->duration);
  timer_.start();
  Q_EMIT messageShown(current_->text);
}

void MessageBar::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const int width = window->width();
  // At least 48 high: in a window 600 high, a text that needs 40 gives a bar 48 high with its top
  // at 552.
  const int height =
      std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
  setGeometry(0, window->height() - height, width, height);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && current_) place();
  return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent*) {
  if (!current_) return;
  QPainter painter(this);
  painter.fillRect(rect(), current_->background);
}

}  // namespace hc
