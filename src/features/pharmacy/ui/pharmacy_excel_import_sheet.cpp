/*
 * Runs a spreadsheet import in two steps inside a bottom sheet: choose and analyse a file, then
 * look over the rows and confirm. The notifier's state decides the step: the buttons call the
 * notifier, and render turns the page when rows and a preview id appear or vanish. Only the chosen
 * path is kept in the sheet; since changing it sends no signal, the picker calls render itself. A
 * successful confirmation closes the sheet with true, and otherwise it stays open.
 */
#include "features/pharmacy/ui/pharmacy_excel_import_sheet.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/pharmacy/ui/pharmacy_ui_texts.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ui = pharmacy_ui_texts;

const QColor kImportGreen(0x16, 0xC6, 0x0C);
const QColor kImportOrange(0xFF, 0x98, 0x00);
const QColor kImportRed(0xF4, 0x43, 0x36);
const QColor kImportGrey(0x9E, 0x9E, 0x9E);

// How one row's status is drawn. The icon points at a string literal, which needs no owner.
struct ImportVerdict {
  QColor colour;
  const char16_t* icon;
  Bilingual word;
};

// The match is exact, so "ready" in lower case gets the grey badge and is shown as it came, in
// both languages.
ImportVerdict importVerdictOf(const QString& status) {
  if (status == u"READY") return {kImportGreen, u"check_circle", ui::text(u"جاهز", u"READY")};
  if (status == u"DUPLICATE") return {kImportOrange, u"update", ui::text(u"مكرر", u"DUPLICATE")};
  if (status == u"BANNED") return {kImportRed, u"block", ui::text(u"محظور", u"BANNED")};
  // Any other verdict is the server's own word.
  return {kImportGrey, u"help", {status, status}};
}

// Text of one field for the detail line. Null, an object, an array or an empty text becomes "-",
// so each place in the line is filled.
QString importValueText(const Json& row, std::string_view key) {
  const Json& value = member(row, key);
  if (value.is_null() || value.is_structured()) return u"-"_s;
  const QString text = textFormQ(value);
  return text.isEmpty() ? u"-"_s : text;
}

// The tinted circle behind a verdict's icon.
class ImportVerdictBadge : public QWidget {
 public:
  // The icon name is copied into a QString because painting happens later, whenever Qt asks for
  // it.
  ImportVerdictBadge(const QColor& colour, const char16_t* icon, QWidget* parent)
      : QWidget(parent), colour_(colour), icon_(QString::fromUtf16(icon)) {
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour_, 0.1));
    painter.drawEllipse(rect());
    // Centres the 20-pixel icon in the 40-pixel circle: (40 - 20) / 2 gives the offset of 10. The
    // pixmap is made at paint time for the current pixel ratio, so it stays sharp when the sheet
    // moves to another display.
    painter.drawPixmap(QRect(10, 10, 20, 20),
                       materialIconPixmap(icon_, colour_, 20, devicePixelRatioF()));
  }

 private:
  QColor colour_;
  QString icon_;
};

}  // namespace

// Returns a row without a parent, which the caller has to place or own. The badge's colour and
// icon and the status word all come from one verdict, so they cannot disagree.
QWidget* buildImportPreviewRow(const Json& row, bool arabic) {
  const Theme& theme = currentTheme();
  const ImportVerdict verdict = importVerdictOf(textOr(row, "status"));
  auto* line = new QWidget;
  line->setObjectName(u"importPreviewRow"_s);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(12);
  layout->addWidget(new ImportVerdictBadge(verdict.colour, verdict.icon, line), 0,
                    Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QString name = textOr(row, "name");
  auto* title = new QLabel(name.isEmpty() ? ui::importUnknown.pick(arabic) : name, line);
  title->setObjectName(u"importPreviewName"_s);
  title->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(title, theme.colors.onSurface);
  texts->addWidget(title);
  // All four values go in through one arg call, which fills the places in a single pass; a value
  // that itself contains "%2" is shown as written and not replaced.
  auto* detail = new QLabel(ui::importRowDetail.pick(arabic).arg(
                                importValueText(row, "quantity"), importValueText(row, "price"),
                                importValueText(row, "form"), importValueText(row, "strength")),
                            line);
  detail->setObjectName(u"importPreviewDetail"_s);
  applyTextStyle(detail, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(detail);
  layout->addLayout(texts, 1);
  auto* status = new QLabel(verdict.word.pick(arabic), line);
  status->setObjectName(u"importPreviewStatus"_s);
  status->setFont(interfaceFont(10, QFont::Bold));
  setTextColor(status, verdict.colour);
  layout->addWidget(status, 0, Qt::AlignVCenter);
  return line;
}

// Trailing slashes are removed in a loop because the path brings its own: an address ending in
// "//" loses both, and one slash remains at the joint.
QCoro::Task<> openPharmacyExcelTemplate() {
  QString origin = appSettings().publicWebUrl.trimmed();
  while (origin.endsWith(u'/')) origin.chop(1);
  co_await openExternalUrl(origin + u"/api/pharmacy/excel/template/"_s);
}

// Without a notifier the sheet watches the shared partner portal. Both views must exist before the
// first render, which writes to their labels, buttons and list model without null checks. That
// first call shows whatever the notifier already holds, so a preview still in its state opens on
// the second step.
PharmacyExcelImportSheet::PharmacyExcelImportSheet(bool arabic, PartnerPortalNotifier* notifier,
                                                   QWidget* parent)
    : SheetCard(arabic, parent), notifier_(notifier ? notifier : &partnerPortal().watch(this)) {
  setObjectName(u"pharmacyExcelImportSheet"_s);
  QVBoxLayout* column =
      buildCard({u"description"_s, kImportGreen, ui::importTitle.pick(arabic), {}});
  // The close button drops the preview as well.
  if (auto* close = findChild<QPushButton*>(u"sheetCardClose"_s)) {
    // The preview belongs to the notifier, which can outlive the sheet; left there, it would greet
    // the next sheet that opens.
    connect(close, &QPushButton::clicked, this, [this] {
      if (notifier_) notifier_->clearImportPreview();
    });
  }
  views_ = new QStackedWidget(this);
  // The upload view has to be page 0 and the preview page 1, as showsPreview and render count on
  // these numbers.
  views_->addWidget(buildUploadView());
  views_->addWidget(buildPreviewView());
  column->addWidget(views_, 1);
  connect(notifier_, &PartnerPortalNotifier::stateChanged, this, &PharmacyExcelImportSheet::render);
  render(notifier_->state());
}

bool PharmacyExcelImportSheet::showsPreview() const {
  return views_->currentIndex() == 1;
}

// Lays out the first step and keeps pointers to the parts that vary. The pick area gets no icon,
// text or colours here: those depend on the chosen file and are set by render.
QWidget* PharmacyExcelImportSheet::buildUploadView() {
  const Theme& theme = currentTheme();
  const bool arabic = isArabic();
  auto* view = new QWidget;
  view->setObjectName(u"importUploadView"_s);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* tip = new QWidget(view);
  tip->setObjectName(u"importTip"_s);
  // Lets a plain QWidget paint the background given in its style sheet.
  tip->setAttribute(Qt::WA_StyledBackground);
  // HexArgb keeps the alpha in the colour's text. The default form would drop it and turn the
  // light tint into solid green.
  tip->setStyleSheet(u"#importTip { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(kImportGreen, 0.1).name(QColor::HexArgb)));
  auto* tipRow = new QHBoxLayout(tip);
  tipRow->setContentsMargins(16, 16, 16, 16);
  tipRow->setSpacing(12);
  auto* bulb = new QLabel(tip);
  bulb->setPixmap(materialIconPixmap(u"lightbulb", kImportGreen, 24, devicePixelRatioF()));
  tipRow->addWidget(bulb, 0, Qt::AlignTop);
  auto* tipText = new QLabel(ui::importTip.pick(arabic), tip);
  tipText->setObjectName(u"importTipText"_s);
  tipText->setWordWrap(true);
  tipText->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(tipText, kImportGreen);
  tipRow->addWidget(tipText, 1);
  auto* templateButton = new QPushButton(ui::importTemplate.pick(arabic), tip);
  templateButton->setObjectName(u"importTemplateButton"_s);
  // Keeps Enter from pressing this button when the sheet sits in a dialog, where push buttons are
  // otherwise auto-default.
  templateButton->setAutoDefault(false);
  templateButton->setCursor(Qt::PointingHandCursor);
  templateButton->setIcon(materialIcon(u"download", kImportGreen));
  templateButton->setIconSize(QSize(16, 16));
  templateButton->setStyleSheet(
      u"QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 12px;"
      u" background: transparent; }"_s.arg(kImportGreen.name()));
  connect(templateButton, &QPushButton::clicked, this,
          [] { fireAndForget(openPharmacyExcelTemplate()); });
  tipRow->addWidget(templateButton, 0, Qt::AlignVCenter);
  column->addWidget(tip);
  column->addSpacing(32);

  auto* pickBox = new QWidget;
  auto* pickColumn = new QVBoxLayout(pickBox);
  pickColumn->setContentsMargins(20, 40, 20, 40);
  pickColumn->setSpacing(12);
  pickIcon_ = new QLabel(pickBox);
  pickIcon_->setObjectName(u"importPickIcon"_s);
  pickIcon_->setAlignment(Qt::AlignCenter);
  pickColumn->addWidget(pickIcon_);
  pickText_ = new QLabel(pickBox);
  pickText_->setObjectName(u"importPickText"_s);
  pickText_->setAlignment(Qt::AlignCenter);
  pickText_->setWordWrap(true);
  pickText_->setFont(interfaceFont(16, QFont::Bold));
  pickColumn->addWidget(pickText_);
  auto* pickCard = new AppCard(pickBox);
  pickCard->setObjectName(u"importPickArea"_s);
  pickCard->setBorderRadius(CornerRadii::all(16));
  pickCard->setOnTap([this] { fireAndForget(pickPharmacyExcelFile()); });
  pickArea_ = pickCard;
  column->addWidget(pickCard);
  column->addStretch(1);
  column->addSpacing(24);

  analyse_ = new SheetActionButton(u"analytics"_s, ui::importAnalyse.pick(arabic), kImportGreen,
                                   Qt::white, view);
  analyse_->setObjectName(u"importAnalyseButton"_s);
  analyse_->setMinimumHeight(56);
  connect(analyse_, &QPushButton::clicked, this, [this] {
    // Tested again at the click although render also disables the button, so an import under way
    // is not started twice and the path is not read when empty.
    if (!notifier_ || !selectedFile_ || notifier_->state().isImporting) return;
    // The task takes copies of the path and the guarded notifier pointer, so choosing another file
    // meanwhile does not change what is being analysed.
    launch([notifier = notifier_, path = *selectedFile_]() -> QCoro::Task<> {
      if (notifier) co_await notifier->previewPharmacyImport(path);
    });
  });
  column->addWidget(analyse_);
  column->addSpacing(24);
  (void)theme;
  return view;
}

// Lays out the second step: a heading, the list of rows, and the back and confirm buttons. The
// list is empty until render hands rows to the model.
QWidget* PharmacyExcelImportSheet::buildPreviewView() {
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  auto* view = new QWidget;
  view->setObjectName(u"importPreviewView"_s);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  previewHeading_ = new QLabel(view);
  previewHeading_->setObjectName(u"importPreviewHeading"_s);
  previewHeading_->setFont(interfaceFont(15, QFont::Bold));
  previewHeading_->setWordWrap(true);
  column->addWidget(previewHeading_);
  column->addSpacing(12);

  // Rows are identified by position, because two lines of a spreadsheet may be equal in every
  // field.
  previewRows_ = new RowListModel<ImportPreviewLine>(
      [](const ImportPreviewLine& line) { return QString::number(line.index); }, this);
  previewList_ = new LazyListView;
  previewList_->setObjectName(u"importPreviewList"_s);
  previewList_->setPadding(QMargins(0, 0, 0, 0));
  previewList_->setSpacing(1);
  // Rows are built on demand instead of all at once. The hash covers the row's whole JSON, so a
  // change in any field, such as the status, gives another value. The builder holds a reference to
  // a model row and must not be kept beyond the next setRows.
  previewList_->setModel(
      previewRows_, [] { return new CardSlot; },
      [this, arabic](QWidget* slot, int index) {
        const ImportPreviewLine& line = previewRows_->at(index);
        static_cast<CardSlot*>(slot)->show(
            qHash(QString::fromStdString(line.row.dump())),
            [&line, arabic] { return buildImportPreviewRow(line.row, arabic); });
      });
  auto* frame = new QWidget(view);
  frame->setObjectName(u"importPreviewFrame"_s);
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(u"#importPreviewFrame { border: 1px solid %1; border-radius: 12px; }"_s.arg(
      theme.colors.outline.name()));
  auto* frameColumn = new QVBoxLayout(frame);
  // A margin of one pixel keeps the list from covering the frame's one-pixel border.
  frameColumn->setContentsMargins(1, 1, 1, 1);
  frameColumn->addWidget(lazyListPage(previewList_, u"importPreviewPage"_s));
  column->addWidget(frame, 1);
  column->addSpacing(24);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  auto* back = new QPushButton(ui::importBack.pick(arabic), view);
  back->setObjectName(u"importBackButton"_s);
  back->setAutoDefault(false);
  back->setCursor(Qt::PointingHandCursor);
  back->setMinimumHeight(50);
  back->setFont(interfaceFont(14, QFont::Bold));
  // Clearing the preview makes the notifier report a state without rows, and render then returns
  // to the first step. The chosen file is kept, so it can be analysed again without picking it
  // anew.
  connect(back, &QPushButton::clicked, this, [this] {
    if (notifier_) notifier_->clearImportPreview();
  });
  buttons->addWidget(back, 1);
  confirm_ = new SheetActionButton(u"check_circle"_s, ui::importConfirm.pick(arabic), kImportGreen,
                                   Qt::white, view);
  confirm_->setObjectName(u"importConfirmButton"_s);
  connect(confirm_, &QPushButton::clicked, this, [this] {
    // render marks this button busy but does not disable it, so this test is what holds back a
    // second confirmation while one is running.
    if (!notifier_ || notifier_->state().isImporting) return;
    launch(
        [self = QPointer<PharmacyExcelImportSheet>(this), notifier = notifier_]() -> QCoro::Task<> {
          if (!notifier) co_return;
          const bool confirmed = co_await notifier->confirmPharmacyImport();
          // The sheet may have been destroyed or dismissed while the import ran, so both are
          // checked before closing it. When the import is not confirmed the sheet stays open on
          // the state the notifier reports.
          if (confirmed && self && self->stillShown()) BottomSheet::closeWith(self, true);
        });
  });
  buttons->addWidget(confirm_, 1);
  column->addLayout(buttons);
  column->addSpacing(24);
  return view;
}

// Waits for the file picker and keeps the path; nothing is uploaded until the analyse button is
// pressed.
QCoro::Task<> PharmacyExcelImportSheet::pickPharmacyExcelFile() {
  QPointer<PharmacyExcelImportSheet> self(this);
  const bool arabic = isArabic();
  FilePickRequest request{
      ui::importPickTitle.pick(arabic), {ui::importSpreadsheets.pick(arabic)}, {}};
  const std::optional<QString> path = co_await filePicker().pickFile(this, std::move(request));
  // A cancelled pick keeps the earlier choice. The sheet itself may also have gone while the
  // picker was open, so it is tested before any member is touched.
  if (!self || !path) co_return;
  selectedFile_ = *path;
  // The path is not part of the notifier's state and sends no signal, so the pick area and the
  // analyse button are refreshed by hand.
  if (notifier_) render(notifier_->state());
}

// Brings both views in line with the state, including the hidden one, so turning the page never
// shows old contents. It may run any number of times, since it sets values and creates no widgets.
void PharmacyExcelImportSheet::render(const PartnerPortalState& state) {
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  // Both parts are needed: rows without an id, or an id with no rows, leave the upload view
  // showing.
  const bool preview = !state.importPreviewRows.empty() && state.importPreviewId.has_value();
  views_->setCurrentIndex(preview ? 1 : 0);

  // Upload view: the pick area and the analyse button.
  const qreal ratio = devicePixelRatioF();
  // The cast holds because buildUploadView sets pickArea_ once, to an AppCard.
  auto* pickCard = static_cast<AppCard*>(pickArea_);
  if (selectedFile_) {
    pickIcon_->setPixmap(materialIconPixmap(u"check_circle", kImportGreen, 60, ratio));
    pickText_->setText(uploadFileName(*selectedFile_));
    setTextColor(pickText_, kImportGreen);
    pickCard->setColor(withOpacity(kImportGreen, 0.05));
    pickCard->setBorder(kImportGreen, 2);
  } else {
    pickIcon_->setPixmap(materialIconPixmap(u"cloud_upload", theme.colors.primary, 60, ratio));
    pickText_->setText(ui::importPick.pick(arabic));
    setTextColor(pickText_, theme.colors.onSurface);
    pickCard->setColor(theme.components.fieldFill);
    pickCard->setBorder(theme.colors.outline, 2);
  }
  analyse_->setBusy(state.isImporting);
  // Pressing needs a chosen file and no import under way; with a file chosen during an import, the
  // button stays disabled until the import ends.
  analyse_->setEnabled(selectedFile_.has_value() && !state.isImporting);

  // Preview view.
  previewHeading_->setText(
      ui::importPreviewHeading.pick(arabic).arg(state.importPreviewRows.size()));
  std::vector<ImportPreviewLine> lines;
  lines.reserve(state.importPreviewRows.size());
  // The size before each push is the new line's index, so three rows get 0, 1 and 2, the positions
  // the model uses as keys.
  for (const Json& row : state.importPreviewRows)
    lines.push_back({static_cast<int>(lines.size()), row});
  previewRows_->setRows(std::move(lines));
  // One flag serves both steps, so analysing a file also marks the confirm button on the hidden
  // page as busy.
  confirm_->setBusy(state.isImporting);
}

// Passes no notifier, so the sheet works on the shared partner portal, and fixes the language at
// the moment of opening.
void openPharmacyExcelImportSheet(QWidget* context) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = 0.85;
  BottomSheet::open(context, new PharmacyExcelImportSheet(isArabicUi()), options);
}

}  // namespace hc
