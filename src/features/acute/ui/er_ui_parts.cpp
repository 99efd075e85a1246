/*
 * Supplies what the entry sheets are built from: a submit button with a busy ring, a scrolling
 * page with heading and close button, the painted card, the wait for a write, and two strict
 * readers of typed numbers. The button sends every change of label or busy state through one
 * refresh, so text, icon and ring stay in step. A write that throws and one that returns a refusal
 * leave awaitSheetWrite the same way, as an outcome the caller can inspect.
 */
#include "features/acute/ui/er_ui_parts.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// In pixels. The painter rounds the corners by it and erScrollingSheetColumn starts the page that
// far down, so the page's square corners do not cover the round ones.
constexpr int kErCardRadius = 20;

}  // namespace

ErBusyButton::ErBusyButton(const QColor& fill, const QString& icon, int height, QWidget* parent)
    : QPushButton(parent), icon_(icon) {
  setAutoDefault(false);
  setFixedHeight(height);
  setCursor(Qt::PointingHandCursor);
  setFont(interfaceFont(15, QFont::Bold));
  setIconSize(QSize(22, 22));
  QColor disabled = fill;
  disabled.setAlphaF(0.55);
  // The first arg call fills %1 to %3 together and the second fills both %4. The disabled fill is
  // written as HexArgb because a plain name() would drop its alpha.
  setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
      u" padding: 0 16px; min-height: %4px; max-height: %4px; }"
      u"QPushButton:hover { background: %2; }"
      u"QPushButton:disabled { background: %3; color: rgba(255,255,255,200); }"_s
          .arg(fill.name(), fill.darker(110).name(), disabled.name(QColor::HexArgb))
          .arg(height));
  // The ring is in no layout; resizeEvent keeps it centred.
  spinner_ = new ProgressSpinner(Qt::white, 22, this);
  spinner_->setObjectName(u"busyRing"_s);
  spinner_->resize(spinner_->sizeHint());
  spinner_->hide();
  refresh();
}

void ErBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  const QSize ring = spinner_->size();
  spinner_->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
}

void ErBusyButton::setLabel(const QString& text) {
  label_ = text;
  refresh();
}

void ErBusyButton::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

// Being busy disables the button, but going idle does not enable it: the owner has to call
// setEnabled(true).
void ErBusyButton::refresh() {
  spinner_->setVisible(busy_);
  // "&" would mark a shortcut letter.
  setText(busy_ ? QString() : QString(label_).replace(u'&', u"&&"_s));
  setIcon(busy_ || icon_.isEmpty() ? QIcon() : materialIcon(icon_, Qt::white));
  if (busy_) setEnabled(false);
}

namespace {

// A scroll area whose preferred size is its page's, not a few lines.
class ErSheetScroll final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // The scroll bar's width is added even when no bar shows, so its appearance does not narrow the
  // page: a 400 by 700 page with a 14 pixel bar asks for 414 by 700.
  QSize sizeHint() const override {
    const QWidget* page = widget();
    if (!page) return QScrollArea::sizeHint();
    const QSize content = page->sizeHint();
    const int bar = verticalScrollBar()->sizeHint().width();
    return {content.width() + bar, content.height()};
  }
};

}  // namespace

QVBoxLayout* erScrollingSheetColumn(QWidget* sheet) {
  auto* outer = new QVBoxLayout(sheet);
  // The sheet draws its rounded top above the scrolled page.
  outer->setContentsMargins(0, kErCardRadius, 0, 0);
  auto* scroll = new ErSheetScroll(sheet);
  scroll->setObjectName(u"erSheetScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Named, like the page below, so that the id selectors colour these widgets and leave the fields
  // inside them alone.
  scroll->viewport()->setObjectName(u"erSheetViewport"_s);
  scroll->setStyleSheet(
      u"#erSheetScroll, #erSheetViewport, #erSheetPage { background: %1; border: none; }"_s.arg(
          currentTheme().colors.surface.name()));
  auto* page = new QWidget;
  page->setObjectName(u"erSheetPage"_s);
  auto* column = new QVBoxLayout(page);
  scroll->setWidget(page);
  outer->addWidget(scroll);
  return column;
}

// Writes through both pointers without a check, so neither may be null. The labels come back
// without text.
QVBoxLayout* erSheetHeading(QWidget* sheet, const QString& prefix, QLabel** title, QLabel** line) {
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  *title = new QLabel(sheet);
  (*title)->setObjectName(prefix + u"Title"_s);
  (*title)->setWordWrap(true);
  applyTextStyle(*title, TextRole::titleLarge);
  titles->addWidget(*title);
  *line = new QLabel(sheet);
  (*line)->setObjectName(prefix + u"Patient"_s);
  applyTextStyle(*line, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(*line);
  return titles;
}

QToolButton* erSheetCloseButton(QWidget* sheet, const QString& objectName) {
  auto* close = new QToolButton(sheet);
  close->setObjectName(objectName);
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(materialIcon(u"close", currentTheme().colors.subdued));
  close->setIconSize(QSize(22, 22));
  // The sheet is also the context object, so the connection ends with it and the captured pointer
  // is not used afterwards.
  QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { BottomSheet::dismissOf(sheet); });
  return close;
}

// The path runs clockwise from the bottom left, with each top corner as the control point of its
// curve. At a width of 400 the straight top edge runs from x = 20 to x = 380; the bottom corners
// stay square.
void paintErSheetCard(QWidget* widget) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = widget->rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kErCardRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kErCardRadius, area.top()));
  card.lineTo(area.right() - kErCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kErCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

QCoro::Task<WriteOutcome> awaitSheetWrite(QPointer<QWidget> sheet,
                                          std::function<QCoro::Task<WriteOutcome>()> write) {
  // Read before the wait, so the message keeps the language in which the write began.
  const bool arabic = currentLanguageCode() == u"ar"_s;
  std::exception_ptr failure;
  WriteOutcome outcome;
  try {
    outcome = co_await write();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) outcome = failedWrite(failure);
  // The QPointer turns null if the sheet is destroyed during the wait; the outcome is still
  // returned.
  if (outcome.isRefused() && sheet) showWriteReport(sheet, reportWrite(outcome, {}, arabic));
  co_return outcome;
}

// Nine digits at most, so toInt cannot overflow: " -12 " gives -12, while "", "12.5" and
// "1234567890" give none.
std::optional<int> erWholeNumber(const QString& text) {
  static const QRegularExpression whole(u"^[+-]?\\d{1,9}$"_s);
  const QString trimmed = text.trimmed();
  if (!whole.match(trimmed).hasMatch()) return std::nullopt;
  return trimmed.toInt();
}

// Takes "37", "37." and ".5", but not ".", "" or "1e3". The pattern sets no limit on length, so
// the finite check catches digits too many for a double.
std::optional<double> erDecimalNumber(const QString& text) {
  static const QRegularExpression decimal(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace hc
