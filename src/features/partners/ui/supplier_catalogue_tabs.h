#pragma once
// The supplier's contract, catalogue and product tabs in the partner portal:
//  - Contract Pricing: the contract prices (medication, buyer, minimum
//    quantity and terms, the price in YER and a switch that toggles the
//    contract) and "Add Contract", which opens AddContractSheet;
//  - Claims Log: the claimable catalogue with "CLAIM" for an unclaimed row
//    and "PENDING AUDIT" for any other, and "Browse Catalog" to the public
//    medications list;
//  - Market Demand: its title and an empty state (nothing is loaded);
//  - Products Catalog: the same rows as products with their price, "Add
//    Product" (AddProductSheet) and the inline registration form.
// Each renders the workspace's notifier. A button that writes is disabled
// until its write has answered; what became of the write is the portal's
// message (posted, kept in the outbox, or refused with the server's words).

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class PartnerPortalNotifier;
class Router;
class TintedButton;
struct PartnerPortalState;

// The codes of contractPaymentTerms(): "cod" (the first), "net30",
// "net60", "prepaid".
QStringList contractPaymentTermCodes();

class ContractPricingTab : public QWidget {
  Q_OBJECT
 public:
  explicit ContractPricingTab(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const PartnerPortalState& state);
  QWidget* buildContractCard(long long id, const QString& medication, const QString& buyer,
                             long long minimum, const QString& terms, double price, bool active);

  QPointer<PartnerPortalNotifier> notifier_;
  QStackedWidget* body_;
  QVBoxLayout* list_;
};

// "Add B2B Contract Price": medication id and price required (read through
// ContractPriceRequest::fromForm: nothing is sent when either does not
// read), minimum quantity "1" and discount "0.00" to start, the payment
// terms ("cod" first). SEAL CONTRACT is disabled until the write answered;
// the sheet closes once it was kept and stays, as typed, when refused.
class AddContractSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit AddContractSheet(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);
  void seal();

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  QLineEdit* medication_;
  QLineEdit* price_;
  QLineEdit* minimum_;
  QLineEdit* discount_;
  QComboBox* terms_;
  SheetActionButton* seal_;
};

class CatalogClaimsTab : public QWidget {
  Q_OBJECT
 public:
  // `router` opens the public catalogue.
  CatalogClaimsTab(Router& router, PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const PartnerPortalState& state);

  QPointer<Router> router_;
  QPointer<PartnerPortalNotifier> notifier_;
  QStackedWidget* body_;
  QVBoxLayout* list_;
  // The rows whose claim runs (their "id" as JSON text): their CLAIM stays
  // disabled through the reloads until the claim has answered.
  QStringList claiming_;
};

QWidget* buildMarketDemandTab(QWidget* parent = nullptr);

// The inline registration: the classification ("drug" first; the strength
// field only for "drug"), the English and Arabic names, the strength and the
// price. SUBMIT TO CATALOG does nothing while the English name or the price
// is empty; it sends {"name", "name_ar", "strength" (drugs only), "price"}
// as typed and, once the write was kept, empties the texts (the
// classification stays). The texts live as long as the form.
class ProductRegistrationForm : public QWidget {
  Q_OBJECT
 public:
  explicit ProductRegistrationForm(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);
  void submit();

 private:
  void showStrengthFor(const QString& type);

  QPointer<PartnerPortalNotifier> notifier_;
  QComboBox* type_;
  QLineEdit* englishName_;
  QLineEdit* arabicName_;
  QWidget* strengthBox_;
  QLineEdit* strength_;
  QLineEdit* price_;
  TintedButton* submit_;
};

// "Add Product to Catalog": name, strength and price; sent as a "drug" with
// {"name", "strength" (also when empty), "price"}; nothing while the name or
// the price is empty; closes once the write was kept.
class AddProductSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit AddProductSheet(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);
  void save();

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  QLineEdit* name_;
  QLineEdit* strength_;
  QLineEdit* price_;
  SheetActionButton* save_;
};

class CatalogProductsTab : public QWidget {
  Q_OBJECT
 public:
  explicit CatalogProductsTab(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const PartnerPortalState& state);

  QPointer<PartnerPortalNotifier> notifier_;
  QStackedWidget* body_;
  QVBoxLayout* list_;
};

void openAddContractSheet(QWidget* context, PartnerPortalNotifier& notifier);
void openAddProductSheet(QWidget* context, PartnerPortalNotifier& notifier);

}  // namespace hc
