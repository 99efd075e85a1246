/*
 * Shows the partner workspace's laboratory orders and collects the result of one of them.
 * LabPartnerDashboard redraws its rows from each state the PartnerPortalNotifier signals; a row's
 * upload button and the lookup field both end in openLabResultUploadSheet with a request id.
 * LabResultUploadSheet gathers the texts and an optional file, then submits them through the same
 * notifier. Its two coroutines can outlive the widget, so they check a guarded pointer after each
 * wait before touching it. The notifier is held through QPointer and tested before most uses,
 * since it may go first.
 */
#include "features/lab/ui/lab_partner_dashboard.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab/ui/lab_widgets.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kLpPurple(0x9C, 0x27, 0xB0);
const QColor kLpGrey(0x80, 0x86, 0x8F);

const Bilingual kLpLookupHint{u"البحث برقم طلب المختبر..."_s, u"Lookup Lab Request ID..."_s};
const Bilingual kLpLookup{u"بحث"_s, u"LOOKUP"_s};
const Bilingual kLpInpatient{u"مريض منوم"_s, u"Inpatient"_s};
const Bilingual kLpLabRequest{u"طلب فحص مخبري"_s, u"Lab Request"_s};
const Bilingual kLpUpload{u"رفع التقرير"_s, u"UPLOAD"_s};
const Bilingual kLpSheetTitle{u"رفع وإرسال نتيجة الفحص المخبري"_s, u"Upload Lab Result"_s};
const Bilingual kLpValue{u"القيمة الناتجة للفحص"_s, u"Result Value"_s};
const Bilingual kLpRange{u"المعدل الطبيعي (المعيار)"_s, u"Normal Range"_s};
const Bilingual kLpFlags{u"تنبيهات مرضية / ملاحظات (أحمر)"_s, u"Pathology / Abnormal Flags"_s};
const Bilingual kLpAttach{u"إرفاق تقرير PDF أو صورة (اختياري)"_s,
                          u"Attach PDF/Image Report (Optional)"_s};
const Bilingual kLpPickTitle{u"اختيار تقرير الفحص"_s, u"Choose the lab report"_s};
const Bilingual kLpPickFilter{u"تقارير PDF والصور (*.pdf *.png *.jpg *.jpeg)"_s,
                              u"PDF and images (*.pdf *.png *.jpg *.jpeg)"_s};
const Bilingual kLpSubmit{u"حفظ وتوثيق بالملف"_s, u"SUBMIT"_s};

// Filled purple button with an optional white 18 px icon; an empty icon name leaves the label
// alone, as for the lookup button. The callers here set the text afterwards, because it depends on
// the language.
QPushButton* lpPurpleButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = labActionButton(objectName, kLpPurple, true, parent);
  if (!icon.isEmpty()) {
    button->setIcon(materialIcon(icon, Qt::white));
    button->setIconSize(QSize(18, 18));
  }
  return button;
}

}  // namespace

const Bilingual& LabPartnerDashboard::emptyText() {
  static const Bilingual text{u"لا يوجد طلبات."_s, u"No orders recorded."_s};
  return text;
}

// A null notifier falls back to the shared partner portal, watched on behalf of this widget. The
// order of the stacked pages matters: the empty page is added first and the list second, and
// render selects them by index 0 and 1.
LabPartnerDashboard::LabPartnerDashboard(PartnerPortalNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &partnerPortal().watch(this)) {
  setObjectName(u"labPartnerDashboard"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"labLookupBar"_s);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 12, 16, 12);
  barRow->setSpacing(10);
  lookup_ = new QLineEdit(bar);
  lookup_->setObjectName(u"labLookupField"_s);
  lookup_->setMinimumHeight(42);
  lookup_->addAction(materialIcon(u"qr_code_scanner", kLpPurple), QLineEdit::LeadingPosition);
  lookup_->setStyleSheet(
      u"QLineEdit { background: %1; border: none; border-radius: 10px;"
      u" padding: 0 8px; }"_s.arg(styleSheetColor(currentTheme().components.fieldFill)));
  connect(lookup_, &QLineEdit::returnPressed, this, &LabPartnerDashboard::lookUpRequest);
  barRow->addWidget(lookup_, 1);
  lookupButton_ = lpPurpleButton(u"labLookupButton"_s, {}, bar);
  connect(lookupButton_, &QPushButton::clicked, this, &LabPartnerDashboard::lookUpRequest);
  barRow->addWidget(lookupButton_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  empty_ = new EmptyStatePage(u"labOrdersEmpty"_s, u"labOrdersEmptyText"_s, 12, body_);
  empty_->icon()->setPixmap(
      materialIconPixmap(u"biotech", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  applyTextStyle(empty_->text(), TextRole::titleMedium, ColorRole::subdued);
  body_->addWidget(empty_);
  // list_ has no value before this call, which fills it with the layout that render puts the rows
  // into. The bottom margin of 96 lets the last row scroll well clear of the lower edge.
  body_->addWidget(scrollingListPage(list_, u"labOrderList"_s, {16, 4, 16, 96}, 12));
  column->addWidget(body_, 1);

  // With this as the context object, the connection ends when the dashboard is destroyed.
  connect(notifier_, &PartnerPortalNotifier::stateChanged, this,
          [this](const PartnerPortalState& state) { render(state); });
  // Comes last because retranslate uses the lookup field, both stacked pages and list_, which must
  // exist by then.
  followLanguage(this, [this] { retranslate(); });
}

PartnerPortalNotifier& LabPartnerDashboard::notifier() const {
  // Dereferences without a check, so callers must know that the notifier is still alive.
  return *notifier_;
}

void LabPartnerDashboard::retranslate() {
  const QString code = currentLanguageCode();
  lookup_->setPlaceholderText(kLpLookupHint.pick(code));
  lookupButton_->setText(kLpLookup.pick(code));
  empty_->text()->setText(emptyText().pick(code));
  // The rows carry translated fallbacks and button labels, so a language change has to rebuild
  // them as well.
  if (notifier_) render(notifier_->state());
}

// Rebuilds the whole list instead of patching it: the old rows are cleared first, so widgets of
// earlier rows must not be kept across a state change. With no orders the list stays cleared and
// the empty page is shown.
void LabPartnerDashboard::render(const PartnerPortalState& state) {
  clearLayout(list_);
  if (state.partnerOrders.empty()) {
    body_->setCurrentIndex(0);
    return;
  }
  QWidget* page = list_->parentWidget();
  for (const Json& order : state.partnerOrders) list_->addWidget(buildRow(order, page));
  // Takes up the height left over, so a short list stays at the top instead of spreading its
  // cards; it is added again after the rows on each render.
  list_->addStretch(1);
  body_->setCurrentIndex(1);
}

// Builds one order's card: icon, patient and test names, upload button. A missing name falls back
// to a general label, so an order without patient_name reads "Inpatient" in English.
QWidget* LabPartnerDashboard::buildRow(const Json& order, QWidget* parent) {
  const QString code = currentLanguageCode();
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  auto* icon = new QLabel(content);
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIconPixmap(u"biotech", Qt::white, 22, devicePixelRatioF()));
  // A radius of 20 on the fixed 40 by 40 label makes the background a circle.
  icon->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(styleSheetColor(kLpPurple)));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* patient =
      new QLabel(optionalText(order, "patient_name").value_or(kLpInpatient.pick(code)), content);
  patient->setObjectName(u"labOrderPatient"_s);
  patient->setFont(interfaceFont(15, QFont::Bold));
  alignToStart(patient);
  texts->addWidget(patient);
  auto* test =
      new QLabel(optionalText(order, "test_name").value_or(kLpLabRequest.pick(code)), content);
  test->setObjectName(u"labOrderTest"_s);
  test->setFont(interfaceFont(13));
  setTextColor(test, kLpGrey);
  alignToStart(test);
  texts->addWidget(test);
  row->addLayout(texts, 1);
  auto* upload = lpPurpleButton(u"labOrderUploadButton"_s, u"upload"_s, content);
  upload->setText(kLpUpload.pick(code));
  // Copied out of the order because the click comes later, when the state that held this order may
  // have been replaced.
  const qint64 id = labIdentifier(order, "id");
  connect(upload, &QPushButton::clicked, this, [this, id] {
    if (notifier_) openLabResultUploadSheet(this, *notifier_, id);
  });
  row->addWidget(upload, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"labOrderRow"_s);
  card->setBorderRadius(CornerRadii::all(12));
  return card;
}

void LabPartnerDashboard::lookUpRequest() {
  bool ok = false;
  // " 1024 " opens request 1024. An empty field, "12a", "0", "-3" and a number too large for 64
  // bits all stop at the check below.
  const qint64 id = lookup_->text().trimmed().toLongLong(&ok, 10);
  if (!ok || id < 1 || !notifier_) return;
  openLabResultUploadSheet(this, *notifier_, id);
}

QWidget* buildLabPartnerDashboard(QWidget* parent) {
  // The null notifier makes the dashboard watch the shared partner portal.
  return new LabPartnerDashboard(nullptr, parent);
}

// --- upload sheet ------------------------------------------------------------

LabResultUploadSheet::LabResultUploadSheet(PartnerPortalNotifier& notifier, qint64 requestId,
                                           bool arabic, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), requestId_(requestId), arabic_(arabic) {
  setObjectName(u"labResultUploadSheet"_s);
  // The direction is set from the language given at construction; the sheet's texts are picked
  // once and do not follow a later change.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  auto* title = new QLabel(kLpSheetTitle.pick(arabic), this);
  title->setObjectName(u"labUploadTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  setTextColor(title, kLpPurple);
  column->addWidget(title);
  // Adds a caption with a line edit below it and returns the edit, so the three fields share one
  // look and appear in the order of the calls.
  const auto field = [this, column](const QString& name, const Bilingual& label,
                                    const QString& text) {
    auto* caption = new QLabel(label.pick(arabic_), this);
    caption->setFont(interfaceFont(13, QFont::DemiBold));
    column->addWidget(caption);
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setMinimumHeight(40);
    column->addWidget(edit);
    return edit;
  };
  value_ = field(u"labResultValueField"_s, kLpValue, {});
  range_ = field(u"labNormalRangeField"_s, kLpRange, u"Normal"_s);
  flags_ = field(u"labAbnormalFlagsField"_s, kLpFlags, {});
  attach_ = labActionButton(u"labAttachReportButton"_s, kLpPurple, false, this);
  attach_->setIcon(materialIcon(u"attach_file", kLpPurple));
  attach_->setText(kLpAttach.pick(arabic));
  // A click handler cannot await, so the coroutine is started and left to finish by itself.
  connect(attach_, &QPushButton::clicked, this, [this] { fireAndForget(attachReport()); });
  column->addSpacing(4);
  column->addWidget(attach_);
  submit_ =
      new SheetActionButton(u"cloud_upload"_s, kLpSubmit.pick(arabic), kLpPurple, Qt::white, this);
  submit_->setObjectName(u"labSubmitResultButton"_s);
  submit_->setFixedHeight(52);
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submitResult()); });
  column->addWidget(submit_);
}

// The sheet is opened with the transparent option, so it draws its own surface here.
void LabResultUploadSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

QCoro::Task<> LabResultUploadSheet::attachReport() {
  // The picker can stay open for long and the sheet may be destroyed meanwhile; the guarded
  // pointer then turns null, which a plain this would not show.
  QPointer<LabResultUploadSheet> self(this);
  FilePickRequest request{kLpPickTitle.pick(arabic_), {kLpPickFilter.pick(arabic_)}, {}};
  const std::optional<QString> path = co_await filePicker().pickFile(this, std::move(request));
  // No path means the pick was cancelled: an earlier file and its name on the button stay as they
  // were.
  if (!self || !path) co_return;
  self->reportFile_ = *path;
  self->attach_->setText(uploadFileName(*path));
}

QCoro::Task<> LabResultUploadSheet::submitResult() {
  // A second click while a submission is running ends here, so one result is not sent twice at the
  // same time.
  if (submitting_ || !notifier_) co_return;
  QPointer<LabResultUploadSheet> self(this);
  QPointer<PartnerPortalNotifier> notifier = notifier_;
  LabResultUpload upload;
  upload.requestId = requestId_;
  // The texts and the file path are copied before the wait, so edits made while the request runs
  // do not change what is sent.
  upload.resultValue = value_->text();
  upload.normalRange = range_->text();
  upload.abnormalFlags = flags_->text();
  upload.reportFile = reportFile_;
  // Set before the wait below, since the event loop runs during it and could deliver another
  // click.
  submitting_ = true;
  submit_->setBusy(true);
  const WriteOutcome outcome = co_await notifier->submitLabResult(std::move(upload));
  // The sheet may have been destroyed during the wait; from here on members are reached through
  // self only.
  if (!self) co_return;
  // Cleared for every outcome, so that a refused result can be corrected and submitted again.
  self->submitting_ = false;
  self->submit_->setBusy(false);
  // The user may have dismissed the sheet during the wait; one that is no longer open must not be
  // closed a second time.
  const BottomSheet* sheet = BottomSheet::of(self);
  if (sheet && !sheet->isOpen()) co_return;
  // The workspace tells what became of the result; a refused one keeps the
  // sheet open with its values.
  if (outcome.isPosted() || outcome.isQueued()) BottomSheet::closeWith(self);
}

void openLabResultUploadSheet(QWidget* context, PartnerPortalNotifier& notifier, qint64 requestId) {
  // The language is read here once and passed on, which fixes the sheet's texts and direction for
  // its lifetime.
  auto* sheet = new LabResultUploadSheet(notifier, requestId, isArabicUi());
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
