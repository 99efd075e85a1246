#pragma once
// What acute's sheets and dialogs share: the filled action button that turns
// into a progress ring while its write runs, the sheet's rounded card, its
// header's titles and close button, the wait for a sheet's write, and the
// readers of typed numbers.

#include "core/offline/write_outcome.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace hc {

class ProgressSpinner;

// A full-width button filled with `fill`, white text and an optional icon.
// While busy it is disabled and shows a white ring in place of its text.
class ErBusyButton : public QPushButton {
  Q_OBJECT
 public:
  // `height`: the button's height in pixels.
  ErBusyButton(const QColor& fill, const QString& icon, int height = 50, QWidget* parent = nullptr);

  void setLabel(const QString& text);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  QString label_;
  QString icon_;
  bool busy_ = false;
  ProgressSpinner* spinner_;
};

// Lays a sheet out in a frameless, transparent scroll area as tall as its
// content allows, so that a sheet taller than the window scrolls instead of
// being squeezed. Returns the column of the content; widgets added to it move
// into the scrolled page.
QVBoxLayout* erScrollingSheetColumn(QWidget* sheet);

// The titles of a sheet's header: the title (`prefix` + "Title", wrapping)
// over a subdued line (`prefix` + "Patient"), into `*title` and `*line`.
QVBoxLayout* erSheetHeading(QWidget* sheet, const QString& prefix, QLabel** title, QLabel** line);
// The header's close button (`objectName`): it dismisses the sheet.
QToolButton* erSheetCloseButton(QWidget* sheet, const QString& objectName);

// Fills `widget` with the surface colour, rounded at the top: the card of a
// transparent bottom sheet. Call from paintEvent.
void paintErSheetCard(QWidget* widget);

// Awaits the write of a sheet: `write` stores a record on the device and
// sends it (a repository write through sendOrQueue), and is kept until it
// ends. Answers the outcome, a failure `write` threw as a refused one.
// Refused by the server, or not kept: its message in red over `sheet` while
// the sheet is still there. Posted or queued: nothing shown here; the caller
// reports it (showWriteReport). Build `write` as a named local first: GCC 12
// destroys a lambda made inside a co_await expression twice.
QCoro::Task<WriteOutcome> awaitSheetWrite(QPointer<QWidget> sheet,
                                          std::function<QCoro::Task<WriteOutcome>()> write);

// A whole number typed in a field (blanks around it allowed); none otherwise.
std::optional<int> erWholeNumber(const QString& text);
// A decimal number with "." as its mark; none otherwise ("37,5" is none).
std::optional<double> erDecimalNumber(const QString& text);

}  // namespace hc
