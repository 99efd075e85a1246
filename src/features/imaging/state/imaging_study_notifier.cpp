/*
 * Loads one study and runs the assistant's chat over it, publishing each step as a whole new
 * state. loadImagingStudy() fetches the study, stores its images and, if there are any, awaits
 * askProfessor() for the first reading; later questions enter askProfessor() directly. Both
 * coroutines copy what the request needs before they suspend and check that the notifier still
 * exists before they touch it again. Changes go through copyWith() and setState(), so each one
 * emits stateChanged.
 */
#include "features/imaging/state/imaging_study_notifier.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/service_locator.h"
#include "features/imaging/data/imaging_study.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// A non-blank text member of an HTTP error's body, else none.
std::optional<QString> professorBodyText(const Json& body, std::string_view key) {
  const Json& value = member(body, key);
  if (value.is_null()) return std::nullopt;
  QString text = textFormQ(value);
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// Starts from a full copy and overwrites the fields that are set. An unset field means "keep", so
// a stored study can be replaced but not removed this way; the error has clearError for that.
ImagingStudyState ImagingStudyState::copyWith(Changes changes) const {
  ImagingStudyState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.study) next.study = std::move(changes.study);
  if (changes.images) next.images = std::move(*changes.images);
  if (changes.isAnalyzing) next.isAnalyzing = *changes.isAnalyzing;
  if (changes.messages) next.messages = std::move(*changes.messages);
  if (changes.history) next.history = std::move(*changes.history);
  if (changes.clearError)
    next.error.reset();
  else if (changes.error)
    next.error = std::move(changes.error);
  return next;
}

ImagingStudyNotifier::ImagingStudyNotifier(qint64 studyId, std::shared_ptr<ApiClient> client,
                                           QObject* parent)
    : QObject(parent), studyId_(studyId), client_(std::move(client)) {}

void ImagingStudyNotifier::setState(ImagingStudyState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void ImagingStudyNotifier::clearError() {
  // Without an error there is nothing to change, so no signal goes out.
  if (!state_.error) return;
  setState(state_.copyWith({.clearError = true}));
}

QCoro::Task<> ImagingStudyNotifier::loadImagingStudy() {
  // The notifier can be destroyed while the request is under way. The guarded pointer then reads
  // null, and the local client and path keep the coroutine off the members.
  QPointer<ImagingStudyNotifier> self(this);
  std::shared_ptr<ApiClient> client = client_;
  const QString path = imagingStudyPath(studyId_);
  std::exception_ptr failure;
  Json data;
  try {
    const ApiReply reply = co_await client->get(path);
    checkApiReply(reply.body, u"Failed to load study."_s);
    // Copied out because the reply ends with this block.
    data = member(reply.body, "data");
  } catch (...) {
    // Kept for later so that the check for a destroyed notifier comes first on the failing path
    // too.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fireAndForget(reportError(u"Failed to load Radiology Study %1"_s.arg(studyId_), failure));
    setState(state_.copyWith({.isLoading = false, .error = imaging_errors::loadFailed}));
    co_return;
  }
  QStringList images = studyImageAddresses(data, appSettings().publicWebUrl);
  // Must be read before the list is moved into the changes below.
  const bool any = !images.isEmpty();
  ImagingStudyState::Changes changes{
      .isLoading = false, .study = std::move(data), .images = std::move(images)};
  // A study without usable images is still stored; the error only goes beside it. With images, an
  // earlier error stays until clearError().
  if (!any) changes.error = imaging_errors::noScans;
  setState(state_.copyWith(std::move(changes)));
  // Runs after the state holds the images, since askProfessor() refuses a study that has none.
  if (any) co_await askProfessor();
}

QCoro::Task<> ImagingStudyNotifier::askProfessor(std::optional<QString> prompt) {
  if (state_.images.isEmpty()) {
    setState(state_.copyWith({.error = imaging_errors::noImagesToRead}));
    co_return;
  }
  QPointer<ImagingStudyNotifier> self(this);
  std::shared_ptr<ApiClient> client = client_;
  Json body = Json::object();
  if (prompt) {
    // The question is shown before the request is sent, and stays if the turn fails. From an empty
    // history, "Why?" gives "\nDoctor: Why?", and a reply "Rest." later makes it "\nDoctor:
    // Why?\nProfessor: Rest.".
    std::vector<ProfessorChatMessage> messages = state_.messages;
    messages.push_back({true, *prompt, {}});
    QString history = state_.history + u"\nDoctor: "_s + *prompt;
    body["prompt"] = toStd(*prompt);
    // Has to precede setState(), which moves the history away. The history sent already ends with
    // this question.
    body["history"] = toStd(history);
    setState(state_.copyWith(
        {.isAnalyzing = true, .messages = std::move(messages), .history = std::move(history)}));
  } else {
    setState(state_.copyWith({.isAnalyzing = true}));
  }
  const QString path = imagingProfessorPath(studyId_);
  std::exception_ptr failure;
  std::optional<QString> connectionText;
  QString markdown;
  QStringList suggestions;
  try {
    const ApiReply reply = co_await client->post(path, std::move(body));
    const auto envelope = parseApiEnvelope(reply.body, [](const Json* data) {
      // Thrown inside the try, so a reply without a data object ends as replyUnreadable and not as
      // a connection failure.
      if (!data || !data->is_object()) throw FormatError("The assistant reply holds no data map.");
      return *data;
    });
    markdown = textOr(envelope.data, "diagnosis_markdown", imaging_errors::analysisComplete);
    const Json& prompts = member(envelope.data, "suggested_prompts");
    if (prompts.is_array()) {
      for (const Json& p : prompts)
        if (!p.is_null()) suggestions << textFormQ(p);
    }
  } catch (const ApiClientError& e) {
    // The server's own words win: "message" first, then "error" if that one is absent or blank,
    // then the fixed text.
    const Json& replyBody = e.body();
    if (e.hasReply() && replyBody.is_object()) {
      connectionText = professorBodyText(replyBody, "message");
      if (!connectionText) connectionText = professorBodyText(replyBody, "error");
    }
    if (!connectionText) connectionText = imaging_errors::connectionFailed;
  } catch (...) {
    failure = std::current_exception();
  }
  // Nothing above this line after the await touches a member; everything below does.
  if (!self) co_return;
  if (connectionText) {
    setState(state_.copyWith({.isAnalyzing = false, .error = std::move(connectionText)}));
    co_return;
  }
  if (failure) {
    fireAndForget(reportError(u"AI Professor Chat Error"_s, failure));
    setState(state_.copyWith({.isAnalyzing = false, .error = imaging_errors::replyUnreadable}));
    co_return;
  }
  // Read afresh after the await, not reused from before it: another turn may have added messages
  // meanwhile, and an older copy would erase them.
  std::vector<ProfessorChatMessage> messages = state_.messages;
  messages.push_back({false, markdown, suggestions});
  QString history = state_.history + u"\nProfessor: "_s + markdown;
  setState(state_.copyWith(
      {.isAnalyzing = false, .messages = std::move(messages), .history = std::move(history)}));
}

KeyedNotifierHolder<qint64, ImagingStudyNotifier>& imagingStudyProvider() {
  // Runs when an id needs a new notifier. The load is started without waiting, so the caller gets
  // the notifier in its loading state.
  static KeyedNotifierHolder<qint64, ImagingStudyNotifier> holder([](const qint64& id) {
    auto notifier = std::make_unique<ImagingStudyNotifier>(id, serviceLocator().get<ApiClient>());
    fireAndForget(notifier->loadImagingStudy());
    return notifier;
  });
  return holder;
}

}  // namespace hc
