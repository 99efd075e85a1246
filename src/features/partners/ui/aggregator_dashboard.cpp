/*
 * Builds the two-tab aggregator screen and the booking form on its second tab. The dashboard
 * creates its widgets once, with empty texts and zero figures; retranslate() then fills in the
 * words and render() the figures and booking rows, and both are repeated as the language or the
 * notifier's state requires. The form stands outside that path: render() does not touch it, and
 * confirm() sends its texts to the notifier and waits for the outcome in a coroutine. Both classes
 * hold the notifier through a QPointer, so they can tell when it has been destroyed before them.
 */
#include "features/partners/ui/aggregator_dashboard.h"

#include "core/async.h"
#include "core/i18n/doctor_name.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/ui_language.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/partner_workspace_texts.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace wt = partner_workspace_texts;

// Fixed accents that do not follow the theme. The blue is shared by the tab strip, the form's
// heading and button, two of the figures and the status chip, so changing it recolours them
// together.
const QColor kAggregatorBlue(0x00, 0x88, 0xFE);
const QColor kAggregatorSky(0x38, 0xBD, 0xF8);
const QColor kAggregatorGreen(0x16, 0xC6, 0x0C);
const QColor kAggregatorAmber(0xFF, 0xC1, 0x07);

// Appends a caption and a line edit to `column` and returns the edit. The caption has no text yet:
// it is named after the field plus "Label", e.g. "bookingDoctorFieldLabel" for
// "bookingDoctorField", and aggregatorCaption() finds it again by that name.
QLineEdit* aggregatorField(QWidget* parent, QVBoxLayout* column, const QString& objectName) {
  auto* caption = new QLabel(parent);
  caption->setObjectName(objectName + u"Label"_s);
  applyTextStyle(caption, TextRole::labelLarge);
  column->addWidget(caption);
  column->addSpacing(6);
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(44);
  column->addWidget(field);
  return field;
}

// Sets the caption's text and the field's accessible name, looking both up by object name below
// `parent`. A name that is not found is skipped silently, so a field renamed in the constructor
// has to be renamed in retranslate() too. The field is sought as a QWidget because the time and
// notes inputs are not line edits.
void aggregatorCaption(QWidget* parent, const QString& objectName, const Bilingual& text) {
  if (auto* caption = parent->findChild<QLabel*>(objectName + u"Label"_s))
    caption->setText(inUiLanguage(text));
  if (auto* field = parent->findChild<QWidget*>(objectName))
    field->setAccessibleName(inUiLanguage(text));
}

// Builds the card for one booking with its texts resolved in the current language. Nothing in the
// row updates itself: render() discards the old rows and builds new ones.
QWidget* aggregatorBookingRow(const Json& booking) {
  const Theme& theme = currentTheme();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QString name = textOr(booking, "patient_name");
  // A booking without a patient name gets a placeholder, so the title line is not left blank.
  auto* title = new QLabel(name.isEmpty() ? inUiLanguage(wt::unnamedReferral) : name, content);
  title->setObjectName(u"bookingPatient"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(title, theme.colors.onSurface);
  texts->addWidget(title);
  auto* subtitle = new QLabel(inUiLanguage(wt::bookingDoctor) +
                                  withoutDoctorTitle(textOr(booking, "doctor_name")) + u" • "_s +
                                  textOr(booking, "time_slot"),
                              content);
  subtitle->setObjectName(u"bookingSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  const QString status = textOr(booking, "status");
  // An empty status reads as pending; any other goes through bookingStatusWord(). The chip stays
  // blue whatever the status, so only the word tells them apart.
  auto* chip = new PillLabel(status.isEmpty() ? inUiLanguage(wt::bookingPending)
                                              : wt::bookingStatusWord(status, isArabicUi()),
                             content);
  chip->setObjectName(u"bookingStatus"_s);
  chip->setFont(interfaceFont(10, QFont::Bold));
  chip->setContentsMargins(10, 4, 10, 4);
  chip->setRadius(12);
  chip->setColours(kAggregatorBlue, withOpacity(kAggregatorBlue, 0.1));
  row->addWidget(chip, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content);
  card->setObjectName(u"bookingCard"_s);
  return card;
}

// A frameless scroll area (no horizontal bar) around `page`.
QScrollArea* aggregatorScroll(QWidget* page, const QString& objectName) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page takes the viewport's width and can still be taller than it, which is what the
  // vertical bar scrolls. Without this it would keep the size of its own hint.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // QScrollArea wants the page's layout in place before setWidget(), so callers set up the page
  // first.
  scroll->setWidget(page);
  return scroll;
}

}  // namespace

// --- DirectBookingForm -------------------------------------------------------------

DirectBookingForm::DirectBookingForm(PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"directBookingForm"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  heading_ = new QLabel(page);
  heading_->setObjectName(u"directBookingHeading"_s);
  heading_->setWordWrap(true);
  heading_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(heading_, kAggregatorBlue);
  column->addWidget(heading_);
  column->addSpacing(24);
  doctor_ = aggregatorField(page, column, u"bookingDoctorField"_s);
  // The hint only suggests an on-screen keyboard; it does not reject other characters.
  doctor_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addSpacing(12);
  patientName_ = aggregatorField(page, column, u"bookingPatientField"_s);
  column->addSpacing(12);
  patientPhone_ = aggregatorField(page, column, u"bookingPhoneField"_s);
  patientPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addSpacing(12);
  date_ = aggregatorField(page, column, u"bookingDateField"_s);
  // QDate::toString() writes in the C locale, so the digits stay 0 to 9 in the Arabic interface as
  // well.
  date_->setText(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
  column->addSpacing(12);
  auto* timeCaption = new QLabel(page);
  timeCaption->setObjectName(u"bookingTimeFieldLabel"_s);
  applyTextStyle(timeCaption, TextRole::labelLarge);
  column->addWidget(timeCaption);
  column->addSpacing(6);
  // The starting time comes from the request struct's own default, so form and struct cannot
  // disagree. The format has to match that default, as a string that does not parse gives an
  // invalid QTime.
  time_ = new QTimeEdit(QTime::fromString(DirectBookingRequest{}.time, u"HH:mm"_s), page);
  time_->setObjectName(u"bookingTimeField"_s);
  time_->setDisplayFormat(u"HH:mm"_s);
  time_->setMinimumHeight(44);
  column->addWidget(time_);
  column->addSpacing(12);
  auto* notesCaption = new QLabel(page);
  notesCaption->setObjectName(u"bookingNotesFieldLabel"_s);
  applyTextStyle(notesCaption, TextRole::labelLarge);
  column->addWidget(notesCaption);
  column->addSpacing(6);
  complaint_ = new QPlainTextEdit(page);
  complaint_->setObjectName(u"bookingNotesField"_s);
  // Tab moves on to the next control, as in the single-line fields, and does not insert a tab
  // character.
  complaint_->setTabChangesFocus(true);
  // Room for two lines of text plus 24 pixels: a line spacing of 18 gives 2 x 18 + 24 = 60.
  complaint_->setFixedHeight(QFontMetrics(complaint_->font()).lineSpacing() * 2 + 24);
  column->addWidget(complaint_);
  column->addSpacing(24);
  confirm_ = new TintedButton(kAggregatorBlue, page);
  confirm_->setObjectName(u"bookingConfirmButton"_s);
  confirm_->setRadius(12);
  confirm_->setMinimumHeight(54);
  confirm_->setFont(interfaceFont(16, QFont::Bold));
  connect(confirm_, &QPushButton::clicked, this, &DirectBookingForm::confirm);
  column->addWidget(confirm_);
  column->addStretch(1);
  outer->addWidget(aggregatorScroll(page, u"directBookingScroll"_s));
  // retranslate() looks for the captions among this form's descendants, so the page must already
  // be in the layout when it first runs.
  followLanguage(this, [this] { retranslate(); });
}

// Rewrites captions, accessible names and the button only, so a change of language in the middle
// of a booking keeps what was typed.
void DirectBookingForm::retranslate() {
  heading_->setText(inUiLanguage(wt::bookingHeading));
  aggregatorCaption(this, u"bookingDoctorField"_s, wt::bookingDoctorField);
  aggregatorCaption(this, u"bookingPatientField"_s, wt::bookingPatientField);
  aggregatorCaption(this, u"bookingPhoneField"_s, wt::bookingPhoneField);
  aggregatorCaption(this, u"bookingDateField"_s, wt::bookingDateField);
  aggregatorCaption(this, u"bookingTimeField"_s, wt::bookingTimeField);
  aggregatorCaption(this, u"bookingNotesField"_s, wt::bookingNotesField);
  confirm_->setText(inUiLanguage(wt::bookingConfirm));
}

void DirectBookingForm::confirm() {
  // confirm() is public and can be called without a press of the button. The button's enabled
  // state doubles as the mark of a running write, which stops a second booking either way.
  if (!notifier_ || !confirm_->isEnabled()) return;
  if (doctor_->text().isEmpty() || patientName_->text().isEmpty() ||
      patientPhone_->text().isEmpty())
    return;
  DirectBookingRequest booking;
  booking.doctor = doctor_->text();
  booking.patientName = patientName_->text();
  booking.patientPhone = patientPhone_->text();
  booking.date = date_->text();
  // The same pattern as in the constructor, with leading zeros: five past nine is sent as "09:05".
  booking.time = time_->time().toString(u"HH:mm"_s);
  booking.complaint = complaint_->toPlainText();
  // One press, one booking: the button waits for the answer.
  confirm_->setEnabled(false);
  // The coroutine can outlive the form, so it works on its own copy of the request and reaches the
  // form and the notifier only through QPointers.
  launch([self = QPointer<DirectBookingForm>(this), notifier = notifier_,
          booking = std::move(booking)]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->createDirectBooking(booking);
    // The form may have gone during the wait, and then there is no button or field left to update.
    if (!self) co_return;
    // Enabled before the outcome is looked at, so that a refused booking can be sent again.
    self->confirm_->setEnabled(true);
    if (outcome.isRefused()) co_return;  // every field keeps what was typed
    self->doctor_->clear();
    self->patientName_->clear();
    self->patientPhone_->clear();
    self->complaint_->clear();
  });
}

// --- AggregatorDashboard -----------------------------------------------------------

AggregatorDashboard::AggregatorDashboard(PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"aggregatorDashboard"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new QWidget(this);
  strip->setObjectName(u"aggregatorTabStrip"_s);
  strip->setAttribute(Qt::WA_StyledBackground);
  // The #aggregatorTabStrip selector keeps the blue to the strip; a bare background rule would
  // also apply to the tab bar inside it.
  strip->setStyleSheet(u"#aggregatorTabStrip { background: %1; }"_s.arg(kAggregatorBlue.name()));
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(8, 0, 8, 0);
  tabs_ = new QTabBar(strip);
  tabs_->setObjectName(u"aggregatorTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::Bold));
  tabs_->setIconSize(QSize(18, 18));
  // Alpha counts to 255 here: 153 / 255 = 0.6, the same opacity that retranslate() gives the icons
  // of unselected tabs. The transparent 3-pixel border reserves the underline's room, so a tab's
  // text does not shift when it is selected.
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,153); border: none;"
      u" border-bottom: 3px solid transparent; padding: 10px 14px; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %1; }"_s.arg(
          kAggregatorSky.name()));
  // The tabs follow the order of the Tab enum, and the pages of views_ below are added in the same
  // order, because the tab index is used directly as the page index.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  stripRow->addWidget(tabs_, 1);
  column->addWidget(strip);

  views_ = new QStackedWidget(this);
  auto* centre = new QWidget;
  auto* centreColumn = new QVBoxLayout(centre);
  centreColumn->setContentsMargins(16, 16, 16, 16);
  centreColumn->setSpacing(0);
  // Makes a row of two cards of equal width. The members are passed as references to pointers and
  // assigned in here, so they can be used only after the call, as the setObjectName() lines do.
  const auto figureRow = [&](PartnerStatCard*& first, const QColor& firstColour,
                             PartnerStatCard*& second, const QColor& secondColour) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    first = buildPartnerStatCard(QString(), u"0"_s, firstColour, centre);
    second = buildPartnerStatCard(QString(), u"0"_s, secondColour, centre);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    centreColumn->addLayout(row);
  };
  figureRow(commission_, kAggregatorGreen, successful_, kAggregatorBlue);
  commission_->setObjectName(u"aggregatorCommission"_s);
  successful_->setObjectName(u"aggregatorSuccessful"_s);
  centreColumn->addSpacing(12);
  figureRow(referrals_, kAggregatorBlue, conversion_, kAggregatorAmber);
  referrals_->setObjectName(u"aggregatorReferrals"_s);
  conversion_->setObjectName(u"aggregatorConversion"_s);
  centreColumn->addSpacing(32);
  recentHeading_ = new QLabel(centre);
  recentHeading_->setObjectName(u"aggregatorRecentHeading"_s);
  recentHeading_->setFont(interfaceFont(18, QFont::Bold));
  centreColumn->addWidget(recentHeading_);
  centreColumn->addSpacing(16);
  recentBody_ = new QStackedWidget(centre);
  // Page 0 of recentBody_ is the empty state and page 1 the list. render() picks by these numbers,
  // so the order of the two addWidget() calls matters.
  EmptyStatePage* empty = buildPartnerEmptyState(u"event_note"_s, QString(), recentBody_);
  empty->setObjectName(u"aggregatorRecentEmpty"_s);
  recentEmpty_ = empty;
  recentBody_->addWidget(recentEmpty_);
  auto* listHolder = new QWidget(recentBody_);
  recentList_ = new QVBoxLayout(listHolder);
  recentList_->setContentsMargins(0, 0, 0, 0);
  recentList_->setSpacing(12);
  recentBody_->addWidget(listHolder);
  centreColumn->addWidget(recentBody_);
  centreColumn->addStretch(1);
  views_->addWidget(aggregatorScroll(centre, u"aggregatorCentreScroll"_s));
  // The form gets the notifier itself and calls it directly; the dashboard does not relay
  // bookings.
  form_ = new DirectBookingForm(notifier, views_);
  views_->addWidget(form_);
  column->addWidget(views_, 1);

  // The first addTab() has already made tab 0 current, before this connection exists. The stack
  // starts on page 0 by itself, so the two agree from the outset.
  connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);
  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &AggregatorDashboard::render);
  // Kept last because both functions use the widgets created above. A change of language needs
  // render() too, since the booking rows carry translated words of their own.
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) render(notifier_->state());
  });
}

void AggregatorDashboard::retranslate() {
  tabs_->setTabText(commandCenter, inUiLanguage(wt::aggregatorCommandCenter));
  tabs_->setTabText(instantBooking, inUiLanguage(wt::aggregatorInstantBooking));
  const qreal ratio = devicePixelRatioF();
  // QTabBar draws the selected tab's icon in state On and the others in state Off, so one icon
  // holds both shades and nothing has to swap them when the tab changes.
  const auto tabIcon = [ratio](QStringView name) {
    QIcon icon;
    icon.addPixmap(materialIconPixmap(name, withOpacity(Qt::white, 0.6), 18, ratio), QIcon::Normal,
                   QIcon::Off);
    icon.addPixmap(materialIconPixmap(name, Qt::white, 18, ratio), QIcon::Normal, QIcon::On);
    return icon;
  };
  tabs_->setTabIcon(commandCenter, tabIcon(u"analytics"));
  tabs_->setTabIcon(instantBooking, tabIcon(u"calendar_month"));
  commission_->setTitle(inUiLanguage(wt::aggregatorCommission));
  successful_->setTitle(inUiLanguage(wt::aggregatorSuccessful));
  referrals_->setTitle(inUiLanguage(wt::aggregatorReferrals));
  conversion_->setTitle(inUiLanguage(wt::aggregatorConversion));
  recentHeading_->setText(inUiLanguage(wt::aggregatorRecent));
  // recentEmpty_ is declared as a QWidget, but the constructor stores an EmptyStatePage in it,
  // which makes the static_cast valid.
  static_cast<EmptyStatePage*>(recentEmpty_)->text()->setText(inUiLanguage(wt::aggregatorNoRecent));
}

void AggregatorDashboard::render(const PartnerPortalState& state) {
  commission_->setValue(formatFixedQ(state.commissionEarned, 0));
  successful_->setValue(QString::number(state.successfulVisits));
  referrals_->setValue(QString::number(state.totalReferrals));
  conversion_->setValue(QString::number(state.conversionRate) + u'%');
  // The old rows go first; otherwise each new state would append its bookings below the earlier
  // ones.
  clearLayout(recentList_);
  for (const Json& booking : state.recentBookings)
    recentList_->addWidget(aggregatorBookingRow(booking));
  recentBody_->setCurrentIndex(state.recentBookings.empty() ? 0 : 1);
}

QWidget* buildAggregatorDashboard(PartnerPortalNotifier& notifier, QWidget* parent) {
  return new AggregatorDashboard(notifier, parent);
}

}  // namespace hc
