/*
 * Builds a bottom-sheet form and drives one upload at a time from it. The constructor lays out the
 * fields and connects them; the attach box leads to pickExternalReportFile, which stores a path in
 * attachedFile_, and showAttachedFile redraws the box from that one field. submitExternalReport
 * checks the entries, copies them and awaits the portal notifier, while follow turns the
 * notifier's state into the button's busy look. The sheet can go away during either wait, so both
 * coroutines hold it through a QPointer and test that before touching a widget.
 */
#include "features/patient/ui/external_report_upload_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/patient/state/patient_portal_notifier.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kUploadSheetBlue{0x00, 0x88, 0xFE};
const QColor kUploadSheetOrange{0xF5, 0x7C, 0x00};
const QColor kUploadSheetRed{0xD6, 0x3B, 0x3B};
constexpr std::chrono::milliseconds kUploadSheetNoticeFor{4000};

namespace upload_text {
const Bilingual title{u"رفع ملف طبي (خارجي)"_s, u"Upload External Report"_s};
const Bilingual labTab{u"تحليل مخبري"_s, u"Lab Result"_s};
const Bilingual radiologyTab{u"أشعة وتصوير"_s, u"Radiology Scan"_s};
const Bilingual name{u"اسم الفحص / الأشعة *"_s, u"Test / Scan Name *"_s};
const Bilingual nameHint{u"مثال: فحص دم شامل (CBC)"_s, u"e.g., Complete Blood Count"_s};
const Bilingual notes{u"النتيجة أو الملاحظات (اختياري)"_s, u"Result / Notes (Optional)"_s};
const Bilingual attach{u"اضغط لإرفاق ملف PDF أو صورة"_s, u"Tap to attach PDF or Image"_s};
const Bilingual upload{u"رفع وحفظ في الملف"_s, u"UPLOAD TO TIMELINE"_s};
const Bilingual required{u"مطلوب"_s, u"Required"_s};
const Bilingual needsFile{u"يرجى إرفاق ملف PDF أو صورة للتقرير."_s,
                          u"Please attach a PDF or Image of your report."_s};
const Bilingual pickTitle{u"اختيار ملف التقرير"_s, u"Choose the report file"_s};
}  // namespace upload_text

QLabel* uploadSheetCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  caption->setFont(interfaceFont(12, QFont::DemiBold));
  return caption;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. pickExternalReportFile turns it into the picker's filter.
const QStringList& ExternalReportUploadSheet::allowedExtensions() {
  static const QStringList extensions{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s};
  return extensions;
}

ExternalReportUploadSheet::ExternalReportUploadSheet(PatientPortalNotifier& portal, bool arabic,
                                                     QWidget* parent)
    : SheetCard(arabic, parent), portal_(&portal) {
  setObjectName(u"externalReportUploadSheet"_s);
  QVBoxLayout* column =
      buildCard({u"cloud_upload"_s, kUploadSheetBlue, upload_text::title.pick(arabic), {}});
  column->setSpacing(12);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"uploadSheetTabs"_s);
  tabs_->addTab(upload_text::labTab.pick(arabic));
  tabs_->addTab(upload_text::radiologyTab.pick(arabic));
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setStyleSheet(u"QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }"_s.arg(
      styleSheetColor(kUploadSheetBlue)));
  // Connected only after both tabs are added: QTabBar emits currentChanged when its first tab
  // becomes current, and at that point name_, notes_ and the labels this lambda uses have not been
  // created.
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    name_->clear();
    notes_->clear();
    // The stored path goes together with the texts, and showAttachedFile below then puts the box
    // back to its empty look. Without that call the box would still show the old file name.
    attachedFile_.reset();
    nameError_->hide();
    refusal_->hide();
    showAttachedFile();
  });
  column->addWidget(tabs_);

  column->addWidget(uploadSheetCaption(upload_text::name.pick(arabic), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(u"uploadSheetName"_s);
  name_->setPlaceholderText(upload_text::nameHint.pick(arabic));
  name_->addAction(materialIcon(u"science", kUploadSheetBlue), QLineEdit::LeadingPosition);
  name_->setMinimumHeight(40);
  connect(name_, &QLineEdit::textChanged, this, [this] { nameError_->hide(); });
  column->addWidget(name_);
  nameError_ = new QLabel(upload_text::required.pick(arabic), this);
  nameError_->setObjectName(u"uploadSheetNameError"_s);
  nameError_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kUploadSheetRed)));
  nameError_->hide();
  column->addWidget(nameError_);

  column->addWidget(uploadSheetCaption(upload_text::notes.pick(arabic), this));
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(u"uploadSheetNotes"_s);
  notes_->setTabChangesFocus(true);
  // Room for two lines of text plus 24 pixels for frame and margins: with a line spacing of 16 the
  // field is 2 * 16 + 24 = 56 pixels high.
  notes_->setFixedHeight(2 * notes_->fontMetrics().lineSpacing() + 24);
  column->addWidget(notes_);

  attach_ = new QPushButton(this);
  attach_->setObjectName(u"uploadSheetAttach"_s);
  attach_->setCursor(Qt::PointingHandCursor);
  attach_->setMinimumHeight(96);
  auto* attachColumn = new QVBoxLayout(attach_);
  attachColumn->setContentsMargins(12, 12, 12, 12);
  attachIcon_ = new QLabel(attach_);
  attachIcon_->setAlignment(Qt::AlignCenter);
  // The icon and the text lie on top of the button, so both let mouse events through and a click
  // anywhere in the box counts as a click on attach_.
  attachIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  attachText_ = new QLabel(attach_);
  attachText_->setObjectName(u"uploadSheetAttachText"_s);
  attachText_->setAlignment(Qt::AlignCenter);
  attachText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  attachColumn->addWidget(attachIcon_);
  attachColumn->addWidget(attachText_);
  connect(attach_, &QPushButton::clicked, this, [this] { pickExternalReportFile(); });
  column->addWidget(attach_);
  // Needs attachIcon_, attachText_ and attach_ to exist, so it comes after all three. It gives the
  // box its first icon, text and border.
  showAttachedFile();

  refusal_ = new QLabel(this);
  refusal_->setObjectName(u"uploadSheetRefusal"_s);
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kUploadSheetRed)));
  refusal_->hide();
  column->addWidget(refusal_);

  upload_ = new SheetActionButton(u"cloud_upload"_s, upload_text::upload.pick(arabic),
                                  kUploadSheetBlue, Qt::white, this);
  upload_->setObjectName(u"uploadSheetSubmit"_s);
  upload_->setFixedHeight(56);
  connect(upload_, &QPushButton::clicked, this, [this] { submitExternalReport(); });
  column->addWidget(upload_);

  connect(&portal, &PatientPortalNotifier::stateChanged, this,
          [this](const PatientPortalState& state) { follow(state); });
  // The signal tells only of later changes, so the present state is applied by hand. A sheet
  // opened while an upload is already running thus starts with a busy button. upload_ must exist
  // by now.
  follow(portal.state());
}

// The busy flag set here is also what submitExternalReport tests, so the button's state doubles as
// the guard against a second upload.
void ExternalReportUploadSheet::follow(const PatientPortalState& state) {
  upload_->setBusy(state.isUploading);
}

// Redraws the whole attach box from attachedFile_ alone, so it must be called after each change of
// that field. The theme's colours are read at the time of the call.
void ExternalReportUploadSheet::showAttachedFile() {
  const bool attached = attachedFile_.has_value();
  const Theme& theme = currentTheme();
  attachIcon_->setPixmap(materialIconPixmap(attached ? u"check_circle" : u"upload_file",
                                            attached ? kUploadSheetBlue : theme.colors.subdued,
                                            32));
  // The file's own name, as it is sent.
  attachText_->setText(attached ? uploadFileName(*attachedFile_)
                                : upload_text::attach.pick(isArabic()));
  attachText_->setFont(interfaceFont(13, attached ? QFont::Bold : QFont::Normal));
  attach_->setStyleSheet(
      attached
          ? u"QPushButton { background: %1; border: 2px solid %2; border-radius: 12px; }"_s.arg(
                styleSheetRgba(kUploadSheetBlue, 0.08), styleSheetColor(kUploadSheetBlue))
          : u"QPushButton { background: transparent; border: 1px solid %1;"
            " border-radius: 12px; }"_s.arg(styleSheetColor(theme.colors.outline)));
}

// Runs the picker without blocking the sheet. The filter joins the title and the patterns, giving
// "Choose the report file (*.pdf *.png *.jpg *.jpeg)" in English.
void ExternalReportUploadSheet::pickExternalReportFile() {
  QStringList patterns;
  for (const QString& e : allowedExtensions()) patterns << u"*."_s + e;
  const QString title = upload_text::pickTitle.pick(isArabic());
  FilePickRequest request{title, {u"%1 (%2)"_s.arg(title, patterns.join(u' '))}, {}};
  QPointer<ExternalReportUploadSheet> self(this);
  launch([self, request]() -> QCoro::Task<> {
    const std::optional<QString> path = co_await filePicker().pickFile(self, request);
    // A cancelled or empty pick returns before anything is stored, so a file attached earlier
    // stays attached.
    if (!self || !path || path->isEmpty()) co_return;
    self->attachedFile_ = path;
    self->refusal_->hide();
    self->showAttachedFile();
  });
}

void ExternalReportUploadSheet::submitExternalReport() {
  // portal_ is a QPointer and turns null once the notifier is destroyed. The checks below run in
  // order, name first and then file, so one press reports one problem at most.
  if (!portal_ || upload_->isBusy()) return;
  if (name_->text().isEmpty()) {
    nameError_->show();
    name_->setFocus();
    return;
  }
  if (!attachedFile_) {
    showMessage(window(), AppMessage{upload_text::needsFile.pick(isArabic()), kUploadSheetOrange,
                                     kUploadSheetNoticeFor, false});
    return;
  }
  refusal_->hide();
  // The entries are copied before the wait because the fields stay editable: changing the tab
  // during the upload clears them, and the upload must still carry what was there when the button
  // was pressed.
  const QString notes = notes_->toPlainText();
  // Depends on the order of the addTab calls in the constructor: index 1 is sent as "radiology",
  // and index 0 as "lab".
  const QString kind = tabs_->currentIndex() == 1 ? u"radiology"_s : u"lab"_s;
  const std::optional<QString> file = attachedFile_;
  const QString name = name_->text();
  QPointer<ExternalReportUploadSheet> self(this);
  QPointer<PatientPortalNotifier> portal = portal_;
  launch([self, portal, notes, kind, file, name]() -> QCoro::Task<> {
    if (!portal) co_return;
    const bool kept = co_await portal->uploadExternalReport(notes, kind, file, name);
    // The sheet may have been deleted, or closed but not yet deleted, during the upload. In both
    // cases there is nothing left to close or to write a message on.
    if (!self || !self->stillShown()) co_return;
    if (kept) {
      BottomSheet::closeWith(self);
      co_return;
    }
    // The notifier is tested again because it too may have gone during the wait. The reason for a
    // refusal is not in the awaited result, which is just a bool, but in the notifier's state.
    const std::optional<QString> why = portal ? portal->state().uploadError : std::nullopt;
    if (why && !why->isEmpty()) {
      self->refusal_->setText(*why);
      self->refusal_->show();
    }
  });
}

// The language is read once, here, and passed to the constructor, which picks the labels with it.
// The sheet is created without a parent and then handed to BottomSheet::open.
ExternalReportUploadSheet* openExternalReportUploadSheet(QWidget* context,
                                                         PatientPortalNotifier& portal) {
  auto* sheet = new ExternalReportUploadSheet(portal, LocaleNotifier::instance().isArabic());
  SheetOptions options;
  options.scrollControlled = true;
  options.transparent = true;
  options.topCornerRadius = 24;
  BottomSheet::open(context, sheet, options);
  return sheet;
}

}  // namespace hc
