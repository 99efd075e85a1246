// Outside JSON through the one bounded parse, and whole requests through the
// local hub's handler: neither may crash, hang or let nesting past the bound
// through, and every request gets an answer of the hub's own.
//
// Input: a first byte of choices (bit 0: send today's token; bits 1-2: the
// method; bits 3-4: the path), then the body. The same bytes are also parsed
// on their own.

#include "core/app_logger.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/hub/lan_hub.h"
#include "core/hub/local_hub_token.h"
#include "core/json.h"
#include "core/network/error_kinds.h"
#include "core/storage/json_box.h"
#include "store/zorel.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using hc::Json;

int depthOf(const Json& value) {
  int deepest = 0;
  if (value.is_array() || value.is_object()) {
    for (const Json& item : value) deepest = std::max(deepest, depthOf(item));
    return deepest + 1;
  }
  return 0;
}

void checkParse(std::string_view text) {
  const std::optional<Json> parsed = hc::tryParseJson(text);
  bool threw = false;
  try {
    hc::parseJson(text);
  } catch (const hc::FormatError&) {
    threw = true;
  }
  if (threw == parsed.has_value()) __builtin_trap();  // the two parses disagree
  if (!parsed) return;
  if (depthOf(*parsed) > hc::kMaxJsonDepth) __builtin_trap();
  // What was read prints and reads back the same.
  const std::optional<Json> again = hc::tryParseJson(hc::dumpCompact(*parsed));
  if (!again || *again != *parsed) __builtin_trap();
  (void)hc::textForm(*parsed);
  (void)hc::extractApiErrorMessage(*parsed);
}

const QString kSigningKey = QStringLiteral("fuzz-signing-key");

struct Hub {
  Hub() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("json-hub-fuzzer-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    zorel.setLogSink(nullptr);
    zorel.init(folder);
    hc::LanHubOptions options;
    options.signingKey = [] { return kSigningKey; };
    options.openBox = [this](const QString& name) {
      return hc::JsonBox(zorel.openBox(name.toStdString()));
    };
    hub = std::make_unique<hc::LanHub>(options);
  }
  hc::store::Zorel zorel;
  std::unique_ptr<hc::LanHub> hub;
  int requests = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  hc::appLogger().setConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkParse(bytes);
  if (size == 0) return 0;

  static Hub hub;
  const std::uint8_t choices = data[0];
  hc::HubRequest request;
  static const char* const methods[] = {"GET", "POST", "OPTIONS", "PUT"};
  static const char* const paths[] = {hc::kHubQueuePath, hc::kHubPeerMutatePath, "/api/other", "/"};
  request.method = methods[(choices >> 1) & 3];
  request.path = QString::fromLatin1(paths[(choices >> 3) & 3]);
  if (choices & 1) {
    request.headers.emplace_back(hc::kHubTokenHeader,
                                 hc::localHubToken(hc::appClock().now(), kSigningKey).toLatin1());
  }
  request.body =
      QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  const hc::HubResponse response = hub.hub->handleRequest(request);
  static const int known[] = {200, 400, 401, 404, 500};
  if (std::find(std::begin(known), std::end(known), response.status) == std::end(known))
    __builtin_trap();
  if (response.body && !response.body->is_object()) __builtin_trap();
  // Keep the boxes small over a long run.
  if (++hub.requests % 1000 == 0) {
    for (const char* box : {"patients_ssot", "appointments_ssot", "prescriptions_ssot", "beds_ssot",
                            "wards_ssot", "doctors_ssot"}) {
      hub.zorel.deleteBoxFromDisk(box);
    }
  }
  return 0;
}
