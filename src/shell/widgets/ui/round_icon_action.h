#pragma once
// A round, tinted icon button: a circle of radius 20 filled with the colour
// at 15 % (alpha 38), the icon (18 px) in the colour at full strength in
// its centre. The whole circle is the tap target; the pointer's highlight
// and the focus ring stay inside the circle.
//
//   auto* call = new RoundIconAction(u"call"_s, kGreen, [this] { dial(); });
//   call->setToolTip(callText.pick(code));  // also its accessible name
//
// A click, or Space while focused, runs the action; the action is started,
// not awaited. The element knows nothing of the data behind it.

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>

namespace hc {

class RoundIconAction : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kRadius = 20;
  static constexpr int kIconSize = 18;
  static constexpr int kFillAlpha = 38;

  // `icon` is a material icon name; `onTap` may be empty (nothing runs).
  RoundIconAction(const QString& icon, const QColor& color, std::function<void()> onTap,
                  QWidget* parent = nullptr);

  // The circle's radius (kRadius unless set); the button is as large.
  void setRadius(int radius);
  int radius() const { return radius_; }

  const QString& iconName() const { return icon_; }
  QColor color() const { return color_; }
  // The circle's fill: the colour at alpha 38.
  QColor fillColor() const;

  QSize sizeHint() const override;
  bool hitButton(const QPoint& pos) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString icon_;
  QColor color_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  int radius_ = kRadius;
};

}  // namespace hc
