#pragma once
// The orange strip that tells the user that work is being kept on this
// machine while the network is gone.
//
// It listens to the connectivity changes and shows nothing (zero size) until
// a change has been delivered, and then only while the last delivered list
// contains "none" (the server does not answer, connectivity_watcher.h): even a
// machine that starts offline shows no banner until that is found out. A
// banner made later starts from the last delivered list. Its text follows the
// current language.

#include "core/bilingual.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace hc {

class ConnectivityWatcher;
class ElidedLabel;

class OfflineSavedBanner : public QWidget {
  Q_OBJECT
 public:
  // Listens to `watcher`, by default the process-wide one.
  explicit OfflineSavedBanner(QWidget* parent = nullptr, ConnectivityWatcher* watcher = nullptr);

  static const Bilingual& message();
  static QColor stripColor();  // #EF6C00

  // The text shown now (the whole text, before any ellipsis).
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onConnectivity(const QStringList& kinds);
  void retranslate();

  std::optional<QStringList> last_;
  QLabel* icon_;
  ElidedLabel* label_;
};

}  // namespace hc
