#pragma once
// The interactive ward and bed map (route "/hospital/interactive-map", the
// start screen of nurses and inpatient managers): every bed of the inpatient
// board, narrowed by floor, ward, status and free text, counted in the
// statistics strip and drawn as a matrix of bed cards; a selected bed opens
// BedDetailPanel over the map's trailing edge.
//
// The app bar switches the view (the architectural blueprint, WardBlueprintView,
// by default; the matrix), opens quick admission, the facility's Code
// Blue and the ward census print (printPageAddress("inpatient-census")).
//
// The filters, the view, the selection and the bed's telemetry live as long
// as the screen. After the first frame it reloads the board and starts its
// refresh (10 s unless given): each tick reloads the board, then refreshes
// the selected bed's telemetry silently. The timer is a child of the screen
// and stops with it. A telemetry reply is applied only while the bed it was
// asked for is still the selection, so one bed's panel never shows another
// bed's patient.
//
// The matrix is a lazily built list of bands of beds (two or four a band by
// the width): only the bands in view have cards. Each new board keeps the
// reader's place: the matrix keeps its scroll position (cards whose beds
// did not change stay as they are), and the open panel takes the selected bed's new record without
// losing its own scroll position. When the patient it showed has left the
// bed (discharged or moved), their telemetry goes and the panel says so above
// the bed's new state; a bed no longer on the board closes its panel with a
// message.
//
// Bed status changes (toggle, sanitize) are online only; each bed's button
// is disabled while its request runs; a refusal shows the server's message in
// red, a failure the mapped error.

#include "core/clock.h"
#include "core/json.h"
#include "features/inpatient/state/ward_map_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace hc {

class BedActionsRepository;
class BedDetailPanel;
class ClockTimer;
class LazyListView;
template <typename T>
class RowListModel;
class IpdNotifier;
class PullToRefresh;
class Router;
class WardBlueprintView;

class WardMapScreen : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    IpdNotifier& board;
    std::shared_ptr<BedActionsRepository> actions;
    Clock* clock = nullptr;  // appClock() when null
    std::chrono::milliseconds refreshInterval = std::chrono::seconds(10);
  };

  // `router` must outlive the screen.
  WardMapScreen(Router& router, Dependencies deps, QWidget* parent = nullptr);
  ~WardMapScreen() override;

  // --- state operations (each redraws) -----------------------------------------
  void setViewMode(WardMapViewMode mode);
  void setFloorFilter(const QString& floor);
  void setWardFilter(const std::optional<QString>& ward);
  void setStatusFilter(std::optional<BedOccupancyStatus> status);
  // Reloads the board and waits for it.
  QCoro::Task<> reloadBoard();

  // --- the bed panel -------------------------------------------------------------
  void selectBed(const Bed& bed);
  void closeBedPanel();
  // Takes the selected bed's record from the board (see above).
  void followSelectedBed();
  QCoro::Task<> fetchBedTelemetry(qint64 bedId, bool silent = false);
  QCoro::Task<> toggleBedStatus(qint64 bedId, QString status);
  QCoro::Task<> sanitizeBed(qint64 bedId);

  WardMapViewMode viewMode() const { return viewMode_; }
  const WardMapFilters& filters() const { return filters_; }
  const std::optional<Bed>& selectedBed() const { return selectedBed_; }
  const std::optional<Json>& bedTelemetry() const { return bedTelemetry_; }
  bool isTelemetryLoading() const { return isTelemetryLoading_; }
  int matrixColumns() const;
  BedDetailPanel* panel() const { return panel_; }
  // The blueprint view; its zoom and pan last as long as the screen.
  WardBlueprintView* blueprint() const { return blueprint_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void renderStatistics();
  void renderChips();
  void renderContent();
  void renderMatrix(const std::vector<Bed>& beds);
  void renderPanel();
  void placePanel();
  int matrixCellHeight(int columns) const;
  void bindBand(QWidget* row, int index);
  void retranslate();
  void refreshTick();
  QWidget* bedCard(const Bed& bed, bool arabic);
  // Runs a status change of one bed (toggle or sanitize) and reports it.
  QCoro::Task<> runBedChange(qint64 bedId, bool sanitize, QString status);

  QPointer<Router> router_;
  Dependencies deps_;
  WardMapViewMode viewMode_ = WardMapViewMode::architecturalBlueprint;
  WardMapFilters filters_;
  std::optional<Bed> selectedBed_;
  std::optional<Json> bedTelemetry_;
  bool isTelemetryLoading_ = false;
  bool patientLeft_ = false;  // the patient the panel showed left the selected bed
  quint64 selection_ = 0;     // counts selections and closings
  std::set<qint64> toggling_;
  std::set<qint64> sanitizing_;
  // A row of the matrix: its beds side by side, and what else their cards
  // show.
  struct BedBand {
    std::vector<Bed> beds;
    std::vector<bool> sanitizing;
    QString language;
    int columns = 0;
    int cellHeight = 0;
    bool operator==(const BedBand&) const = default;
  };
  RowListModel<BedBand>* bands_ = nullptr;
  // Counts the matrices drawn: a band's cards are built for one of them.
  std::size_t matrixEpoch_ = 0;

  ClockTimer* refreshTimer_ = nullptr;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* blueprintButton_;
  QToolButton* matrixButton_;
  QPushButton* quickAdmit_;
  QToolButton* codeBlue_;
  QToolButton* print_;
  QLabel* statistics_[5];
  QLabel* statisticLabels_[5];
  QHBoxLayout* floorRow_;
  QHBoxLayout* wardRow_;
  QLineEdit* search_;
  QComboBox* status_;
  QStackedWidget* content_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyText_;
  QScrollArea* matrixScroll_;
  LazyListView* matrix_;
  PullToRefresh* pull_;
  WardBlueprintView* blueprint_;
  BedDetailPanel* panel_;
};

}  // namespace hc
