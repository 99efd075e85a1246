#pragma once
// Texts of the supervisor's provision-facility dialog, in Arabic and English.
// The title, the button and the supervisor screen's button that opens the
// dialog change with the language; the form's labels and section headers
// read in English in both (a pair whose two sides agree).

#include "features/partners/state/supervisor_texts.h"

namespace hc::provision_facility_texts {

using supervisor_texts::pair;

// The supervisor screen's "My Direct Network" tab.
inline const Bilingual onboardFacility = pair(u"تسجيل منشأة جديدة", u"ONBOARD FACILITY");

// The dialog.
inline const Bilingual title = pair(u"تجهيز بيئة منشأة طبية", u"Provision Facility Node");
inline const Bilingual submit = pair(u"تهيئة العقدة وإنشاء الصلاحيات", u"PROVISION CLOUD NODE");

inline const Bilingual name = pair(u"Facility Brand Name *", u"Facility Brand Name *");
inline const Bilingual phone = pair(u"Primary Phone *", u"Primary Phone *");
inline const Bilingual type =
    pair(u"Facility Architecture Type *", u"Facility Architecture Type *");
inline const Bilingual typeClinic =
    pair(u"Solo/Poly Clinic (Doctor + Reception)", u"Solo/Poly Clinic (Doctor + Reception)");
inline const Bilingual typeHospital =
    pair(u"Hospital / Surgical Complex (Admin)", u"Hospital / Surgical Complex (Admin)");
// Followed by " (" and the central web application's domain and ")".
inline const Bilingual subdomain = pair(u"Custom Subdomain", u"Custom Subdomain");
inline const Bilingual address = pair(u"Physical Address", u"Physical Address");

inline const Bilingual doctorHeader =
    pair(u"👨‍⚕️ Doctor / Surgeon Profile", u"👨‍⚕️ Doctor / Surgeon Profile");
inline const Bilingual firstName = pair(u"First Name *", u"First Name *");
inline const Bilingual lastName = pair(u"Last Name", u"Last Name");
inline const Bilingual specialization = pair(u"Specialization *", u"Specialization *");
inline const Bilingual experience = pair(u"Experience (Years)", u"Experience (Years)");
inline const Bilingual fee = pair(u"Consult Fee (YER)", u"Consult Fee (YER)");
inline const Bilingual bio = pair(u"Professional Bio", u"Professional Bio");
inline const Bilingual receptionHeader = pair(u"🖥️ Front Desk Receptionist (Optional)",
                                              u"🖥️ Front Desk Receptionist (Optional)");
inline const Bilingual receptionName = pair(u"Name", u"Name");
inline const Bilingual receptionUsername = pair(u"Username", u"Username");
inline const Bilingual receptionPassword = pair(u"Password", u"Password");
inline const Bilingual hospitalHeader =
    pair(u"🏥 Hospital Administrator", u"🏥 Hospital Administrator");
inline const Bilingual directorName = pair(u"Director Name", u"Director Name");

// Under a required field left empty.
inline const Bilingual required = pair(u"Required", u"Required");

}  // namespace hc::provision_facility_texts
