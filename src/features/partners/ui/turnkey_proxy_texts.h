/*
 * Holds the wording of the proxy management screen and its forms as constants that are ready
 * before the screen is built. Every entry is made through one helper that puts a single literal
 * into both halves of a Bilingual, so a caller can pick by language as with other texts and gets
 * the same words either way. Some entries are fragments to be joined with a value and carry the
 * joining space themselves.
 */
#pragma once
// Texts of the management of a deployed facility by proxy. The screen speaks
// English in both languages (the Arabic entries repeat it); only the message
// that hands a new member's login over is Arabic.

#include "core/bilingual.h"

namespace hc::turnkey_proxy_texts {

// Converts the literal twice, up to its terminating zero, so it must be given a complete
// zero-terminated string. Since both halves are equal, the order of the languages inside Bilingual
// doesn't matter here; an entry with two different texts would have to follow that order.
inline Bilingual same(const char16_t* en) {
  return {QString::fromUtf16(en), QString::fromUtf16(en)};
}

// The trailing space is part of the text: a name joined directly after it reads "Proxy: Name".
inline const Bilingual titlePrefix = same(u"Proxy: ");
inline const Bilingual tabStaff = same(u"Staff & Personnel");
inline const Bilingual tabDepartments = same(u"Departments");
inline const Bilingual tabWards = same(u"Wards & Beds");
// Starts with a space because it follows a number: 12 joined with it reads "12 Beds Generated".
inline const Bilingual bedsGenerated = same(u" Beds Generated");
inline const Bilingual buildInfrastructure = same(u"Build Infrastructure");
inline const Bilingual back = same(u"Back");

// The infrastructure builder.
inline const Bilingual builderTitle = same(u"Infrastructure Builder");
inline const Bilingual builderHire = same(u"Hire Personnel");
inline const Bilingual builderHireHint = same(u"Add doctors, nurses, or receptionists");
inline const Bilingual builderDepartment = same(u"Create Department");
inline const Bilingual builderDepartmentHint = same(u"E.g. Cardiology, Orthopedics");
inline const Bilingual builderWard = same(u"Generate Ward & Beds");
inline const Bilingual builderWardHint = same(u"E.g. ICU, General Male Ward");

// The ward form.
inline const Bilingual wardTitle = same(u"Generate Hospital Ward & Beds");
inline const Bilingual wardName = same(u"Ward Name (e.g. ICU Wing A)");
inline const Bilingual wardCapacity = same(u"Max Capacity");
inline const Bilingual wardBeds = same(u"Beds to Generate");
inline const Bilingual wardPrefix = same(u"Bed Prefix (e.g. ICU)");
inline const Bilingual wardType = same(u"Ward Type");
inline const Bilingual wardFloor = same(u"Floor");
// The currency stands only in this label, so the label has to change if the rate is ever meant in
// another one.
inline const Bilingual wardDailyRate = same(u"Daily Rate (YER)");
inline const Bilingual wardGender = same(u"Gender Restriction");
inline const Bilingual wardSubmit = same(u"GENERATE WARD");

// The department form.
inline const Bilingual departmentTitle = same(u"Add Medical Department");
inline const Bilingual departmentName = same(u"Dept Name (e.g. Cardiology)");
inline const Bilingual departmentCode = same(u"Dept Code (e.g. CARD)");
inline const Bilingual departmentClinical = same(u"Clinical department");
inline const Bilingual departmentSubmit = same(u"SAVE DEPARTMENT");

// The hiring form.
inline const Bilingual hireTitle = same(u"Hire Staff (Proxy)");
inline const Bilingual hireName = same(u"Full Name");
inline const Bilingual hirePhone = same(u"Phone");
inline const Bilingual hireRole = same(u"Assign Role");
inline const Bilingual hireSubmit = same(u"HIRE & GENERATE PASS");
inline const Bilingual roleDoctor = same(u"Doctor");
inline const Bilingual roleNurse = same(u"Nurse");
inline const Bilingual roleReceptionist = same(u"Receptionist");
inline const Bilingual roleCashier = same(u"Cashier");

// The credentials of a new member.
inline const Bilingual credentialsTitle = same(u"Staff Hired Successfully!");
// This and the next three labels end in a space, so the value can follow without a separator of
// its own.
inline const Bilingual credentialsName = same(u"Name: ");
inline const Bilingual credentialsRole = same(u"Role: ");
inline const Bilingual credentialsUser = same(u"User: ");
inline const Bilingual credentialsPass = same(u"Pass: ");
inline const Bilingual credentialsClose = same(u"Close");
inline const Bilingual credentialsShare = same(u"Share via WhatsApp");

}  // namespace hc::turnkey_proxy_texts
