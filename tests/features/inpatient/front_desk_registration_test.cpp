// Quick admission's view of the front desk in the application: the desk's own
// notifier over the local patient store.

#include "features/inpatient/state/front_desk_registration.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/patient_local_repository.h"
#include "core/offline/sync_fixture.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"

#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Builds the real notifier with its hub callbacks replaced by ones that do nothing. The desk is
// made from a reference to notifier, so notifier must stay declared first.
class ReceptionFrontDeskTest : public test::SyncFixture {
 protected:
  ReceptionFrontDeskTest() {
    connectivity->setCurrent({connection_kind::none});  // registrations stay queued
    // The locale notifier is shared by the whole process. Resetting it here and in the destructor
    // keeps one test's language out of the next, and English is set because an error text is
    // compared below.
    hc::testing::resetLocaleNotifier();
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  ~ReceptionFrontDeskTest() override { hc::testing::resetLocaleNotifier(); }

  ReceptionNotifier notifier{ReceptionNotifier::Dependencies{
      .repository = std::make_shared<ReceptionRepository>(ReceptionRepository::Dependencies{
          .channel = {.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                      .outbox = outboxOf(engine),
                      .session = &session}}),
      .patients = std::make_shared<PatientLocalRepository>(
          engine, [] { return u"pat-1"_s; }, patientSsotRepository()),
      .startHub = []() -> QCoro::Task<> { co_return; },
      .stopHub = [] {}}};
  ReceptionFrontDeskRegistration desk{notifier};
};

TEST_F(ReceptionFrontDeskTest, RegistersAndSearchesThroughTheDesksNotifier) {
  // Connected before the first call, or the change to busy would be missed.
  QSignalSpy changed(&desk, &FrontDeskRegistration::changed);
  test::await(desk.registerPatient({{"full_name", "Omar Ali"}, {"phone", "777"}}));
  ASSERT_EQ(desk.searchResults().size(), 1u);
  EXPECT_EQ(desk.searchResults()[0]["patient_id"], "pat-1");
  EXPECT_TRUE(desk.errorText().isEmpty());
  EXPECT_FALSE(desk.isLoading());
  EXPECT_GE(changed.count(), 2);  // busy, then done

  // Without a phone number the registration is refused, and the earlier result stays in the list.
  test::await(desk.registerPatient({{"full_name", "No Phone"}}));
  EXPECT_EQ(desk.errorText(),
            u"The full name and the phone number are required to register a patient."_s);
  EXPECT_EQ(desk.searchResults().size(), 1u);

  // The lower-case query finds "Omar Ali", so the search ignores case.
  test::await(desk.searchPatients(u"omar"_s));
  ASSERT_EQ(desk.searchResults().size(), 1u);
  EXPECT_EQ(desk.searchResults()[0]["full_name"], "Omar Ali");
  EXPECT_EQ(notifier.state().searchResults, desk.searchResults());
}

}  // namespace
}  // namespace hc
