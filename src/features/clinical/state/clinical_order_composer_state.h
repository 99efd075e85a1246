#pragma once
// What the order composer holds and the rules of its catalogue search field.
//
// The composer (ui/clinical_order_composer.h) writes one order of a visit:
// a prescription, a laboratory or radiology order, a procedure or a device.
// Its kind is fixed by the list that opened it. The texts of the form live in
// the sheet's fields; ClinicalOrderComposer::state() gives them together with
// the choices below.
//
// The search field offers the catalogue rows of the kind:
//
//   const std::vector<Json> rows = co_await composerCatalogOptions(search, kind, text);
//
// A picked row selects the item and fills some fields (catalogPickOf); what
// a tile shows of a row comes from the catalogOption* readers.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

// The order kinds the composer knows ("prescription", "lab", "radiology",
// "procedure", "device"); another text composes a device-like order.
namespace order_kinds {
inline constexpr char prescription[] = "prescription";
inline constexpr char lab[] = "lab";
inline constexpr char radiology[] = "radiology";
inline constexpr char procedure[] = "procedure";
inline constexpr char device[] = "device";
}  // namespace order_kinds

struct ClinicalOrderComposerState {
  QString kind;
  qint64 appointmentId = 0;
  bool arabic = true;

  // The picked catalogue item.
  std::optional<qint64> selectedItemId;
  std::optional<QString> selectedItemName;
  std::optional<QString> selectedItemDetail;

  // Prescription choices.
  QString route = QStringLiteral("oral");
  QString mealTiming = QStringLiteral("any");
  bool daw = false;  // dispense as written
  bool prn = false;  // as needed
  // Laboratory and radiology urgency.
  bool stat = false;
  // A commit is running.
  bool submitting = false;

  // The texts of the form, as typed.
  QString dose;
  QString frequency;
  QString duration;
  QString quantity = QStringLiteral("1");
  QString refills = QStringLiteral("0");
  QString prnCondition;
  QString notes;  // instructions, operative or clinical notes, fitting instructions
  QString procedureFee;
  QString preOpPreparations;
  QString recoveryProtocol;
  QString hospitalDays = QStringLiteral("0");
};

// The search behind the field: the kind's catalogue rows for a query
// (DoctorDashboardNotifier::searchCatalog in the application).
using ComposerCatalogSearch =
    std::function<QCoro::Task<std::vector<Json>>(QString kind, QString query)>;

// The options for the field's text: nothing, and no search, while the text
// has fewer than 2 characters once trimmed; otherwise the search of `kind`
// with the text as typed.
QCoro::Task<std::vector<Json>> composerCatalogOptions(ComposerCatalogSearch search, QString kind,
                                                      QString text);

// --- what a tile shows of a catalogue row ------------------------------------
// Promoted for the list: "is_promoted" true, or a "promotion_score" above 0.
bool catalogOptionPromoted(const Json& row);
// "stock_status" "out_of_stock", or "is_in_stock" false.
bool catalogOptionOutOfStock(const Json& row);
// "name_ar" (Arabic, when not empty), else "name", else "Item".
QString catalogOptionName(const Json& row, bool arabic);
// With an active ingredient: it, " • ", then the strength, else the form;
// otherwise the form, a space, then the strength, else the category.
QString catalogOptionSecondLine(const Json& row);
// The price followed by " YER"; none without a "price".
std::optional<QString> catalogOptionPrice(const Json& row);
// The text a pick leaves in the field: "⭐ " for an "is_promoted" true row,
// then "name_ar" (Arabic, when not empty), else "name", else "text", else
// "Unknown".
QString catalogPickFieldText(const Json& row, bool arabic);

// --- a pick --------------------------------------------------------------------
// What picking a row does to the form. Fields left none keep what they hold.
struct CatalogPick {
  // The text of "id" read as a whole number: 0 without "id", none when it is
  // not a whole number.
  std::optional<qint64> itemId;
  // "name_ar" (Arabic, when not empty), else "name", else "text".
  std::optional<QString> itemName;
  // "form", a space, "strength" (else "category"), trimmed.
  QString itemDetail;
  // Prescriptions: the item whose pharmacy offers to look up (id above 0).
  std::optional<qint64> pharmacyLookupId;
  std::optional<QString> dose;
  std::optional<QString> notes;
  std::optional<QString> procedureFee;
  std::optional<QString> preOpPreparations;
  std::optional<QString> recoveryProtocol;
  std::optional<QString> hospitalDays;
};

// The pick of `row` in a composer of `kind`. Prescriptions take the dose from
// "strength" and the notes from "notes"; procedures the fee from "cost" (else
// "price"), the notes from "details", "preop_preparations",
// "recovery_protocol" and "expected_hospital_days"; notes-like texts keep the
// part of the composer's language (splitBilingualText). Other kinds only
// select the item.
CatalogPick catalogPickOf(const Json& row, const QString& kind, bool arabic);

}  // namespace hc
