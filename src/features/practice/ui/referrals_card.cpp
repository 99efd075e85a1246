#include "features/practice/ui/referrals_card.h"

#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "shell/widgets/ui/list_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The row's tint: the accent colour thinly over the card.
QColor tintOf(const QColor& accent) {
  QColor tint = accent;
  tint.setAlphaF(0.06);
  return tint;
}

QScrollArea* listPage(QVBoxLayout*& list, const QString& name) {
  QScrollArea* scroll = scrollingListPage(list, name, {0, 8, 0, 8}, 8);
  scroll->setFixedHeight(ReferralsCard::kListHeight);
  return scroll;
}

}  // namespace

const Bilingual& ReferralsCard::incomingText() {
  static const Bilingual text{u"إحالات واردة"_s, u"Incoming"_s};
  return text;
}

const Bilingual& ReferralsCard::outgoingText() {
  static const Bilingual text{u"إحالات صادرة"_s, u"Outgoing"_s};
  return text;
}

const Bilingual& ReferralsCard::emptyText() {
  static const Bilingual text{u"لا توجد إحالات مسجلة."_s, u"No referrals found."_s};
  return text;
}

const Bilingual& ReferralsCard::replyText() {
  static const Bilingual text{u"رد"_s, u"Reply"_s};
  return text;
}

QString ReferralsCard::fromLine(const ReferralRow& row, QStringView languageCode) {
  static const Bilingual from{u"من: د. "_s, u"From: Dr. "_s};
  return from.pick(languageCode) + isolated(row.referringDoctorName);
}

QString ReferralsCard::toLine(const ReferralRow& row, QStringView languageCode) {
  static const Bilingual to{u"إلى: د. "_s, u"To: Dr. "_s};
  return to.pick(languageCode) + isolated(row.targetDoctorName);
}

ReferralsCard::ReferralsCard(DoctorDashboardNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"referralsCard"_s);
  styleAsCard(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(u"referralsTabs"_s);
  tabs_->setDocumentMode(true);
  tabs_->addTab(listPage(incomingList_, u"incomingReferrals"_s), QString());
  tabs_->addTab(listPage(outgoingList_, u"outgoingReferrals"_s), QString());
  column->addWidget(tabs_);

  connect(&notifier, &DoctorDashboardNotifier::stateChanged, this, &ReferralsCard::render);
  followLanguage(this, [this] { retranslate(); });
}

void ReferralsCard::retranslate() {
  const QString code = currentLanguageCode();
  tabs_->setTabText(0, incomingText().pick(code));
  tabs_->setTabText(1, outgoingText().pick(code));
  if (notifier_) render(notifier_->state());
}

void ReferralsCard::render(const DoctorDashboardState& state) {
  fillList(incomingList_, state.incomingReferrals, Direction::incoming);
  fillList(outgoingList_, state.outgoingReferrals, Direction::outgoing);
}

void ReferralsCard::fillList(QVBoxLayout* list, const std::vector<ReferralRow>& rows,
                             Direction direction) {
  clearLayout(list);
  if (rows.empty()) {
    auto* empty = new QLabel(emptyText().pick(currentLanguageCode()));
    empty->setObjectName(u"referralsEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    list->addWidget(empty, 1);
    return;
  }
  for (const ReferralRow& row : rows) list->addWidget(rowWidget(row, direction));
  list->addStretch(1);
}

QWidget* ReferralsCard::rowWidget(const ReferralRow& row, Direction direction) {
  const ThemeColors& colors = currentTheme().colors;
  const QColor accent = row.isUrgent() ? colors.error : colors.primary;
  const bool incoming = direction == Direction::incoming;

  auto* frame = new QFrame;
  frame->setObjectName(u"referralRow"_s);
  frame->setProperty("urgent", row.isUrgent());
  frame->setAttribute(Qt::WA_StyledBackground, true);
  frame->setStyleSheet(u"QFrame#referralRow { background: %1; border-radius: 10px; }"_s.arg(
      tintOf(accent).name(QColor::HexArgb)));
  auto* line = new QHBoxLayout(frame);
  line->setContentsMargins(10, 8, 10, 8);
  line->setSpacing(10);

  auto* icon = new QLabel(frame);
  icon->setObjectName(u"referralIcon"_s);
  icon->setPixmap(materialIconPixmap(incoming ? u"arrow_downward" : u"arrow_upward", accent, 20,
                                     devicePixelRatioF()));
  line->addWidget(icon);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* name = new QLabel(frame);
  name->setObjectName(u"referralPatient"_s);
  applyTextStyle(name, TextRole::titleSmall);
  name->setText(lineText(name->fontMetrics().elidedText(row.patientName, Qt::ElideRight, 220),
                         currentLanguageCode()));
  name->setToolTip(row.patientName);
  texts->addWidget(name);
  const QString code = currentLanguageCode();
  auto* doctor = new QLabel(incoming ? fromLine(row, code) : toLine(row, code), frame);
  doctor->setObjectName(u"referralDoctor"_s);
  applyTextStyle(doctor, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(doctor);
  line->addLayout(texts, 1);

  if (incoming && !row.isCompleted()) {
    auto* reply = new QPushButton(replyText().pick(currentLanguageCode()), frame);
    reply->setObjectName(u"referralReplyButton"_s);
    reply->setFlat(true);
    reply->setCursor(Qt::PointingHandCursor);
    connect(reply, &QPushButton::clicked, this, [this, id = row.id] {
      if (notifier_) openCounterReportDialog(this, *notifier_, id);
    });
    line->addWidget(reply);
  }
  return frame;
}

}  // namespace hc
