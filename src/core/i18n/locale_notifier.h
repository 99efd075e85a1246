#pragma once
// The current interface language.
//
// LocaleNotifier holds the language code ("ar" or "en"; Arabic until the saved
// choice has been read) and keeps the user's choice in secure storage under
// "app_language_code" through the SessionManager. The process-wide instance is
// created on first use; creating it starts reading the saved language and sets
// the application's layout direction (Arabic right to left, English left to
// right), which it flips again on every switch.
//
// Screens follow the language with followLanguage():
//
//   MyScreen::MyScreen(QWidget* parent) : QWidget(parent) {
//     buildWidgets();
//     followLanguage(this, [this] { retranslate(); });  // now and on every switch
//   }
//
// retranslate() sets every text from appLocalizations() or Bilingual::pick
// (currentLanguageCode()). Layouts mirror by themselves when the direction
// flips; a widget that paints direction-dependent content reads
// isRightToLeft() when it paints.

#include "core/session_manager.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hc {

// Reads "app_language_code"; "ar" when absent. Storage failures reach the caller.
QCoro::Task<QString> readLanguageCode(SessionManager& session);
// Writes "app_language_code".
QCoro::Task<> saveLanguageCode(SessionManager& session, QString languageCode);

class LocaleNotifier : public QObject {
  Q_OBJECT
 public:
  // `session` keeps the choice; nullptr means SessionManager::instance(),
  // looked up at each read or write (a missing instance counts as a storage
  // failure). Starts in Arabic and reads nothing until loadSavedLocale().
  explicit LocaleNotifier(SessionManager* session = nullptr, QObject* parent = nullptr);

  // The process-wide instance, created on first use (and starting
  // loadSavedLocale without waiting). Main thread only.
  static LocaleNotifier& instance();

  // "ar" or "en".
  const QString& languageCode() const { return languageCode_; }
  bool isArabic() const { return languageCode_ == u"ar"; }
  QLocale locale() const;

  // Reads the saved language: "ar" or "en" becomes the language, anything
  // else (absent, another value, a storage failure) gives Arabic. A switch
  // made while the read was pending wins over the read.
  QCoro::Task<> loadSavedLocale();

  // Switches to "en" when `code` is exactly "en", else to "ar". Nothing
  // happens when that already is the language. Otherwise: a haptic click, the
  // new language (languageChanged fires at once), then the save is awaited; a
  // failed save is written to the debug console and the switch stays for this
  // run. Never throws.
  QCoro::Task<> setLanguage(QString code);
  // Arabic becomes English, anything else Arabic.
  QCoro::Task<> toggle();

  // The short click given on a switch (none on the desktop unless set).
  void setHapticClick(std::function<void()> click) { hapticClick_ = std::move(click); }

 Q_SIGNALS:
  // Fires when the language has changed, with the new code ("ar" or "en").
  void languageChanged(const QString& languageCode);

 private:
  SessionManager& session() const;
  void setState(const QString& code);

  SessionManager* session_;
  QString languageCode_ = QStringLiteral("ar");
  std::function<void()> hapticClick_;
  quint64 switches_ = 0;
};

// The current language of the interface ("ar" or "en").
QString currentLanguageCode();
// True while the interface is in Arabic.
bool isArabicUi();

// Runs `retranslate` now and after every language switch, as long as
// `context` lives.
void followLanguage(QObject* context, std::function<void()> retranslate);

namespace testing {
// Destroys the process-wide instance; the next use creates a fresh one.
void resetLocaleNotifier();
}  // namespace testing

}  // namespace hc
