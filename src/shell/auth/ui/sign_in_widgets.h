#pragma once
// Pieces shared by the login and sign-up screens: a labelled text field with
// its check message, the button that shows a progress ring while busy, the
// edition's brand panel and a layout that flows cards into rows.

#include "core/theme/theme.h"

#include <QFont>
#include <QLayout>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace hc {

struct AppText;

namespace sign_in_ui {

// The text of `text` in the current language.
QString appText(const AppText& text);
// A word-wrapping label in the theme's `role` style and `colour`.
QLabel* styledLabel(QWidget* parent, TextRole role, ColorRole colour = ColorRole::onSurface);
// The theme's body font at `pixels`, bold or not.
QFont pixelFont(int pixels, bool bold);

}  // namespace sign_in_ui

// A label above a line edit, an optional helper line and the check message
// below it (hidden while the field passes). The check runs only when
// validate() is called.
class FormField : public QWidget {
  Q_OBJECT
 public:
  // `name` prefixes the object names: "<name>Field", "<name>Error".
  FormField(const QString& name, const QString& icon, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QLabel* label() const { return label_; }
  QLabel* errorLabel() const { return error_; }
  void setLabel(const QString& text);
  void setHelper(const QString& text, bool primaryColour = false);
  // Answers the message for a text, or an empty text when it passes.
  void setCheck(std::function<QString(const QString&)> check) { check_ = std::move(check); }
  // Runs the check and shows its message; true when the field passes.
  bool validate();
  void clearError();

 private:
  QLabel* label_;
  QLineEdit* edit_;
  QLabel* helper_;
  QLabel* error_;
  std::function<QString(const QString&)> check_;
};

// A full-width filled button that shows a small white ring instead of its text
// while busy (it is disabled then).
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  BusyButton(const QString& objectName, int height, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setLabel(const QString& text);
  void setFillColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool busy_ = false;
  QString label_;
  QColor fill_;
  int angle_ = 0;
  int timerId_ = 0;
  void timerEvent(QTimerEvent*) override;
};

// The edition's gradient panel (dark colour at the top start, primary at the
// bottom end). Content goes into column(), padded 60 pixels; a panel lower
// than kRoomyHeight is compact: 32 pixels and a smaller title. Content still
// taller than the panel scrolls.
class BrandPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRoomyHeight = 760;

  explicit BrandPanel(QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  // A feature line: an icon on a tile tinted with the secondary colour and
  // a white text; returns the text's label.
  QLabel* addFeatureLine(const QString& icon, int textPixelSize = 14);
  // The panel's title, bold at `pixels` (two thirds of it in a low panel).
  void setTitle(QLabel* title, int pixels);
  bool isCompact() const { return compact_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitToHeight();

  QScrollArea* scroll_;
  QVBoxLayout* column_;
  QLabel* title_ = nullptr;
  int titlePixels_ = 0;
  bool compact_ = false;
};

// Lays items out in rows, wrapping when a row is full; mirrors for right to
// left.
class FlowLayout : public QLayout {
 public:
  FlowLayout(QWidget* parent, int spacing);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  std::vector<QLayoutItem*> items_;
  int gap_;
};

// A label that behaves as a link (pointer cursor, Enter/Space while focused).
class LinkLabel : public QPushButton {
  Q_OBJECT
 public:
  LinkLabel(const QString& objectName, QWidget* parent = nullptr);
  void setColor(const QColor& color, bool bold);
};

// The 32-pixel transparent caption strip above a sign-in screen, with the
// window's caption buttons; only where the application draws the title bar
// (window_caption.h).
QWidget* captionStrip(QWidget* parent);

}  // namespace hc
