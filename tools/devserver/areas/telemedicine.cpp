// The development server's endpoints and demo records of video consultations (the
// telemedicine area).
//
// "telemedicine/session/<appointment id>/signal/": a POST keeps one signal
// ({"sdp_type", "payload"}) of the signed-in user; a GET answers, in order, the
// signals that the other users of that appointment posted since this user's
// last GET (each signal reaches each reader once). A call between the demo
// doctor and the demo patient thus meets here.

#include "areas/areas.h"
#include "dev_server.h"

#include <map>
#include <memory>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;
using Params = DevServer::RouteParams;

struct TelemedicineSignal {
  long long sender;
  ServerJson signal;
};

struct TelemedicineRoom {
  std::vector<TelemedicineSignal> sent;
  std::map<long long, std::size_t> delivered;  // reader -> signals already read
};

using TelemedicineRooms = std::map<QString, TelemedicineRoom>;

}  // namespace

void addTelemedicineDemo(DevServer& server) {
  const auto rooms = std::make_shared<TelemedicineRooms>();
  const QString path = QStringLiteral("/api/telemedicine/session/:id/signal/");

  server.serveSignedIn(
      "POST", path,
      [rooms](const ReceivedRequest& request, const Params& params, const DemoUser& user) {
        const ServerJson body = request.json();
        const std::string type =
            body.is_object() && body.contains("sdp_type") && body["sdp_type"].is_string()
                ? body["sdp_type"].get<std::string>()
                : std::string();
        if (type != "offer" && type != "answer" && type != "ice_candidate")
          return Reply::error(400, QStringLiteral("Unknown signal type."));
        if (!body.contains("payload") || !body["payload"].is_object())
          return Reply::error(400, QStringLiteral("A signal needs a payload."));
        auto& room = (*rooms)[params.at(QStringLiteral("id"))];
        room.sent.push_back({user.id, {{"sdp_type", type}, {"payload", body["payload"]}}});
        return Reply::success(nullptr, QStringLiteral("Signal stored."));
      });

  server.serveSignedIn("GET", path,
                       [rooms](const ReceivedRequest&, const Params& params, const DemoUser& user) {
                         auto& room = (*rooms)[params.at(QStringLiteral("id"))];
                         ServerJson list = ServerJson::array();
                         std::size_t& from = room.delivered[user.id];
                         for (; from < room.sent.size(); ++from) {
                           if (room.sent[from].sender != user.id)
                             list.push_back(room.sent[from].signal);
                         }
                         return Reply::success(list);
                       });
}

}  // namespace hc::devserver
