/*
 * Builds a sheet with two ways to fill the test catalogue and sends the chosen one to the server.
 * Both buttons end in send(), which differs only by the body it gets and by the csv flag that
 * picks the success message. send() raises busy_, awaits the repository in a launched coroutine
 * and then either closes the sheet or makes it usable again. Because the sheet can disappear
 * during the await, the coroutine reaches it only through a QPointer and checks it before any use.
 */
#include "features/lab_services/ui/catalog_sync_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSyncBlue(0x00, 0x88, 0xFE);
const QColor kSyncGreen(0x16, 0xC6, 0x0C);

const Bilingual kSyncTitle{u"مزامنة واستيراد كتالوج الفحوصات"_s, u"Sync & Bulk Import Catalog"_s};
const Bilingual kBridgeHeading{u"1. مزامنة فورية من قائمة خدمات المستشفى"_s,
                               u"1. Fast Bridge from Clinic Services"_s};
const Bilingual kBridgeText{
    u"يقوم هذا الخيار بسحب جميع الفحوصات المعرفة في المستشفى وبناء رموز الاختصار والأسعار آلياً."_s,
    u"Pulls all active LabService rows and maps them to LIS Analytes with default tube caps."_s};
const Bilingual kBridgeButton{u"سحب ومزامنة الخدمات الآن"_s, u"SYNC FROM CLINIC SERVICES"_s};
const Bilingual kCsvHeading{u"2. أو استيراد جماعي عبر نص CSV"_s,
                            u"2. Or Bulk CSV Ingestion Stream"_s};
const Bilingual kCsvHint{u"الصق صفوف CSV هنا..."_s, u"Paste CSV rows here..."_s};
const Bilingual kCsvButton{u"اعتماد واستيراد CSV"_s, u"PROCESS CSV INGESTION"_s};

QLabel* syncSheetLabel(const QString& objectName, const QString& text, QFont font,
                       QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CatalogSyncSheet::CatalogSyncSheet(std::shared_ptr<LabServicesRepository> repository, bool arabic,
                                   QWidget* parent)
    : SheetCard(arabic, parent), repository_(std::move(repository)) {
  setObjectName(u"catalogSyncSheet"_s);
  QVBoxLayout* column = buildCard({u"cloud_sync"_s, kSyncBlue, kSyncTitle.pick(arabic), {}});

  auto* bridge = new QWidget(this);
  bridge->setObjectName(u"bridgePanel"_s);
  // A plain QWidget needs this attribute to have its style sheet background and border painted.
  // The #bridgePanel selector below keeps that border off the labels and the button inside the
  // panel.
  bridge->setAttribute(Qt::WA_StyledBackground, true);
  bridge->setStyleSheet(
      u"#bridgePanel { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(withOpacity(kSyncBlue, 0.08)),
                                       styleSheetColor(withOpacity(kSyncBlue, 0.3))));
  auto* bridgeColumn = new QVBoxLayout(bridge);
  bridgeColumn->setContentsMargins(16, 16, 16, 16);
  bridgeColumn->setSpacing(8);
  auto* bridgeHeading = syncSheetLabel(u"bridgeHeading"_s, kBridgeHeading.pick(arabic),
                                       interfaceFont(15, QFont::Bold), bridge);
  bridgeHeading->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kSyncBlue)));
  bridgeColumn->addWidget(bridgeHeading);
  bridgeColumn->addWidget(
      syncSheetLabel(u"bridgeText"_s, kBridgeText.pick(arabic), interfaceFont(13), bridge));
  sync_ =
      new SheetActionButton(u"sync"_s, kBridgeButton.pick(arabic), kSyncBlue, Qt::white, bridge);
  sync_->setObjectName(u"syncClinicButton"_s);
  bridgeColumn->addWidget(sync_);
  column->addWidget(bridge);

  column->addWidget(syncSheetLabel(u"csvHeading"_s, kCsvHeading.pick(arabic),
                                   interfaceFont(15, QFont::Bold), this));
  // The field starts with the text of csvImportTemplate(), and that text counts as input. The
  // placeholder shows only while the field is empty.
  csv_ = new QPlainTextEdit(csvImportTemplate(), this);
  csv_->setObjectName(u"csvField"_s);
  csv_->setPlaceholderText(kCsvHint.pick(arabic));
  csv_->setFont(figuresFont(12));
  csv_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // CSV reads left to right in both languages.
  csv_->setLayoutDirection(Qt::LeftToRight);
  // Eight text lines plus 16 pixels: a line spacing of 15 gives 15 * 8 + 16 = 136. The height is
  // measured from the field's own font, so setFont must come first.
  csv_->setFixedHeight(QFontMetrics(csv_->font()).lineSpacing() * 8 + 16);
  column->addWidget(csv_);
  import_ =
      new SheetActionButton(u"upload"_s, kCsvButton.pick(arabic), kSyncGreen, Qt::white, this);
  import_->setObjectName(u"importCsvButton"_s);
  column->addWidget(import_);

  connect(sync_, &QPushButton::clicked, this, &CatalogSyncSheet::syncCatalogFromClinic);
  connect(import_, &QPushButton::clicked, this, &CatalogSyncSheet::importAnalyteCsv);
}

void CatalogSyncSheet::syncCatalogFromClinic() {
  send(clinicSyncBody(), false);
}

void CatalogSyncSheet::importAnalyteCsv() {
  // Whitespace alone counts as blank and returns before send(), so busy_ stays untouched.
  if (csv_->toPlainText().trimmed().isEmpty()) return;
  send(csvImportBody(csv_->toPlainText()), true);
}

void CatalogSyncSheet::send(Json body, bool csv) {
  // Disabling the buttons does not cover direct calls to the two public methods, so the flag
  // itself turns away a second request.
  if (busy_) return;
  setBusy(true);
  // The captures are read again after the await, so the closure has to live as long as the
  // coroutine. The copied shared_ptr keeps the repository alive even when the sheet is deleted
  // first.
  launch([self = QPointer<CatalogSyncSheet>(this), repository = repository_, arabic = isArabic(),
          body = std::move(body), csv]() -> QCoro::Task<> {
    Json reply;
    // The exception is kept instead of handled in the catch, so success and failure both pass the
    // same check that the sheet still exists.
    std::exception_ptr failure;
    try {
      reply = co_await repository->syncCatalog(body);
    } catch (...) {
      failure = std::current_exception();
    }
    // A sheet dismissed during the request gets no message, whatever the outcome. The null test
    // must come first, since stillShown() is called through the pointer.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->setBusy(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // The sheet is closing: it stays busy.
    const QPointer<QWidget> window = self->window();
    // The window is taken before closing because the success message must appear on something that
    // outlasts the sheet; it is tested again in case closing took the window away too.
    BottomSheet::closeWith(self);
    if (window) {
      showSuccessMessage(window, csv ? csvImportedMessage(reply) : catalogSyncedMessage(reply));
    }
  });
}

// Keeps the flag and both buttons in step. Only the failure path passes false.
void CatalogSyncSheet::setBusy(bool busy) {
  busy_ = busy;
  sync_->setEnabled(!busy);
  import_->setEnabled(!busy);
}

void openCatalogSyncSheet(QWidget* context, bool arabic) {
  auto* sheet = new CatalogSyncSheet(serviceLocator().get<LabServicesRepository>(), arabic);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
