#pragma once
// One row of the workspace's order lists (prescriptions, radiology and
// laboratory orders, procedures, assisted devices, referrals): what its tile
// says and which of its actions it offers. The kinds are those of
// kWorkspaceItemKinds (state/workspace_items.h).

#include "core/json.h"

#include <QString>
#include <Qt>

#include <optional>

class QLabel;
class QWidget;

namespace hc {

class WorkspaceOrdersList;

struct WorkspaceItemTileText {
  QString title;
  QString subtitle;
  bool operator==(const WorkspaceItemTileText&) const = default;
};

// The title and subtitle of `row` in the list of `kind`, in Arabic or
// English. Names and texts are shown as the row holds them; a "status" and an
// "urgency" by their labels ("pending" -> "Pending"), the parts of a
// subtitle that hold something joined by bullets; a missing value gives the
// kind's default. A row that is not a map, or whose title, "status"
// (radiology and laboratory), "category" or "instructions" is there but not
// a text, is titled "Parse Error".
WorkspaceItemTileText workspaceItemTileText(const QString& kind, const Json& row, bool arabic);

// True for a radiology or laboratory row whose result can be viewed: its
// "status" is "completed" or its "status_display" is "Completed".
bool workspaceItemHasResult(const QString& kind, const Json& row);

// The laboratory report of `row`: its "report_file" when that is an http or
// https address; anything else counts as no report.
std::optional<QString> labReportAddress(const Json& row);

// The server page that prints the list of `kind` for the consultation
// record `recordId` ("print/lab/<id>/"), or an empty text for the kinds that
// have none (procedures, referrals).
QString workspaceListPrintPath(const QString& kind, qint64 recordId);

// The tile of `row` in `list`: its title and subtitle, then its buttons:
// for a procedure "Edit Procedure Report" and "Print A4 Report", for a
// radiology or laboratory row with a result the viewer, and the delete
// button. Buttons that need the server's identifier of the row are disabled,
// with a hint that the row waits to be synchronised, while the row has none
// (workspaceItemId).
QWidget* buildWorkspaceItemTile(WorkspaceOrdersList& list, const Json& row);

// Puts the label's text on the reading side of the interface whatever script
// it is in, and runs it in its own script's direction, so that a Latin
// sentence in the Arabic interface keeps its full stop at its end. Call after
// the text is set; `vertical` is added to the alignment.
void alignToReadingSide(QLabel* label, Qt::Alignment vertical = {});

}  // namespace hc
