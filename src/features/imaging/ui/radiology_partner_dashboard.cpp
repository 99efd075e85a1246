/*
 * Lists a radiology partner's orders and uploads a report for one of them. The notifier's state
 * drives the list: each change rebuilds the rows, or shows the empty page if there are none. A
 * row's upload button and the lookup field both end in openRadiologyReportDialog with a request
 * id. The sheet it opens collects findings, a link and two optional files, hands them to the same
 * notifier and closes once the report is posted or queued. Picking and submitting are coroutines,
 * so the sheet may be gone when they resume.
 */
#include "features/imaging/ui/radiology_partner_dashboard.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/imaging_ui_texts.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace ui = imaging_ui_texts;

namespace {

const QColor kRadOrange(0xFF, 0x57, 0x22);

const Bilingual kRadPickReport{u"اختيار تقرير الأشعة"_s, u"Choose the radiology report"_s};
// The patterns in brackets do the filtering and must stay the same in both languages; only the
// words before them are translated.
const Bilingual kRadReportFilter{u"تقارير PDF والصور (*.pdf *.png *.jpg *.jpeg)"_s,
                                 u"PDF and images (*.pdf *.png *.jpg *.jpeg)"_s};
const Bilingual kRadPickArchive{u"اختيار ملف صور DICOM"_s, u"Choose the DICOM archive"_s};
const Bilingual kRadArchiveFilter{u"ملفات ZIP (*.zip)"_s, u"ZIP archives (*.zip)"_s};

// Returns the button without a text; the caller sets it, so that it can follow the language.
QPushButton* radOrangeButton(const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(interfaceFont(13, QFont::Bold));
  // The dashboard's constructor looks for the exact text "10px 24px" in this sheet to enlarge its
  // lookup button, so the two places have to change together.
  button->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      u" padding: 10px 24px; } QPushButton:pressed { background: %2; }"_s.arg(
          styleSheetColor(kRadOrange), styleSheetColor(kRadOrange.darker(115))));
  return button;
}

// The file buttons of the sheet: an icon and the picked file's name.
QPushButton* radFileButton(const QString& objectName, const QString& icon, const QString& text,
                           QWidget* parent) {
  auto* button = new QPushButton(materialIcon(icon, kRadOrange), text, parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(48);
  button->setIconSize(QSize(20, 20));
  button->setFont(interfaceFont(13, QFont::DemiBold));
  button->setStyleSheet(
      u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
      u" border-radius: 12px; padding: 0 12px; text-align: center; }"_s.arg(
          styleSheetColor(kRadOrange)));
  return button;
}

QLabel* radCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  caption->setFont(interfaceFont(13, QFont::DemiBold));
  caption->setWordWrap(true);
  return caption;
}

}  // namespace

QString radiologyRowTitle(const Json& order, bool arabic) {
  const std::optional<QString> name = optionalText(order, "patient_name");
  // An order without a patient name is titled with the inpatient text in the language asked for.
  return name ? *name : ui::inpatient.pick(arabic);
}

// Modality and test name around a dash, as in "CT - Chest". A missing part becomes an empty string
// and the dash stays.
QString radiologyRowSubtitle(const Json& order) {
  return optionalText(order, "modality").value_or(QString()) + u" - "_s +
         optionalText(order, "test_name").value_or(QString());
}

// Works on the notifier passed in or, when that is null, on the shared partner portal one, watched
// on behalf of this widget. The constructor sets no visible wording itself; that is left to
// retranslate.
RadiologyPartnerDashboard::RadiologyPartnerDashboard(PartnerPortalNotifier* notifier,
                                                     QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &partnerPortal().watch(this)) {
  setObjectName(u"radiologyPartnerDashboard"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"radiologyLookupBar"_s);
  bar->setAttribute(Qt::WA_StyledBackground);
  // The selector names the bar's own id, so the background doesn't spread to the field and button
  // inside it.
  bar->setStyleSheet(
      u"#radiologyLookupBar { background: %1; }"_s.arg(styleSheetColor(theme.colors.surface)));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 16, 16, 16);
  barRow->setSpacing(12);
  lookup_ = new QLineEdit(bar);
  lookup_->setObjectName(u"radiologyLookupField"_s);
  lookup_->setMinimumHeight(48);
  lookup_->addAction(materialIcon(u"camera_alt", theme.colors.subdued), QLineEdit::LeadingPosition);
  // A theme may leave raisedSurface unset, which shows as an invalid colour; the plain surface
  // colour then stands in.
  const QColor fill =
      theme.colors.raisedSurface.isValid() ? theme.colors.raisedSurface : theme.colors.surface;
  lookup_->setStyleSheet(
      u"QLineEdit { background: %1; border: none; border-radius: 12px;"
      u" padding: 0 8px; }"_s.arg(styleSheetColor(fill)));
  connect(lookup_, &QLineEdit::returnPressed, this, &RadiologyPartnerDashboard::lookupScanRequest);
  barRow->addWidget(lookup_, 1);
  lookupButton_ = radOrangeButton(u"radiologyLookupButton"_s, bar);
  // replace() does nothing when the text isn't found, so a changed padding in radOrangeButton
  // would leave this button at the smaller size without any error.
  lookupButton_->setStyleSheet(lookupButton_->styleSheet().replace(u"10px 24px"_s, u"16px 24px"_s));
  connect(lookupButton_, &QPushButton::clicked, this,
          &RadiologyPartnerDashboard::lookupScanRequest);
  barRow->addWidget(lookupButton_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  empty_ = new EmptyStatePage(u"radiologyOrdersEmpty"_s, u"radiologyOrdersEmptyText"_s, 12, body_);
  empty_->icon()->setPixmap(
      materialIconPixmap(u"scanner", theme.colors.subdued, 64, devicePixelRatioF()));
  applyTextStyle(empty_->text(), TextRole::titleMedium, ColorRole::subdued);
  // The order of these two pages is fixed: render selects them by number, 0 for the empty page and
  // 1 for the list.
  body_->addWidget(empty_);
  body_->addWidget(scrollingListPage(list_, u"radiologyOrderList"_s, {16, 16, 16, 96}, 12));
  column->addWidget(body_, 1);

  connect(notifier_, &PartnerPortalNotifier::stateChanged, this,
          [this](const PartnerPortalState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
}

PartnerPortalNotifier& RadiologyPartnerDashboard::notifier() const {
  return *notifier_;
}

void RadiologyPartnerDashboard::retranslate() {
  lookup_->setPlaceholderText(ui::pick(ui::lookupHint));
  lookupButton_->setText(ui::pick(ui::lookup));
  empty_->text()->setText(ui::pick(ui::noOrders));
  // The rows fix their wording when they are built, so they have to be built again to change
  // language.
  if (notifier_) render(notifier_->state());
}

// Rebuilds the whole list from the state instead of matching old rows to new ones. Clearing comes
// before the empty check, so no old rows remain behind the empty page.
void RadiologyPartnerDashboard::render(const PartnerPortalState& state) {
  clearLayout(list_);
  if (state.partnerOrders.empty()) {
    body_->setCurrentIndex(0);
    return;
  }
  QWidget* page = list_->parentWidget();
  for (const Json& order : state.partnerOrders) list_->addWidget(buildRow(order, page));
  // Added after the rows on each render, so spare height gathers below them and doesn't stretch
  // the cards.
  list_->addStretch(1);
  body_->setCurrentIndex(1);
}

// Builds one card: an avatar, the title over the subtitle, and the upload button. Wording,
// alignment and theme colour are read at this moment, so a row is a snapshot that only a new
// render refreshes.
QWidget* RadiologyPartnerDashboard::buildRow(const Json& order, QWidget* parent) {
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  auto* avatar = new QLabel(content);
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setPixmap(materialIconPixmap(u"settings", Qt::white, 22, devicePixelRatioF()));
  // A radius of 20 is half the fixed 40 px side, which makes the square label a circle.
  avatar->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(styleSheetColor(kRadOrange)));
  row->addWidget(avatar, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = new QLabel(radiologyRowTitle(order, isArabicUi()), content);
  title->setObjectName(u"radiologyOrderTitle"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  title->setAlignment(ui::startAlignment());
  texts->addWidget(title);
  auto* subtitle = new QLabel(radiologyRowSubtitle(order), content);
  subtitle->setObjectName(u"radiologyOrderSubtitle"_s);
  subtitle->setFont(interfaceFont(13));
  setTextColor(subtitle, currentTheme().colors.subdued);
  subtitle->setAlignment(ui::startAlignment());
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* upload = new QPushButton(materialIcon(u"upload", Qt::white), ui::pick(ui::upload), content);
  upload->setObjectName(u"radiologyOrderUploadButton"_s);
  upload->setIconSize(QSize(16, 16));
  upload->setCursor(Qt::PointingHandCursor);
  upload->setFont(interfaceFont(13, QFont::Bold));
  upload->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none;"
      u" border-radius: 6px; padding: 8px 14px; }"_s.arg(styleSheetColor(kRadOrange)));
  // The id is read now and captured by value, so a click doesn't depend on the order object, which
  // may have been replaced in the state since.
  const qint64 id = readWholeNumber(member(order, "id")).value_or(0);
  connect(upload, &QPushButton::clicked, this, [this, id] {
    if (notifier_) openRadiologyReportDialog(this, *notifier_, id);
  });
  row->addWidget(upload, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"radiologyOrderRow"_s);
  return card;
}

// Opens the report sheet for a typed request number. " 42 " opens request 42, while "abc", "0",
// "-3" and an empty field do nothing. The number isn't compared with the listed orders, so a
// request outside the list can be opened too.
void RadiologyPartnerDashboard::lookupScanRequest() {
  bool ok = false;
  const qint64 id = lookup_->text().trimmed().toLongLong(&ok, 10);
  if (!ok || id < 1 || !notifier_) return;
  openRadiologyReportDialog(this, *notifier_, id);
}

QWidget* buildRadiologyPartnerDashboard(PartnerPortalNotifier* notifier, QWidget* parent) {
  return new RadiologyPartnerDashboard(notifier, parent);
}

// --- the report sheet --------------------------------------------------------

RadiologyReportSheet::RadiologyReportSheet(PartnerPortalNotifier& notifier, qint64 requestId,
                                           bool arabic, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), requestId_(requestId), arabic_(arabic) {
  setObjectName(u"radiologyReportSheet"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  auto* title = new QLabel(ui::reportTitle.pick(arabic), this);
  title->setObjectName(u"radiologyReportTitle"_s);
  title->setFont(interfaceFont(20, QFont::Bold));
  title->setWordWrap(true);
  setTextColor(title, kRadOrange);
  column->addWidget(title);
  column->addSpacing(6);

  // One outline is shared by both fields, each wrapping it in its own selector, so they look
  // alike.
  const QString outline = u"border: 1px solid %1; border-radius: 12px; padding: 8px;"_s.arg(
      styleSheetColor(currentTheme().colors.subdued));
  column->addWidget(radCaption(ui::findings.pick(arabic), this));
  findings_ = new QPlainTextEdit(this);
  findings_->setObjectName(u"radiologyFindingsField"_s);
  findings_->setFont(interfaceFont(14));
  // Three lines of text plus 26 px for the frame around them; a line spacing of 19 gives 83. The
  // metrics come from the field's own font, so the font has to be set first.
  findings_->setFixedHeight(QFontMetrics(findings_->font()).lineSpacing() * 3 + 26);
  findings_->setStyleSheet(u"QPlainTextEdit { %1 }"_s.arg(outline));
  column->addWidget(findings_);
  column->addWidget(radCaption(ui::viewerLink.pick(arabic), this));
  link_ = new QLineEdit(this);
  link_->setObjectName(u"radiologyViewerLinkField"_s);
  link_->setMinimumHeight(44);
  link_->setStyleSheet(u"QLineEdit { %1 }"_s.arg(outline));
  column->addWidget(link_);
  column->addSpacing(6);

  auto* files = new QHBoxLayout;
  files->setSpacing(12);
  report_ = radFileButton(u"radiologyReportFileButton"_s, u"description"_s, ui::reportPdf, this);
  // A click handler can't wait for a coroutine, so the task is started and left to finish by
  // itself. The same holds for the other two buttons.
  connect(report_, &QPushButton::clicked, this, [this] { fireAndForget(pickReport()); });
  files->addWidget(report_, 1);
  archive_ = radFileButton(u"radiologyDicomZipButton"_s, u"folder_zip"_s, ui::dicomZip, this);
  connect(archive_, &QPushButton::clicked, this, [this] { fireAndForget(pickArchive()); });
  files->addWidget(archive_, 1);
  column->addLayout(files);
  column->addSpacing(8);

  submit_ = new SheetActionButton(u"cloud_upload"_s, ui::submit.pick(arabic), kRadOrange, Qt::white,
                                  this);
  submit_->setObjectName(u"radiologySubmitButton"_s);
  submit_->setFixedHeight(52);
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submitReport()); });
  column->addWidget(submit_);
}

void RadiologyReportSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// Asks for the report file and remembers its path. The sheet can be destroyed while the dialog is
// open, so after the co_await its members are reached only through the guarded pointer, once it
// has been checked.
QCoro::Task<> RadiologyReportSheet::pickReport() {
  QPointer<RadiologyReportSheet> self(this);
  FilePickRequest request{kRadPickReport.pick(arabic_), {kRadReportFilter.pick(arabic_)}, {}};
  const std::optional<QString> path = co_await filePicker().pickFile(this, std::move(request));
  // A cancelled dialog gives no path, and a file picked earlier then stays chosen.
  if (!self || !path) co_return;
  self->reportFile_ = *path;
  // The button shows just the name, while reportFile_ keeps the full path for the upload.
  self->report_->setText(uploadFileName(*path));
}

// Works like pickReport, with its own path and button, so the two files can be picked in either
// order and replaced separately.
QCoro::Task<> RadiologyReportSheet::pickArchive() {
  QPointer<RadiologyReportSheet> self(this);
  FilePickRequest request{kRadPickArchive.pick(arabic_), {kRadArchiveFilter.pick(arabic_)}, {}};
  const std::optional<QString> path = co_await filePicker().pickFile(this, std::move(request));
  if (!self || !path) co_return;
  self->dicomArchive_ = *path;
  self->archive_->setText(uploadFileName(*path));
}

// Sends the sheet's values and waits for the outcome. The flag stops a second submission while one
// is running. Whatever the outcome, a sheet that still exists gets its button back, and only a
// posted or queued report closes it.
QCoro::Task<> RadiologyReportSheet::submitReport() {
  if (submitting_ || !notifier_) co_return;
  QPointer<RadiologyReportSheet> self(this);
  QPointer<PartnerPortalNotifier> notifier = notifier_;
  // The values are copied before the wait, so typing or picking another file during the upload
  // doesn't alter the report being sent.
  RadiologyReportUpload upload;
  upload.requestId = requestId_;
  upload.findings = findings_->toPlainText();
  upload.viewerLink = link_->text();
  upload.reportFile = reportFile_;
  upload.dicomArchive = dicomArchive_;
  // This has to be set before the co_await: control returns to the event loop there, and another
  // click could enter this method.
  submitting_ = true;
  submit_->setBusy(true);
  submit_->setEnabled(false);
  const WriteOutcome outcome = co_await notifier->submitRadiologyReport(std::move(upload));
  // If the sheet was destroyed meanwhile, there is no button to restore and nothing to close.
  if (!self) co_return;
  self->submitting_ = false;
  self->submit_->setBusy(false);
  self->submit_->setEnabled(true);
  // The user may have dismissed the sheet during the upload. One that is already closed must not
  // be closed a second time, so the method ends here.
  const BottomSheet* sheet = BottomSheet::of(self);
  if (sheet && !sheet->isOpen()) co_return;
  // The workspace tells what became of the report; a refused one keeps the
  // sheet open with its values.
  if (outcome.isPosted() || outcome.isQueued()) BottomSheet::closeWith(self);
}

// Both ways into the sheet, the row button and the lookup field, come through here. The current
// language is read once and handed over.
void openRadiologyReportDialog(QWidget* context, PartnerPortalNotifier& notifier,
                               qint64 requestId) {
  auto* sheet = new RadiologyReportSheet(notifier, requestId, isArabicUi());
  SheetOptions options;
  // The sheet draws its own surface in paintEvent, so the host is asked for a transparent
  // background.
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
