#pragma once
// The supervisor's provision-facility form: a solo or polyclinic with its
// doctor and an optional receptionist, or a hospital with its director, sent
// through the distributor notifier's onboardClinic.
//
// The phone stands behind a fixed "🇾🇪 +967" box; the custom subdomain's
// label names the central web application's domain. Choosing the type swaps
// the doctor and receptionist section for the director's (over 300 ms); the
// hidden section keeps what was typed and is sent all the same. The brand
// name, the phone and, for a clinic, the doctor's first name are required:
// an empty one shows "Required" under it and nothing is sent (a text of
// blanks passes). The body is provisionFacilityPayload(): all sixteen keys,
// trimmed. While the notifier's isSubmitting is set the button shows a
// progress ring and a press does nothing. A kept onboarding closes the
// sheet (when it is still shown); a failed one leaves every field as typed.
// The dialog shows no message of its own: the supervisor screen's listener
// shows the outcome.
//
//   openProvisionFacilityDialog(this, distributor);

#include "features/partners/state/distributor_forms.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

class AnimatedSectionStack;
class DistributorNotifier;

class ProvisionFacilityDialog : public SheetCard {
  Q_OBJECT
 public:
  // Null: the shared notifier (distributorProvider(), watched).
  explicit ProvisionFacilityDialog(DistributorNotifier* notifier = nullptr,
                                   QWidget* parent = nullptr);

  // The form as it stands.
  ClinicOnboardingForm form() const;
  AnimatedSectionStack* sections() const { return sections_; }
  SheetActionButton* submitButton() const { return submit_; }

 Q_SIGNALS:
  // Fires when a press that sent the form has been answered.
  void submitFinished(bool kept);

 private:
  QCoro::Task<> submit();
  bool check();
  void showSubmitting(bool submitting);

  QPointer<DistributorNotifier> notifier_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QComboBox* type_;
  QLineEdit* subdomain_;
  QPlainTextEdit* address_;
  AnimatedSectionStack* sections_;
  QLineEdit* firstName_;
  QLineEdit* lastName_;
  QComboBox* specialization_;
  QLineEdit* experience_;
  QLineEdit* fee_;
  QPlainTextEdit* bio_;
  QLineEdit* receptionName_;
  QLineEdit* receptionUsername_;
  QLineEdit* receptionPassword_;
  QLineEdit* directorName_;
  QLabel* nameRequired_;
  QLabel* phoneRequired_;
  QLabel* firstNameRequired_;
  SheetActionButton* submit_;
  bool submitting_ = false;
};

// The sheet of the dialog: 90 % of the window's height, transparent (the
// card draws itself), top corners of radius 24.
SheetOptions provisionSheetOptions();

// Opens the dialog over the window of `context`, on `notifier` (null: the
// shared one).
BottomSheet* openProvisionFacilityDialog(QWidget* context, DistributorNotifier* notifier = nullptr);

}  // namespace hc
