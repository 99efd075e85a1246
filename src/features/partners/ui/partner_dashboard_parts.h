#pragma once
// The elements the partner screens share: the empty state of their lists,
// the figure card, round icon badges (the storefront of a company row), the dark
// tab strip of a dashboard, a card grid that lays itself out on resize and
// the messaging button of a one-time credentials dialog.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QTabBar;

namespace hc {

class EmptyStatePage;

// A centred column: the icon (60 px, the theme's subdued colour), a 16 px gap
// and the message in bold, in the theme's text colour. Object names
// "partnerEmptyState" and "partnerEmptyText".
EmptyStatePage* buildPartnerEmptyState(const QString& icon, const QString& message,
                                       QWidget* parent = nullptr);

// A figure on a card (radius 16, padding 20): the value (26 px, black weight,
// in the colour) over a 4 px gap and the title (12 px, bold, centred). The
// card fades diagonally from the colour at 5 % to white in the light theme,
// from the colour at alpha 38 to black in the dark one, inside a border of
// the colour at 30 %; it follows theme changes.
class PartnerStatCard : public QWidget {
  Q_OBJECT
 public:
  PartnerStatCard(const QString& title, const QString& value, const QColor& colour,
                  QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setValue(const QString& value);
  QString title() const;
  QString value() const;
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  QLabel* value_;
  QLabel* title_;
};

PartnerStatCard* buildPartnerStatCard(const QString& title, const QString& value,
                                      const QColor& colour, QWidget* parent = nullptr);

// A round badge `diameter` px wide: the material icon `icon` (`iconSize` px,
// centred) in `iconColour` on a disc of `fill`. Its properties "iconName",
// "iconColour" and "fillColour" say what it shows.
class RoundIconBadge : public QWidget {
 public:
  RoundIconBadge(const QString& icon, const QColor& iconColour, const QColor& fill, int diameter,
                 int iconSize, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  QColor iconColour_;
  QColor fill_;
  int iconSize_;
};

// The storefront of a supplier or branch row: the theme's primary colour on
// its primary container.
RoundIconBadge* buildStorefrontAvatar(int diameter, QWidget* parent);

// A full-width strip in `background` holding a tab bar with `tabCount` empty
// tabs (the owner names them): bold 13 px texts in white at 60 %, the current
// one and its 3 px underline in `accent`. The strip is named `objectName` +
// "Strip" and the bar `objectName`; `*strip` receives the strip.
QTabBar* buildPartnerTabStrip(const QString& objectName, const QColor& background,
                              const QColor& accent, int tabCount, QWidget* parent, QWidget** strip);

// A widget that calls `onResize` whenever its size changes: the card grids
// whose column count follows their width.
class ResizeCallbackWidget : public QWidget {
 public:
  explicit ResizeCallbackWidget(std::function<void()> onResize, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onResize_;
};

// The "share" button of a credentials dialog: a share icon and `label` in
// white on `colour`. A click opens the messaging chat with the phone and the
// message that `chat` gives at that moment (the launcher logs the phone alone).
QPushButton* buildCredentialsShareButton(const QString& label, const QString& objectName,
                                         const QColor& colour,
                                         std::function<std::pair<QString, QString>()> chat,
                                         QWidget* parent);

}  // namespace hc
