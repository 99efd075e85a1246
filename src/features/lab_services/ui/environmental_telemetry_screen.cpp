/*
 * Lists environmental sensors as cards and sends new readings from a bottom sheet. On the screen
 * side, loadEnvironmentalSensors fills sensors_ and render turns it into keyed rows or picks the
 * busy or empty page. On the sheet side, TelemetryIngestSheet posts its field texts, closes itself
 * on success and then runs a callback, which the screen uses to load the list again. The button
 * that opens the sheet lies outside the layout, so a change of size, caption or layout direction
 * has to place it again. Both requests may outlast their widget and therefore hold weak pointers
 * to it.
 */
#include "features/lab_services/ui/environmental_telemetry_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/reagent_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QEvent>
#include <QGridLayout>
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
namespace colours = lab_services_colours;

namespace {

const QColor kTelemetryBar(0x00, 0x47, 0xAB);
const QColor kTelemetryRed(0xF4, 0x43, 0x36);

const Bilingual kTelemetryTitle{u"الرقابة البيئية وحساسات التبريد IoT"_s,
                                u"IoT Cold-Chain & Environmental Telemetry"_s};
const Bilingual kTelemetryRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kNoSensors{u"لا توجد حساسات بيئية مسجلة."_s,
                           u"No IoT environmental telemetry logged."_s};
const Bilingual kLogTelemetry{u"تسجيل بث بيئي"_s, u"Log Telemetry Point"_s};
const Bilingual kSensorUid{u"المعرّف: "_s, u"UID: "_s};
const Bilingual kSensorTime{u" • الوقت: "_s, u" • Time: "_s};
const Bilingual kOptimal{u"مثالي"_s, u"OPTIMAL"_s};
const Bilingual kBreach{u"تم رصد تجاوز"_s, u"BREACH DETECTED"_s};
const Bilingual kIngestTitle{u"محاكاة بث قراءة حساس بيئي IoT"_s,
                             u"Ingest Environmental IoT Telemetry"_s};
const Bilingual kIngestAction{u"بث القراءة الآن"_s, u"INGEST TELEMETRY"_s};

// The round badge of a sensor: the thermometer on its colour at 15 %.
QPixmap sensorBadge(const QColor& colour, qreal ratio) {
  constexpr int kSize = 44;
  // At ratio 1.5 the pixmap holds 66 x 66 device pixels, while the drawing below still counts in
  // 44 logical units. It has to be filled with transparent first, because a new pixmap starts with
  // undefined content and the circle leaves the corners uncovered.
  QPixmap picture(QSize(kSize, kSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(colour, 0.15));
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  // A margin of 10 on each side of the 24-unit icon makes up the 44 units of the badge.
  painter.drawPixmap(QPointF(10, 10), materialIconPixmap(u"thermostat", colour, 24, ratio));
  return picture;
}

QLineEdit* ingestField(const QString& name, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(name);
  field->setMinimumHeight(42);
  return field;
}

QLabel* ingestLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  return label;
}

}  // namespace

// The stack has no error page: after a failed load render falls back on the sensors held before
// or, if there are none, on the empty page. body_, rows_, emptyText_ and logButton_ must be set
// before followLanguage gets its callback, which uses them all.
EnvironmentalTelemetryScreen::EnvironmentalTelemetryScreen(
    std::shared_ptr<ReagentRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"environmentalTelemetryScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"telemetry"_s, kTelemetryBar, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this,
          [this] { fireAndForget(loadEnvironmentalSensors()); });
  column->addWidget(bar_->bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"telemetryLoading"_s, kTelemetryBar, body_);
  body_->addWidget(loadingPage_);
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"sensorList"_s);
  // The bottom padding is the usual 16, the height of the floating button and another 16, so the
  // last card can be scrolled clear of the button.
  list_->setPadding(QMargins(16, 12, 16, 16 + kLabServicesFloatingHeight + 16));
  list_->setSpacing(8);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        const EnvironmentalSensor& s = row.sensor;
        // Temperature and time go in as the texts the card shows, so two values that are written
        // alike give the same print. The breach flag counts as 0 or 1, and the language is
        // included because the captions depend on it. The separator 0x1F keeps neighbouring values
        // from running together.
        const QString print = QStringList{QString::number(s.id),
                                          s.sensorIdentifier,
                                          s.sensorLocation,
                                          sensorTemperatureText(s),
                                          sensorTimeText(s),
                                          QString::number(s.isThresholdBreached),
                                          row.arabic ? u"ar"_s : u"en"_s}
                                  .join(u'\x1f');
        static_cast<CardSlot*>(slot)->show(qHash(print), [this, &row] { return buildCard(row); });
      });
  listPage_ = lazyListPage(list_, u"sensorListPage"_s);
  body_->addWidget(listPage_);
  auto* empty = new EmptyStatePage(u"telemetryEmpty"_s, u"telemetryEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"sensors", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // The button is added to no layout and floats over the pages. It is made after body_, and Qt
  // stacks a later sibling above an earlier one.
  logButton_ =
      makeLabServicesFloatingButton(u"logTelemetryButton"_s, u"add"_s, colours::blue, this);
  connect(logButton_, &QPushButton::clicked, this, &EnvironmentalTelemetryScreen::openIngestSheet);

  // refresh is captured because it is a local of the constructor. Unlike the other texts, those of
  // the cards are not set here but follow from render, which stamps each row with the current
  // language.
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kTelemetryRefresh.pick(code));
    refresh->setAccessibleName(kTelemetryRefresh.pick(code));
    bar_->title->setText(kTelemetryTitle.pick(code));
    emptyText_->setText(kNoSensors.pick(code));
    logButton_->setText(kLogTelemetry.pick(code));
    // Comes after setText, because the new caption changes the width that the button asks for.
    placeLogButton();
    render();
  });
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadEnvironmentalSensors());
  });
}

// Kept out of the header because destroying bar_ needs the full definition of LabServicesBar,
// which is included here.
EnvironmentalTelemetryScreen::~EnvironmentalTelemetryScreen() = default;

// While loading_ is set the busy page replaces the list, on a refresh as well, and the model keeps
// its rows untouched. Otherwise the rows are built afresh from sensors_, so the result depends
// only on the fields and the current language.
void EnvironmentalTelemetryScreen::render() {
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const EnvironmentalSensor& sensor : sensors_) {
    const QString id = QString::number(sensor.id);
    // Row keys must differ even if the reply repeats an id: the first sensor with id 4 gets the
    // key "4", the next "4#1" and the one after it "4#2".
    const int repeat = seen[id]++;
    rows.push_back({sensor, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Has to be read before `rows` is moved into the model.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

QWidget* EnvironmentalTelemetryScreen::buildCard(const Row& row) {
  const EnvironmentalSensor& s = row.sensor;
  const bool arabic = row.arabic;
  // This one colour runs through the badge, the temperature, the verdict and the border, so the
  // four cannot disagree about the state.
  const QColor colour = s.isThresholdBreached ? kTelemetryRed : colours::green;
  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(14, 12, 16, 12);
  line->setSpacing(12);
  auto* badge = new QLabel(content);
  badge->setPixmap(sensorBadge(colour, devicePixelRatioF()));
  line->addWidget(badge, 0, Qt::AlignVCenter);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(2);
  auto* location = new QLabel(s.sensorLocation, content);
  location->setObjectName(u"sensorLocation"_s);
  location->setWordWrap(true);
  location->setFont(interfaceFont(15, QFont::Bold));
  middle->addWidget(location);
  auto* detail = new QLabel(
      kSensorUid.pick(arabic) + s.sensorIdentifier + kSensorTime.pick(arabic) + sensorTimeText(s),
      content);
  detail->setObjectName(u"sensorDetail"_s);
  detail->setWordWrap(true);
  applyTextStyle(detail, TextRole::bodyMedium, ColorRole::subdued);
  middle->addWidget(detail);
  line->addLayout(middle, 1);
  auto* trailing = new QVBoxLayout;
  trailing->setSpacing(2);
  auto* temperature = new QLabel(sensorTemperatureText(s), content);
  temperature->setObjectName(u"sensorTemperature"_s);
  temperature->setFont(figuresFont(17, QFont::Bold));
  temperature->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colour)));
  trailing->addWidget(temperature, 0, Qt::AlignRight);
  auto* verdict =
      new QLabel(s.isThresholdBreached ? kBreach.pick(arabic) : kOptimal.pick(arabic), content);
  verdict->setObjectName(u"sensorVerdict"_s);
  verdict->setFont(interfaceFont(11, QFont::Bold));
  verdict->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colour)));
  trailing->addWidget(verdict, 0, Qt::AlignRight);
  line->addLayout(trailing);
  auto* card = new AppCard(content);
  // The object name tells the state too: a lookup of "sensorCard" by its exact name finds only the
  // cards without a breach.
  card->setObjectName(s.isThresholdBreached ? u"sensorCardBreached"_s : u"sensorCard"_s);
  // A breach gets the border in full red, while the others have theirs in green at 40 %, so a
  // breached card stands out in a long list.
  card->setBorder(s.isThresholdBreached ? colour : withOpacity(colour, 0.4), 1.5);
  return card;
}

// Shows the busy page, waits for the sensors and renders again. Callers start it without waiting
// for the result, so a failed fetch has to be caught here.
QCoro::Task<> EnvironmentalTelemetryScreen::loadEnvironmentalSensors() {
  QPointer<EnvironmentalTelemetryScreen> self(this);
  std::shared_ptr<ReagentRepository> repository = repository_;
  loading_ = true;
  render();
  std::vector<EnvironmentalSensor> loaded;
  // Tells an empty reply from a failure, since `loaded` is empty in both cases: a successful load
  // with no sensors clears the list, a failed one leaves it.
  bool ok = false;
  try {
    loaded = co_await repository->fetchEnvironmentalSensors();
    ok = true;
  } catch (...) {
    // A failed load says nothing and keeps the list held before.
  }
  // The screen may have been destroyed during the wait, so no member may be used before this line.
  if (!self) co_return;
  if (ok) sensors_ = std::move(loaded);
  // Cleared after a failure as well; otherwise render would stay on the busy page.
  loading_ = false;
  render();
}

// The sheet keeps the callback and runs it after a request, when the screen may no longer exist.
// It therefore holds a QPointer and tests it before starting the load.
void EnvironmentalTelemetryScreen::openIngestSheet() {
  const QPointer<EnvironmentalTelemetryScreen> self(this);
  openTelemetryIngestSheet(this, repository_, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadEnvironmentalSensors());
  });
}

// The width is asked for each time because it follows the caption in the current language. The
// height is the same constant that the bottom padding of the list counts on.
void EnvironmentalTelemetryScreen::placeLogButton() {
  placeFloatingButton(logButton_,
                      QSize(logButton_->sizeHint().width(), kLabServicesFloatingHeight));
}

void EnvironmentalTelemetryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the button, so it has to be moved by hand whenever the screen changes size.
  placeLogButton();
}

void EnvironmentalTelemetryScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A switch between left-to-right and right-to-left need not change the size of the screen, so
  // resizeEvent cannot be relied on for it.
  if (event->type() == QEvent::LayoutDirectionChange) placeLogButton();
}

// --- the ingest sheet ---------------------------------------------------------------

TelemetryIngestSheet::TelemetryIngestSheet(std::shared_ptr<ReagentRepository> repository,
                                           bool arabic, std::function<void()> ingested,
                                           QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      arabic_(arabic),
      ingested_(std::move(ingested)) {
  setObjectName(u"telemetryIngestSheet"_s);
  // The direction is set once from the language passed in. The grid below follows it: in a
  // right-to-left layout column 0, the temperature, stands on the right.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(8);
  auto* title = new QLabel(kIngestTitle.pick(arabic), this);
  title->setObjectName(u"ingestTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(ingestLabel(u"Sensor UID"_s, this));
  identifier_ = ingestField(u"ingestIdentifier"_s, u"SENSOR-FRIDGE-01"_s, this);
  column->addWidget(identifier_);
  column->addWidget(ingestLabel(u"Sensor Location"_s, this));
  location_ = ingestField(u"ingestLocation"_s, u"Blood Bank Refrigerator #1"_s, this);
  column->addWidget(location_);
  auto* pair = new QGridLayout;
  pair->setHorizontalSpacing(12);
  pair->setVerticalSpacing(4);
  temperature_ = ingestField(u"ingestTemperature"_s, u"4.2"_s, this);
  // The hint only asks an on-screen keyboard for number keys. It does not check what is typed, so
  // telemetryBody is given the text as it stands.
  temperature_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  humidity_ = ingestField(u"ingestHumidity"_s, u"45.0"_s, this);
  humidity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  pair->addWidget(ingestLabel(u"Temperature (°C)"_s, this), 0, 0);
  pair->addWidget(ingestLabel(u"Humidity (%)"_s, this), 0, 1);
  pair->addWidget(temperature_, 1, 0);
  pair->addWidget(humidity_, 1, 1);
  column->addLayout(pair);
  send_ = new SheetActionButton(u"sensors"_s, kIngestAction.pick(arabic), colours::blue, Qt::white,
                                this);
  send_->setObjectName(u"ingestTelemetryButton"_s);
  connect(send_, &QPushButton::clicked, this, &TelemetryIngestSheet::ingest);
  column->addSpacing(6);
  column->addWidget(send_);
}

// sending_ turns away a second press while a request runs. It is reset only after a failure, when
// the sheet stays open for another try; after a success the sheet closes with it still set.
void TelemetryIngestSheet::ingest() {
  if (sending_) return;
  sending_ = true;
  send_->setBusy(true);
  // The body is built from the fields at the moment of the press, so edits made during the request
  // do not reach it.
  Json body = telemetryBody(identifier_->text(), location_->text(), temperature_->text(),
                            humidity_->text());
  // The coroutine owns the body and a share of the repository, so the request can run to its end
  // even if the sheet is closed and destroyed meanwhile.
  launch([self = QPointer<TelemetryIngestSheet>(this), repository = repository_,
          body = std::move(body), arabic = arabic_]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await repository->ingestEnvironmentalTelemetry(body);
    } catch (...) {
      failure = std::current_exception();
    }
    // If the sheet was closed during the request, neither the error message nor the callback runs,
    // whatever the outcome.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->sending_ = false;
      self->send_->setBusy(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // The callback is copied out first, because closing may destroy the sheet and ingested_ with
    // it. It runs after the close, so the list behind is loaded again once the sheet has been
    // dismissed. An empty std::function is skipped, as calling one throws.
    std::function<void()> ingested = self->ingested_;
    BottomSheet::closeWith(self);
    if (ingested) ingested();
  });
}

// A widget that sits in no BottomSheet counts as shown. Inside one, isOpen decides, because the
// widget can still exist after its sheet was closed. The const_cast is there because `of` takes a
// pointer to a non-const widget.
bool TelemetryIngestSheet::stillShown() const {
  BottomSheet* sheet = BottomSheet::of(const_cast<TelemetryIngestSheet*>(this));
  return !sheet || sheet->isOpen();
}

void TelemetryIngestSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// `ingested` may be left empty by a caller that has nothing to do after a success.
void openTelemetryIngestSheet(QWidget* context, std::shared_ptr<ReagentRepository> repository,
                              bool arabic, std::function<void()> ingested) {
  SheetOptions options;
  // The sheet's own background is left out because TelemetryIngestSheet draws its surface itself
  // in paintEvent.
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context,
                    new TelemetryIngestSheet(std::move(repository), arabic, std::move(ingested)),
                    options);
}

}  // namespace hc
