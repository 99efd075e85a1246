#pragma once
// The desktop window that hosts the whole interface.
//
// While the first frame is held (FirstFrameHold) the window shows only its
// background; the content appears when the hold is released.

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace hc {

class AppWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AppWindow(QWidget* parent = nullptr);

  // Takes ownership of `content` and replaces the previous content.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  bool isContentVisible() const;

 private:
  void showContentIfReleased();

  QStackedLayout* stack_;
  QWidget* blank_;
  QPointer<QWidget> content_;
};

}  // namespace hc
