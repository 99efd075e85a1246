/*
 * Shows a doctor's incoming and outgoing referrals on two tabs, each a lazily built list with a
 * label in its place when there are no rows. The notifier's state enters through render(), which
 * compares it with the rows held by the two models and then passes each list to fillList(). The
 * views build their rows through rowWidget(), using a stamp that depends on the shared rowEpoch_,
 * so the epoch has to move before the models change. Replying to a referral is handed over to the
 * counter-report dialog.
 */
#include "features/practice/ui/referrals_card.h"

#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The row's tint: the accent colour thinly over the card.
QColor tintOf(const QColor& accent) {
  // Works on a copy, so the accent itself stays opaque for the icon.
  QColor tint = accent;
  tint.setAlphaF(0.06);
  return tint;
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

// The prefix already holds the title, so the doctor's name has to come without one: otherwise the
// line would read "Dr. Dr.".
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
  incoming_ = referralTab(u"incomingReferrals"_s, Direction::incoming);
  outgoing_ = referralTab(u"outgoingReferrals"_s, Direction::outgoing);
  // Added without texts; retranslate() fills them in by position, so incoming must stay tab 0 and
  // outgoing tab 1. Adding a page also gives it its parent, which referralTab() leaves unset.
  tabs_->addTab(incoming_.page, QString());
  tabs_->addTab(outgoing_.page, QString());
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

// Brings both tabs up to date with the state. The comparison must come before fillList(), which
// replaces the rows it compares against; afterwards no change would be seen.
void ReferralsCard::render(const DoctorDashboardState& state) {
  const QString code = currentLanguageCode();
  const bool newLanguage = code != rowLanguage_;
  // An unchanged list compares equal after a language switch, so the switch has to count as a
  // change by itself. One epoch serves both tabs: a new incoming referral also changes the stamps
  // of the outgoing rows.
  if (newLanguage || state.incomingReferrals != incoming_.rows->rows() ||
      state.outgoingReferrals != outgoing_.rows->rows()) {
    ++rowEpoch_;
  }
  rowLanguage_ = code;
  fillList(incoming_, state.incomingReferrals);
  fillList(outgoing_, state.outgoingReferrals);
  // The rest is needed for a new language alone, where the rows may be the same as before and
  // setting them again need not make the views bind them anew.
  if (!newLanguage) return;
  for (const ReferralTab* tab : {&incoming_, &outgoing_}) {
    // Both pages hold a label with this name, so the search starts at the tab's own page and not
    // at the card. It relies on referralTab() having put one label and one list into each page.
    tab->page->findChild<QLabel*>(u"referralsEmpty"_s)->setText(emptyText().pick(code));
    tab->page->findChild<LazyListView*>()->rebindAll();
  }
}

ReferralsCard::ReferralTab ReferralsCard::referralTab(const QString& name, Direction direction) {
  ReferralTab tab;
  tab.rows = new RowListModel<ReferralRow>(
      [](const ReferralRow& row) { return QString::number(row.id); }, this);
  tab.page = new QStackedWidget;
  // Both pages get the same fixed height, so the card does not grow or shrink as referrals come
  // and go.
  tab.page->setFixedHeight(kListHeight);
  auto* list = new LazyListView;
  list->setPadding({0, 8, 0, 8});
  list->setSpacing(8);
  // The bind callback outlives this function, so it captures the model pointer and not `tab`, a
  // local returned by value.
  RowListModel<ReferralRow>* rows = tab.rows;
  list->setModel(
      rows, [] { return new CardSlot; },
      [this, rows, direction](QWidget* slot, int index) {
        const ReferralRow& row = rows->at(index);
        // With rowEpoch_ at 0 this is just the hash of the referral's id; each further epoch
        // changes it, even for a referral whose data stayed the same.
        const std::size_t stamp = qHash(rows->rowKey(index)) ^ (rowEpoch_ * 0x9E3779B97F4A7C15ULL);
        static_cast<CardSlot*>(slot)->show(
            stamp, [this, &row, direction] { return rowWidget(row, direction); });
      });
  tab.page->addWidget(lazyListPage(list, name));
  auto* empty = new QLabel;
  empty->setObjectName(u"referralsEmpty"_s);
  empty->setAlignment(Qt::AlignCenter);
  applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
  tab.page->addWidget(empty);
  return tab;
}

void ReferralsCard::fillList(const ReferralTab& tab, const std::vector<ReferralRow>& rows) {
  // Page 0 is the list and page 1 the empty label, in the order referralTab() adds them.
  tab.page->setCurrentIndex(rows.empty() ? 1 : 0);
  tab.rows->setRows(rows);
}

// Builds one row, without a parent. The direction decides the arrow, which doctor is named and
// whether a reply is possible; urgency decides the accent colour.
QWidget* ReferralsCard::rowWidget(const ReferralRow& row, Direction direction) {
  const ThemeColors& colors = currentTheme().colors;
  const QColor accent = row.isUrgent() ? colors.error : colors.primary;
  const bool incoming = direction == Direction::incoming;

  auto* frame = new QFrame;
  frame->setObjectName(u"referralRow"_s);
  frame->setProperty("urgent", row.isUrgent());
  frame->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names the frame because QLabel is a QFrame too: a plain QFrame rule would also
  // tint the labels inside. HexArgb keeps the alpha in the colour text, so a black accent gives
  // "#0f000000"; the default format would drop it and paint the row opaque.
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
  // The text style is applied before this, as the cut at 220 pixels is measured with the label's
  // current font. The tooltip keeps the full name.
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

  // Outgoing referrals and completed incoming ones get no button.
  if (incoming && !row.isCompleted()) {
    auto* reply = new QPushButton(replyText().pick(currentLanguageCode()), frame);
    reply->setObjectName(u"referralReplyButton"_s);
    reply->setFlat(true);
    reply->setCursor(Qt::PointingHandCursor);
    // The id is copied because the row may have left the model by the time of the click; the
    // notifier is likewise checked at the click, not when the row is built.
    connect(reply, &QPushButton::clicked, this, [this, id = row.id] {
      if (notifier_) openCounterReportDialog(this, *notifier_, id);
    });
    line->addWidget(reply);
  }
  return frame;
}

}  // namespace hc
