/*
 * Lists the analyzers registered on the server and opens two overlays over the list: a form that
 * registers a new one and a dialog that posts a raw ASTM frame for an existing one.
 * loadAnalyzers() fills analyzers_ and clears loading_, and render() turns those two members into
 * one of three stacked pages. Both overlays share the screen's repository and take their language
 * when they are opened; the form's saved() signal makes the screen load again. The three network
 * calls are coroutines that check a QPointer after the wait, since their widget may be gone by
 * then.
 */
#include "features/lab/ui/analyzer_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/lab_api_repository.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kAnBarBlue(0x00, 0x47, 0xAB);
const QColor kAnBlue(0x00, 0x88, 0xFE);
const QColor kAnGreen(0x16, 0xC6, 0x0C);
const QColor kAnRed(0xD6, 0x3B, 0x3B);
const QColor kAnOrange(0xF4, 0x92, 0x0A);
const QColor kAnGrey(0x80, 0x86, 0x8F);

const Bilingual kAnRefresh{u"تحديث"_s, u"Refresh"_s};
// This text is for the floating button and the next for the button of the empty page. They read
// the same in Arabic but differ in English, so a change to one does not reach the other.
const Bilingual kAnAdd{u"إضافة جهاز"_s, u"Add Analyzer"_s};
const Bilingual kAnConnect{u"إضافة جهاز"_s, u"Connect Analyzer"_s};
const Bilingual kAnTestFrame{u"اختبار الإطار"_s, u"Test ASTM Frame"_s};
// The three captions carry their own spaces and bullets, because analyzerDetailLine() joins them
// to the values with nothing in between.
const Bilingual kAnSerial{u"الرقم التسلسلي: "_s, u"SN: "_s};
const Bilingual kAnModel{u" • الموديل: "_s, u" • Model: "_s};
const Bilingual kAnIp{u" • عنوان IP: "_s, u" • IP: "_s};
const Bilingual kAnFormTitle{u"ربط جهاز فحص مخبري جديد (ASTM/HL7)"_s,
                             u"Connect New Analyzer Instrument"_s};
const Bilingual kAnNameField{u"اسم الجهاز *"_s, u"Analyzer Name *"_s};
const Bilingual kAnModelField{u"الموديل / الشركة"_s, u"Model / Brand"_s};
const Bilingual kAnSerialField{u"الرقم التسلسلي *"_s, u"Serial Number *"_s};
const Bilingual kAnIpField{u"عنوان IP"_s, u"IP Address"_s};
const Bilingual kAnPortField{u"المنفذ"_s, u"Port"_s};
const Bilingual kAnSwitch{u"اتصال ثنائي الاتجاه"_s, u"Bi-Directional Worklist Query"_s};
const Bilingual kAnSwitchSubtitle{u"السماح للجهاز بالاستعلام عن قائمة الفحوصات آلياً"_s,
                                  u"Supports automated ASTM specimen worklist queries"_s};
const Bilingual kAnSave{u"حفظ وتهيئة المنفذ"_s, u"INITIALIZE ANALYZER"_s};
const Bilingual kAnIncomplete{u"يرجى إدخال اسم الجهاز والرقم التسلسلي!"_s,
                              u"Please fill all required fields!"_s};
const Bilingual kAnSaved{u"تم حفظ الجهاز بنجاح"_s, u"Analyzer saved successfully"_s};
const Bilingual kAnSimTitle{u"محاكاة استقبال إطار ASTM"_s, u"Simulate ASTM 1394-E Frame"_s};
const Bilingual kAnSimHint{u"الصق نص إطار ASTM / HL7 الخام هنا..."_s,
                           u"Paste raw ASTM / HL7 frame payload here..."_s};
const Bilingual kAnCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kAnParse{u"معالجة الإطار"_s, u"PARSE FRAME"_s};
// The %1 is filled with the text that the frame call returned, so it must stay in both languages.
const Bilingual kAnIngested{u"✅ تمت معالجة %1 نتيجة فحص."_s, u"✅ Ingested: %1 test results."_s};

QLabel* anFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  return label;
}

QLineEdit* anField(const QString& objectName, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(40);
  return field;
}

// A field under its label.
QVBoxLayout* anLabelled(const QString& label, QWidget* field, QWidget* parent) {
  // The layout has no parent yet; the layout it is added to takes it over. The label and the field
  // must already be children of the widget that holds that outer layout, which is why `parent` is
  // passed down.
  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  column->addWidget(anFieldLabel(label, parent));
  column->addWidget(field);
  return column;
}

// Paints the background of both overlays: the shared sheet surface for the form, and a rounded,
// outlined panel in the theme's colours for the dialog. The theme is read on each paint, so a
// repaint is enough to pick up another one.
void anPaintSurface(QWidget* widget, bool sheet) {
  if (sheet) {
    paintSheetSurface(widget);
    return;
  }
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  painter.setPen(QPen(theme.colors.faintOutline, 1));
  painter.setBrush(theme.colors.surface);
  // A pen 1 wide is centred on its path, so the rectangle is drawn half a unit inside the widget.
  // At a width of 560 the path runs from 0.5 to 559.5 and the stroke covers 0 to 560; without the
  // inset its outer half would be cut off.
  painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

}  // namespace

// --- texts -------------------------------------------------------------------

QString analyzerDetailLine(const Json& analyzer, bool arabic) {
  // Each value, and the address with its port, reads left to right as one
  // unit beside Arabic words.
  const auto unit = [arabic](const QString& text) { return arabic ? isolatedText(text) : text; };
  // The dash is filled in value by value, before the address and port are joined. With both
  // missing the last part therefore reads "-:-", and with just the port missing the address still
  // shows, followed by ":-".
  const auto part = [&analyzer](const char* key) { return textOr(analyzer, key, u"-"_s); };
  return kAnSerial.pick(arabic) + unit(part("serial_number")) + kAnModel.pick(arabic) +
         unit(part("model_number")) + kAnIp.pick(arabic) +
         unit(part("ip_address") + u':' + part("port"));
}

// The comparison is exact and the badge text is upper-cased separately, so a status of "Online"
// gives a badge that reads "ONLINE" in red. The type is tested first because get_ref() must not be
// asked for a string when the value is a number or null; such a status counts as not online.
bool analyzerIsOnline(const Json& analyzer) {
  const Json& status = member(analyzer, "status");
  return status.is_string() && status.get_ref<const std::string&>() == "online";
}

QString analyzerStatusText(const Json& analyzer) {
  return textOr(analyzer, "status", u"OFFLINE"_s).toUpper();
}

// The doubled backslashes are C++ escapes, so the header record really starts with H|\^& and one
// backslash parts GLU from HGB in the order record. The CR LF stands between records, not after
// the last one. The editor turns each pair into a single line break and sendAstmTestFrame() turns
// it back, so an unedited sample is posted exactly as built here.
QString sampleAstmFrame() {
  return QStringList{
      u"H|\\^&|||TelvaLIS|||||||P|1394-97|20260330100000"_s,
      u"P|1||PAT-001||Sample Patient||19850512|M"_s,
      u"O|1|260330-A1B2||^^^GLU\\^^^HGB|||||||A"_s,
      u"R|1|^^^GLU|145.0|mg/dL||H||F"_s,
      u"L|1|N"_s,
  }
      .join(u"\r\n"_s);
}

// --- screen ------------------------------------------------------------------

const Bilingual& AnalyzerScreen::titleText() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const Bilingual text{u"ربط أجهزة التحليل الآلية"_s,
                              u"Analyzer Interfacing & Middleware"_s};
  return text;
}

AnalyzerScreen::AnalyzerScreen(std::shared_ptr<LabApiRepository> repository, Router* router,
                               QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"analyzerScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, kAnBarBlue, this);
  QToolButton* refresh = bar_->addAction(u"analyzerRefreshButton"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadAnalyzers()); });
  column->addWidget(bar_);

  // render() picks the pages by number, so the order in which they are added here matters: 0 is
  // the spinner, 1 the empty page with its connect button, 2 the list. A page inserted between
  // them would shift those numbers.
  body_ = new QStackedWidget(this);
  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"analyzersLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kAnBlue, 40, loadingPage), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage);

  auto* emptyPage = new QWidget(body_);
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  connectEmpty_ = labActionButton(u"connectAnalyzerButton"_s, kAnBlue, true, emptyPage);
  emptyColumn->addWidget(connectEmpty_, 0, Qt::AlignCenter);
  connect(connectEmpty_, &QPushButton::clicked, this, &AnalyzerScreen::openConnectAnalyzerSheet);
  body_->addWidget(emptyPage);

  // scrollingListPage() sets list_, which render() fills later. The margin of 96 at the bottom
  // lets the last card scroll clear of the floating button, which is 52 high and lies over the
  // list.
  body_->addWidget(scrollingListPage(list_, u"analyzerList"_s, {16, 16, 16, 96}, 12));
  column->addWidget(body_, 1);

  // This button is a child of the screen but in no layout, so that it can float over the pages.
  // Nothing positions it except placeAddButton(), which has to run whenever its text, the screen's
  // size or the layout direction changes.
  add_ = new QPushButton(this);
  add_->setObjectName(u"addAnalyzerButton"_s);
  add_->setAutoDefault(false);
  add_->setCursor(Qt::PointingHandCursor);
  add_->setIcon(materialIcon(u"add", Qt::white));
  add_->setIconSize(QSize(22, 22));
  add_->setFont(interfaceFont(15, QFont::Bold));
  add_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"_s.arg(
          styleSheetColor(kAnBlue), styleSheetColor(kAnBlue.darker(112))));
  connect(add_, &QPushButton::clicked, this, &AnalyzerScreen::openConnectAnalyzerSheet);
  add_->raise();

  // The bar title and the captions of both add buttons are set nowhere but in retranslate(), so
  // the bar, the buttons and the pages must all exist before this registration.
  followLanguage(this, [this] { retranslate(); });
  // loading_ starts out true, so the spinner page is the right one even in the time before this
  // first load begins.
  runAfterFirstFrame(this, [this] { fireAndForget(loadAnalyzers()); });
}

// Sets the fixed texts, then rebuilds the cards, whose words are chosen while they are built. The
// button is placed after its new text is set, because its width follows the text.
void AnalyzerScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  // The refresh button is not kept as a member but found by its object name. If the name given in
  // the constructor changes and this one does not, the tip is silently left unset.
  if (auto* refresh = findChild<QToolButton*>(u"analyzerRefreshButton"_s))
    LabAppBar::setActionTip(refresh, kAnRefresh.pick(code));
  connectEmpty_->setText(kAnConnect.pick(code));
  add_->setText(kAnAdd.pick(code));
  placeAddButton();
  render();
}

// Shows the spinner, waits for the server, then renders again whatever the outcome. After a
// failure analyzers_ is untouched, so earlier rows come back under the error message; when the
// very first load fails there are none, and the empty page with its connect button appears.
QCoro::Task<> AnalyzerScreen::loadAnalyzers() {
  // The screen can be destroyed during the wait, after which no member may be touched. The pointer
  // detects that, and the local copy of the repository keeps it alive until the call has ended.
  QPointer<AnalyzerScreen> self(this);
  const auto repository = repository_;
  loading_ = true;
  render();
  std::optional<std::vector<Json>> analyzers;
  std::exception_ptr failure;
  try {
    analyzers = co_await repository->loadAnalyzers();
  } catch (...) {
    // The exception is stored rather than handled here, so that the check on the screen comes
    // before anything is shown. Past this point exactly one of `analyzers` and `failure` is set.
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->loading_ = false;
  if (analyzers) {
    self->analyzers_ = std::move(*analyzers);
  } else {
    showErrorMessage(self, netErrorMessage(failure, isArabicUi()));
  }
  self->render();
}

// Loading comes before the empty test, otherwise a first load would show the empty page instead of
// the spinner. Cards are rebuilt only in the last case; a language change during a load needs no
// more, as the render() at its end builds them in the new language.
void AnalyzerScreen::render() {
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  if (analyzers_.empty()) {
    body_->setCurrentIndex(1);
    return;
  }
  clearLayout(list_);
  QWidget* page = list_->parentWidget();
  for (const Json& analyzer : analyzers_) list_->addWidget(buildAnalyzerCard(analyzer, page));
  // The stretch takes up the spare height, so a short list stays at the top instead of spreading
  // out. clearLayout() has to remove it with the cards, or each render would add another.
  list_->addStretch(1);
  body_->setCurrentIndex(2);
}

QWidget* AnalyzerScreen::buildAnalyzerCard(const Json& analyzer, QWidget* parent) {
  const bool arabic = isArabicUi();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 10);
  column->setSpacing(6);
  auto* top = new QHBoxLayout();
  top->setSpacing(10);
  auto* icon = new QLabel(content);
  // The size of 26 is in logical units; the screen's pixel ratio is passed along so that the icon
  // stays sharp on a scaled display.
  icon->setPixmap(materialIconPixmap(u"dns", kAnBarBlue, 26, devicePixelRatioF()));
  top->addWidget(icon, 0, Qt::AlignVCenter);
  auto* name = new QLabel(textOr(analyzer, "name"), content);
  name->setObjectName(u"analyzerName"_s);
  name->setFont(interfaceFont(16, QFont::Bold));
  alignToStart(name);
  top->addWidget(name, 1);
  const QColor statusColor = analyzerIsOnline(analyzer) ? kAnGreen : kAnRed;
  auto* status = new PillLabel(content);
  status->setObjectName(u"analyzerStatus"_s);
  status->setFont(interfaceFont(11, QFont::Bold));
  status->setColours(statusColor, withOpacity(statusColor, 0.12));
  status->setText(analyzerStatusText(analyzer));
  status->setProperty("badgeColor", statusColor);
  top->addWidget(status, 0, Qt::AlignVCenter);
  column->addLayout(top);
  auto* detail = new QLabel(analyzerDetailLine(analyzer, arabic), content);
  detail->setObjectName(u"analyzerDetail"_s);
  detail->setFont(interfaceFont(12));
  detail->setWordWrap(true);
  setTextColor(detail, kAnGrey);
  alignToStart(detail);
  column->addWidget(detail);
  auto* actionRow = new QHBoxLayout();
  actionRow->addStretch(1);
  auto* test = new QToolButton(content);
  test->setObjectName(u"testFrameButton"_s);
  test->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  test->setAutoRaise(true);
  test->setCursor(Qt::PointingHandCursor);
  test->setIcon(materialIcon(u"code", kAnBlue));
  test->setText(kAnTestFrame.pick(arabic));
  test->setFont(interfaceFont(13, QFont::Bold));
  test->setStyleSheet(
      u"QToolButton { color: %1; border: none; padding: 4px 8px; }"
      u"QToolButton:hover, QToolButton:focus { background: %2;"
      u" border-radius: 8px; }"_s.arg(styleSheetColor(kAnBlue),
                                      styleSheetColor(withOpacity(kAnBlue, 0.08))));
  // The click handler keeps the identifier and not the entry. `analyzer` refers into analyzers_,
  // which the next load replaces, so a captured reference could outlive its target.
  const qint64 id = labIdentifier(analyzer, "id");
  connect(test, &QToolButton::clicked, this, [this, id] { openAstmFrameSimulator(id); });
  actionRow->addWidget(test);
  column->addLayout(actionRow);

  auto* card = new AppCard(content, parent);
  card->setObjectName(u"analyzerCard"_s);
  card->setBorderRadius(CornerRadii::all(12));
  return card;
}

// The form gets a shared hold on the repository, so a save in progress does not depend on this
// screen. The signal is connected before the form opens, with the screen as context, so the
// connection ends with the screen.
void AnalyzerScreen::openConnectAnalyzerSheet() {
  auto* sheet = new ConnectAnalyzerSheet(repository_, isArabicUi());
  connect(sheet, &ConnectAnalyzerSheet::saved, this, [this] { fireAndForget(loadAnalyzers()); });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, sheet, options);
}

// As it is not dismissible, the dialog is left through its own Cancel button or after a successful
// post, and a stray click beside it does not lose an edited frame.
void AnalyzerScreen::openAstmFrameSimulator(qint64 analyzerId) {
  CentredDialog::open(this, new AstmFrameSimulator(repository_, analyzerId, isArabicUi()),
                      {.dismissible = false});
}

// The width is taken from the size hint, as the Arabic and English texts differ in length; the
// height of 52 matches the min-height in the style sheet. Raising it again keeps the button above
// the pages.
void AnalyzerScreen::placeAddButton() {
  placeFloatingButton(add_, QSize(add_->sizeHint().width(), 52));
  add_->raise();
}

void AnalyzerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddButton();
}

void AnalyzerScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The floating corner depends on the reading direction, and a switch between right-to-left and
  // left-to-right need not resize the screen, so resizeEvent() alone would leave the button on the
  // old side.
  if (event->type() == QEvent::LayoutDirectionChange) placeAddButton();
}

// --- connect form ------------------------------------------------------------

ConnectAnalyzerSheet::ConnectAnalyzerSheet(std::shared_ptr<LabApiRepository> repository,
                                           bool arabic, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), arabic_(arabic) {
  setObjectName(u"connectAnalyzerSheet"_s);
  // The language is fixed for the life of the form: the texts are picked once here and nothing
  // follows a later change. Children inherit this direction unless they set their own, as the
  // address and port fields do.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  auto* title = new QLabel(kAnFormTitle.pick(arabic), this);
  title->setObjectName(u"connectAnalyzerTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  setTextColor(title, kAnBarBlue);
  column->addWidget(title);

  name_ = anField(u"analyzerNameField"_s, {}, this);
  column->addLayout(anLabelled(kAnNameField.pick(arabic), name_, this));
  auto* pair = new QHBoxLayout();
  pair->setSpacing(12);
  model_ = anField(u"analyzerModelField"_s, {}, this);
  serial_ = anField(u"analyzerSerialField"_s, {}, this);
  pair->addLayout(anLabelled(kAnModelField.pick(arabic), model_, this), 1);
  pair->addLayout(anLabelled(kAnSerialField.pick(arabic), serial_, this), 1);
  column->addLayout(pair);
  auto* link = new QHBoxLayout();
  link->setSpacing(12);
  ip_ = anField(u"analyzerIpField"_s, u"192.168.1.150"_s, this);
  ip_->setLayoutDirection(Qt::LeftToRight);
  port_ = anField(u"analyzerPortField"_s, u"5000"_s, this);
  // This hint merely asks on-screen keyboards for digits. Letters can still be typed or pasted, so
  // the port reaches newAnalyzerBody() as free text.
  port_->setInputMethodHints(Qt::ImhDigitsOnly);
  port_->setLayoutDirection(Qt::LeftToRight);
  link->addLayout(anLabelled(kAnIpField.pick(arabic), ip_, this), 3);
  link->addLayout(anLabelled(kAnPortField.pick(arabic), port_, this), 2);
  column->addLayout(link);

  auto* switchRow = new QHBoxLayout();
  auto* switchTexts = new QVBoxLayout();
  switchTexts->setSpacing(2);
  auto* switchTitle = new QLabel(kAnSwitch.pick(arabic), this);
  switchTitle->setFont(interfaceFont(14, QFont::DemiBold));
  auto* switchSubtitle = new QLabel(kAnSwitchSubtitle.pick(arabic), this);
  switchSubtitle->setFont(interfaceFont(12));
  switchSubtitle->setWordWrap(true);
  setTextColor(switchSubtitle, kAnGrey);
  switchTexts->addWidget(switchTitle);
  switchTexts->addWidget(switchSubtitle);
  switchRow->addLayout(switchTexts, 1);
  bidirectional_ = new QCheckBox(this);
  bidirectional_->setObjectName(u"bidirectionalSwitch"_s);
  bidirectional_->setChecked(true);
  bidirectional_->setAccessibleName(kAnSwitch.pick(arabic));
  switchRow->addWidget(bidirectional_, 0, Qt::AlignVCenter);
  column->addLayout(switchRow);

  save_ = new SheetActionButton(u"save"_s, kAnSave.pick(arabic), kAnBlue, Qt::white, this);
  save_->setObjectName(u"initializeAnalyzerButton"_s);
  column->addWidget(save_);
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(saveAnalyzer()); });
}

void ConnectAnalyzerSheet::paintEvent(QPaintEvent*) {
  anPaintSurface(this, true);
}

// Checks the form, posts it, and on success announces the analyzer and closes. A second click
// during the wait ends at the busy test, so one form cannot post twice at once. On failure the
// busy state is lifted and the fields keep their text.
QCoro::Task<> ConnectAnalyzerSheet::saveAnalyzer() {
  if (busy_) co_return;
  // Trimming serves this test alone: a serial number of three spaces counts as missing, while the
  // texts go to newAnalyzerBody() just as they were typed.
  if (name_->text().trimmed().isEmpty() || serial_->text().trimmed().isEmpty()) {
    showMessage(this, AppMessage{kAnIncomplete.pick(arabic_), kAnOrange});
    co_return;
  }
  // The fields are read before the wait, so edits made while the request is under way do not
  // change what is sent.
  Json body = newAnalyzerBody(name_->text(), model_->text(), serial_->text(), ip_->text(),
                              port_->text(), bidirectional_->isChecked());
  QPointer<ConnectAnalyzerSheet> self(this);
  const auto repository = repository_;
  const bool arabic = arabic_;
  busy_ = true;
  save_->setBusy(true);
  std::exception_ptr failure;
  bool saved = false;
  try {
    co_await repository->saveAnalyzer(std::move(body));
    saved = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->busy_ = false;
  self->save_->setBusy(false);
  const BottomSheet* sheet = BottomSheet::of(self);
  // The form may have been closed during the wait and still exist. Its result is then dropped
  // without a message. A form that sits in no BottomSheet has a null pointer here and carries on.
  if (sheet && !sheet->isOpen()) co_return;
  if (!saved) {
    showErrorMessage(self, netErrorMessage(failure, arabic));
    co_return;
  }
  // Closing comes last because the form may go with its sheet; nothing touches `self` after it.
  showSuccessMessage(self, kAnSaved.pick(arabic));
  Q_EMIT self->saved();
  BottomSheet::closeWith(self);
}

// --- frame simulator ---------------------------------------------------------

AstmFrameSimulator::AstmFrameSimulator(std::shared_ptr<LabApiRepository> repository,
                                       qint64 analyzerId, bool arabic, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      analyzerId_(analyzerId),
      arabic_(arabic) {
  setObjectName(u"astmFrameSimulator"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(560);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(14);
  auto* title = new QLabel(kAnSimTitle.pick(arabic), this);
  title->setObjectName(u"astmSimulatorTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  frame_ = new QPlainTextEdit(this);
  frame_->setObjectName(u"astmFrameField"_s);
  frame_->setLayoutDirection(Qt::LeftToRight);
  frame_->setFont(figuresFont(12));
  frame_->setPlaceholderText(kAnSimHint.pick(arabic));
  // Without wrapping, every line on screen is one record, so a break that the user sees is a break
  // that is sent.
  frame_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The Tab key moves on to the buttons instead of putting a tab character into the frame.
  frame_->setTabChangesFocus(true);
  frame_->setPlainText(sampleAstmFrame());
  // Eight lines, scrolling beyond.
  frame_->setFixedHeight(8 * frame_->fontMetrics().lineSpacing() + 20);
  column->addWidget(frame_);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addStretch(1);
  cancel_ = labActionButton(u"astmCancelButton"_s, kAnGrey, false, this);
  cancel_->setText(kAnCancel.pick(arabic));
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  buttons->addWidget(cancel_);
  parse_ = new SheetActionButton(u"play_arrow"_s, kAnParse.pick(arabic), kAnBlue, Qt::white, this);
  parse_->setObjectName(u"parseFrameButton"_s);
  parse_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  parse_->setMinimumWidth(200);
  connect(parse_, &QPushButton::clicked, this, [this] { fireAndForget(sendAstmTestFrame()); });
  buttons->addWidget(parse_);
  column->addLayout(buttons);
}

void AstmFrameSimulator::paintEvent(QPaintEvent*) {
  anPaintSurface(this, false);
}

QCoro::Task<> AstmFrameSimulator::sendAstmTestFrame() {
  if (busy_) co_return;
  // The frame goes as typed, its lines ended by CR LF as ASTM records are
  // (the editor keeps no CR of its own); the server parses and judges it.
  QString frame = frame_->toPlainText().replace(u'\n', u"\r\n"_s);
  QPointer<AstmFrameSimulator> self(this);
  const auto repository = repository_;
  const qint64 analyzerId = analyzerId_;
  const bool arabic = arabic_;
  busy_ = true;
  // Cancel is the dialog's own way out, so it is disabled until the post has ended and enabled
  // again on success and failure alike.
  cancel_->setEnabled(false);
  parse_->setBusy(true);
  // The optional marks success, not its content: an empty text from the server still counts as an
  // answer and is shown as one.
  std::optional<QString> ingested;
  std::exception_ptr failure;
  try {
    ingested = co_await repository->sendAstmTestFrame(analyzerId, std::move(frame));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->busy_ = false;
  self->cancel_->setEnabled(true);
  self->parse_->setBusy(false);
  const CentredDialog* dialog = CentredDialog::of(self);
  // Both buttons are usable again by now, but a dialog that closed during the wait shows neither
  // the count nor an error.
  if (dialog && !dialog->isOpen()) co_return;
  if (!ingested) {
    showErrorMessage(self, netErrorMessage(failure, arabic));
    co_return;
  }
  showSuccessMessage(self, kAnIngested.pick(arabic).arg(*ingested));
  CentredDialog::closeWith(self);
}

}  // namespace hc
