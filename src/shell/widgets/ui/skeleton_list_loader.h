#pragma once
// The shimmering placeholder list shown while a list loads.
//
//   stack->addWidget(new SkeletonListLoader(6));
//
// Rows are full-width boxes, 85 px high with 12 px corners, 12 px apart inside
// 16 px of padding, under a highlight that sweeps from left to right once
// every 1.5 s while the loader is shown.

#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace hc {

class SeparatedListView;

// One placeholder box: the shimmer gradient (#E0E0E0 / #F5F5F5 in a light
// theme, #424242 / #616161 in a dark one) over a rounded box.
class SkeletonShimmer : public QWidget {
  Q_OBJECT
 public:
  explicit SkeletonShimmer(int height = 85, int radius = 12, QWidget* parent = nullptr);

  // Where the sweep stands: 0 the highlight left of the box, 1 right of it.
  void setPhase(double phase);
  double phase() const { return phase_; }
  int radius() const { return radius_; }

  // The base and highlight colours of the theme in force.
  static QColor baseColor();
  static QColor highlightColor();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int height_;
  int radius_;
  double phase_ = 0.0;
};

class SkeletonListLoader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSweepMs = 1500;

  explicit SkeletonListLoader(int itemCount, QWidget* parent = nullptr);

  int itemCount() const { return static_cast<int>(rows_.size()); }
  SkeletonShimmer* row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

  // False stops the sweep where it is (tests and screenshots); true (the
  // default) sweeps while shown.
  void setAnimated(bool animated);
  // Puts every row's sweep at `phase`.
  void setPhase(double phase);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  SeparatedListView* list_;
  std::vector<SkeletonShimmer*> rows_;
  QVariantAnimation sweep_;
  bool animated_ = true;
};

}  // namespace hc
