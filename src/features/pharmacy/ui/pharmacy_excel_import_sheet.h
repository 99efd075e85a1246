#pragma once
// The pharmacy's spreadsheet import ("Bulk Pharmacy Inventory Import"), in
// two steps over the workspace's notifier: the picked .xls or .xlsx file is
// uploaded and the server's preview shown row by row; confirming it imports
// the rows and reloads the shelf.
//
// The sheet shows the preview view while the notifier holds preview rows and
// a preview id, else the upload view: the tip with "Template" (the server's
// template in the browser), the pick area (the picked file by its own name)
// and ANALYZE & PREVIEW (enabled once a file is picked and while no import
// step runs). The preview view lists the rows, "Back / Re-upload" drops the
// preview (the picked file stays) and CONFIRM & IMPORT closes the sheet once
// the import was confirmed. The close button drops the preview too; a sheet
// dismissed otherwise leaves it for the next opening, which starts without a
// picked file.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QStackedWidget;

namespace hc {

class LazyListView;
class PartnerPortalNotifier;
struct PartnerPortalState;
template <typename T>
class RowListModel;

// One preview row: the verdict's colour and icon in a tinted circle ("READY"
// green, "DUPLICATE" orange, "BANNED" red, anything else grey), the name
// ("Unknown" without one), "Qty: … • Price: … YER" over "Form: … • Str: …"
// ("-" for what is missing) and the verdict's word.
QWidget* buildImportPreviewRow(const Json& row, bool arabic);

// A preview row with its place in the preview.
struct ImportPreviewLine {
  int index = 0;
  Json row;
  bool operator==(const ImportPreviewLine&) const = default;
};

// The public origin setting + "/api/pharmacy/excel/template/", in the
// external browser (none of this application's headers or tokens go with it).
QCoro::Task<> openPharmacyExcelTemplate();

class PharmacyExcelImportSheet : public SheetCard {
  Q_OBJECT
 public:
  // The workspace's notifier unless one is given.
  explicit PharmacyExcelImportSheet(bool arabic, PartnerPortalNotifier* notifier = nullptr,
                                    QWidget* parent = nullptr);

  const std::optional<QString>& selectedFile() const { return selectedFile_; }
  bool showsPreview() const;
  // The file picker, restricted to "xls" and "xlsx"; a cancelled pick
  // changes nothing.
  QCoro::Task<> pickPharmacyExcelFile();

 private:
  void render(const PartnerPortalState& state);
  QWidget* buildUploadView();
  QWidget* buildPreviewView();

  QPointer<PartnerPortalNotifier> notifier_;
  std::optional<QString> selectedFile_;
  QStackedWidget* views_;
  QWidget* pickArea_;
  QLabel* pickIcon_;
  QLabel* pickText_;
  SheetActionButton* analyse_;
  QLabel* previewHeading_;
  LazyListView* previewList_;
  RowListModel<ImportPreviewLine>* previewRows_;
  SheetActionButton* confirm_;
};

// Opens the sheet over `context` (85 % of the window's height).
void openPharmacyExcelImportSheet(QWidget* context);

}  // namespace hc
