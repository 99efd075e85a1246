/*
 * Turns a caught failure into an AppError: a kind for the program to branch on and one sentence to
 * show, in Arabic or English. classifyNetError sorts by exception type; failures of the server
 * client go on to classifyClientError, and from there a refused reply goes to httpStatusMessage,
 * which prefers the server's own words as found by extractApiErrorMessage. Failures of other types
 * are judged by their text in cleanErrorText. The language is picked when the AppError is built,
 * so its message does not follow a later change of language.
 */
#include "core/network/error_kinds.h"

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/network/api_client_error.h"

namespace hc {

namespace {

AppError make(ErrorType type, const Bilingual& text, bool arabic) {
  return AppError(type, text.pick(arabic));
}

// Texts for failures recognised by their exception type; kFormat serves both FormatError and a
// JSON parse error.
const Bilingual kOffline{QStringLiteral("تعذر الاتصال بالشبكة. يرجى التحقق من اتصال الإنترنت."),
                         QStringLiteral("No internet connection. Please check your network.")};
const Bilingual kTimeout{
    QStringLiteral("استغرقت الاستجابة وقتاً أطول من المتوقع. يرجى المحاولة مجدداً."),
    QStringLiteral("The server took too long to respond. Please try again.")};
const Bilingual kFormat{QStringLiteral("تنسيق البيانات غير متوافق. يرجى التحقق من المدخلات."),
                        QStringLiteral("Invalid data format received. Please verify your inputs.")};

// Texts for the failure kinds of the server client. kClientTimeout covers its three time-outs,
// while kTimeout above belongs to a plain TimeoutError; both give ErrorType::timeout.
const Bilingual kClientTimeout{
    QStringLiteral("انتهت مهلة انتظار الاستجابة من الخادم. يرجى المحاولة مرة أخرى."),
    QStringLiteral("Connection timeout. Please check your connection and try again.")};
const Bilingual kBadCertificate{
    QStringLiteral("تعذر إنشاء اتصال مشفر آمن مع الخادم (شهادة الأمان غير صالحة)."),
    QStringLiteral("Secure encrypted connection could not be established.")};
const Bilingual kCancelled{QStringLiteral("تم إلغاء العملية."),
                           QStringLiteral("Request was cancelled.")};
const Bilingual kConnectionError{
    QStringLiteral("تعذر الوصول إلى خوادم المنظومة. يرجى التحقق من اتصال الإنترنت."),
    QStringLiteral("Unable to reach the server. Please check your internet connection.")};
const Bilingual kSocketUnknown{
    QStringLiteral("لا يوجد اتصال بالإنترنت. تم تفعيل الحفظ المحلي في وضع عدم الاتصال."),
    QStringLiteral("No internet connection. Offline storage mode active.")};
const Bilingual kReplyTooLarge{
    QStringLiteral("رد الخادم أكبر من الحد الذي تقبله المنظومة. يرجى المحاولة لاحقاً."),
    QStringLiteral("The server's reply is larger than this application accepts. Please try "
                   "again later.")};
const Bilingual kUnknown{QStringLiteral("تعذر إتمام العملية. يرجى المحاولة لاحقاً."),
                         QStringLiteral("Unable to complete the operation. Please try again.")};

// Texts by HTTP status. Except for kRedirect and kTooMany, they are fallbacks for a reply that has
// no message of its own.
const Bilingual kRedirect{
    QStringLiteral("تمت إعادة توجيه الطلب بشكل غير متوقع. يرجى التأكد من مسار الخدمة."),
    QStringLiteral("Request was redirected unexpectedly. Please verify endpoint routing.")};
const Bilingual kBadRequest{
    QStringLiteral("البيانات المدخلة غير صحيحة أو ناقصة. يرجى مراجعة الحقول."),
    QStringLiteral("Invalid request data. Please verify your inputs.")};
const Bilingual kUnauthorized{QStringLiteral("انتهت صلاحية الجلسة. يرجى تسجيل الدخول مجدداً."),
                              QStringLiteral("Your session has expired. Please sign in again.")};
const Bilingual kForbidden{QStringLiteral("ليس لديك الصلاحيات الكافية لتنفيذ هذا الإجراء."),
                           QStringLiteral("You do not have permission to perform this action.")};
const Bilingual kNotFound{QStringLiteral("السجل أو الخدمة المطلوبة غير متوفرة."),
                          QStringLiteral("The requested record or resource was not found.")};
const Bilingual kConflict{QStringLiteral("يوجد تعارض مع سجل موجود مسبقاً."),
                          QStringLiteral("A conflict occurred with an existing record.")};
const Bilingual kUnprocessable{
    QStringLiteral("فشلت معالجة البيانات المدخلة. تحقق من صحة القيم."),
    QStringLiteral("Validation failed. Please check the entered parameters.")};
const Bilingual kTooMany{
    QStringLiteral("تم تجاوز الحد المسموح من الطلبات. يرجى الانتظار دقيقة."),
    QStringLiteral("Too many requests. Please wait a moment before retrying.")};
const Bilingual kServerFault{
    QStringLiteral("حدث خطأ مؤقت في الخوادم السحابية. تم إبلاغ الدعم الفني."),
    QStringLiteral("Temporary cloud server error. Our engineering team has been notified.")};

// Texts that cleanErrorText puts in place of technical wording. They change the message alone; the
// kind stays unknown on that path.
const Bilingual kCleanSocket{QStringLiteral("لا يوجد اتصال بالإنترنت."),
                             QStringLiteral("No internet connection detected.")};
const Bilingual kCleanRedirect{QStringLiteral("تمت إعادة توجيه الخدمة بشكل غير متوقع."),
                               QStringLiteral("Service endpoint was redirected unexpectedly.")};
const Bilingual kCleanSession{QStringLiteral("انتهت صلاحية الجلسة، يرجى تسجيل الدخول مجدداً."),
                              QStringLiteral("Session expired. Please log in again.")};
const Bilingual kCleanForbidden{QStringLiteral("ليس لديك الصلاحية لتنفيذ هذا الإجراء."),
                                QStringLiteral("Access restricted for this action.")};
const Bilingual kCleanNotFound{QStringLiteral("الخدمة أو السجل المطلوب غير موجود."),
                               QStringLiteral("The requested resource was not found.")};
const Bilingual kCleanOther{
    QStringLiteral("تعذر إكمال العملية، يرجى التحقق من اتصالك والمحاولة لاحقاً."),
    QStringLiteral("Unable to complete the operation. Please try again.")};

// Markers of texts written by the server client (its error type, its status
// text and its per-request options type) and by the socket layer.
const char* const kClientMarkers[] = {"apiclienterror", "status code", "requestoptions"};
// Markers must be in lower case, because they are sought in a lowered copy of the text.
const char* const kSocketMarkers[] = {"socketerror", "failed host lookup"};

template <std::size_t N>
bool containsAny(const QString& lower, const char* const (&markers)[N]) {
  for (const char* m : markers)
    if (lower.contains(QLatin1String(m))) return true;
  return false;
}

// A present value whose text form is not blank.
std::optional<QString> nonBlankText(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return std::nullopt;
  QString text = textFormQ(value);
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

QString errorTypeText(ErrorType type) {
  // There is no default case, so a compiler that checks enum switches can report a kind left out
  // here; the return after the switch catches values outside the enum.
  switch (type) {
    case ErrorType::network: return QStringLiteral("ErrorType.network");
    case ErrorType::timeout: return QStringLiteral("ErrorType.timeout");
    case ErrorType::offline: return QStringLiteral("ErrorType.offline");
    case ErrorType::server: return QStringLiteral("ErrorType.server");
    case ErrorType::unauthorized: return QStringLiteral("ErrorType.unauthorized");
    case ErrorType::forbidden: return QStringLiteral("ErrorType.forbidden");
    case ErrorType::notFound: return QStringLiteral("ErrorType.notFound");
    case ErrorType::conflict: return QStringLiteral("ErrorType.conflict");
    case ErrorType::validation: return QStringLiteral("ErrorType.validation");
    case ErrorType::cancelled: return QStringLiteral("ErrorType.cancelled");
    case ErrorType::redirect: return QStringLiteral("ErrorType.redirect");
    case ErrorType::unknown: return QStringLiteral("ErrorType.unknown");
  }
  return QStringLiteral("ErrorType.unknown");
}

// Members are initialised in the order of their declaration, so message_ has to be declared ahead
// of what_, which is converted from it.
AppError::AppError(ErrorType type, QString message)
    : type_(type), message_(std::move(message)), what_(message_.toStdString()) {}

// Rethrows the stored failure to let the catch clauses sort it. The first matching clause wins, so
// a type derived from another one listed here has to stand before it.
AppError classifyNetError(const std::exception_ptr& error, bool arabic) {
  // A null exception_ptr must not be rethrown, so it is answered here as unknown.
  if (!error) return make(ErrorType::unknown, kUnknown, arabic);
  try {
    std::rethrow_exception(error);
  } catch (const AppError& e) {
    // Already classified: kind and message are kept, including the language the message was built
    // in, even if arabic now says otherwise.
    return e;
  } catch (const UserFacingError& e) {
    return AppError(ErrorType::unknown, e.userMessage().pick(arabic));
  } catch (const ApiClientError& e) {
    return classifyClientError(e, arabic);
  } catch (const SocketError&) {
    return make(ErrorType::offline, kOffline, arabic);
  } catch (const TimeoutError&) {
    return make(ErrorType::timeout, kTimeout, arabic);
  } catch (const FormatError&) {
    return make(ErrorType::validation, kFormat, arabic);
  } catch (const Json::parse_error&) {
    return make(ErrorType::validation, kFormat, arabic);
  } catch (...) {
  }
  // Reached by types without a clause above, such as ApiReplyError. remove() takes out each
  // occurrence of the prefix, so "Exception: Exception: Disk full" becomes "Disk full".
  QString text = QString::fromStdString(errorText(error));
  text.remove(QStringLiteral("Exception: "));
  text = text.trimmed();
  // A failure without any text would show an empty message.
  if (text.isEmpty()) return make(ErrorType::unknown, kUnknown, arabic);
  // The kind stays unknown even when the text names a status: "ApiClientError: status code 401"
  // yields the session-expired message but not ErrorType::unauthorized.
  return AppError(ErrorType::unknown, cleanErrorText(text, arabic));
}

QString netErrorMessage(const std::exception_ptr& error, bool arabic) {
  return classifyNetError(error, arabic).message();
}

AppError classifyClientError(const ApiClientError& error, bool arabic) {
  switch (error.kind()) {
    case ClientFailureKind::connectionTimeout:
    case ClientFailureKind::sendTimeout:
    case ClientFailureKind::receiveTimeout: return make(ErrorType::timeout, kClientTimeout, arabic);
    case ClientFailureKind::badCertificate:
      return make(ErrorType::network, kBadCertificate, arabic);
    // The server did answer here, so the status and the reply body decide both kind and message.
    case ClientFailureKind::badResponse: return httpStatusMessage(error, arabic);
    case ClientFailureKind::cancelled: return make(ErrorType::cancelled, kCancelled, arabic);
    case ClientFailureKind::connectionError:
      return make(ErrorType::offline, kConnectionError, arabic);
    case ClientFailureKind::replyTooLarge: return make(ErrorType::server, kReplyTooLarge, arabic);
    case ClientFailureKind::unknown:
      // A socket failure behind an unknown kind makes it offline, the same kind as
      // connectionError, though with its own text.
      if (error.causedBySocketFailure()) return make(ErrorType::offline, kSocketUnknown, arabic);
      return make(ErrorType::unknown, kUnknown, arabic);
  }
  return make(ErrorType::unknown, kUnknown, arabic);
}

AppError httpStatusMessage(const ApiClientError& error, bool arabic) {
  const std::optional<QString> server = extractApiErrorMessage(error.body());
  const int status = error.status();
  // Lets the server's message replace the built-in text but not the kind. A 404 with {"detail":"No
  // such invoice"} gives notFound with "No such invoice"; with an empty body it gives notFound
  // with kNotFound. The server's text is shown in the language it came in, since arabic picks just
  // the fallback.
  auto serverOr = [&](ErrorType type, const Bilingual& fallback) {
    return AppError(type, server ? *server : fallback.pick(arabic));
  };
  switch (status) {
    case 301:
    case 302:
    case 307:
    case 308: return make(ErrorType::redirect, kRedirect, arabic);
    case 400: return serverOr(ErrorType::validation, kBadRequest);
    case 401: return serverOr(ErrorType::unauthorized, kUnauthorized);
    case 403: return serverOr(ErrorType::forbidden, kForbidden);
    case 404: return serverOr(ErrorType::notFound, kNotFound);
    case 409: return serverOr(ErrorType::conflict, kConflict);
    case 422: return serverOr(ErrorType::validation, kUnprocessable);
    // Shares the kind of the server faults, so isServerOrUnknownError is true for it; the reply's
    // own message is ignored.
    case 429: return make(ErrorType::server, kTooMany, arabic);
    case 500:
    case 502:
    case 503:
    case 504: return serverOr(ErrorType::server, kServerFault);
    default: break;
  }
  // For statuses not listed above, such as 418: the server's message if there is one, else a
  // sentence ending in "(Code: 418)."
  const QString code = QString::number(status);
  return serverOr(
      ErrorType::unknown,
      Bilingual{
          QStringLiteral("حدث خطأ أثناء معالجة الطلب (رمز: %1).").arg(code),
          QStringLiteral("An error occurred while processing request (Code: %1).").arg(code)});
}

// Looks for one sentence to show, calling itself on nested values until it reaches a text. A
// nullopt tells the caller to use its own wording.
std::optional<QString> extractApiErrorMessage(const Json& body) {
  if (body.is_string()) {
    const std::string& raw = body.get_ref<const std::string&>();
    const QString text = fromStd(raw);
    if (text.trimmed().isEmpty()) return std::nullopt;
    // A text that is itself JSON is searched like a decoded body: the text {"detail":"Not found"}
    // gives "Not found". The result is final; if the decoded value holds no message, the raw text
    // is not used instead.
    if (auto decoded = tryParseJson(raw)) return extractApiErrorMessage(*decoded);
    if (text.contains(QLatin1String("<html")) || text.contains(QLatin1String("<!DOCTYPE")))
      return std::nullopt;  // a web page is never shown as a message
    return text;
  }
  if (body.is_object()) {
    // The order sets the priority, and a blank value passes the turn on: {"message":"
    // ","detail":"Locked"} gives "Locked".
    if (auto m = nonBlankText(body, "message")) return m;
    if (auto m = nonBlankText(body, "detail")) return m;
    if (auto m = nonBlankText(body, "error")) {
      const Json& error = member(body, "error");
      // Without this step a nested error would be shown as JSON text. {"error":{"message":"Card
      // refused"}} gives "Card refused"; if nothing is found inside, the keys below are not tried.
      if (error.is_object() || error.is_array()) return extractApiErrorMessage(error);
      return m;
    }
    const Json& nonField = member(body, "non_field_errors");
    // These errors belong to no single field, so the first is shown without a field name in front.
    if (nonField.is_array() && !nonField.empty()) return textFormQ(nonField.front());
    // An empty object has no first member, so this test must come before begin() is read.
    if (body.empty()) return std::nullopt;
    // The first member is taken as a field error, its name made readable: {"unit_price":["Must be
    // positive."]} gives "unit price: Must be positive."
    const auto first = body.begin();
    const QString field = fromStd(first.key()).replace(u'_', u' ');
    const Json& value = first.value();
    if (value.is_array() && !value.empty())
      return field + QStringLiteral(": ") + textFormQ(value.front());
    if (value.is_string()) {
      const QString text = textFormQ(value);
      if (!text.trimmed().isEmpty()) return field + QStringLiteral(": ") + text;
    }
    // A number, an object, an empty list or a blank text under the first field gives no message,
    // even if a later field has one.
    return std::nullopt;
  }
  // Further entries are dropped: [{"message":"Date missing"},{"message":"Total missing"}] gives
  // "Date missing".
  if (body.is_array() && !body.empty()) return extractApiErrorMessage(body.front());
  return std::nullopt;
}

QString cleanErrorText(const QString& text, bool arabic) {
  const QString lower = text.toLower();
  // Client markers are tested before socket markers, so a text with both, such as "ApiClientError:
  // SocketError", goes on to the status search and ends as kCleanOther.
  const bool client = containsAny(lower, kClientMarkers);
  if (!client) {
    if (containsAny(lower, kSocketMarkers)) return kCleanSocket.pick(arabic);
    // Text without a marker is returned as it came, not in its lowered form.
    return text;
  }
  // The first match decides, so the order matters: a text with both 302 and 404 is reported as a
  // redirect.
  if (lower.contains(QLatin1String("302")) || lower.contains(QLatin1String("301")))
    return kCleanRedirect.pick(arabic);
  if (lower.contains(QLatin1String("401"))) return kCleanSession.pick(arabic);
  if (lower.contains(QLatin1String("403"))) return kCleanForbidden.pick(arabic);
  if (lower.contains(QLatin1String("404"))) return kCleanNotFound.pick(arabic);
  return kCleanOther.pick(arabic);
}

bool isServerOrUnknownError(const std::exception_ptr& error) {
  try {
    // The language does not matter, as only the type is read. A null error is classified as
    // unknown and so gives true.
    const ErrorType type = classifyNetError(error, false).type();
    return type == ErrorType::server || type == ErrorType::unknown;
  } catch (...) {
    // Classifying can itself throw, for instance when memory runs out while a text is built; that
    // counts as unknown.
    return true;
  }
}

}  // namespace hc
