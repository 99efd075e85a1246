#pragma once
// The submit rules of the command board's forms: what each form sends to
// DistributorNotifier, or why it sends nothing.

#include "core/json.h"
#include "core/money.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace hc {

// One entry of an onboarding form's drop-down: the label shown (the same in
// both languages) and the value sent.
struct OnboardingChoice {
  const char* label;
  const char* value;
};

// The doctor specializations that the clinic onboarding forms (the board's
// clinic sheet and the supervisor's provision dialog) offer, in their order;
// the first, "general_surgery", is the default.
std::span<const OnboardingChoice> onboardingSpecializations();

// The supplier onboarding form: {"name", "contact_person", "phone"} as
// typed; none (nothing happens) when the name or the phone is empty.
std::optional<Json> supplierOnboardingPayload(const QString& name, const QString& contactPerson,
                                              const QString& phone);

// The clinic onboarding form's fields as typed, and its two picks.
struct ClinicOnboardingForm {
  QString name{};
  QString phone{};
  QString facilityType = QStringLiteral("clinic");
  QString subdomain{};
  QString address{};
  QString doctorFirstName{};
  QString doctorLastName{};
  QString specialization = QStringLiteral("general_surgery");
  QString experienceYears{};
  QString consultationFee{};
  QString bio{};
  QString receptionistFirstName{};
  QString receptionistUsername{};
  QString receptionistPassword{};
  QString directorName{};
};

// The payload of onboardClinic (the subdomain trimmed, the rest as typed);
// none when the name or the phone is empty: the form then shows
// distributor_texts::clinicFormIncomplete and stays open.
std::optional<Json> clinicOnboardingPayload(const ClinicOnboardingForm& form);

// The supervisor's provision-facility form, over the clinic form's fields.
// Its required fields: the name, the phone and, for a "clinic", the doctor's
// first name; a text of blanks counts as filled. Returns the ones left empty.
enum class ProvisionField { name, phone, doctorFirstName };
std::vector<ProvisionField> provisionFacilityMissing(const ClinicOnboardingForm& form);

// The provision form's payload for onboardClinic: all sixteen keys whatever
// the type (the other type's fields as they stand), every text trimmed, and
// "phone_code" "+967", the one dial code the form offers.
inline constexpr const char* kProvisionDialCode = "+967";
Json provisionFacilityPayload(const ClinicOnboardingForm& form);

// The amount a payout claim may send: the text read exactly as a decimal
// number, accepted only when 0 < amount <= `balance` (the balance captured
// when the form opened). None otherwise: the form shows
// distributor_texts::invalidAmount and stays open.
std::optional<Money> acceptedPayoutAmount(const QString& text, double balance);

}  // namespace hc
