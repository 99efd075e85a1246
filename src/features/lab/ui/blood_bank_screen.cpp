/*
 * Shows the blood bank's units as cards and lets a unit be crossmatched against a requisition and
 * a patient. loadBloodUnits() sets units_, loaded_, loading_ and failure_, and render() derives
 * the visible page from them: spinner, failure text or list. A card that offers a crossmatch opens
 * a sheet with its own copy of the unit; the sheet posts the request and shows the verdict. Its
 * crossmatched() signal then reloads the list, so a unit's new status comes from the server and is
 * not worked out here.
 */
#include "features/lab/ui/blood_bank_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kBbDarkRed(0xB7, 0x1C, 0x1C);
const QColor kBbSubmitRed(0xC6, 0x28, 0x28);
const QColor kBbGreen(0x16, 0xC6, 0x0C);
const QColor kBbTagRed(0xF4, 0x43, 0x36);
const QColor kBbGrey(0x80, 0x86, 0x8F);

const Bilingual kBbRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kBbCrossmatch{u"مطابقة وحجز"_s, u"Crossmatch"_s};
const Bilingual kBbProduct{u"المنتج: "_s, u"Product: "_s};
const Bilingual kBbVolume{u" • الحجم: "_s, u" • Vol: "_s};
const Bilingual kBbExpires{u"تاريخ الانتهاء: "_s, u"Expires: "_s};
const Bilingual kBbEmpty{u"لا توجد وحدات دم في البنك."_s, u"No blood units in the bank."_s};
const Bilingual kBbSheetTitle{u"طلب مطابقة وحجز كيس دم (Crossmatch)"_s,
                              u"ISBT-128 Blood Crossmatch & Reservation"_s};
const Bilingual kBbUnitDin{u"رقم الكيس (DIN): "_s, u"Unit DIN: "_s};
const Bilingual kBbRequisition{u"رقم طلب المختبر (Requisition Number) *"_s,
                               u"Requisition Number *"_s};
const Bilingual kBbPatient{u"معرف المريض (Patient UUID) *"_s, u"Patient ID *"_s};
const Bilingual kBbMethod{u"طريقة المطابقة *"_s, u"Crossmatch Protocol *"_s};
const Bilingual kBbSubmit{u"تنفيذ المطابقة وحجز الكيس"_s, u"VERIFY & RESERVE UNIT"_s};
// The 48 hours are part of this fixed text; no duration is read from the reply.
const Bilingual kBbCompatible{u"✅ الوحدة متوافقة وتم حجزها لمدة 48 ساعة!"_s,
                              u"✅ Unit Compatible & Reserved for 48 Hours!"_s};
const Bilingual kBbIncompatible{u"🚨 غير متوافقة! تم منع نقل الدم."_s,
                                u"🚨 INCOMPATIBLE! Transfusion Blocked."_s};
const Bilingual kBbError{u"خطأ: "_s, u"Error: "_s};
// The methods' names in Arabic, in the order of crossmatchMethods().
const QString kBbMethodsAr[] = {u"مضاد الغلوبولين (AHG فحص مصلي كامل)"_s,
                                u"تحقق إلكتروني محوسب آمن"_s, u"الدوران الفوري (IS)"_s};

// A missing value and an empty one look the same on screen: both give two dashes.
QString bbFact(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? *value : u"--"_s;
}

}  // namespace

// Fails towards blocking: nothing but a boolean true gives the compatible text. A reply without
// the field, with null, with the number 1 or with the string "true" reads as incompatible. The
// type test must come first, as get<bool>() is not meant for other types.
QString crossmatchVerdictText(const Json& reply, bool arabic) {
  const Json& compatible = member(reply, "is_compatible");
  return compatible.is_boolean() && compatible.get<bool>() ? kBbCompatible.pick(arabic)
                                                           : kBbIncompatible.pick(arabic);
}

const Bilingual& BloodBankScreen::titleText() {
  static const Bilingual text{u"بنك الدم والمطابقة ISBT-128"_s,
                              u"ISBT-128 Blood Bank & Crossmatch"_s};
  return text;
}

BloodBankScreen::BloodBankScreen(std::shared_ptr<BloodBankRepository> repository, Router* router,
                                 QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"bloodBankScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, std::nullopt, this);
  QToolButton* refresh = bar_->addAction(u"bloodBankRefreshButton"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadBloodUnits()); });
  column->addWidget(bar_);

  // The order of the pages is what render() relies on: 0 spinner, 1 failure, 2 list. An empty bank
  // has no page of its own but a label inside the list.
  body_ = new QStackedWidget(this);
  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"bloodUnitsLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kBbDarkRed, 40, loadingPage), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage);
  auto* failurePage = new QWidget(body_);
  auto* failureColumn = new QVBoxLayout(failurePage);
  failureText_ = new QLabel(failurePage);
  failureText_->setObjectName(u"bloodUnitsFailure"_s);
  failureText_->setAlignment(Qt::AlignCenter);
  failureText_->setWordWrap(true);
  applyTextStyle(failureText_, TextRole::titleMedium);
  setTextColor(failureText_, kBbTagRed);
  failureColumn->addWidget(failureText_);
  body_->addWidget(failurePage);
  body_->addWidget(scrollingListPage(list_, u"bloodUnitList"_s, {16, 16, 16, 96}, 10));
  column->addWidget(body_, 1);

  // From here on retranslate() may run, and it touches the bar, the failure label and the list, so
  // this stays below their creation.
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] { fireAndForget(loadBloodUnits()); });
}

void BloodBankScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  // Found by object name, which must match the one given to addAction() in the constructor;
  // otherwise the tip is skipped without notice.
  if (auto* refresh = findChild<QToolButton*>(u"bloodBankRefreshButton"_s))
    LabAppBar::setActionTip(refresh, kBbRefresh.pick(code));
  render();
}

// A failure ends in one of two ways. With a list already loaded, the error is a passing message
// and the old units stay; without one, it is kept in failure_ and fills the page, so that a
// language change can render it again.
QCoro::Task<> BloodBankScreen::loadBloodUnits() {
  // The screen may be destroyed while the server is asked. The pointer tells so afterwards, and
  // the copied repository lives as long as the call.
  QPointer<BloodBankScreen> self(this);
  const auto repository = repository_;
  // A refresh keeps the list on screen; only a first load (or one after a
  // failed first load) shows the spinner.
  if (!loaded_) {
    loading_ = true;
    render();
  }
  std::optional<std::vector<BloodUnit>> units;
  std::exception_ptr failure;
  try {
    units = co_await repository->fetchBloodUnits();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->loading_ = false;
  const bool arabic = isArabicUi();
  if (units) {
    self->units_ = std::move(*units);
    // Set for an empty answer too, so a bank without units shows the empty label and not the
    // failure page. Nothing here sets it back to false, so later loads run without the spinner.
    self->loaded_ = true;
    self->failure_.clear();
  } else if (self->loaded_) {
    showErrorMessage(self, netErrorMessage(failure, arabic));
  } else {
    self->failure_ = netErrorMessage(failure, arabic);
  }
  self->render();
}

void BloodBankScreen::render() {
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  if (!loaded_) {
    failureText_->setText(failure_);
    body_->setCurrentIndex(1);
    return;
  }
  // The cards are built anew each time, which is also how they change language. Without clearing
  // first, every refresh would add the units once more.
  clearLayout(list_);
  QWidget* page = list_->parentWidget();
  if (units_.empty()) {
    auto* empty = new QLabel(kBbEmpty.pick(currentLanguageCode()), page);
    empty->setObjectName(u"bloodUnitsEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    setTextColor(empty, kBbGrey);
    list_->addWidget(empty);
  }
  for (const BloodUnit& unit : units_) list_->addWidget(buildUnitCard(unit, page));
  list_->addStretch(1);
  body_->setCurrentIndex(2);
}

QWidget* BloodBankScreen::buildUnitCard(const BloodUnit& unit, QWidget* parent) {
  const QString code = currentLanguageCode();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(14, 12, 14, 10);
  column->setSpacing(8);
  auto* top = new QHBoxLayout();
  top->setSpacing(12);
  auto* group = new PillLabel(content);
  group->setObjectName(u"unitBloodGroup"_s);
  group->setFixedSize(48, 48);
  // Half of the side of 48, which makes the pill a circle.
  group->setRadius(24);
  group->setColours(Qt::white, kBbDarkRed);
  group->setFont(interfaceFont(15, QFont::Bold));
  // The isolation keeps the sign behind the letters: in Arabic text a bare "A+" could be drawn
  // with the plus on the wrong side.
  group->setText(isolatedText(bbFact(unit.bloodGroup)));
  top->addWidget(group, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* din = new QLabel(isolatedText(unit.din), content);
  din->setObjectName(u"unitDin"_s);
  din->setFont(figuresFont(16, QFont::Bold));
  alignToStart(din);
  texts->addWidget(din);
  // Dashes stand for a missing volume alone. A volume of 450 reads "450mL", and a volume of 0 that
  // is present reads "0mL".
  const QString volume = unit.volumeMl ? QString::number(*unit.volumeMl) + u"mL"_s : u"--"_s;
  auto* product = new QLabel(kBbProduct.pick(code) + isolatedText(unit.productCode) +
                                 kBbVolume.pick(code) + isolatedText(volume),
                             content);
  product->setObjectName(u"unitProduct"_s);
  product->setFont(interfaceFont(12));
  setTextColor(product, kBbGrey);
  alignToStart(product);
  texts->addWidget(product);
  top->addLayout(texts, 1);
  // The colour follows isAvailable() while the text is the server's own status in capitals, so any
  // status that does not count as available is shown by its name in red.
  const QColor tagColour = unit.isAvailable() ? kBbGreen : kBbTagRed;
  auto* status = new PillLabel(content);
  status->setObjectName(u"unitStatus"_s);
  status->setFont(interfaceFont(11, QFont::Bold));
  status->setColours(tagColour, withOpacity(tagColour, 0.15));
  status->setText(unit.status ? unit.status->toUpper() : u"--"_s);
  status->setProperty("badgeColor", tagColour);
  top->addWidget(status, 0, Qt::AlignTop);
  column->addLayout(top);
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);
  auto* bottom = new QHBoxLayout();
  // The time is made local before its date is taken, as the day can differ: an expiry at 22:30 UTC
  // on the 30th reads as the 31st in a zone three hours ahead.
  const QString expiry =
      unit.expiresAt ? unit.expiresAt->toLocalTime().date().toString(Qt::ISODate) : u"--"_s;
  auto* expires = new QLabel(kBbExpires.pick(code) + isolatedText(expiry), content);
  expires->setObjectName(u"unitExpiry"_s);
  expires->setFont(interfaceFont(12));
  setTextColor(expires, kBbGrey);
  alignToStart(expires);
  bottom->addWidget(expires, 1);
  if (unit.offersCrossmatch()) {
    auto* crossmatch = labActionButton(u"crossmatchButton"_s, kBbDarkRed, true, content);
    crossmatch->setIcon(materialIcon(u"compare_arrows", Qt::white));
    crossmatch->setText(kBbCrossmatch.pick(code));
    // The unit is captured by value, since `unit` refers into units_, which a refresh replaces
    // while the handler may still be connected.
    connect(crossmatch, &QPushButton::clicked, this, [this, unit] { openCrossmatchSheet(unit); });
    bottom->addWidget(crossmatch);
  }
  column->addLayout(bottom);
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"bloodUnitCard"_s);
  card->setProperty("unitId", QVariant::fromValue(unit.id));
  card->setBorderRadius(CornerRadii::all(12));
  return card;
}

void BloodBankScreen::openCrossmatchSheet(const BloodUnit& unit) {
  auto* sheet = new CrossmatchSheet(repository_, unit, isArabicUi());
  // The sheet signals after a compatible and an incompatible verdict alike, so the list is
  // reloaded in both cases, but not after a failed request.
  connect(sheet, &CrossmatchSheet::crossmatched, this, [this] { fireAndForget(loadBloodUnits()); });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, sheet, options);
}

// --- crossmatch sheet --------------------------------------------------------

CrossmatchSheet::CrossmatchSheet(std::shared_ptr<BloodBankRepository> repository, BloodUnit unit,
                                 bool arabic, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), unit_(std::move(unit)), arabic_(arabic) {
  setObjectName(u"crossmatchSheet"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  auto* title = new QLabel(kBbSheetTitle.pick(arabic), this);
  title->setObjectName(u"crossmatchTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  // Reads unit_ and not the parameter, whose content was moved into the member above.
  auto* unitLine = new QLabel(kBbUnitDin.pick(arabic) + isolatedText(unit_.din) + u" • ABO/Rh: "_s +
                                  isolatedText(bbFact(unit_.bloodGroup)),
                              this);
  unitLine->setObjectName(u"crossmatchUnitLine"_s);
  unitLine->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(unitLine, kBbDarkRed);
  column->addWidget(unitLine);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);
  // Adds a caption and its field to the end of the column and returns the field, so the order of
  // the calls is the order on screen.
  const auto field = [this, column](const QString& name, const Bilingual& label) {
    auto* caption = new QLabel(label.pick(arabic_), this);
    caption->setFont(interfaceFont(13, QFont::DemiBold));
    column->addWidget(caption);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumHeight(40);
    column->addWidget(edit);
    return edit;
  };
  requisition_ = field(u"crossmatchRequisitionField"_s, kBbRequisition);
  patient_ = field(u"crossmatchPatientField"_s, kBbPatient);
  auto* methodLabel = new QLabel(kBbMethod.pick(arabic), this);
  methodLabel->setFont(interfaceFont(13, QFont::DemiBold));
  column->addWidget(methodLabel);
  method_ = new QComboBox(this);
  method_->setObjectName(u"crossmatchMethodPicker"_s);
  method_->setFocusPolicy(Qt::StrongFocus);
  method_->setMinimumHeight(40);
  const auto& methods = crossmatchMethods();
  // The index pairs each method with its Arabic name, so kBbMethodsAr needs an entry at the same
  // place for every method, or the loop would read past its end.
  for (std::size_t i = 0; i < methods.size(); ++i) {
    // The text is for display; the method's value travels as item data, and submitCrossmatch()
    // sends that, so the request is the same in both languages.
    method_->addItem(arabic ? kBbMethodsAr[i] : methods[i].label,
                     QString::fromLatin1(methods[i].value));
  }
  column->addWidget(method_);
  submit_ =
      new SheetActionButton(u"verified"_s, kBbSubmit.pick(arabic), kBbSubmitRed, Qt::white, this);
  submit_->setObjectName(u"crossmatchSubmitButton"_s);
  column->addSpacing(4);
  column->addWidget(submit_);
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submitCrossmatch()); });
}

void CrossmatchSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// Sends one crossmatch request and shows its outcome. Both texts are trimmed first, and the
// trimmed form is what is sent.
QCoro::Task<> CrossmatchSheet::submitCrossmatch() {
  // Blank texts name no requisition or patient: nothing is sent.
  QString requisition = requisition_->text().trimmed();
  QString patient = patient_->text().trimmed();
  if (submitting_ || requisition.isEmpty() || patient.isEmpty()) co_return;
  // The identifier, method and language are copied before the wait, so nothing is read from the
  // sheet until it is known to exist still.
  QPointer<CrossmatchSheet> self(this);
  const auto repository = repository_;
  const qint64 unitId = unit_.id;
  QString method = method_->currentData().toString();
  const bool arabic = arabic_;
  submitting_ = true;
  submit_->setBusy(true);
  std::optional<Json> reply;
  std::exception_ptr failure;
  try {
    reply = co_await repository->crossmatchUnit(std::move(requisition), std::move(patient), unitId,
                                                std::move(method));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // The sheet is made usable again before the outcome is looked at, so a failed request can be
  // repeated with the same entries.
  self->submitting_ = false;
  self->submit_->setBusy(false);
  const BottomSheet* sheet = BottomSheet::of(self);
  // A sheet that was closed during the wait stops here and shows no verdict.
  if (sheet && !sheet->isOpen()) co_return;
  if (!reply) {
    // The shared error text in Arabic, as the laboratory's blood bank reads it.
    showErrorMessage(self, kBbError.pick(arabic) + netErrorMessage(failure));
    co_return;
  }
  // An incompatible verdict is an answer, not a failure: it appears in the error style, yet the
  // signal is sent and the sheet closes as for a match. The style is chosen by the same test as
  // the text in crossmatchVerdictText(), and the two must stay in step.
  const Json& compatible = member(*reply, "is_compatible");
  const QString verdict = crossmatchVerdictText(*reply, arabic);
  showMessage(self, compatible.is_boolean() && compatible.get<bool>() ? successMessage(verdict)
                                                                      : errorMessage(verdict));
  // The signal goes out while the sheet still exists; closing may end it, so that is the last
  // step.
  Q_EMIT self->crossmatched();
  BottomSheet::closeWith(self);
}

}  // namespace hc
