#pragma once
// The batch of tubes waiting for the centrifuge (route "/lis/centrifuge"):
// the server's balance verdict, the run's speed and duration, and one card
// per tube with its bucket slot on the colour of its cap.
//
// The server builds the batch and decides its balance; the screen shows it
// as it came (the rotor is balanced only for the JSON true, a value the
// server left out shows "--"). Online only through LabServicesRepository; a
// failed load keeps the batch held before and says nothing.

#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabServicesRepository;
struct LabServicesBar;

class CentrifugeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CentrifugeScreen(std::shared_ptr<LabServicesRepository> repository,
                            QWidget* parent = nullptr);
  ~CentrifugeScreen() override;

  const std::optional<Json>& batch() const { return batch_; }
  bool isLoading() const { return loading_; }

  // Never throws.
  QCoro::Task<> loadCentrifugeBatch();

 private:
  void render();

  std::shared_ptr<LabServicesRepository> repository_;
  std::optional<Json> batch_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* batchPage_;
  QVBoxLayout* batchColumn_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
};

// Whether `batch` has tubes to show: its "total_tubes" is present, not null
// and not 0.
bool centrifugeHasBatch(const Json& batch);
// "Batch ID: <id> • <speed> RCF (<minutes> Mins)", "--" for what is missing.
QString centrifugeBatchLine(const Json& batch, bool arabic);

}  // namespace hc
