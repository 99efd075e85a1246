#pragma once
// The elements every partner dashboard shares: the empty state of its lists,
// the figure card and the round storefront avatar of a company row.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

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

// A round avatar `size` px wide: the storefront icon (`size` - 18 px) in the
// theme's primary colour on its primary container. Suppliers and branches.
class StorefrontAvatar : public QWidget {
 public:
  explicit StorefrontAvatar(int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace hc
