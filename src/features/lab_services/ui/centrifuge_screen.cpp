/*
 * Shows one centrifuge batch as a balance verdict, a line with the run's parameters and a card for
 * each tube. loadCentrifugeBatch() fetches the batch into batch_, and render() turns loading_ and
 * batch_ into one of three stacked pages: busy, empty or batch. The first load waits for the first
 * frame, and the refresh button starts later ones. A language change only calls render() again,
 * which rebuilds the batch page from the held data without a request.
 */
#include "features/lab_services/ui/centrifuge_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kCentrifugeBar(0x00, 0x47, 0xAB);
const QColor kBalanceAmber(0xFF, 0xC1, 0x07);
const QColor kBalanceWarning(0xFF, 0x6F, 0x00);

const Bilingual kCentrifugeTitle{u"محطة الطرد المركزي وموازنة الروتور"_s,
                                 u"Centrifuge & Rotor Balancing Station"_s};
const Bilingual kCentrifugeRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kNoBatch{u"لا توجد أنابيب تنتظر الطرد المركزي حالياً."_s,
                         u"No specimens awaiting centrifugation."_s};
const Bilingual kBalanced{u"الروتور متوازن (عدد زوجي للأنابيب)."_s,
                          u"Rotor Balanced: Even tube distribution."_s};
const Bilingual kUnbalanced{u"تنبيه: يجب وضع أنبوب موازنة مائي (Dummy Balance Tube)."_s,
                            u"Warning: Insert Dummy Water Tube for balance."_s};
const Bilingual kBatchPrefix{u"رقم الدفعة: "_s, u"Batch ID: "_s};
const Bilingual kBarcodePrefix{u"الباركود: "_s, u"Barcode: "_s};
const Bilingual kCapPrefix{u" • الغطاء: "_s, u" • Cap: "_s};

// The text form of `key` in `object`; "--" when missing or null.
QString batchValue(const Json& object, std::string_view key) {
  return textOr(object, key, u"--"_s);
}

// A round badge in the cap's colour with the bucket slot in white.
QPixmap bucketBadge(const QColor& colour, const QString& slot, qreal ratio) {
  // The size is in logical pixels. At a ratio of 2 the pixmap holds 88 x 88 device pixels, while
  // the painter still works in 44 x 44 coordinates because the ratio is set before painting
  // starts.
  constexpr int kSize = 44;
  QPixmap picture(QSize(kSize, kSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  // A new QPixmap has undefined content, so the corners outside the circle must be made
  // transparent first.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  painter.setPen(Qt::white);
  painter.setFont(figuresFont(14, QFont::Bold));
  painter.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, slot);
  return picture;
}

}  // namespace

bool centrifugeHasBatch(const Json& batch) {
  const Json& total = member(batch, "total_tubes");
  if (total.is_null()) return false;
  // Only a count that reads as exactly 0 means no tubes. A count of 3 gives true, and so does a
  // value that readNumber cannot turn into a number, so such a batch is still shown.
  const std::optional<double> count = readNumber(total);
  return !(count && *count == 0.0);
}

QString centrifugeBatchLine(const Json& batch, bool arabic) {
  // The speed and duration sit in the nested "parameters" object, the id in the batch itself. With
  // id B7, speed 1500 and duration 10 the English line is "Batch ID: B7 • 1500 RCF (10 Mins)"; in
  // Arabic only the prefix changes, not the units.
  const Json& parameters = member(batch, "parameters");
  return kBatchPrefix.pick(arabic) + batchValue(batch, "batch_id") + u" • "_s +
         batchValue(parameters, "speed_rcf") + u" RCF ("_s +
         batchValue(parameters, "duration_minutes") + u" Mins)"_s;
}

CentrifugeScreen::CentrifugeScreen(std::shared_ptr<LabServicesRepository> repository,
                                   QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"centrifugeScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ =
      std::make_unique<LabServicesBar>(makeLabServicesBar(u"centrifuge"_s, kCentrifugeBar, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadCentrifugeBatch()); });
  column->addWidget(bar_->bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"centrifugeLoading"_s, kCentrifugeBar, body_);
  body_->addWidget(loadingPage_);
  // scrollingListPage also hands back batchColumn_, the layout that render() empties and refills.
  batchPage_ = scrollingListPage(batchColumn_, u"centrifugeBatch"_s, QMargins(16, 16, 16, 24), 10);
  body_->addWidget(batchPage_);
  auto* empty = new EmptyStatePage(u"centrifugeEmpty"_s, u"centrifugeEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"cyclone", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // The callback writes to the bar and the empty text and calls render(), which uses the pages and
  // batchColumn_. It is therefore registered only after all of these exist.
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kCentrifugeRefresh.pick(code));
    refresh->setAccessibleName(kCentrifugeRefresh.pick(code));
    bar_->title->setText(kCentrifugeTitle.pick(code));
    emptyText_->setText(kNoBatch.pick(code));
    render();
  });
  // Until this runs, loading_ still has its initial true, so a render() before the first load
  // shows the busy page and not the empty one.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadCentrifugeBatch());
  });
}

// Defaulted here and not in the header, because the unique_ptr must see the full LabServicesBar to
// delete it and the header only declares that type.
CentrifugeScreen::~CentrifugeScreen() = default;

void CentrifugeScreen::render() {
  // Loading takes precedence over a held batch, so a refresh hides the old cards until the request
  // ends. The early returns leave the batch page's widgets as they were.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  if (!batch_ || !centrifugeHasBatch(*batch_)) {
    body_->setCurrentWidget(emptyPage_);
    return;
  }
  const Json& batch = *batch_;
  const bool arabic = isArabicUi();
  // The page is built anew on each pass. Without this, every refresh or language change would add
  // another set of cards below the old ones.
  clearLayout(batchColumn_);
  QWidget* host = batchColumn_->parentWidget();

  // This one flag sets the text, the icon, the card's colour and its object name together. The
  // unbalanced state uses two shades: amber for the card, a deeper orange for the icon.
  const bool balanced = labFlag(batch, "rotor_balanced");
  const QColor colour = balanced ? colours::green : kBalanceAmber;
  auto* balance = new QWidget;
  auto* balanceRow = new QHBoxLayout(balance);
  balanceRow->setContentsMargins(16, 14, 16, 14);
  balanceRow->setSpacing(12);
  auto* icon = new QLabel(balance);
  icon->setPixmap(materialIconPixmap(balanced ? u"check_circle" : u"warning",
                                     balanced ? colours::green : kBalanceWarning, 28,
                                     devicePixelRatioF()));
  balanceRow->addWidget(icon);
  auto* verdict = new QLabel(balanced ? kBalanced.pick(arabic) : kUnbalanced.pick(arabic), balance);
  verdict->setObjectName(u"rotorVerdict"_s);
  verdict->setWordWrap(true);
  verdict->setFont(interfaceFont(15, QFont::Bold));
  balanceRow->addWidget(verdict, 1);
  auto* balanceCard = new AppCard(balance, host);
  balanceCard->setObjectName(balanced ? u"rotorBalanced"_s : u"rotorUnbalanced"_s);
  balanceCard->setColor(withOpacity(colour, 0.12));
  balanceCard->setBorder(colour, 1.5);
  batchColumn_->addWidget(balanceCard);

  auto* line = new QLabel(centrifugeBatchLine(batch, arabic), host);
  line->setObjectName(u"centrifugeBatchLine"_s);
  line->setWordWrap(true);
  line->setFont(interfaceFont(15, QFont::Bold));
  batchColumn_->addWidget(line);

  const Json& worklist = member(batch, "worklist");
  // The tube cards come from "worklist", while the choice of page depends on "total_tubes". A
  // batch with a count but no array here shows just the verdict and the batch line.
  if (worklist.is_array()) {
    for (const Json& tube : worklist) {
      const QString cap = batchValue(tube, "tube_color");
      auto* content = new QWidget;
      auto* row = new QHBoxLayout(content);
      row->setContentsMargins(14, 10, 16, 10);
      row->setSpacing(12);
      auto* badge = new QLabel(content);
      badge->setObjectName(u"bucketBadge"_s);
      badge->setPixmap(
          bucketBadge(tubeCapColor(cap), batchValue(tube, "bucket_slot"), devicePixelRatioF()));
      // The tooltip spells out the cap colour as upper-case hex, so a colour of 255, 193, 7 reads
      // "#FFC107".
      badge->setToolTip(tubeCapColor(cap).name(QColor::HexRgb).toUpper());
      row->addWidget(badge);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      auto* patient = new QLabel(batchValue(tube, "patient_name"), content);
      patient->setObjectName(u"tubePatient"_s);
      patient->setFont(interfaceFont(15, QFont::Bold));
      texts->addWidget(patient);
      auto* detail =
          new QLabel(kBarcodePrefix.pick(arabic) + batchValue(tube, "accession_barcode") +
                         kCapPrefix.pick(arabic) + cap,
                     content);
      detail->setObjectName(u"tubeDetail"_s);
      applyTextStyle(detail, TextRole::bodyMedium, ColorRole::subdued);
      texts->addWidget(detail);
      row->addLayout(texts, 1);
      auto* card = new AppCard(content, host);
      card->setObjectName(u"tubeCard"_s);
      batchColumn_->addWidget(card);
    }
  }
  // The stretch takes up the spare height, which keeps a short list of cards at the top.
  batchColumn_->addStretch(1);
  body_->setCurrentWidget(batchPage_);
}

QCoro::Task<> CentrifugeScreen::loadCentrifugeBatch() {
  // These locals live in the coroutine frame: the pointer tells whether the screen was deleted
  // during the await, and the shared_ptr keeps the repository alive until the request ends.
  QPointer<CentrifugeScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  // A QCoro task starts running at once, so the busy page is already selected when the caller gets
  // control back.
  loading_ = true;
  render();
  // Stays empty when the fetch throws, which separates a failed load from a reply that holds no
  // tubes. Such a reply does replace the held batch and leads to the empty page.
  std::optional<Json> loaded;
  try {
    loaded = co_await repository->fetchCentrifugeBatch();
  } catch (...) {
    // A failed load says nothing and keeps the batch held before.
  }
  // Members may be touched only after this check, since the screen can be gone when the await
  // resumes.
  if (!self) co_return;
  if (loaded) batch_ = std::move(loaded);
  loading_ = false;
  render();
}

}  // namespace hc
