#pragma once
// The inpatient dialogs' and the bed panel's action button: a filled (or
// outlined) button that, while its request runs, shows a small turning ring
// in place of its label and takes no clicks.
//
//   auto* confirm = new IpdBusyButton(QColor(0xC6, 0x28, 0x28), false, this);
//   confirm->setLabel(texts.pick(code));
//   confirm->setBusy(true);   // ring, disabled

#include <QColor>
#include <QPushButton>
#include <QString>

namespace hc {

class ProgressSpinner;

class IpdBusyButton : public QPushButton {
  Q_OBJECT
 public:
  // `outlined`: a transparent button with a border and text in `colour`;
  // else white text on `colour`.
  IpdBusyButton(const QColor& colour, bool outlined, QWidget* parent = nullptr);

  // The label shown while not busy.
  void setLabel(const QString& label);
  const QString& label() const { return label_; }
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // Enabled unless busy or `blocked`.
  void setBlocked(bool blocked);

 private:
  void refresh();

  QString label_;
  bool busy_ = false;
  bool blocked_ = false;
  ProgressSpinner* spinner_;
};

}  // namespace hc
