#pragma once
// One counter tile above a review list: the value large above its title, an
// icon at the end, on a pale ground of the tile's colour. Tiles do not react
// to taps.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace hc {

class ReviewKpiCard : public QWidget {
  Q_OBJECT
 public:
  // `icon`: a Material icon name.
  ReviewKpiCard(const QColor& color, const QString& icon, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setValue(const QString& value);
  QString title() const;
  QString value() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintIcon();

  QColor color_;
  QString iconName_;
  QLabel* value_;
  QLabel* title_;
  QLabel* icon_;
};

}  // namespace hc
