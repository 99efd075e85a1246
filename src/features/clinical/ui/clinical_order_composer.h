#pragma once
// The order composer: the sheet in which a doctor writes one order for the
// patient of a visit (a prescription, a laboratory or radiology order, a
// procedure or a device). The orders tab opens it through the feature dialog
// "ClinicalOrderComposer" with {"visitId", "arabic", "kind"}; the kind is
// never chosen inside the sheet.
//
// From top to bottom: a grab handle, the kind's icon and title with the close
// button, the scrolling form, and the commit button (54 px). The form is the
// catalogue search field, the selection line once an item was picked, and
// the section of the kind:
//   - prescription: route and meal-timing chips, the dose, frequency and
//     duration presets and fields (each required), the quantity and refills
//     steppers, the PRN presets and condition (only while PRN is on), the
//     counselling presets and the instructions, the DAW and PRN toggles;
//   - lab, radiology: Routine / STAT and the clinical notes;
//   - procedure: fee, hospital stay, pre-op preparations, recovery protocol
//     and operative notes;
//   - device and any other kind: the fitting instructions.
//
// The search field offers the catalogue rows of the kind for every change of
// its text (composerCatalogOptions); only the reply to the latest text fills
// the list below the field, an older one that comes late is dropped. Picking
// a row (a click, or the arrow keys and Enter) selects the item and fills the
// form (catalogPickOf); editing the text afterwards keeps the pick.
//
// The form is checked only when the commit button asks: the search field
// needs a pick (procedures excepted), the dose, frequency and duration of a
// prescription a text that is not blank, and the typed numbers of the kind
// must read (composerNumberRefusals: a quantity of at least 1, refills and
// hospital days of 0 or more, a fee of 0 or more or none), each refusal
// under its field. A form that passes is handed on
// through commitRequested(). The sheet is at most 92 % of its window's height
// and owns its eleven text fields; nothing typed survives it. Every text
// follows the Arabic flag it was opened with.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_order_composer_state.h"
#include "features/clinical/state/prescription_presets.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hc {

class ElidedLabel;
class ProgressSpinner;
struct DialogArguments;

// The look of one kind: titles, header icon and accent colour.
struct OrderKindDesign {
  Bilingual title;
  QString icon;  // a Material icon name
  QColor accent;
};
// The design of `kind`; a kind outside the five gives "Issue Clinical Order".
OrderKindDesign orderKindDesign(const QString& kind);

class ClinicalOrderComposer : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMaxHeightFactor = 0.92;
  static constexpr int kOptionsMaxHeight = 280;
  static constexpr double kOptionsWidthFactor = 0.88;

  struct Dependencies {
    ComposerCatalogSearch search;
  };

  // The route and meal-timing chips: label and value.
  static const std::vector<std::pair<Bilingual, QString>>& routeChoices();
  static const std::vector<std::pair<Bilingual, QString>>& mealTimingChoices();

  ClinicalOrderComposer(Dependencies deps, QString kind, qint64 appointmentId, bool arabic,
                        QWidget* parent = nullptr);
  ~ClinicalOrderComposer() override;

  // The choices and the texts of the form as they stand.
  ClinicalOrderComposerState state() const;

  // Runs every check of the form and shows the messages under their fields;
  // true when it passes.
  bool validateForm();
  // The commit button's action: nothing while a commit runs; otherwise the
  // checks, and commitRequested() when they pass.
  void commitOrder();
  // While set, the commit button is disabled and turns.
  void setSubmitting(bool submitting);
  // A non-empty `hint` disables the commit button and shows the hint above
  // it (the visit cannot take orders now); an empty one lifts that.
  void setCommitBlocked(const QString& hint);
  QString commitBlockedHint() const;
  QPushButton* commitButton() const { return commit_; }

  // Picks `row` of the catalogue (what a click on its option does).
  void applyCatalogPick(const Json& row);
  // The options now listed under the search field.
  const std::vector<Json>& catalogOptions() const { return options_; }
  bool optionsShown() const;
  // True while the answer to the latest text is still out.
  bool isSearching() const { return answeredGeneration_ != searchGeneration_; }

  QLineEdit* searchField() const { return search_; }
  QListWidget* optionList() const { return optionList_; }
  // The text field a preset row writes into.
  QWidget* presetTarget(PresetField field) const;
  // The place of the network pharmacy panel, at the top of a prescription's
  // section (hidden and empty until the panel is put there); nullptr for
  // other kinds.
  QWidget* pharmacySlot() const { return pharmacySlot_; }
  // The commit button's fill colour now.
  QColor commitColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 Q_SIGNALS:
  // Fires when the options of the latest text are in (possibly none).
  void optionsUpdated();
  // Fires after a pick of a medication with an identifier above 0: its
  // network pharmacy offers can be looked up.
  void medicationPicked(qint64 itemId);
  // Fires when the commit button's checks passed, with the form.
  void commitRequested(const hc::ClinicalOrderComposerState& form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct CheckedField {
    QWidget* edit = nullptr;
    QLabel* error = nullptr;
  };

  void buildSearch(QVBoxLayout* column);
  void buildSelectionLine(QVBoxLayout* column);
  void buildPrescriptionSection(QVBoxLayout* column);
  void buildUrgencySection(QVBoxLayout* column);
  void buildProcedureSection(QVBoxLayout* column);
  void buildDeviceSection(QVBoxLayout* column);
  QWidget* buildChoiceChips(const QString& name,
                            const std::vector<std::pair<Bilingual, QString>>& choices,
                            QString* value);
  QWidget* buildStepper(const QString& name, const Bilingual& label, QLineEdit* field,
                        long long fallback, long long floor);
  QWidget* buildToggleTile(const QString& name, const QString& text, bool* flag);
  // A label over `edit` and, for a checked field, its message line.
  QWidget* labelled(const QString& label, QWidget* edit, QLabel** error = nullptr,
                    const QString& hint = {});
  void applyPreset(const PrescriptionPresetRow& row, const PrescriptionPreset& chip);
  void setPrn(bool on);
  void setStat(bool on);

  QCoro::Task<> runSearch(quint64 generation, QString text);
  void showOptions(std::vector<Json> rows);
  void hideOptions();
  void placeOptions();
  void pickOption(int index);
  void refreshSelectionLine();
  void refreshCommit();
  void relayout();

  QString text(const QWidget* field) const;
  void setText(QWidget* field, const QString& text);

  Dependencies deps_;
  ClinicalOrderComposerState choices_;
  OrderKindDesign design_;

  QScrollArea* body_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* footer_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* searchError_ = nullptr;
  QFrame* selection_ = nullptr;
  ElidedLabel* selectionText_ = nullptr;
  QListWidget* optionList_ = nullptr;
  std::vector<Json> options_;
  quint64 searchGeneration_ = 0;
  quint64 answeredGeneration_ = 0;

  // The eleven fields.
  QLineEdit* dose_;
  QLineEdit* frequency_;
  QLineEdit* duration_;
  QLineEdit* quantity_;
  QLineEdit* refills_;
  QLineEdit* prnCondition_;
  QPlainTextEdit* notes_;
  QLineEdit* procedureFee_;
  QPlainTextEdit* preOpPreparations_;
  QPlainTextEdit* recoveryProtocol_;
  QLineEdit* hospitalDays_;
  std::vector<CheckedField> checked_;
  // The refusal lines of the typed numbers of the kind's section (quantity,
  // refills, procedure fee, hospital days), by field.
  std::map<QLineEdit*, QLabel*> numberErrors_;

  QWidget* pharmacySlot_ = nullptr;
  QWidget* prnBlock_ = nullptr;
  QCheckBox* prnToggle_ = nullptr;
  QPushButton* routine_ = nullptr;
  QPushButton* statChoice_ = nullptr;
  QPushButton* commit_ = nullptr;
  ProgressSpinner* commitSpinner_ = nullptr;
  QLabel* commitBlocked_ = nullptr;
};

// The factory of the feature dialog "ClinicalOrderComposer": {"kind",
// "visitId", "arabic"}, searching through the practice's dashboard notifier,
// with the pharmacy offers and the commit attached (clinical_order_commit.h).
QWidget* buildClinicalOrderComposer(const DialogArguments& arguments);

}  // namespace hc
