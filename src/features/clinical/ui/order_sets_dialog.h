#pragma once
// The order sets sheet: applies one of the built-in clinical bundles
// (order_set_catalog.h) to a visit in one action.
//
// Registered as the feature dialog "OrderSetsDialog" ({"visitId", "arabic"});
// the notes tab and the hub open it through openOrderSetsSheet().
//
// The doctor picks a bundle by its chip (another bundle starts with every
// item ticked; the chip already chosen changes nothing), unticks what is not
// wanted (a tap anywhere on a row), and sees the ticked count and total. The
// deploy button, enabled while something is ticked and no apply runs, POSTs
// the ticked items to "doctor/workspace/<visit>/apply-order-set/" (online
// only, nothing queued). "success": the sheet closes, the visit's workspace
// reloads and a green message says so. Anything else, a refusal included,
// shows the reason (the server's message when it gave one) in red and keeps
// the sheet as it was. Texts follow the dialog's language flag.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_workspace_provider.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hc {

class ApiClient;
class ProgressSpinner;
struct DialogArguments;

class OrderSetsDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<ApiClient> client;
    // The visits' workspace notifiers (the application's when null).
    ClinicalWorkspaceHolder* workspaces = nullptr;
  };

  static const Bilingual& appliedText();

  OrderSetsDialog(qint64 appointmentId, bool arabic, Dependencies deps, QWidget* parent = nullptr);
  ~OrderSetsDialog() override;

  const QString& selectedSlug() const { return selectedSlug_; }
  const std::set<QString>& excludedItemKeys() const { return excludedItemKeys_; }
  bool isDeploying() const { return isDeploying_; }

  // A chip's action.
  void selectBundle(const QString& slug);
  // A row's action: unticks a ticked item, ticks an unticked one.
  void toggleItem(const QString& key);
  // The deploy button's action: starts an apply; nothing while one runs.
  void applyOrderSet();

  QSize sizeHint() const override;

 Q_SIGNALS:
  // An apply has ended: applied (the sheet is closing) or not.
  void applyFinished(bool applied);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ItemRow {
    QString key;
    QWidget* frame;
    QCheckBox* tick;
    QLabel* title;
    QLabel* price;
    QColor accent;
  };

  QCoro::Task<> runApply();
  const Json& bundle() const;
  void rebuildCard();
  void refresh();
  void refreshChips();
  void setDeploying(bool deploying);
  bool stillShown();
  QWidget* addSection(QVBoxLayout* column, std::string_view list, const QColor& accent);

  qint64 appointmentId_;
  bool arabic_;
  Dependencies deps_;
  QString selectedSlug_;
  bool isDeploying_ = false;
  std::set<QString> excludedItemKeys_;

  std::vector<std::pair<QString, QPushButton*>> chips_;
  QScrollArea* cardScroll_;
  QWidget* card_ = nullptr;
  std::vector<ItemRow> rows_;
  QLabel* countLabel_;
  QLabel* totalLabel_;
  QPushButton* deploy_;
  ProgressSpinner* spinner_;
};

// The factory of the feature dialog "OrderSetsDialog": the application's
// client and workspace notifiers.
QWidget* buildOrderSetsDialog(const DialogArguments& arguments);

}  // namespace hc
