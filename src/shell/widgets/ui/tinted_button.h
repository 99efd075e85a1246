#pragma once
// A raised button in a colour of its own (a green "Check-In" on a list row),
// painted without a style sheet: rows of lazily built lists are bound again
// and again, and a style sheet per button costs a style pass each time one
// is made.
//
//   auto* checkIn = new TintedButton(kGreen, row);
//   checkIn->setIcon(materialIcon(u"login"_s, Qt::white));
//   checkIn->setText(texts.checkIn.pick(code));
//
// The fill darkens under the pointer and while pressed; the label (icon, then
// text in the reading direction) is white, and both fade when disabled; the
// keyboard focus draws a ring inside the edge. The label sits inside 14 px
// at the sides and 6 px above and below.

#include <QColor>
#include <QPushButton>

namespace hc {

class TintedButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TintedButton(const QColor& fill, QWidget* parent = nullptr);

  void setFill(const QColor& fill);
  QColor fill() const { return fill_; }
  // Corner radius (10 unless set).
  void setRadius(int radius);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  int radius_ = 10;
};

}  // namespace hc
