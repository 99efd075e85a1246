#pragma once
// The clinical decision-support calculators: a sheet in which the doctor
// picks one of four scores (CHA2DS2-VASc, CKD-EPI, MELD-Na, BSA), fills its
// inputs and has the server compute it (featureDialogRegistry()'s
// "CdsCalculatorsDialog", behind openCdsCalculatorsSheet).
//
// "RUN ALGORITHM" clears the last result, sends the current type's inputs
// (cdsParameters) through SpecialtyClinicalRepository::calculateScore and
// shows the map it answers, one "KEY: value" line per entry. Without the
// server that is the placeholder (STATUS: calculated_offline, SCORE: N/A,
// RESULT: Review clinical manual). The last result stays while another type
// is picked, until the next run. The sex picker shows on the CHA2DS2-VASc and
// CKD-EPI forms (one value for both). Every opening starts from CdsInputs'
// values; a reply after the sheet closed changes nothing.
//
// The title, the type picker's caption and the run button follow the
// language; the calculators, fields and the result are English.

#include "core/json.h"
#include "features/acute/data/cds_calculation.h"
#include "shell/widgets/ui/sheet_card.h"

#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class CdsCalculatorsDialog : public SheetCard {
  Q_OBJECT
 public:
  explicit CdsCalculatorsDialog(QWidget* parent = nullptr);

  // The run action of "RUN ALGORITHM"; ignored while a run is under way.
  void calculateClinicalScore();

  const QString& calculationType() const { return type_; }
  const CdsInputs& inputs() const { return inputs_; }
  const std::optional<Json>& result() const { return result_; }
  bool isCalculating() const { return calculating_; }

 Q_SIGNALS:
  // A run ended (its result is shown) while the sheet was open.
  void calculationFinished();

 private:
  QWidget* buildPage(const QString& type);
  QWidget* textInput(QWidget* page, const QString& name, const QString& caption,
                     QString CdsInputs::*member);
  QWidget* sexPicker(QWidget* page);
  QWidget* flagInput(QWidget* page, const QString& caption, bool CdsInputs::*member);
  void pickType(int index);
  void refreshInputs();
  void showResult();
  void setCalculating(bool calculating);

  CdsInputs inputs_;
  QString type_;
  std::optional<Json> result_;
  bool calculating_ = false;
  QComboBox* typePicker_;
  QStackedWidget* pages_;
  SheetActionButton* run_;
  QWidget* resultCard_;
  QVBoxLayout* resultLines_;
};

}  // namespace hc
