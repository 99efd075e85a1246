/*
 * Builds two of the supplier's portal tabs. The purchase-order tab keeps no card state: each
 * notifier change clears the list and builds its cards anew from pendingPurchaseOrders. What has
 * to survive a rebuild, the orders with a fulfilment under way, is held in fulfilling_. A press on
 * a card's button runs through the card's callback to fulfil(), which marks the order, renders,
 * awaits the notifier, unmarks the order and renders again. The turn-key tab is a fixed page whose
 * cards and button only push routes. Texts are taken from the interface language at the moment a
 * widget is built.
 */
#include "features/partners/ui/supplier_orders_tabs.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/i18n/ui_language.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/state/purchase_order_message.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/supplier_orders_texts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ot = supplier_orders_texts;

const QColor kOrdersBlue(0x00, 0x88, 0xFE);
const QColor kOrdersGreen(0x16, 0xC6, 0x0C);
const QColor kOrdersOrange(0xFF, 0x8F, 0x00);
const QColor kOrdersAmber(0xFF, 0xC1, 0x07);
const QColor kOrdersRed(0xF4, 0x43, 0x36);
const QColor kOrdersNavy(0x07, 0x1B, 0x36);

// Takes the alpha as 0 to 255, unlike withOpacity(), which is given a fraction: 26 here is about
// 0.1 and 40 about 0.16. The colour comes in by value, so the shared constants stay opaque.
QColor ordersAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

// The scroll area takes ownership of `page` but has no parent itself, so the caller has to put it
// in a layout.
QScrollArea* ordersScroll(QWidget* page, const QString& objectName) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // With no sideways scrolling the page is held to the visible width, which is why the longer
  // labels in it wrap.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(page);
  return scroll;
}

QLabel* ordersLine(const QString& objectName, const QString& text, const QFont& font,
                   QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setFont(font);
  // A default only: a caller that wants another colour sets it afterwards, as the order's total
  // does.
  setTextColor(label, currentTheme().colors.onSurface);
  return label;
}

// "Total: 10 YER • Items: 3", in English whatever the interface speaks.
QString orderTotalLine(const PurchaseOrder& order) {
  // llround rounds halves away from zero, so a cost of 1249.5 with 3 lines reads "Total: 1250 YER
  // • Items: 3". A plain %1 without L also keeps the digits free of the locale's grouping.
  return u"Total: %1 YER • Items: %2"_s.arg(std::llround(order.totalEstimatedCost))
      .arg(order.lines.size());
}

// One of the turn-key tab's two deploy cards: a tinted, rounded face that a
// click or Space/Enter taps.
class TurnkeyDeployCard : public QWidget {
 public:
  // The card paints its own face, so the accessible name has to be given explicitly. StrongFocus
  // lets it take the focus by Tab as well as by click, which the key handling below depends on.
  TurnkeyDeployCard(const QString& icon, const Bilingual& label, const QColor& colour,
                    std::function<void()> onTap)
      : colour_(colour), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(inUiLanguage(label));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(materialIconPixmap(icon, colour, 40, devicePixelRatioF()));
    column->addWidget(picture);
    auto* text = new QLabel(inUiLanguage(label), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(interfaceFont(15, QFont::Bold));
    setTextColor(text, colour);
    column->addWidget(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus light the card alike, so someone using the keyboard can see which
    // card Space would tap. A click also gives focus, so a clicked card stays lit after the
    // pointer leaves.
    const bool lit = underMouse() || hasFocus();
    painter.setPen(QPen(withOpacity(colour_, lit ? 0.6 : 0.3), 1));
    painter.setBrush(ordersAlpha(colour_, lit ? 40 : 26));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  }
  // A plain widget does not repaint when the pointer enters or leaves, so the lit look needs these
  // two updates. Focus changes need none, since QWidget's own focus handlers already update a
  // focusable widget.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release counts only inside the card. While the button is held, mouse events keep coming
    // here even from outside, so dragging off the card before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
      tap();
      return;
    }
    // Other keys go to the base class, which ignores them so that they travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
  }

 private:
  void tap() {
    // Calling an empty std::function throws, hence the check.
    if (onTap_) onTap_();
  }

  QColor colour_;
  std::function<void()> onTap_;
};

}  // namespace

// --- Purchase orders ---------------------------------------------------------------

PurchaseOrdersTab::PurchaseOrdersTab(Router& router, PartnerPortalNotifier& notifier,
                                     QWidget* parent)
    : QWidget(parent), router_(&router), notifier_(&notifier) {
  setObjectName(u"purchaseOrdersTab"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  QLabel* title = ordersLine(u"purchaseOrdersTitle"_s, inUiLanguage(ot::ordersTitle),
                             interfaceFont(18, QFont::Bold), page);
  header->addWidget(title, 1);
  auto* grid = new TintedButton(kOrdersBlue, page);
  grid->setObjectName(u"ordersDataGridButton"_s);
  grid->setIcon(materialIcon(u"grid_view"_s, Qt::white));
  grid->setIconSize(QSize(16, 16));
  grid->setText(inUiLanguage(ot::ordersDataGrid));
  grid->setFont(interfaceFont(13, QFont::Bold));
  connect(grid, &QPushButton::clicked, this, [this] {
    if (router_) router_->push(u"/supplier/procurement"_s);
  });
  header->addWidget(grid, 0, Qt::AlignVCenter);
  column->addLayout(header);
  column->addSpacing(16);

  body_ = new QStackedWidget(page);
  EmptyStatePage* empty =
      buildPartnerEmptyState(u"local_shipping"_s, inUiLanguage(ot::ordersNone), body_);
  empty->setObjectName(u"purchaseOrdersEmpty"_s);
  // The order of the two pages matters: render() picks them by index, 0 for the empty state and 1
  // for the holder of the cards.
  body_->addWidget(empty);
  auto* holder = new QWidget(body_);
  list_ = new QVBoxLayout(holder);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(12);
  body_->addWidget(holder);
  column->addWidget(body_);
  column->addStretch(1);
  outer->addWidget(ordersScroll(page, u"purchaseOrdersScroll"_s));

  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &PurchaseOrdersTab::render);
  // stateChanged reports only later changes, so the orders already loaded are drawn here.
  render(notifier.state());
}

// Every card is replaced, even when its order has not changed. fulfil() also calls this during the
// press of a button whose card is cleared here, so nothing may rely on the old card after that
// call.
void PurchaseOrdersTab::render(const PartnerPortalState& state) {
  clearLayout(list_);
  for (const PurchaseOrder& order : state.pendingPurchaseOrders) {
    // The new card learns from fulfilling_ whether its button starts disabled; otherwise any state
    // change during a fulfilment would bring back a pressable button.
    list_->addWidget(buildPurchaseOrderCard(order, fulfilling_.count(order.id) > 0,
                                            [this](long long id) { fulfil(id); }));
  }
  body_->setCurrentIndex(state.pendingPurchaseOrders.empty() ? 0 : 1);
}

void PurchaseOrdersTab::fulfil(long long orderId) {
  // A second press for an order still in the set ends here, so one order never has two fulfilments
  // running from this tab. Different orders may run side by side.
  if (!notifier_ || fulfilling_.count(orderId)) return;
  // One press, one fulfilment: the order's button waits for its answer.
  fulfilling_.insert(orderId);
  // Rebuilds the cards at once, so the button is disabled before the request begins rather than at
  // the next state change.
  render(notifier_->state());
  // The lambda is handed over uncalled, and its captures belong to the closure, not to the
  // coroutine's frame. Both objects are held in QPointers because either may be destroyed during
  // the wait.
  launch(
      [self = QPointer<PurchaseOrdersTab>(this), notifier = notifier_, orderId]() -> QCoro::Task<> {
        // The outcome is not examined here. Whether the order still offers its button depends on
        // the list in the state after the wait.
        if (notifier) co_await notifier->fulfillPurchaseOrder(orderId);
        // The tab may have been closed in the meantime, so `self` is checked before any member is
        // touched.
        if (!self) co_return;
        // Has to come before render(): with the id still in the set, an order that is still
        // pending would be drawn with its button disabled again.
        self->fulfilling_.erase(orderId);
        if (self->notifier_) self->render(self->notifier_->state());
      });
}

QWidget* buildPurchaseOrdersTab(Router& router, PartnerPortalNotifier& notifier, QWidget* parent) {
  return new PurchaseOrdersTab(router, notifier, parent);
}

// The card is a snapshot. Its handlers copy what they need from `order`, which therefore only has
// to live for the duration of this call. An empty `onFulfil` is allowed; the button then does
// nothing.
QWidget* buildPurchaseOrderCard(const PurchaseOrder& order, bool fulfilling,
                                std::function<void(long long)> onFulfil, QWidget* parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  auto* top = new QHBoxLayout;
  auto* number = new QLabel(order.number, content);
  number->setObjectName(u"orderNumber"_s);
  number->setFont(figuresFont(16, QFont::Bold));
  setTextColor(number, kOrdersBlue);
  top->addWidget(number);
  top->addStretch(1);
  // Decides the chip's words and colours here and, further down, whether there is a fulfil button
  // at all.
  const bool fulfilled = order.isFulfilled();
  auto* chip =
      new PillLabel(inUiLanguage(fulfilled ? ot::orderFulfilled : ot::orderPending), content);
  chip->setObjectName(u"orderStatus"_s);
  chip->setFont(interfaceFont(11, QFont::Bold));
  chip->setContentsMargins(10, 4, 10, 4);
  chip->setRadius(8);
  if (fulfilled) {
    chip->setColours(kOrdersGreen, withOpacity(kOrdersGreen, 0.1));
  } else {
    chip->setColours(kOrdersOrange, ordersAlpha(kOrdersAmber, 26));
  }
  top->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(top);
  column->addSpacing(8);

  const QString buyer = order.buyerName.isEmpty()
                            ? (isArabicUi() ? texts::procurementUnnamedBuyer.ar.toString()
                                            : texts::procurementUnnamedBuyer.en.toString())
                            : order.buyerName;
  column->addWidget(ordersLine(u"orderBuyer"_s, inUiLanguage(ot::orderBuyer) + u' ' + buyer,
                               interfaceFont(14, QFont::Bold), content));
  column->addSpacing(4);
  QLabel* total = ordersLine(u"orderTotal"_s, orderTotalLine(order), interfaceFont(13), content);
  // Replaces the colour ordersLine() has just set, so it has to follow that call.
  setTextColor(total, currentTheme().colors.subdued);
  // An English line still starts where the card's lines start.
  total->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
  column->addWidget(total);

  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  // The height doubles as spacing: a horizontal-line frame draws its line in the middle, which
  // leaves roughly 10 pixels free on either side.
  divider->setFixedHeight(20);
  divider->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.outline.name()));
  column->addWidget(divider);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  auto* share = new QToolButton(content);
  share->setObjectName(u"orderShareButton"_s);
  share->setAutoRaise(true);
  share->setCursor(Qt::PointingHandCursor);
  share->setIcon(materialIcon(u"chat"_s, kOrdersGreen));
  share->setIconSize(QSize(22, 22));
  share->setToolTip(inUiLanguage(ot::orderShare));
  share->setAccessibleName(inUiLanguage(ot::orderShare));
  // The message is Arabic whatever the interface speaks: an unnamed buyer
  // goes in with the Arabic words.
  const QString messageBuyer =
      order.buyerName.isEmpty() ? texts::procurementUnnamedBuyer.ar.toString() : order.buyerName;
  // With the button as context the connection ends with the card. The captured values are copies,
  // as `order` may be gone by the time of the click.
  QObject::connect(
      share, &QToolButton::clicked, share,
      [buyer = messageBuyer, count = static_cast<long long>(order.lines.size()),
       phone = order.buyerPhone, number = order.number] {
        // The inner lambda captures nothing and takes its values as parameters on purpose.
        // Parameters are copied into the coroutine's frame, while captures would stay in this
        // temporary closure and be lost at the first suspension. A message under way therefore
        // does not depend on the card, which a state change may replace.
        fireAndForget([](QString b, long long c, QString p, QString n) -> QCoro::Task<> {
          co_await sendPurchaseOrderMessage(std::move(b), c, std::move(p), std::move(n));
        }(buyer, count, phone, number));
      });
  actions->addWidget(share);
  if (!fulfilled) {
    auto* fulfil = new TintedButton(kOrdersGreen, content);
    fulfil->setObjectName(u"orderFulfillButton"_s);
    fulfil->setIcon(materialIcon(u"check"_s, Qt::white));
    fulfil->setIconSize(QSize(16, 16));
    fulfil->setText(inUiLanguage(ot::orderFulfill));
    fulfil->setFont(interfaceFont(13, QFont::Bold));
    fulfil->setEnabled(!fulfilling);
    // `onFulfil` is moved into the handler and must not be used below this point.
    QObject::connect(fulfil, &QPushButton::clicked, fulfil,
                     [onFulfil = std::move(onFulfil), id = order.id] {
                       if (onFulfil) onFulfil(id);
                     });
    actions->addWidget(fulfil);
  }
  column->addLayout(actions);

  auto* card = new AppCard(content, parent);
  card->setObjectName(u"purchaseOrderCard"_s);
  // All cards share one object name, so the id is what tells them apart when a card is looked up.
  card->setProperty("orderId", QVariant::fromValue(order.id));
  return card;
}

// --- TurnKey network ---------------------------------------------------------------

QWidget* buildTurnkeyDeploymentTab(Router& router, QWidget* parent) {
  auto* tab = new QWidget(parent);
  tab->setObjectName(u"turnkeyDeploymentTab"_s);
  auto* outer = new QVBoxLayout(tab);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* banner = new QFrame(page);
  banner->setObjectName(u"turnkeyBanner"_s);
  banner->setAttribute(Qt::WA_StyledBackground);
  // The selector names the banner because QLabel is itself a QFrame: a rule for the type would
  // draw the border around the labels inside too. It has to match the object name set above.
  // HexArgb keeps the alpha, so the fill becomes "#1a16c60c"; the default format would drop it and
  // give solid green.
  banner->setStyleSheet(
      u"#turnkeyBanner { background: %1; border: 1px solid %2;"
      u" border-radius: 20px; }"_s.arg(ordersAlpha(kOrdersGreen, 26).name(QColor::HexArgb),
                                       withOpacity(kOrdersGreen, 0.3).name(QColor::HexArgb)));
  auto* bannerRow = new QHBoxLayout(banner);
  bannerRow->setContentsMargins(20, 20, 20, 20);
  bannerRow->setSpacing(16);
  auto* rocket = new QLabel(banner);
  rocket->setPixmap(
      materialIconPixmap(u"rocket_launch"_s, kOrdersGreen, 36, banner->devicePixelRatioF()));
  bannerRow->addWidget(rocket);
  auto* bannerTitle = new QLabel(inUiLanguage(ot::turnkeyBanner), banner);
  bannerTitle->setObjectName(u"turnkeyBannerTitle"_s);
  bannerTitle->setWordWrap(true);
  bannerTitle->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(bannerTitle, kOrdersGreen);
  bannerRow->addWidget(bannerTitle, 1);
  column->addWidget(banner);
  column->addSpacing(24);

  // This is a free function with no object to hold the router, so each handler carries its own
  // guarded copy and does nothing once the router is gone.
  QPointer<Router> routerRef(&router);
  // Returns a handler that owns its path. The same form serves the cards' onTap and the button's
  // clicked signal, whose bool argument Qt drops for a handler without parameters.
  auto pushTo = [routerRef](QString path) {
    return [routerRef, path = std::move(path)] {
      if (routerRef) routerRef->push(path);
    };
  };
  auto* cards = new QHBoxLayout;
  cards->setSpacing(16);
  // The cards are created without a parent; adding them to the layout makes them children of the
  // page.
  auto* clinic = new TurnkeyDeployCard(u"medical_services"_s, ot::turnkeySoloClinic, kOrdersBlue,
                                       pushTo(u"/b2b/deploy/clinic"_s));
  clinic->setObjectName(u"deploySoloClinicCard"_s);
  cards->addWidget(clinic, 1);
  auto* hospital = new TurnkeyDeployCard(u"local_hospital"_s, ot::turnkeyHospital, kOrdersRed,
                                         pushTo(u"/b2b/deploy/hospital"_s));
  hospital->setObjectName(u"deployHospitalCard"_s);
  cards->addWidget(hospital, 1);
  column->addLayout(cards);
  column->addSpacing(24);

  auto* network = new TintedButton(kOrdersNavy, page);
  network->setObjectName(u"turnkeyNetworkButton"_s);
  network->setIcon(materialIcon(u"hub"_s, Qt::white));
  network->setText(inUiLanguage(ot::turnkeyNetwork));
  network->setFont(interfaceFont(15, QFont::Bold));
  network->setRadius(16);
  network->setFixedHeight(54);
  QObject::connect(network, &QPushButton::clicked, network, pushTo(u"/b2b/network"_s));
  column->addWidget(network);
  // Takes up the spare height, so the content stays at the top of a tall window instead of
  // spreading out.
  column->addStretch(1);
  outer->addWidget(ordersScroll(page, u"turnkeyDeploymentScroll"_s));
  return tab;
}

}  // namespace hc
