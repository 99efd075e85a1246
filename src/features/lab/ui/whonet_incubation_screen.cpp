/*
 * Shows a button that starts a WHONET export on the server, above a list of fixed incubation
 * cards. The page is thrown away and rebuilt for each language change, while the title bar and the
 * outer column stay. An export can outlast both a page and the screen: exporting_ lives on the
 * screen so that a new button can take over the busy state, and export_ refers to the button of
 * the newest page. generateWhonetExport catches the request's failure and reports it as a message,
 * since the click handler does not wait for its result.
 */
#include "features/lab/ui/whonet_incubation_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/lis_services_repository.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kWnBar(0x00, 0x47, 0xAB);
const QColor kWnSky(0x38, 0xBD, 0xF8);
const QColor kWnAmber(0xFF, 0xA0, 0x00);
const QColor kWnGrey(0x80, 0x86, 0x8F);

const Bilingual kWnHeading{u"محرك تصدير بيانات الترصد الوبائي (WHO WHONET)"_s,
                           u"WHO WHONET BacLink AMR Exporter"_s};
const Bilingual kWnExport{u"تصدير ملف WHONET TSV"_s, u"GENERATE WHONET EXPORT"_s};
const Bilingual kWnDescription{
    u"يقوم هذا المحرك بتحويل قراءات حساسية المضادات الحيوية (MIC و SIR) إلى ملفات BacLink "
    u"مطابقة لمعايير منظمة الصحة العالمية لإدارة جودة وحماية البيانات والترصد الوبائي."_s,
    u"Converts finalized culture AST breakpoints into standardized WHONET tab-delimited datasets "
    u"for institutional and national AMR stewardship."_s};
const Bilingual kWnTimers{u"مؤقتات قراءة المزارع في الحاضنات:"_s,
                          u"Active Agar Plate Incubation Timers:"_s};
const Bilingual kWnDone{u"✅ اكتمل تصدير WHONET: %1 سجلاً جاهزاً لترصد WHO BacLink!"_s,
                        u"✅ WHONET AMR Export Complete: %1 records synthesized for WHO BacLink "
                        u"surveillance!"_s};
const Bilingual kWnError{u"خطأ: "_s, u"Error: "_s};
const Bilingual kWnMedia{u"الوسط: "_s, u"Media: "_s};
const Bilingual kWnLocation{u"الموقع: "_s, u"Location: "_s};
const Bilingual kWnProgress{u" • التقدم: "_s, u" • Progress: "_s};
const Bilingual kWnReadDue{u"حان وقت القراءة"_s, u"READ DUE"_s};
const Bilingual kWnIncubating{u"قيد الحضن"_s, u"INCUBATING"_s};

// Wrapping lets long Arabic or English text grow in height instead of widening the page. The
// object name lets style sheets and lookups find the label.
QLabel* wnLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  alignToStart(label);
  return label;
}

}  // namespace

// The progress texts are constants and no clock runs behind them: "18h / 24h" stays as written
// however long the page is open. readDue is set by hand too, here only on the urine plate.
const std::vector<IncubationTimerCard>& IncubationTimerCard::fixedCards() {
  static const std::vector<IncubationTimerCard> cards{
      {u"Blood Culture Bottle #260330-A1"_s, u"Aerobic / Anaerobic Media"_s,
       u"Bact/ALERT Incubator #1"_s, u"18h / 24h (Reading Due in 6h)"_s, QColor(0x16, 0xC6, 0x0C),
       false},
      {u"Urine Culture Plate #260330-U8"_s, u"CLED & MacConkey Agar"_s,
       u"Culture Incubator 37.0°C"_s, u"24h Complete (Ready for Pathologist)"_s,
       QColor(0xFF, 0x8F, 0x00), true},
      {u"Wound Swab Fungal #260328-W2"_s, u"Sabouraud Dextrose Agar (SDA)"_s,
       u"Fungal Chamber 28.0°C"_s, u"48h / 5-Days Protocol"_s, QColor(0x9C, 0x27, 0xB0), false},
  };
  return cards;
}

// Builds a new widget on each call and keeps no link to it, so a change of language needs another
// call. Only the labels around the values are translated; title, media, location and progress
// appear as stored.
QWidget* IncubationTimerCard::build(bool arabic, QWidget* parent) const {
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  auto* icon = new QLabel(content);
  icon->setFixedSize(44, 44);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIconPixmap(u"timer", accent, 24, content->devicePixelRatioF()));
  // The radius of 22 is half the fixed side of 44, which makes the tinted square a circle.
  icon->setStyleSheet(
      u"background: %1; border-radius: 22px;"_s.arg(styleSheetColor(withOpacity(accent, 0.15))));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  QLabel* titleLabel = wnLabel(u"timerTitle"_s, isolatedText(title), content);
  titleLabel->setFont(interfaceFont(15, QFont::Bold));
  texts->addWidget(titleLabel);
  // Two lines in one label: media on the first, location and progress on the second. Each stored
  // value is isolated so that Latin text and numbers do not get reordered within an Arabic
  // sentence.
  QLabel* subtitle =
      wnLabel(u"timerSubtitle"_s,
              kWnMedia.pick(arabic) + isolatedText(media) + u'\n' + kWnLocation.pick(arabic) +
                  isolatedText(location) + kWnProgress.pick(arabic) + isolatedText(progress),
              content);
  subtitle->setFont(interfaceFont(12));
  setTextColor(subtitle, kWnGrey);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* tag = new PillLabel(content);
  tag->setObjectName(u"timerTag"_s);
  tag->setFont(interfaceFont(10, QFont::Bold));
  tag->setColours(accent, withOpacity(accent, 0.15));
  tag->setRadius(8);
  tag->setText(readDue ? kWnReadDue.pick(arabic) : kWnIncubating.pick(arabic));
  row->addWidget(tag, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"incubationTimerCard"_s);
  card->setBorderRadius(CornerRadii::all(16));
  // The amber border marks a card that is due. The tag keeps the card's own accent in both states,
  // so the border and the tag's wording carry the difference.
  if (readDue) card->setBorder(kWnAmber, 1.5);
  return card;
}

const Bilingual& WhonetIncubationScreen::titleText() {
  static const Bilingual text{u"ترصد الميكروبات WHONET ومؤقتات المزارع"_s,
                              u"WHO WHONET AMR & Plate Incubation Timers"_s};
  return text;
}

WhonetIncubationScreen::WhonetIncubationScreen(std::shared_ptr<LisServicesRepository> repository,
                                               Router* router, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"whonetIncubationScreen"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  bar_ = new LabAppBar(router, kWnBar, this);
  column_->addWidget(bar_);
  // Must come last: buildPage uses bar_ and column_, and it is called from nowhere else, so the
  // first page comes from here as well.
  followLanguage(this, [this] { buildPage(); });
}

void WhonetIncubationScreen::buildPage() {
  const bool arabic = isArabicUi();
  bar_->setTitle(titleText().pick(arabic));
  // The old page is deleted later because the event loop may still hold events for it. Hiding it
  // at once keeps it from sharing the column with the new page until then.
  if (page_) {
    page_->hide();
    page_->deleteLater();
  }
  QVBoxLayout* page = nullptr;
  page_ = scrollingListPage(page, u"whonetPage"_s, {20, 20, 20, 24}, 12);
  column_->addWidget(page_, 1);
  // The cards are children of the widget that carries the list layout, so they are deleted
  // together with the page.
  QWidget* pageWidget = page->parentWidget();
  auto* exporter = new QWidget(pageWidget);
  exporter->setObjectName(u"whonetExporterCard"_s);
  exporter->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names this one widget, so the border and background do not spread to the labels
  // inside it. The colours are read from the theme at build time.
  exporter->setStyleSheet(
      u"QWidget#whonetExporterCard { background: %1; border: 1px solid %2;"
      u" border-radius: 20px; }"_s.arg(styleSheetColor(currentTheme().colors.surface),
                                       styleSheetColor(currentTheme().colors.faintOutline)));
  auto* exporterColumn = new QVBoxLayout(exporter);
  exporterColumn->setContentsMargins(18, 16, 18, 16);
  exporterColumn->setSpacing(10);
  auto* top = new QHBoxLayout();
  auto* globe = new QLabel(exporter);
  globe->setPixmap(materialIconPixmap(u"public", kWnSky, 30, devicePixelRatioF()));
  top->addWidget(globe, 0, Qt::AlignVCenter);
  QLabel* heading = wnLabel(u"whonetHeading"_s, kWnHeading.pick(arabic), exporter);
  heading->setFont(interfaceFont(16, QFont::Bold));
  top->addWidget(heading, 1);
  export_ =
      new SheetActionButton(u"download"_s, kWnExport.pick(arabic), kWnSky, Qt::black, exporter);
  export_->setObjectName(u"whonetExportButton"_s);
  export_->setMinimumWidth(260);
  export_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A language switch during an export creates a new button, which has to start busy because the
  // request is still running.
  export_->setBusy(exporting_);
  // Nothing awaits the returned task, so an error has to be handled inside generateWhonetExport.
  connect(export_, &QPushButton::clicked, this, [this] { fireAndForget(generateWhonetExport()); });
  top->addWidget(export_, 0, Qt::AlignVCenter);
  exporterColumn->addLayout(top);
  auto* divider = new QFrame(exporter);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  exporterColumn->addWidget(divider);
  QLabel* description = wnLabel(u"whonetDescription"_s, kWnDescription.pick(arabic), exporter);
  description->setFont(interfaceFont(13));
  setTextColor(description, kWnGrey);
  exporterColumn->addWidget(description);
  page->addWidget(exporter);

  page->addSpacing(8);
  QLabel* timers = wnLabel(u"timersHeading"_s, kWnTimers.pick(arabic), pageWidget);
  applyTextStyle(timers, TextRole::titleMedium);
  page->addWidget(timers);
  for (const IncubationTimerCard& card : IncubationTimerCard::fixedCards())
    page->addWidget(card.build(arabic, pageWidget));
  // Takes up the spare height, so the cards stay at the top of a tall window.
  page->addStretch(1);
}

// Runs one export at a time: a call while exporting_ is set returns at once. The method is public,
// so this guard is needed beside the disabled button.
QCoro::Task<> WhonetIncubationScreen::generateWhonetExport() {
  if (exporting_) co_return;
  // After the wait the members are reached only through this pointer, because the screen may have
  // been closed meanwhile. The local repository pointer keeps the repository alive for the
  // request.
  QPointer<WhonetIncubationScreen> self(this);
  const auto repository = repository_;
  // Read before the wait, so the closing message uses the language in which the export was
  // started, even after a switch.
  const bool arabic = isArabicUi();
  exporting_ = true;
  if (export_) export_->setBusy(true);
  std::optional<WhonetExportResult> result;
  std::exception_ptr failure;
  // The failure is only stored here, so that success and error share the clean-up below. Exactly
  // one of result and failure is set afterwards.
  try {
    result = co_await repository->exportWhonet();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->exporting_ = false;
  // This may be a different button from the one set busy above, if the page was rebuilt during the
  // wait.
  if (self->export_) self->export_->setBusy(false);
  if (!result) {
    // The shared error text in Arabic, as the laboratory's screens read it.
    showErrorMessage(self, kWnError.pick(arabic) + netErrorMessage(failure));
    co_return;
  }
  // The count replaces %1 in the text, so 12 exported records read "12 records synthesized".
  showSuccessMessage(self, kWnDone.pick(arabic).arg(result->exportedRecords));
}

}  // namespace hc
