/*
 * Drives one price catalog at a time: operations that need the server ask the repository, then
 * fold the answer into a single state value that setState stores and announces. The request
 * coroutines share a pattern: copy what they need from the notifier, suspend, then check that it
 * still exists before touching a member. The active tab is read once per request, because the user
 * may switch tabs while the answer is on its way. Loads also carry a generation number, so a late
 * catalog cannot overwrite a newer one.
 */
#include "features/finance/state/chargemaster_notifier.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/print/a4_document_printer.h"
#include "core/service_locator.h"
#include "features/finance/data/chargemaster_repository.h"

#include <QPointer>
#include <QUrl>

namespace hc {

using namespace Qt::StringLiterals;

QString chargemaster_texts::priceUpdated(const QString& newPrice, bool arabic) {
  return arabic ? u"تم تحديث السعر إلى %1 ريال"_s.arg(newPrice)
                : u"Price updated to %1 YER"_s.arg(newPrice);
}

QString chargemaster_texts::bulkAdjustmentApplied(const QString& affectedCount, bool arabic) {
  return arabic ? u"تم تطبيق التعديل الجماعي على %1 صنف!"_s.arg(affectedCount)
                : u"Bulk adjustment applied to %1 items!"_s.arg(affectedCount);
}

QString chargemasterExportAddress(const QString& itemType) {
  // Percent-encoding keeps the type inside one query value: "a&b" becomes "a%26b" instead of
  // starting a second parameter. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
  return serverWebBase() + u"/api/chargemaster/export-csv/?catalog="_s +
         QString::fromLatin1(QUrl::toPercentEncoding(itemType));
}

ChargemasterNotifier::ChargemasterNotifier(std::shared_ptr<ChargemasterRepository> repository,
                                           QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

ChargemasterNotifier::~ChargemasterNotifier() = default;

void ChargemasterNotifier::setState(ChargemasterState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> ChargemasterNotifier::loadCatalog() {
  QPointer<ChargemasterNotifier> self(this);
  // This copy keeps the repository alive while the request is suspended, even if the notifier and
  // its own pointer are destroyed meanwhile.
  const std::shared_ptr<ChargemasterRepository> repository = repository_;
  const quint64 generation = ++loadGeneration_;
  const QString tab = state_.activeTab;
  setState(state_.copyWith({.isLoading = true, .clearMessages = true}));
  std::exception_ptr failure;
  std::vector<ChargeItem> items;
  try {
    items = co_await repository->fetchCatalog(tab);
  } catch (...) {
    failure = std::current_exception();
  }
  // self is tested first because loadGeneration_ belongs to the notifier. If load 1 still waits
  // when load 2 starts, it wakes with 1 != 2 and leaves, failed or not; isLoading then stays true
  // until load 2 ends.
  if (!self || generation != loadGeneration_) co_return;
  if (failure) {
    setState(state_.copyWith({.isLoading = false, .error = netErrorMessage(failure)}));
    co_return;
  }
  setState(state_.copyWith({.isLoading = false, .items = std::move(items)}));
}

QCoro::Task<> ChargemasterNotifier::selectTab(QString itemType) {
  setState(state_.copyWith({.activeTab = std::move(itemType), .searchQuery = QString()}));
  co_await loadCatalog();
}

void ChargemasterNotifier::setSearch(const QString& query) {
  if (query == state_.searchQuery) return;
  setState(state_.copyWith({.searchQuery = query}));
}

void ChargemasterNotifier::clearMessages() {
  // With both texts already empty no signal is sent, so a stateChanged slot that calls this does
  // not loop.
  if (!state_.error && !state_.success) return;
  setState(state_.copyWith({.clearMessages = true}));
}

void ChargemasterNotifier::exportCsv() {
  // The address is built now and stored in the lambda, so a later tab switch does not change which
  // catalog is exported.
  launch(
      [address = chargemasterExportAddress(state_.activeTab)] { return printA4Document(address); });
}

QCoro::Task<bool> ChargemasterNotifier::updatePrice(qint64 itemId, Money newPrice) {
  QPointer<ChargemasterNotifier> self(this);
  const std::shared_ptr<ChargemasterRepository> repository = repository_;
  const QString tab = state_.activeTab;
  setState(state_.copyWith({.isSaving = true, .clearMessages = true}));
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->updatePrice(itemId, tab, newPrice);
  } catch (...) {
    failure = std::current_exception();
  }
  // The caller still learns whether the request succeeded, though there is no state left to
  // update.
  if (!self) co_return !failure;
  if (failure) {
    setState(state_.copyWith({.isSaving = false, .error = netErrorMessage(failure)}));
    co_return false;
  }
  std::vector<ChargeItem> items;
  items.reserve(state_.items.size());
  for (const ChargeItem& item : state_.items) {
    // The items may belong to another tab by now, and the type test keeps an equal id there
    // untouched: a price sent for item 5 of one type must not land on item 5 of another.
    const bool edited = item.id == itemId && item.itemType == tab;
    items.push_back(edited ? item.withPrice(newPrice) : item);
  }
  // The typed price with two decimals is the fallback text for a reply without "new_price".
  const QString shownPrice = textOr(reply, "new_price", fromStd(newPrice.toFixed(2)));
  setState(
      state_.copyWith({.isSaving = false,
                       .items = std::move(items),
                       .success = chargemaster_texts::priceUpdated(shownPrice, isArabicUi())}));
  co_return true;
}

QCoro::Task<bool> ChargemasterNotifier::bulkAdjust(QString adjustmentMode, QString roundingRule,
                                                   double adjustmentValue) {
  QPointer<ChargemasterNotifier> self(this);
  const std::shared_ptr<ChargemasterRepository> repository = repository_;
  const QString tab = state_.activeTab;
  setState(state_.copyWith({.isSaving = true, .clearMessages = true}));
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->bulkAdjust(std::move(adjustmentMode), tab, std::move(roundingRule),
                                            adjustmentValue);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return !failure;
  if (failure) {
    setState(state_.copyWith({.isSaving = false, .error = netErrorMessage(failure)}));
    co_return false;
  }
  const QString affected = textOr(reply, "affected_count", u"0"_s);
  setState(state_.copyWith(
      {.isSaving = false,
       .success = chargemaster_texts::bulkAdjustmentApplied(affected, isArabicUi())}));
  // Reloads the tab active at this moment, which may differ from the one adjusted. A failed reload
  // sets error, but the result stays true because the adjustment itself went through.
  co_await loadCatalog();
  co_return true;
}

NotifierHolder<ChargemasterNotifier>& chargemasterProvider() {
  static NotifierHolder<ChargemasterNotifier> holder([] {
    auto notifier = std::make_unique<ChargemasterNotifier>(
        std::make_shared<ChargemasterRepository>(serviceLocator().get<ApiClient>()));
    // The load runs up to its first suspension before the notifier is returned, so nobody can
    // receive its first stateChanged; a new watcher has to read state() once itself.
    fireAndForget(notifier->loadCatalog());
    return notifier;
  });
  return holder;
}

}  // namespace hc
