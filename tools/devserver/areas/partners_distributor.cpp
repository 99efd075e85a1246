// The development server's distributor command board (the partners area): the
// distributor's dashboard (agreement, onboarded clinics and suppliers, payout
// ledger and money figures), the downline tree and the management of its
// agents, the toggles of onboarded clinics and suppliers, the onboarding
// forms and the payout claims.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDate>
#include <QString>

#include <memory>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// One instance is the whole state behind the distributor routes: makeDistributorDemo fills it, and
// the handlers read and change it in place, so a toggle or an onboarding shows up in the next
// dashboard answer. The money fields are plain totals; gross, pending and available balance are
// not stored but worked out by distributorDashboard on each request. It lives in memory only, so a
// restart brings the seeded rows back.
struct DistributorDemo {
  ServerJson agreement;
  ServerJson clinics = ServerJson::array();
  ServerJson suppliers = ServerJson::array();
  ServerJson ledger = ServerJson::array();  // newest first
  ServerJson tree;
  double saasComm = 184500;
  double posComm = 26250.5;
  double supComm = 61300;
  double withdrawn = 95000;
  // Raised before use, so the first new row gets 8101. Suppliers, clinics and payout claims draw
  // from this one counter, which starts above the seeded ids so that a new row cannot clash with
  // them.
  long long nextId = 8100;
};

// Reads a field as text whatever its JSON type: a string comes back without quotes, the number
// 7001 becomes "7001" and true becomes "true". A body that is no object, a missing key and a null
// all give an empty string, so callers need a single empty() test. The contains() check must come
// first, because operator[] on a const JSON object requires the key to exist.
std::string distributorText(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) return {};
  const ServerJson& v = body[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Counts back from today's local date and gives yyyy-MM-dd, so the seeded ledger keeps its ages of
// 2, 19 and 47 days whenever the server is started.
std::string distributorDaysAgo(int days) {
  return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString();
}

// Builds one tree node. A leaf still gets an empty "children" array, so a reader of the tree finds
// the same keys at every level.
ServerJson distributorAgent(long long id, const char* name, double cut, bool active,
                            ServerJson children = ServerJson::array()) {
  return {{"id", id},
          {"name", name},
          {"commission_cut", cut},
          {"is_active", active},
          {"children", std::move(children)}};
}

// Seeds rows that differ in their states: qualified and unqualified clinics, an inactive clinic
// without a subdomain, and claims that are pending, approved and rejected. The shared pointer lets
// the route handlers own the state together after the registering function has returned.
std::shared_ptr<DistributorDemo> makeDistributorDemo() {
  auto demo = std::make_shared<DistributorDemo>();
  // The withdrawn total is copied into the agreement here. Code that later changes demo->withdrawn
  // must set "total_withdrawn" as well, or the dashboard would show one figure and calculate with
  // another.
  demo->agreement = {{"saas_commission_percent", 15},
                     {"supplier_commission_percent", 2.5},
                     {"pos_commission_percent", 1},
                     {"total_withdrawn", demo->withdrawn},
                     {"is_active", true}};
  demo->clinics = ServerJson::array({
      {{"id", 7001},
       {"name", "مستشفى السلام التخصصي"},
       {"phone", "777 210 330"},
       {"facility_type", "hospital"},
       {"patient_count", 1840},
       {"pos_days", 96},
       {"is_qualified", true},
       {"progress", 100},
       {"is_active", true},
       {"subdomain", "alsalam"}},
      {{"id", 7002},
       {"name", "Al-Noor Family Clinic"},
       {"phone", "733 440 118"},
       {"facility_type", "clinic"},
       {"patient_count", 212},
       {"pos_days", 41},
       {"is_qualified", false},
       {"progress", 68.5},
       {"is_active", true},
       {"subdomain", "alnoor"}},
      {{"id", 7003},
       {"name", "عيادة الأمل للأسنان"},
       {"phone", "771 009 552"},
       {"facility_type", "clinic"},
       {"patient_count", 37},
       {"pos_days", 9},
       {"is_qualified", false},
       {"progress", 15},
       {"is_active", false},
       {"subdomain", ""}},
  });
  demo->suppliers = ServerJson::array({
      {{"id", 310},
       {"name", "Saba Pharma Distribution"},
       {"contact_person", "Ali Al-Hamdani"},
       {"phone", "777 300 310"},
       {"is_active", true}},
      {{"id", 311},
       {"name", "شركة اليمن للمستلزمات الطبية"},
       {"contact_person", "سارة محمد"},
       {"phone", "733 311 000"},
       {"is_active", true}},
  });
  demo->ledger = ServerJson::array({
      {{"id", 3},
       {"amount", 20000},
       {"currency", "YER"},
       {"date", distributorDaysAgo(2)},
       {"status", "pending"},
       {"justification", "CAC Bank 0012-44"}},
      {{"id", 2},
       {"amount", 55000},
       {"currency", "YER"},
       {"date", distributorDaysAgo(19)},
       {"status", "Approved"},
       {"justification", "Kuraimi 7781"}},
      {{"id", 1},
       {"amount", 40000},
       {"currency", "YER"},
       {"date", distributorDaysAgo(47)},
       {"status", "rejected"},
       {"justification", "Missing bank details"}},
  });
  // The root, id 1, stands for the distributor and the agents hang below it: 41 with its own child
  // 57, and 42 beside it. ServerJson::array is spelled out because a bare brace list around a
  // single node need not become a one-element array.
  demo->tree = distributorAgent(
      1, "You", 0, true,
      ServerJson::array(
          {distributorAgent(41, "Hodeidah Sub-Agent", 22.5, true,
                            ServerJson::array({distributorAgent(57, "Zabid Agent", 10, true)})),
           distributorAgent(42, "Taiz Sub-Agent", 18, false)}));
  return demo;
}

// Adds up the claims that still wait for a decision. The status must be exactly "pending" in lower
// case; with the seeded ledger only the 20000 row counts, so the result is 20000.
double distributorPending(const DistributorDemo& demo) {
  double pending = 0;
  for (const ServerJson& row : demo.ledger) {
    if (row.value("status", "") == "pending") pending += row.value("amount", 0.0);
  }
  return pending;
}

// Computes the figures afresh from the current state, which is why no handler has to keep a
// balance up to date. With the seeded data gross is 184500 + 26250.5 + 61300 = 272050.5, and the
// available balance is 272050.5 - 95000 - 20000 = 157050.5. Pending claims are taken off at once,
// so the same money cannot be claimed twice.
ServerJson distributorDashboard(const DistributorDemo& demo) {
  const double gross = demo.saasComm + demo.posComm + demo.supComm;
  const double pending = distributorPending(demo);
  return {
      {"agreement", demo.agreement},     {"clinics_data", demo.clinics},
      {"my_suppliers", demo.suppliers},  {"payouts_ledger", demo.ledger},
      {"saas_comm", demo.saasComm},      {"pos_comm", demo.posComm},
      {"sup_comm", demo.supComm},        {"gross_commission", gross},
      {"pending_payout_total", pending}, {"available_balance", gross - demo.withdrawn - pending}};
}

// Searches depth first, a node before its children; id 57 is reached by way of 1 and 41. The
// result points into the tree itself, so a caller can edit the agent in place, but it must not be
// kept across a change to a "children" array. The root can be returned too, and the caller has to
// rule it out where that matters.
ServerJson* distributorAgentById(ServerJson& node, long long id) {
  if (node.value("id", 0LL) == id) return &node;
  // Checked before the loop because operator[] on a non-const object would add a null "children"
  // entry to a node that lacks one.
  if (!node.contains("children")) return nullptr;
  for (ServerJson& child : node["children"]) {
    if (ServerJson* found = distributorAgentById(child, id)) return found;
  }
  return nullptr;
}

// Flips the row in the list it was handed, so the change lasts for later requests. Sending the
// same request twice restores the first state. Ids are compared as text, so the route parameter
// needs no parsing and one that is not a number ends in the 404.
Reply distributorToggle(ServerJson& rows, const QString& id) {
  for (ServerJson& row : rows) {
    if (QString::fromStdString(distributorText(row, "id")) == id) {
      // A row without the flag counts as active, so its first toggle switches it off.
      row["is_active"] = !row.value("is_active", true);
      return Reply::success(nullptr, QStringLiteral("Status updated."));
    }
  }
  return Reply::error(404, QStringLiteral("Not in your network."));
}

}  // namespace

void addPartnersDistributorDemo(DevServer& server) {
  // Each handler captures this pointer by value, which keeps the state alive for as long as a
  // handler exists and makes them all work on the same data.
  const std::shared_ptr<DistributorDemo> demo = makeDistributorDemo();
  using Params = DevServer::RouteParams;

  server.serveSignedIn("GET", QStringLiteral("/api/partners/distributor/dashboard/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(distributorDashboard(*demo));
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/franchise/endless-tree/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->tree);
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/partners/franchise/endless-manage/:id/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        ServerJson* agent = distributorAgentById(demo->tree, p.at("id").toLongLong());
        // The root is the distributor, not a member of the downline, so its own id is answered
        // like an unknown one. This keeps a distributor from switching off itself or setting its
        // own cut.
        if (!agent || agent == &demo->tree)
          return Reply::error(404, QStringLiteral("No such agent in your downline."));
        const ServerJson body = r.json();
        const std::string action = distributorText(body, "action");
        if (action == "toggle") {
          (*agent)["is_active"] = !agent->value("is_active", true);
          return Reply::success(nullptr, QStringLiteral("Agent status updated."));
        }
        if (action == "update_cut") {
          // The default of -1 lies outside the range, so a request without "commission_cut" is
          // refused by the check below instead of setting the cut to 0. Both ends are allowed: 0
          // and 50 pass, 50.5 does not.
          const double cut = body.value("commission_cut", -1.0);
          if (cut < 0 || cut > 50)
            return Reply::error(400, QStringLiteral("The cut must lie between 0 and 50 %."));
          (*agent)["commission_cut"] = cut;
          return Reply::success(nullptr, QStringLiteral("Commission cut updated."));
        }
        return Reply::error(400, QStringLiteral("Unknown action."));
      });
  server.serveSignedIn("POST",
                       QStringLiteral("/api/partners/distributor/ajax/toggle-supplier/:id/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         return distributorToggle(demo->suppliers, p.at("id"));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/distributor/ajax/toggle-clinic/:id/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         return distributorToggle(demo->clinics, p.at("id"));
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/partners/distributor/onboard-supplier/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
        const ServerJson body = r.json();
        const std::string name = distributorText(body, "name");
        const std::string phone = distributorText(body, "phone");
        if (name.empty() || phone.empty())
          return Reply::error(400, QStringLiteral("The supplier's name and phone are required."));
        // Taken only after the checks, so a refused form uses up no id. The same number goes into
        // the row and into the password of the answer.
        const long long id = ++demo->nextId;
        demo->suppliers.push_back({{"id", id},
                                   {"name", name},
                                   {"contact_person", distributorText(body, "contact_person")},
                                   {"phone", phone},
                                   {"is_active", true}});
        // The username is the phone without its spaces, so "777 300 310" becomes "777300310",
        // while the stored row keeps the phone as it was entered.
        return Reply::success(
            nullptr, QStringLiteral("Supplier onboarded.\nUsername: %1\nPassword: Sup-%2x7")
                         .arg(QString::fromStdString(phone).remove(u' '))
                         .arg(id));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/partners/distributor/onboard-clinic/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
        const ServerJson body = r.json();
        const std::string name = distributorText(body, "name");
        const std::string phone = distributorText(body, "phone");
        if (name.empty() || phone.empty())
          return Reply::error(400, QStringLiteral("Facility Name and Phone are required."));
        const long long id = ++demo->nextId;
        // Anything other than exactly "hospital", a missing type included, is stored as "clinic",
        // so the list holds just these two values.
        const std::string type =
            distributorText(body, "facility_type") == "hospital" ? "hospital" : "clinic";
        // A new facility starts active but unqualified, with zero patients, point-of-sale days and
        // progress.
        demo->clinics.push_back({{"id", id},
                                 {"name", name},
                                 {"phone", phone},
                                 {"facility_type", type},
                                 {"patient_count", 0},
                                 {"pos_days", 0},
                                 {"is_qualified", false},
                                 {"progress", 0},
                                 {"is_active", true},
                                 {"subdomain", distributorText(body, "subdomain")}});
        const QString login = QString::fromStdString(phone).remove(u' ');
        // A supervisor's provision answers with the facility administrator's
        // login on a "User:" and a "Pass:" line, which its screen reads into
        // the credentials dialog.
        if (user.role == QLatin1String("SUPERVISOR_DISTRIBUTOR")) {
          return Reply::success(
              nullptr,
              QStringLiteral("Facility provisioned.\nUser: %1\nPass: Adm-%2k5").arg(login).arg(id));
        }
        QString message =
            QStringLiteral("Facility onboarded.\nDoctor Username: %1\nPassword: Doc-%2q4")
                .arg(login)
                .arg(id);
        // The reception account is optional. Its lines are added only when a username was sent,
        // and the answer refers to the entered password without repeating it.
        const std::string reception = distributorText(body, "rec_username");
        if (!reception.empty()) {
          message += QStringLiteral("\nReception Username: %1\nPassword: (as entered)")
                         .arg(QString::fromStdString(reception));
        }
        return Reply::success(nullptr, message);
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/partners/distributor/ajax/request-payout/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
        const ServerJson body = r.json();
        const double amount = body.value("amount", 0.0);
        // The limit comes from the same calculation that the dashboard shows, so the client and
        // this check agree. A missing amount reads as 0 and is refused; a claim for the exact
        // balance passes and leaves 0.
        const ServerJson dashboard = distributorDashboard(*demo);
        if (amount <= 0 || amount > dashboard["available_balance"].get<double>())
          return Reply::error(400, QStringLiteral("The amount exceeds your available balance."));
        // Inserting at the front keeps the ledger newest first. The type name before the braces
        // matters: a bare list could select the insert overload that adds each key and value pair
        // as a row of its own. Being "pending", the claim lowers the next balance by itself: 50000
        // takes 157050.5 down to 107050.5.
        demo->ledger.insert(demo->ledger.begin(),
                            ServerJson{{"id", ++demo->nextId},
                                       {"amount", amount},
                                       {"currency", "YER"},
                                       {"date", distributorDaysAgo(0)},
                                       {"status", "pending"},
                                       {"justification", distributorText(body, "justification")}});
        return Reply::success(nullptr, QStringLiteral("Payout claim received."));
      });
}

}  // namespace hc::devserver
