#include "features/partners/ui/distributor_earnings_tab.h"

#include "features/partners/state/distributor_notifier.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

QCoro::Task<> distributorPullRefresh(QPointer<DistributorNotifier> notifier) {
  if (!notifier) co_return;
  co_await notifier->fetchDashboard();
}

}  // namespace

DistributorEarningsTab::DistributorEarningsTab(Router& router, DistributorNotifier& notifier,
                                               QWidget* parent)
    : QWidget(parent), router_(&router), notifier_(&notifier) {
  setObjectName(u"distributorEarningsTab"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"distributorEarningsScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Always scrollable, so that it can be pulled.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  content->setObjectName(u"distributorEarningsPage"_s);
  page_ = new QVBoxLayout(content);
  page_->setContentsMargins(16, 16, 16, 24);
  page_->setSpacing(16);
  page_->addStretch(1);
  scroll_->setWidget(content);
  pull_ = new PullToRefresh(
      scroll_, [notifier = notifier_]() { return distributorPullRefresh(notifier); }, this);
  pull_->setObjectName(u"distributorEarningsPull"_s);
  column->addWidget(pull_);

  connect(notifier_, &DistributorNotifier::stateChanged, this, &DistributorEarningsTab::render);
  render(notifier_->state());
}

void DistributorEarningsTab::render(const DistributorState&) {}

}  // namespace hc
