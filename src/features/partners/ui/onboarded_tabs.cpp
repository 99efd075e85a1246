/*
 * Shows a distributor's onboarded clinics and suppliers as two list tabs built on one base, which
 * owns the heading, the onboarding button, the empty text and the activation switches. Each
 * notifier change reaches render(), which returns at once if its list is the one already shown and
 * otherwise counts the equal leading rows, keeps a copy of the list and passes a card builder to
 * showRows(). A change of language clears built_ first, which forces a full rebuild. A switch on a
 * card only asks the notifier for a toggle; the flag it ends up showing is read back through the
 * lookup that each tab gives the base. The painted progress bar of the clinic cards is defined
 * here as well.
 */
#include "features/partners/ui/onboarded_tabs.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/onboarding_sheets.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/separated_list_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace onboarded_txt = distributor_texts;

const QColor kMilestoneGreen(0x16, 0xC6, 0x0C);
const QColor kMilestoneBlue(0x00, 0x88, 0xFE);

// How many leading rows of two lists are equal.
template <typename Row>
int unchangedRows(const std::vector<Row>& before, const std::vector<Row>& after) {
  // The comparison stops at the first difference or at the end of the shorter list. Rows a, b, c
  // against a, x, c give 1, although the last row is equal again; a, b against a, b, c give 2, so
  // an appended row leaves the earlier ones counted as unchanged.
  const auto [left, right] =
      std::mismatch(before.begin(), before.end(), after.begin(), after.end());
  return static_cast<int>(left - before.begin());
}

QLabel* onboardedLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  // A name in the other script still starts where the line starts.
  label->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
  return label;
}

}  // namespace

// --- MilestoneBar ----------------------------------------------------------------------

MilestoneBar::MilestoneBar(QWidget* parent)
    : QWidget(parent), colour_(currentTheme().colors.primary) {
  // paintEvent() takes half of this height as the corner radius, so the ends are half circles of
  // radius 4; another height needs no change there.
  setFixedHeight(8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Values outside 0 to 1 are cut to the nearer end, so the filled part can never be wider than the
// track: a progress of 130 % arrives as 1.3 and fills the bar exactly.
void MilestoneBar::setFraction(double fraction) {
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  update();
}

void MilestoneBar::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

// Draws the whole track in a faint tint of the colour and the filled part over it. At a width of
// 200 and a fraction of 0.25 the fill is 50 wide, from 0 to 50 in a left-to-right layout and from
// 150 to 200 in a right-to-left one.
void MilestoneBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(rect());
  const double radius = track.height() / 2;
  painter.setBrush(withOpacity(colour_, 0.15));
  painter.drawRoundedRect(track, radius, radius);
  // At zero only the faint track is left.
  if (fraction_ <= 0) return;
  QRectF filled = track;
  filled.setWidth(track.width() * fraction_);
  // The bar fills from the start of the line: the right in Arabic.
  if (layoutDirection() == Qt::RightToLeft) filled.moveRight(track.right());
  painter.setBrush(colour_);
  painter.drawRoundedRect(filled, radius, radius);
}

// The record's own flag decides, not the percentage: a clinic at 100 that is not marked as
// qualified keeps the blue.
QColor milestoneColour(bool qualified) {
  return qualified ? kMilestoneGreen : kMilestoneBlue;
}

// --- OnboardedListTab -------------------------------------------------------------------

OnboardedListTab::OnboardedListTab(DistributorNotifier& notifier, const QString& name,
                                   ActiveOf activeOf, QWidget* parent)
    : QWidget(parent),
      notifier_(&notifier),
      switches_(new HeldSwitches(notifier, std::move(activeOf), this)) {
  setObjectName(name + u"Tab"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(4);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 0, 16, 0);
  header->setSpacing(12);
  // The title, the button and the empty text start blank and are filled by setTexts(), so that a
  // change of language can replace them without building the widgets again.
  title_ = onboardedLabel(name + u"Title"_s, QString(), this);
  title_->setWordWrap(true);
  // Replaces the alignment that onboardedLabel() worked out from the language at construction.
  // This label stays when the language changes, and Qt mirrors a leading alignment with the layout
  // direction.
  title_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  applyTextStyle(title_, TextRole::titleMedium);
  header->addWidget(title_, 1);
  onboard_ = new QPushButton(this);
  onboard_->setObjectName(name + u"OnboardButton"_s);
  // Keeps the Enter key from pressing this button when the tab sits inside a dialog.
  onboard_->setAutoDefault(false);
  onboard_->setCursor(Qt::PointingHandCursor);
  onboard_->setIcon(materialIcon(u"add", currentTheme().colors.onPrimary));
  header->addWidget(onboard_, 0, Qt::AlignVCenter);
  column->addLayout(header);

  // The empty text and the list are two pages of one stack, and showRows() picks the page by the
  // number of rows.
  body_ = new QStackedWidget(this);
  empty_ = onboardedLabel(name + u"Empty"_s, QString(), body_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, TextRole::bodyLarge, ColorRole::subdued);
  body_->addWidget(empty_);
  list_ = new SeparatedListView(body_);
  list_->setObjectName(name + u"List"_s);
  body_->addWidget(list_);
  column->addWidget(body_, 1);
}

// Covers only the rows the list has built so far, so the result can be shorter than the list of
// records. findChild() searches below the wrapper and not the wrapper itself, so an item without a
// card inside it is returned as it is.
QList<QWidget*> OnboardedListTab::cards() const {
  QList<QWidget*> built;
  for (int i = 0; i < list_->builtCount(); ++i) {
    if (QWidget* wrapper = list_->itemWidget(i)) {
      auto* card = wrapper->findChild<AppCard*>();
      built << (card ? card : wrapper);
    }
  }
  return built;
}

void OnboardedListTab::setTexts(const QString& title, const QString& button, const QString& empty) {
  title_->setText(title);
  onboard_->setText(button);
  empty_->setText(empty);
}

// `unchanged` is the number of leading rows equal to those of the previous call; 0 claims nothing
// about the old rows. The caller must count it against the list shown last, before replacing its
// copy.
void OnboardedListTab::showRows(int count, int unchanged,
                                std::function<QWidget*(int index)> builder) {
  // The cast gives both branches of the conditional one type, as a label pointer and a list
  // pointer have no common one by themselves.
  body_->setCurrentWidget(count == 0 ? static_cast<QWidget*>(empty_) : list_);
  // Runs for a count of 0 as well, so the hidden list does not go on holding the rows of an
  // earlier state.
  list_->updateItems(count, std::move(builder), unchanged);
}

// The key must be spelled exactly as the lookup given to the constructor compares it. Otherwise
// the lookup finds no row when a toggle ends, and the switch keeps its old mark.
QCheckBox* OnboardedListTab::makeSwitch(const QString& key, bool active,
                                        const QString& accessibleName, ToggleCall call,
                                        QWidget* parent) {
  return switches_->make(key, active, accessibleName, std::move(call), parent);
}

// --- OnboardedClinicsTab ----------------------------------------------------------------

OnboardedClinicsTab::OnboardedClinicsTab(DistributorNotifier& notifier, QWidget* parent)
    : OnboardedListTab(
          notifier, u"onboardedClinics"_s,
          [this](const QString& id) -> std::optional<bool> {
            // HeldSwitches stores this lookup during construction and calls it only when a toggle
            // ends. It reads the notifier's current state and not shown_, so the switch gets the
            // flag as it stands after the toggle; a clinic that has left the list gives none, and
            // the switch's mark is then left alone.
            if (!notifier_) return std::nullopt;
            for (const OnboardedClinic& c : notifier_->state().clinics) {
              if (c.id == id) return c.isActive;
            }
            return std::nullopt;
          },
          parent) {
  connect(onboardButton(), &QPushButton::clicked, this, [this] {
    if (notifier_) openClinicOnboardingSheet(this, *notifier_);
  });
  // Fires for changes to any part of the board's state, which is why render() compares the list
  // before it does any work.
  connect(&notifier, &DistributorNotifier::stateChanged, this, &OnboardedClinicsTab::render);
  followLanguage(this, [this] { retranslate(); });
}

// Clearing built_ gets past the early return in render() and makes the unchanged count 0. Without
// it, equal records would count as unchanged and their cards could keep the words of the former
// language.
void OnboardedClinicsTab::retranslate() {
  const bool arabic = isArabicUi();
  setTexts(onboarded_txt::clinicsTitle.pick(arabic), onboarded_txt::onboardClinic.pick(arabic),
           onboarded_txt::clinicsEmpty.pick(arabic));
  // The cards' words follow the language too.
  built_ = false;
  if (notifier_) render(notifier_->state());
}

void OnboardedClinicsTab::render(const DistributorState& state) {
  if (built_ && state.clinics == shown_) return;
  // Has to be counted before shown_ is overwritten below. If the third of five clinics changes its
  // flag, the result is 2: the first two rows are reported as unchanged, the other three are not.
  const int unchanged = built_ ? unchangedRows(shown_, state.clinics) : 0;
  built_ = true;
  shown_ = state.clinics;
  // The builder holds its own copy of the rows, so an index always refers to the list its count
  // came from, even if it is called after shown_ has moved on.
  showRows(static_cast<int>(shown_.size()), unchanged,
           [this, rows = shown_](int i) { return card(rows[static_cast<std::size_t>(i)]); });
}

QWidget* OnboardedClinicsTab::card(const OnboardedClinic& clinic) {
  const Theme& theme = currentTheme();
  const bool arabic = isArabicUi();
  const QColor accent = milestoneColour(clinic.isQualified);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  auto* name = onboardedLabel(u"clinicName"_s, clinic.name, content);
  name->setWordWrap(true);
  name->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(name, theme.colors.onSurface);
  lines->addWidget(name);
  // The phone number is isolated as left-to-right text, so that its plus sign and digits keep
  // their order inside an Arabic line.
  auto* line = onboardedLabel(
      u"clinicLine"_s, leftToRightIsolated(clinic.phone) + u" • "_s + clinic.facilityType.toUpper(),
      content);
  applyTextStyle(line, TextRole::bodySmall, ColorRole::subdued);
  lines->addWidget(line);
  top->addLayout(lines, 1);
  // The id is copied into the call because the click comes long after this function has returned,
  // when the reference to the record may no longer be valid.
  QCheckBox* toggle = makeSwitch(
      clinic.id, clinic.isActive, clinic.name,
      [id = clinic.id](DistributorNotifier& n) { return n.toggleClinic(id); }, content);
  toggle->setObjectName(u"clinicSwitch"_s);
  top->addWidget(toggle, 0, Qt::AlignVCenter);
  column->addLayout(top);

  // The line seen is the background of a frame one pixel high; the style sheet removes the border,
  // so the style draws no frame of its own over it.
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: %1; border: none;"_s.arg(theme.colors.faintOutline.name()));
  column->addWidget(divider);

  auto* milestone = new QHBoxLayout;
  auto* heading =
      onboardedLabel(u"clinicMilestones"_s, onboarded_txt::milestones.pick(arabic), content);
  applyTextStyle(heading, TextRole::labelLarge, ColorRole::subdued);
  milestone->addWidget(heading, 1);
  // The text takes the progress as it comes, while the bar below limits it: a value above 100
  // still shows as a full bar. Text and bar share the accent colour, which depends on isQualified.
  auto* progress = onboardedLabel(
      u"clinicProgress"_s, leftToRightIsolated(formatFixedQ(clinic.progress, 0) + u'%'), content);
  progress->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(progress, accent);
  milestone->addWidget(progress);
  column->addLayout(milestone);
  auto* bar = new MilestoneBar(content);
  bar->setObjectName(u"clinicBar"_s);
  // The record holds a percentage and the bar wants a fraction, so 45 becomes 0.45.
  bar->setFraction(clinic.progress / 100.0);
  bar->setColour(accent);
  column->addWidget(bar);

  auto* counts = new QHBoxLayout;
  // The 100 here and the 30 below are only printed: 45 patients read as "45/100". Neither takes
  // part in the bar, whose value comes ready in the record, so changing these texts does not move
  // it.
  auto* patients =
      onboardedLabel(u"clinicPatients"_s,
                     leftToRightIsolated(QString::number(clinic.patientCount) + u"/100"_s) + u' ' +
                         onboarded_txt::patients.pick(arabic),
                     content);
  applyTextStyle(patients, TextRole::bodySmall, ColorRole::subdued);
  counts->addWidget(patients, 1);
  auto* days = onboardedLabel(u"clinicPosDays"_s,
                              leftToRightIsolated(QString::number(clinic.posDays) + u"/30"_s) +
                                  u' ' + onboarded_txt::activePosDays.pick(arabic),
                              content);
  applyTextStyle(days, TextRole::bodySmall, ColorRole::subdued);
  counts->addWidget(days);
  column->addLayout(counts);

  auto* card = new AppCard(content);
  card->setObjectName(u"clinicCard"_s);
  card->setAccessibleName(clinic.name);
  return card;
}

// --- OnboardedSuppliersTab --------------------------------------------------------------

OnboardedSuppliersTab::OnboardedSuppliersTab(DistributorNotifier& notifier, QWidget* parent)
    : OnboardedListTab(
          notifier, u"onboardedSuppliers"_s,
          [this](const QString& key) -> std::optional<bool> {
            if (!notifier_) return std::nullopt;
            for (const OnboardedSupplier& s : notifier_->state().suppliers) {
              // The switches use text keys while a supplier's id is a number, so supplier 17 is
              // looked up as "17". card() must form its key in the same way.
              if (QString::number(s.id) == key) return s.isActive;
            }
            return std::nullopt;
          },
          parent) {
  connect(onboardButton(), &QPushButton::clicked, this, [this] {
    if (notifier_) openSupplierOnboardingSheet(this, *notifier_);
  });
  connect(&notifier, &DistributorNotifier::stateChanged, this, &OnboardedSuppliersTab::render);
  followLanguage(this, [this] { retranslate(); });
}

// Drops built_ for the same reason as the clinics tab: the contact prefix on each card is
// translated, so equal records still need new cards.
void OnboardedSuppliersTab::retranslate() {
  const bool arabic = isArabicUi();
  setTexts(onboarded_txt::suppliersTitle.pick(arabic), onboarded_txt::onboardSupplier.pick(arabic),
           onboarded_txt::suppliersEmpty.pick(arabic));
  built_ = false;
  if (notifier_) render(notifier_->state());
}

void OnboardedSuppliersTab::render(const DistributorState& state) {
  if (built_ && state.suppliers == shown_) return;
  // Removing the second of four suppliers gives 1: the rows after the gap have moved up, so they
  // no longer match by position and are not counted.
  const int unchanged = built_ ? unchangedRows(shown_, state.suppliers) : 0;
  built_ = true;
  shown_ = state.suppliers;
  showRows(static_cast<int>(shown_.size()), unchanged,
           [this, rows = shown_](int i) { return card(rows[static_cast<std::size_t>(i)]); });
}

QWidget* OnboardedSuppliersTab::card(const OnboardedSupplier& supplier) {
  const Theme& theme = currentTheme();
  const bool arabic = isArabicUi();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  row->addWidget(buildStorefrontAvatar(44, content), 0, Qt::AlignVCenter);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  auto* name = onboardedLabel(u"supplierName"_s, supplier.name, content);
  name->setWordWrap(true);
  name->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(name, theme.colors.onSurface);
  lines->addWidget(name);
  // Only the phone is isolated; the contact's name stays ordinary text and follows the direction
  // of its own script.
  auto* contact =
      onboardedLabel(u"supplierContact"_s,
                     onboarded_txt::contactPrefix.pick(arabic) + supplier.contactPerson + u" • "_s +
                         leftToRightIsolated(supplier.phone),
                     content);
  contact->setWordWrap(true);
  applyTextStyle(contact, TextRole::bodySmall, ColorRole::subdued);
  lines->addWidget(contact);
  row->addLayout(lines, 1);
  // Copied out of the record so that the toggle can run later without it. The number goes to
  // toggleSupplier(), its text form is the switch's key.
  const long long id = supplier.id;
  QCheckBox* toggle = makeSwitch(
      QString::number(id), supplier.isActive, supplier.name,
      [id](DistributorNotifier& n) { return n.toggleSupplier(id); }, content);
  toggle->setObjectName(u"supplierSwitch"_s);
  row->addWidget(toggle, 0, Qt::AlignVCenter);

  auto* card = new AppCard(content);
  card->setObjectName(u"supplierCard"_s);
  card->setAccessibleName(supplier.name);
  return card;
}

// Builds no tab itself: it sets a builder for each of the two positions. Every call of a builder
// makes a new tab on the notifier of the context it receives, so a tab with its switches is not
// shared between boards. The tab is created without a parent and returned to the caller, which has
// to place it.
void registerOnboardedTabs() {
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::clinics,
                                        [](const DistributorTabContext& context) -> QWidget* {
                                          return new OnboardedClinicsTab(context.notifier);
                                        });
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::suppliers,
                                        [](const DistributorTabContext& context) -> QWidget* {
                                          return new OnboardedSuppliersTab(context.notifier);
                                        });
}

}  // namespace hc
