/*
 * Shows the partner's branches, takes the details of a new one and displays a branch login. The
 * network sheet lists a snapshot of the notifier's branches; its deploy button closes it and opens
 * the deploy sheet on the same portal widget. That sheet's submit() starts a coroutine, which
 * waits for the notifier and reports to deployed(), where the sheet closes or stays open for
 * another try. The credentials dialog works from its own copy of the login and, on Close, tells
 * the notifier to clear the credentials.
 */
#include "features/partners/ui/branch_network_sheets.h"

#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Status and dialog colours that stay fixed whatever the theme. The dialog paints its own navy
// ground, so its light text does not depend on the theme either.
const QColor kBranchGreen(0x16, 0xC6, 0x0C);
const QColor kBranchRed(0xF4, 0x43, 0x36);
const QColor kCredentialsNavy(0x0A, 0x25, 0x4A);
const QColor kCredentialsCyan(0x38, 0xBD, 0xF8);
const QColor kCredentialsRed(0xFF, 0x52, 0x52);

// Resolves a text in the language current at the call. The widgets below keep the resulting
// string, so an open sheet is not retranslated in place.
QString branchText(const AppText& text) {
  return appLocalizations().text(text);
}

QLabel* branchLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, TextRole::labelLarge);
  label->setWordWrap(true);
  return label;
}

// The visible caption is a separate label, so the field carries the same words as its accessible
// name for screen readers.
QLineEdit* branchField(const QString& objectName, const QString& label, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  return field;
}

// Sends the request and reports the outcome back to the sheet. The parameters are taken by value,
// as a coroutine keeps those in its own frame: the sheet can be dismissed and destroyed during the
// wait without leaving a dangling pointer here.
QCoro::Task<> deployBranchFromSheet(QPointer<DeployBranchSheet> sheet,
                                    QPointer<PartnerPortalNotifier> notifier,
                                    BranchDeployRequest request) {
  if (!notifier) co_return;
  const WriteOutcome outcome = co_await notifier->deployBranch(std::move(request));
  if (sheet) sheet->deployed(outcome);
}

// The messaging link carries the password: nothing here logs it.

}  // namespace

// Turns the server's rows into the plain values a card shows, in the same order. A branch without
// an "is_active" flag counts as active.
std::vector<BranchLine> branchLines(const JsonRows& branches) {
  std::vector<BranchLine> lines;
  lines.reserve(branches.size());
  for (const Json& branch : branches) {
    // The rank is the size before the push, so it runs 0, 1, 2 and stays unique even when two
    // branches share a name. The list model uses it as the row's key.
    lines.push_back({static_cast<int>(lines.size()), textOr(branch, "name"),
                     textOr(branch, "contact_person"), textOr(branch, "phone"),
                     flagOr(branch, "is_active", true)});
  }
  return lines;
}

// Composes the text for the share button: a greeting with the name, then the user name and the
// password on lines of their own. It is in Arabic whatever the interface language.
QString branchCredentialsMessage(const Json& credentials) {
  return u"مرحباً "_s + textOr(credentials, "name") +
         u"، تم تعيينك كمدير فرع وتجهيز نظامك بنجاح.\n\nالمستخدم: "_s +
         textOr(credentials, "username") + u"\nالمرور: "_s + textOr(credentials, "password");
}

// --- BranchNetworkSheet ------------------------------------------------------------

BranchNetworkSheet::BranchNetworkSheet(PartnerPortalNotifier& notifier, QWidget* portal,
                                       QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier), portal_(portal) {
  setObjectName(u"branchNetworkSheet"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  // No bottom margin: the list brings 24 pixels of padding below its last row instead, so the
  // cards can run to the sheet's edge while scrolling.
  column->setContentsMargins(24, 24, 24, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* title = new QLabel(branchText(texts::branchNetworkTitle), this);
  title->setObjectName(u"branchNetworkTitle"_s);
  title->setFont(interfaceFont(20, QFont::Bold));
  title->setWordWrap(true);
  setTextColor(title, theme.colors.primary);
  header->addWidget(title, 1);
  auto* deploy = new QPushButton(branchText(texts::branchDeploy), this);
  deploy->setObjectName(u"deployBranchButton"_s);
  deploy->setAutoDefault(false);
  deploy->setCursor(Qt::PointingHandCursor);
  deploy->setIcon(materialIcon(u"add_business", theme.colors.onPrimary));
  deploy->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none;"
      u" border-radius: 12px; padding: 8px 16px; font-weight: 700; }"_s.arg(
          theme.colors.primary.name(), theme.colors.onPrimary.name()));
  connect(deploy, &QPushButton::clicked, this, [this] {
    // Dismissing may destroy this sheet and its members with it, so both pointers are copied first
    // and `this` is not used afterwards. Being QPointers, the copies turn null if the portal or
    // the notifier goes away meanwhile.
    const QPointer<QWidget> context = portal_;
    const QPointer<PartnerPortalNotifier> workspace = notifier_;
    BottomSheet::dismissOf(this);
    if (context && workspace) openDeployBranchSheet(context, *workspace);
  });
  header->addWidget(deploy, 0, Qt::AlignTop);
  column->addLayout(header);
  column->addSpacing(24);

  // Read once: the sheet does not connect to the notifier's changes, so a list that changes later
  // shows only when the sheet is opened again.
  std::vector<BranchLine> lines = branchLines(notifier.state().branches);
  // The empty state replaces the list altogether. rows_ and list_ are assigned only past this
  // return, so code that may run without branches must not rely on them.
  if (lines.empty()) {
    EmptyStatePage* empty =
        buildPartnerEmptyState(u"account_tree"_s, branchText(texts::branchNone), this);
    empty->setObjectName(u"branchNetworkEmpty"_s);
    column->addWidget(empty, 1);
    return;
  }
  rows_ = new RowListModel<BranchLine>(
      [](const BranchLine& line) { return QString::number(line.rank); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"branchList"_s);
  list_->setPadding(QMargins(0, 0, 0, 24));
  list_->setSpacing(12);
  // The first function makes an empty slot and the second puts the card of row `index` into it, so
  // whatever depends on the row belongs in the second.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const BranchLine& line = rows_->at(index);
        // A fingerprint of what buildRow() draws from the line; a value added to the card has to
        // be added here too, or a change in it would not change the hash. The separator keeps
        // neighbouring fields apart: "ab", "c" and "a", "bc" would both join to "abc" without it.
        const QString shown =
            QStringList{line.name, line.manager, line.phone, QString::number(line.active)}.join(
                u'\x1f');
        // The builder holds a reference to a row inside rows_, so it may run only while that row
        // is in place.
        static_cast<CardSlot*>(slot)->show(qHash(shown), [this, &line] { return buildRow(line); });
      });
  column->addWidget(lazyListPage(list_, u"branchListPage"_s), 1);
  // The rows come last, once the view has its model and both functions. `lines` is moved from here
  // and must not be read below.
  rows_->setRows(std::move(lines));
}

// Makes a new card at each call, from the values of `line` alone. The text column has the stretch,
// so the status pill keeps its own width at the far end.
QWidget* BranchNetworkSheet::buildRow(const BranchLine& line) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  row->addWidget(buildStorefrontAvatar(40, content));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(line.name, content);
  title->setObjectName(u"branchName"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(title, currentTheme().colors.onSurface);
  texts->addWidget(title);
  auto* subtitle = new QLabel(
      branchText(texts::branchManager) + u' ' + line.manager + u" • "_s + line.phone, content);
  subtitle->setObjectName(u"branchSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  const QColor colour = line.active ? kBranchGreen : kBranchRed;
  auto* status = new PillLabel(
      branchText(line.active ? texts::branchActive : texts::branchSuspended), content);
  status->setObjectName(u"branchStatus"_s);
  status->setFont(interfaceFont(10, QFont::Bold));
  status->setContentsMargins(10, 4, 10, 4);
  status->setRadius(8);
  // Both tints are about a tenth: 26 / 255 = 0.102 for the red, against 0.1 for the green.
  status->setColours(colour, line.active ? withOpacity(colour, 0.1)
                                         : QColor(colour.red(), colour.green(), colour.blue(), 26));
  row->addWidget(status, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content);
  card->setObjectName(u"branchCard"_s);
  return card;
}

// --- DeployBranchSheet ---------------------------------------------------------------

DeployBranchSheet::DeployBranchSheet(PartnerPortalNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"deployBranchSheet"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  auto* title = new QLabel(branchText(texts::branchDeployTitle), this);
  title->setObjectName(u"deployBranchTitle"_s);
  title->setFont(interfaceFont(20, QFont::Bold));
  setTextColor(title, theme.colors.primary);
  column->addWidget(title);
  column->addSpacing(24);

  // Adds a caption, a 6-pixel gap and the input to the column. The input comes ready made, either
  // as the field itself or, for the phone number, as a row that contains it.
  const auto addField = [&](const QString& name, const AppText& label, QWidget* field) {
    column->addWidget(branchLabel(name + u"Label"_s, branchText(label), this));
    column->addSpacing(6);
    column->addWidget(field);
  };
  name_ = branchField(u"branchNameField"_s, branchText(texts::branchNameField), this);
  addField(u"branchNameField"_s, texts::branchNameField, name_);
  column->addSpacing(12);
  manager_ = branchField(u"branchManagerField"_s, branchText(texts::branchManagerField), this);
  addField(u"branchManagerField"_s, texts::branchManagerField, manager_);
  column->addSpacing(12);

  // "+967 " before the number, left to right whatever the language.
  auto* phoneRow = new QWidget(this);
  phoneRow->setLayoutDirection(Qt::LeftToRight);
  auto* phoneLayout = new QHBoxLayout(phoneRow);
  phoneLayout->setContentsMargins(0, 0, 0, 0);
  phoneLayout->setSpacing(8);
  // The prefix is a label beside the field and not part of its text, so submit() passes on the
  // number without it.
  auto* prefix = new QLabel(u"+967 "_s, phoneRow);
  prefix->setObjectName(u"branchPhonePrefix"_s);
  prefix->setFont(interfaceFont(15, QFont::DemiBold));
  phoneLayout->addWidget(prefix);
  phone_ = branchField(u"branchPhoneField"_s, branchText(texts::branchPhoneField), phoneRow);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneLayout->addWidget(phone_, 1);
  addField(u"branchPhoneField"_s, texts::branchPhoneField, phoneRow);
  column->addSpacing(12);

  address_ = new QPlainTextEdit(this);
  address_->setObjectName(u"branchAddressField"_s);
  address_->setAccessibleName(branchText(texts::branchAddressField));
  address_->setTabChangesFocus(true);
  // Fixed at two lines of text plus 28 pixels: a line spacing of 18 gives 2 x 18 + 28 = 64. A
  // longer address scrolls inside the field.
  address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 2 + 28);
  addField(u"branchAddressField"_s, texts::branchAddressField, address_);
  column->addSpacing(24);

  provision_ = new SheetActionButton(u"rocket_launch"_s, branchText(texts::branchProvision),
                                     theme.colors.primary, theme.colors.onPrimary, this);
  provision_->setObjectName(u"provisionBranchButton"_s);
  provision_->setFixedHeight(54);
  connect(provision_, &QPushButton::clicked, this, &DeployBranchSheet::submit);
  column->addWidget(provision_);
}

void DeployBranchSheet::submit() {
  // deploying_ holds from the press until the answer, so a second call in between does not request
  // a second branch.
  if (deploying_ || !notifier_) return;
  // A name or phone of blanks alone names nothing.
  if (name_->text().trimmed().isEmpty() || phone_->text().trimmed().isEmpty()) return;
  // The texts go as typed, surrounding blanks included; trimming serves only the check above. The
  // manager and the address may be empty.
  BranchDeployRequest request{.branchName = name_->text(),
                              .managerName = manager_->text(),
                              .phoneNumber = phone_->text(),
                              .address = address_->toPlainText()};
  // Set before the coroutine starts. If that finished without suspending, deployed() would run
  // inside the call below, and setting the flag after it would leave the sheet busy for good.
  setDeploying(true);
  fireAndForget(deployBranchFromSheet(this, notifier_, std::move(request)));
}

// Receives the answer from the coroutine. The busy state ends in either case: a refused request
// leaves the sheet open with its fields as typed, any other closes it with the result true. A
// sheet that is no longer shown is not closed again.
void DeployBranchSheet::deployed(const WriteOutcome& outcome) {
  setDeploying(false);
  if (!outcome.isRefused() && stillShown()) BottomSheet::closeWith(this, true);
}

// Flag and button change together here, so the guard in submit() and what the user sees cannot
// drift apart.
void DeployBranchSheet::setDeploying(bool deploying) {
  deploying_ = deploying;
  provision_->setBusy(deploying);
}

// --- BranchCredentialsDialog -------------------------------------------------------

BranchCredentialsDialog::BranchCredentialsDialog(PartnerPortalNotifier& notifier, Json credentials,
                                                 QWidget* parent)
    : QWidget(parent), notifier_(&notifier), credentials_(std::move(credentials)) {
  setObjectName(u"branchCredentialsDialog"_s);
  // Set by hand because this is a plain QWidget; the two sheets pass the language to SheetCard
  // instead.
  setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(380);
  setMaximumWidth(520);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(0);

  auto* title = new QLabel(branchText(texts::branchCredentialsTitle), this);
  title->setObjectName(u"branchCredentialsTitle"_s);
  title->setFont(interfaceFont(19, QFont::Bold));
  setTextColor(title, kBranchGreen);
  column->addWidget(title);
  column->addSpacing(16);

  auto* notice = new QLabel(branchText(texts::branchCredentialsNotice), this);
  notice->setObjectName(u"branchCredentialsNotice"_s);
  notice->setWordWrap(true);
  notice->setFont(interfaceFont(13));
  setTextColor(notice, QColor(255, 255, 255, 179));
  column->addWidget(notice);
  column->addSpacing(16);

  auto* box = new QWidget(this);
  box->setObjectName(u"branchCredentialsBox"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The #branchCredentialsBox selector limits the fill and border to the box, so the labels inside
  // do not get a frame each. Alpha counts to 255: 115 is about 0.45 and 31 about 0.12.
  box->setStyleSheet(
      u"#branchCredentialsBox { background: rgba(0,0,0,115); border: 1px solid "
      u"rgba(255,255,255,31);"
      u" border-radius: 12px; }"_s);
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(16, 16, 16, 16);
  lines->setSpacing(0);
  // Adds one line to the box. Mouse selection is on, so a single value can be copied without the
  // share button.
  const auto line = [&](const QString& objectName, const QString& text, const QColor& colour,
                        int size, int weight) {
    auto* label = new QLabel(text, box);
    label->setObjectName(objectName);
    label->setFont(interfaceFont(size, weight));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(label, colour);
    lines->addWidget(label);
  };
  line(u"branchCredentialsName"_s,
       branchText(texts::branchCredentialsName) + u": "_s + textOr(credentials_, "name"), Qt::white,
       14, QFont::Normal);
  lines->addSpacing(8);
  // The login reads left to right whatever the language.
  line(u"branchCredentialsUsername"_s,
       u"\u2066Username: "_s + textOr(credentials_, "username") + u"\u2069"_s, kCredentialsCyan, 15,
       QFont::Bold);
  // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them a password ending in a
  // sign such as "!" could show that sign at the wrong end in the right-to-left dialog.
  line(u"branchCredentialsPassword"_s,
       u"\u2066Password: "_s + textOr(credentials_, "password") + u"\u2069"_s, kCredentialsRed, 18,
       QFont::Bold);
  column->addWidget(box);
  column->addSpacing(20);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* close = new QPushButton(branchText(texts::branchCredentialsClose), this);
  close->setObjectName(u"branchCredentialsClose"_s);
  close->setAutoDefault(false);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(interfaceFont(14));
  close->setStyleSheet(
      u"QPushButton { background: transparent; color: rgba(255,255,255,138); border: none;"
      u" padding: 8px 14px; }"
      u"QPushButton:hover, QPushButton:focus { color: white; }"_s);
  connect(close, &QPushButton::clicked, this, [this] {
    // The notifier is told first, because dismissing may destroy the dialog and `this` with it.
    // The share callback below clears nothing.
    if (notifier_) notifier_->clearCredentials();
    CentredDialog::dismissOf(this);
  });
  actions->addWidget(close);
  // The callback supplies the user name and the finished message. It reads credentials_, the
  // dialog's own copy, so it does not depend on what the notifier still holds.
  actions->addWidget(buildCredentialsShareButton(
      branchText(texts::branchCredentialsShare), u"branchCredentialsShare"_s, kBranchGreen,
      [this] {
        return std::pair{textOr(credentials_, "username"), branchCredentialsMessage(credentials_)};
      },
      this));
  column->addLayout(actions);
}

// Draws the rounded card itself: the fill first and the outline over it, since a later fill would
// cover the inner half of the line.
void BranchCredentialsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel inwards puts the 1-pixel pen on whole pixels: at a width of 380 the path runs
  // from 0.5 to 379.5, and the line covers 0 to 1 and 379 to 380.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  painter.fillPath(path, kCredentialsNavy);
  painter.setPen(QPen(kBranchGreen, 1));
  painter.drawPath(path);
}

// The portal hosts this sheet and is also stored in it, as the host for the deploy sheet that its
// button opens.
BottomSheet* openBranchNetworkSheet(QWidget* portal, PartnerPortalNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = 0.85;
  return BottomSheet::open(portal, new BranchNetworkSheet(notifier, portal), options);
}

// Sets no height factor, unlike the network sheet.
BottomSheet* openDeployBranchSheet(QWidget* portal, PartnerPortalNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  return BottomSheet::open(portal, new DeployBranchSheet(notifier), options);
}

// The dialog gets a copy of the credentials, so the caller's object need not outlive the call. It
// is opened as not dismissible, which leaves it to the Close button to end it and have the
// notifier clear the login.
CentredDialog* showBranchCredentialsDialog(QWidget* portal, PartnerPortalNotifier& notifier,
                                           const Json& credentials) {
  return CentredDialog::open(portal, new BranchCredentialsDialog(notifier, credentials),
                             {.dismissible = false});
}

}  // namespace hc
