#pragma once
// What the helpdesk's screens share: the blue-to-green gradient band, the
// priority colours and the label tables of categories and priorities.

#include "core/bilingual.h"

#include <QColor>
#include <QLinearGradient>
#include <QWidget>

namespace hc {

namespace support_colours {
inline const QColor blue{0x00, 0x88, 0xFE};       // #0088FE
inline const QColor green{0x16, 0xC6, 0x0C};      // #16C60C
inline const QColor amber{0xFF, 0xD7, 0x40};      // #FFD740
inline const QColor red{0xF4, 0x43, 0x36};        // #F44336
inline const QColor orange{0xFF, 0x98, 0x00};     // #FF9800
inline const QColor paleGreen{0xE8, 0xFC, 0xE5};  // #E8FCE5
}  // namespace support_colours

// The gradient from blue at `from` to green at `to`.
QLinearGradient supportGradient(QPointF from, QPointF to);

// By the priority in lower case: urgent red, high orange, medium blue,
// anything else (low included) green.
QColor supportPriorityColour(const QString& priority);

// A widget painted with the gradient, top left to bottom right, with rounded
// corners of `radius` (0: square).
class SupportGradientBand : public QWidget {
  Q_OBJECT
 public:
  explicit SupportGradientBand(int radius = 0, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int radius_;
};

struct SupportChoice {
  QString value;
  Bilingual label;
};

}  // namespace hc
