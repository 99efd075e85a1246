#include "features/telemedicine/state/video_call_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Runs the session's start; a failure goes to reportError, and a missing
// media stack is told to `notifier` too. The session and the notifier are
// parameters: they live in the coroutine's frame.
QCoro::Task<> startReported(QPointer<VideoCallSession> session,
                            QPointer<VideoCallNotifier> notifier) {
  std::exception_ptr failure;
  bool unavailable = false;
  try {
    co_await session->start();
  } catch (const PlatformUnavailableError&) {
    failure = std::current_exception();
    unavailable = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (unavailable && notifier && session && notifier->session() == session.data()) {
    Q_EMIT notifier->mediaUnavailable();
  }
  co_await reportError(u"Video call could not start"_s, failure);
}

}  // namespace

VideoCallNotifier::VideoCallNotifier(VideoCallSessionOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

VideoCallNotifier::~VideoCallNotifier() {
  if (session_) session_->end();
}

void VideoCallNotifier::startSession(QString appointmentId, bool isInitiator) {
  if (session_) session_->end();
  session_ = std::make_unique<VideoCallSession>(std::move(appointmentId), isInitiator, options_);
  QPointer<VideoCallNotifier> self(this);
  session_->onChanged = [self] {
    if (self) Q_EMIT self->stateChanged(VideoCallTick{});
  };
  fireAndForget(startReported(QPointer<VideoCallSession>(session_.get()), self));
}

NotifierHolder<VideoCallNotifier>& videoCallProvider() {
  static NotifierHolder<VideoCallNotifier> holder(
      [] { return std::make_unique<VideoCallNotifier>(); });
  return holder;
}

}  // namespace hc
