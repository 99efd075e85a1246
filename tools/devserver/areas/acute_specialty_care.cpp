// The development server's specialty care endpoints of the acute area: the
// specialty examination of each consultation record, and the cure
// certificates and care protocols of each patient.
//
// An examination's specialty is the one saved for its record, else the
// "specialty" asked for, else one picked from the record number (cardiology,
// obstetrics, neurology, general in turn), so that each section can be seen.
// Mona Hassan ("demo-patient-2") has one sealed certificate and one running
// chemotherapy regimen; the other patients start empty. A certificate
// without a condition and a regimen without a name are refused, so that
// refusals can be tried by hand. The server seals a certificate with its
// own identifier and a hash of its content, and schedules a regimen's cycles
// every interval from its start.

#include "areas/areas.h"
#include "dev_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Keeps examinations, certificates and protocols in memory, in maps keyed by the id of the route,
// and serves each kind with a GET and a POST that share this state. A POST checks the body first,
// then tests its "offline_id", and only then builds the record and stores it. A repeated
// "offline_id" is answered as a success but changes nothing, so a queued write may be sent again.
// The set of applied ids is common to the three kinds, so an id used for one counts as used for
// the others. The counters start above the seeded numbers.
struct SpecialtyCareDemo {
  std::map<QString, ServerJson> assessments;   // by record
  std::map<QString, ServerJson> certificates;  // by patient, newest first
  std::map<QString, ServerJson> protocols;     // by patient, newest first
  std::set<std::string> applied;               // "offline_id"s already applied
  long long nextCertificate = 4412010;
  long long nextProtocol = 20;
};

// Missing and null both give an empty text, which the POST handlers treat as "not filled in".
// Other types come back as their JSON text, so a number 12 reads as "12" and passes a check for a
// required field.
std::string specialtyDemoText(const ServerJson& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Reads through double, so 14 and 14.9 both give 14. A number sent as a string, such as "14", is
// not converted and gives the fallback.
long long specialtyDemoNumber(const ServerJson& body, const char* key, long long fallback) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return fallback;
  return static_cast<long long>(it->get<double>());
}

// True once per "offline_id" (always true without one).
bool specialtyDemoFirstTime(SpecialtyCareDemo& demo, const ServerJson& body) {
  const std::string id = specialtyDemoText(body, "offline_id");
  // The insert both tests and records the id, so this must be called once per request, and only
  // after the body has been accepted; a second call would report the same request as a repeat.
  return id.empty() || demo.applied.insert(id).second;
}

// Cycle 1 falls on the start date itself and each later one an interval further: three cycles
// every 14 days are due on days 0, 14 and 28. The first `administered` cycles are marked as given,
// the rest as scheduled.
ServerJson specialtyDemoCycles(long long planned, long long interval, const QDate& start,
                               long long administered) {
  ServerJson cycles = ServerJson::array();
  // A planned count of zero or less still gives one cycle, so the list is never empty.
  for (long long n = 1; n <= std::max<long long>(planned, 1); ++n) {
    ServerJson cycle{
        {"id", n},
        {"cycle_number", n},
        {"scheduled_date", start.addDays((n - 1) * interval).toString(Qt::ISODate).toStdString()},
        {"status", n <= administered ? "administered" : "scheduled"}};
    // Blood counts exist only for cycles already given; a scheduled cycle lacks both keys. Cycle
    // 2, for example, gets an ANC of 2.1 and 200000 platelets.
    if (n <= administered) {
      cycle["pre_cycle_anc_count"] = 1.9 + 0.1 * static_cast<double>(n);
      cycle["pre_cycle_platelets"] = 180000 + 10000 * n;
    }
    cycles.push_back(cycle);
  }
  return cycles;
}

// Each call uses up a certificate number, so call it only for a certificate that will be stored.
// The first issued is CERT-4412010, right after the seeded CERT-4412009.
ServerJson specialtyDemoCertificate(SpecialtyCareDemo& demo, const ServerJson& body) {
  const std::string id = "CERT-" + std::to_string(demo.nextCertificate++);
  // The new id is part of the hashed text, so two certificates with the same content still get
  // different hashes. The 64 hex digits of SHA-256 are cut to the first 32.
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(id + body.dump()),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(32);
  return {{"certificate_id", id},
          {"disease_condition_name", specialtyDemoText(body, "disease_condition_name")},
          {"cure_classification", specialtyDemoText(body, "cure_classification")},
          {"objective_proof_summary", specialtyDemoText(body, "objective_proof_summary")},
          {"date_of_graduation", QDate::currentDate().toString(Qt::ISODate).toStdString()},
          {"verification_hash", hash.toStdString()},
          {"chair_doctor_name", "Dr. Omar Nasser"}};
}

// The schedule starts today with no cycle given, so current_cycle is 1 and every cycle is
// "scheduled". Without usable numbers in the body the regimen has one cycle and an interval of 14
// days.
ServerJson specialtyDemoProtocol(SpecialtyCareDemo& demo, const ServerJson& body) {
  const long long planned = specialtyDemoNumber(body, "planned_cycles_count", 1);
  const long long interval = specialtyDemoNumber(body, "cycle_interval_days", 14);
  const QDate start = QDate::currentDate();
  ServerJson protocol{{"id", demo.nextProtocol++},
                      {"protocol_type", specialtyDemoText(body, "protocol_type")},
                      {"regimen_name", specialtyDemoText(body, "regimen_name")},
                      {"planned_cycles_count", planned},
                      {"current_cycle", 1},
                      {"cycle_interval_days", interval},
                      {"start_date", start.toString(Qt::ISODate).toStdString()},
                      {"baseline_bsa", body.value("baseline_bsa", ServerJson())},
                      {"target_curative_goal", specialtyDemoText(body, "target_curative_goal")},
                      {"is_completed", false},
                      {"cycles", specialtyDemoCycles(planned, interval, start, 0)}};
  return protocol;
}

void seedSpecialtyCareDemo(SpecialtyCareDemo& demo) {
  demo.certificates[QStringLiteral("demo-patient-2")] = ServerJson::array(
      {{{"certificate_id", "CERT-4412009"},
        {"disease_condition_name", "Community-acquired pneumonia"},
        {"cure_classification", "complete_cure"},
        {"objective_proof_summary", "Clear chest X-ray and normal inflammatory markers."},
        {"date_of_graduation",
         QDate::currentDate().addDays(-12).toString(Qt::ISODate).toStdString()},
        {"verification_hash", "4be1c09a7f3d52e6a8b1c7d9e0f21a3b"},
        {"patient_name", "Mona Hassan"}}});
  // Start, interval and counts belong together: with 14-day cycles from 28 days ago, cycles 1 and
  // 2 fell 28 and 14 days ago and are given, and cycle 3 is due today, hence current_cycle 3 and
  // two administered. Changing one of these means changing the others.
  const QDate start = QDate::currentDate().addDays(-28);
  demo.protocols[QStringLiteral("demo-patient-2")] =
      ServerJson::array({{{"id", 11},
                          {"protocol_type", "chemotherapy"},
                          {"regimen_name", "mFOLFOX6 (12 Cycles)"},
                          {"planned_cycles_count", 12},
                          {"current_cycle", 3},
                          {"cycle_interval_days", 14},
                          {"start_date", start.toString(Qt::ISODate).toStdString()},
                          {"baseline_bsa", 1.73},
                          {"target_curative_goal", "Complete disease-free remission"},
                          {"is_completed", false},
                          {"cycles", specialtyDemoCycles(12, 14, start, 2)}}});
}

}  // namespace

// The handlers and the helper lambdas hold copies of the shared_ptr, which keeps the records alive
// after this function returns. The helpers return nothing, so a handler gives the same answer
// whether the write was new or a repeat.
void addAcuteSpecialtyCareDemo(DevServer& server) {
  auto demo = std::make_shared<SpecialtyCareDemo>();
  seedSpecialtyCareDemo(*demo);
  using Params = DevServer::RouteParams;
  const QString assessmentPath = QStringLiteral("/api/specialties/workspace-assessment/:id/");
  const QString certificatesPath = QStringLiteral("/api/specialties/cure-certificates/:id/");
  const QString protocolsPath = QStringLiteral("/api/specialties/protocols/:id/");

  server.serveSignedIn(
      "GET", assessmentPath, [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const QString record = p.at(QStringLiteral("id"));
        auto it = demo->assessments.find(record);
        // A saved examination wins, and the "specialty" in the query is then ignored.
        if (it != demo->assessments.end()) return Reply::success(it->second);
        QString specialty = r.queryItem(QStringLiteral("specialty"));
        if (specialty.isEmpty()) {
          static const char* const turns[] = {"cardiology", "obgyn", "neurology", "general"};
          // The remainder picks the entry: record 5 gives index 1, "obgyn", and record 8 gives
          // "cardiology". A record id that is not a number counts as 0. qAbs keeps the index from
          // going negative.
          specialty = QString::fromLatin1(turns[qAbs(record.toLongLong()) % 4]);
        }
        // Nothing is stored here, so until a POST the same record can be opened under one
        // specialty after another.
        return Reply::success(
            {{"specialty_key", specialty.toStdString()}, {"assessment", ServerJson::object()}});
      });
  const auto saveAssessment = [demo](const QString& record, const ServerJson& body) {
    if (!specialtyDemoFirstTime(*demo, body)) return;
    ServerJson assessment = body;
    // The specialty is kept beside the assessment as "specialty_key" and the offline id only
    // serves the repeat test, so neither belongs among the examination's fields. Only the copy is
    // trimmed; `body` is still needed for the specialty below.
    assessment.erase("specialty");
    assessment.erase("offline_id");
    // Replaces the record's earlier examination as a whole; fields missing from the new body are
    // not carried over.
    demo->assessments[record] = {{"specialty_key", specialtyDemoText(body, "specialty")},
                                 {"assessment", assessment}};
  };
  server.serveSignedIn(
      "POST", assessmentPath,
      [saveAssessment](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const ServerJson body = r.json();
        // Removing keys in saveAssessment needs a JSON object, so other bodies must stop here.
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid."));
        saveAssessment(p.at(QStringLiteral("id")), body);
        return Reply::success(nullptr, QStringLiteral("Assessment saved."));
      });

  server.serveSignedIn(
      "GET", certificatesPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const QString patient = p.at(QStringLiteral("id"));
        // find() rather than operator[], so that reading an unknown patient adds no entry to the
        // map.
        auto it = demo->certificates.find(patient);
        return Reply::success(it == demo->certificates.end() ? ServerJson::array() : it->second);
      });
  const auto issue = [demo](const QString& patient, const ServerJson& body) {
    if (!specialtyDemoFirstTime(*demo, body)) return;
    ServerJson& list = demo->certificates[patient];
    // operator[] has just created a null for a patient without certificates; it must become an
    // array before begin() and insert() are used on it.
    if (!list.is_array()) list = ServerJson::array();
    // Built only after the repeat test, so a write sent twice leaves no gap in the certificate
    // numbers.
    list.insert(list.begin(), specialtyDemoCertificate(*demo, body));
  };
  server.serveSignedIn(
      "POST", certificatesPath,
      [issue](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const ServerJson body = r.json();
        // This refusal travels as HTTP 200 with status "error", so a client has to read the body
        // to notice it. It comes before issue(), so the "offline_id" is not used up and a
        // corrected certificate may be sent under the same one.
        if (!body.is_object() || specialtyDemoText(body, "disease_condition_name").empty()) {
          return Reply::json(200, {{"status", "error"},
                                   {"message", "The condition of the certificate is required."}});
        }
        issue(p.at(QStringLiteral("id")), body);
        return Reply::success(nullptr, QStringLiteral("Certificate sealed."));
      });

  server.serveSignedIn(
      "GET", protocolsPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const QString patient = p.at(QStringLiteral("id"));
        auto it = demo->protocols.find(patient);
        return Reply::success(it == demo->protocols.end() ? ServerJson::array() : it->second);
      });
  // Works as `issue` does, with the newest regimen first. Earlier regimens of the patient are left
  // as they are, so several can be running at once.
  const auto deploy = [demo](const QString& patient, const ServerJson& body) {
    if (!specialtyDemoFirstTime(*demo, body)) return;
    ServerJson& list = demo->protocols[patient];
    if (!list.is_array()) list = ServerJson::array();
    list.insert(list.begin(), specialtyDemoProtocol(*demo, body));
  };
  server.serveSignedIn(
      "POST", protocolsPath, [deploy](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const ServerJson body = r.json();
        // Only the name is required; the cycle count and interval have defaults in
        // specialtyDemoProtocol.
        if (!body.is_object() || specialtyDemoText(body, "regimen_name").empty()) {
          return Reply::json(200, {{"status", "error"}, {"message", "The regimen needs a name."}});
        }
        deploy(p.at(QStringLiteral("id")), body);
        // The reply carries no data, so the new protocol with its id and cycle dates has to be
        // fetched with a GET.
        return Reply::success(nullptr, QStringLiteral("Protocol deployed."));
      });
}

}  // namespace hc::devserver
