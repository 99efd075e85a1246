#pragma once
// The "Clinical Notes" tab of the consultation workspace: the order-sets and
// macros buttons, the ICD-10 diagnosis with the plan, the visit's specialty
// assessment, the history and the structured physical examination.
//
// The text fields belong to the workspace screen (it fills and saves them);
// the tab lays them out as MacroTextFields, one per shown consultation key,
// and shows "primary_diagnosis" and "icd_10_code", which have no box of
// their own, in the diagnosis box:
//
//   auto* notes = new ClinicalNotesTab(appointmentId,
//                                      [this](std::string_view key) { return field(key); },
//                                      state, this);
//   ...
//   notes->setState(next);   // every workspace change: macros and the visit
//
// The visit V (visitId()) is the record's "appointment_id", else its "id",
// else the tab's appointment; the order sets, the macros builder and the
// specialty panel ("SpecialtyAssessmentPanel" of featureDialogRegistry(),
// {"visitId"}; the shared placeholder until an area adds it) use it. A
// pick in the ICD-10 search replaces the diagnosis and its code and fills
// the history, general examination, treatment and education fields from
// the diagnosis's templates where they are still empty, in the language of
// the moment. Labels follow the language.

#include "core/json.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ClinicalSectionHeader;
class MacroTextField;

class ClinicalNotesTab : public QWidget {
  Q_OBJECT
 public:
  // The screen's field of a consultation key.
  using FieldLookup = std::function<QPlainTextEdit*(std::string_view key)>;

  // Reserved at the end so that the screen's save bar never covers a field.
  static constexpr int kBottomSpace = 120;

  ClinicalNotesTab(qint64 appointmentId, FieldLookup fields, const ClinicalWorkspaceState& state,
                   QWidget* parent = nullptr);

  // Takes the state's macros and, when the visit changed, rebuilds the
  // specialty panel for it.
  void setState(const ClinicalWorkspaceState& state);

  qint64 visitId() const { return visitId_; }
  MacroTextField* macroField(std::string_view key) const;
  // What the diagnosis box shows.
  QString diagnosisBoxText() const;
  QWidget* specialtyPanel() const { return specialtyPanel_; }

  // The actions of the tab's buttons and of the diagnosis box.
  void openOrderSets();
  void openMacros();
  void openIcd10Search();
  // What a pick in the ICD-10 search does.
  void applyDiagnosis(const QString& name, const QString& code,
                      const std::optional<Json>& templates);

 private:
  QWidget* buildField(std::string_view key, QWidget* parent);
  QWidget* buildPair(std::string_view first, std::string_view second, QWidget* parent);
  void showSpecialtyPanel();
  void updateDiagnosisBox();
  void retranslate();

  qint64 appointmentId_;
  qint64 visitId_;
  FieldLookup fields_;
  Json macros_;
  std::vector<std::pair<std::string_view, MacroTextField*>> macroFields_;
  std::vector<std::function<void(bool arabic)>> retranslations_;
  QPushButton* orderSetsButton_;
  QPushButton* macrosButton_;
  QPushButton* diagnosisBox_;
  QLabel* diagnosisCaption_;
  QLabel* diagnosisText_;
  QVBoxLayout* specialtySlot_;
  QWidget* specialtyPanel_ = nullptr;
};

}  // namespace hc
