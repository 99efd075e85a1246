/*
 * Shows a staff roster split by account status, and a form that adds a member to it. Data goes one
 * way: clicks start notifier coroutines, the notifier changes its state, and stateChanged brings
 * that state to render, which splits it over two list models whose rows build cards on demand. The
 * form shares only the notifier with the screen, so a hire reaches the lists through the state and
 * not through the sheet's result. Screen, sheet or notifier may be gone when a coroutine resumes,
 * so they are held in QPointers and tested after a co_await before use.
 */
#include "features/practice/ui/manage_my_team_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/my_team_notifier.h"
#include "shell/auth/auth_repository.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Also the colour of the loading spinner and the hire button, so the three change together.
const QColor kTeamBar{0x3F, 0x51, 0xB5};
const QColor kTeamActive{0x16, 0xC6, 0x0C};
const QColor kTeamSuspended{0x9E, 0x9E, 0x9E};

namespace team_text {
// In each pair the Arabic text comes first and the English second; pick() chooses by language
// code.
const Bilingual title{u"إدارة فريقي"_s, u"Manage My Team"_s};
const Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual active{u"الكادر النشط"_s, u"Active Staff"_s};
const Bilingual suspended{u"الموقوفون"_s, u"Suspended"_s};
const Bilingual hire{u"توظيف موظف"_s, u"Hire Staff"_s};
const Bilingual pendingSync{u"بانتظار المزامنة"_s, u"Pending sync"_s};
const Bilingual sheetTitle{u"توظيف موظف استقبال جديد"_s, u"Hire New Receptionist"_s};
const Bilingual firstName{u"الاسم الأول"_s, u"First Name"_s};
const Bilingual lastName{u"الاسم الأخير"_s, u"Last Name"_s};
const Bilingual email{u"البريد الإلكتروني"_s, u"Email Address"_s};
const Bilingual username{u"اسم المستخدم (رقم الجوال)"_s, u"Username (Mobile Phone)"_s};
const Bilingual create{u"إنشاء حساب الاستقبال"_s, u"CREATE RECEPTIONIST ACCOUNT"_s};
}  // namespace team_text

// The name becomes the object name by which the field can be found. The visible placeholder is set
// later, in the sheet's retranslate().
QLineEdit* hireField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMinimumHeight(38);
  return field;
}

}  // namespace

const Bilingual& ManageMyTeamScreen::emptyText() {
  static const Bilingual text{u"لا يوجد موظفون في هذا القسم."_s,
                              u"No staff members found in this category."_s};
  return text;
}

// Builds the widgets without their texts, which retranslate() fills in. The pages and tabs must
// exist before the state and language hooks near the end are connected, because both lead to
// render().
ManageMyTeamScreen::ManageMyTeamScreen(MyTeamNotifier* notifier, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"manageMyTeamScreen"_s);
  notifier_ = notifier ? notifier : &myTeamProvider().watch(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const auto [bar, barRow] = makeColouredAppBar(u"teamBar"_s, kTeamBar, this);
  auto barButton = [bar](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    button->setIcon(materialIcon(icon, Qt::white));
    return button;
  };
  QToolButton* drawer = barButton(u"drawerButton"_s, u"menu"_s);
  connect(drawer, &QToolButton::clicked, this, [this] {
    // The shell is looked up at the click, not at construction, when the screen may not have been
    // placed in it yet. With no shell around the screen the click does nothing.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = makeAppBarTitle(u"teamTitle"_s, bar);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"refreshButton"_s, u"refresh"_s);
  // The load is not waited for here; its effect comes back through stateChanged.
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadMyTeam());
  });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  loading->setObjectName(u"teamLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kTeamBar, 36, loading), 0, Qt::AlignCenter);
  // Page 0 of body_ is the spinner and page 1 the tabs. render() picks them by these numbers, so
  // the order of the two addWidget calls matters.
  body_->addWidget(loading);
  tabs_ = new QTabWidget(body_);
  tabs_->setObjectName(u"teamTabs"_s);
  tabs_->setDocumentMode(true);
  active_ = teamTab(u"activeStaff"_s);
  suspended_ = teamTab(u"suspendedStaff"_s);
  // Active staff must stay tab 0 and suspended staff tab 1, since retranslate() sets the titles by
  // index. The titles are empty until then.
  tabs_->addTab(active_.page, QString());
  tabs_->addTab(suspended_.page, QString());
  body_->addWidget(tabs_);
  column->addWidget(body_, 1);

  hire_ = new QPushButton(this);
  hire_->setObjectName(u"hireStaffButton"_s);
  hire_->setCursor(Qt::PointingHandCursor);
  hire_->setIcon(materialIcon(u"person_add", Qt::white));
  hire_->setMinimumHeight(44);
  // The radius of 22 is half the minimum height of 44, which gives fully round ends. name() turns
  // the bar colour into "#3f51b5" for the style sheet.
  hire_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 22px; padding: 0 20px; font-weight: 600; }"_s.arg(kTeamBar.name()));
  connect(hire_, &QPushButton::clicked, this, &ManageMyTeamScreen::openHireSheet);
  column->addLayout(floatingButtonRow(hire_));

  // Connected before the first load is scheduled below, so no change made by that load is missed.
  connect(notifier_, &MyTeamNotifier::stateChanged, this,
          [this](const MyTeamState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadMyTeam());
  });
}

// Ends with a render because the cards and the empty texts carry language too, and render() is
// where a changed language code is noticed.
void ManageMyTeamScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(team_text::title.pick(code));
  refresh_->setToolTip(team_text::refresh.pick(code));
  tabs_->setTabText(0, team_text::active.pick(code));
  tabs_->setTabText(1, team_text::suspended.pick(code));
  hire_->setText(team_text::hire.pick(code));
  if (notifier_) render(notifier_->state());
}

// Can run at any time with the full state: it works out both lists afresh and keeps nothing from
// the previous roster.
void ManageMyTeamScreen::render(const MyTeamState& state) {
  // The spinner shows only while there is nothing to display. A refresh with three members loaded
  // gives index 1, so the list stays visible; an empty roster that has finished loading also gives
  // 1, and the tabs show their empty text.
  body_->setCurrentIndex(state.isLoading && state.staff.empty() ? 0 : 1);
  std::vector<TeamMember> active;
  std::vector<TeamMember> suspended;
  for (const TeamMember& member : state.staff)
    (member.isActive ? active : suspended).push_back(member);
  const QString code = currentLanguageCode();
  // cardLanguage_ starts empty, so the first render with a language code also writes the empty
  // texts.
  if (code != cardLanguage_) {
    // Must be stored before rebindAll(), because the row binder mixes cardLanguage_ into the card
    // key. With the old value the key would not change and the cards would keep their old
    // language.
    cardLanguage_ = code;
    for (const TeamTab* tab : {&active_, &suspended_}) {
      auto* empty = tab->page->findChild<QLabel*>(u"teamEmpty"_s);
      empty->setText(emptyText().pick(code));
      tab->page->findChild<LazyListView*>()->rebindAll();
    }
  }
  fillTab(active_, std::move(active));
  fillTab(suspended_, std::move(suspended));
}

// Builds one tab's page and model. The page has no parent until addTab() takes it, while the model
// belongs to the screen.
ManageMyTeamScreen::TeamTab ManageMyTeamScreen::teamTab(const QString& name) {
  TeamTab tab;
  // The member's id identifies a row, so a member whose name or status changed still counts as the
  // same row.
  tab.members = new RowListModel<TeamMember>(
      [](const TeamMember& member) { return QString::number(member.id); }, this);
  tab.page = new QStackedWidget;
  auto* list = new LazyListView;
  list->setPadding({16, 12, 16, 80});
  list->setSpacing(10);
  RowListModel<TeamMember>* members = tab.members;
  list->setModel(
      members, [] { return new CardSlot; },
      [this, members](QWidget* row, int index) {
        const TeamMember& member = members->at(index);
        // The key decides whether a card is built again, so whatever memberCard() displays has to
        // be part of it. Bit 0 holds the active flag, bit 1 the offline flag, and the id sits
        // above them: an active, synced member with id 5 gives 5 << 2 = 20, with bit 0 set 21,
        // which is then XORed with the hash of the texts and language.
        static_cast<CardSlot*>(row)->show(
            qHash(member.fullName + member.username + member.email + cardLanguage_) ^
                (member.isActive ? 0x1ULL : 0) ^ (member.isOfflineMock ? 0x2ULL : 0) ^
                (static_cast<std::size_t>(member.id) << 2),
            [this, &member] { return memberCard(member); });
      });
  tab.page->addWidget(lazyListPage(list, name));
  auto* empty = new QLabel;
  empty->setObjectName(u"teamEmpty"_s);
  empty->setAlignment(Qt::AlignCenter);
  setTextColor(empty, kTeamSuspended);
  tab.page->addWidget(empty);
  return tab;
}

// Page 0 is the list and page 1 the empty text, in the order teamTab() added them. The emptiness
// test has to come before the move, which gives the rows away.
void ManageMyTeamScreen::fillTab(const TeamTab& tab, std::vector<TeamMember> members) {
  tab.page->setCurrentIndex(members.empty() ? 1 : 0);
  tab.members->setRows(std::move(members));
}

// Builds a card for the member as it is now. The card does not follow later changes; a new key in
// teamTab()'s binder leads to a new card.
QWidget* ManageMyTeamScreen::memberCard(const TeamMember& member) {
  const QString code = currentLanguageCode();
  auto* card = new QFrame;
  card->setObjectName(u"teamMemberCard"_s);
  card->setProperty("memberId", member.id);
  styleAsCard(card);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  const QColor avatarColor = member.isActive ? kTeamActive : kTeamSuspended;
  auto* avatar = new QLabel(card);
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  QColor tint = avatarColor;
  // An alpha of 0.15 becomes 0x26 of 0xFF, so an active member's circle is "#2616c60c". HexArgb is
  // needed below because the default name() format drops the alpha.
  tint.setAlphaF(0.15);
  avatar->setStyleSheet(
      u"QLabel { background: %1; border-radius: 20px; }"_s.arg(tint.name(QColor::HexArgb)));
  // Drawn for the screen's pixel ratio so that the icon stays sharp on high-density displays.
  avatar->setPixmap(materialIconPixmap(u"person", avatarColor, 24, devicePixelRatioF()));
  row->addWidget(avatar);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(member.fullName, card);
  name->setObjectName(u"memberName"_s);
  name->setFont(interfaceFont(14, QFont::Bold));
  texts->addWidget(name);
  auto* line = new QLabel(u"@"_s + member.username + u" • "_s + member.email, card);
  line->setObjectName(u"memberLine"_s);
  applyTextStyle(line, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(line);
  if (member.isOfflineMock) {
    auto* hint = new QLabel(team_text::pendingSync.pick(code), card);
    hint->setObjectName(u"pendingSyncHint"_s);
    applyTextStyle(hint, TextRole::labelSmall, ColorRole::subdued);
    texts->addWidget(hint);
  }
  row->addLayout(texts, 1);
  auto* toggle = new QCheckBox(card);
  toggle->setObjectName(u"memberSwitch"_s);
  toggle->setChecked(member.isActive);
  toggle->setEnabled(!member.isOfflineMock);
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setAccessibleName(member.fullName);
  if (member.isOfflineMock) toggle->setToolTip(team_text::pendingSync.pick(code));
  // Listens to clicked, which setChecked() does not emit, so putting the switch back from code
  // cannot start another toggle. The id is copied because the member reference is not valid as
  // late as a click.
  connect(toggle, &QCheckBox::clicked, this, [this, toggle, id = member.id] {
    if (!notifier_) return;
    // The box is guarded separately from the screen: a successful toggle can move the member to
    // the other tab and replace the card while the screen lives on.
    launch([self = QPointer<ManageMyTeamScreen>(this), notifier = notifier_,
            box = QPointer<QCheckBox>(toggle), id]() -> QCoro::Task<> {
      if (!notifier) co_return;
      const WriteStatus status = co_await notifier->toggleStaffStatus(id);
      if (!self || !notifier) co_return;
      // The switch shows the roster's flag again (a failed toggle changed
      // nothing, so its card is not built again), a refusal says why in red,
      // and a change the server has not seen yet says where it waits.
      self->render(notifier->state());
      for (const TeamMember& now : notifier->state().staff) {
        if (box && now.id == id) box->setChecked(now.isActive);
      }
      // Copied out of the state, so the message does not depend on the state staying unchanged.
      const std::optional<QString> error = notifier->state().errorText;
      if (status == WriteStatus::refused && error) showErrorMessage(self, *error);
      if (status == WriteStatus::queued) {
        showSuccessMessage(self, write_texts::queued.pick(isArabicUi()));
      }
    });
  });
  row->addWidget(toggle);
  return card;
}

// The sheet's result is not read here.
void ManageMyTeamScreen::openHireSheet() {
  if (!notifier_) return;
  SheetOptions options;
  options.scrollControlled = true;
  BottomSheet::open(this, new HireStaffSheet(*notifier_), options);
}

// --- the hire sheet -------------------------------------------------------------

const Bilingual& HireStaffSheet::hiredText() {
  static const Bilingual text{u"🎉 Team member hired successfully!"_s,
                              u"🎉 Team member hired successfully!"_s};
  return text;
}

HireStaffSheet::HireStaffSheet(MyTeamNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"hireStaffSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(12);
  title_ = new QLabel(this);
  title_->setObjectName(u"hireSheetTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);
  auto* names = new QHBoxLayout;
  names->setSpacing(10);
  firstName_ = hireField(u"hireFirstName"_s, this);
  lastName_ = hireField(u"hireLastName"_s, this);
  names->addWidget(firstName_, 1);
  names->addWidget(lastName_, 1);
  column->addLayout(names);
  email_ = hireField(u"hireEmail"_s, this);
  // Input hints steer on-screen keyboards and do not validate; other characters can still be typed
  // or pasted, here and in the username.
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);
  username_ = hireField(u"hireUsername"_s, this);
  username_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(username_);
  password_ = hireField(u"hirePassword"_s, this);
  password_->setEchoMode(QLineEdit::Password);
  column->addWidget(password_);
  create_ = new QPushButton(this);
  create_->setObjectName(u"hireCreateButton"_s);
  create_->setMinimumHeight(44);
  create_->setCursor(Qt::PointingHandCursor);
  create_->setDefault(true);
  connect(create_, &QPushButton::clicked, this, &HireStaffSheet::submit);
  // Enter in any of the five fields submits, with the same checks as the button.
  for (QLineEdit* field : {firstName_, lastName_, email_, username_, password_})
    connect(field, &QLineEdit::returnPressed, this, &HireStaffSheet::submit);
  column->addWidget(create_);
  followLanguage(this, [this] { retranslate(); });
  firstName_->setFocus();
}

void HireStaffSheet::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(team_text::sheetTitle.pick(code));
  firstName_->setPlaceholderText(team_text::firstName.pick(code));
  lastName_->setPlaceholderText(team_text::lastName.pick(code));
  email_->setPlaceholderText(team_text::email.pick(code));
  username_->setPlaceholderText(team_text::username.pick(code));
  password_->setPlaceholderText(u"Password"_s);
  create_->setText(team_text::create.pick(code));
}

// Only the username and password are required here; an empty email or name is passed on.
// submitting_ stops a second Enter during a running hire, which disabling the button alone would
// not do.
void HireStaffSheet::submit() {
  if (submitting_ || !notifier_) return;
  // Names are taken trimmed, so a username of blanks is no username; the
  // password goes as typed.
  if (username_->text().trimmed().isEmpty() || password_->text().isEmpty()) return;
  fireAndForget(hire(email_->text().trimmed(), firstName_->text().trimmed(),
                     lastName_->text().trimmed(), password_->text(), username_->text().trimmed()));
}

// The strings are taken by value so that they live in the coroutine's frame; references to
// submit()'s temporaries would dangle after the first suspension.
QCoro::Task<> HireStaffSheet::hire(QString email, QString firstName, QString lastName,
                                   QString password, QString username) {
  QPointer<HireStaffSheet> self(this);
  submitting_ = true;
  create_->setEnabled(false);
  // Designated initialisers must follow the order in which HireRequest declares its fields.
  HireRequest request{.email = std::move(email),
                      .firstName = std::move(firstName),
                      .lastName = std::move(lastName),
                      .password = std::move(password),
                      .username = std::move(username)};
  QPointer<MyTeamNotifier> notifier = notifier_;
  const WriteStatus hired = co_await notifier->hireNewStaff(std::move(request));
  // A queued hire counts as kept, just as one the server has accepted; only a refusal leaves the
  // form open.
  const bool kept = hired != WriteStatus::refused;
  // Has to precede every use of a member: if the sheet was closed during the wait, this no longer
  // exists.
  if (!self) co_return;
  submitting_ = false;
  create_->setEnabled(true);
  // Sent for both outcomes, after submitting_ is reset, so a listener already sees isSubmitting()
  // as false.
  Q_EMIT submissionFinished(kept);
  if (!kept) {
    // If the notifier is gone or has no error text, no message appears and the form is simply
    // usable again with its entries intact.
    const std::optional<QString> error = notifier ? notifier->state().errorText : std::nullopt;
    if (error) showErrorMessage(this, *error);
    co_return;
  }
  showWriteReport(this, reportWrite(hired, hiredText(), isArabicUi()));
  BottomSheet::closeWith(this, true);
}

}  // namespace hc
