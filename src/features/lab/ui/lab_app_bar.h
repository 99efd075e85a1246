#pragma once
// The app bar of the laboratory's report screens: a back arrow while the
// page was pushed over another, the drawer's menu button inside the app
// shell, the title and the screen's icon actions at the end.
//
//   auto* bar = new LabAppBar(router, kBlue, this);  // white title and icons
//   QToolButton* refresh = bar->addAction(u"refreshButton"_s, u"refresh"_s);

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace hc {

class Router;

class LabAppBar : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null: no back arrow) must outlive the bar. Without a
  // background the bar takes the theme's app bar colours.
  LabAppBar(Router* router, std::optional<QColor> background, QWidget* parent);

  void setTitle(const QString& title);
  QLabel* title() const { return title_; }
  // A new icon action at the end of the bar; its tooltip is its accessible
  // name.
  QToolButton* addAction(const QString& objectName, const QString& icon);
  static void setActionTip(QToolButton* action, const QString& tip);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QToolButton* barButton(const QString& objectName);
  QColor foreground() const;
  void refreshLeading();

  QPointer<Router> router_;
  std::optional<QColor> background_;
  QHBoxLayout* row_;
  QToolButton* back_;
  QToolButton* menu_;
  QLabel* title_;
};

}  // namespace hc
