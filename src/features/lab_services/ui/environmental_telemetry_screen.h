#pragma once
// The laboratory's cold-chain and environmental sensors (route
// "/lis/environmental"): one card per sensor with its location, identifier,
// the time of its reading and its temperature, green and "OPTIMAL" or red
// and "BREACH DETECTED" as the server's flag says, and "Log Telemetry
// Point" to post a reading by hand (TelemetryIngestSheet).
//
// Online only through ReagentRepository. A failed load keeps the list it
// had and says nothing; the refresh action tries again. A reading the
// server did not send shows "--".

#include "features/lab_services/data/environmental_sensor.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class LazyListView;
class ReagentRepository;
class SheetActionButton;
struct LabServicesBar;
template <typename T>
class RowListModel;

class EnvironmentalTelemetryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit EnvironmentalTelemetryScreen(std::shared_ptr<ReagentRepository> repository,
                                        QWidget* parent = nullptr);
  ~EnvironmentalTelemetryScreen() override;

  const std::vector<EnvironmentalSensor>& sensors() const { return sensors_; }
  bool isLoading() const { return loading_; }

  // Never throws.
  QCoro::Task<> loadEnvironmentalSensors();
  void openIngestSheet();

  struct Row {
    EnvironmentalSensor sensor;
    QString key;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void placeLogButton();
  QWidget* buildCard(const Row& row);

  std::shared_ptr<ReagentRepository> repository_;
  std::vector<EnvironmentalSensor> sensors_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
  QPushButton* logButton_;
};

// A reading posted by hand: the sensor's identifier and location, the
// temperature and the humidity, each opening on its defaults. The button is
// disabled while the post runs. Success closes the sheet and runs
// `ingested`; a failure keeps the sheet with its values and shows
// netErrorMessage in red.
class TelemetryIngestSheet : public QWidget {
  Q_OBJECT
 public:
  TelemetryIngestSheet(std::shared_ptr<ReagentRepository> repository, bool arabic,
                       std::function<void()> ingested, QWidget* parent = nullptr);

  bool isSending() const { return sending_; }
  void ingest();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool stillShown() const;

  std::shared_ptr<ReagentRepository> repository_;
  bool arabic_;
  std::function<void()> ingested_;
  QLineEdit* identifier_;
  QLineEdit* location_;
  QLineEdit* temperature_;
  QLineEdit* humidity_;
  SheetActionButton* send_;
  bool sending_ = false;
};

void openTelemetryIngestSheet(QWidget* context, std::shared_ptr<ReagentRepository> repository,
                              bool arabic, std::function<void()> ingested);

}  // namespace hc
