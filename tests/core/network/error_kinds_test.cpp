/*
 * Checks how a failed request becomes an error kind and a text for the user, and how a reply
 * envelope is unpacked into status, message and typed data. Most tests walk a table of inputs
 * beside their expected results, so a changed rule shows up as a failing row. Failures are handed
 * over either as a client error or wrapped in an exception pointer, and several rows go both ways,
 * which must agree. Where a call takes a bool beside the failure, true asks for Arabic and false
 * for English.
 */
#include "core/network/error_kinds.h"
#include "core/errors.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// A failure that did get a reply. The default null body holds no message, so the fixed text for
// the status has to appear.
ApiClientError badResponse(int status, Json body = nullptr) {
  return ApiClientError(ClientFailureKind::badResponse, "GET", QStringLiteral("x/"), status,
                        std::move(body));
}

// Deduces the argument's own type, so the pointer holds a SocketError or an int as such. An object
// passed through a reference to its base would be copied as the base alone, and classification by
// type would go wrong.
std::exception_ptr ptr(const auto& e) {
  return std::make_exception_ptr(e);
}

TEST(HttpStatusMessage, KindAndMessagePerStatus) {
  struct Case {
    int status;
    ErrorType type;
    const char* english;  // without a server message
    // False where the fixed text wins over the body: a 429 carrying "From server" still shows "Too
    // many requests", while a 404 carrying it shows "From server".
    bool usesServerMessage;
  };
  // The server kind is tied to certain codes, not to the whole 5xx range: 503 is server, but 501
  // falls to unknown and gets the general text with its code filled in, as 418 does.
  const Case cases[] = {
      {301, ErrorType::redirect,
       "Request was redirected unexpectedly. Please verify endpoint routing.", false},
      {302, ErrorType::redirect,
       "Request was redirected unexpectedly. Please verify endpoint routing.", false},
      {307, ErrorType::redirect,
       "Request was redirected unexpectedly. Please verify endpoint routing.", false},
      {308, ErrorType::redirect,
       "Request was redirected unexpectedly. Please verify endpoint routing.", false},
      {400, ErrorType::validation, "Invalid request data. Please verify your inputs.", true},
      {401, ErrorType::unauthorized, "Your session has expired. Please sign in again.", true},
      {403, ErrorType::forbidden, "You do not have permission to perform this action.", true},
      {404, ErrorType::notFound, "The requested record or resource was not found.", true},
      {409, ErrorType::conflict, "A conflict occurred with an existing record.", true},
      {422, ErrorType::validation, "Validation failed. Please check the entered parameters.", true},
      {429, ErrorType::server, "Too many requests. Please wait a moment before retrying.", false},
      {500, ErrorType::server,
       "Temporary cloud server error. Our engineering team has been notified.", true},
      {502, ErrorType::server,
       "Temporary cloud server error. Our engineering team has been notified.", true},
      {503, ErrorType::server,
       "Temporary cloud server error. Our engineering team has been notified.", true},
      {504, ErrorType::server,
       "Temporary cloud server error. Our engineering team has been notified.", true},
      {418, ErrorType::unknown, "An error occurred while processing request (Code: 418).", true},
      {501, ErrorType::unknown, "An error occurred while processing request (Code: 501).", true},
  };
  for (const auto& c : cases) {
    const AppError plain = httpStatusMessage(badResponse(c.status), false);
    EXPECT_EQ(plain, AppError(c.type, QString::fromUtf8(c.english))) << c.status;
    const AppError withMessage =
        httpStatusMessage(badResponse(c.status, Json{{"message", "From server"}}), false);
    // A message in the body may change the text but not the kind.
    EXPECT_EQ(withMessage.type(), c.type) << c.status;
    EXPECT_EQ(withMessage.message(),
              c.usesServerMessage ? QStringLiteral("From server") : QString::fromUtf8(c.english))
        << c.status;
    // The same failure through the exception pointer: 429 and 503 count, and so do 418 and 501,
    // while 401 and 409 do not.
    EXPECT_EQ(isServerOrUnknownError(ptr(badResponse(c.status))),
              c.type == ErrorType::server || c.type == ErrorType::unknown)
        << c.status;
  }
  // Arabic texts, with the code filled in.
  EXPECT_EQ(httpStatusMessage(badResponse(401), true).message(),
            QStringLiteral("انتهت صلاحية الجلسة. يرجى تسجيل الدخول مجدداً."));
  EXPECT_EQ(httpStatusMessage(badResponse(418), true).message(),
            QStringLiteral("حدث خطأ أثناء معالجة الطلب (رمز: 418)."));
  EXPECT_EQ(httpStatusMessage(badResponse(429), true).message(),
            QStringLiteral("تم تجاوز الحد المسموح من الطلبات. يرجى الانتظار دقيقة."));
}

TEST(HttpStatusMessage, EdgeCasesOfServerBodies) {
  // The field's key loses its underscore and goes in front of the first entry, so "phone_number"
  // gives "phone number: Enter a valid number." and the second entry "x" is dropped.
  EXPECT_EQ(httpStatusMessage(
                badResponse(400, Json::parse(R"({"phone_number":["Enter a valid number.","x"]})")),
                false),
            AppError(ErrorType::validation, QStringLiteral("phone number: Enter a valid number.")));
  // These errors belong to no single field, so no key is put in front.
  EXPECT_EQ(
      httpStatusMessage(
          badResponse(400, Json::parse(R"({"non_field_errors":["Passwords differ."]})")), false)
          .message(),
      QStringLiteral("Passwords differ."));
  // Json(...) makes a JSON string holding the markup here; it does not parse it. Such a page must
  // not reach the user, so the fixed text appears although a 502 otherwise takes the server's
  // message.
  EXPECT_EQ(
      httpStatusMessage(badResponse(502, Json("<!DOCTYPE html><html>Bad gateway</html>")), false),
      AppError(
          ErrorType::server,
          QStringLiteral("Temporary cloud server error. Our engineering team has been notified.")));
}

// A blank or null value does not end the search: a "message" of three spaces is passed over and
// "detail" gives "d". A number becomes text under "error" but is ignored under an unknown key, so
// {"error":7} gives "7" and {"count":3} gives nothing.
TEST(ExtractApiErrorMessage, OrderOfLookups) {
  struct Case {
    const char* body;  // JSON text
    // Empty when the body offers nothing to show; httpStatusMessage then falls back to its own
    // text.
    std::optional<QString> message;
  };
  // The field rows need Json to keep keys in the order of the text. With sorted keys "email" would
  // come before "first_name", and the row expecting "first name: Required." would fail.
  const Case cases[] = {
      {R"(null)", std::nullopt},
      {R"({"message":"m","detail":"d"})", QStringLiteral("m")},
      {R"({"message":"   ","detail":"d"})", QStringLiteral("d")},
      {R"({"message":null,"error":"e"})", QStringLiteral("e")},
      {R"({"error":{"detail":"inner"}})", QStringLiteral("inner")},
      {R"({"error":["first","second"]})", QStringLiteral("first")},
      {R"({"error":{}})", std::nullopt},  // a map gives what its contents give
      {R"({"error":7})", QStringLiteral("7")},
      {R"({"non_field_errors":["nf"],"email":["bad"]})", QStringLiteral("nf")},
      {R"({"non_field_errors":[],"first_name":["Required."]})",
       std::nullopt},  // first key: empty list
      {R"({"first_name":["Required."],"email":["bad"]})", QStringLiteral("first name: Required.")},
      {R"({"last_name":"Too long"})", QStringLiteral("last name: Too long")},
      {R"({"last_name":"  "})", std::nullopt},
      {R"({"count":3})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([{"detail":"from list"}])", QStringLiteral("from list")},
      {R"([])", std::nullopt},
      {R"(42)", std::nullopt},
      {R"(true)", std::nullopt},
      {R"("plain failure")", QStringLiteral("plain failure")},
      {R"("   ")", std::nullopt},
      {R"("{\"message\":\"nested json text\"}")", QStringLiteral("nested json text")},
      {R"("<html><body>502</body></html>")", std::nullopt},
      {R"("<!DOCTYPE html>")", std::nullopt},
  };
  // A row in quotes parses to a JSON string. One of these strings holds JSON text itself and is
  // looked into again, giving "nested json text".
  for (const auto& c : cases)
    EXPECT_EQ(extractApiErrorMessage(Json::parse(c.body)), c.message) << c.body;
}

TEST(ClassifyClientError, KindPerClientFailure) {
  struct Case {
    ClientFailureKind kind;
    // Decides the result for the unknown kind: a SocketError below it means offline, while a
    // StateError or no cause stays unknown.
    std::exception_ptr cause;
    ErrorType type;
    const char* english;
  };
  const Case cases[] = {
      {ClientFailureKind::connectionTimeout, nullptr, ErrorType::timeout,
       "Connection timeout. Please check your connection and try again."},
      {ClientFailureKind::sendTimeout, nullptr, ErrorType::timeout,
       "Connection timeout. Please check your connection and try again."},
      {ClientFailureKind::receiveTimeout, nullptr, ErrorType::timeout,
       "Connection timeout. Please check your connection and try again."},
      {ClientFailureKind::badCertificate, nullptr, ErrorType::network,
       "Secure encrypted connection could not be established."},
      {ClientFailureKind::cancelled, nullptr, ErrorType::cancelled, "Request was cancelled."},
      {ClientFailureKind::connectionError, nullptr, ErrorType::offline,
       "Unable to reach the server. Please check your internet connection."},
      {ClientFailureKind::unknown, ptr(SocketError("reset")), ErrorType::offline,
       "No internet connection. Offline storage mode active."},
      {ClientFailureKind::unknown, ptr(StateError("bug")), ErrorType::unknown,
       "Unable to complete the operation. Please try again."},
      {ClientFailureKind::unknown, nullptr, ErrorType::unknown,
       "Unable to complete the operation. Please try again."},
  };
  for (const auto& c : cases) {
    // Status 0 and a null body are the same in each row, so the result has to come from the kind
    // and the cause.
    const ApiClientError e(c.kind, "GET", QStringLiteral("x/"), 0, nullptr, {}, c.cause);
    EXPECT_EQ(classifyClientError(e, false), AppError(c.type, QString::fromUtf8(c.english)))
        << clientFailureKindName(c.kind);
    EXPECT_EQ(classifyNetError(ptr(e), false).type(), c.type);
  }
  EXPECT_EQ(classifyClientError(ApiClientError(ClientFailureKind::connectionError, "GET", {}), true)
                .message(),
            QStringLiteral("تعذر الوصول إلى خوادم المنظومة. يرجى التحقق من اتصال الإنترنت."));
}

TEST(ClassifyNetError, AnyFailure) {
  const AppError own(ErrorType::conflict, QStringLiteral("Already booked"));
  // An AppError passes through as it is, so its text stays English even when Arabic is asked for.
  EXPECT_EQ(classifyNetError(ptr(own), true), own);
  EXPECT_EQ(classifyNetError(ptr(own), false), own);

  struct Case {
    std::exception_ptr error;
    ErrorType type;
    const char* english;
  };
  // Typed errors are judged by class. The others keep the unknown kind and only their text is
  // worked on, so a runtime_error mentioning SocketError gets an offline wording but not the
  // offline kind. Outer spaces and repeated "Exception: " prefixes are stripped: "  Exception:
  // Exception: twice  " becomes "twice", and a text with nothing left gives the general one.
  const Case cases[] = {
      {ptr(SocketError("Failed host lookup: 'api'")), ErrorType::offline,
       "No internet connection. Please check your network."},
      {ptr(TimeoutError("Future not completed")), ErrorType::timeout,
       "The server took too long to respond. Please try again."},
      {ptr(FormatError("Unexpected character")), ErrorType::validation,
       "Invalid data format received. Please verify your inputs."},
      {std::make_exception_ptr([] {
         // The JSON library's parse_error has no public constructor, so a real one is caught from
         // broken input and returned by copy.
         try {
           const Json parsed = Json::parse("{oops");
           ADD_FAILURE() << parsed.dump();
         } catch (const Json::parse_error& e) {
           return e;
         }
         // Reached only if the broken text parses after all, when there is no parse_error to
         // return.
         throw std::logic_error("parsed");
       }()),
       ErrorType::validation, "Invalid data format received. Please verify your inputs."},
      {ptr(std::runtime_error("Exception: Patient not found")), ErrorType::unknown,
       "Patient not found"},
      {ptr(std::runtime_error("  Exception: Exception: twice  ")), ErrorType::unknown, "twice"},
      {ptr(std::runtime_error("Exception: ")), ErrorType::unknown,
       "Unable to complete the operation. Please try again."},
      {ptr(StateError("Bad state: no element")), ErrorType::unknown, "Bad state: no element"},
      {ptr(std::runtime_error("Exception: SocketError: Connection refused")), ErrorType::unknown,
       "No internet connection detected."},
      {ptr(std::runtime_error("ApiClientError [badResponse]: status code 404 (GET x/)")),
       ErrorType::unknown, "The requested resource was not found."},
      {ptr(42), ErrorType::unknown, "Unknown error"},
      {nullptr, ErrorType::unknown, "Unable to complete the operation. Please try again."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyNetError(c.error, false), AppError(c.type, QString::fromUtf8(c.english)))
        << c.english;
    EXPECT_EQ(netErrorMessage(c.error, false), QString::fromUtf8(c.english));
  }
  EXPECT_EQ(netErrorMessage(ptr(SocketError("x"))),  // Arabic by default
            QStringLiteral("تعذر الاتصال بالشبكة. يرجى التحقق من اتصال الإنترنت."));
  EXPECT_EQ(errorTypeText(ErrorType::notFound), QStringLiteral("ErrorType.notFound"));
}

TEST(CleanErrorText, MarkersOfClientAndSocketTexts) {
  // The client marker outranks the socket name: "ApiClientError [unknown] (GET a/): SocketError"
  // gives the general text, while "SocketError: Network is unreachable" gives the offline one. A
  // text without markers passes through unchanged. A code also counts without the words "status
  // code", as in "RequestOptions rejected: 404".
  const std::pair<const char*, const char*> cases[] = {
      {"Patient file is locked", "Patient file is locked"},
      {"SocketError: Network is unreachable", "No internet connection detected."},
      {"Failed host lookup: 'api.example'", "No internet connection detected."},
      {"ApiClientError [badResponse]: status code 302 (GET a/)",
       "Service endpoint was redirected unexpectedly."},
      {"The request had status code 301", "Service endpoint was redirected unexpectedly."},
      {"ApiClientError [badResponse]: status code 401 (GET a/)",
       "Session expired. Please log in again."},
      {"status code 403 while saving", "Access restricted for this action."},
      {"RequestOptions rejected: 404", "The requested resource was not found."},
      {"ApiClientError [unknown] (GET a/): SocketError",
       "Unable to complete the operation. Please try again."},
  };
  for (const auto& [text, english] : cases)
    EXPECT_EQ(cleanErrorText(QString::fromUtf8(text), false), QString::fromUtf8(english)) << text;
  // The text is recognised by its marker, but 500 has no wording of its own here, so the general
  // sentence is used.
  EXPECT_EQ(cleanErrorText(QStringLiteral("status code 500"), true),
            QStringLiteral("تعذر إكمال العملية، يرجى التحقق من اتصالك والمحاولة لاحقاً."));
}

TEST(IsServerOrUnknownError, OnlyServerFaultsAndDefects) {
  // An AppError is judged by its kind: validation is false, server is true. A plain runtime_error
  // has no known cause and counts as a defect.
  const std::pair<std::exception_ptr, bool> cases[] = {
      {ptr(TimeoutError("t")), false},
      {ptr(SocketError("s")), false},
      {ptr(FormatError("f")), false},
      {ptr(ApiClientError(ClientFailureKind::connectionError, "GET", {})), false},
      {ptr(ApiClientError(ClientFailureKind::receiveTimeout, "GET", {})), false},
      {ptr(ApiClientError(ClientFailureKind::cancelled, "GET", {})), false},
      {ptr(AppError(ErrorType::validation, QStringLiteral("v"))), false},
      {ptr(AppError(ErrorType::server, QStringLiteral("s"))), true},
      {ptr(StateError("bug")), true},
      {ptr(std::runtime_error("anything")), true},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(isServerOrUnknownError(error), expected);
}

TEST(ParseApiEnvelope, FieldsAndListConverters) {
  // The converter gets a null pointer when the reply has no "data", so it must test before
  // reading.
  const auto identity = [](const Json* data) { return data ? *data : Json(); };
  const auto onlyData = parseApiEnvelope(Json::parse(R"({"data":{"id":1}})"), identity);
  // A missing status reads as "error", so even a reply with usable data is no success.
  EXPECT_EQ(onlyData.status, QStringLiteral("error"));
  EXPECT_EQ(onlyData.message, QString());
  EXPECT_EQ(onlyData.data, (Json{{"id", 1}}));
  EXPECT_FALSE(onlyData.isSuccess());

  bool sawNothing = false;
  // The converter runs even without data, and its return type becomes the type of the data field,
  // here int. The flag starts false, so the check below also proves that the call took place.
  const auto noData = parseApiEnvelope(Json::parse(R"({"status":"success","message":"Saved"})"),
                                       [&](const Json* data) {
                                         sawNothing = data == nullptr;
                                         return 0;
                                       });
  EXPECT_TRUE(sawNothing);
  EXPECT_TRUE(noData.isSuccess());
  EXPECT_EQ(noData.message, QStringLiteral("Saved"));

  const Json listReply = Json::parse(R"({"status":"success","data":[{"id":1},{"id":2}]})");
  EXPECT_EQ(parseApiEnvelope(listReply, dataAsList).data.size(), 2u);
  EXPECT_EQ(parseApiEnvelope(listReply, dataListCopy).data.at(1)["id"], 2);
  const Json notAList = Json::parse(R"({"status":"success","data":{"id":1}})");
  EXPECT_THROW(parseApiEnvelope(notAList, dataAsList), FormatError);
  // For a list converter missing data is an error, not an empty list.
  EXPECT_THROW(parseApiEnvelope(Json::parse(R"({"status":"success"})"), dataListCopy), FormatError);
  // identity accepts any value, so this throw comes from the envelope itself having to be a map.
  EXPECT_THROW(parseApiEnvelope(Json("<html>"), identity), FormatError);
}

}  // namespace
}  // namespace hc
