/*
 * Configures the shared result review screen for radiology. A design value supplies the texts,
 * colours, counters and status filter, plus a function that turns a JSON row into a card and wires
 * the card's signals to the screen's own actions. The class adds no behaviour beyond passing that
 * design to its base.
 */
#include "features/clinical/ui/radiology_review_screen.h"

#include "features/clinical/data/result_review_rows.h"
#include "features/clinical/ui/radiology_review_card.h"
#include "features/clinical/ui/review_card_parts.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

ResultReviewScreen::Design radiologyReviewDesign() {
  ResultReviewScreen::Design design;
  design.kind = ResultReviewKind::radiology;
  design.barColor = review_colors::radiologyBlue;
  design.title = {u"مراجعة الأشعة والتصوير"_s, u"Radiology & PACS Review"_s};
  design.searchHint = {u"البحث عن مريض أو أشعة..."_s, u"Search scan or patient..."_s};
  design.emptyText = {u"لا توجد فحوصات أشعة مسجلة."_s, u"No radiology orders found."_s};
  design.emptyIcon = u"perm_media"_s;
  design.tiles = {
      {"pending", {u"صور معلقة"_s, u"Pending"_s}, review_colors::pending, u"hourglass_empty"_s},
      {"completed_today",
       {u"اكتملت اليوم"_s, u"Completed Today"_s},
       review_colors::success,
       u"assignment_turned_in"_s},
  };
  // The middle value of a choice is its filter key; "all" stands for no particular status.
  design.statusChoices = {
      {{u"جميع الحالات"_s, u"All Statuses"_s}, u"all"_s, {}},
      {{u"⏳ في الانتظار"_s, u"⏳ Pending"_s}, u"pending"_s, {}},
      {{u"✅ مكتملة ومؤرشفة"_s, u"✅ Completed"_s}, u"completed"_s, {}},
  };
  // The card is made without a parent and handed to the caller to place. Its signals go to the
  // screen passed in, and Qt drops the connections when either object is destroyed.
  design.buildCard = [](const Json& row, ResultReviewScreen& screen) -> QWidget* {
    auto* card = new RadiologyReviewCard(radiologyReviewRowFromJson(row));
    QObject::connect(card, &RadiologyReviewCard::callRequested, &screen,
                     &ResultReviewScreen::callPatient);
    QObject::connect(card, &RadiologyReviewCard::reportRequested, &screen,
                     &ResultReviewScreen::openReport);
    QObject::connect(card, &RadiologyReviewCard::imagesRequested, &screen,
                     &ResultReviewScreen::openImages);
    return card;
  };
  return design;
}

}  // namespace

// The design is built before the base constructor runs, so radiologyReviewDesign() must not depend
// on this object.
RadiologyReviewScreen::RadiologyReviewScreen(Router& router, ResultReviewsNotifier* notifier,
                                             QWidget* parent)
    : ResultReviewScreen(radiologyReviewDesign(), router, notifier, parent) {
  setObjectName(u"radiologyReviewScreen"_s);
}

}  // namespace hc
