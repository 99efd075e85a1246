/*
 * Defines the sign-in texts as compile-time constants, each holding its own name, the English
 * wording and the Arabic wording, in that order. Code can use a constant directly, and the table
 * at the end gathers their addresses for lookup by name. The constants are inline, so an address
 * in the table is the same object in every source file that includes this header.
 */
#pragma once
// Texts of sign-in on the desktop: the Google sign-in in the browser and the
// password confirmation that stands in for the device's own prompt.

#include "core/i18n/app_text.h"

namespace hc::texts {

inline constexpr AppText googleSignInNotConfigured{
    u"googleSignInNotConfigured", u"Google sign-in is not set up on this computer.",
    u"تسجيل الدخول عبر Google غير مهيأ على هذا الجهاز."};
inline constexpr AppText googleBrowserNotOpened{
    u"googleBrowserNotOpened", u"The web browser could not be opened for Google sign-in.",
    u"تعذر فتح المتصفح لتسجيل الدخول عبر Google."};
inline constexpr AppText googleSignInNoReply{
    u"googleSignInNoReply", u"Google did not confirm the sign-in. Please try again.",
    u"لم يؤكد Google تسجيل الدخول. يرجى المحاولة مرة أخرى."};
inline constexpr AppText googleSignInReturn{
    u"googleSignInReturn", u"Signed in. You can close this page and return to the application.",
    u"تم تسجيل الدخول. يمكنك إغلاق هذه الصفحة والعودة إلى التطبيق."};
inline constexpr AppText deviceAuthTitle{u"deviceAuthTitle", u"Confirm it's you", u"تأكيد الهوية"};
// %1 stands for the account whose password is asked for. Both wordings carry it, so the caller's
// arg() call works in either language.
inline constexpr AppText deviceAuthPrompt{
    u"deviceAuthPrompt", u"Enter the password of %1 to continue.", u"أدخل كلمة مرور %1 للمتابعة."};
inline constexpr AppText deviceAuthPassword{u"deviceAuthPassword", u"Password", u"كلمة المرور"};
inline constexpr AppText deviceAuthConfirm{u"deviceAuthConfirm", u"Confirm", u"تأكيد"};
inline constexpr AppText deviceAuthCancel{u"deviceAuthCancel", u"Cancel", u"إلغاء"};
inline constexpr AppText deviceAuthWrongPassword{u"deviceAuthWrongPassword",
                                                 u"Incorrect password. Please try again.",
                                                 u"كلمة المرور غير صحيحة. يرجى المحاولة مرة أخرى."};

// The array takes its length from this list, so a new text needs its own entry here to be found
// through the table.
inline constexpr const AppText* authTable[] = {
    &googleSignInNotConfigured, &googleBrowserNotOpened, &googleSignInNoReply, &googleSignInReturn,
    &deviceAuthTitle,           &deviceAuthPrompt,       &deviceAuthPassword,  &deviceAuthConfirm,
    &deviceAuthCancel,          &deviceAuthWrongPassword};

}  // namespace hc::texts
