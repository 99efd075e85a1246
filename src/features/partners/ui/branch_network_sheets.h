#pragma once
// The franchise branch network of a partner that runs a chain: the sheet of
// its branches, the form that deploys a new one, and the dialog that shows
// the new branch manager's one-time login.
//
// The portal's "Franchise Network" action opens the branch sheet; its
// "Deploy Branch" closes it and opens the form. The form's button sends the
// deployment through the notifier (deployBranch) and is disabled while it
// runs, so a second press sends nothing. Posted, the server issues the
// login: the portal's listener shows the success text and opens the
// credentials dialog. Queued (offline), the form closes and the portal shows
// the offline text; no login exists yet, so no dialog opens. Refused, the
// form stays open with what was typed and the portal shows the server's
// message.

#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/partners/data/partner_records.h"
#include "features/partners/data/partner_write_requests.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace hc {

class BottomSheet;
class CentredDialog;
class LazyListView;
class PartnerPortalNotifier;
class SheetActionButton;
template <typename T>
class RowListModel;

// One branch row as the sheet shows it ("partners/branches/").
struct BranchLine {
  int rank = 0;  // its place in the list, from 0
  QString name;
  QString manager;  // "contact_person"
  QString phone;
  bool active = true;  // "is_active", true when absent

  bool operator==(const BranchLine&) const = default;
};
std::vector<BranchLine> branchLines(const JsonRows& branches);

// The message that hands the login to the branch manager, in Arabic whatever
// the interface speaks: the greeting with the name, then the username and
// the password on lines of their own.
QString branchCredentialsMessage(const Json& credentials);

// The branches held when it opens, or the words for a chain of one.
class BranchNetworkSheet : public SheetCard {
  Q_OBJECT
 public:
  BranchNetworkSheet(PartnerPortalNotifier& notifier, QWidget* portal, QWidget* parent = nullptr);

  LazyListView* list() const { return list_; }

 private:
  QWidget* buildRow(const BranchLine& line);

  QPointer<PartnerPortalNotifier> notifier_;
  QPointer<QWidget> portal_;
  LazyListView* list_ = nullptr;
  RowListModel<BranchLine>* rows_ = nullptr;
};

// Four empty fields each time it opens; the phone field shows "+967 " before
// the number.
class DeployBranchSheet : public SheetCard {
  Q_OBJECT
 public:
  DeployBranchSheet(PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

  // The button's press: nothing while the branch name or the phone is blank
  // or a deployment runs.
  void submit();
  bool isDeploying() const { return deploying_; }
  // The deployment's answer: the form closes once the branch is kept
  // (posted or queued) and stays open with its texts when it was refused.
  void deployed(const WriteOutcome& outcome);

 private:
  void setDeploying(bool deploying);

  QPointer<PartnerPortalNotifier> notifier_;
  QLineEdit* name_;
  QLineEdit* manager_;
  QLineEdit* phone_;
  QPlainTextEdit* address_;
  SheetActionButton* provision_;
  bool deploying_ = false;
};

// The new branch manager's login, shown once: a tap outside does not close
// it; "WhatsApp" sends the login to the manager's phone and leaves it open;
// "Close" drops the credentials from the workspace (clearCredentials).
class BranchCredentialsDialog : public QWidget {
  Q_OBJECT
 public:
  BranchCredentialsDialog(PartnerPortalNotifier& notifier, Json credentials,
                          QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<PartnerPortalNotifier> notifier_;
  Json credentials_;
};

// Open the three over the window of `portal`.
BottomSheet* openBranchNetworkSheet(QWidget* portal, PartnerPortalNotifier& notifier);
BottomSheet* openDeployBranchSheet(QWidget* portal, PartnerPortalNotifier& notifier);
CentredDialog* showBranchCredentialsDialog(QWidget* portal, PartnerPortalNotifier& notifier,
                                           const Json& credentials);

}  // namespace hc
