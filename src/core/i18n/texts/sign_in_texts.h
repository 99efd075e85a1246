/*
 * Defines the wording of the login and sign-up forms as compile-time constants, each with its own
 * name, the English and the Arabic, in that order. The forms can use the constants directly, and
 * the table at the end lists their addresses for lookup by name. Some wordings are halves of a
 * line, a question and its link or a heading without its number, and make sense only once the
 * screen has joined them.
 */
#pragma once
// Texts of the login and sign-up forms: field labels, checks, links and
// buttons. (The edition lines, the brand panels, the recovery sheet and the
// completion dialog pick their texts by language code in the screens.)

#include "core/i18n/app_text.h"

namespace hc::texts {

// Login.
inline constexpr AppText loginIdentifier{u"loginIdentifier", u"Phone, Email, or Username",
                                         u"رقم الهاتف، البريد أو اسم المستخدم"};
// The Arabic says only "this field is required", while the English names the identifier, so the
// text can't be moved to another field without changing the English.
inline constexpr AppText identifierRequired{u"identifierRequired", u"Identifier is required",
                                            u"هذا الحقل مطلوب"};
inline constexpr AppText loginPassword{u"loginPassword", u"Password", u"كلمة المرور"};
inline constexpr AppText passwordRequired{u"passwordRequired", u"Password is required",
                                          u"الرجاء إدخال كلمة المرور"};
inline constexpr AppText forgotPassword{u"forgotPassword", u"Forgot Password?",
                                        u"نسيت كلمة المرور؟"};
// The English is stored in capitals, so a screen needs no upper-casing of its own.
inline constexpr AppText secureLogin{u"secureLogin", u"SECURE LOGIN", u"تسجيل الدخول الآمن"};
inline constexpr AppText orDivider{u"orDivider", u"OR", u"أو"};
inline constexpr AppText signInWithGoogle{u"signInWithGoogle", u"Sign in with Google",
                                          u"تسجيل الدخول عبر Google"};
// The question that goes before the registerHere link. They are two texts so that only the second
// need be clickable.
inline constexpr AppText noAccount{u"noAccount", u"Don't have an account?", u"ليس لديك حساب مسبق؟"};
// The Arabic also says that registering is free.
inline constexpr AppText registerHere{u"registerHere", u"Register Here", u"سجل الآن مجاناً"};

// Sign-up.
inline constexpr AppText joinNetwork{u"joinNetwork", u"Join the Health Network",
                                     u"إنشاء حساب جديد بالمنظومة"};
inline constexpr AppText registeringAs{u"registeringAs", u"1. Registering as:", u"1. التسجيل كـ:"};
// The step number is written into the text here and in registeringAs, so moving either section
// means editing both languages.
inline constexpr AppText workspaceConfiguration{
    u"workspaceConfiguration", u"2. Workspace Configuration", u"2. إعدادات بيئة العمل والمنشأة"};
inline constexpr AppText specialization{u"specialization", u"Specialization", u"التخصص الطبي"};
// Starts with the dot because its number is left to the screen: "3" in front gives "3. Personal
// Identity", and "2" gives "2. Personal Identity" where the section comes second.
inline constexpr AppText personalIdentity{u"personalIdentity", u". Personal Identity",
                                          u". البيانات الأساسية للملف"};
inline constexpr AppText firstName{u"firstName", u"First Name", u"الاسم الأول"};
inline constexpr AppText lastName{u"lastName", u"Last Name", u"الاسم الأخير"};
// "Optional" is stated here and again in emailHelper; if the address becomes required, both texts
// change in both languages.
inline constexpr AppText optionalEmail{u"optionalEmail", u"Email Address (Optional)",
                                       u"البريد الإلكتروني (اختياري)"};
inline constexpr AppText emailHelper{u"emailHelper",
                                     u"Used for sending medical reports & receipts (Optional)",
                                     u"نستخدمه لإرسال الفواتير والتقارير الطبية (اختياري)"};
inline constexpr AppText mobilePhone{u"mobilePhone", u"Phone Number", u"رقم الهاتف الجوال"};
// Matches the login form, where loginIdentifier offers the phone number as one of the accepted
// identifiers.
inline constexpr AppText phoneIsLogin{u"phoneIsLogin", u"This will be your login username",
                                      u"سيتم استخدام هذا الرقم لتسجيل الدخول"};
// Same words as loginPassword under another name, so either form can change its label without
// touching the other.
inline constexpr AppText signupPassword{u"signupPassword", u"Password", u"كلمة المرور"};
inline constexpr AppText confirmPassword{u"confirmPassword", u"Confirm Password",
                                         u"تأكيد كلمة المرور"};
inline constexpr AppText registerAndStart{u"registerAndStart", u"REGISTER & GET STARTED",
                                          u"تأكيد وتسجيل الحساب بالشبكة"};
// Pairs with signInLink as noAccount does with registerHere, leading the other way.
inline constexpr AppText haveAccount{u"haveAccount", u"Already have an account?",
                                     u"لديك حساب مسجل بالفعل؟"};
inline constexpr AppText signInLink{u"signInLink", u"Sign In", u"سجل دخولك"};
inline constexpr AppText fieldRequired{u"fieldRequired", u"Required", u"مطلوب"};
// The limit is written into both wordings: the Arabic says "fewer than 6 characters", so 5 is too
// short and 6 is enough. A new minimum in the form's check has to be repeated here by hand.
inline constexpr AppText passwordTooShort{u"passwordTooShort", u"Too short (min 6)",
                                          u"ضعيفة جداً (أقل من 6 رموز)"};
inline constexpr AppText passwordsDiffer{u"passwordsDiffer", u"Passwords do not match",
                                         u"كلمات المرور غير متطابقة"};

// Names in this list share the namespace with the other text headers, so a new constant needs a
// name that none of them uses; that is why the two password labels carry a prefix.
inline constexpr const AppText* signInTable[] = {&loginIdentifier,
                                                 &identifierRequired,
                                                 &loginPassword,
                                                 &passwordRequired,
                                                 &forgotPassword,
                                                 &secureLogin,
                                                 &orDivider,
                                                 &signInWithGoogle,
                                                 &noAccount,
                                                 &registerHere,
                                                 &joinNetwork,
                                                 &registeringAs,
                                                 &workspaceConfiguration,
                                                 &specialization,
                                                 &personalIdentity,
                                                 &firstName,
                                                 &lastName,
                                                 &optionalEmail,
                                                 &emailHelper,
                                                 &mobilePhone,
                                                 &phoneIsLogin,
                                                 &signupPassword,
                                                 &confirmPassword,
                                                 &registerAndStart,
                                                 &haveAccount,
                                                 &signInLink,
                                                 &fieldRequired,
                                                 &passwordTooShort,
                                                 &passwordsDiffer};

}  // namespace hc::texts
