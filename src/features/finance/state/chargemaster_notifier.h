#pragma once
// ChargemasterNotifier: the chargemaster screen's notifier over
// ChargemasterRepository, holding ChargemasterState.
//
//   ChargemasterNotifier& prices = chargemasterProvider().watch(this);   // in the screen
//   connect(&prices, &ChargemasterNotifier::stateChanged, this, &Screen::render);
//   launch([&prices, id, price] { return prices.updatePrice(id, price); });
//
// chargemasterProvider() creates it on first use with its own
// ChargemasterRepository over the locator's ApiClient, on the "procedure"
// tab, and starts loadCatalog(); it is discarded once no screen watches it.
//
//   loadCatalog   isLoading, both texts cleared; the active tab's catalog
//                 replaces items. A failed request keeps items and sets
//                 error; a reply that does not say "success" gives an empty
//                 list without an error. Only the newest load lands: a
//                 catalog that arrives after another tab was chosen (or
//                 after a newer load started) is dropped.
//   selectTab     activeTab = the type, searchQuery "", then loadCatalog.
//   updatePrice   isSaving, both texts cleared; the update is sent for
//                 the tab active when it starts. Done: the items of that
//                 type with that id take the typed price (the others stay as
//                 they are), success "Price updated to <new_price> YER" with
//                 the reply's "new_price" as the server wrote it, true.
//                 Failed (a price below 0 included, which is never sent):
//                 error, items unchanged, false.
//   bulkAdjust    isSaving, both texts cleared. Done: success "Bulk
//                 adjustment applied to <affected_count> items!", then the
//                 catalog loads again (which clears the texts once more: a
//                 screen shows the text when it sees it), true. Failed:
//                 error, false.
//   setSearch     searchQuery = the text as typed; nothing loads.
//   clearMessages drops both texts once the screen has shown them.
//   exportCsv     hands the active tab's spreadsheet address
//                 (chargemasterExportAddress) to printA4Document without
//                 waiting: the reply is no PDF, so the browser opens the
//                 address and downloads the file (also when the fetch fails).
// Nothing is retried or queued. Error texts are the shared error mapper's,
// in Arabic; success texts are in the interface language of the moment.
// No operation throws. Main thread only; coroutines stop touching the
// notifier once it is gone.

#include "core/bilingual.h"
#include "core/money.h"
#include "core/notifier_holders.h"
#include "features/finance/state/chargemaster_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ChargemasterRepository;

namespace chargemaster_texts {
// "Price updated to <new_price> YER"
QString priceUpdated(const QString& newPrice, bool arabic);
// "Bulk adjustment applied to <affected_count> items!"
QString bulkAdjustmentApplied(const QString& affectedCount, bool arabic);
}  // namespace chargemaster_texts

// "<serverWebBase()>/api/chargemaster/export-csv/?catalog=<item type>", the
// type percent-encoded: the server's spreadsheet of one catalog.
QString chargemasterExportAddress(const QString& itemType);

class ChargemasterNotifier : public QObject {
  Q_OBJECT
 public:
  explicit ChargemasterNotifier(std::shared_ptr<ChargemasterRepository> repository,
                                QObject* parent = nullptr);
  ~ChargemasterNotifier() override;

  const ChargemasterState& state() const { return state_; }

  QCoro::Task<> loadCatalog();
  QCoro::Task<> selectTab(QString itemType);
  void setSearch(const QString& query);
  void clearMessages();
  void exportCsv();
  QCoro::Task<bool> updatePrice(qint64 itemId, Money newPrice);
  QCoro::Task<bool> bulkAdjust(QString adjustmentMode, QString roundingRule,
                               double adjustmentValue);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ChargemasterState& state);

 private:
  void setState(ChargemasterState next);

  std::shared_ptr<ChargemasterRepository> repository_;
  ChargemasterState state_;
  // Counts the catalog loads; only the newest one's answer lands.
  quint64 loadGeneration_ = 0;
};

// The holder of the chargemaster's notifier (see above).
NotifierHolder<ChargemasterNotifier>& chargemasterProvider();

}  // namespace hc
