#pragma once
// The connection indicator of the app bar: a small pill with an icon and the
// state of ConnectionStatus ("Online", "Offline · 3 waiting", "Syncing · 3
// waiting"), green, orange or blue. The compact form (the bottom bar of
// narrow windows) shows the icon and the number of waiting writes only, the
// whole text as its tool tip. It follows the language.

#include "core/offline/connection_status.h"

#include <QWidget>

class QLabel;

namespace hc {

class ConnectionIndicator : public QWidget {
  Q_OBJECT
 public:
  enum class Form { full, compact };

  // Follows `watcher` (the process-wide one by default).
  explicit ConnectionIndicator(Form form = Form::full, QWidget* parent = nullptr,
                               ConnectivityWatcher* watcher = nullptr);

  const ConnectionStatusValue& value() const { return status_->value(); }
  // The whole text of the state now.
  QString text() const;

  static QColor colourOf(ConnectionState state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  Form form_;
  ConnectionStatus* status_;
  QLabel* icon_;
  QLabel* label_;
};

}  // namespace hc
