#pragma once
// The verdict chip of the finance statements' title bars: a green check on
// light green when the books agree ("GL Balanced", "Equilibrium Valid"), a
// red warning on light red when they do not.

#include <QFrame>

class QLabel;

namespace hc {

class FinanceStatusChip : public QFrame {
  Q_OBJECT
 public:
  explicit FinanceStatusChip(const QString& objectName, QWidget* parent = nullptr);

  void setVerdict(bool agrees, const QString& text);
  bool agrees() const { return agrees_; }
  QString text() const;

 private:
  bool agrees_ = true;
  QLabel* icon_;
  QLabel* label_;
};

}  // namespace hc
