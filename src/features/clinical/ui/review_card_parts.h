#pragma once
// The colours and the small pieces both review screens build their cards and
// title bars from.

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace hc {

class ElidedLabel;

namespace review_colors {
inline const QColor labPurple{0x9C, 0x27, 0xB0};
inline const QColor radiologyBlue{0x00, 0x88, 0xFE};
inline const QColor success{0x16, 0xC6, 0x0C};
inline const QColor alert{0xD6, 0x3B, 0x3B};
inline const QColor pending{0xF5, 0x7C, 0x00};
inline const QColor offlineAmber{0xFF, 0xC1, 0x07};
}  // namespace review_colors

// A rounded tag: bold text in `color` on a pale ground of it.
QLabel* reviewTag(const QString& objectName, const QString& text, const QColor& color,
                  QWidget* parent);

// The patient's name, elided, in bold 15 px ("reviewPatientName"); "Unknown
// Patient" without one.
ElidedLabel* reviewPatientName(const std::optional<QString>& name, QWidget* parent);

// The calendar icon and the order date in figures.
QWidget* reviewDateRow(const QString& date, QWidget* parent);

// "Call Patient" with a green telephone icon, as a text button.
QPushButton* reviewCallButton(QWidget* parent);

// A filled button in `color` with white text and a Material icon.
QPushButton* reviewFilledButton(const QString& objectName, const QString& text, const QString& icon,
                                const QColor& color, QWidget* parent);

// The progress circle of the result area and of the list's last entry.
QWidget* reviewProgress(const QColor& color, int diameter, QWidget* parent);

}  // namespace hc
