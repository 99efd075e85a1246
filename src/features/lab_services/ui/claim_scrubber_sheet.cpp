/*
 * Checks one requisition's insurance claim and shows the verdict with a tile for each billed test.
 * The constructor builds the busy, offline and result pages and starts load(), which asks the
 * repository once and stores the answer in result_. showResult() then fills the result page, or
 * turns to the offline page when result_ is empty. The texts use the language passed at
 * construction.
 */
#include "features/lab_services/ui/claim_scrubber_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/lab_operations_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kScrubRed(0xF4, 0x43, 0x36);

const Bilingual kScrubTitle{u"فاحص المطالبات التأمينية (ICD-10 vs CPT)"_s,
                            u"Pre-Billing Medical Necessity Scrubber"_s};
const Bilingual kScrubClean{u"مطالبة سليمة (100%)"_s, u"CLEAN CLAIM (100%)"_s};
const Bilingual kScrubRisk{u"خطر رفض المطالبة"_s, u"DENIAL RISK DETECTED"_s};
const Bilingual kScrubOffline{u"محرك فحص المطالبات غير متاح."_s, u"Scrubber engine offline."_s};
const Bilingual kScrubRequisition{u"الطلب: "_s, u"Requisition: "_s};
const Bilingual kScrubPrimaryDx{u" • التشخيص الرئيسي: "_s, u" • Primary DX: "_s};

QLabel* scrubLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

// One billed test: its icon, "<analyte> (CPT: <code>)" and the reason, on
// the item's colour at 6 %.
class ScrubItemTile : public QWidget {
 public:
  ScrubItemTile(const ClaimScrubItem& item, QWidget* parent)
      : QWidget(parent), colour_(item.isClean() ? colours::green : kScrubRed) {
    setObjectName(u"scrubItem"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(item.isClean() ? u"scrubItemClean"_s : u"scrubItemRisk"_s);
    icon->setPixmap(materialIconPixmap(item.isClean() ? u"check_circle" : u"warning", colour_, 24,
                                       devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        scrubLabel(u"scrubItemTitle"_s, item.analyte + u" (CPT: "_s + item.cpt + u')', this);
    title->setFont(interfaceFont(14, QFont::Bold));
    texts->addWidget(title);
    auto* reason = scrubLabel(u"scrubItemReason"_s, item.reason, this);
    applyTextStyle(reason, TextRole::bodyMedium, ColorRole::subdued);
    texts->addWidget(reason);
    row->addLayout(texts, 1);
  }

 protected:
  // The class paints its rounded background itself, at low opacity, so the sheet's surface shows
  // through and the labels on top stay at full strength.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour_, 0.06));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  QColor colour_;
};

}  // namespace

ClaimScrubberSheet::ClaimScrubberSheet(std::shared_ptr<LabOperationsRepository> repository,
                                       QString requisition, bool arabic, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      requisition_(std::move(requisition)),
      arabic_(arabic) {
  setObjectName(u"claimScrubberSheet"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 22, 20, 16);
  body_ = new QStackedWidget(this);
  // The first page added to a QStackedWidget becomes the current one, so the busy page shows
  // without being selected.
  body_->addWidget(makeLabServicesBusyPage(u"scrubLoading"_s, colours::green, body_));
  offlinePage_ = new QWidget(body_);
  offlinePage_->setObjectName(u"scrubOffline"_s);
  auto* offlineColumn = new QVBoxLayout(offlinePage_);
  auto* offline = scrubLabel(u"scrubOfflineText"_s, kScrubOffline.pick(arabic), offlinePage_);
  offline->setAlignment(Qt::AlignCenter);
  applyTextStyle(offline, TextRole::titleMedium, ColorRole::subdued);
  offlineColumn->addWidget(offline, 0, Qt::AlignCenter);
  body_->addWidget(offlinePage_);
  // Left without a layout or content, because both depend on the reply; showResult() adds them.
  resultPage_ = new QWidget(body_);
  resultPage_->setObjectName(u"scrubResult"_s);
  body_->addWidget(resultPage_);
  column->addWidget(body_, 1);
  // Must stay last. The task runs at once up to its first suspension, so if the repository
  // answered without suspending, showResult() would run inside this constructor and need all the
  // pages.
  fireAndForget(load());
}

QCoro::Task<> ClaimScrubberSheet::load() {
  // The coroutine keeps its own copies of what it needs across the await. The sheet may be deleted
  // meanwhile, so it is reached only through this pointer afterwards.
  QPointer<ClaimScrubberSheet> self(this);
  std::shared_ptr<LabOperationsRepository> repository = repository_;
  const QString requisition = requisition_;
  // An exception leaves this empty, and that emptiness is the only failure signal showResult()
  // gets.
  std::optional<ClaimScrubResult> loaded;
  try {
    loaded = co_await repository->scrubClaim(requisition);
  } catch (...) {
    // Every failure ends in the offline text.
  }
  // A sheet that is gone or closing is left alone, so no result page is built for it.
  if (!self || !self->stillShown()) co_return;
  self->loading_ = false;
  // result_ has to be set before showResult(), which takes no argument and reads the outcome from
  // there.
  self->result_ = std::move(loaded);
  self->showResult();
}

void ClaimScrubberSheet::showResult() {
  if (!result_) {
    body_->setCurrentWidget(offlinePage_);
    return;
  }
  const ClaimScrubResult& result = *result_;
  const QColor verdict = result.cleanClaim ? colours::green : kScrubRed;
  // A widget can hold only one layout, so this part may run only once for each sheet. That holds
  // because load() is its one caller and is itself started just once, by the constructor.
  auto* column = new QVBoxLayout(resultPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* icon = new QLabel(resultPage_);
  icon->setObjectName(result.cleanClaim ? u"scrubVerdictClean"_s : u"scrubVerdictRisk"_s);
  icon->setPixmap(materialIconPixmap(result.cleanClaim ? u"verified_user" : u"shield", verdict, 26,
                                     devicePixelRatioF()));
  header->addWidget(icon);
  auto* title = scrubLabel(u"scrubTitle"_s, kScrubTitle.pick(arabic_), resultPage_);
  title->setFont(interfaceFont(17, QFont::Bold));
  header->addWidget(title, 1);
  // The chip repeats the claim's verdict in words, with its text in the verdict colour over the
  // same colour at 15 %.
  auto* chip = new PillLabel(
      result.cleanClaim ? kScrubClean.pick(arabic_) : kScrubRisk.pick(arabic_), resultPage_);
  chip->setObjectName(u"scrubVerdict"_s);
  chip->setFont(interfaceFont(11, QFont::Bold));
  chip->setColours(verdict, withOpacity(verdict, 0.15));
  chip->setRadius(8);
  header->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(header);
  auto* rule = new QFrame(resultPage_);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(rule);
  auto* line = scrubLabel(u"scrubRequisitionLine"_s,
                          kScrubRequisition.pick(arabic_) + result.requisitionNumber +
                              kScrubPrimaryDx.pick(arabic_) + result.primaryDx,
                          resultPage_);
  line->setFont(interfaceFont(14, QFont::Bold));
  column->addWidget(line);

  // Created without a parent because setWidget() below passes ownership to the scroll area.
  auto* items = new QWidget;
  items->setObjectName(u"scrubItems"_s);
  auto* itemColumn = new QVBoxLayout(items);
  itemColumn->setContentsMargins(0, 0, 0, 0);
  itemColumn->setSpacing(8);
  for (const ClaimScrubItem& item : result.items) {
    itemColumn->addWidget(new ScrubItemTile(item, items));
  }
  // Keeps a few tiles together at the top instead of spreading them over the full height. With no
  // items the area is simply blank below the requisition line.
  itemColumn->addStretch(1);
  auto* scroll = new QScrollArea(resultPage_);
  scroll->setObjectName(u"scrubItemsScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the scroll area fit the tile column to its own width, so long reasons wrap instead of
  // running out sideways.
  scroll->setWidgetResizable(true);
  scroll->setWidget(items);
  // QScrollArea::setWidget() turns on autoFillBackground for the widget it receives, so both calls
  // must follow it. Otherwise an opaque block would cover the surface that paintEvent() draws.
  scroll->viewport()->setAutoFillBackground(false);
  items->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  body_->setCurrentWidget(resultPage_);
}

bool ClaimScrubberSheet::stillShown() const {
  // BottomSheet::of() is given a non-const pointer, hence the cast; nothing is changed through it
  // here. A widget outside any BottomSheet counts as shown, which also covers the time before it
  // is placed in one.
  BottomSheet* sheet = BottomSheet::of(const_cast<ClaimScrubberSheet*>(this));
  return !sheet || sheet->isOpen();
}

void ClaimScrubberSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this, 28);
}

}  // namespace hc
