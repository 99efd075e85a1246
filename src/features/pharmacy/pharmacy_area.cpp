/*
 * Enters the pharmacy's screens in the shared dialog registry under fixed names, so callers can
 * open them with a string and loose arguments. A dialog entry returns a new widget for the caller
 * to show, while an opener shows its own.
 */
#include "features/pharmacy/pharmacy_area.h"

#include "core/i18n/locale_notifier.h"
#include "features/pharmacy/ui/pharmacy_excel_import_sheet.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"
#include "features/pharmacy/ui/pharmacy_shelf_dialogs.h"
#include "features/pharmacy/ui/stock_write_off_dialog.h"
#include "shell/feature_registries.h"
#include "shell/navigation/router.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerPharmacyRepositories(ServiceLocator& /*locator*/) {
  // The pharmacy's data is the partner workspace's (PartnerRepository).
}

void registerPharmacy(const FeatureRegistries& registries) {
  // The partner portal's body for pharmacy users; "router" is the portal's.
  registries.dialogs.addDialog(u"PharmacyPartnerDashboard"_s, [](const DialogArguments& arguments) {
    // The cast gives null when "router" is absent or holds another type, and the dashboard
    // receives that null.
    auto* router = qobject_cast<Router*>(arguments.values.value(u"router"_s).value<QObject*>());
    return new PharmacyPartnerDashboard(router);
  });
  registries.dialogs.addDialog(u"StockWriteOffDialog"_s, [](const DialogArguments& arguments) {
    // Left empty when no id was passed, so the dialog can tell "no item chosen" from an id of 0.
    std::optional<long long> inventoryId;
    if (arguments.values.contains(u"inventoryId"_s))
      inventoryId = arguments.integer(u"inventoryId"_s);
    return new StockWriteOffDialog(arguments.flag(u"arabic"_s, isArabicUi()), inventoryId);
  });
  registries.dialogs.addOpener(
      u"openPharmacyExcelImportSheet"_s,
      [](QWidget* context, const DialogArguments&) { openPharmacyExcelImportSheet(context); });
  // The public catalogue's "Add to Shelf".
  registries.dialogs.addOpener(
      u"addCatalogDrugToShelfAction"_s, [](QWidget* context, const DialogArguments& arguments) {
        // The id keeps its kind: a string stays a JSON string, so "007" keeps its zeros, and
        // anything else becomes an integer, 0 if it cannot be converted.
        const QVariant id = arguments.values.value(u"id"_s);
        const Json itemId = id.typeId() == QMetaType::QString
                                ? Json(toStd(id.toString()))
                                : Json(static_cast<long long>(id.toLongLong()));
        addCatalogDrugToShelfAction(context, itemId, arguments.callback(u"onDone"_s));
      });
}

}  // namespace hc
