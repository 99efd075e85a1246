/*
 * Turns what was typed into the board's forms into the Json payloads of the notifier's writes, and
 * holds the checks that stop a submit. The board's two onboarding builders check and build in one
 * call and answer none when a required text is empty. The provision form splits this:
 * provisionFacilityMissing names the gaps, and provisionFacilityPayload builds without checking,
 * so the check has to come first. Payout claims are compared as Money, not as doubles.
 */
#include "features/partners/state/distributor_forms.h"

namespace hc {

std::span<const OnboardingChoice> onboardingSpecializations() {
  // Static storage keeps the array alive after the return; the span handed out only points into
  // it.
  static constexpr OnboardingChoice choices[] = {
      {"General Surgery", "general_surgery"},
      {"Orthopedics", "orthopedics"},
      {"Internal Medicine", "internal_medicine"},
      {"Pediatrics", "pediatrics"},
      {"Cardiology", "cardiology"},
      {"Dentistry", "dentistry_orthodontics"},
  };
  return choices;
}

std::optional<Json> supplierOnboardingPayload(const QString& name, const QString& contactPerson,
                                              const QString& phone) {
  // The contact person is not required and goes out as an empty text when left blank.
  if (name.isEmpty() || phone.isEmpty()) return std::nullopt;
  return Json{
      {"name", toStd(name)}, {"contact_person", toStd(contactPerson)}, {"phone", toStd(phone)}};
}

std::optional<Json> clinicOnboardingPayload(const ClinicOnboardingForm& form) {
  if (form.name.isEmpty() || form.phone.isEmpty()) return std::nullopt;
  // Apart from the subdomain nothing is trimmed, so blanks around the receptionist's password are
  // sent as part of it. Years and fee travel as texts, not numbers.
  return Json{{"name", toStd(form.name)},
              {"phone", toStd(form.phone)},
              {"facility_type", toStd(form.facilityType)},
              {"subdomain", toStd(form.subdomain.trimmed())},
              {"address", toStd(form.address)},
              {"doc_first_name", toStd(form.doctorFirstName)},
              {"doc_last_name", toStd(form.doctorLastName)},
              {"specialization", toStd(form.specialization)},
              {"experience_years", toStd(form.experienceYears)},
              {"consultation_fee", toStd(form.consultationFee)},
              {"bio", toStd(form.bio)},
              {"rec_first_name", toStd(form.receptionistFirstName)},
              {"rec_username", toStd(form.receptionistUsername)},
              {"rec_password", toStd(form.receptionistPassword)},
              {"director_name", toStd(form.directorName)}};
}

std::vector<ProvisionField> provisionFacilityMissing(const ClinicOnboardingForm& form) {
  std::vector<ProvisionField> missing;
  if (form.name.isEmpty()) missing.push_back(ProvisionField::name);
  if (form.phone.isEmpty()) missing.push_back(ProvisionField::phone);
  // The doctor's name is asked of a clinic alone: a "hospital" with name and phone filled has
  // nothing missing, while a "clinic" with the same fields yields doctorFirstName.
  if (form.facilityType == u"clinic" && form.doctorFirstName.isEmpty())
    missing.push_back(ProvisionField::doctorFirstName);
  return missing;
}

Json provisionFacilityPayload(const ClinicOnboardingForm& form) {
  // Trimming covers the password too: " ab " is sent as "ab".
  const auto text = [](const QString& value) { return toStd(value.trimmed()); };
  return Json{{"name", text(form.name)},
              {"phone", text(form.phone)},
              {"phone_code", kProvisionDialCode},
              {"facility_type", text(form.facilityType)},
              {"subdomain", text(form.subdomain)},
              {"address", text(form.address)},
              {"doc_first_name", text(form.doctorFirstName)},
              {"doc_last_name", text(form.doctorLastName)},
              {"specialization", text(form.specialization)},
              {"experience_years", text(form.experienceYears)},
              {"consultation_fee", text(form.consultationFee)},
              {"bio", text(form.bio)},
              {"rec_first_name", text(form.receptionistFirstName)},
              {"rec_username", text(form.receptionistUsername)},
              {"rec_password", text(form.receptionistPassword)},
              {"director_name", text(form.directorName)}};
}

std::optional<Money> acceptedPayoutAmount(const QString& text, double balance) {
  const std::optional<Money> amount = Money::parse(toStd(text));
  if (!amount) return std::nullopt;
  // The balance as the server wrote it: its shortest decimal text.
  const Money limit = Money::fromJsonOrZero(Json(balance));
  // Both bounds are exact. With a balance of 0.3 the text "0.3" passes, "0.4" and "0" do not. The
  // double 0.3 lies slightly below 0.3, so a limit taken from its binary value would refuse a
  // claim for the whole balance; its decimal text avoids that.
  if (*amount <= Money() || *amount > limit) return std::nullopt;
  return amount;
}

}  // namespace hc
