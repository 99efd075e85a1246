// The development server's sick-leave certificates and visit summaries (the
// practice area's consultation documents).
//
// A certificate needs a clinical reason ("Clinical reason is required.") and
// 1 to 90 days ("Sick leave must be between 1 and 90 days."); each issued one
// is kept for the run and has a print page (HTML) at its "print_url". The
// visit summary is composed for the demo clinic's visit when there is one,
// with a chat link to its patient's telephone.

#include "areas/areas.h"
#include "areas/practice_day.h"
#include "dev_server.h"

#include <QUrl>

#include <memory>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Holds the issued certificates in order of issue. A certificate's id is its position plus one, so
// entries may only be appended: removing or reordering any would make printed ids point to the
// wrong certificate.
struct SickLeaveCertificates {
  std::vector<ServerJson> issued;
};

// Text sent by a client goes through here before it enters the print page, so that markup
// characters show as typed: "<b>" becomes "&lt;b&gt;".
QString documentsEscaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

void addPracticeDocumentsDemo(DevServer& server) {
  // Shared by the issuing and the printing handler, which is how a certificate made by one is
  // found by the other.
  const auto certificates = std::make_shared<SickLeaveCertificates>();
  // The same records the appointment endpoints use, so the summary finds whatever visits they hold
  // at the time of the request.
  const std::shared_ptr<PracticeRecords> records = practiceRecords(server);

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/workspace/:id/quick-sick-leave/"),
      [certificates](const ReceivedRequest& request, const DevServer::RouteParams& params,
                     const DemoUser&) {
        const ServerJson body = request.json();
        // Needed before the value() calls below, which throw on JSON that is not an object.
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid request."));
        const std::string reason = body.value("clinical_reason", std::string());
        // Trimming serves the test only: a reason of blanks is refused, while an accepted one is
        // stored exactly as sent.
        if (QString::fromStdString(reason).trimmed().isEmpty()) {
          return Reply::error(400, QStringLiteral("Clinical reason is required."));
        }
        // A missing count reads as 0 and so fails the range test. Of 0, 1, 90 and 91 only the
        // middle two pass.
        const long long days = body.value("days_count", 0LL);
        if (days < 1 || days > 90) {
          return Reply::error(400, QStringLiteral("Sick leave must be between 1 and 90 days."));
        }
        // The first certificate gets 1, the next 2; the print route turns this back into an index.
        const long long id = static_cast<long long>(certificates->issued.size()) + 1;
        // The whole body is kept, because the print page later reads employer_name and start_date
        // from it. The server's own keys are set after the copy, so they win over any of the same
        // name sent by the client.
        ServerJson certificate = body;
        certificate["certificate_id"] = id;
        certificate["visit_id"] = params.at(QStringLiteral("id")).toStdString();
        // The path has to match the print route registered below; certificate 1 gets
        // /clinic/print/sick-leave/1/.
        certificate["print_url"] =
            QStringLiteral("/clinic/print/sick-leave/%1/").arg(id).toStdString();
        certificates->issued.push_back(certificate);
        return Reply::success(certificate, QStringLiteral("Sick leave issued."));
      });

  server.serve("GET", QStringLiteral("/clinic/print/sick-leave/:id/"),
               [certificates](const ReceivedRequest&, const DevServer::RouteParams& params) {
                 const long long id = params.at(QStringLiteral("id")).toLongLong();
                 // An id that is not a number converts to 0 and is caught here with the others out
                 // of range, before it can be used as an index.
                 if (id < 1 || id > static_cast<long long>(certificates->issued.size())) {
                   return Reply::text(404, "Certificate not found.");
                 }
                 const ServerJson& c = certificates->issued[static_cast<std::size_t>(id - 1)];
                 // Each arg() call fills the lowest-numbered marker still left, so the calls must
                 // stay in the order %1 to %5. The id stands in both the title and the heading,
                 // and a single call fills both.
                 const QString page =
                     QStringLiteral(
                         "<!doctype html><html dir=\"rtl\"><head><meta charset=\"utf-8\">"
                         "<title>Sick leave certificate #%1</title></head><body>"
                         "<h1>تقرير إجازة مرضية / Medical Sick Leave Certificate #%1</h1>"
                         "<p>%2</p><p>%3 days from %4</p><p>%5</p></body></html>")
                         .arg(id)
                         .arg(documentsEscaped(c.value("employer_name", std::string())))
                         .arg(c.value("days_count", 0LL))
                         .arg(documentsEscaped(c.value("start_date", std::string())))
                         .arg(documentsEscaped(c.value("clinical_reason", std::string())));
                 // The bytes are UTF-8 and the header says so, which the Arabic heading needs to
                 // display properly.
                 return Reply::text(200, page.toUtf8(), "text/html; charset=utf-8");
               });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/workspace/:id/whatsapp-summary/"),
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const long long id = params.at(QStringLiteral("id")).toLongLong();
        // The name and number used when no visit has the requested id; such a request still gets a
        // message and a link, not an error.
        QString name = QStringLiteral("المريض");
        QString phone = QStringLiteral("967777100200");
        for (const DemoVisit& visit : records->visits) {
          if (visit.id != id) continue;
          name = QString::fromStdString(visit.patient.value("full_name", std::string()));
          // The country code goes in front of the stored number because wa.me links take the full
          // international form without a plus sign.
          phone = QStringLiteral("967") +
                  QString::fromStdString(visit.patient.value("phone", std::string()));
        }
        // Only the name and visit number vary; the diagnosis, prescription and follow-up are the
        // same sample text for every visit.
        const QString message = QStringLiteral(
                                    "مرحباً %1،\nملخص زيارتكم رقم %2:\n"
                                    "🩺 التشخيص: التهاب الحلق الحاد\n"
                                    "💊 الروشتة: أموكسيسيلين 500 مجم كل 8 ساعات لمدة 7 أيام\n"
                                    "📅 المراجعة بعد أسبوع.\nنتمنى لكم الشفاء العاجل!")
                                    .arg(name)
                                    .arg(id);
        // The message must be encoded before it joins the link, since its line breaks, spaces and
        // Arabic letters cannot stand in a query as they are: a line break becomes %0A. The result
        // is plain ASCII, so fromLatin1 loses nothing.
        const QString link = QStringLiteral("https://wa.me/") + phone + QStringLiteral("?text=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(message));
        return Reply::success(
            {{"message", message.toStdString()}, {"whatsapp_url", link.toStdString()}});
      });
}

}  // namespace hc::devserver
