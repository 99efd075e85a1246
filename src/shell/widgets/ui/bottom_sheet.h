#pragma once
// Modal bottom sheets: a panel that rises from the bottom of the window over
// the dimmed page.
//
// Feature dialogs, pickers and the small forms of the screens open as sheets.
// Opening returns at once; the sheet reports how it ended through its signals
// and deletes itself (and its content) when it has slid away.
//
//   auto* sheet = BottomSheet::open(this, new RejectSpecimenDialog(id));
//   connect(sheet, &BottomSheet::accepted, this, [this](const QVariant& value) { ... });
//
//   // inside the content, when it is done:
//   BottomSheet::closeWith(this, QVariant::fromValue(result));   // or BottomSheet::dismissOf(this)
//
// A click on the dimmed page or Escape dismisses the sheet unless the options
// forbid it. While the sheet is open, the keyboard focus stays inside it (Tab
// cycles through its fields); it starts on the sheet's first field and goes
// back to the widget that had it when the sheet closes.
//
// Height: a fixed fraction of the window's height when heightFactor is given;
// otherwise the content's preferred height, up to the window's full height
// for a scroll-controlled sheet and up to 9/16 of it for another. Content
// taller than the sheet scrolls. The panel is at most maxWidth wide, centred.

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace hc {

struct SheetOptions {
  // A click outside the panel or Escape dismisses the sheet.
  bool dismissible = true;
  // The sheet may take the window's full height; otherwise at most 9/16.
  bool scrollControlled = true;
  // A fixed height as a fraction of the window's height (0.7 for 70 %).
  std::optional<double> heightFactor;
  // No background of its own: the content draws its own card.
  bool transparent = false;
  // The panel's colour; the theme's surface colour when absent.
  std::optional<QColor> color;
  // Radius of the panel's two top corners.
  int topCornerRadius = 20;
  int maxWidth = 640;
};

class BottomSheet : public QWidget {
  Q_OBJECT
 public:
  // Opens `content` (the sheet takes ownership) in a sheet over the window of
  // `context` and returns at once.
  static BottomSheet* open(QWidget* context, QWidget* content, const SheetOptions& options = {});

  // The sheet that holds `widget` (or is it), or nullptr.
  static BottomSheet* of(QWidget* widget);
  // Shortcuts for content: closes the sheet that holds `widget`.
  static void closeWith(QWidget* widget, const QVariant& result = {});
  static void dismissOf(QWidget* widget);

  // Closes with a result: accepted(result), then closed().
  void accept(const QVariant& result = {});
  // Closes without a result: dismissed(), then closed().
  void dismiss();

  QWidget* content() const { return content_; }
  // The panel that holds the content (its geometry is the sheet's).
  QWidget* panel() const { return panel_; }
  const SheetOptions& options() const { return options_; }
  // False from the moment accept() or dismiss() ran.
  bool isOpen() const { return !closing_; }
  // The panel's height for the window's current size.
  int targetHeight() const;

  // Slide duration in milliseconds; tests set 0 (the sheet then opens and
  // goes at once).
  static void setAnimationDuration(int milliseconds);

 Q_SIGNALS:
  // Fires once when the content closed the sheet with a result.
  void accepted(const QVariant& result);
  // Fires once when the sheet closed without a result (a click outside,
  // Escape, dismiss()).
  void dismissed();
  // Fires once after accepted or dismissed.
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  BottomSheet(QWidget* window, QWidget* content, const SheetOptions& options);
  void layoutPanel();
  void finish();
  void focusFirstField();
  QList<QWidget*> focusableFields() const;

  SheetOptions options_;
  QWidget* panel_;
  QScrollArea* scroll_;
  QWidget* content_;
  QPointer<QWidget> previousFocus_;
  QVariantAnimation slide_;
  double progress_ = 0.0;  // 0: below the window, 1: fully risen
  bool closing_ = false;
};

}  // namespace hc
