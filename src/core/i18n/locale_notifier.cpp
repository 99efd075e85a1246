/*
 * Keeps one interface language for the process and carries a change of it to the application's
 * layout direction and to the screens. The saved code is read asynchronously after start, while a
 * switch by the user takes effect first and is written afterwards. Both paths end in setState, the
 * one place that changes the code and emits the signal. A count of the user's switches keeps a
 * slow read from undoing one.
 */
#include "core/i18n/locale_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/language.h"

#include <QGuiApplication>
#include <QPointer>

#include <exception>
#include <memory>

namespace hc {

namespace {

std::unique_ptr<LocaleNotifier>& localeInstanceSlot() {
  static std::unique_ptr<LocaleNotifier> instance;
  return instance;
}

void applyLayoutDirection(const QString& code) {
  // Without a QGuiApplication, as in a console program, there is no layout direction to set.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QGuiApplication::setLayoutDirection(isArabicCode(code) ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace

QCoro::Task<QString> readLanguageCode(SessionManager& session) {
  const auto value = co_await session.storage().read(session_keys::languageCode);
  co_return value.value_or(QStringLiteral("ar"));
}

QCoro::Task<> saveLanguageCode(SessionManager& session, QString languageCode) {
  co_await session.storage().write(session_keys::languageCode, std::move(languageCode));
}

LocaleNotifier::LocaleNotifier(SessionManager* session, QObject* parent)
    : QObject(parent), session_(session) {}

LocaleNotifier& LocaleNotifier::instance() {
  auto& slot = localeInstanceSlot();
  if (!slot) {
    // The slot is filled before the load starts, so a languageChanged handler that calls
    // instance() gets this same object.
    slot = std::make_unique<LocaleNotifier>();
    LocaleNotifier* notifier = slot.get();
    applyLayoutDirection(notifier->languageCode());
    // Connected first, so the direction has flipped before screens retranslate.
    connect(notifier, &LocaleNotifier::languageChanged, notifier, &applyLayoutDirection);
    fireAndForget(notifier->loadSavedLocale());
  }
  return *slot;
}

QLocale LocaleNotifier::locale() const {
  return localeForLanguage(languageCode_);
}

SessionManager& LocaleNotifier::session() const {
  return session_ ? *session_ : SessionManager::instance();
}

void LocaleNotifier::setState(const QString& code) {
  if (code == languageCode_) return;
  languageCode_ = code;
  Q_EMIT languageChanged(languageCode_);
}

QCoro::Task<> LocaleNotifier::loadSavedLocale() {
  QPointer<LocaleNotifier> self(this);
  const quint64 switchesBefore = switches_;
  QString code;
  try {
    code = co_await readLanguageCode(session());
  } catch (...) {
    code.clear();  // unreadable storage: Arabic
  }
  // self is tested first, because switches_ can't be read once the notifier is gone. If the count
  // was 0 before the wait and is 1 now, the user has switched meanwhile and the saved code is
  // dropped.
  if (!self || switches_ != switchesBefore) co_return;
  setState(code == u"en" ? QStringLiteral("en") : QStringLiteral("ar"));
}

QCoro::Task<> LocaleNotifier::setLanguage(QString code) {
  const QString target = code == u"en" ? QStringLiteral("en") : QStringLiteral("ar");
  if (canonicalLanguageCode(languageCode_) == target) co_return;
  if (hapticClick_) hapticClick_();
  // Raised before the save is awaited, so a read still pending sees the switch.
  ++switches_;
  setState(target);
  std::exception_ptr error;
  try {
    co_await saveLanguageCode(session(), target);
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    debugConsole(QStringLiteral("[LocaleNotifier] Error saving language: ") + errorTextQ(error));
}

QCoro::Task<> LocaleNotifier::toggle() {
  co_await setLanguage(isArabic() ? QStringLiteral("en") : QStringLiteral("ar"));
}

QString currentLanguageCode() {
  return LocaleNotifier::instance().languageCode();
}

bool isArabicUi() {
  return LocaleNotifier::instance().isArabic();
}

void followLanguage(QObject* context, std::function<void()> retranslate) {
  // Created first, so the layout direction is in place before the first texts.
  LocaleNotifier& notifier = LocaleNotifier::instance();
  // Has to run before the connect below, which moves the callable into the lambda.
  retranslate();
  QObject::connect(&notifier, &LocaleNotifier::languageChanged, context,
                   [retranslate = std::move(retranslate)](const QString&) { retranslate(); });
}

namespace testing {
// The connections made by followLanguage end with the destroyed notifier, so widgets still alive
// stop following the language.
void resetLocaleNotifier() {
  localeInstanceSlot().reset();
}
}  // namespace testing

}  // namespace hc
