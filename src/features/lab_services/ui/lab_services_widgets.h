#pragma once
// The pieces the laboratory administration screens share: the coloured app
// bar with the drawer's button, the extended floating button, the loading
// page and the small chip.

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace hc {

class PillLabel;

namespace lab_services_colours {
inline const QColor blue{0x00, 0x88, 0xFE};
inline const QColor green{0x16, 0xC6, 0x0C};
inline const QColor amber{0xF4, 0x92, 0x0A};
inline const QColor red{0xD6, 0x3B, 0x3B};
}  // namespace lab_services_colours

struct LabServicesBar {
  QWidget* bar;
  QHBoxLayout* row;
  QLabel* title;
  // The drawer's menu button; shown once the screen is inside the app shell
  // (showDrawerButtonInShell).
  QToolButton* drawer;
};

// The screen's 56 px bar in `colour`: the drawer button, the white title
// (objectName "<name>Title") and room for actions at the end.
LabServicesBar makeLabServicesBar(const QString& name, const QColor& colour, QWidget* screen);
// Shows the drawer button when `screen` is inside the app shell.
void showDrawerButtonInShell(const LabServicesBar& bar, QWidget* screen);
// A white icon action at the end of the bar, its tooltip also its name.
QToolButton* addLabServicesBarAction(const LabServicesBar& bar, const QString& objectName,
                                     const QString& icon);

// An extended floating button (icon and bold label) in `colour`, floating
// over `screen`; place it with placeFloatingButton.
QPushButton* makeLabServicesFloatingButton(const QString& objectName, const QString& icon,
                                           const QColor& colour, QWidget* screen);
inline constexpr int kLabServicesFloatingHeight = 52;

// A centred progress ring in `colour`.
QWidget* makeLabServicesBusyPage(const QString& objectName, const QColor& colour, QWidget* parent);

// The page a screen shows when its load failed: a centred icon, the failure
// in bold (objectName "<name>Text") and a retry button with the refresh icon
// (objectName "<name>Retry"); the caller sets the texts.
struct LabServicesErrorPage {
  QWidget* page;
  QLabel* text;
  QPushButton* retry;
};
LabServicesErrorPage makeLabServicesErrorPage(const QString& name, const QString& icon,
                                              const QColor& colour, QWidget* parent);

// A chip: `text` in `colour` on its faint tint.
PillLabel* makeLabServicesChip(const QString& text, const QColor& colour, QWidget* parent,
                               bool figures = false);

}  // namespace hc
