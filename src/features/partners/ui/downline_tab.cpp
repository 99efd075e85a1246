/*
 * Shows the agent tree under a title and a hire button, and knows the board only through
 * callbacks. registerDownlineTab supplies these Actions and pushes each DistributorState in
 * through showTree and setAgentActionRunning; taps in the tree go back out through manageAgent. A
 * hire's outcome travels another way: from the first click on, the tab also watches the supervisor
 * notifier, and reportHire turns its changes into a credentials dialog or an error bar.
 */
#include "features/partners/ui/downline_tab.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/state/supervisor_texts.h"
#include "features/partners/ui/adjust_commission_dialog.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/hire_sub_distributor_dialog.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"
#include "features/partners/ui/supervisor_matrix_screen.h"
#include "features/partners/ui/supervisor_matrix_texts.h"
#include "shell/navigation/ui/agent_tree_list.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The board's reload, with the notifier as a parameter: the frame keeps it
// whatever becomes of the closure that started it.
QCoro::Task<> downlineReload(QPointer<DistributorNotifier> notifier) {
  if (notifier) co_await notifier->fetchDashboard();
}

}  // namespace

DownlineTab::DownlineTab(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), shown_(Json::object()) {
  setObjectName(u"downlineTab"_s);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"downlineScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always scrollable, so that a short tree can still be pulled.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* page = new QWidget(scroll);
  page->setObjectName(u"downlinePage"_s);
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 24);
  column_->setSpacing(16);

  auto* header = new QHBoxLayout;
  title_ = new QLabel(page);
  title_->setObjectName(u"downlineTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleMedium);
  header->addWidget(title_, 1);
  hire_ = new QPushButton(page);
  hire_->setObjectName(u"downlineHireButton"_s);
  hire_->setIcon(materialIcon(u"person_add", currentTheme().colors.onPrimary));
  header->addWidget(hire_, 0, Qt::AlignVCenter);
  column_->addLayout(header);
  // This stretch must stay the last item: showTree inserts the tree just before it.
  column_->addStretch(1);
  scroll->setWidget(page);

  pull_ = new PullToRefresh(
      scroll,
      [this]() -> QCoro::Task<> {
        if (actions_.refresh) co_await actions_.refresh();
      },
      this);
  pull_->setShortcutScope(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pull_);

  connect(hire_, &QPushButton::clicked, this, [this] {
    // Comes before the dialog, so that the state from before the hire is on record when the first
    // change arrives.
    watchHires();
    openHireSubDistributorDialog(this, actions_.afterHire);
  });
  followLanguage(this, [this] { retranslate(); });
}

// Subscribes once; later clicks return at the first line. The credentials and the running flag
// present now become the baseline, so credentials left by an earlier hire are not reported as new.
void DownlineTab::watchHires() {
  if (supervisor_) return;
  supervisor_ = &supervisorMatrixProvider().watch(this);
  credentialsSeen_ = supervisor_->state().credentials;
  hireRunning_ = supervisor_->state().isSubmitting;
  connect(supervisor_, &SupervisorMatrixNotifier::stateChanged, this, &DownlineTab::reportHire);
}

// Compares each state with the last one seen. A hire that goes from submitting to not submitting
// has ended, and only then is an error shown; credentials are shown when they differ from those
// seen before.
void DownlineTab::reportHire(const SupervisorMatrixState& state) {
  const bool newCredentials = state.credentials && state.credentials != credentialsSeen_;
  credentialsSeen_ = state.credentials;
  const bool hireEnded = hireRunning_ && !state.isSubmitting;
  hireRunning_ = state.isSubmitting;
  // Stands after the bookkeeping on purpose: changes made while a matrix screen is open are
  // recorded but not shown, and do not surface here once it closes.
  if (SupervisorMatrixScreen::anyOpen() || !supervisor_) return;
  bool clear = false;
  if (newCredentials) {
    // The dialog's callback holds this copy and not the tab, so it can clear the credentials
    // without the tab.
    const QPointer<SupervisorMatrixNotifier> supervisor = supervisor_;
    openSupervisorCredentialsDialog(this, *state.credentials,
                                    supervisor_matrix_texts::roleSubDistributor.pick(isArabicUi()),
                                    [supervisor] {
                                      if (supervisor) supervisor->clearCredentials();
                                    });
    clear = true;
  }
  if (hireEnded && state.errorMessage) {
    showErrorMessage(this, *state.errorMessage);
    clear = true;
  }
  // On the next turn, so every listener of this change sees the texts.
  if (clear) {
    QTimer::singleShot(0, supervisor_.data(), [supervisor = supervisor_] {
      if (supervisor) supervisor->clearMessages();
    });
  }
}

void DownlineTab::retranslate() {
  const bool arabic = isArabicUi();
  title_->setText(supervisor_texts::downlineTitle.pick(arabic));
  hire_->setText(supervisor_texts::downlineHire.pick(arabic));
  // The nodes' texts follow the language too.
  const Json tree = shown_;
  // showTree always compares an object, which never equals null, so this forces a rebuild. The
  // copy is taken first, or the tree would be lost here.
  shown_ = nullptr;
  showTree(tree);
}

// Replaces the whole tree widget when the data differs; anything but an object counts as an empty
// tree. A change of isLoading alone leaves the widget in place.
void DownlineTab::showTree(const Json& tree) {
  const Json next = tree.is_object() ? tree : Json::object();
  if (tree_ && next == shown_) return;
  shown_ = next;
  if (tree_) {
    // Hidden at once but deleted later, because a tap inside the old tree may be what led here,
    // and its code must be able to return first.
    tree_->hide();
    tree_->deleteLater();
  }
  const QPointer<DownlineTab> self(this);
  auto toggle = [self](const Json& agent) {
    if (self && self->actions_.manageAgent)
      self->actions_.manageAgent(wholeNumberOr(agent, "id"), u"toggle"_s, std::nullopt);
  };
  auto editCut = [self](const Json& agent) {
    if (!self) return;
    // The id is read before the dialog opens, so a confirmed cut goes to the agent that was tapped
    // even if the tree has been replaced meanwhile.
    const long long id = wholeNumberOr(agent, "id");
    openAdjustCommissionDialog(self, textOr(agent, "name"), numberOr(agent, "cut_percentage"),
                               [self, id](double cut) {
                                 if (self && self->actions_.manageAgent)
                                   self->actions_.manageAgent(id, u"update_cut"_s, cut);
                               });
  };
  tree_ = new AgentTreeList(shown_, toggle, editCut);
  // With header and stretch the count is 2, so the first tree goes in at 1. On a replacement the
  // old one still counts: 3 items, inserted at 2, again just before the stretch.
  column_->insertWidget(column_->count() - 1, tree_);
}

// Kept as a property of the tab, not of the tree, so it outlasts a replaced tree.
void DownlineTab::setAgentActionRunning(bool running) {
  setProperty(kAgentActionsBusy, running);
}

void registerDownlineTab() {
  DistributorBoardScreen::setTabBuilder(
      DistributorBoardScreen::downline, [](const DistributorTabContext& context) -> QWidget* {
        // The actions share this guarded pointer, so one that runs after the notifier is gone does
        // nothing.
        const QPointer<DistributorNotifier> notifier(&context.notifier);
        auto* tab = new DownlineTab(
            {.refresh = [notifier] { return downlineReload(notifier); },
             .manageAgent =
                 [notifier](long long id, QString action, std::optional<double> cut) {
                   if (notifier) fireAndForget(notifier->manageAgent(id, std::move(action), cut));
                 },
             .afterHire =
                 [notifier] {
                   if (notifier) fireAndForget(notifier->fetchDashboard());
                 }});
        auto render = [tab](const DistributorState& state) {
          tab->showTree(state.endlessTree.value_or(Json::object()));
          tab->setAgentActionRunning(state.isLoading);
        };
        // stateChanged reports later changes only, so the state already loaded is drawn here
        // first.
        render(context.notifier.state());
        // With the tab as the context object, Qt drops the connection when the tab is destroyed,
        // which the plain pointer in render relies on.
        QObject::connect(&context.notifier, &DistributorNotifier::stateChanged, tab, render);
        return tab;
      });
}

}  // namespace hc
