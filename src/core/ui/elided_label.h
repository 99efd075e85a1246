#pragma once
// A one-line label that cuts its text with an ellipsis when it has too little
// width. Font and colour (WindowText) come from the widget as usual; the
// text direction follows the text, the alignment the layout direction.

#include <QWidget>

namespace hc {

class ElidedLabel : public QWidget {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  // The text as drawn at the current width (with the ellipsis when cut).
  QString shownText() const;
  void setAlignment(Qt::Alignment alignment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
};

}  // namespace hc
