/*
 * Builds and drives a patient directory: a search box, a folding filter panel, a list of cards
 * and, on a wide page, a preview of the selected patient. Typing waits for a debounce, while
 * Enter, the clear icon, Apply, Clear and pull-to-refresh search at once. The notifier's
 * stateChanged signal brings results, searching flag and messages back through render, and
 * renderList fills the row model and picks the skeleton, empty or list page. Cards are reused, so
 * their handlers read the patient bound at that moment. The selection is kept apart from the
 * results, so a new search does not drop it.
 */
#include "features/practice/ui/emr_patient_directory_screen.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/patient_dossier_preview.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/skeleton_list_loader.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kDirectoryBlue{0x00, 0x88, 0xFE};
const QColor kDirectoryRed{0xD3, 0x2F, 0x2F};
const QColor kDirectoryGreen{0x2E, 0x7D, 0x32};
const QColor kDirectoryAmber{0xFF, 0xA0, 0x00};
const QColor kAllergyFill{0xFF, 0xEB, 0xEE};
const QColor kChronicText{0x79, 0x55, 0x48};
const QColor kChronicFill{0xFF, 0xF8, 0xE1};
const QColor kDirectoryGrey{0x75, 0x75, 0x75};

// Shared by all directory screens of the process and read each time a panel opens or closes, so a
// change applies from the next toggle on.
int directoryPanelAnimationMs = EmrPatientDirectoryScreen::kPanelAnimationMs;

namespace directory_text {
const Bilingual title{u"دليل المرضى والمخططات"_s, u"EMR Patient Directory"_s};
const Bilingual hint{u"ابحث بالاسم، الهاتف، أو الرقم الوطني..."_s,
                     u"Search by name, phone, or ID..."_s};
const Bilingual filters{u"الفلاتر"_s, u"Filters"_s};
const Bilingual menu{u"القائمة"_s, u"Menu"_s};
const Bilingual gender{u"الجنس"_s, u"Gender"_s};
const Bilingual chronic{u"مزمن"_s, u"Chronic"_s};
const Bilingual governorate{u"المحافظة"_s, u"Governorate"_s};
const Bilingual visitStatus{u"حالة الزيارة"_s, u"Visit Status"_s};
const Bilingual all{u"الكل"_s, u"All"_s};
const Bilingual clearFilters{u"إعادة ضبط"_s, u"Clear Filters"_s};
const Bilingual applyFilters{u"تطبيق الفلترة"_s, u"Apply Filters"_s};
const Bilingual noResults{u"لا توجد نتائج مطابقة لبحثك."_s, u"No matching patients found."_s};
// The leading space is part of the text because bind appends it straight to the number: 34 becomes
// "34 years".
const Bilingual years{u" عاماً"_s, u" years"_s};
const Bilingual allergies{u"حساسية"_s, u"Allergies"_s};
const Bilingual chronicPill{u"مزمن"_s, u"Chronic"_s};
const Bilingual quickSummary{u"الملخص والسريرية"_s, u"Quick Summary"_s};
const Bilingual book{u"احجز موعد الآن"_s, u"BOOK APPOINTMENT"_s};
const Bilingual resetPassword{u"إعادة تعيين المرور"_s, u"Reset Password"_s};
const Bilingual actions{u"إجراءات المريض"_s, u"Patient actions"_s};
const Bilingual selectPatient{u"اختر مريضاً من القائمة لعرض ملفه الطبي السريري."_s,
                              u"Select a patient from the list to view their clinical dossier."_s};
}  // namespace directory_text

// One entry of a filter box: `value` goes into the search, `text` is what the user reads. An empty
// value stands for "no filter".
struct FilterChoice {
  QString value;
  Bilingual text;
};

// Built on the first call, which keeps it independent of the order in which globals are set up.
// The "All" entry must stay first, since clearFilters resets each box to index 0.
const std::vector<FilterChoice>& genderChoices() {
  static const std::vector<FilterChoice> choices{{QString(), directory_text::all},
                                                 {u"M"_s, {u"ذكور"_s, u"Male"_s}},
                                                 {u"F"_s, {u"إناث"_s, u"Female"_s}}};
  return choices;
}
// The value is the text "true", not a bool, because all four filters travel as optional strings.
// There is no entry for patients without chronic conditions.
const std::vector<FilterChoice>& chronicChoices() {
  static const std::vector<FilterChoice> choices{
      {QString(), directory_text::all}, {u"true"_s, {u"لديه أمراض مزمنة"_s, u"Has Chronic"_s}}};
  return choices;
}
// Value and label are separate on purpose: the search gets "Sanaa" while the English label reads
// "Sana'a".
const std::vector<FilterChoice>& governorateChoices() {
  static const std::vector<FilterChoice> choices{{QString(), directory_text::all},
                                                 {u"Sanaa"_s, {u"صنعاء"_s, u"Sana'a"_s}},
                                                 {u"Aden"_s, {u"عدن"_s, u"Aden"_s}},
                                                 {u"Taiz"_s, {u"تعز"_s, u"Taiz"_s}}};
  return choices;
}
const std::vector<FilterChoice>& visitStatusChoices() {
  static const std::vector<FilterChoice> choices{
      {QString(), directory_text::all},
      {u"new"_s, {u"جديد"_s, u"New Patient"_s}},
      {u"returning"_s, {u"مستمر / متابعة"_s, u"Returning"_s}}};
  return choices;
}

// The items start with an empty label and carry their value as item data. translateFilter fills in
// the labels, so `choices` must be the same list in both calls.
QComboBox* filterBox(const QString& name, const std::vector<FilterChoice>& choices,
                     QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setMinimumHeight(36);
  for (const FilterChoice& choice : choices) box->addItem(QString(), choice.value);
  return box;
}

// Replaces the labels by position and leaves the item data and the current index alone, so a
// chosen filter survives a language change. The loop stops at the shorter of the box and the list.
void translateFilter(QComboBox* box, const std::vector<FilterChoice>& choices,
                     const QString& code) {
  for (int i = 0; i < box->count() && i < static_cast<int>(choices.size()); ++i)
    box->setItemText(i, choices[static_cast<std::size_t>(i)].text.pick(code));
}

// Turns the "All" entry, whose value is empty, into nullopt, so the search can tell "no filter"
// from a chosen value.
std::optional<QString> filterValue(const QComboBox* box) {
  const QString value = box->currentData().toString();
  if (value.isEmpty()) return std::nullopt;
  return value;
}

PillLabel* directoryPill(const QColor& color, const QColor& fill, const QString& name,
                         QWidget* parent) {
  auto* pill = new PillLabel(parent);
  pill->setObjectName(name);
  pill->setFont(interfaceFont(11, QFont::Bold));
  pill->setContentsMargins(8, 2, 8, 2);
  pill->setRadius(8);
  pill->setColours(color, fill);
  return pill;
}

QLabel* directoryText(int size, int weight, const QColor& color, const QString& name,
                      QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, color);
  return label;
}

// Names start on the reading side of the interface, whatever their script.
void alignToReadingSide(QLabel* label) {
  // AlignAbsolute stops Qt from mirroring left and right by text direction. Without it an Arabic
  // name in an English interface would move to the right edge, away from the Latin names above and
  // below it.
  label->setAlignment(
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignAbsolute | Qt::AlignVCenter);
}

// One patient of the list, bound again to whichever patient it shows.
class DirectoryCard final : public AppCard {
 public:
  // Builds the widgets once, without any patient data. Everything that depends on the patient, the
  // selection or the language is set in bind, which runs again whenever the card shows another
  // patient.
  DirectoryCard() {
    setObjectName(u"patientCard"_s);
    setMargin(QMargins(2, 2, 2, 2));
    const QColor onSurface = currentTheme().colors.onSurface;
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 12, 8, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    avatar = new PillLabel(inner);
    avatar->setObjectName(u"cardAvatar"_s);
    avatar->setFixedSize(44, 44);
    avatar->setContentsMargins(0, 0, 0, 0);
    avatar->setFont(interfaceFont(18, QFont::Bold));
    // The fill is kDirectoryBlue with an alpha of 36 out of 255, about 14 percent, so the card's
    // own colour shows through, also when it is selected.
    avatar->setColours(kDirectoryBlue, QColor(0x00, 0x88, 0xFE, 36));
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto* identity = new QVBoxLayout;
    identity->setSpacing(4);
    fullName = directoryText(15, QFont::Bold, onSurface, u"cardName"_s, inner);
    fullName->setWordWrap(true);
    // Caps the wrapped name at two lines plus 2 pixels of slack, so a very long name cannot
    // stretch the card. With a line spacing of 20 the limit is 42 pixels.
    fullName->setMaximumHeight(fullName->fontMetrics().lineSpacing() * 2 + 2);
    identity->addWidget(fullName);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(8);
    gender = directoryPill(kDirectoryBlue, QColor(0x00, 0x88, 0xFE, 30), u"cardGender"_s, inner);
    facts->addWidget(gender);
    age = directoryText(12, QFont::Normal, kDirectoryGrey, u"cardAge"_s, inner);
    facts->addWidget(age);
    facts->addStretch();
    identity->addLayout(facts);
    top->addLayout(identity, 1);

    more = new QToolButton(inner);
    more->setObjectName(u"cardMenuButton"_s);
    more->setAutoRaise(true);
    more->setCursor(Qt::PointingHandCursor);
    more->setIcon(materialIcon(u"more_vert"_s, kDirectoryGrey));
    more->setIconSize(QSize(22, 22));
    more->setPopupMode(QToolButton::InstantPopup);
    // A tool button with a menu draws a small arrow by default; this hides it, so the three-dot
    // icon stands alone.
    more->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    menu = new QMenu(more);
    menu->setObjectName(u"cardMenu"_s);
    summary = menu->addAction(materialIcon(u"bolt"_s, kDirectoryBlue), QString());
    summary->setObjectName(u"quickSummaryAction"_s);
    book = menu->addAction(materialIcon(u"calendar_month"_s, kDirectoryGreen), QString());
    book->setObjectName(u"bookAction"_s);
    menu->addSeparator();
    reset = menu->addAction(materialIcon(u"key"_s, kDirectoryAmber), QString());
    reset->setObjectName(u"resetPasswordAction"_s);
    more->setMenu(menu);
    top->addWidget(more, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette rule = line->palette();
    rule.setColor(QPalette::WindowText, currentTheme().colors.faintOutline);
    line->setPalette(rule);
    column->addWidget(line);

    auto* contact = new QHBoxLayout;
    contact->setSpacing(6);
    auto* phoneIcon = new QLabel(inner);
    phoneIcon->setPixmap(materialIconPixmap(u"phone"_s, kDirectoryGrey, 16, devicePixelRatioF()));
    contact->addWidget(phoneIcon);
    phone = directoryText(13, QFont::Normal, onSurface, u"cardPhone"_s, inner);
    contact->addWidget(phone);
    contact->addStretch();
    placeIcon = new QLabel(inner);
    placeIcon->setObjectName(u"cardPlaceIcon"_s);
    placeIcon->setPixmap(materialIconPixmap(u"place"_s, kDirectoryGrey, 16, devicePixelRatioF()));
    contact->addWidget(placeIcon);
    governorate = directoryText(13, QFont::Normal, kDirectoryGrey, u"cardGovernorate"_s, inner);
    contact->addWidget(governorate);
    column->addLayout(contact);
    // The pills sit in a widget of their own, not in a bare layout, so that bind can hide the
    // whole row at once.
    pillsRow = new QWidget(inner);
    auto* pills = new QHBoxLayout(pillsRow);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    allergyPill = directoryPill(kDirectoryRed, kAllergyFill, u"allergyPill"_s, pillsRow);
    pills->addWidget(allergyPill);
    chronicPill = directoryPill(kChronicText, kChronicFill, u"chronicPill"_s, pillsRow);
    pills->addWidget(chronicPill);
    pills->addStretch();
    column->addWidget(pillsRow);
    setChild(inner);
  }

  // Must set or clear everything the previous patient could have left behind, as the same card is
  // bound to one patient after another. A new field needs a value for the empty case too.
  void bind(const PatientRecord& shown, bool selected, bool resetting, const QString& code) {
    // Kept as a copy because the tap and menu handlers read it later, when they fire.
    patient = shown;
    setProperty("patientId", shown.patientId);
    setProperty("selected", selected);
    // The unselected case is passed on explicitly as an empty optional; otherwise a reused card
    // would keep the highlight of the patient it showed before.
    setColor(selected ? std::optional<QColor>(QColor(0xE3, 0xF2, 0xFD)) : std::nullopt);
    setBorder(selected ? std::optional<QColor>(kDirectoryBlue) : std::nullopt, 2.0);
    const QString name = shown.fullName.trimmed();
    // The first letter of the trimmed name, in upper case: "  sara" gives "S". A name that is
    // empty or all blanks gives "P".
    avatar->setText(name.isEmpty() ? u"P"_s : name.left(1).toUpper());
    fullName->setText(shown.fullName);
    gender->setText(genderLabel(shown.genderDisplay, code));
    gender->setVisible(!shown.genderDisplay.isEmpty());
    // A record without an age reads as 0: no age is shown then.
    const bool hasAge = shown.age && *shown.age > 0;
    age->setVisible(hasAge);
    // The text is left as it was when there is no age; the label is hidden then, so an old number
    // is not seen.
    if (hasAge) age->setText(QString::number(*shown.age) + directory_text::years.pick(code));
    phone->setText(shown.phone);
    const bool hasPlace = shown.governorate && !shown.governorate->isEmpty();
    placeIcon->setVisible(hasPlace);
    governorate->setVisible(hasPlace);
    governorate->setText(hasPlace ? *shown.governorate : QString());
    // Repeated at each bind and not only in the constructor, because the reading side changes with
    // the interface language while the card lives on.
    for (QLabel* label : {fullName, age, phone, governorate}) alignToReadingSide(label);
    allergyPill->setText(directory_text::allergies.pick(code));
    allergyPill->setVisible(!shown.allergies.isEmpty());
    chronicPill->setText(directory_text::chronicPill.pick(code));
    chronicPill->setVisible(!shown.chronicConditions.isEmpty());
    // With neither pill to show, the row itself is hidden, so the column leaves no empty gap under
    // the phone line.
    pillsRow->setVisible(!shown.allergies.isEmpty() || !shown.chronicConditions.isEmpty());
    more->setToolTip(directory_text::actions.pick(code));
    more->setAccessibleName(directory_text::actions.pick(code));
    summary->setText(directory_text::quickSummary.pick(code));
    book->setText(directory_text::book.pick(code));
    reset->setText(directory_text::resetPassword.pick(code));
    // Covers a card bound while a reset runs. A reset that starts or ends later does not bind the
    // card again, so makePatientCard also refreshes this as the menu opens.
    reset->setEnabled(!resetting);
  }

  PatientRecord patient;
  PillLabel* avatar;
  QLabel* fullName;
  PillLabel* gender;
  QLabel* age;
  QToolButton* more;
  QMenu* menu;
  QAction* summary;
  QAction* book;
  QAction* reset;
  QLabel* phone;
  QLabel* placeIcon;
  QLabel* governorate;
  QWidget* pillsRow;
  PillLabel* allergyPill;
  PillLabel* chronicPill;
};

}  // namespace

// Decides whether a booking is made for the signed-in user. The match is exact, so a role in lower
// case does not count, and a hospital administrator counts like a doctor.
bool isDirectoryClinicianRole(const QString& role) {
  return role == u"SURGEON"_s || role == u"DOCTOR"_s || role == u"HOSPITAL_ADMIN"_s;
}

// Zero or less turns the animation off: setPanelOpen then jumps straight to the final height.
void EmrPatientDirectoryScreen::setPanelAnimationDuration(int milliseconds) {
  directoryPanelAnimationMs = milliseconds;
}

// notifier_ is taken from deps_, not from the moved-from parameter, so deps_ has to be declared
// before it in the class. The patient id serves as the row key, the same key renderList and
// tapPatient use to mark the current row.
EmrPatientDirectoryScreen::EmrPatientDirectoryScreen(Dependencies deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      notifier_(&deps_.notifier),
      patients_([](const PatientRecord& patient) { return patient.patientId; }) {
  setObjectName(u"emrPatientDirectoryScreen"_s);
  debounce_ = new ClockTimer(deps_.clock, deps_.debounce, false, this);
  connect(debounce_, &ClockTimer::timeout, this, [this] { runDirectorySearch(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The app bar: the drawer and the title.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"directoryBar"_s);
  styleAsAppBar(bar);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 0, 8, 0);
  auto* drawer = new QToolButton(bar);
  drawer->setObjectName(u"drawerButton"_s);
  drawer->setAutoRaise(true);
  drawer->setCursor(Qt::PointingHandCursor);
  drawer->setIconSize(QSize(22, 22));
  drawer->setIcon(materialIcon(u"menu"_s, currentTheme().colors.onSurface));
  // The enclosing shell is looked up at the click, not while building, when the screen may not
  // have been placed in one yet. Outside a shell the button does nothing.
  connect(drawer, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = new QLabel(bar);
  title_->setObjectName(u"directoryTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  column->addLayout(body, 1);

  // The list side: the search panel, the filter panel and the list.
  listSide_ = new QWidget(this);
  listSide_->setObjectName(u"directoryListSide"_s);
  auto* side = new QVBoxLayout(listSide_);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(0);
  auto* searchPanel = new QWidget(listSide_);
  auto* searchRow = new QHBoxLayout(searchPanel);
  searchRow->setContentsMargins(16, 12, 16, 8);
  searchRow->setSpacing(8);
  search_ = new QLineEdit(searchPanel);
  search_->setObjectName(u"directorySearch"_s);
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon(u"search"_s, kDirectoryBlue), QLineEdit::LeadingPosition);
  clearSearch_ =
      search_->addAction(materialIcon(u"close"_s, kDirectoryGrey), QLineEdit::TrailingPosition);
  clearSearch_->setObjectName(u"clearDirectorySearch"_s);
  clearSearch_->setVisible(false);
  searchRow->addWidget(search_, 1);
  filterButton_ = new QToolButton(searchPanel);
  filterButton_->setObjectName(u"filterButton"_s);
  filterButton_->setCursor(Qt::PointingHandCursor);
  filterButton_->setFixedSize(44, 44);
  filterButton_->setIconSize(QSize(22, 22));
  searchRow->addWidget(filterButton_);
  side->addWidget(searchPanel);

  // Also fires when code changes the text, so search_->clear() starts the debounce like typing
  // does. Callers that clear the box run the search right after it, which stops that timer.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clearSearch_->setVisible(!text.isEmpty());
    debounce_->start();
  });
  connect(search_, &QLineEdit::returnPressed, this, [this] { runDirectorySearch(); });
  // Clearing a filled box starts the debounce through textChanged; runDirectorySearch stops it
  // again, so one search runs instead of two.
  connect(clearSearch_, &QAction::triggered, this, [this] {
    search_->clear();
    runDirectorySearch();
  });
  connect(filterButton_, &QToolButton::clicked, this, [this] { setPanelOpen(!panelOpen_); });

  filterPanel_ = new QWidget(listSide_);
  filterPanel_->setObjectName(u"filterPanel"_s);
  auto* grid = new QGridLayout(filterPanel_);
  grid->setContentsMargins(16, 4, 16, 12);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  gender_ = filterBox(u"genderFilter"_s, genderChoices(), filterPanel_);
  chronic_ = filterBox(u"chronicFilter"_s, chronicChoices(), filterPanel_);
  governorate_ = filterBox(u"governorateFilter"_s, governorateChoices(), filterPanel_);
  visitStatus_ = filterBox(u"visitStatusFilter"_s, visitStatusChoices(), filterPanel_);
  // Each point is read as (row, column), not as x and y. The caption goes into that row and the
  // box into the one below: {2, 1} puts the caption in row 2 and the box in row 3 of the second
  // column. The buttons then take row 4.
  const std::pair<QComboBox*, QPoint> places[] = {
      {gender_, {0, 0}}, {chronic_, {0, 1}}, {governorate_, {2, 0}}, {visitStatus_, {2, 1}}};
  for (const auto& [box, at] : places) {
    auto* caption = new QLabel(filterPanel_);
    applyTextStyle(caption, TextRole::labelMedium, ColorRole::subdued);
    // The order of `places` fixes the order of the captions, and retranslate pairs them with its
    // texts by index. Change both together.
    filterCaptions_.push_back(caption);
    grid->addWidget(caption, at.x(), at.y());
    grid->addWidget(box, at.x() + 1, at.y());
  }
  auto* panelButtons = new QHBoxLayout;
  panelButtons->addStretch();
  clearFilters_ = new QPushButton(filterPanel_);
  clearFilters_->setObjectName(u"clearFiltersButton"_s);
  clearFilters_->setCursor(Qt::PointingHandCursor);
  clearFilters_->setStyleSheet(
      u"QPushButton { color: %1; border: none; font-weight: bold; "
      "padding: 8px 12px; background: transparent; }"_s.arg(styleSheetColor(kDirectoryRed)));
  applyFilters_ = new QPushButton(filterPanel_);
  applyFilters_->setObjectName(u"applyFiltersButton"_s);
  applyFilters_->setCursor(Qt::PointingHandCursor);
  applyFilters_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; "
      "border-radius: 8px; font-weight: bold; padding: 8px 16px; }"_s.arg(
          styleSheetColor(kDirectoryBlue)));
  panelButtons->addWidget(clearFilters_);
  panelButtons->addWidget(applyFilters_);
  grid->addLayout(panelButtons, 4, 0, 1, 2);
  side->addWidget(filterPanel_);
  // Starts closed: height 0 for the animation to grow from, and hidden so that its controls cannot
  // take the keyboard focus.
  filterPanel_->setMaximumHeight(0);
  filterPanel_->hide();
  panelAnimation_ = new QVariantAnimation(this);
  connect(panelAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { filterPanel_->setMaximumHeight(value.toInt()); });
  // Hides the panel only once it has shrunk, so the closing movement stays visible. After opening,
  // panelOpen_ is true and the panel stays.
  connect(panelAnimation_, &QVariantAnimation::finished, this, [this] {
    if (!panelOpen_) filterPanel_->hide();
  });
  connect(applyFilters_, &QPushButton::clicked, this, [this] {
    runDirectorySearch();
    setPanelOpen(false);
  });
  connect(clearFilters_, &QPushButton::clicked, this, [this] { clearFilters(); });

  // The pages are added in the order skeleton, empty, list. renderList picks the empty page by
  // index 1, so a page inserted before it would break that choice.
  listPages_ = new QStackedWidget(listSide_);
  skeleton_ = new SkeletonListLoader(8, listPages_);
  skeleton_->setObjectName(u"directorySkeleton"_s);
  listPages_->addWidget(skeleton_);
  auto* empty = new QWidget(listPages_);
  empty->setObjectName(u"directoryEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch();
  auto* people = new QLabel(empty);
  people->setPixmap(
      materialIconPixmap(u"people_outline"_s, kDirectoryGrey, 64, devicePixelRatioF()));
  emptyColumn->addWidget(people, 0, Qt::AlignCenter);
  emptyText_ = new QLabel(empty);
  emptyText_->setObjectName(u"directoryEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  applyTextStyle(emptyText_, TextRole::bodyLarge, ColorRole::subdued);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch();
  listPages_->addWidget(empty);
  list_ = new LazyListView;
  list_->setPadding(QMargins(16, 8, 16, 16));
  // The first function makes a blank card, the second binds it to a row. The static_cast holds
  // because makePatientCard is the one source of these widgets.
  list_->setModel(
      &patients_, [this] { return makePatientCard(); },
      [this](QWidget* card, int index) {
        const PatientRecord& patient = patients_.at(index);
        // Being current counts only on a wide page, where the preview shows the selected patient;
        // on a narrow page no card is highlighted.
        static_cast<DirectoryCard*>(card)->bind(patient, wide_ && list_->isCurrent(index),
                                                resetting_.contains(patient.patientId),
                                                currentLanguageCode());
      });
  listScroll_ = lazyListPage(list_, u"directoryList"_s);
  pull_ = new PullToRefresh(
      listScroll_,
      [this]() -> QCoro::Task<> {
        if (!notifier_) co_return;
        PatientSearchFilters filters = this->filters();
        co_await notifier_->searchPatients(search_->text().trimmed(), std::move(filters));
      },
      listPages_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kDirectoryBlue);
  listPages_->addWidget(pull_);
  side->addWidget(listPages_, 1);
  // The list side has stretch 7 and the preview 13, so a wide page is split about 35 to 65: near
  // 350 and 650 pixels of 1000. While the preview side is hidden, the list takes the whole width.
  body->addWidget(listSide_, 7);

  divider_ = new QFrame(this);
  static_cast<QFrame*>(divider_)->setFrameShape(QFrame::VLine);
  static_cast<QFrame*>(divider_)->setFrameShadow(QFrame::Plain);
  divider_->setObjectName(u"directoryDivider"_s);
  body->addWidget(divider_);
  previewSide_ = new QWidget(this);
  previewSide_->setObjectName(u"directoryPreviewSide"_s);
  previewColumn_ = new QVBoxLayout(previewSide_);
  previewColumn_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(previewSide_, 13);

  // Texts the notifier already held were meant for another screen.
  lastError_ = notifier_->state().errorMessage;
  lastSuccess_ = notifier_->state().successMessage;
  // Connected after lastError_ and lastSuccess_ are filled; the other way round, a change could
  // show a text that was already there.
  connect(notifier_, &DoctorDashboardNotifier::stateChanged, this,
          [this](const DoctorDashboardState& state) { render(state); });
  applyLayout();
  followLanguage(this, [this] { retranslate(); });
  // The first search goes out with an empty text and no filters, after the page has been drawn
  // once, so opening the page does not wait for it.
  runAfterFirstFrame(this, [this] { runDirectorySearch(); });
}

// The timer is a child object and is destroyed by the base class, after this class's own members
// are gone. Stopping it here keeps a pending search from firing in between.
EmrPatientDirectoryScreen::~EmrPatientDirectoryScreen() {
  debounce_->stop();
}

// Read from the boxes at each search, with no stored copy, so a changed filter also takes effect
// with the next typed search, even if Apply was not pressed.
PatientSearchFilters EmrPatientDirectoryScreen::filters() const {
  return {.gender = filterValue(gender_),
          .governorate = filterValue(governorate_),
          .hasChronic = filterValue(chronic_),
          .visitStatus = filterValue(visitStatus_)};
}

// The common way to search at once. Stopping the debounce first matters: a pending one would send
// the same request a second time. The result is not awaited; it comes back through stateChanged
// and render.
void EmrPatientDirectoryScreen::runDirectorySearch() {
  debounce_->stop();
  if (!notifier_) return;
  fireAndForget(notifier_->searchPatients(search_->text().trimmed(), filters()));
}

void EmrPatientDirectoryScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(directory_text::title.pick(code));
  search_->setPlaceholderText(directory_text::hint.pick(code));
  filterButton_->setToolTip(directory_text::filters.pick(code));
  filterButton_->setAccessibleName(directory_text::filters.pick(code));
  // Same order as `places` in the constructor, since captions are matched by index.
  const Bilingual* captions[] = {&directory_text::gender, &directory_text::chronic,
                                 &directory_text::governorate, &directory_text::visitStatus};
  for (std::size_t i = 0; i < filterCaptions_.size(); ++i)
    filterCaptions_[i]->setText(captions[i]->pick(code));
  translateFilter(gender_, genderChoices(), code);
  translateFilter(chronic_, chronicChoices(), code);
  translateFilter(governorate_, governorateChoices(), code);
  translateFilter(visitStatus_, visitStatusChoices(), code);
  clearFilters_->setText(directory_text::clearFilters.pick(code));
  applyFilters_->setText(directory_text::applyFilters.pick(code));
  emptyText_->setText(directory_text::noResults.pick(code));
  // Run again with the same state because new texts can change the panel's height; it also sets
  // the button's icon and style.
  setPanelOpen(panelOpen_);
  if (notifier_) shownSearching_ = notifier_->state().isSearching;
  renderList();
  // renderList leaves unchanged rows alone, but the texts on the cards depend on the language, so
  // the cards are bound again here.
  list_->rebindAll();
  renderPreview();
}

// The state also holds data this page does not show. Comparing the rows and the searching flag
// first avoids redrawing the list for such changes; the messages are checked each time.
void EmrPatientDirectoryScreen::render(const DoctorDashboardState& state) {
  if (state.patientSearchResults != patients_.rows() || state.isSearching != shownSearching_) {
    // Set before renderList, which reads this field and not the state to choose the page.
    shownSearching_ = state.isSearching;
    renderList();
  }
  showTexts(state);
}

void EmrPatientDirectoryScreen::showTexts(const DoctorDashboardState& state) {
  // Each text once: shown when it appears or changes, then dropped from the
  // notifier on the next turn (a text set again in the same turn stays one
  // message).
  const std::optional<QString> error = state.errorMessage;
  if (error && error != lastError_) {
    showErrorMessage(this, *error);
    // The text is captured by value, so the delayed call names the message that was shown, even if
    // the state holds another by then.
    QTimer::singleShot(0, this, [this, shown = *error] {
      if (notifier_) notifier_->clearErrorMessage(shown);
    });
  }
  // Stored even when empty. Once the shown text has been cleared, this becomes nullopt, so the
  // same text arriving later counts as new and is shown again.
  lastError_ = error;
  const std::optional<QString> success = state.successMessage;
  if (success && success != lastSuccess_) {
    showSuccessMessage(this, *success);
    QTimer::singleShot(0, this, [this, shown = *success] {
      if (notifier_) notifier_->clearSuccessMessage(shown);
    });
  }
  lastSuccess_ = success;
}

// Brings model, highlight and page in line with the notifier, shownSearching_, wide_ and
// selected_. It can be called at any time; if the notifier is gone, the rows stay as they are.
void EmrPatientDirectoryScreen::renderList() {
  if (notifier_) {
    const std::vector<PatientRecord>& found = notifier_->state().patientSearchResults;
    if (found != patients_.rows()) patients_.setRows(found);
  }
  // On a narrow page the key is empty, which removes the highlight, but selected_ is kept.
  // Widening the page brings back both the highlight and the preview.
  list_->setCurrentKey(wide_ && selected_ ? selected_->patientId : QString());
  if (shownSearching_) {
    listPages_->setCurrentWidget(skeleton_);
    return;
  }
  if (patients_.isEmpty()) {
    listPages_->setCurrentIndex(1);
    return;
  }
  listPages_->setCurrentWidget(pull_);
}

// The handlers are connected once for each card and capture the card, not a patient. They read
// card->patient when triggered, so they act on the patient shown at that time.
QWidget* EmrPatientDirectoryScreen::makePatientCard() {
  auto* card = new DirectoryCard;
  card->setOnTap([this, card] { tapPatient(card->patient); });
  // Brought up to date as the menu opens, since a reset may have started or ended after the card
  // was last bound.
  connect(card->menu, &QMenu::aboutToShow, card,
          [this, card] { card->reset->setEnabled(!resetting_.contains(card->patient.patientId)); });
  connect(card->summary, &QAction::triggered, this, [this, card] { tapPatient(card->patient); });
  connect(card->book, &QAction::triggered, this, [this, card] { openBooking(card->patient); });
  connect(card->reset, &QAction::triggered, this, [this, card] { resetPassword(card->patient); });
  return card;
}

// Serves both a tap on the card and its Quick Summary action: a narrow page opens the summary
// sheet, a wide one selects the patient and fills the preview beside the list.
void EmrPatientDirectoryScreen::tapPatient(const PatientRecord& patient) {
  if (!wide_) {
    openSummary(patient);
    return;
  }
  selected_ = patient;
  list_->setCurrentKey(patient.patientId);
  renderPreview();
}

// A dialog factory given in the dependencies is used if there is one; without it the sheet is
// requested by its feature name, with the patient's id and name as arguments.
void EmrPatientDirectoryScreen::openSummary(const PatientRecord& patient) {
  if (!deps_.summaryDialog) {
    presentFeatureSheet(
        this, u"PatientQuickSummaryDialog"_s,
        {{{u"patientId"_s, patient.patientId}, {u"patientName"_s, patient.fullName}}});
    return;
  }
  QWidget* content = deps_.summaryDialog(patient.patientId, patient.fullName);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, content, options);
}

void EmrPatientDirectoryScreen::openBooking(const PatientRecord& patient) {
  if (!notifier_) return;
  // Worked out when the booking opens, so it follows the user signed in at that moment.
  const bool self = booksForSelf();
  if (!deps_.bookingDialog) {
    presentFeatureSheet(this, u"BookAppointmentDialog"_s,
                        {{{u"patientId"_s, patient.patientId},
                          {u"patientName"_s, patient.fullName},
                          {u"booksForSelf"_s, self}}});
    return;
  }
  QWidget* content = deps_.bookingDialog(patient.patientId, patient.fullName, self);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, content, options);
}

// At most one reset runs for each patient: the id is held in resetting_ from here until the answer
// is back, and a second request in between is dropped. Resets of different patients can overlap.
void EmrPatientDirectoryScreen::resetPassword(const PatientRecord& patient) {
  if (!notifier_ || resetting_.contains(patient.patientId)) return;
  resetting_.insert(patient.patientId);
  // The screen or the notifier may be destroyed while the reset is awaited. Guarded pointers let
  // the coroutine notice this, and the id is copied because the card can be bound to another
  // patient meanwhile.
  QPointer<EmrPatientDirectoryScreen> self(this);
  QPointer<DoctorDashboardNotifier> notifier = notifier_;
  launch([self, notifier, id = patient.patientId]() -> QCoro::Task<> {
    Json credential = Json::object();
    if (notifier) credential = co_await notifier->resetPatientPortalPassword(id);
    // Released before the link is opened, so the action is available again without waiting for the
    // external launch.
    if (self) self->resetting_.remove(id);
    // The link carries the credential: it goes to the launcher only.
    const std::optional<QString> link = optionalText(credential, "wa_url");
    // Does not depend on the screen: the link still opens if the page was closed meanwhile. With
    // no notifier the credential stays an empty object, so there is no link and nothing opens.
    if (link && !link->isEmpty()) co_await openExternalUrl(*link);
  });
}

// Can be called with the state it already has, as retranslate does. The button turns solid blue
// with a white icon while the panel is open.
void EmrPatientDirectoryScreen::setPanelOpen(bool open) {
  panelOpen_ = open;
  filterButton_->setIcon(materialIcon(u"tune"_s, open ? Qt::white : kDirectoryBlue));
  filterButton_->setStyleSheet(
      open ? u"QToolButton { background: %1; border: none; border-radius: 12px; }"_s.arg(
                 styleSheetColor(kDirectoryBlue))
           : u"QToolButton { background: transparent; border: 1px solid %1; "
             "border-radius: 12px; }"_s.arg(styleSheetColor(kDirectoryBlue)));
  filterButton_->setProperty("open", open);
  // The size hint comes from the layout, not from the height limit, so it gives the full height
  // even while the panel is folded to 0.
  const int full = filterPanel_->sizeHint().height();
  panelAnimation_->stop();
  // Shown before the animation starts, as a hidden panel would not be seen growing. When closing,
  // the hiding is left to the finished handler.
  if (open) filterPanel_->show();
  // With animation off or the page not on screen, the end state is set directly, so the page does
  // not first appear with a moving panel.
  if (directoryPanelAnimationMs <= 0 || !isVisible()) {
    filterPanel_->setMaximumHeight(open ? full : 0);
    filterPanel_->setVisible(open);
    return;
  }
  panelAnimation_->setDuration(directoryPanelAnimationMs);
  // Starts from the present height limit, so a toggle in mid-movement turns round without a jump:
  // closing at 60 of 120 pixels runs from 60 to 0. The limit can exceed the full height after a
  // text change, hence the minimum.
  panelAnimation_->setStartValue(std::min(filterPanel_->maximumHeight(), full));
  panelAnimation_->setEndValue(open ? full : 0);
  panelAnimation_->start();
}

// Resets the four boxes, the search text and the selection, then searches once. The panel stays
// open, unlike after Apply.
void EmrPatientDirectoryScreen::clearFilters() {
  for (QComboBox* box : {gender_, chronic_, governorate_, visitStatus_}) box->setCurrentIndex(0);
  search_->clear();
  if (selected_) {
    selected_.reset();
    renderList();
    renderPreview();
  }
  runDirectorySearch();
}

// With no signed-in user the role counts as "PATIENT", which is not a clinician role, so the
// result is false.
bool EmrPatientDirectoryScreen::booksForSelf() const {
  const std::optional<UserProfile>& user = deps_.auth.state().user;
  return isDirectoryClinicianRole(user ? user->role : u"PATIENT"_s);
}

// Builds the preview anew on each call: the dossier of the selected patient, or a hint to choose
// one. It has to run after each change of selection, language or wide_.
void EmrPatientDirectoryScreen::renderPreview() {
  if (preview_) {
    // deleteLater removes the old widget only on a later turn of the event loop. Hiding it now
    // keeps it from sharing the column with its replacement until then.
    preview_->hide();
    preview_->deleteLater();
    preview_ = nullptr;
  }
  // A narrow page has no preview at all, so no dossier is kept alive behind the list.
  if (!wide_) return;
  const bool arabic = currentLanguageCode() == u"ar"_s;
  if (selected_) {
    // The language is handed over at construction, which is why retranslate has the preview
    // rebuilt.
    preview_ = new PatientDossierPreview(selected_->patientId, arabic, deps_.router, nullptr,
                                         previewSide_);
  } else {
    preview_ = new QWidget(previewSide_);
    preview_->setObjectName(u"previewPlaceholder"_s);
    auto* centre = new QVBoxLayout(preview_);
    centre->addStretch();
    auto* folder = new QLabel(preview_);
    folder->setPixmap(
        materialIconPixmap(u"folder_shared"_s, kDirectoryGrey, 72, devicePixelRatioF()));
    centre->addWidget(folder, 0, Qt::AlignCenter);
    auto* text = new QLabel(directory_text::selectPatient.pick(arabic), preview_);
    text->setObjectName(u"previewPlaceholderText"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    applyTextStyle(text, TextRole::bodyLarge, ColorRole::subdued);
    centre->addWidget(text);
    centre->addStretch();
  }
  previewColumn_->addWidget(preview_);
}

// Only shows or hides the preview side and its divider; their contents and the highlight are up to
// renderPreview and renderList.
void EmrPatientDirectoryScreen::applyLayout() {
  divider_->setVisible(wide_);
  previewSide_->setVisible(wide_);
}

void EmrPatientDirectoryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() > kWideAbove;
  // Goes on only when the width crosses the limit; otherwise each step of a window drag would
  // rebuild the preview. A width of exactly kWideAbove still counts as narrow.
  if (wide == wide_) return;
  // Set before the three calls below, as each of them reads it.
  wide_ = wide;
  applyLayout();
  renderList();
  renderPreview();
}

}  // namespace hc
