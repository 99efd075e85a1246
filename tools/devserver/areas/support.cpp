// The development server's helpdesk: each demo user's support tickets and
// their threads ("support/tickets/", "support/tickets/:id/"), with staff
// replies on the demo tickets. New tickets and messages arrive as multipart
// forms, or as JSON when the outbox pushes a write queued without files.
// A ticket needs a description ("Subject and description are
// required."); a message needs text or a file ("Message cannot be empty.").

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>
#include <QTimeZone>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;
using Params = DevServer::RouteParams;

// One ticket with its thread. The list handler sends only the ticket object, so the messages are
// kept beside it and not inside it; they go out only when a single ticket is opened.
struct SupportTicketRecord {
  ServerJson ticket;
  std::vector<ServerJson> messages;
};

// The state shared by the four handlers, held in memory only. Both counters run across all users,
// so no two tickets or messages in one desk share an id, whoever owns them.
struct SupportDesk {
  long long nextTicketId = 500;
  long long nextMessageId = 9000;
  // Per demo user, in the order the list shows them (newest first).
  std::map<long long, std::vector<SupportTicketRecord>> tickets;
};

// The UTC time spec makes the ISO text end in "Z", the same form supportDaysAgo gives, so demo and
// new entries carry comparable timestamps.
std::string supportNow() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// Gives a fixed quarter past the hour, marked as UTC: if today is 10 March, (1, 9) gives 9 March
// at 09:15. The hour must be 0 to 23, or the QTime is invalid.
std::string supportDaysAgo(int days, int hour) {
  const QDateTime at(QDate::currentDate().addDays(-days), QTime(hour, 15), Qt::UTC);
  return at.toString(Qt::ISODate).toStdString();
}

ServerJson supportMessage(long long id, const std::string& sender, const std::string& text,
                          bool staff, const std::string& at) {
  return {{"id", id},
          {"sender_name", sender},
          {"message", text},
          {"is_staff_reply", staff},
          {"created_at", at}};
}

// The demo tickets of a user who has none yet.
std::vector<SupportTicketRecord>& supportTicketsOf(SupportDesk& desk, const DemoUser& user) {
  // The map entry itself records that a user has been seeded: try_emplace inserts only on the
  // first call, and later calls return the stored list with its new tickets and replies. The
  // returned reference stays valid when other users are added, because std::map does not move its
  // elements.
  auto [it, inserted] = desk.tickets.try_emplace(user.id);
  if (!inserted) return it->second;
  const std::string name = user.profile.value("full_name", std::string("User"));
  // Each call takes the next ticket id, so the order of the calls below fixes the ids. The first
  // user seeded gets 500 for the printer, 501 for the sync and 502 for the login ticket, with
  // messages 9000 to 9004.
  auto ticket = [&](const char* subject, const char* status, const char* priority,
                    const char* category, int days) {
    return ServerJson{{"id", desk.nextTicketId++},
                      {"subject", subject},
                      {"status", status},
                      {"priority", priority},
                      {"category", category},
                      {"opened_by_name", name},
                      {"created_at", supportDaysAgo(days, 9)}};
  };
  SupportTicketRecord printer{
      ticket("Receipt printer prints blank slips", "open", "high", "billing", 1), {}};
  printer.messages = {
      supportMessage(desk.nextMessageId++, name,
                     "The thermal printer at the front desk prints empty receipts since this "
                     "morning.",
                     false, supportDaysAgo(1, 9)),
      supportMessage(desk.nextMessageId++, "Support Engineer",
                     "Thank you. Please check that the paper roll faces outwards and send us a "
                     "photo of the printer's self-test page.",
                     true, supportDaysAgo(1, 10)),
  };
  SupportTicketRecord sync{ticket("Lab results not syncing", "open", "urgent", "emr", 2), {}};
  sync.messages = {
      supportMessage(desk.nextMessageId++, name,
                     "Results entered offline do not show on the server.", false,
                     supportDaysAgo(2, 9)),
  };
  SupportTicketRecord login{
      ticket("Password reset for a nurse account", "resolved", "medium", "technical", 6), {}};
  login.messages = {
      supportMessage(desk.nextMessageId++, name, "A nurse cannot sign in after the reset.", false,
                     supportDaysAgo(6, 9)),
      supportMessage(desk.nextMessageId++, "Support Engineer",
                     "The account was unlocked; the nurse can sign in with the new password.", true,
                     supportDaysAgo(6, 11)),
  };
  // One, two and six days old, in that order, which keeps the newest-first rule of the list.
  it->second = {std::move(printer), std::move(sync), std::move(login)};
  return it->second;
}

// The fields of a multipart body (text parts only) or of a JSON body.
std::map<std::string, std::string> supportFields(const ReceivedRequest& request) {
  std::map<std::string, std::string> fields;
  const ServerJson body = request.json();
  if (body.is_object()) {
    for (const auto& [key, value] : body.items()) {
      // Values that are not strings are dropped, so a numeric "priority" counts as absent and a
      // new ticket then gets the default.
      if (value.is_string()) fields[key] = value.get<std::string>();
    }
    return fields;
  }
  const QByteArray& raw = request.body;
  qsizetype at = 0;
  while ((at = raw.indexOf("Content-Disposition: form-data; name=\"", at)) >= 0) {
    // 38 is the length of the search text above, so the position now stands on the first character
    // of the field name. Change both together.
    at += 38;
    const qsizetype nameEnd = raw.indexOf('"', at);
    if (nameEnd < 0) break;
    const std::string name = raw.mid(at, nameEnd - at).toStdString();
    const qsizetype lineEnd = raw.indexOf("\r\n", nameEnd);
    // Only the rest of the header line after the name is examined, so the word "filename=" inside
    // a part's text does not turn it into a file.
    const bool isFile = raw.mid(nameEnd, lineEnd - nameEnd).contains("filename=");
    const qsizetype from = raw.indexOf("\r\n\r\n", nameEnd);
    if (from < 0) break;
    const qsizetype end = raw.indexOf("\r\n--", from + 4);
    // The value starts after the four bytes of the blank line and ends before the line break that
    // leads the next boundary. With the blank line at 100 and the boundary break at 109, it is the
    // 5 bytes from 104. If no boundary follows, -1 takes everything that is left.
    const QByteArray value = raw.mid(from + 4, end < 0 ? -1 : end - from - 4);
    // File contents are not kept; a file part leaves only a marker such as "file:attachment",
    // which is enough for the handlers, as they test just whether the key exists.
    fields[name] = isFile ? std::string("file:") + name : value.toStdString();
    at = from;
  }
  return fields;
}

// A missing field and an empty one both come back as an empty string. Where the difference
// matters, as for files, callers use count() instead.
std::string supportField(const std::map<std::string, std::string>& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

// Compares ids as text, so a path id that is not a number simply finds nothing. The pointer refers
// into the vector and must not be kept across an insertion of a new ticket.
SupportTicketRecord* supportFind(std::vector<SupportTicketRecord>& tickets, const QString& id) {
  for (SupportTicketRecord& record : tickets) {
    if (QString::number(record.ticket.value("id", 0LL)) == id) return &record;
  }
  return nullptr;
}

}  // namespace

void addSupportDemo(DevServer& server) {
  // Each handler captures a copy of this pointer, so the desk lives as long as any of them and all
  // four see the same tickets.
  const auto desk = std::make_shared<SupportDesk>();

  server.serveSignedIn("GET", QStringLiteral("/api/support/tickets/"),
                       [desk](const ReceivedRequest&, const Params&, const DemoUser& user) {
                         ServerJson list = ServerJson::array();
                         for (const SupportTicketRecord& r : supportTicketsOf(*desk, user))
                           list.push_back(r.ticket);
                         return Reply::success(list);
                       });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/support/tickets/"),
      [desk](const ReceivedRequest& request, const Params&, const DemoUser& user) {
        const auto fields = supportFields(request);
        const std::string subject = supportField(fields, "subject");
        const std::string body = supportField(fields, "body");
        // Trimming makes a description of blanks count as empty. The check comes before any id is
        // taken, so a refused request changes nothing in the desk.
        if (QString::fromStdString(body).trimmed().isEmpty())
          return Reply::error(400, QStringLiteral("Subject and description are required."));
        // Seeds the demo tickets before the new id is drawn: a first user who posts before ever
        // listing gets ticket 503, placed above 500 to 502.
        auto& tickets = supportTicketsOf(*desk, user);
        const std::string name = user.profile.value("full_name", std::string("User"));
        const std::string category = supportField(fields, "category");
        const std::string priority = supportField(fields, "priority");
        // Empty and missing choices get the same defaults, "medium" and "general"; other values
        // are stored as sent, without a check against a list.
        SupportTicketRecord record{{{"id", desk->nextTicketId++},
                                    {"subject", subject},
                                    {"status", "open"},
                                    {"priority", priority.empty() ? "medium" : priority},
                                    {"category", category.empty() ? "general" : category},
                                    {"opened_by_name", name},
                                    {"created_at", supportNow()}},
                                   {}};
        ServerJson first = supportMessage(desk->nextMessageId++, name, body, false, supportNow());
        // The uploaded file is not stored, so the message carries a fixed placeholder address
        // whatever was sent.
        if (fields.count("attachment"))
          first["attachment"] = "https://files.example.org/support/attachment.pdf";
        record.messages.push_back(first);
        // Inserting at the front keeps the list newest first. The record is copied in, so it can
        // still be used for the reply below.
        tickets.insert(tickets.begin(), record);
        return Reply::success(record.ticket, QStringLiteral("Ticket created."));
      });

  server.serveSignedIn(
      "GET", QStringLiteral("/api/support/tickets/:id/"),
      [desk](const ReceivedRequest&, const Params& params, const DemoUser& user) {
        // The search covers only the signed-in user's own tickets, so another user's id gives 404.
        // It also seeds the demo tickets, so one can be opened without listing them first.
        SupportTicketRecord* record =
            supportFind(supportTicketsOf(*desk, user), params.at(QStringLiteral("id")));
        if (!record) return Reply::error(404, QStringLiteral("Ticket not found."));
        ServerJson messages = ServerJson::array();
        for (const ServerJson& m : record->messages) messages.push_back(m);
        return Reply::success({{"ticket", record->ticket}, {"messages", messages}});
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/support/tickets/:id/"),
      [desk](const ReceivedRequest& request, const Params& params, const DemoUser& user) {
        // The ticket is looked up before the body is read, so an unknown id answers 404 even when
        // the message is empty too.
        SupportTicketRecord* record =
            supportFind(supportTicketsOf(*desk, user), params.at(QStringLiteral("id")));
        if (!record) return Reply::error(404, QStringLiteral("Ticket not found."));
        const auto fields = supportFields(request);
        const std::string body = supportField(fields, "body");
        const bool screenshot = fields.count("screenshot") > 0;
        const bool attachment = fields.count("attachment") > 0;
        // Blank text is accepted when a file came with it; the message is then stored with its
        // text as sent.
        if (QString::fromStdString(body).trimmed().isEmpty() && !screenshot && !attachment)
          return Reply::error(400, QStringLiteral("Message cannot be empty."));
        const std::string name = user.profile.value("full_name", std::string("User"));
        ServerJson message = supportMessage(desk->nextMessageId++, name, body, false, supportNow());
        if (screenshot) message["screenshot"] = "https://files.example.org/support/screenshot.png";
        if (attachment) message["attachment"] = "https://files.example.org/support/attachment.pdf";
        // The record points into the desk, so this change and the new status show in the next GET
        // of the ticket, and the status in the list as well.
        record->messages.push_back(message);
        // A reply reopens a resolved ticket.
        record->ticket["status"] = "open";
        return Reply::success(message, QStringLiteral("Message sent."));
      });
}

}  // namespace hc::devserver
