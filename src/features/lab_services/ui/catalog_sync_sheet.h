#pragma once
// The catalogue sync and bulk import sheet of the test dictionary: bridges
// the facility's laboratory services into analytes, or imports analytes
// from pasted CSV text (the header row and one analyte a row, sent as it
// is, trimmed; the server parses it).
//
//   openCatalogSyncSheet(screen, isArabicUi());
//
// One request at a time: both buttons are disabled while it runs. Success
// closes the sheet and reports the reply's counts (English in both
// languages); a failure keeps the sheet, its text and both buttons, and
// shows netErrorMessage in the sheet's language. A blank CSV sends and
// shows nothing. The dictionary does not reload when the sheet closes.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <memory>

class QPlainTextEdit;

namespace hc {

class LabServicesRepository;
class SheetActionButton;

class CatalogSyncSheet : public SheetCard {
  Q_OBJECT
 public:
  CatalogSyncSheet(std::shared_ptr<LabServicesRepository> repository, bool arabic,
                   QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }

  // "SYNC FROM CLINIC SERVICES": POSTs {"action_type": "sync_clinic"}.
  void syncCatalogFromClinic();
  // "PROCESS CSV INGESTION": POSTs the trimmed text; nothing when blank.
  void importAnalyteCsv();

 private:
  void send(Json body, bool csv);
  void setBusy(bool busy);

  std::shared_ptr<LabServicesRepository> repository_;
  QPlainTextEdit* csv_;
  SheetActionButton* sync_;
  SheetActionButton* import_;
  bool busy_ = false;
};

// Opens the sheet over `context` with the service locator's repository and
// returns at once.
void openCatalogSyncSheet(QWidget* context, bool arabic);

}  // namespace hc
