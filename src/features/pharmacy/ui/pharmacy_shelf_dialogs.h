#pragma once
// The partner pharmacy's small dialogs: the shelf row's stock levels and
// price, the sheet that registers a drug the catalogue lacks, the clinical
// query to the prescriber, and the catalogue's "Add to Shelf" action.
//
// Each writes through the workspace's notifier (PartnerPortalNotifier), which
// reports the outcome in the portal: posted, kept in the outbox, or refused
// with the server's message.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

class PartnerPortalNotifier;

// "Adjust Stock Levels": the quantity and the safety level, each as it is.
// "Update" starts the write (without waiting) when both read as whole
// numbers of 0 or more, and closes the dialog in every case; "Cancel" closes.
class StockLevelsDialog : public QWidget {
  Q_OBJECT
 public:
  StockLevelsDialog(PartnerPortalNotifier& notifier, long long itemId, long long quantity,
                    long long safetyLevel, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  long long itemId_;
  QLineEdit* quantity_;
  QLineEdit* level_;
};

// "Set Shelf Price": the custom price (empty when the row has none). "Update"
// starts the write when the text reads as a number of 0 or more with a point
// for decimals ("12,5" does not), and closes in every case.
class ShelfPriceDialog : public QWidget {
  Q_OBJECT
 public:
  ShelfPriceDialog(PartnerPortalNotifier& notifier, long long itemId,
                   std::optional<double> customPrice, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  long long itemId_;
  QLineEdit* price_;
};

// "Clinical Query": the question as typed (an empty one too). "Send" starts
// it without waiting and closes; "Cancel" closes and sends nothing.
class ClinicalQueryDialog : public QWidget {
  Q_OBJECT
 public:
  ClinicalQueryDialog(PartnerPortalNotifier& notifier, long long prescriptionId,
                      QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  long long prescriptionId_;
  QPlainTextEdit* text_;
};

// "Add Drug to Shelf": English and Arabic names, strength, dosage form
// ("Tablet" first), category ("other" first) and price. ADD & STOCK does
// nothing while both names are empty; otherwise it sends the fields as typed
// ({"new_med_name", "new_med_name_ar", "new_med_strength", "new_med_form",
// "new_med_category", "new_med_price", "is_in_stock": true}), is disabled
// until the write has answered, and closes the sheet once it was kept; a
// refusal keeps the sheet and what was typed.
class AddDrugSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit AddDrugSheet(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

  // The map ADD & STOCK sends.
  Json fields() const;
  void submit();

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  QLineEdit* englishName_;
  QLineEdit* arabicName_;
  QLineEdit* strength_;
  QComboBox* form_;
  QComboBox* category_;
  QLineEdit* price_;
  SheetActionButton* add_;
};

void openStockLevelsDialog(QWidget* context, PartnerPortalNotifier& notifier, long long itemId,
                           long long quantity, long long safetyLevel);
void openShelfPriceDialog(QWidget* context, PartnerPortalNotifier& notifier, long long itemId,
                          std::optional<double> customPrice);
void openClinicalQueryDialog(QWidget* context, PartnerPortalNotifier& notifier,
                             long long prescriptionId);
void openAddDrugSheet(QWidget* context, PartnerPortalNotifier& notifier);

// The catalogue's "Add to Shelf" for a pharmacy user: the drug `itemId` onto
// the shelf through the workspace's notifier; kept, "Added to Shelf
// successfully!" in green over `context` while it is shown. `onDone` runs
// once the addition has ended, whatever became of it. The workspace's
// notifier unless one is given.
void addCatalogDrugToShelfAction(QWidget* context, Json itemId, std::function<void()> onDone = {},
                                 PartnerPortalNotifier* notifier = nullptr);

}  // namespace hc
