/*
 * Shows the occupied beds of a shared board as a list of cards and opens the scanner or the vitals
 * sheet for one of them. Data runs one way: reloadBoard() asks the board to load, the board
 * signals stateChanged, render() filters its beds into the row model, and the list calls
 * bindCard() for a row, which gets its card from bedCard(). A language change goes through
 * retranslate(), which also rebinds the rows, since their texts differ while the beds do not. The
 * card buttons carry their own copy of the bed to openScanner() and openVitals().
 */
#include "features/inpatient/ui/nursing_station_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bedside_vitals_sheet.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kStationTitle{u"محطة التمريض"_s, u"Nursing Station"_s};
const Bilingual kStationEmpty{u"لا توجد أسرة مشغولة في الجناح."_s,
                              u"No occupied beds in the ward."_s};
const Bilingual kStationVitals{u"العلامات الحيوية"_s, u"VITALS"_s};
const Bilingual kStationRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kStationMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kStationScanner{u"ماسح صرف الدواء"_s, u"Medication scanner"_s};
const Bilingual kStationNoAdmission{u"لا يوجد تنويم نشط لهذا السرير"_s,
                                    u"This bed has no active admission"_s};

QToolButton* stationBarButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, currentTheme().components.appBarActionIcon));
  button->setIconSize(QSize(22, 22));
  return button;
}

// Used for both the card line and the scanner route, so the terminal is opened with the same name
// the nurse saw on the card.
QString stationPatientName(const Bed& bed) {
  return bed.activePatientName.value_or(u"Unknown"_s);
}

}  // namespace

NursingStationScreen::NursingStationScreen(Router& router, IpdNotifier& board, QWidget* parent)
    : QWidget(parent), router_(&router), board_(board) {
  setObjectName(u"nursingStationScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"nursingStationBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  barRow->setSpacing(6);
  menu_ = stationBarButton(u"drawerButton"_s, u"menu"_s, bar);
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Hidden until the first frame has passed, when the screen looks for an enclosing shell; without
  // one there is no drawer to open.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"nursingStationTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = stationBarButton(u"nursingStationRefresh"_s, u"refresh"_s, bar);
  connect(refresh_, &QToolButton::clicked, this, [this] { fireAndForget(reloadBoard()); });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  content_ = new QStackedWidget(this);
  loading_ = new QWidget(content_);
  loading_->setObjectName(u"nursingStationLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  content_->addWidget(loading_);
  auto* empty =
      new EmptyStatePage(u"nursingStationEmpty"_s, u"nursingStationEmptyText"_s, 0, content_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"bed", theme.colors.subdued, 72, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  empty_ = empty;
  content_->addWidget(empty_);
  // Rows are keyed by bed id, not by position, since the filter in render() shifts positions as
  // beds are taken or freed.
  beds_ = new RowListModel<Bed>([](const Bed& bed) { return QString::number(bed.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"nursingStationList"_s);
  list_->setPadding({16, 16, 16, 16});
  list_->setSpacing(12);
  list_->setModel(
      beds_, [] { return new CardSlot; },
      [this](QWidget* row, int index) { bindCard(row, index); });
  listPage_ = lazyListPage(list_, u"nursingStationScroll"_s);
  content_->addWidget(listPage_);
  column->addWidget(content_, 1);

  connect(&board_, &IpdNotifier::stateChanged, this, &NursingStationScreen::render);
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    fireAndForget(reloadBoard());
  });
}

NursingStationScreen::~NursingStationScreen() = default;

void NursingStationScreen::retranslate() {
  // Must be set before render(), because the cards bound from here on read language_ for both
  // their texts and their stamp.
  language_ = currentLanguageCode();
  title_->setText(kStationTitle.pick(language_));
  refresh_->setToolTip(kStationRefresh.pick(language_));
  refresh_->setAccessibleName(kStationRefresh.pick(language_));
  menu_->setToolTip(kStationMenu.pick(language_));
  emptyText_->setText(kStationEmpty.pick(language_));
  render();
  // The beds are the same after a language change, so the rows are bound again explicitly; the new
  // language gives each a new stamp.
  list_->rebindAll();
}

QCoro::Task<> NursingStationScreen::reloadBoard() {
  // The board outlives the screen; nothing here touches the screen after the wait.
  IpdNotifier& board = board_;
  co_await board.loadHospitalStats();
}

void NursingStationScreen::render() {
  const IpdBoardState& state = board_.state();
  std::vector<Bed> occupied;
  for (const Bed& bed : state.beds)
    if (bed.status == BedOccupancyStatus::occupied) occupied.push_back(bed);
  // The ring needs both a running load and a board without beds. With 20 beds known and 3
  // occupied, a reload leaves the list in place; with none occupied it leaves the empty page. No
  // beds and no load running also gives the empty page.
  if (state.isLoading && state.beds.empty()) {
    content_->setCurrentWidget(loading_);
  } else if (occupied.empty()) {
    content_->setCurrentWidget(empty_);
  } else {
    content_->setCurrentWidget(listPage_);
  }
  // Moved last, since the page choice above still reads the vector. The rows are replaced even
  // when another page is shown, so a freed bed does not stay behind in the model.
  beds_->setRows(std::move(occupied));
}

void NursingStationScreen::bindCard(QWidget* row, int index) {
  const Bed& bed = beds_->at(index);
  // The stamp covers the bed's JSON and the language. If bedCard() ever shows a value that
  // bedToJson() does not write, that value must be added here, or a change in it would leave the
  // stamp as it was.
  const std::size_t stamp = qHash(QString::fromStdString(bedToJson(bed).dump()) + u'|' + language_);
  // The builder holds `bed` by reference, so it may run only within this call.
  static_cast<CardSlot*>(row)->show(stamp, [this, &bed] { return bedCard(bed); });
}

QWidget* NursingStationScreen::bedCard(const Bed& bed) {
  const Theme& theme = currentTheme();
  auto* inner = new QWidget;
  auto* line = new QHBoxLayout(inner);
  line->setContentsMargins(14, 12, 14, 12);
  line->setSpacing(12);
  auto* badge = new QLabel(inner);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  badge->setPixmap(materialIconPixmap(u"bed", theme.colors.primary, 24, devicePixelRatioF()));
  badge->setStyleSheet(u"background: %1; border-radius: 22px;"_s.arg(
      styleSheetColor(withOpacity(theme.colors.primary, 0.12))));
  line->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title =
      new QLabel(u"Bed "_s + isolated(bed.bedNumber) + u" — "_s + isolated(bed.wardName), inner);
  title->setObjectName(u"stationCardTitle"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  // Plain text keeps a ward name with markup characters from being read as rich text, which QLabel
  // would otherwise detect by itself; the patient and floor lines do the same.
  title->setTextFormat(Qt::PlainText);
  texts->addWidget(title);
  auto* patient = new QLabel(u"Patient: "_s + isolated(stationPatientName(bed)), inner);
  patient->setObjectName(u"stationCardPatient"_s);
  patient->setTextFormat(Qt::PlainText);
  applyTextStyle(patient, TextRole::bodyMedium, ColorRole::onSurface);
  texts->addWidget(patient);
  auto* floor = new QLabel(u"Floor: "_s + isolated(bed.floor), inner);
  floor->setObjectName(u"stationCardFloor"_s);
  floor->setTextFormat(Qt::PlainText);
  applyTextStyle(floor, TextRole::bodyMedium, ColorRole::subdued);
  texts->addWidget(floor);
  line->addLayout(texts, 1);

  auto* scanner = new QToolButton(inner);
  scanner->setObjectName(u"stationScanner"_s);
  scanner->setAutoRaise(true);
  scanner->setCursor(Qt::PointingHandCursor);
  scanner->setIcon(materialIcon(u"qr_code_scanner", theme.colors.primary));
  scanner->setIconSize(QSize(26, 26));
  scanner->setEnabled(bed.activeAdmissionId.has_value());
  // The tooltip of a disabled button gives the reason, while the accessible name goes on naming
  // the action.
  scanner->setToolTip(
      (bed.activeAdmissionId ? kStationScanner : kStationNoAdmission).pick(language_));
  scanner->setAccessibleName(kStationScanner.pick(language_));
  // The bed is copied into the handler, since the click can come after a reload has replaced the
  // model's rows.
  connect(scanner, &QToolButton::clicked, this, [this, bed] { openScanner(bed); });
  line->addWidget(scanner, 0, Qt::AlignVCenter);
  auto* vitals = new TintedButton(successMessageColor(), inner);
  vitals->setObjectName(u"stationVitals"_s);
  vitals->setIcon(materialIcon(u"monitor_heart", Qt::white));
  vitals->setText(kStationVitals.pick(language_));
  vitals->setFont(interfaceFont(13, QFont::Bold));
  connect(vitals, &QPushButton::clicked, this, [this, bed] { openVitals(bed); });
  line->addWidget(vitals, 0, Qt::AlignVCenter);

  auto* card = new AppCard(inner);
  card->setObjectName(u"stationCard"_s);
  card->setProperty("bedId", bed.id);
  return card;
}

void NursingStationScreen::openScanner(const Bed& bed) {
  // The disabled button already covers a missing admission, but this method is public and can be
  // called directly; router_ turns null if the router is destroyed first. Admission 57 without a
  // patient name gives "/hospital/nursing-terminal/57/Unknown".
  if (!bed.activeAdmissionId || !router_) return;
  router_->push(u"/hospital/nursing-terminal/"_s +
                pathSegment(QString::number(*bed.activeAdmissionId)) + u'/' +
                pathSegment(stationPatientName(bed)));
}

void NursingStationScreen::openVitals(const Bed& bed) {
  if (!vitalsPatientNumber(bed)) {
    showErrorMessage(this, vitalsNoPatientText().pick(language_));
    return;
  }
  openBedsideVitalsSheet(this, board_, bed);
}

}  // namespace hc
