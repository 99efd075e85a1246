/*
 * Covers a window with a dimming child widget that holds one content widget in its middle and
 * takes the input meant for the page behind. open() builds the dialog, remembers the focused
 * widget and places the content; event filters on the window and the content keep that placement
 * right afterwards. Closing goes through accept() or dismiss(), which set closing_ before they
 * emit and then share finish(). Content reaches its dialog through the static calls, which walk up
 * the parents.
 */
#include "shell/widgets/ui/centred_dialog.h"

#include "shell/widgets/ui/message_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

constexpr int kWindowMargin = 24;

// Visibility is asked relative to the window, so a field counts even while the window itself is
// not shown yet.
bool takesFocus(const QWidget* w) {
  return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

CentredDialog* CentredDialog::open(QWidget* context, QWidget* content,
                                   const DialogOptions& options) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window || !content) {
    // The content is owned from the call on, also when nothing opens, so a caller must not use it
    // after a nullptr.
    delete content;
    return nullptr;
  }
  auto* dialog = new CentredDialog(window, content, options);
  // Read before the dialog moves the focus, or finish() would have nothing outside the dialog to
  // return to.
  dialog->previousFocus_ = window->focusWidget();
  dialog->setGeometry(window->rect());
  dialog->show();
  dialog->raise();
  // An existing message bar goes back above the dimming that raise() just put over it.
  if (MessageBar* bar = MessageBar::existing(window)) bar->raise();
  dialog->layoutContent();
  // Focuses the first field, or the dialog itself if there is none, so Escape arrives here from
  // the start.
  dialog->focusNextPrevChild(true);
  return dialog;
}

CentredDialog::CentredDialog(QWidget* window, QWidget* content, const DialogOptions& options)
    : QWidget(window), options_(options), content_(content) {
  setObjectName(u"centredDialog"_s);
  setFocusPolicy(Qt::StrongFocus);
  content_->setParent(this);
  content_->show();
  window->installEventFilter(this);
  content_->installEventFilter(this);
}

CentredDialog* CentredDialog::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<CentredDialog*>(w)) return dialog;
  }
  return nullptr;
}

void CentredDialog::closeWith(QWidget* widget, const QVariant& result) {
  if (CentredDialog* dialog = of(widget)) dialog->accept(result);
}

void CentredDialog::dismissOf(QWidget* widget) {
  if (CentredDialog* dialog = of(widget)) dialog->dismiss();
}

void CentredDialog::accept(const QVariant& result) {
  if (closing_) return;
  // Set before the signal, so a slot that calls accept() or dismiss() again returns at once. The
  // QPointer covers a slot that deletes the dialog.
  closing_ = true;
  QPointer<CentredDialog> self(this);
  Q_EMIT accepted(result);
  if (self) finish();
}

void CentredDialog::dismiss() {
  if (closing_) return;
  closing_ = true;
  QPointer<CentredDialog> self(this);
  Q_EMIT dismissed();
  if (self) finish();
}

void CentredDialog::finish() {
  QPointer<CentredDialog> self(this);
  Q_EMIT closed();
  if (!self) return;
  hide();
  // Comes after hide(), because Qt moves the focus when the widget holding it is hidden.
  if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled()) {
    previousFocus_->setFocus(Qt::OtherFocusReason);
  }
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  // Deferred, since the call often comes from an event handler of the dialog or of a button inside
  // it.
  deleteLater();
}

void CentredDialog::layoutContent() {
  // A window of 800 x 600 leaves 752 x 552; content wanting 400 x 300 then lands at (200, 150).
  const QSize available = size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
  // The content's own minimum counts too: a box placed by a smaller size
  // would grow to its minimum from the computed corner, off the centre.
  const QSize least = content_->minimumSize();
  QSize wanted = content_->sizeHint().expandedTo(content_->minimumSizeHint()).expandedTo(least);
  // Wrapped text gets taller as it gets narrower, so the width is settled first and the height
  // asked for it.
  if (content_->hasHeightForWidth()) {
    const int width = std::min(wanted.width(), available.width());
    wanted = QSize(width, std::max(content_->heightForWidth(width), least.height()));
  }
  // In a window under 48 px wide the available width is negative; the last step lifts it to 0.
  const QSize shown = wanted.boundedTo(available).expandedTo(QSize(0, 0));
  content_->setGeometry(
      QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
}

bool CentredDialog::eventFilter(QObject* watched, QEvent* event) {
  // A child does not follow its parent's size by itself, so the window's resizes are watched.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    layoutContent();
  } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    layoutContent();
  }
  return QWidget::eventFilter(watched, event);
}

void CentredDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));  // black at 54 %
}

void CentredDialog::mousePressEvent(QMouseEvent* event) {
  // Presses that the content ignores propagate here too; the geometry test keeps them from
  // dismissing.
  if (!content_->geometry().contains(event->position().toPoint()) && options_.dismissible) {
    dismiss();
  }
  event->accept();
}

void CentredDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (options_.dismissible) dismiss();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Qt hands Tab up from a child to its parents, so this override catches it before it can leave the
// dialog. The order is that of the child tree.
bool CentredDialog::focusNextPrevChild(bool next) {
  // Tab cycles through the content's fields only.
  QList<QWidget*> fields;
  for (QWidget* w : content_->findChildren<QWidget*>()) {
    if (takesFocus(w)) fields << w;
  }
  if (takesFocus(content_)) fields.prepend(content_);
  if (fields.isEmpty()) {
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  const qsizetype at = fields.indexOf(QApplication::focusWidget());
  qsizetype index = 0;
  // Adding size - 1 steps back without going negative: of 3 fields, back from 0 gives 2 and
  // forward from 2 gives 0. Focus outside the fields starts at 0.
  if (at >= 0) index = (at + (next ? 1 : fields.size() - 1)) % fields.size();
  fields[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace hc
