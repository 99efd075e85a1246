// The development server's supervisor matrix (the partners area): the
// regional supervisor's key figures, team rows and three-level downline, and
// the hire of a sub-distributor answered with the new account's login.

#include "areas/areas.h"
#include "dev_server.h"

#include <QString>

#include <memory>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// The supervisor's whole state is one JSON tree and a counter. The matrix handler derives its rows
// from the tree and the hire handler appends to it, so a new member appears in the next matrix
// without further bookkeeping.
struct SupervisorDemo {
  ServerJson root;  // the supervisor; "children" is the downline
  // The first hire gets 8401, above the ids used in the seeded tree.
  long long nextId = 8400;
};

// Builds one node with the same keys at every level, which supervisorMatrix relies on when it
// reads them without a check. Direct sales are not passed in but set to a third of the team sales:
// 96000 gives 32000.
ServerJson supervisorAgent(long long id, const char* name, const char* phone, const char* territory,
                           double cut, double teamSales, double overrides, bool active = true,
                           ServerJson children = ServerJson::array()) {
  return {{"id", id},
          {"name", name},
          {"phone", phone},
          {"territory", territory},
          {"is_active", active},
          {"cut_percentage", cut},
          {"direct_sales", teamSales / 3},
          {"team_sales", teamSales},
          {"override_earnings", overrides},
          {"children", std::move(children)}};
}

// Builds the tree from the bottom up, because each node takes its finished children: the Amran
// pair goes under 8301, the Sana'a pair under 8210, and that under the root. In the seeded data a
// member's cut is always lower than that of the agent above, as in 30, 20, 15, 10 down the longest
// branch.
std::shared_ptr<SupervisorDemo> makeSupervisorDemo() {
  auto demo = std::make_shared<SupervisorDemo>();
  ServerJson amran = ServerJson::array(
      {supervisorAgent(8311, "Khaled Al-Haddad", "771300411", "Amran", 10, 42000, 0),
       supervisorAgent(8312, "Nabil Qaid", "771300412", "Raydah", 8, 9500, 0, false)});
  ServerJson sanaa = ServerJson::array(
      {supervisorAgent(8301, "Fatima Al-Ahdal", "771300401", "Sana'a - Old City", 15, 185000.5,
                       4200, true, std::move(amran)),
       supervisorAgent(8302, "Yousef Saleh", "771300402", "Sana'a - Ma'ain", 12, 64000, 0)});
  demo->root = supervisorAgent(
      8200, "Regional Supervisor", "771300400", "Sana'a", 30, 412500, 18350.75, true,
      ServerJson::array(
          {supervisorAgent(8210, "Ahmed Al-Maqtari", "771300410", "Sana'a", 20, 251000.5, 9800,
                           true, std::move(sanaa)),
           supervisorAgent(8220, "Mona Ba-Wazir", "771300420", "Aden", 18, 96000, 3150.25),
           supervisorAgent(8230, "Hassan Al-Qubati", "771300430", "Taiz", 20, 0, 0, false)}));
  return demo;
}

// Gives the field as plain text, so a form may send a number or a string: 12.5 and "12.5" read the
// same. A missing key, a null and a body that is no object give an empty string.
std::string supervisorText(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) return {};
  const ServerJson& v = body[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Walks the whole tree, the supervisor's own number included, and stops at the first match. The
// comparison is exact, so "771 300 411" does not match the stored "771300411". value() hands out a
// copy of the children, which is fine here because nothing is changed.
bool supervisorPhoneTaken(const ServerJson& node, const std::string& phone) {
  if (supervisorText(node, "phone") == phone) return true;
  for (const ServerJson& child : node.value("children", ServerJson::array())) {
    if (supervisorPhoneTaken(child, phone)) return true;
  }
  return false;
}

// Only the regional supervisor has a matrix.
bool isSupervisor(const DemoUser& user) {
  return user.role == QLatin1String("SUPERVISOR_DISTRIBUTOR");
}

// Both distributor roles hire sub-agents (the board's downline tab too).
bool mayHire(const DemoUser& user) {
  return isSupervisor(user) || user.role == QLatin1String("DISTRIBUTOR");
}

// Makes a flat row for each direct child of the root, inactive ones included; deeper agents appear
// only in "root_tree". The totals for clinics and doctors and the geography are fixed figures, so
// a hire does not move them.
ServerJson supervisorMatrix(const SupervisorDemo& demo) {
  ServerJson team = ServerJson::array();
  for (const ServerJson& agent : demo.root["children"]) {
    // The clinic count is derived from sales, one for each full 40000, and the cast drops the
    // fraction: 251000.5 gives 6 clinics and, halved, 3 partners, while 96000 gives 2 and 1.
    const long long clinics = static_cast<long long>(agent["team_sales"].get<double>() / 40000);
    team.push_back({{"id", agent["id"]},
                    {"name", agent["name"]},
                    {"phone", agent["phone"]},
                    {"territory", agent["territory"]},
                    {"is_active", agent["is_active"]},
                    {"commission_cut", agent["cut_percentage"]},
                    {"clinics_onboarded", clinics},
                    {"partners_onboarded", clinics / 2}});
  }
  return {{"kpis",
           {{"total_clinics_hospitals", 27},
            {"total_doctors_reached", 143},
            {"total_override_profit_yer", demo.root["override_earnings"]}}},
          {"geography", ServerJson::array({{{"governorate", "Sana'a"}, {"clinics", 14}},
                                           {{"governorate", "Aden"}, {"clinics", 9}}})},
          {"team_performance", std::move(team)},
          {"root_tree", demo.root}};
}

// Checks everything before it changes the tree, so a refused hire leaves no trace and uses up no
// id. The new member always goes directly under the root, and the trimmed phone doubles as the
// username, which is why it has to be unique in the tree.
Reply supervisorHire(SupervisorDemo& demo, const ServerJson& body) {
  const QString name = QString::fromStdString(supervisorText(body, "name")).trimmed();
  const QString phone = QString::fromStdString(supervisorText(body, "phone")).trimmed();
  if (name.isEmpty() || phone.isEmpty())
    return Reply::error(400, QStringLiteral("Name and phone are required."));
  // A taken phone is answered with HTTP 200 and a "status" of "error", unlike the other refusals,
  // so a client has to read the body and cannot go by the status code alone.
  if (supervisorPhoneTaken(demo.root, phone.toStdString()))
    return Reply::json(200, {{"status", "error"}, {"message", "Phone already registered."}});
  bool numeric = false;
  // An empty or non-numeric text clears the flag, so a missing cut is refused rather than read as
  // 0. The upper bound is exclusive: under the root's 30, a cut of 29.9 passes and 30 does not.
  const double cut =
      QString::fromStdString(supervisorText(body, "commission_cut")).trimmed().toDouble(&numeric);
  if (!numeric || cut < 0 || cut >= demo.root["cut_percentage"].get<double>())
    return Reply::error(400, QStringLiteral("The cut must be a number below your own cut."));
  const long long id = ++demo.nextId;
  // A governorate id of 3 becomes "Governorate 3"; without an id, or with null, the territory is
  // "Global".
  const std::string territory = body.contains("governorate_id") && !body["governorate_id"].is_null()
                                    ? "Governorate " + supervisorText(body, "governorate_id")
                                    : "Global";
  // Named strings keep the characters alive while supervisorAgent reads them through c_str(); the
  // JSON node then holds its own copies.
  const std::string nameText = name.toStdString();
  const std::string phoneText = phone.toStdString();
  demo.root["children"].push_back(
      supervisorAgent(id, nameText.c_str(), phoneText.c_str(), territory.c_str(), cut, 0, 0));
  // A demo login; a real server makes its own.
  return Reply::success({{"name", nameText},
                         {"role", "SUB_DISTRIBUTOR"},
                         {"username", phoneText},
                         {"password", "Sd-" + std::to_string(id * 7919 % 100000)}},
                        QStringLiteral("Team member onboarded."));
}

}  // namespace

void addPartnersSupervisorDemo(DevServer& server) {
  const std::shared_ptr<SupervisorDemo> demo = makeSupervisorDemo();
  using Params = DevServer::RouteParams;
  // The two routes differ in whom they admit: the matrix is for the supervisor alone, while a
  // plain distributor may also hire. Both test the role before doing any work.
  server.serveSignedIn("GET", QStringLiteral("/api/partners/supervisor/matrix/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser& user) {
                         if (!isSupervisor(user))
                           return Reply::error(403, QStringLiteral("Supervisor access only."));
                         return Reply::success(supervisorMatrix(*demo));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/supervisor/onboard-team/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
                         if (!mayHire(user))
                           return Reply::error(403, QStringLiteral("Distributor access only."));
                         return supervisorHire(*demo, r.json());
                       });
}

}  // namespace hc::devserver
