#pragma once
// The page a list shows in its place when it has nothing to show: an icon
// over a centred, wrapping text, the two in the middle of the page. The
// caller gives the icon its picture and the text its words and style.
//
//   empty_ = new EmptyStatePage(u"reviewEmpty"_s, u"reviewEmptyText"_s, 12, body_);
//   empty_->text()->setFont(interfaceFont(16, QFont::Bold));

#include <QString>
#include <QWidget>

class QLabel;

namespace hc {

class EmptyStatePage : public QWidget {
  Q_OBJECT
 public:
  // `gap`: the space between the icon and the text (0: the layout's own).
  EmptyStatePage(const QString& objectName, const QString& textObjectName, int gap,
                 QWidget* parent = nullptr);

  QLabel* icon() const { return icon_; }
  QLabel* text() const { return text_; }

 private:
  QLabel* icon_;
  QLabel* text_;
};

}  // namespace hc
