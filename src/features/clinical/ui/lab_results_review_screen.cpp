#include "features/clinical/ui/lab_results_review_screen.h"

#include "features/clinical/data/result_review_rows.h"
#include "features/clinical/ui/lab_result_review_card.h"
#include "features/clinical/ui/review_card_parts.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

ResultReviewScreen::Design labReviewDesign() {
  ResultReviewScreen::Design design;
  design.kind = ResultReviewKind::laboratory;
  design.barColor = review_colors::labPurple;
  design.title = {u"مراجعة التحاليل المخبرية"_s, u"Laboratory & LIS Review"_s};
  design.searchHint = {u"البحث عن مريض أو تحليل..."_s, u"Search patient or test..."_s};
  design.emptyText = {u"لا توجد نتائج تحاليل مطابقة."_s, u"No lab results found."_s};
  design.emptyIcon = u"science"_s;
  design.tiles = {
      {"pending", {u"قيد الانتظار"_s, u"Pending"_s}, review_colors::pending, u"hourglass_empty"_s},
      {"abnormal",
       {u"نتائج غير طبيعية"_s, u"Abnormal Flags"_s},
       review_colors::alert,
       u"warning"_s},
  };
  design.statusChoices = {
      {{u"جميع الحالات"_s, u"All Statuses"_s}, u"all"_s, {}},
      {{u"⏳ معلق"_s, u"⏳ Pending"_s}, u"pending"_s, {}},
      {{u"✅ مكتمل"_s, u"✅ Completed"_s}, u"completed"_s, {}},
  };
  design.abnormalChoices = {
      {{u"أي نتيجة"_s, u"Any Result"_s}, QString(), {}},
      {{u"🚨 غير طبيعي"_s, u"🚨 Abnormal Only"_s}, u"true"_s, review_colors::alert},
  };
  design.buildCard = [](const Json& row, ResultReviewScreen& screen) -> QWidget* {
    auto* card = new LabResultReviewCard(labReviewRowFromJson(row));
    QObject::connect(card, &LabResultReviewCard::callRequested, &screen,
                     &ResultReviewScreen::callPatient);
    QObject::connect(card, &LabResultReviewCard::reportRequested, &screen,
                     &ResultReviewScreen::openReport);
    return card;
  };
  return design;
}

}  // namespace

LabResultsReviewScreen::LabResultsReviewScreen(Router& router, ResultReviewsNotifier* notifier,
                                               QWidget* parent)
    : ResultReviewScreen(labReviewDesign(), router, notifier, parent) {
  setObjectName(u"labResultsReviewScreen"_s);
}

}  // namespace hc
