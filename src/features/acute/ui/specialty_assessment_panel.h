#pragma once
// The "Specialty Clinical Examination" block of a consultation: the
// measurement fields of the record's specialty (cardiology, obstetrics,
// neurology, pulmonology for any other), a "CDS Calculator" button that
// opens the calculators sheet, and "Save Specialty Assessment".
//
// It watches specialtyAssessmentProvider() for its record (the visit's
// appointment identifier). The ten fields are filled once from the first
// finished load (fillAssessmentFields); later loads, such as the one after
// a save, leave what the doctor typed. A save sends all ten fields, also
// those of the sections not shown, and shows the notifier's success or
// error text as a floating message; the button is disabled while it runs.
//
// Registered as the dialog "SpecialtyAssessmentPanel" ({"visitId"}), which
// the clinical notes tab embeds. Texts follow the language; the section
// headings and field labels are the same in both.

#include "core/bilingual.h"
#include "features/acute/state/specialty_assessment_state.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class SpecialtyAssessmentNotifier;

class SpecialtyAssessmentPanel : public QWidget {
  Q_OBJECT
 public:
  // `notifier`: the record's notifier from specialtyAssessmentProvider()
  // unless one is given.
  explicit SpecialtyAssessmentPanel(qint64 recordId,
                                    SpecialtyAssessmentNotifier* notifier = nullptr,
                                    QWidget* parent = nullptr);

  // The field of a measurement key ("gestational_age_weeks"), or nullptr.
  QLineEdit* field(const std::string& key) const;
  // "cardiology", "obgyn", "neurology" or "pulmonology": the section shown.
  QString shownSection() const;

 private:
  void render(const SpecialtyAssessmentState& state);
  void retranslate();
  void fillAssessmentFields(const SpecialtyAssessmentState& state);
  QWidget* buildSection(const QString& name, QWidget* parent);
  void save();

  qint64 recordId_;
  QPointer<SpecialtyAssessmentNotifier> notifier_;
  bool filled_ = false;
  std::map<std::string, QLineEdit*> fields_;
  // The section headings and field captions, set again when the language changes.
  std::vector<std::pair<QLabel*, Bilingual>> captions_;
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* content_;
  QLabel* title_;
  QPushButton* calculator_;
  QStackedWidget* sections_;
  QPushButton* save_;
};

}  // namespace hc
