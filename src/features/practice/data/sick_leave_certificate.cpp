/*
 * Works out the absence window of a sick leave, requests its certificate from the server and words
 * the message that carries the print link. The dates in the message come from the same start and
 * day count that the request body is built from, so a caller has to pass equal values to both.
 * Issuing comes before the message, since the link is known only from the server's reply. The chip
 * and preset lists are fixed data, built on first use and shared afterwards.
 */
#include "features/practice/data/sick_leave_certificate.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The request and the patient message both format dates here, so a change of pattern alters what
// the server receives as well as what the patient reads.
QString sickLeaveDayText(QDate day) {
  return day.toString(u"yyyy-MM-dd"_s);
}

}  // namespace

// The list is a function-local static, so the returned reference stays valid after the call.
const std::vector<int>& sickLeaveDurationChips() {
  static const std::vector<int> chips{1, 2, 3, 5, 7, 10, 14, 21, 30};
  return chips;
}

const std::vector<SickLeaveReasonPreset>& sickLeaveReasonPresets() {
  static const std::vector<SickLeaveReasonPreset> presets{
      {{u"نزلة معوية حادة وإجهاد"_s, u"Acute Gastroenteritis"_s},
       {u"نزلة معوية حادة وإسهال مع جفاف وإجهاد جسدي عام يتطلب راحة تامة وترطيب."_s,
        u"Acute gastroenteritis with dehydration requiring complete physical rest and hydration."_s}},
      {{u"إنفلونزا حادة وحمى"_s, u"Acute Flu & Pyrexia"_s},
       {u"عدوى تنفسية فيروسية حادة وحمى وتكسر عام بالجسم تتطلب العزل والراحة التامة."_s,
        u"Acute viral respiratory infection with high pyrexia requiring rest and convalescence."_s}},
      {{u"ألم ظهري وانزلاق غضروفي"_s, u"Lumbar Disc Herniation"_s},
       {u"نوبة ألم ظهري قطني حاد وتشنج عضلي (Lumbago) يتطلب الراحة التامة على سرير طبي."_s,
        u"Acute severe lumbosacral radiculopathy and muscular spasm requiring strict bed rest."_s}},
      {{u"التواء مفصل وإصابة حركية"_s, u"Joint Sprain / Injury"_s},
       {u"التواء حاد بأربطة المفصل وتورم يتطلب تثبيت العضو وتجنب التحميل الحركي."_s,
        u"Acute ligamentous joint sprain and swelling requiring limb elevation and "
        u"immobilization."_s}},
      {{u"نقاهة ما بعد عملية جراحية"_s, u"Post-Op Convalescence"_s},
       {u"مرحلة النقاهة والتعافي الجراحي بعد إجراء تدخلي تتطلب الراحة والعناية بالجرح."_s,
        u"Post-operative clinical recovery requiring physical convalescence and surgical care."_s}},
      {{u"صداع نصفي حاد وإرهاق"_s, u"Severe Migraine Attack"_s},
       {u"نوبة صداع نصفي حاد مع رهاب الضوء تتطلب راحة سريرية في مكان هادئ."_s,
        u"Acute disabling migraine attack with photophobia requiring bed rest in a quiet "
        u"setting."_s}},
  };
  return presets;
}

// The start day counts as the first day of rest, hence the minus one: 3 days from 2025-03-01 end
// on 2025-03-03. A count of 0 or less is treated as a single day.
QDate sickLeaveEndDate(QDate start, int restDays) {
  return restDays < 1 ? start : start.addDays(restDays - 1);
}

// Built on the end date so that the two cannot drift apart: 3 days from 2025-03-01 resume on
// 2025-03-04, and a count of 0 resumes on the day after the start.
QDate sickLeaveResumeDate(QDate start, int restDays) {
  return sickLeaveEndDate(start, restDays).addDays(1);
}

// Arabic has its own forms for 1 and 2, and another above 10; what remains, 3 to 10 but also 0,
// takes the last form.
QString sickLeaveDayUnit(int days, bool arabic) {
  if (!arabic) return days == 1 ? u"Day"_s : u"Days"_s;
  if (days == 1) return u"يوم"_s;
  if (days == 2) return u"يومان"_s;
  if (days > 10) return u"يوماً"_s;
  return u"أيام"_s;
}

Json sickLeaveRequestBody(int restDays, QDate start, const QString& reason,
                          const QString& employer) {
  Json body = Json::object();
  body["days_count"] = restDays;
  body["start_date"] = toStd(sickLeaveDayText(start));
  body["clinical_reason"] = toStd(reason.trimmed());
  body["employer_name"] = toStd(employer.trimmed());
  return body;
}

// The body is taken by value and lives in the coroutine, but the client is only referenced and
// must outlive the wait for the reply.
QCoro::Task<QString> issueSickLeaveCertificate(ApiClient& client, qint64 visitId, Json body) {
  const QString path =
      u"doctor/workspace/"_s + pathSegment(QString::number(visitId)) + u"/quick-sick-leave/"_s;
  const ApiReply reply = co_await client.post(path, std::move(body));
  // Tested before the status check, so a reply without "data" fails here whatever its status says,
  // and its own message reaches the caller.
  if (!has(reply.body, "data")) {
    throw ApiReplyError(textOr(reply.body, "message", u"Failed to issue certificate"_s),
                        reply.body);
  }
  checkApiReply(reply.body, u"Failed to issue certificate"_s);
  QString printUrl = textOr(member(reply.body, "data"), "print_url");
  if (printUrl.isEmpty()) throw FormatError("the certificate reply has no \"print_url\"");
  // The base and the path are simply joined, so the path needs its leading slash: "print/7"
  // becomes "/print/7", and "/print/7" stays as it is.
  if (!printUrl.startsWith(u'/')) printUrl.prepend(u'/');
  co_return serverWebBase() + printUrl;
}

// The reason is trimmed as in the request body, so both carry the same text. For 3 days from
// 2025-03-01 the message names 2025-03-01, 2025-03-03 and, for the return to work, 2025-03-04.
QString sickLeavePatientMessage(const QString& patientName, const QString& reason, int restDays,
                                QDate start, const QString& printLink) {
  return u"مرحباً أ/ *"_s + patientName +
         u"* 📄\nتم إصدار وتوثيق تقرير الإجازة المرضية المعتمدة رقمياً بنجاح:\n\n📋 *التشخيص:* "_s +
         reason.trimmed() + u"\n\u23F1\uFE0F *المدة:* "_s + QString::number(restDays) +
         u" أيام\n📅 *من:* "_s + sickLeaveDayText(start) + u"  *إلى:* "_s +
         sickLeaveDayText(sickLeaveEndDate(start, restDays)) + u"\n💼 *تاريخ استئناف العمل:* "_s +
         sickLeaveDayText(sickLeaveResumeDate(start, restDays)) +
         u"\n\n🔗 *لتحميل التقرير الرسمي مع الختم الرقمي ورمز التحقق (PDF):*\n"_s + printLink +
         u"\n\nنتمنى لكم دوام الصحة والعافية!"_s;
}

}  // namespace hc
