/*
 * Runs one insurance lookup for a patient and swaps the middle of the dialog between a spinner, an
 * error text and a policy card. The constructor builds the fixed heading and Close button, has
 * render() draw the spinner, then starts verifyInsuranceEligibility(). When the reply lands, that
 * coroutine sets the state fields and calls render() again. render() reads only loading_,
 * errorText_ and policy_, in that order, so the fields must be set before it is called.
 */
#include "features/reception/ui/insurance_eligibility_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/clock.h"
#include "core/i18n/locale_notifier.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/data/reception_repository.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/insurance_card.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kEligibilityBlue(0x00, 0x88, 0xFE);

// The same in both languages.
const QString kEligibilityTitle = u"Insurance Check"_s;
const QString kEligibilityNone = u"No active insurance found or expired."_s;
const Bilingual kEligibilityClose{u"إغلاق"_s, u"Close"_s};

}  // namespace

QString InsuranceEligibilityDialog::noInsuranceText() {
  return kEligibilityNone;
}

InsuranceEligibilityDialog::InsuranceEligibilityDialog(const QString& patientId, Dependencies deps,
                                                       QWidget* parent)
    : QWidget(parent), patientId_(patientId), deps_(std::move(deps)) {
  setObjectName(u"insuranceEligibilityDialog"_s);
  const bool arabic = isArabicUi();
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
  setMaximumWidth(520);
  // Must be filled in before the check starts below, because the coroutine copies this pointer as
  // its first step.
  if (!deps_.repository) deps_.repository = serviceLocator().get<ReceptionRepository>();
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 16);
  column->setSpacing(16);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(
      materialIconPixmap(u"verified_user"_s, kEligibilityBlue, 26, devicePixelRatioF()));
  heading->addWidget(icon);
  auto* title = new QLabel(kEligibilityTitle, this);
  title->setObjectName(u"insuranceCheckTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, theme.colors.onSurface);
  heading->addWidget(title, 1);
  column->addLayout(heading);

  // An empty slot between heading and buttons. render() puts one view at a time into it, so the
  // heading and the Close button are built once only.
  body_ = new QVBoxLayout;
  column->addLayout(body_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  close_ = new QPushButton(kEligibilityClose.pick(arabic), this);
  close_->setObjectName(u"insuranceCheckClose"_s);
  close_->setFlat(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setFont(interfaceFont(14, QFont::DemiBold));
  close_->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 8px 14px; }"_s.arg(
      kEligibilityBlue.name()));
  connect(close_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(close_);
  column->addLayout(actions);

  // Needs body_ to exist already. loading_ starts true, so this first call shows the spinner
  // before the request is made.
  render();
  fireAndForget(verifyInsuranceEligibility());
}

void InsuranceEligibilityDialog::render() {
  // The old view is hidden at once because deleteLater() frees it only when control returns to the
  // event loop. Left visible, it would still take room in the layout when adjustSize() runs below.
  if (shown_) {
    shown_->hide();
    shown_->deleteLater();
    shown_ = nullptr;
  }
  if (loading_) {
    auto* area = new QWidget(this);
    area->setObjectName(u"insuranceCheckLoading"_s);
    area->setMinimumHeight(100);
    auto* centre = new QHBoxLayout(area);
    centre->addStretch(1);
    centre->addWidget(new ProgressSpinner(kEligibilityBlue, 28, area));
    centre->addStretch(1);
    shown_ = area;
  } else if (errorText_) {
    auto* text = new QLabel(*errorText_, this);
    text->setObjectName(u"insuranceCheckError"_s);
    text->setWordWrap(true);
    text->setFont(interfaceFont(15, QFont::DemiBold));
    setTextColor(text, errorMessageColor());
    shown_ = text;
  } else {
    Clock& clock = deps_.clock ? *deps_.clock : appClock();
    // The check sets errorText_ whenever policy_ is empty, so this branch normally has a policy
    // and the empty object is only a fallback.
    auto* card = new InsuranceCard(policy_.value_or(Json::object()), this, clock);
    card->setObjectName(u"insuranceCheckCard"_s);
    shown_ = card;
  }
  body_->addWidget(shown_);
  // The three views differ in height, so the dialog is fitted again after each swap, within the
  // width limits set in the constructor.
  adjustSize();
}

QCoro::Task<> InsuranceEligibilityDialog::verifyInsuranceEligibility() {
  // The dialog can be closed while the request runs. What the request needs is copied into locals,
  // and no member is touched after the wait until self has been tested.
  QPointer<InsuranceEligibilityDialog> self(this);
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  const QString patientId = patientId_;
  std::optional<Json> policy;
  try {
    Json data = co_await repository->fetchInsuranceEligibility(patientId);
    // A reply that is not an object leaves policy empty and so ends in the error text, just as an
    // exception does.
    if (data.is_object()) policy = std::move(data);
  } catch (...) {
    // Every failure reads the same (below).
  }
  if (!self) co_return;
  loading_ = false;
  policy_ = std::move(policy);
  if (!policy_) errorText_ = kEligibilityNone;
  render();
  // Sent last, so a listener already finds isLoading(), policy() and errorText() settled.
  Q_EMIT checkFinished();
}

void InsuranceEligibilityDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentTheme().colors.surface);
  painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

void openInsuranceEligibilityDialog(QWidget* context, const QString& patientId) {
  CentredDialog::open(context, new InsuranceEligibilityDialog(patientId));
}

}  // namespace hc
