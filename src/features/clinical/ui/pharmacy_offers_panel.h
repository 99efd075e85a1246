#pragma once
// The network pharmacy offers of the prescription composer: under its search
// field, the partner pharmacies that can supply the picked medication, in the
// order of compareOffers (state/pharmacy_offers.h), and the doctor's choice
// of one, which the commit sends as "sent_to_pharmacy".
//
//   auto* panel = new PharmacyOffersPanel(client, arabic, composer->pharmacySlot());
//   connect(composer, &ClinicalOrderComposer::medicationPicked, panel, [panel](qint64 id) {
//     fireAndForget(panel->discoverPharmacyPricing(id));
//   });
//
// While a lookup runs the panel shows one searching line; with offers, a
// header ("Clear Selection" while a pharmacy is chosen) over one row per
// offer; without offers, nothing. A tap on a row chooses it, a tap on the
// chosen row clears the choice. Nothing is stored: the offers and the choice
// live as long as the composer.

#include "core/json.h"
#include "features/clinical/state/pharmacy_offers.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ApiClient;

// One offer: the choice mark, the (starred when promoted) pharmacy name over
// its stock badge and delivery mark, and the price. A click is a tap.
class PharmacyOfferRow : public QFrame {
  Q_OBJECT
 public:
  PharmacyOfferRow(Json offer, bool chosen, bool arabic, QWidget* parent = nullptr);

  const Json& offer() const { return offer_; }
  bool chosen() const { return chosen_; }

 Q_SIGNALS:
  void tapped();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Json offer_;
  bool chosen_;
};

class PharmacyOffersPanel : public QWidget {
  Q_OBJECT
 public:
  PharmacyOffersPanel(std::shared_ptr<ApiClient> client, bool arabic, QWidget* parent = nullptr);

  // Looks up the offers of medication `medicationId` (above 0; another id
  // does nothing). At once the list and the choice are cleared and the
  // searching line shows; GET "pharmacy/discover-pricing/" {"medication_id"}
  // with the client's standard time-outs. A reply whose "status" is
  // "success" and whose "data" is a list of maps (absent: none) fills the
  // list, sorted, and makes automaticPharmacyChoice(); anything else ends
  // with an empty panel, silently. Only the latest lookup's reply counts; one
  // that comes after a later pick, or after the panel went, is dropped.
  // Never throws.
  QCoro::Task<> discoverPharmacyPricing(qint64 medicationId);

  const std::vector<Json>& offers() const { return offers_; }
  bool isLoading() const { return loading_; }
  const PharmacyChoice& choice() const { return choice_; }
  // What a tap on the row of `index` does.
  void toggleOffer(std::size_t index);
  void clearChoice();

 Q_SIGNALS:
  // After every change of the offers, the loading line or the choice.
  void changed();

 private:
  void render();

  std::shared_ptr<ApiClient> client_;
  bool arabic_;
  std::vector<Json> offers_;
  bool loading_ = false;
  PharmacyChoice choice_;
  quint64 lookup_ = 0;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace hc
