/*
 * Builds a fixed frame once (app bar, band with two deploy buttons, a stack of three pages) and
 * from then on lets the notifier's state decide what the stack shows. Loads are started after the
 * first frame and by pulling the list; their result is not read from the awaited call but arrives
 * through stateChanged, which runs render. That method picks the spinner, the empty text or the
 * grid, and rebuilds the cards only when the list differs from the one in shown_. The grid has no
 * layout, so placeCards sets each card's geometry by hand, after a rebuild and whenever the width
 * may have changed.
 */
#include "features/partners/ui/deployed_network_screen.h"

#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/turnkey_texts.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/turnkey_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kNetworkNavy(0x07, 0x1B, 0x36);
const QColor kNetworkNavyLight(0x0A, 0x25, 0x4A);
const QColor kNetworkGreen(0x16, 0xC6, 0x0C);
const QColor kNetworkBlue(0x00, 0x88, 0xFE);
const QColor kNetworkRed(0xD6, 0x3B, 0x3B);
const QColor kNetworkAmber(0xFF, 0xC1, 0x07);
// Serves both as the margin around the grid and as the space between cards, so the sums in
// placeCards count it in both roles.
constexpr int kNetworkGap = 16;

QString networkText(const AppText& text) {
  return appLocalizations().text(text);
}

// The band under the app bar: navy to a lighter navy, start to end.
class NetworkBand : public QWidget {
 public:
  explicit NetworkBand(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, kNetworkNavy);
    gradient.setColorAt(1, kNetworkNavyLight);
    painter.fillRect(rect(), gradient);
  }
};

// The facility's round badge: the type's icon on a tint of its colour.
QWidget* facilityBadge(bool hospital, QWidget* parent) {
  const QColor colour = hospital ? kNetworkBlue : kNetworkGreen;
  return new RoundIconBadge(hospital ? u"local_hospital"_s : u"medical_services"_s, colour,
                            withOpacity(colour, 0.1), 48, 24, parent);
}

QPushButton* networkDeployButton(const QString& objectName, const QString& icon,
                                 const QString& text, const QColor& colour, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setIconSize(QSize(20, 20));
  button->setFont(interfaceFont(14, QFont::Bold));
  button->setMinimumHeight(46);
  // QColor::name() gives "#rrggbb" ("#16c60c" for the clinic button) and leaves out any alpha, so
  // the colour passed in has to be opaque.
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 12px; padding: 8px 12px; }"_s.arg(colour.name()));
  return button;
}

}  // namespace

QString centralWebDomain(const AppSettings& settings) {
  const QString address = settings.centralWebUrl.trimmed();
  const QUrl url(address);
  if (!url.host().isEmpty()) return url.host();
  // QUrl takes text without a scheme for a relative path and reports no host, so the text itself
  // is used here: "a.b//" becomes "a.b", and a blank setting gives an empty string.
  QString domain = address;
  while (domain.endsWith(u'/')) domain.chop(1);
  return domain;
}

// The constructor dereferences the notifier directly, so it must be alive at this point. The
// handlers set up below run later and test the QPointers first, because the router or the notifier
// may be gone by then.
DeployedNetworkScreen::DeployedNetworkScreen(Router& router, TurnkeyNotifier* notifier,
                                             QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &turnkeyProvider().watch(this)) {
  setObjectName(u"deployedNetworkScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const auto [bar, barRow] = makeColouredAppBar(u"networkAppBar"_s, kNetworkNavy, this);
  // Asked once, at construction: a screen built with nothing beneath it on the router gets no back
  // button.
  if (router.canPop()) {
    auto* back = new QToolButton(bar);
    back->setObjectName(u"backButton"_s);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // In Arabic the bar runs from right to left and the way back points right, hence the forward
    // arrow.
    back->setIcon(materialIcon(isArabicUi() ? u"arrow_forward" : u"arrow_back", Qt::white));
    back->setIconSize(QSize(24, 24));
    connect(back, &QToolButton::clicked, this, [this] {
      if (router_) router_->pop();
    });
    barRow->addWidget(back);
  }
  QLabel* title = makeAppBarTitle(u"networkTitle"_s, bar);
  title->setText(networkText(texts::networkTitle));
  barRow->addWidget(title, 1);
  column->addWidget(bar);

  auto* band = new NetworkBand(this);
  band->setObjectName(u"networkBand"_s);
  auto* buttons = new QHBoxLayout(band);
  buttons->setContentsMargins(16, 14, 16, 16);
  buttons->setSpacing(12);
  QPushButton* clinic =
      networkDeployButton(u"deployClinicButton"_s, u"medical_services"_s,
                          networkText(texts::networkDeployClinic), kNetworkGreen, band);
  QPushButton* hospital =
      networkDeployButton(u"deployHospitalButton"_s, u"local_hospital"_s,
                          networkText(texts::networkDeployHospital), kNetworkBlue, band);
  connect(clinic, &QPushButton::clicked, this, [this] {
    if (router_) router_->push(u"/b2b/deploy/clinic"_s);
  });
  connect(hospital, &QPushButton::clicked, this, [this] {
    if (router_) router_->push(u"/b2b/deploy/hospital"_s);
  });
  buttons->addWidget(clinic, 1);
  buttons->addWidget(hospital, 1);
  column->addWidget(band);

  // The order in which the pages are added matters: spinner 0, empty text 1, list 2. The list page
  // is not kept in a member, so render selects it by the number 2; a page inserted before it would
  // break that.
  body_ = new QStackedWidget(this);
  spinnerPage_ = new QWidget(body_);
  spinnerPage_->setObjectName(u"networkLoading"_s);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
  spinnerLayout->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, spinnerPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(spinnerPage_);

  empty_ = new QLabel(networkText(texts::networkEmpty), body_);
  empty_->setObjectName(u"networkEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, TextRole::bodyLarge, ColorRole::subdued);
  body_->addWidget(empty_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"networkScroll"_s);
  // The grid takes the viewport's width, while the minimum height set in placeCards is what makes
  // it taller than the viewport and so lets it scroll.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Cards are placed by the grid's own width, which can change without the screen being resized,
  // for example when the vertical scroll bar appears; hence a callback here besides resizeEvent.
  grid_ = new ResizeCallbackWidget([this] { placeCards(); });
  grid_->setObjectName(u"networkGrid"_s);
  scroll->setWidget(grid_);
  auto* pull = new PullToRefresh(
      scroll,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadNetwork();
      },
      body_);
  pull->setShortcutScope(this);
  body_->addWidget(pull);
  column->addWidget(body_, 1);

  // Connected before the first render, which draws whatever state the notifier already holds;
  // later states come through the signal.
  connect(notifier_, &TurnkeyNotifier::stateChanged, this, &DeployedNetworkScreen::render);
  render(notifier_->state());
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadNetwork());
  });
}

// The limit applies to the screen's width, not the grid's, and exactly 800 still gives one column.
// cardRatio tests the same limit, and the two have to change together.
int DeployedNetworkScreen::columnCount() const {
  return width() > 800 ? 2 : 1;
}

double DeployedNetworkScreen::cardRatio() const {
  return width() > 800 ? 3.0 : 2.5;
}

// Column count and card ratio depend on this widget's width, so they are applied again here. The
// grid may still have its old width at this moment; its own callback then places the cards once
// more.
void DeployedNetworkScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCards();
}

// While loading, only the page changes: the cards and shown_ stay as they are, so a reload that
// brings back an equal list just returns to the grid without building anything.
void DeployedNetworkScreen::render(const TurnkeyState& state) {
  if (state.isLoading) {
    body_->setCurrentWidget(spinnerPage_);
    return;
  }
  // The test for cards is needed because shown_ starts out empty: a first state with an empty list
  // would compare equal and show a bare grid instead of the empty text.
  if (state.network == shown_ && !cards_.empty()) {
    body_->setCurrentIndex(2);
    return;
  }
  // Deletion is deferred because a card may still be inside its own event handler when the state
  // changes. Clearing cards_ at once keeps placeCards away from the cards that are waiting to go.
  for (AppCard* card : cards_) card->deleteLater();
  cards_.clear();
  shown_ = state.network;
  if (shown_.empty()) {
    body_->setCurrentWidget(empty_);
    return;
  }
  for (const ManagedFacility& facility : shown_) {
    AppCard* card = buildCard(facility);
    card->setParent(grid_);
    // A child given to a parent that is already visible stays hidden until it is shown explicitly.
    card->show();
    cards_.push_back(card);
  }
  body_->setCurrentIndex(2);
  placeCards();
}

// Lays the cards out row by row. With screen and grid both 1000 wide there are two columns: 1000 -
// 32 leaves 968, a card is (968 - 16) / 2 = 476 wide and 476 / 3 = 158 high, and the third card
// (row 1, column 0) stands at y = 16 + 174 = 190.
void DeployedNetworkScreen::placeCards() {
  if (cards_.empty()) return;
  const int columns = columnCount();
  const int available = grid_->width() - 2 * kNetworkGap;
  // A grid not yet laid out can be narrower than its margins, which makes the available width
  // negative; the lower bound keeps the card size from following it.
  const int cardWidth = std::max(1, (available - kNetworkGap * (columns - 1)) / columns);
  const int cardHeight = static_cast<int>(cardWidth / cardRatio());
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int row = static_cast<int>(i) / columns;
    const int col = static_cast<int>(i) % columns;
    // Without a layout nothing mirrors the grid, so right to left is worked out here: at width
    // 1000 the first column starts at 1000 - 16 - 476 = 508 and the second at 16.
    const int x = layoutDirection() == Qt::RightToLeft
                      ? grid_->width() - kNetworkGap - (col + 1) * cardWidth - col * kNetworkGap
                      : kNetworkGap + col * (cardWidth + kNetworkGap);
    cards_[i]->setGeometry(x, kNetworkGap + row * (cardHeight + kNetworkGap), cardWidth,
                           cardHeight);
  }
  // Rounds up, so a partly filled last row counts: five cards in two columns make (5 + 1) / 2 = 3
  // rows, and with cards 158 high the grid needs 16 + 3 * 174 = 538.
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  grid_->setMinimumHeight(kNetworkGap + rows * (cardHeight + kNetworkGap));
}

// Returns a card without a parent or a position; render attaches it to the grid and placeCards
// gives it its geometry.
AppCard* DeployedNetworkScreen::buildCard(const ManagedFacility& facility) {
  const Theme& theme = currentTheme();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  row->addWidget(facilityBadge(facility.isHospital(), content), 0, Qt::AlignVCenter);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(3);
  lines->addStretch(1);
  auto* name = new QLabel(facility.name, content);
  name->setObjectName(u"facilityName"_s);
  name->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(name, theme.colors.onSurface);
  lines->addWidget(name);
  // The address reads left to right in both languages.
  auto* address = new QLabel(
      u"\u2066"_s + facility.subdomain + u'.' + centralWebDomain(appSettings()) + u"\u2069"_s,
      content);
  address->setObjectName(u"facilityAddress"_s);
  address->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(address, kNetworkBlue);
  lines->addWidget(address);
  // U+2066 and U+2069 open and close a left-to-right isolate, which keeps a leading "+" and groups
  // of digits in order inside an Arabic layout.
  auto* phone = new QLabel(u"\u2066"_s + facility.phone + u"\u2069"_s, content);
  phone->setObjectName(u"facilityPhone"_s);
  applyTextStyle(phone, TextRole::bodySmall, ColorRole::subdued);
  lines->addWidget(phone);
  if (facility.pendingSync) {
    auto* pending = new PillLabel(networkText(texts::networkPendingSync), content);
    pending->setObjectName(u"facilityPendingSync"_s);
    pending->setFont(interfaceFont(11, QFont::Bold));
    pending->setContentsMargins(8, 2, 8, 2);
    pending->setRadius(8);
    // darker(150) divides the colour's brightness by 1.5, so the amber text stands out from the
    // pale tint of the same amber.
    pending->setColours(kNetworkAmber.darker(150), withOpacity(kNetworkAmber, 0.18));
    lines->addWidget(pending, 0, Qt::AlignLeading);
  }
  lines->addStretch(1);
  row->addLayout(lines, 1);
  auto* shield = new QLabel(content);
  // Drawn on each card whatever its state; whether the facility is active shows only in the
  // outline chosen below.
  shield->setPixmap(materialIconPixmap(u"shield", kNetworkAmber, 26, devicePixelRatioF()));
  row->addWidget(shield, 0, Qt::AlignVCenter);

  auto* card = new AppCard(content);
  card->setObjectName(u"facilityCard"_s);
  card->setAccessibleName(facility.name);
  if (facility.isActive) {
    card->setBorder(kNetworkBlue, 1.0);
  } else {
    card->setBorder(kNetworkRed, 2.0);
  }
  // The handler holds its own copy of the facility, because render replaces shown_ while old cards
  // still wait for deletion, and a reference into that list would dangle.
  card->setOnTap([this, facility] { open(facility); });
  return card;
}

void DeployedNetworkScreen::open(const ManagedFacility& facility) {
  if (facility.pendingSync) {
    showMessage(this, {networkText(texts::networkPendingNotice), kNetworkNavyLight});
    return;
  }
  if (router_) router_->push(u"/b2b/proxy/"_s + pathSegment(facility.id));
}

}  // namespace hc
