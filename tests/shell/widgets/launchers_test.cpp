/*
 * Checks how phone numbers, chat links and web addresses are prepared and handed to the platform.
 * Text is cleaned or trimmed, turned into a link and tested against the permitted schemes before a
 * launcher is called. A fake launcher records those calls and can refuse or throw, while captured
 * logs and crash reports show what was noted. Callers get true or false: a refusal is logged as a
 * warning, an exception as an error with a report, and neither is thrown on.
 */
#include "shell/widgets/launchers.h"

#include "core/app_settings.h"
#include "shell/widgets/url_launcher.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Replaces the launcher and the chat address for each test. The application settings are global,
// so they are put back afterwards; otherwise the example address would leak into later tests.
class LaunchersTest : public ::testing::Test {
 protected:
  void SetUp() override { useChatLinkBase(u"https://chat.example/"_s); }
  void TearDown() override { setAppSettings(saved); }

  void useChatLinkBase(const QString& base) {
    // Starts from the saved copy, so just the chat address differs and a second call does not
    // build on the first.
    AppSettings settings = saved;
    settings.messagingLinkBase = base;
    setAppSettings(settings);
  }

  // Initialised during construction, before SetUp changes the settings, so it holds the values to
  // restore.
  AppSettings saved = appSettings();

  test::ScopedUrlLauncher launcher;
  test::LogCapture log;
};

TEST(PhoneNumberTest, CleaningKeepsDigitsAndPlusSignsInOrder) {
  // Nothing is reinterpreted: a leading 00 stays as it is, and a plus in the middle is kept. Text
  // without digits gives an empty string, not an error.
  const struct {
    QString given;
    QString cleaned;
  } cases[] = {
      {u"+967 (77) 123-4567"_s, u"+967771234567"_s},
      {u"777-123-456"_s, u"777123456"_s},
      {u"00967 777 123 456"_s, u"00967777123456"_s},
      {u"12+34"_s, u"12+34"_s},
      {u"call me"_s, u""_s},
      {u"٧٧٧ ١٢٣ ٤٥٦"_s, u"777123456"_s},  // Arabic-Indic digits count as digits
      {u""_s, u""_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanPhoneNumber(c.given), c.cleaned) << c.given.toStdString();
  }
}

TEST(PhoneNumberTest, UriComponentEncoding) {
  EXPECT_EQ(encodeUriComponent(u"a b&c"_s), u"a%20b%26c"_s);
  EXPECT_EQ(encodeUriComponent(u"-_.!~*'()"_s), u"-_.!~*'()"_s);
  // Separators must be escaped so that a message cannot end the query or add to it. A bare plus is
  // commonly read as a space in a query, hence %2B.
  EXPECT_EQ(encodeUriComponent(u"a/b?c=d#e+f"_s), u"a%2Fb%3Fc%3Dd%23e%2Bf"_s);
  // Other characters are written as their UTF-8 bytes, so each Arabic letter takes two escapes.
  EXPECT_EQ(encodeUriComponent(u"مرحبا"_s), u"%D9%85%D8%B1%D8%AD%D8%A8%D8%A7"_s);
}

TEST_F(LaunchersTest, ChatLinksJoinBaseNumberAndEncodedMessage) {
  // A null message and an empty one both leave out "?text=" altogether. The links are compared
  // fully encoded because QUrl's default text form may show some escapes decoded.
  const struct {
    QString phone;
    QString message;
    QString link;
  } cases[] = {
      {u"+967 (77) 123 4567"_s, {}, u"https://chat.example/+967771234567"_s},
      {u"777123456"_s, u""_s, u"https://chat.example/777123456"_s},
      {u"777123456"_s, u"a b&c"_s, u"https://chat.example/777123456?text=a%20b%26c"_s},
      {u"777"_s, u"Hi (1)!"_s, u"https://chat.example/777?text=Hi%20(1)!"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chatLink(c.phone, c.message).toString(QUrl::FullyEncoded), c.link)
        << c.phone.toStdString();
  }
  EXPECT_EQ(phoneDialerLink(u"777-123-456"_s).toString(QUrl::FullyEncoded), u"tel:777123456"_s);
}

TEST_F(LaunchersTest, OnlyWebTelephoneAndChatAddressesAreLaunchable) {
  const struct {
    QString url;
    bool launchable;
  } cases[] = {
      {u"https://portal.example/clinic/"_s, true},
      {u"HTTP://portal.example"_s, true},
      {u"tel:+967777"_s, true},
      {u"https:///no-host"_s, false},
      {u"file:///etc/passwd"_s, false},
      {u"javascript:alert(1)"_s, false},
      {u"smb://share/x"_s, false},
      {u"portal.example/clinic"_s, false},  // no scheme
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLaunchableUrl(QUrl(c.url)), c.launchable) << c.url.toStdString();
  }
  // The configured chat address adds its own scheme to the permitted ones: chatapp becomes
  // launchable while otherapp stays refused.
  useChatLinkBase(u" chatapp://send "_s);  // trimmed, a slash added
  EXPECT_EQ(chatLinkBase(), u"chatapp://send/"_s);
  EXPECT_TRUE(isLaunchableUrl(QUrl(u"chatapp://send/777"_s)));
  EXPECT_FALSE(isLaunchableUrl(QUrl(u"otherapp://send/777"_s)));
  useChatLinkBase(QString());  // no setting: the public chat links
  EXPECT_EQ(chatLinkBase(), u"https://wa.me/"_s);
}

TEST_F(LaunchersTest, ExternalUrlOpensTheTrimmedAddress) {
  EXPECT_TRUE(test::await(openExternalUrl(u"  https://portal.example/clinic/guide/  "_s)));
  // The platform is asked first and launched second, both times with the trimmed address.
  EXPECT_EQ(launcher->calls, (QStringList{u"canLaunch https://portal.example/clinic/guide/"_s,
                                          u"launch https://portal.example/clinic/guide/"_s}));
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(LaunchersTest, ExternalUrlRefusalsAnswerFalse) {
  // Blank: nothing asked, nothing logged.
  EXPECT_FALSE(test::await(openExternalUrl(u"   "_s)));
  EXPECT_TRUE(launcher->calls.isEmpty());
  EXPECT_TRUE(log.entries().empty());

  // The platform cannot open it: the warning quotes the text as given.
  launcher->canLaunchAnswer = [](const QUrl&) { return false; };
  EXPECT_FALSE(test::await(openExternalUrl(u" https://portal.example "_s)));
  EXPECT_EQ(launcher->calls, QStringList{u"canLaunch https://portal.example"_s});
  // The warning keeps the spaces around the address, although the launcher was given the trimmed
  // form.
  EXPECT_EQ(log.messages(LogLevel::warning),
            QStringList{u"Could not launch web URL:  https://portal.example "_s});

  // Addresses outside the list never reach the platform.
  launcher->calls.clear();
  // Two schemes that are not permitted and one address that does not parse, its bracket left open.
  // All three are refused before the launcher is asked, so its call list stays empty.
  for (const QString& unsafe :
       {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"http://[::1"_s}) {
    EXPECT_FALSE(test::await(openExternalUrl(unsafe))) << unsafe.toStdString();
    EXPECT_TRUE(log.contains(LogLevel::warning, u"Could not launch web URL: "_s + unsafe));
  }
  EXPECT_TRUE(launcher->calls.isEmpty());
}

TEST_F(LaunchersTest, RefusedAndFailedLaunchesLogTheLinkWithoutItsQuery) {
  test::ScopedCrashReporter reporter;
  // Both the query and the fragment can carry private text, so the log may keep only the part
  // before the question mark.
  const QString withCredentials = u"https://chat.example/777?text=PIN%20493021#pw=Nour-2291"_s;
  launcher->canLaunchAnswer = [](const QUrl&) { return false; };
  EXPECT_FALSE(test::await(openExternalUrl(withCredentials)));
  // Takes the same address down the exception path, which writes its own message at error level
  // and must shorten the link as well.
  launcher->canLaunchThrows = true;
  EXPECT_FALSE(test::await(openExternalUrl(withCredentials)));
  EXPECT_EQ(log.messages(LogLevel::warning),
            QStringList{u"Could not launch web URL: https://chat.example/777"_s});
  EXPECT_EQ(log.messages(LogLevel::error),
            QStringList{u"Exception launching web URL: https://chat.example/777"_s});
  // Searches the whole captured log, so a value written at another level would be caught too.
  for (const QString& secret : {u"493021"_s, u"Nour-2291"_s})
    EXPECT_FALSE(log.allText().contains(secret)) << secret.toStdString();
}

TEST_F(LaunchersTest, PlatformFailuresAreReportedNotThrown) {
  test::ScopedCrashReporter reporter;
  launcher->canLaunchThrows = true;
  EXPECT_FALSE(test::await(openExternalUrl(u"https://portal.example"_s)));
  EXPECT_FALSE(test::await(openPhoneDialer(u"777"_s)));
  launcher->canLaunchThrows = false;
  // The chat opener launches without asking canLaunch first, so its failure has to come from the
  // launch itself.
  launcher->launchThrows = true;
  EXPECT_FALSE(test::await(openWhatsAppChat(u"777"_s)));
  EXPECT_EQ(log.messages(LogLevel::error),
            (QStringList{u"Exception launching web URL: https://portal.example"_s,
                         u"Exception launching telephone dialer for: 777"_s,
                         u"Exception launching WhatsApp for: 777"_s}));
  // One report for each of the three failed openers.
  EXPECT_EQ(reporter->reports.size(), 3u);
}

TEST_F(LaunchersTest, ChatOpensInTheMessagingAppOrFallsBackToTheBrowser) {
  EXPECT_TRUE(test::await(openWhatsAppChat(u"+967 (77) 123"_s, u"a b&c"_s)));
  EXPECT_EQ(launcher->calls,
            QStringList{u"launchNonBrowser https://chat.example/+96777123?text=a%20b%26c"_s});

  launcher->calls.clear();
  // The non-browser attempt now answers false, which must lead to a second, ordinary launch of the
  // same link. With the browser refusing as well, the result is false.
  launcher->opensInNonBrowser = false;
  EXPECT_TRUE(test::await(openWhatsAppChat(u"777"_s)));
  EXPECT_EQ(launcher->calls, (QStringList{u"launchNonBrowser https://chat.example/777"_s,
                                          u"launch https://chat.example/777"_s}));

  launcher->opensInBrowser = false;
  EXPECT_FALSE(test::await(openWhatsAppChat(u"777"_s)));
}

TEST_F(LaunchersTest, DialerUsesTheCleanedNumberAndWarnsWhenRefused) {
  EXPECT_TRUE(test::await(openPhoneDialer(u"777-123-456"_s)));
  EXPECT_EQ(launcher->opened, QStringList{u"tel:777123456"_s});

  launcher->calls.clear();
  launcher->canLaunchAnswer = [](const QUrl&) { return false; };
  // "none" has no digits, so the cleaned number is empty and the platform is asked about a bare
  // "tel:". The warning quotes the text as given, which is more use than an empty number.
  EXPECT_FALSE(test::await(openPhoneDialer(u"none"_s)));
  EXPECT_EQ(launcher->calls, QStringList{u"canLaunch tel:"_s});
  EXPECT_EQ(log.messages(LogLevel::warning),
            QStringList{u"Could not launch telephone dialer for: none"_s});
}

// Uses the real desktop launcher, so it calls launch only with addresses that must be refused.
// launch checks the address itself and does not depend on the caller having asked canLaunch.
TEST(DesktopUrlLauncherTest, RefusesWhatIsNotOnTheListWithoutOpeningAnything) {
  DesktopUrlLauncher desktop;
  EXPECT_TRUE(test::await(desktop.canLaunch(QUrl(u"https://portal.example"_s))));
  EXPECT_FALSE(test::await(desktop.canLaunch(QUrl(u"file:///etc/passwd"_s))));
  EXPECT_FALSE(
      test::await(desktop.launch(QUrl(u"file:///etc/passwd"_s), LaunchMode::externalApplication)));
  // A web address cannot be forced into a non-browser application here.
  EXPECT_FALSE(test::await(
      desktop.launch(QUrl(u"https://wa.me/777"_s), LaunchMode::externalNonBrowserApplication)));
}

}  // namespace
}  // namespace hc
