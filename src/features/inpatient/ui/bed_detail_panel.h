#pragma once
// The detail panel of the bed selected on the ward map: its header (ward,
// bed, rate, floor), and by the bed's state
//   - a bed being cleaned: the sanitation card ("MARK SANITIZED & AVAILABLE");
//   - a free, reserved or maintenance bed: the availability card ("ADMIT
//     PATIENT TO BED");
//   - an occupied bed without the telemetry's patient: an occupied card that
//     says the live telemetry is unavailable, with a retry (never an admit);
//   - an occupied bed with it: the patient, six vital tiles, the admission
//     rows, the active medications;
// then, for an occupied bed, the actions (chart, eMAR scan, one-click
// discharge, bed Code Blue; the first three need the bed's admission id), and
// last the status toggle ("Force Available" for a cleaning bed, else "Flag
// for Cleaning").
//
// The panel only draws: WardMapScreen owns the selection and the telemetry
// and answers the signals. A button whose request runs is disabled. Shown
// again with the same view it changes nothing; with a new one it keeps its
// scroll position, so a refresh never takes the reader back to the top.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/inpatient/data/bed.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace hc {

struct BedPanelView {
  Bed bed;                        // the record taken when the bed was selected
  std::optional<Json> telemetry;  // the "data" of the last telemetry reply
  bool loading = false;
  bool toggling = false;
  bool sanitizing = false;
  // The patient the panel showed has left the bed since (discharged or
  // moved): a notice heads the bed's new state.
  bool patientLeft = false;

  bool operator==(const BedPanelView&) const = default;
};

class BedDetailPanel : public QWidget {
  Q_OBJECT
 public:
  explicit BedDetailPanel(QWidget* parent = nullptr);

  // Draws `view` in the current language.
  void showBed(const BedPanelView& view);
  const std::optional<BedPanelView>& shownBed() const { return view_; }

  // The value texts of the vital tiles, in order (HR, BP, SpO2, Temp, MAP,
  // qSOFA), and whether the qSOFA tile is red.
  static QStringList vitalTexts(const Json& vitals);
  static bool qsofaAlarming(const Json& vitals);
  // The patient line in the language of `languageCode`: "<gender> • <age>
  // Yrs • ID: <first 8 of id>", the gender through its label, "--" for each
  // missing part.
  static QString patientLine(const Json& patient, QStringView languageCode);
  static const Bilingual& patientLeftText();

 Q_SIGNALS:
  void closeRequested();
  void retryRequested();
  void admitRequested();
  void sanitizeRequested(qint64 bedId);
  void toggleRequested(qint64 bedId, const QString& status);
  void chartRequested(qint64 admissionId);
  void emarRequested(qint64 admissionId, const QString& patientName);
  void dischargeRequested();
  void codeBlueRequested(qint64 bedId);
  void chatRequested(const QString& phone);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildBody(const BedPanelView& view, bool arabic);
  QWidget* buildStatusCard(const BedPanelView& view, bool arabic, QWidget* parent);
  QWidget* buildPatient(const BedPanelView& view, bool arabic, QWidget* parent);
  QWidget* buildActions(const BedPanelView& view, bool arabic, QWidget* parent);

  std::optional<BedPanelView> view_;
  bool shownArabic_ = false;
  QStackedWidget* stack_;
  QWidget* loading_;
  QWidget* content_;
  QLabel* title_;
  QLabel* subtitle_;
  QToolButton* close_;
  QScrollArea* scroll_;
};

}  // namespace hc
