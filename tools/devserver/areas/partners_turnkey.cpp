// The development server's turnkey provisioning (the partners area): the
// facilities the partner deployed, the deploy of a hospital or a solo clinic
// with its first administrator's login, and the management of a deployed
// facility (its dashboard, wards, departments and staff).

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// A facility is split in two: "row" is what the network list returns, and the other members are
// added only by the facility's dashboard. The lists start as empty arrays because a default JSON
// value is null, and a facility without wards should answer with an empty list.
struct TurnkeyFacility {
  ServerJson row;  // the network row
  ServerJson staff = ServerJson::array();
  ServerJson departments = ServerJson::array();
  ServerJson wards = ServerJson::array();
  long long totalPatients = 0;
};

// Holds everything the turnkey routes share. The deploy routes add facilities, and the proxy
// routes look one up by id and read or extend it.
struct TurnkeyDemo {
  std::vector<TurnkeyFacility> facilities;  // newest first
  // "offline_id" of a deploy -> its answer, so a repeat makes no second facility.
  std::map<std::string, ServerJson> deploys;
  // One counter serves facilities, wards, departments and hired staff. The first new id is 7101,
  // clear of the seeded facilities 7001 to 7003 and of the small ids inside them.
  long long nextId = 7100;
};

// Turns a field into text, so that ids and bed counts may arrive as numbers or as strings.
// Missing, null and non-object input all give an empty string, which the callers treat as not
// sent.
std::string turnkeyText(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) return {};
  const ServerJson& v = body[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Works in UTC, so the text ends in "Z" and has the same form as the seeded "created_at" values.
std::string turnkeyNow() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// Takes the role twice: as the code for programs, such as "SURGEON", and as the label for people,
// which may differ, such as "Doctor". The email is always left empty.
ServerJson turnkeyStaff(long long id, const char* name, const char* role, const char* display,
                        const char* phone, bool active) {
  return {{"id", id},     {"full_name", name},       {"phone", phone},     {"email", ""},
          {"role", role}, {"role_display", display}, {"is_active", active}};
}

// Seeds a hospital with staff, departments and wards, a clinic with a single doctor, and an
// inactive clinic with nothing in it, so that full, sparse and empty dashboards can all be seen.
std::shared_ptr<TurnkeyDemo> makeTurnkeyDemo() {
  auto demo = std::make_shared<TurnkeyDemo>();
  TurnkeyFacility hospital;
  hospital.row = {{"id", 7001},
                  {"name", "مستشفى السلام التخصصي"},
                  {"facility_type", "hospital"},
                  {"facility_type_display", "Hospital"},
                  {"subdomain", "alsalam"},
                  {"phone", "+967 777 410 200"},
                  {"is_active", true},
                  {"created_at", "2025-11-02T09:30:00Z"}};
  hospital.staff = ServerJson::array(
      {turnkeyStaff(1, "Dr. Faisal Al-Haddad", "HOSPITAL_ADMIN", "Hospital Director",
                    "+967777410200", true),
       turnkeyStaff(2, "Amal Saleh", "RECEPTIONIST", "Receptionist", "+967733100400", true),
       turnkeyStaff(3, "Dr. Yahya Noman", "SURGEON", "Surgeon", "+967711902331", false)});
  hospital.departments = ServerJson::array({{{"id", 1}, {"name", "Surgery"}, {"code", "SUR"}},
                                            {{"id", 2}, {"name", "Pediatrics"}, {"code", "PED"}}});
  hospital.wards = ServerJson::array({{{"id", 1}, {"name", "Ward A"}, {"total_beds", 12}},
                                      {{"id", 2}, {"name", "ICU"}, {"total_beds", 6}}});
  hospital.totalPatients = 342;
  demo->facilities.push_back(std::move(hospital));

  TurnkeyFacility clinic;
  clinic.row = {{"id", 7002},
                {"name", "Al-Noor Family Clinic"},
                {"facility_type", "clinic"},
                {"facility_type_display", "Clinic"},
                {"subdomain", "alnoor"},
                {"phone", "+967 733 220 118"},
                {"is_active", true},
                {"created_at", "2025-12-10T08:00:00Z"}};
  clinic.staff = ServerJson::array(
      {turnkeyStaff(4, "Dr. Sara Ali", "SURGEON", "Doctor", "+967733220118", true)});
  clinic.totalPatients = 57;
  demo->facilities.push_back(std::move(clinic));

  TurnkeyFacility suspended;
  suspended.row = {{"id", 7003},
                   {"name", "عيادة الأمل للأسنان"},
                   {"facility_type", "clinic"},
                   {"facility_type_display", "Clinic"},
                   {"subdomain", "alamal-dental"},
                   {"phone", "+967 770 555 019"},
                   {"is_active", false},
                   {"created_at", "2025-06-21T12:15:00Z"}};
  demo->facilities.push_back(std::move(suspended));
  return demo;
}

// The result points into the vector, so the handlers can change the facility in place. It must not
// be kept beyond the request: a deploy inserts at the front, which shifts the elements and may
// move them to new memory. An unknown or non-numeric id gives a null pointer, which each proxy
// route turns into a 404.
TurnkeyFacility* turnkeyFacility(TurnkeyDemo& demo, const QString& id) {
  for (TurnkeyFacility& f : demo.facilities) {
    if (QString::fromStdString(turnkeyText(f.row, "id")) == id) return &f;
  }
  return nullptr;
}

// A demo login; a real server makes its own.
ServerJson turnkeyLogin(const std::string& name, const std::string& role,
                        const std::string& username, long long id) {
  // The password number is the remainder of the multiplied id, so it has at most five digits and
  // is the same each time for the same id. It is not padded, so a small remainder comes out
  // shorter.
  return {{"name", name},
          {"role", role},
          {"username", username},
          {"password", "Tk-" + std::to_string(id * 7919 % 100000)}};
}

// Serves both deploy routes; the flag picks the field names, the type and the first
// administrator's role. Validation comes before the first change, so a refused deploy adds no
// facility and can be sent again with the same "offline_id".
Reply turnkeyDeploy(TurnkeyDemo& demo, const ServerJson& body, bool isHospital) {
  const std::string offlineId = turnkeyText(body, "offline_id");
  // The repeat check has to come first. A client that resends a deploy whose answer it lost would
  // otherwise be told that its own subdomain is taken. The stored answer is returned whatever else
  // the body holds, and both routes share the map. Without an "offline_id" nothing is remembered,
  // and each request counts as new.
  if (const auto seen = demo.deploys.find(offlineId);
      !offlineId.empty() && seen != demo.deploys.end())
    return Reply::success(seen->second, QStringLiteral("Facility deployed."));
  const std::string name = turnkeyText(body, isHospital ? "hospital_name" : "clinic_name");
  if (QString::fromStdString(name).trimmed().isEmpty())
    return Reply::error(400, QStringLiteral("The facility's name is required."));
  const std::string phone = turnkeyText(body, "phone_number");
  if (QString::fromStdString(phone).trimmed().isEmpty())
    return Reply::error(400, QStringLiteral("The phone number is required."));
  const std::string subdomain = turnkeyText(body, "subdomain");
  for (const TurnkeyFacility& f : demo.facilities) {
    // Several facilities may go without a subdomain, so an empty one never clashes. Others are
    // compared exactly, case included.
    if (!subdomain.empty() && turnkeyText(f.row, "subdomain") == subdomain)
      return Reply::error(400, QStringLiteral("This subdomain is already taken."));
  }
  const long long id = ++demo.nextId;
  TurnkeyFacility facility;
  facility.row = {{"id", id},
                  {"name", name},
                  {"facility_type", isHospital ? "hospital" : "clinic"},
                  {"facility_type_display", isHospital ? "Hospital" : "Clinic"},
                  {"subdomain", subdomain},
                  {"phone", turnkeyText(body, "phone_code") + " " + phone},
                  {"is_active", true},
                  {"created_at", turnkeyNow()}};
  // A hospital sends its director's full name in one field, whereas a clinic's doctor is put
  // together from two: "Sara" and "Ali" become "Dr. Sara Ali".
  const std::string owner =
      isHospital ? turnkeyText(body, "director_name")
                 : "Dr. " + turnkeyText(body, "first_name") + " " + turnkeyText(body, "last_name");
  const std::string role = isHospital ? "Hospital Director" : "Doctor / Surgeon";
  // The first administrator always gets staff id 1. That is unambiguous because staff ids are kept
  // per facility and later hires take theirs from the shared counter.
  facility.staff.push_back(turnkeyStaff(1, owner.c_str(), isHospital ? "HOSPITAL_ADMIN" : "SURGEON",
                                        role.c_str(), phone.c_str(), true));
  // The facility is moved into the list here and must not be read afterwards, so the answer below
  // is built from the local values.
  demo.facilities.insert(demo.facilities.begin(), std::move(facility));
  ServerJson answer{{"clinic_id", id},
                    {"clinic_name", name},
                    {"credentials", turnkeyLogin(owner, role, phone, id)}};
  // Stored only once the deploy has succeeded, with the credentials included, so a repeat shows
  // the same login again.
  if (!offlineId.empty()) demo.deploys[offlineId] = answer;
  return Reply::success(answer, QStringLiteral("Facility deployed."));
}

}  // namespace

void addPartnersTurnkeyDemo(DevServer& server) {
  const std::shared_ptr<TurnkeyDemo> demo = makeTurnkeyDemo();
  using Params = DevServer::RouteParams;

  server.serveSignedIn("GET", QStringLiteral("/api/b2b/turnkey/network/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         ServerJson rows = ServerJson::array();
                         // Only the rows go out; staff, departments, wards and the patient count
                         // are left to the dashboard route.
                         for (const TurnkeyFacility& f : demo->facilities) rows.push_back(f.row);
                         return Reply::success(rows);
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/b2b/turnkey/deploy/hospital/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return turnkeyDeploy(*demo, r.json(), true);
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/b2b/turnkey/deploy/solo-clinic/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return turnkeyDeploy(*demo, r.json(), false);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/b2b/turnkey/proxy/:id/dashboard/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         const TurnkeyFacility* f = turnkeyFacility(*demo, p.at("id"));
                         if (!f)
                           return Reply::error(404,
                                               QStringLiteral("No such facility in your network."));
                         return Reply::success({{"clinic", f->row},
                                                {"staff", f->staff},
                                                {"departments", f->departments},
                                                {"wards", f->wards},
                                                {"total_patients", f->totalPatients}});
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/b2b/turnkey/proxy/:id/ward/add/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        TurnkeyFacility* f = turnkeyFacility(*demo, p.at("id"));
        if (!f) return Reply::error(404, QStringLiteral("No such facility in your network."));
        const ServerJson body = r.json();
        const std::string name = turnkeyText(body, "name");
        if (QString::fromStdString(name).trimmed().isEmpty())
          return Reply::error(400, QStringLiteral("The ward's name is required."));
        // The client sends "bed_count" (beds to generate); older ones "total_beds".
        const std::string bedText = body.contains("bed_count") ? turnkeyText(body, "bed_count")
                                                               : turnkeyText(body, "total_beds");
        // The text is parsed as a whole number, so 12 and "12" both give 12, while an empty or
        // unreadable value gives 0 beds and the ward is still created.
        const long long beds = QString::fromStdString(bedText).toLongLong();
        f->wards.push_back({{"id", ++demo->nextId}, {"name", name}, {"total_beds", beds}});
        return Reply::success(nullptr, QStringLiteral("Ward created."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/b2b/turnkey/proxy/:id/department/add/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        TurnkeyFacility* f = turnkeyFacility(*demo, p.at("id"));
        if (!f) return Reply::error(404, QStringLiteral("No such facility in your network."));
        const ServerJson body = r.json();
        const std::string name = turnkeyText(body, "name");
        if (QString::fromStdString(name).trimmed().isEmpty())
          return Reply::error(400, QStringLiteral("The department's name is required."));
        // The code is optional and stored as an empty string when it was not sent; only the name
        // is required.
        f->departments.push_back(
            {{"id", ++demo->nextId}, {"name", name}, {"code", turnkeyText(body, "code")}});
        return Reply::success(nullptr, QStringLiteral("Department created."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/b2b/turnkey/proxy/:id/staff/hire/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        TurnkeyFacility* f = turnkeyFacility(*demo, p.at("id"));
        if (!f) return Reply::error(404, QStringLiteral("No such facility in your network."));
        const ServerJson body = r.json();
        const std::string first = turnkeyText(body, "first_name");
        const std::string phone = turnkeyText(body, "phone_number");
        if (QString::fromStdString(first).trimmed().isEmpty() ||
            QString::fromStdString(phone).trimmed().isEmpty())
          return Reply::error(400, QStringLiteral("The name and phone number are required."));
        // Trimming the joined name removes the space left over when there is no last name: "Amal"
        // alone is stored as "Amal", not "Amal ".
        const std::string name =
            QString::fromStdString(first + " " + turnkeyText(body, "last_name"))
                .trimmed()
                .toStdString();
        const QString roleValue = QString::fromStdString(turnkeyText(body, "role"));
        // The stored role code is upper case whatever the client sent, like the seeded ones:
        // "nurse" is kept as "NURSE". The role is not checked against a list, and a missing one
        // stays empty.
        const std::string role = roleValue.toUpper().toStdString();
        // "nurse" reads "Nurse" on the staff card.
        const std::string display =
            (roleValue.left(1).toUpper() + roleValue.mid(1).toLower()).toStdString();
        // The same id marks the staff row and feeds the password of the login returned below.
        const long long id = ++demo->nextId;
        f->staff.push_back(
            turnkeyStaff(id, name.c_str(), role.c_str(), display.c_str(), phone.c_str(), true));
        // Country code and phone are joined without a space, so "+967" and "733100400" give
        // "+967733100400". The staff row keeps the phone without the code.
        const std::string username = turnkeyText(body, "phone_code") + phone;
        return Reply::success({{"credentials", turnkeyLogin(name, role, username, id)}},
                              QStringLiteral("Staff hired."));
      });
}

}  // namespace hc::devserver
