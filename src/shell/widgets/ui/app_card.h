#pragma once
// The card most screens build on: a rounded box that lifts under the mouse
// pointer.
//
//   auto* card = new AppCard(rowContent);
//   card->setMargin({0, 0, 0, 12});
//   card->setOnTap([this, id] { openPatient(id); });
//
// Under the pointer the card moves 6 px up, grows by 1 %, takes a primary
// border and a coloured shadow, over 250 ms (ease-out cubic); leaving reverses
// the move from where it is. Without an onTap it still lifts, shows the arrow
// cursor and ignores clicks. With one, a click (or Space/Enter while focused)
// runs it, and the keyboard focus gives it the lifted look too. Colours follow the theme in force
// (theme changes included).
//
// The shadow and the lift are drawn outside the card's own rectangle, over
// its neighbours, as a drop shadow is; give the card room (a margin or a list
// gap) where that matters.

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace hc {

struct CornerRadii {
  double topLeft = 16, topRight = 16, bottomRight = 16, bottomLeft = 16;

  static CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
  bool operator==(const CornerRadii&) const = default;
};

class AppCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 250;
  static constexpr double kLift = 6.0;
  static constexpr double kHoverScale = 1.01;

  // The card takes ownership of `child`, which fills it inside the margin.
  explicit AppCard(QWidget* child = nullptr, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  QWidget* child() const { return child_; }

  // Run on a click; also makes the cursor the pointing hand. Empty: no action.
  void setOnTap(std::function<void()> onTap);
  bool isTappable() const { return static_cast<bool>(onTap_); }

  // Empty space around the card (zero by default).
  void setMargin(const QMargins& margin);
  QMargins margin() const { return margin_; }
  // The background; the theme's surface colour when absent.
  void setColor(std::optional<QColor> color);
  QColor effectiveColor() const;
  // 16 on every corner when absent.
  void setBorderRadius(std::optional<CornerRadii> radii);
  CornerRadii effectiveBorderRadius() const;
  // The resting border (a flagged row's red, for instance) and its width; the
  // theme's faint outline, 1 px, when absent. Under the pointer it still turns
  // to the primary colour and grows by half a pixel.
  void setBorder(std::optional<QColor> color, double width = 1.0);

  bool isHovered() const { return hovered_; }
  // Where the hover animation stands: 0 resting, 1 fully lifted.
  double hoverProgress() const { return progress_; }
  // Tests pass 0 to jump between the two looks.
  void setAnimationDuration(int milliseconds);

  // The box's look at a progress (for the painter and for tests).
  struct Look {
    double lift;
    double scale;
    QColor border;
    double borderWidth;
  };
  Look lookAt(double progress) const;

 Q_SIGNALS:
  // Fires after onTap ran for a click or key press.
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void setHovered(bool hovered);
  void updateLook();
  void tap();
  QRectF boxRect() const;

  QPointer<QWidget> child_;
  std::function<void()> onTap_;
  QMargins margin_;
  std::optional<QColor> color_;
  std::optional<CornerRadii> radii_;
  std::optional<QColor> borderColor_;
  double borderWidth_ = 1.0;
  bool hovered_ = false;
  bool pressed_ = false;
  double progress_ = 0.0;
  QVariantAnimation animation_;
  class LiftEffect* effect_;
  friend class LiftEffect;
};

}  // namespace hc
