#pragma once
// "/gov/dashboard", the health authorities' quality and surveillance board:
// four indicator tiles, three outbreak alerts and a form to publish an alert
// to the network. The indicators and alerts are sample figures (a caption
// says so): the board loads nothing. Broadcasting is not connected yet, so
// publishing logs the alert's title as a warning, says plainly that nothing
// was sent, and empties the title and the message (the severity stays).

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class GovQualityDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  explicit GovQualityDashboardScreen(QWidget* parent = nullptr);

  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* messageField() const { return message_; }
  QComboBox* levelField() const { return level_; }
  // "info", "warning" or "critical".
  QString selectedLevel() const;

  void broadcastQualityAlert();

 private:
  bool arabic_;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* message_ = nullptr;
  QComboBox* level_ = nullptr;
};

}  // namespace hc
