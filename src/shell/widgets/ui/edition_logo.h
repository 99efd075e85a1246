#pragma once
// The current edition's icon in a rounded square.
//
//   auto* logo = new EditionLogo(72);  // corners of 18, white at 12 % behind
//
// The icon fills the square, fitted whole inside it and clipped to its
// corners. When the icon cannot be loaded, a centred symbol takes its place:
// a hospital in the hospital editions, medical services in the others, at
// 60 % of the size in the edition's primary colour.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace hc {

class EditionLogo : public QWidget {
  Q_OBJECT
 public:
  // `iconPath` replaces the edition's icon asset (tests of the fallback).
  explicit EditionLogo(double size, QWidget* parent = nullptr,
                       std::optional<QString> iconPath = std::nullopt);

  double logoSize() const { return size_; }
  // size x 0.25 when absent.
  void setBorderRadius(std::optional<double> radius);
  double effectiveBorderRadius() const;
  // White at 12 % when absent.
  void setBackgroundColor(std::optional<QColor> color);
  QColor effectiveBackgroundColor() const;

  // True when the icon image loaded (false: the fallback symbol is drawn).
  bool hasIconImage() const { return !icon_.isNull(); }
  // The fallback symbol's ligature name and its side, in logical pixels.
  QString fallbackSymbol() const;
  double fallbackSymbolSize() const { return size_ * 0.6; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
  std::optional<double> radius_;
  std::optional<QColor> background_;
  QPixmap icon_;
};

}  // namespace hc
