// How a write's outcome is told: the action's text only once posted, the
// shared queued text while it waits in the outbox, the refusal's message
// otherwise, in the language asked for; and a write that throws comes back
// as a refusal that tells its failure.

#include "core/offline/write_report.h"

#include "core/network/api_response.h"
#include "core/offline/sync_engine.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

const Bilingual kPosted{u"تم ترحيل القيد بنجاح"_s, u"Voucher Posted"_s};

WriteOutcome outcomeOf(WriteStatus status, std::exception_ptr failure = nullptr) {
  WriteOutcome outcome;
  outcome.status = status;
  outcome.failure = std::move(failure);
  return outcome;
}

TEST(WriteReportTest, EachStatusTellsItsOwnTextInEitherLanguage) {
  const auto refusal = std::make_exception_ptr(ApiReplyError(u"Closed period"_s, Json::object()));
  // A queued write also carries what made it wait: it never shows.
  const auto silence = std::make_exception_ptr(std::runtime_error("no answer"));
  const struct {
    const char* name;
    WriteOutcome outcome;
    bool arabic;
    WriteReport expected;
  } cases[] = {
      {"posted, Arabic",
       outcomeOf(WriteStatus::posted),
       true,
       {WriteStatus::posted, u"تم ترحيل القيد بنجاح"_s}},
      {"posted, English",
       outcomeOf(WriteStatus::posted),
       false,
       {WriteStatus::posted, u"Voucher Posted"_s}},
      {"queued, Arabic",
       outcomeOf(WriteStatus::queued, silence),
       true,
       {WriteStatus::queued, u"حُفظ على هذا الجهاز وسيُرسل عند اتصال الخادم"_s}},
      {"queued, English",
       outcomeOf(WriteStatus::queued),
       false,
       {WriteStatus::queued, u"Saved on this device; it will be sent when the server answers"_s}},
      {"refused",
       outcomeOf(WriteStatus::refused, refusal),
       false,
       {WriteStatus::refused, u"Closed period"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WriteReport report = reportWrite(c.outcome, kPosted, c.arabic);
    EXPECT_EQ(report, c.expected);
    EXPECT_EQ(report.kept(), c.expected.status != WriteStatus::refused);
    // As a screen state keeps it: a success or an error, never both.
    EXPECT_EQ(report.success().has_value(), report.kept());
    EXPECT_EQ(report.error().has_value(), !report.kept());
  }
  // An action with nothing to say once posted still says it was queued.
  EXPECT_TRUE(reportWrite(outcomeOf(WriteStatus::posted), Bilingual{}, false).text.isEmpty());
  EXPECT_EQ(reportWrite(WriteStatus::queued, Bilingual{}, false).text, write_texts::queued.en);
}

TEST(WriteReportTest, AWriteThatThrowsIsARefusalThatTellsItsFailure) {
  const auto throwing = []() -> QCoro::Task<WriteOutcome> {
    throw OutboxWriteError("the box is full", {u"لم يُحفظ."_s, u"Not kept."_s});
    co_return WriteOutcome{};
  };
  const WriteOutcome outcome = test::await(settleWrite(throwing()));
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_EQ(reportWrite(outcome, kPosted, false),
            (WriteReport{WriteStatus::refused, u"Not kept."_s}));
  EXPECT_EQ(reportWrite(outcome, kPosted, true).text, u"لم يُحفظ."_s);

  // A write that answers passes through unchanged.
  const auto queued = []() -> QCoro::Task<WriteOutcome> {
    co_return outcomeOf(WriteStatus::queued);
  };
  EXPECT_TRUE(test::await(settleWrite(queued())).isQueued());
}

}  // namespace
}  // namespace hc
