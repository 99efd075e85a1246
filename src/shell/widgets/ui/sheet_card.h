#pragma once
// The card that a feature sheet's content draws for itself inside a
// transparent bottom sheet, and the full-width action button of such a sheet.
//
//   class SickLeaveDialog : public SheetCard {
//     SickLeaveDialog(...) : SheetCard(arabic, parent) {
//       QVBoxLayout* column = buildCard({u"hotel"_s, accent, title.pick(arabic)});
//       column->addWidget(...);
//     }
//   };
//
// The card is the theme's surface with rounded top corners (the bottom ones
// run under the window's edge); its header holds the icon in a tinted box,
// the title (object name "sheetCardTitle"), an optional subtitle
// ("sheetCardSubtitle") and a close button ("sheetCardClose") that dismisses
// the sheet. The sheet itself scrolls content taller than the window.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace hc {

class ProgressSpinner;

class SheetCard : public QWidget {
  Q_OBJECT
 public:
  bool isArabic() const { return arabic_; }

 protected:
  struct Header {
    QString icon;  // a Material icon name
    QColor accent;
    QString title;
    QString subtitle;  // left out when empty
  };

  // Lays the card out right to left when `arabic`.
  SheetCard(bool arabic, QWidget* parent);

  // The header; returns the column the card fills below it.
  QVBoxLayout* buildCard(const Header& header);
  // False once the sheet holding the card is closing; true when no sheet holds it.
  bool stillShown() const;

  void paintEvent(QPaintEvent* event) override;

 private:
  bool arabic_;
};

// A full-width button, 50 px high: an icon and a bold label in `foreground`
// on `background`, or, while busy, a progress ring in their place (and the
// button disabled).
class SheetActionButton : public QPushButton {
  Q_OBJECT
 public:
  SheetActionButton(const QString& icon, const QString& label, const QColor& background,
                    const QColor& foreground, QWidget* parent);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QString label() const;

 private:
  QLabel* icon_;
  QLabel* label_;
  ProgressSpinner* spinner_;
  bool busy_ = false;
};

}  // namespace hc
