#pragma once
// The "Orders & Referrals" tab of the clinical workspace: one card per kind
// of order (kWorkspaceItemKinds), each with its print and add buttons and
// one tile per row (buildWorkspaceItemTile, workspace_item_tile.h). The tab
// keeps no state: the screen builds it again from each workspace state.
//
// The composer, the referral dialog and the procedure report editor open
// through featureDialogRegistry() ("ClinicalOrderComposer", "ReferralDialog",
// "ProcedureReportEditor"); the result viewers through the router
// ("/radiology/viewer/<id>", "/lab/viewer" with the report's address).

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <vector>

namespace hc {

class Router;

// What every list of one visit's tab shares.
struct WorkspaceOrdersContext {
  qint64 appointmentId = 0;
  // The consultation record's "id", else the appointment's (the print pages'
  // identifier).
  qint64 recordId = 0;
  // The router that shows the viewers (nullptr: none can open).
  std::function<Router*()> router;
  // The record waits for its server number (workspaceRecordId): nothing can
  // be added, and the "Add" buttons say so.
  bool recordPendingSync = false;
};

class WorkspaceOrdersList : public QFrame {
  Q_OBJECT
 public:
  struct Fields {
    Bilingual title;
    QString icon;
    QColor accent;
    std::vector<Json> rows;
    QString kind;
  };
  WorkspaceOrdersList(Fields fields, WorkspaceOrdersContext context, bool arabic,
                      QWidget* parent = nullptr);

  const Fields& fields() const { return fields_; }
  const WorkspaceOrdersContext& context() const { return context_; }
  bool arabic() const { return arabic_; }

  // The header's buttons.
  void printList();
  void addRow();

 private:
  Fields fields_;
  WorkspaceOrdersContext context_;
  bool arabic_;
};

class WorkspaceOrdersTab : public QScrollArea {
  Q_OBJECT
 public:
  WorkspaceOrdersTab(WorkspaceOrdersContext context, const ClinicalWorkspaceState& state,
                     QWidget* parent = nullptr);
};

}  // namespace hc
