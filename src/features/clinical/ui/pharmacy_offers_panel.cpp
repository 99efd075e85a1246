/*
 * Shows the partner pharmacies' offers for one medication and keeps track of the one that is
 * chosen. A lookup empties the panel, fetches the offers, sorts them and stores them together with
 * an automatic choice; taps then change that choice. State is changed first and render() called
 * second, since render() rebuilds the widgets from loading_, offers_ and choice_ alone. The
 * lookup_ counter lets lookups overlap: only the newest one may store its result.
 */
#include "features/clinical/ui/pharmacy_offers_panel.h"

#include "core/app_logger.h"
#include "core/bilingual.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kSearchingOffers{u"جاري استكشاف أسعار ومخزون الصيدليات الشريكة..."_s,
                                 u"Searching network pharmacy shelves..."_s};
const Bilingual kOffersHeader{u"🏥 الصيدليات المعتمدة ومنافذ التوفير الفوري:"_s,
                              u"🏥 Verified & On-Demand Pharmacy Channels:"_s};
const Bilingual kClearSelection{u"إلغاء التحديد"_s, u"Clear Selection"_s};
const Bilingual kInStock{u"🟢 متوفر بالمخزن"_s, u"In Stock"_s};
const Bilingual kOnDemand{u"⚡ توفير فوري بالطلب"_s, u"On-Demand Delivery"_s};

const QColor kChosenBlue(0x00, 0x88, 0xFE);
const QColor kUnchosenGrey(0x9E, 0x9E, 0x9E);
// Also the ink of the on-demand badge, so a change here recolours more than the promoted names.
const QColor kPromotedAmber(0xFF, 0x6F, 0x00);
// Besides the star itself, this tints the ground of a promoted row that is not chosen.
const QColor kStar(0xFF, 0xC1, 0x07);
const QColor kPromotedBorder(0xFF, 0xCA, 0x28);
const QColor kOfferGreen(0x16, 0xC6, 0x0C);

// The colours have to be opaque: name() without a format leaves out the alpha channel, so a
// translucent colour would be painted solid.
QLabel* offerBadge(const QString& text, const QColor& ink, const QColor& ground,
                   const QColor& border, QWidget* parent) {
  auto* badge = new QLabel(text, parent);
  badge->setObjectName(u"offerStockBadge"_s);
  badge->setFont(interfaceFont(10, QFont::Bold));
  badge->setStyleSheet(
      u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
      " padding: 1px 6px; }"_s.arg(ink.name(), ground.name(), border.name()));
  return badge;
}

}  // namespace

// The look is fixed at construction; a changed choice becomes visible because the panel builds new
// rows. The body reads offer_ and not offer, which has been moved from by then.
PharmacyOfferRow::PharmacyOfferRow(Json offer, bool chosen, bool arabic, QWidget* parent)
    : QFrame(parent), offer_(std::move(offer)), chosen_(chosen) {
  setObjectName(u"pharmacyOfferRow"_s);
  setCursor(Qt::PointingHandCursor);
  const bool promoted = offerPromoted(offer_);
  // Chosen is tested before promoted, so an offer that is both gets the 2 px blue frame. It still
  // keeps its star and amber name, which depend on promoted alone.
  if (chosen_) {
    // The selector names this object so that the border does not spread to the labels inside the
    // row, which a bare QFrame rule would also match because QLabel is a QFrame.
    setStyleSheet(
        u"QFrame#pharmacyOfferRow { background: %1; border: 2px solid %2;"
        " border-radius: 10px; }"_s.arg(withOpacity(kChosenBlue, 0.12).name(QColor::HexArgb),
                                        kChosenBlue.name()));
  } else if (promoted) {
    setStyleSheet(
        u"QFrame#pharmacyOfferRow { background: %1; border: 1px solid %2;"
        " border-radius: 10px; }"_s.arg(withOpacity(kStar, 0.05).name(QColor::HexArgb),
                                        kPromotedBorder.name()));
  } else {
    setStyleSheet(u"QFrame#pharmacyOfferRow { background: transparent; border: none; }"_s);
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(10);
  auto* mark = new QLabel(this);
  mark->setObjectName(u"offerMark"_s);
  mark->setPixmap(materialIconPixmap(chosen_ ? u"check_circle"_s : u"radio_button_unchecked"_s,
                                     chosen_ ? kChosenBlue : kUnchosenGrey, 22,
                                     devicePixelRatioF()));
  row->addWidget(mark);

  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  auto* nameLine = new QHBoxLayout;
  nameLine->setSpacing(4);
  if (promoted) {
    auto* star = new QLabel(this);
    star->setObjectName(u"offerStar"_s);
    star->setPixmap(materialIconPixmap(u"star", kStar, 14, devicePixelRatioF()));
    nameLine->addWidget(star);
  }
  auto* name = new ElidedLabel(textOr(offer_, "pharmacy_name"), this);
  name->setObjectName(u"offerName"_s);
  name->setFont(interfaceFont(12, chosen_ || promoted ? QFont::Black : QFont::Bold));
  setTextColor(name, promoted ? kPromotedAmber : currentTheme().colors.onSurface);
  nameLine->addWidget(name, 1);
  middle->addLayout(nameLine);
  auto* badges = new QHBoxLayout;
  badges->setSpacing(6);
  if (offerInStock(offer_)) {
    badges->addWidget(offerBadge(kInStock.pick(arabic), QColor(0x2E, 0x7D, 0x32),
                                 QColor(0xE8, 0xF5, 0xE9), QColor(0x81, 0xC7, 0x84), this));
  } else {
    badges->addWidget(offerBadge(kOnDemand.pick(arabic), kPromotedAmber, QColor(0xFF, 0xF8, 0xE1),
                                 QColor(0xFF, 0xD5, 0x4F), this));
  }
  if (offerDelivers(offer_)) {
    auto* delivery = new QLabel(this);
    delivery->setObjectName(u"offerDelivery"_s);
    delivery->setPixmap(
        materialIconPixmap(u"local_shipping", kOfferGreen, 16, devicePixelRatioF()));
    badges->addWidget(delivery);
  }
  badges->addStretch(1);
  middle->addLayout(badges);
  row->addLayout(middle, 1);

  auto* price = new QLabel(offerPriceText(offer_), this);
  price->setObjectName(u"offerPrice"_s);
  price->setFont(figuresFont(13, QFont::Black));
  setTextColor(price, kOfferGreen);
  row->addWidget(price);
}

// Counts as a tap only when the left button is released inside the row, so dragging off the row
// before letting go cancels it. The signal comes last because the panel answers it by replacing
// its rows.
void PharmacyOfferRow::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT tapped();
}

PharmacyOffersPanel::PharmacyOffersPanel(std::shared_ptr<ApiClient> client, bool arabic,
                                         QWidget* parent)
    : QWidget(parent), client_(std::move(client)), arabic_(arabic) {
  setObjectName(u"pharmacyOffersPanel"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  // With no lookup running and no offers, this first call hides the parent slot. Its changed()
  // reaches no one, since nothing can be connected yet.
  render();
}

QCoro::Task<> PharmacyOffersPanel::discoverPharmacyPricing(qint64 medicationId) {
  // Returns before the counter moves, so an invalid id neither clears the current offers nor makes
  // a running lookup stale.
  if (medicationId <= 0) co_return;
  // The number this call must still hold when its reply arrives. If a first pick takes 1 and a
  // second takes 2 before the first is answered, the first finds 1 != 2 and stores nothing.
  const quint64 lookup = ++lookup_;
  offers_.clear();
  choice_ = {};
  loading_ = true;
  render();

  // The panel can be destroyed during the await, so its life is watched through self. The local
  // copy of the shared pointer keeps the client alive for the request even then.
  QPointer<PharmacyOffersPanel> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  std::vector<Json> offers;
  bool answered = false;
  try {
    // Caught below like a failed request, so a panel without a client ends up empty with a log
    // line instead of throwing at the caller.
    if (!client) throw StateError("no server client");
    QueryParams query{{u"medication_id"_s, QString::number(medicationId)}};
    const ApiReply reply = co_await client->get(u"pharmacy/discover-pricing/"_s, std::move(query));
    if (member(reply.body, "status") == "success") {
      const Json& data = member(reply.body, "data");
      if (data.is_array()) {
        for (const Json& offer : data) {
          // One malformed entry rejects the whole reply. If the third of five is a string, the two
          // already collected stay in the local list and are dropped, because answered is still
          // false.
          if (!offer.is_object()) throw FormatError("a pharmacy offer is not a map");
          offers.push_back(offer);
        }
        answered = true;
      } else if (data.is_null()) {
        answered = true;
      }
    }
  } catch (...) {
    logInfo(u"Network pharmacy offers unavailable: "_s + errorTextQ(std::current_exception()));
  }
  // self has to be tested first, as lookup_ is read through this. A stale lookup leaves loading_
  // alone, because the newer one is still using it.
  if (!self || lookup != lookup_) co_return;  // gone, or a later pick owns the list
  loading_ = false;
  if (answered) {
    // Sorting comes before storing because the rows and toggleOffer() address offers by their
    // position in offers_.
    sortPharmacyOffers(offers);
    offers_ = std::move(offers);
    if (const std::optional<PharmacyChoice> chosen = automaticPharmacyChoice(offers_))
      choice_ = *chosen;
  }
  render();
}

void PharmacyOffersPanel::toggleOffer(std::size_t index) {
  if (index >= offers_.size()) return;
  choice_ = toggledPharmacyChoice(choice_, offers_[index]);
  render();
}

void PharmacyOffersPanel::clearChoice() {
  choice_ = {};
  render();
}

// Rebuilds everything from the current state and keeps no widget from the previous call. The
// column holds only widgets, not nested layouts, which is what the clearing loop relies on.
void PharmacyOffersPanel::render() {
  while (QLayoutItem* item = column_->takeAt(0)) {
    // render() often runs inside a signal of a widget being removed, such as a row's tapped or the
    // clear button's clicked. Deleting it at once would destroy an object whose event handler is
    // still running. Deleting the layout item does not delete its widget.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const Theme& theme = currentTheme();
  if (loading_) {
    auto* line = new QLabel(kSearchingOffers.pick(arabic_), this);
    line->setObjectName(u"offersSearching"_s);
    line->setFont(interfaceFont(12, QFont::DemiBold));
    setTextColor(line, theme.colors.subdued);
    column_->addWidget(line);
  } else if (!offers_.empty()) {
    auto* header = new QWidget(this);
    header->setObjectName(u"offersHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(kOffersHeader.pick(arabic_), header);
    title->setObjectName(u"offersTitle"_s);
    title->setFont(interfaceFont(12, QFont::Bold));
    title->setWordWrap(true);
    headerRow->addWidget(title, 1);
    if (choice_.name) {
      auto* clear = new QPushButton(kClearSelection.pick(arabic_), header);
      clear->setObjectName(u"offersClearSelection"_s);
      clear->setFlat(true);
      clear->setCursor(Qt::PointingHandCursor);
      clear->setStyleSheet(
          u"QPushButton { color: %1; border: none; font-weight: bold;"
          " padding: 2px 6px; }"_s.arg(theme.colors.primary.name()));
      connect(clear, &QPushButton::clicked, this, &PharmacyOffersPanel::clearChoice);
      headerRow->addWidget(clear);
    }
    column_->addWidget(header);

    auto* box = new QFrame(this);
    box->setObjectName(u"offersBox"_s);
    box->setStyleSheet(u"QFrame#offersBox { border: 1px solid %1; border-radius: 14px; }"_s.arg(
        theme.colors.outline.name(QColor::HexArgb)));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < offers_.size(); ++i) {
      if (i > 0) {
        auto* divider = new QFrame(box);
        divider->setFixedHeight(1);
        divider->setStyleSheet(u"QFrame { background: %1; border: none; }"_s.arg(
            theme.colors.faintOutline.name(QColor::HexArgb)));
        rows->addWidget(divider);
      }
      auto* row = new PharmacyOfferRow(offers_[i], offerChosen(choice_, offers_[i]), arabic_, box);
      // The index is captured by value and stays right because each change of offers_ is followed
      // by a render() that makes new rows.
      connect(row, &PharmacyOfferRow::tapped, this, [this, i] { toggleOffer(i); });
      rows->addWidget(row);
    }
    column_->addWidget(box);
  }
  // The composer's slot shows only while there is something to show.
  if (parentWidget()) parentWidget()->setVisible(loading_ || !offers_.empty());
  updateGeometry();
  // A lookup that runs to its end emits this twice, once for the searching line and once for the
  // result; a superseded one emits it only at its start.
  Q_EMIT changed();
}

}  // namespace hc
