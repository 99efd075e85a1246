#pragma once
// A label on a rounded, tinted background, painted without a style sheet: the
// status pills, chips and number badges of list rows, which are bound again
// and again as a list scrolls.
//
//   auto* status = new PillLabel(row);
//   status->setColours(kBlue, withOpacity(kBlue, 0.12));   // text and fill
//   status->setText(u"Waiting"_s);
//
//   auto* badge = new PillLabel(row);                       // a round badge
//   badge->setFixedSize(44, 44);
//   badge->setColours(Qt::white, kBlue);
//
// Corners are half the height unless setRadius gives another radius; the
// text (one line, plain) is centred, inside contents margins of 10 by 2
// unless set, and drawn in the text colour whatever the palette.

#include <QColor>
#include <QLabel>
#include <QPixmap>

#include <optional>

namespace hc {

class PillLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PillLabel(QWidget* parent = nullptr);
  PillLabel(const QString& text, QWidget* parent);

  // The text colour, the fill and, when given, a border of `borderWidth`.
  void setColours(const QColor& text, const QColor& fill, std::optional<QColor> border = {},
                  double borderWidth = 1.0);
  void setRadius(std::optional<double> radius);

  QColor textColour() const { return text_; }
  QColor fill() const { return fill_; }
  std::optional<QColor> border() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor text_;
  QColor fill_;
  std::optional<QColor> border_;
  double borderWidth_ = 1.0;
  std::optional<double> radius_;
  // The pill as last painted and what it was painted from: a row's pill is
  // painted at every scroll step and bound to another text only now and then.
  QPixmap look_;
  QString lookKey_;
};

}  // namespace hc
