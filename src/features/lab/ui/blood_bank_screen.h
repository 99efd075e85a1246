#pragma once
// The blood bank (route "/lis/blood-bank"): the units of the bank with their
// ISBT-128 donation number, group, volume, status and expiry, and the sheet
// that crossmatches an available unit against a patient's requisition. The
// server runs the crossmatch by the chosen method and reserves a compatible
// unit for 48 hours.
//
// Online only. The units load after the first frame and on the bar's
// refresh; a refresh keeps the list on screen until the new one arrives. A
// first load that fails shows its failure in place of the list; a refresh
// that fails keeps the list and says why. A fact the server left out shows
// "--", and a unit whose status or group is unknown offers no crossmatch.

#include "core/bilingual.h"
#include "features/lab/data/blood_bank_repository.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabAppBar;
class Router;
class SheetActionButton;

class BloodBankScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the screen was pushed.
  explicit BloodBankScreen(std::shared_ptr<BloodBankRepository> repository,
                           Router* router = nullptr, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::vector<BloodUnit>& units() const { return units_; }

  // Loads the units. Never throws.
  QCoro::Task<> loadBloodUnits();
  // The crossmatch sheet for `unit`.
  void openCrossmatchSheet(const BloodUnit& unit);

  static const Bilingual& titleText();

 private:
  void retranslate();
  void render();
  QWidget* buildUnitCard(const BloodUnit& unit, QWidget* parent);

  std::shared_ptr<BloodBankRepository> repository_;
  std::vector<BloodUnit> units_;
  bool loading_ = true;
  bool loaded_ = false;  // a load has succeeded
  QString failure_;      // the first load's failure, shown in place of the list

  LabAppBar* bar_;
  QStackedWidget* body_;
  QLabel* failureText_;
  QVBoxLayout* list_;
};

// The crossmatch of one unit: requisition number, patient identifier and
// method ("antiglobulin" at first). Blank texts send nothing. While the
// request runs the button is disabled; the verdict closes the sheet and is
// shown green (compatible and reserved) or red; a failure keeps the sheet
// open with what was typed and shows "Error: " and the shared error text.
class CrossmatchSheet : public QWidget {
  Q_OBJECT
 public:
  CrossmatchSheet(std::shared_ptr<BloodBankRepository> repository, BloodUnit unit, bool arabic,
                  QWidget* parent = nullptr);

  bool isSubmitting() const { return submitting_; }
  // Never throws.
  QCoro::Task<> submitCrossmatch();

 Q_SIGNALS:
  // The server answered; the sheet closes next.
  void crossmatched();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<BloodBankRepository> repository_;
  BloodUnit unit_;
  bool arabic_;
  bool submitting_ = false;
  QLineEdit* requisition_;
  QLineEdit* patient_;
  QComboBox* method_;
  SheetActionButton* submit_;
};

// The verdict's message: the reply's "is_compatible" must be the JSON true.
QString crossmatchVerdictText(const Json& reply, bool arabic);

}  // namespace hc
