#pragma once
// A small turning ring: the progress indicator that replaces a button's
// label while its request runs, or stands for a loading page.
//
//   auto* spinner = new ProgressSpinner(Qt::white, 18, button);
//
// It turns only while it is visible.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace hc {

class ProgressSpinner : public QWidget {
  Q_OBJECT
 public:
  // A ring `diameter` pixels wide in `color`; the stroke is a tenth of it
  // (at least 2 px).
  ProgressSpinner(const QColor& color, int diameter, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  int diameter_;
  double angle_ = 0.0;
  QVariantAnimation turn_;
};

}  // namespace hc
