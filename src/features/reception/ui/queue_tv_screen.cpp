/*
 * Draws a right-to-left Arabic wall display of the queue: one large card for the patient being
 * served, a list of cards for those waiting, a clock and a notice line. The constructor builds the
 * fixed frame once, and render() then replaces only the parts whose data changed. Data flows one
 * way: the hub refreshes over the notifier, the notifier emits stateChanged, and render() compares
 * the new state with the rows last drawn. Those remembered rows and their built flags decide what
 * is rebuilt and whether the serving card animates. The layouts and the animation must exist
 * before the first render().
 */
#include "features/reception/ui/queue_tv_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/edition_profile.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Navy fills the screen. Green marks the patient being served and the clock, light blue the first
// waiting row, and orange the other waiting numbers and the count.
const QColor kTvNavy(0x07, 0x1B, 0x36);
const QColor kTvGreen(0x16, 0xC6, 0x0C);
const QColor kTvLightBlue(0x38, 0xBD, 0xF8);
const QColor kTvOrange(0xF4, 0x92, 0x0A);
constexpr auto kTvRefreshInterval = 10s;
// Held in seconds; queueEtaText() turns it into minutes, so 900 adds 15 minutes for each place in
// the list.
constexpr int kTvSecondsPerPatient = 900;

// The parent may be null, as for the empty-list text in renderWaiting(); the layout the label is
// added to then gives it one.
QLabel* tvLabel(const QString& objectName, const QString& text, int size, int weight,
                const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

// `alpha` runs from 0 (invisible) to 1 (solid).
QColor tvWhite(double alpha) {
  QColor white(Qt::white);
  white.setAlphaF(static_cast<float>(alpha));
  return white;
}

// The idle card: the clinic is ready for the next patient.
QWidget* tvIdleCard() {
  // Built without a parent: renderServing() adds the card to the serving column, which adopts it,
  // and deletes it at the next change.
  auto* card = new QWidget;
  card->setObjectName(u"tvIdleCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The rule names the card's own object, so its border and background are not inherited as a
  // style by the labels inside it.
  card->setStyleSheet(
      u"#tvIdleCard { background: %1; border: 1px solid %2; border-radius: 24px; }"_s.arg(
          styleSheetRgba(Qt::white, 0.04), styleSheetRgba(Qt::white, 0.12)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 32, 24, 32);
  column->setSpacing(12);
  auto* seat = new QLabel(card);
  seat->setAlignment(Qt::AlignCenter);
  seat->setPixmap(materialIconPixmap(u"event_seat", tvWhite(0.5), 72, card->devicePixelRatioF()));
  column->addWidget(seat);
  auto* ready = tvLabel(u"tvIdleTitle"_s, u"العيادة جاهزة"_s, 34, QFont::Bold, Qt::white, card);
  ready->setAlignment(Qt::AlignCenter);
  column->addWidget(ready);
  auto* next = tvLabel(u"tvIdleHint"_s, u"بانتظار المريض التالي..."_s, 20, QFont::Normal,
                       tvWhite(0.6), card);
  next->setAlignment(Qt::AlignCenter);
  column->addWidget(next);
  return card;
}

// The serving card of the row now with the doctor.
QWidget* tvServingCard(const QueueEntry& row) {
  auto* card = new QWidget;
  card->setObjectName(u"tvServingCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      u"#tvServingCard { background: %1; border: 2px solid %2; border-radius: 24px; }"_s.arg(
          styleSheetRgba(kTvGreen, 0.15), kTvGreen.name()));
  // The glow occupies the card's single graphics effect. A widget holds only one, which is why the
  // fade in renderServing() is set on the host around the card instead.
  auto* glow = new QGraphicsDropShadowEffect(card);
  // An alpha of 128 out of 255 is about half strength, and the zero offset below spreads the glow
  // evenly on all four sides.
  glow->setColor(QColor(kTvGreen.red(), kTvGreen.green(), kTvGreen.blue(), 128));
  glow->setBlurRadius(40);
  glow->setOffset(0, 0);
  card->setGraphicsEffect(glow);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 28);
  column->setSpacing(10);
  auto* number = new QLabel(u"#"_s + QString::number(row.queueNumber), card);
  number->setObjectName(u"tvServingNumber"_s);
  number->setAlignment(Qt::AlignCenter);
  number->setFont(figuresFont(110, QFont::Black));
  setTextColor(number, kTvGreen);
  column->addWidget(number);
  auto* name = tvLabel(u"tvServingName"_s, row.patient.fullName, 40, QFont::Bold, Qt::white, card);
  name->setAlignment(Qt::AlignCenter);
  // A long name wraps to further lines rather than widening the panel at this font size.
  name->setWordWrap(true);
  column->addWidget(name);
  auto* clinic = new QLabel(u"العيادة: د. "_s + row.doctorName, card);
  clinic->setObjectName(u"tvServingDoctor"_s);
  clinic->setFont(interfaceFont(20, QFont::DemiBold));
  clinic->setStyleSheet(
      u"QLabel { background: %1; color: white; border-radius: 14px;"
      u" padding: 6px 18px; }"_s.arg(styleSheetRgba(kTvGreen, 0.3)));
  column->addWidget(clinic, 0, Qt::AlignCenter);
  return card;
}

// Builds one row of the waiting list. `position` is the zero-based place in the list, not the
// queue number: it picks the highlight and the estimated wait, while the number shown comes from
// the entry. A row that moves up therefore needs a new card, which renderWaiting() gives it by
// rebuilding the whole list.
QWidget* tvWaitingCard(const QueueEntry& row, int position, const QColor& primary) {
  const bool first = position == 0;
  auto* card = new QWidget;
  card->setObjectName(u"tvWaitingCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(
      first
          ? u"#tvWaitingCard { background: %1; border: 2px solid %2; border-radius: 16px; }"_s.arg(
                styleSheetRgba(primary, 0.3), kTvLightBlue.name())
          : u"#tvWaitingCard { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
                styleSheetRgba(Qt::white, 0.04), styleSheetRgba(Qt::white, 0.08)));
  auto* row_ = new QHBoxLayout(card);
  row_->setContentsMargins(16, 12, 16, 12);
  row_->setSpacing(14);
  const QColor accent = first ? kTvLightBlue : kTvOrange;
  auto* number = new QLabel(QString::number(row.queueNumber), card);
  number->setObjectName(u"tvWaitingNumber"_s);
  number->setAlignment(Qt::AlignCenter);
  // The radius of 28 in the style below is half of this fixed 56, which makes the badge a circle;
  // change the two together.
  number->setFixedSize(56, 56);
  number->setFont(figuresFont(22, QFont::Bold));
  number->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 28px; }"_s.arg(
      styleSheetRgba(accent, 0.18), accent.name()));
  row_->addWidget(number);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(
      tvLabel(u"tvWaitingName"_s, row.patient.fullName, 22, QFont::Bold, Qt::white, card));
  // Position 0 gets the "you are next" text in light blue, the later ones a number of minutes in
  // faded white.
  texts->addWidget(tvLabel(u"tvWaitingEta"_s, queueEtaText(position), 16, QFont::DemiBold,
                           first ? kTvLightBlue : tvWhite(0.5), card));
  row_->addLayout(texts, 1);
  auto* slotColumn = new QVBoxLayout;
  slotColumn->setSpacing(2);
  auto* clockIcon = new QLabel(card);
  clockIcon->setAlignment(Qt::AlignCenter);
  clockIcon->setPixmap(
      materialIconPixmap(u"schedule", tvWhite(0.6), 20, card->devicePixelRatioF()));
  slotColumn->addWidget(clockIcon);
  // A slot that is empty or only spaces shows dashes, so the column keeps its shape; any other
  // slot is shown as it came.
  const QString slot = row.timeSlot.trimmed().isEmpty() ? u"--:--"_s : row.timeSlot;
  auto* slotText = tvLabel(u"tvWaitingSlot"_s, slot, 16, QFont::DemiBold, tvWhite(0.8), card);
  slotText->setAlignment(Qt::AlignCenter);
  slotColumn->addWidget(slotText);
  row_->addLayout(slotColumn);
  return card;
}

}  // namespace

// Multiplies before dividing: position 1 gives 1 * 900 / 60 = 15 minutes and position 3 gives 45.
// Position 0, or a negative one, gets the message to be ready, without a number.
QString queueEtaText(int position) {
  if (position <= 0) return u"تجهز، دورك هو القادم فور خروج المريض!"_s;
  const int minutes = position * kTvSecondsPerPatient / 60;
  return u"الوقت المقدر: "_s + QString::number(minutes) + u" دقيقة"_s;
}

// --- QueueTvClock --------------------------------------------------------------------

QueueTvClock::QueueTvClock(Clock& clock, QWidget* parent)
    : QLabel(parent), clock_(clock), timer_(new ClockTimer(clock, 1s, true, this)) {
  setObjectName(u"queueTvClock"_s);
  QFont font = figuresFont(32, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  setFont(font);
  setTextColor(this, kTvGreen);
  // The screen around it runs right to left; the time has to keep its hours on the left.
  setLayoutDirection(Qt::LeftToRight);
  connect(timer_, &ClockTimer::timeout, this, &QueueTvClock::tick);
}

// The text is set before the timer starts, or the label would stay blank until the first second
// had passed. A repeated show event while the timer runs changes nothing.
void QueueTvClock::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  if (timer_->isActive()) return;
  tick();
  timer_->start();
}

void QueueTvClock::tick() {
  // Reads the injected clock each time instead of adding a second, so a late tick cannot make the
  // display drift.
  setText(clock_.now().toLocalTime().toString(u"HH:mm:ss"_s));
}

// --- QueueTvScreen ---------------------------------------------------------------------

QueueTvScreen::QueueTvScreen(ReceptionNotifier* notifier, Clock* clock, HubClientOptions hubOptions,
                             QWidget* parent)
    : QWidget(parent),
      notifier_(notifier ? notifier : &receptionProvider().notifier()),
      clock_(clock ? *clock : appClock()) {
  setObjectName(u"queueTvScreen"_s);
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#queueTvScreen { background: %1; }"_s.arg(kTvNavy.name()));
  // Only a missing clock is filled in, so a caller's own choice stands. This has to come before
  // the hub is built from the options.
  if (!hubOptions.clock) hubOptions.clock = &clock_;
  hub_ = new QueueDisplayHub(*notifier_, hubOptions, this);
  // Created here but started only after the first frame, at the end of the constructor.
  refreshTimer_ = new ClockTimer(clock_, kTvRefreshInterval, true, this);
  // The tick is a coroutine and a timer cannot await it, so it is launched and left to finish by
  // itself.
  connect(refreshTimer_, &ClockTimer::timeout, this,
          [this] { fireAndForget(hub_->queueDisplayTick()); });

  const EditionProfile& edition = EditionProfile::current();
  const QColor primary = currentTheme().colors.primary;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* top = new QWidget(this);
  top->setObjectName(u"tvTopBar"_s);
  top->setAttribute(Qt::WA_StyledBackground);
  top->setStyleSheet(u"#tvTopBar { background: %1; }"_s.arg(primary.name()));
  auto* bar = new QHBoxLayout(top);
  bar->setContentsMargins(24, 12, 24, 12);
  bar->setSpacing(14);
  auto* icon = new QLabel(top);
  icon->setObjectName(u"tvEditionIcon"_s);
  const QString iconName = isHospitalEdition() ? u"local_hospital"_s : u"medical_services"_s;
  icon->setProperty("iconName", iconName);
  icon->setPixmap(materialIconPixmap(iconName, Qt::white, 36, devicePixelRatioF()));
  bar->addWidget(icon);
  bar->addWidget(
      tvLabel(u"tvTitle"_s, u"شاشة العرض — "_s + edition.nameAr, 26, QFont::Bold, Qt::white, top),
      1);
  bar->addWidget(new QueueTvClock(clock_, top));
  column->addWidget(top);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(24, 24, 24, 24);
  body->setSpacing(24);
  auto* servingPanel = new QWidget(this);
  auto* servingOuter = new QVBoxLayout(servingPanel);
  servingOuter->setContentsMargins(0, 0, 0, 0);
  servingOuter->setSpacing(16);
  servingOuter->addWidget(tvLabel(u"tvServingHeading"_s, u"يتلقى الرعاية الآن"_s, 24, QFont::Bold,
                                  tvWhite(0.5), servingPanel));
  // The host stays for the life of the screen while the card inside it is replaced. The transition
  // works on the host's layout margins and effect, so a card swapped in midway simply continues
  // the running animation.
  servingHost_ = new QWidget(servingPanel);
  servingColumn_ = new QVBoxLayout(servingHost_);
  servingColumn_->setContentsMargins(0, 0, 0, 0);
  servingOuter->addWidget(servingHost_);
  servingOuter->addStretch(1);
  // Stretch 2 here against 3 for the waiting panel gives the serving side about two fifths of the
  // width.
  body->addWidget(servingPanel, 2);

  auto* waitingPanel = new QWidget(this);
  auto* waitingOuter = new QVBoxLayout(waitingPanel);
  waitingOuter->setContentsMargins(0, 0, 0, 0);
  waitingOuter->setSpacing(12);
  auto* heading = new QHBoxLayout;
  heading->addWidget(
      tvLabel(u"tvWaitingHeading"_s, u"قائمة الانتظار"_s, 24, QFont::Bold, Qt::white, waitingPanel),
      1);
  waitingCount_ = new QLabel(waitingPanel);
  waitingCount_->setObjectName(u"tvWaitingCount"_s);
  waitingCount_->setFont(interfaceFont(16, QFont::Bold));
  waitingCount_->setStyleSheet(
      u"QLabel { background: %1; color: %2; border-radius: 12px;"
      u" padding: 4px 14px; }"_s.arg(styleSheetRgba(kTvOrange, 0.2), kTvOrange.name()));
  heading->addWidget(waitingCount_);
  waitingOuter->addLayout(heading);
  auto* rule = new QFrame(waitingPanel);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetRgba(Qt::white, 0.15)));
  waitingOuter->addWidget(rule);
  auto* scroll = new QScrollArea(waitingPanel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the navy of the screen show through the scroll area and the list widget inside it.
  scroll->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* list = new QWidget;
  waitingColumn_ = new QVBoxLayout(list);
  waitingColumn_->setContentsMargins(0, 0, 0, 0);
  waitingColumn_->setSpacing(10);
  // This stretch stays the last item and pushes the cards to the top. renderWaiting() relies on
  // it: it inserts in front of it and clears the list down to one item.
  waitingColumn_->addStretch(1);
  scroll->setWidget(list);
  waitingOuter->addWidget(scroll, 1);
  body->addWidget(waitingPanel, 3);
  column->addLayout(body, 1);

  auto* footer = new QWidget(this);
  footer->setObjectName(u"tvFooter"_s);
  footer->setAttribute(Qt::WA_StyledBackground);
  footer->setStyleSheet(u"#tvFooter { background: %1; }"_s.arg(styleSheetRgba(primary, 0.8)));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(24, 10, 24, 10);
  footerRow->setSpacing(12);
  auto* megaphone = new QLabel(footer);
  megaphone->setPixmap(materialIconPixmap(u"campaign", kTvGreen, 28, devicePixelRatioF()));
  footerRow->addWidget(megaphone);
  const QString notice =
      u"يرجى تجهيز بطاقة الهوية أو التأمين قبل الدخول. نتمنى لكم دوام الصحة والعافية — "_s +
      edition.nameAr + u" ("_s + edition.nameEn + u")."_s;
  auto* noticeLabel = tvLabel(u"tvNotice"_s, notice, 18, QFont::DemiBold, Qt::white, footer);
  noticeLabel->setToolTip(notice);
  // The notice is long, and its natural width would otherwise set a minimum for the whole window.
  // Ignoring it lets the label shrink and be cut off; the tooltip holds the full text.
  noticeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  footerRow->addWidget(noticeLabel, 1);
  column->addWidget(footer);

  transition_ = new QVariantAnimation(this);
  transition_->setDuration(kTransitionMs);
  transition_->setStartValue(0.0);
  transition_->setEndValue(1.0);
  // This curve overshoots its end value before settling, so progress can exceed 1 on the way; the
  // handler below clamps it for the margins and the opacity.
  transition_->setEasingCurve(QEasingCurve::OutBack);
  connect(transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (!servingCard_) return;
    const double progress = value.toDouble();
    // The card seems to grow because its margins shrink: progress 0 gives 40 px at the sides and
    // 20 above and below, 0.5 gives 20 and 10, and 1 gives none.
    const int inset = qRound((1.0 - std::clamp(progress, 0.0, 1.0)) * 40);
    servingColumn_->setContentsMargins(inset, inset / 2, inset, inset / 2);
    // The cast yields null when no fade is installed, for instance once the finished handler has
    // removed it.
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(servingHost_->graphicsEffect()))
      fade->setOpacity(std::clamp(progress, 0.0, 1.0));
  });
  connect(transition_, &QVariantAnimation::finished, this, [this] {
    servingColumn_->setContentsMargins(0, 0, 0, 0);
    // Clearing the effect also deletes it, as the widget owns it. The next change installs a new
    // one.
    servingHost_->setGraphicsEffect(nullptr);
  });

  // Connected before the first render below, so no change in between is missed.
  connect(notifier_, &ReceptionNotifier::stateChanged, this,
          [this](const ReceptionState& state) { render(state); });
  // Draws what the notifier already holds, so the screen has content before any refresh has
  // answered.
  render(notifier_->state());
  // The first refresh is launched without waiting for its result, so the periodic timer starts
  // even if that refresh is slow or fails.
  runAfterFirstFrame(this, [this] {
    fireAndForget(hub_->refreshLiveQueue());
    refreshTimer_->start();
  });
}

// Hands the hub's task straight to the caller, who can await the reload itself.
QCoro::Task<> QueueTvScreen::loadQueueFromServer() {
  return hub_->loadQueueFromServer();
}

void QueueTvScreen::render(const ReceptionState& state) {
  renderServing(state);
  renderWaiting(state);
}

// Shows the first current row, or the idle card when there is none. An identical row returns
// early, so the regular refreshes do not rebuild or flicker the card.
void QueueTvScreen::renderServing(const ReceptionState& state) {
  std::optional<QueueEntry> row;
  if (!state.current.empty()) row = state.current.front();
  // The flag is needed because an empty servingRow_ also means "idle": without it the first render
  // of an empty queue would look unchanged and draw nothing.
  if (servingBuilt_ && row == servingRow_) return;
  // Only a different patient row, or a switch to or from idle, counts as a change worth animating.
  // If the same id arrives with a corrected name, the card is rebuilt but does not fade in again.
  const bool changed = !servingBuilt_ || row.has_value() != servingRow_.has_value() ||
                       (row && servingRow_ && row->id != servingRow_->id);
  servingBuilt_ = true;
  servingRow_ = row;
  // Deleting the card also takes it out of the layout. On the first call the pointer is null and
  // this does nothing.
  delete servingCard_;
  servingCard_ = row ? tvServingCard(*row) : tvIdleCard();
  servingColumn_->addWidget(servingCard_);
  if (!changed) return;
  // Stopping early does not emit finished, so the handler that removes the effect does not run
  // here; installing the new effect deletes the old one.
  transition_->stop();
  auto* fade = new QGraphicsOpacityEffect(servingHost_);
  // Starts invisible, so the new card cannot flash at full strength before the first animation
  // step.
  fade->setOpacity(0.0);
  servingHost_->setGraphicsEffect(fade);
  transition_->start();
}

// The count is written on every call, but the cards are rebuilt only when the list differs in some
// entry or in order.
void QueueTvScreen::renderWaiting(const ReceptionState& state) {
  waitingCount_->setText(u"المنتظرون: "_s + QString::number(state.waiting.size()));
  if (waitingBuilt_ && state.waiting == waitingShown_) return;
  waitingBuilt_ = true;
  waitingShown_ = state.waiting;
  // Takes items from the front until only the trailing stretch is left. An item taken from a
  // layout belongs to the caller, so both the widget and the item are deleted.
  while (waitingColumn_->count() > 1) {
    QLayoutItem* item = waitingColumn_->takeAt(0);
    delete item->widget();
    delete item;
  }
  // Read at each rebuild, so the cards use the theme current at that moment.
  const QColor primary = currentTheme().colors.primary;
  if (waitingShown_.empty()) {
    auto* none = tvLabel(u"tvNoWaiting"_s, u"لا يوجد مرضى في قائمة الانتظار حالياً."_s, 20,
                         QFont::Normal, tvWhite(0.5), nullptr);
    none->setAlignment(Qt::AlignCenter);
    waitingColumn_->insertWidget(0, none);
    return;
  }
  for (std::size_t i = 0; i < waitingShown_.size(); ++i) {
    // Inserting at index i keeps the queue's order and leaves the stretch behind the last card.
    waitingColumn_->insertWidget(static_cast<int>(i),
                                 tvWaitingCard(waitingShown_[i], static_cast<int>(i), primary));
  }
}

}  // namespace hc
