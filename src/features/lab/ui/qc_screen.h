#pragma once
// The laboratory's daily statistical quality control (route "/lis/qc"): the
// control lots of the catalogue, the chosen lot's target mean and standard
// deviation, its runs on a Levey-Jennings chart and in a run log, and the
// sheet that logs a new control run and has the server judge it by the
// Westgard rules.
//
// Online only: lots, analyzers and runs live as long as the screen. The
// first load starts after the first frame and on the bar's refresh; a
// failed load clears the spinner and keeps what was shown. The first lot is
// chosen when none is; a lot chosen before a refresh stays chosen with the
// values it was read with. Choosing another lot loads its runs while the
// previous ones stay on screen. Replies that arrive after the screen closed
// change nothing.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/lab/data/lab_api_repository.h"
#include "features/lab/data/qc_records.h"
#include "features/lab/ui/levey_jennings_painter.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabAppBar;
class Router;
class SheetActionButton;

// The chart's canvas: the full width, 280 high, on a dark ground.
class LeveyJenningsChart : public QWidget {
  Q_OBJECT
 public:
  explicit LeveyJenningsChart(QWidget* parent = nullptr);
  void setRuns(std::vector<QcRun> runs);
  const LeveyJenningsPainter& painter() const { return painter_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LeveyJenningsPainter painter_{{}};
};

class QcScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the screen was pushed.
  explicit QcScreen(std::shared_ptr<LabApiRepository> repository, Router* router = nullptr,
                    QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::vector<QcLot>& lots() const { return lots_; }
  const std::optional<QcLot>& selectedLot() const { return selected_; }
  const std::vector<QcRun>& runs() const { return runs_; }
  const std::vector<Json>& analyzers() const { return analyzers_; }

  // The lots and analyzers, then the chosen lot's runs. Never throws.
  QCoro::Task<> loadQcLots();
  // The runs of `lotId`. Never throws.
  QCoro::Task<> loadQcRuns(qint64 lotId);
  // The floating button's action: the run sheet for the chosen lot (nothing
  // without one).
  void openQcRunSheet();

  static const Bilingual& titleText();
  static const Bilingual& noLotsText();
  static const Bilingual& noRunsText();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void render();
  void renderLots();
  void renderRuns();
  void chooseLot(int index);
  QWidget* buildRunRow(const QcRun& run, QWidget* parent);
  void placeLogButton();

  std::shared_ptr<LabApiRepository> repository_;
  std::vector<QcLot> lots_;
  std::optional<QcLot> selected_;
  std::vector<QcRun> runs_;
  std::vector<Json> analyzers_;
  bool loading_ = true;

  LabAppBar* bar_;
  QStackedWidget* body_;
  QLabel* noLots_;
  QLabel* lotLabel_;
  QComboBox* lotPicker_;
  QWidget* lotDetails_;
  QLabel* summary_;
  QLabel* chartTag_;
  LeveyJenningsChart* chart_;
  QLabel* runsHeading_;
  QLabel* noRuns_;
  QVBoxLayout* runColumn_;
  QPushButton* logRun_;
};

// The sheet that logs one control run of `lot`: the analyzer (the first one
// chosen), the measured value, and the button that creates the run and asks
// for its Westgard evaluation. While that runs the button is disabled. On
// success the sheet shows the verdict, emits `submitted` and closes; on a
// failure it stays open with its values and shows the server's refusal or
// the network's error. A run created before a failed evaluation is kept: a
// second press with the same value and analyzer evaluates that run again
// instead of creating another.
class QcRunSheet : public SheetCard {
  Q_OBJECT
 public:
  QcRunSheet(std::shared_ptr<LabApiRepository> repository, QcLot lot, std::vector<Json> analyzers,
             bool arabic, QWidget* parent = nullptr);

  bool isSubmitting() const { return submitting_; }
  // Reads the value (blanks around it ignored) and submits; nothing without
  // a number or an analyzer. Never throws.
  QCoro::Task<> submitQcRun();

 Q_SIGNALS:
  // The run was created and judged; the sheet closes next.
  void submitted(const hc::QcVerdict& verdict);

 private:
  struct CreatedRun {
    qint64 runId;
    qint64 analyzerId;
    double value;
  };

  std::shared_ptr<LabApiRepository> repository_;
  QcLot lot_;
  bool submitting_ = false;
  std::optional<CreatedRun> created_;
  QComboBox* analyzer_;
  QLineEdit* value_;
  SheetActionButton* submit_;
};

// The verdict's floating message: red with the violation when rejected,
// green otherwise.
QString qcVerdictText(const QcVerdict& verdict, bool arabic);

}  // namespace hc
