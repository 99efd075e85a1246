// The device authentication gate: yes, no and the platform's error codes.

#include "core/security/device_authentication.h"

#include "support/await.h"
#include "support/fake_device_authenticator.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using Answer = test::FakeDeviceAuthenticator::Answer;

// The gate function takes no authenticator as an argument; it uses the one that the scoped member
// puts in place. That member is built from device, so device must be declared first.
class DeviceAuthenticationGateTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeDeviceAuthenticator> device =
      std::make_shared<test::FakeDeviceAuthenticator>();
  test::ScopedDeviceAuthenticator scoped{device};
  test::LogCapture log;
  test::ScopedCrashReporter crash;
};

TEST_F(DeviceAuthenticationGateTest, TheUsersAnswerPassesThroughWithTheCallersReason) {
  EXPECT_TRUE(test::await(authenticateWithBiometrics(QStringLiteral("Confirm the discharge"))));
  device->answer = Answer::no;
  EXPECT_FALSE(test::await(authenticateWithBiometrics(QStringLiteral("Confirm the transfer"))));
  EXPECT_EQ(device->reasons, (QStringList{QStringLiteral("Confirm the discharge"),
                                          QStringLiteral("Confirm the transfer")}));
  // A refusal by the user is an ordinary answer: it gives false without a log entry.
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(DeviceAuthenticationGateTest, NotEnrolledOrNotAvailableIsAWarningAndNo) {
  device->answer = Answer::platformError;
  // Both codes mean that the device cannot ask at all. Each pass adds the same warning, hence two
  // in the log, and neither reaches the crash reporter.
  for (const QString& code : {device_auth_error::notEnrolled, device_auth_error::notAvailable}) {
    device->errorCode = code;
    EXPECT_FALSE(test::await(authenticateWithBiometrics(QStringLiteral("r"))));
  }
  EXPECT_EQ(log.messages(LogLevel::warning),
            (QStringList{QStringLiteral("Security not enrolled or available."),
                         QStringLiteral("Security not enrolled or available.")}));
  EXPECT_TRUE(crash->reports.empty());
}

// A lockout also answers false, but as an unexpected platform error it is logged as an error and
// reported once, with the code in the report's text.
TEST_F(DeviceAuthenticationGateTest, AnyOtherPlatformCodeIsReportedAndNo) {
  device->answer = Answer::platformError;
  device->errorCode = device_auth_error::lockedOut;
  EXPECT_FALSE(test::await(authenticateWithBiometrics(QStringLiteral("r"))));
  EXPECT_TRUE(log.contains(LogLevel::error, QStringLiteral("Auth error")));
  ASSERT_EQ(crash->reports.size(), 1u);
  EXPECT_NE(crash->reports[0].error.find("LockedOut"), std::string::npos);
}

// Only the platform's own errors turn into a no. Another exception travels through the gate's task
// and is thrown again where the caller awaits it.
TEST_F(DeviceAuthenticationGateTest, OtherFailuresReachTheCaller) {
  class Broken final : public DeviceAuthenticator {
    QCoro::Task<bool> authenticate(QString) override {
      throw std::logic_error("unexpected");
      // Never reached, but the co_return makes this function a coroutine. Without it the body
      // would be a plain function that throws during the call, before any task exists.
      co_return false;
    }
    QCoro::Task<bool> isSupported() override { co_return true; }
  };
  // Takes the place of the fixture's fake until the end of this test.
  test::ScopedDeviceAuthenticator broken(std::make_shared<Broken>());
  EXPECT_THROW(test::await(authenticateWithBiometrics(QStringLiteral("r"))), std::logic_error);
}

// Uses no fixture, because the fixture would install a fake. With no authenticator at all the gate
// answers false and logs the same warning as for a device that is not enrolled.
TEST(DeviceAuthenticationWithoutPlatform, IsUnsupportedAndAnswersNo) {
  test::ScopedDeviceAuthenticator none(nullptr);
  test::LogCapture log;
  EXPECT_FALSE(test::await(deviceSupportsAuthentication()));
  EXPECT_FALSE(test::await(authenticateWithBiometrics(QStringLiteral("r"))));
  EXPECT_TRUE(
      log.contains(LogLevel::warning, QStringLiteral("Security not enrolled or available.")));
}

}  // namespace
}  // namespace hc
