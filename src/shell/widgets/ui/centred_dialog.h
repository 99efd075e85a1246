#pragma once
// Modal dialogs in the middle of the window.
//
// Like a bottom sheet, the dialog covers the window, dims the page behind it
// and returns at once; it reports how it ended through its signals and
// deletes itself (and its content) after closing.
//
//   auto* dialog = CentredDialog::open(this, new CodeBlueDialog, {.dismissible = false});
//   connect(dialog, &CentredDialog::accepted, this, [](const QVariant& v) { ... });
//
//   // inside the content:
//   CentredDialog::closeWith(this, true);   // or CentredDialog::dismissOf(this)
//
// A click on the dimmed page or Escape dismisses a dismissible dialog. The
// keyboard focus stays inside the dialog and goes back where it was when the
// dialog closes. The content is shown at its preferred size, at most the
// window's size less 24 px on every side.

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace hc {

struct DialogOptions {
  // A click outside the content or Escape dismisses the dialog.
  bool dismissible = true;
};

class CentredDialog : public QWidget {
  Q_OBJECT
 public:
  // Opens `content` (the dialog takes ownership) over the window of `context`.
  static CentredDialog* open(QWidget* context, QWidget* content, const DialogOptions& options = {});

  // The dialog that holds `widget` (or is it), or nullptr.
  static CentredDialog* of(QWidget* widget);
  static void closeWith(QWidget* widget, const QVariant& result = {});
  static void dismissOf(QWidget* widget);

  void accept(const QVariant& result = {});
  void dismiss();

  QWidget* content() const { return content_; }
  const DialogOptions& options() const { return options_; }
  bool isOpen() const { return !closing_; }

 Q_SIGNALS:
  // Fires once when the content closed the dialog with a result.
  void accepted(const QVariant& result);
  // Fires once when the dialog closed without a result.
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
  CentredDialog(QWidget* window, QWidget* content, const DialogOptions& options);
  void layoutContent();
  void finish();

  DialogOptions options_;
  QWidget* content_;
  QPointer<QWidget> previousFocus_;
  bool closing_ = false;
};

}  // namespace hc
