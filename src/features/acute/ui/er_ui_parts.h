#pragma once
// What the emergency sheets and dialogs share: the filled action button that
// turns into a progress ring while its write runs, the sheet's rounded card,
// and the readers of typed numbers.

#include <QColor>
#include <QPushButton>
#include <QString>

#include <optional>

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

// Fills `widget` with the surface colour, rounded at the top: the card of a
// transparent bottom sheet. Call from paintEvent.
void paintErSheetCard(QWidget* widget);

// A whole number typed in a field (blanks around it allowed); none otherwise.
std::optional<int> erWholeNumber(const QString& text);
// A decimal number with "." as its mark; none otherwise ("37,5" is none).
std::optional<double> erDecimalNumber(const QString& text);

}  // namespace hc
