#pragma once
// The distributor board's two onboarding forms, opened from the header
// buttons of its clinics and suppliers tabs as bottom sheets.
//
// SupplierOnboardingSheet: the agency's name, its representative and its
// phone, empty each time it opens. Its button sends the three texts as typed
// (supplierOnboardingPayload) through DistributorNotifier::onboardSupplier;
// with an empty name or phone it does nothing.
//
// ClinicOnboardingSheet (90 % of the window's height, scrolling): the
// facility's name, phone, subdomain, type and address, then the section of
// the chosen type: the first doctor and an optional receptionist for a
// clinic, the director for a hospital. A change of type animates the
// section's height; what was typed into the section it hides stays there and
// is sent too: the button sends all fifteen keys whichever type is chosen
// (clinicOnboardingPayload). Without a name or a phone it shows "Facility
// Name and Phone are required." and stays open.
//
// Both close when the notifier kept the onboarding (posted, or queued in the
// outbox) and stay open with everything typed when it reports a failure. The
// outcome reaches the user through the board's listener (a green or red bar,
// or the credentials dialog). Their buttons are disabled (busy) while the
// notifier is submitting, so a second press cannot send a second
// onboarding.

#include "features/partners/state/distributor_forms.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

class AnimatedSectionStack;
class BottomSheet;
class DistributorNotifier;
class SheetActionButton;
struct DistributorState;

class SupplierOnboardingSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit SupplierOnboardingSheet(DistributorNotifier& notifier, QWidget* parent = nullptr);

  SheetActionButton* submitButton() const { return submit_; }

 private:
  void submit();
  void follow(const DistributorState& state);

  QPointer<DistributorNotifier> notifier_;
  QLineEdit* name_;
  QLineEdit* contact_;
  QLineEdit* phone_;
  SheetActionButton* submit_;
};

class ClinicOnboardingSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit ClinicOnboardingSheet(DistributorNotifier& notifier, QWidget* parent = nullptr);

  // The fields as they stand.
  ClinicOnboardingForm form() const;
  AnimatedSectionStack* sections() const { return sections_; }
  SheetActionButton* submitButton() const { return submit_; }

 private:
  void submit();
  void follow(const DistributorState& state);

  QPointer<DistributorNotifier> notifier_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* subdomain_;
  QComboBox* type_;
  QPlainTextEdit* address_;
  AnimatedSectionStack* sections_;
  QLineEdit* doctorFirstName_;
  QLineEdit* doctorLastName_;
  QComboBox* specialization_;
  QLineEdit* experience_;
  QLineEdit* fee_;
  QPlainTextEdit* bio_;
  QLineEdit* receptionistFirstName_;
  QLineEdit* receptionistUsername_;
  QLineEdit* receptionistPassword_;
  QLineEdit* directorName_;
  SheetActionButton* submit_;
};

BottomSheet* openSupplierOnboardingSheet(QWidget* context, DistributorNotifier& notifier);
BottomSheet* openClinicOnboardingSheet(QWidget* context, DistributorNotifier& notifier);

}  // namespace hc
