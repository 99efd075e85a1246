/*
 * Builds and runs the one-page form that deploys a hospital or a clinic; the constructor's type
 * picks the mode once, for the screen's whole life. Both owner groups are built in either mode and
 * one is hidden, so the request body can read every field without asking which mode it is. A press
 * on the button checks the required fields, gathers the body and starts the notifier's deploy
 * without waiting for it. The result comes back through the notifier's state signal: render
 * compares the new state with the last one it saw, then opens the login dialog, shows an error and
 * stays, or shows the success text and leaves.
 */
#include "features/partners/ui/deploy_facility_screen.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/turnkey_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/turnkey_notifier.h"
#include "features/partners/ui/deployment_credentials_dialog.h"
#include "features/partners/ui/specialty_picker_sheet.h"
#include "shell/navigation/router.h"
#include "shell/profile/profile_settings_rules.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// These two are the accent of the form itself (app bar, section headings, button). The facility's
// own brand colour is a separate choice, and only that one goes into the request.
const QColor kDeployHospitalBlue(0x00, 0x88, 0xFE);
const QColor kDeployClinicGreen(0x16, 0xC6, 0x0C);

QString deployText(const AppText& text) {
  return appLocalizations().text(text);
}

// Set once on the page, so it reaches each line edit and text box inside it. The transparent
// border keeps one pixel reserved while a field has no focus; without it the field's content would
// shift when the focus border appears.
QString deployFieldStyle() {
  const Theme& theme = currentTheme();
  return u"QLineEdit, QPlainTextEdit { background: %1; border: 1px solid transparent;"
         u" border-radius: 10px; padding: 10px 12px; }"
         u"QLineEdit:focus, QPlainTextEdit:focus { border-color: %2; }"_s.arg(
             styleSheetColor(theme.components.fieldFill), styleSheetColor(theme.colors.outline));
}

QLabel* deployCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::labelLarge);
  return label;
}

// A round palette swatch: a 3-wide ring in the text colour, a glow of its own
// colour and a white check mark when chosen.
class BrandSwatch : public QPushButton {
 public:
  BrandSwatch(const QString& colour, QWidget* parent)
      : QPushButton(parent), colour_(parseHexColour(colour)) {
    setObjectName(u"brandSwatch"_s);
    setAccessibleName(colour);
    setCheckable(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 48);
  }

 protected:
  // The button is 48 wide and the circle 36. When chosen, the glow grows the circle by 4 on each
  // side to 44, still inside the button, and the 3-wide ring reaches 39, so about 2.5 of glow
  // shows around it. The glow is drawn first because the circle must cover its middle.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (isChecked()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(colour_, 0.5));
      painter.drawEllipse(circle.adjusted(-4, -4, 4, 4));
    }
    painter.setBrush(colour_);
    painter.setPen(isChecked() ? QPen(currentTheme().colors.onSurface, 3) : Qt::NoPen);
    painter.drawEllipse(circle);
    if (isChecked()) {
      // The check mark is 20 wide, so moving back 10 from the centre (24, 24) puts its corner at
      // (14, 14) and centres it.
      painter.drawPixmap(circle.center().toPoint() - QPoint(10, 10),
                         materialIconPixmap(u"check", Qt::white, 20, devicePixelRatioF()));
    }
  }

 private:
  QColor colour_;
};

// The deploy without waiting for it: the state listener shows what came of it.
QCoro::Task<> deployFromWizard(QPointer<TurnkeyNotifier> notifier, bool hospital, Json body) {
  // The parameters are taken by value on purpose: the coroutine keeps its own copies, so the body
  // and the guarded pointer stay valid after submit() has returned. A notifier that is already
  // gone means nothing is sent.
  if (notifier) co_await notifier->deployFacility(hospital, std::move(body));
}

}  // namespace

// Any type other than exactly "hospital" gives the clinic form. Without a notifier passed in, the
// provider's is watched. The accent is worked out from hospital_, and members are initialised in
// the order the class declares them, so hospital_ must stay declared before accent_.
DeployFacilityScreen::DeployFacilityScreen(Router& router, const QString& type,
                                           TurnkeyNotifier* notifier, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &turnkeyProvider().watch(this)),
      hospital_(type == u"hospital"),
      accent_(hospital_ ? kDeployHospitalBlue : kDeployClinicGreen),
      brandColour_(QString::fromUtf16(kDefaultBrandColour)),
      specialtyCode_(QString::fromUtf16(kProfileDefaultSpecialty)) {
  setObjectName(u"deployFacilityScreen"_s);
  // Finds the label of the default specialty by its key. This has to run before the specialty
  // button is built further down, because that button's label takes its first text from
  // specialtyText_.
  for (const MedicalSpecialty& s : profileSpecialties()) {
    if (s.key == specialtyCode_) specialtyText_ = s.label;
  }
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // App bar in the mode's colour.
  const auto [bar, barRow] = makeColouredAppBar(u"deployAppBar"_s, accent_, this);
  auto* back = new QToolButton(bar);
  back->setObjectName(u"backButton"_s);
  back->setAutoRaise(true);
  back->setCursor(Qt::PointingHandCursor);
  // "Back" points towards the side the reader came from, which is the right in Arabic, so the
  // arrow is swapped there.
  back->setIcon(materialIcon(isArabicUi() ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setIconSize(QSize(24, 24));
  back->setVisible(router.canPop());
  connect(back, &QToolButton::clicked, this, [this] {
    if (router_) router_->pop();
  });
  barRow->addWidget(back);
  QLabel* title = makeAppBarTitle(u"deployTitle"_s, bar);
  title->setText(deployText(hospital_ ? texts::deployHospitalTitle : texts::deployClinicTitle));
  barRow->addWidget(title, 1);
  outer->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"deployScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
  // As the scroll area is set to resize its widget, the form follows the width of the window.
  auto* page = new QWidget;
  page->setObjectName(u"deployForm"_s);
  page->setStyleSheet(deployFieldStyle());
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 24);
  column->setSpacing(0);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);

  // Adds a heading and its rule at the current end of the column, so the order of the calls in
  // this constructor is the order on the page.
  const auto section = [&](const AppText& text, const QString& objectName) {
    auto* header = new QLabel(deployText(text), page);
    header->setObjectName(objectName);
    header->setFont(interfaceFont(17, QFont::Bold));
    setTextColor(header, accent_);
    column->addWidget(header);
    column->addSpacing(6);
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.faintOutline)));
    column->addWidget(rule);
    column->addSpacing(14);
  };
  // Two fields side by side.
  const auto pair = [&](QWidget*& left, QWidget*& right) {
    left = new QWidget(page);
    right = new QWidget(page);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    column->addLayout(row);
  };
  // Gives a bare host widget its layout. Call it once for each host: a Qt widget keeps its first
  // layout and refuses a second.
  const auto hostColumn = [](QWidget* host) {
    auto* c = new QVBoxLayout(host);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    return c;
  };

  // 1. Branding.
  section(texts::deploySectionBranding, u"brandingSection"_s);
  brandName_ =
      addField(page, column, u"brandNameField"_s, deployText(texts::deployBrandName), true);
  column->addSpacing(12);
  {
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    pair(left, right);
    subdomain_ = addField(left, hostColumn(left), u"subdomainField"_s,
                          deployText(texts::deploySubdomain), false);
    // The sites' domain as the field's suffix, read left to right.
    const QString domain = appSettings().deployedSitesDomain.trimmed();
    // The two characters around the domain isolate it as left-to-right text. Without them the
    // leading dot could jump to the other end of the name in an Arabic interface.
    auto* suffix = new QLabel(u"\u2066."_s + domain + u"\u2069"_s, subdomain_);
    suffix->setObjectName(u"subdomainSuffix"_s);
    applyTextStyle(suffix, TextRole::bodySmall, ColorRole::subdued);
    // The direction is fixed because the text margin below is a physical right margin: the suffix
    // must sit on the right in every language for the two to match.
    subdomain_->setLayoutDirection(Qt::LeftToRight);
    // Keeps typed text from running under the suffix. For a suffix 90 wide, the label covers 12 to
    // 102 from the right edge, while the text stops at 98 plus the style's padding of 12, leaving
    // a small gap. The width is measured after the suffix has its text style, since the font
    // decides it.
    subdomain_->setTextMargins(0, 0, suffix->sizeHint().width() + 8, 0);
    auto* suffixRow = new QHBoxLayout(subdomain_);
    suffixRow->setContentsMargins(0, 0, 12, 0);
    suffixRow->addStretch(1);
    suffixRow->addWidget(suffix);
    address_ = addField(right, hostColumn(right), u"addressField"_s,
                        deployText(texts::deployAddress), false);
  }
  column->addSpacing(16);
  column->addWidget(deployCaption(deployText(texts::deployBrandColour), page));
  column->addSpacing(8);
  {
    auto* palette = new QWidget(page);
    palette->setObjectName(u"brandPalette"_s);
    auto* grid = new QGridLayout(palette);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (const QString& colour : brandColourPalette()) {
      auto* swatch = new BrandSwatch(colour, palette);
      // Compared as text, so the starting colour shows as chosen only if it is spelt exactly as in
      // the palette.
      swatch->setChecked(colour == brandColour_);
      connect(swatch, &QPushButton::clicked, this, [this, colour] { chooseColour(colour); });
      swatches_.push_back(swatch);
      // Six swatches to a row: index 7 lands in row 1, column 1. swatches_ is filled in the same
      // order as the palette, which chooseColour() relies on.
      grid->addWidget(swatch, index / 6, index % 6);
      ++index;
    }
    // Column 6 holds no swatch; it takes up the spare width so that the six real columns stay
    // close together.
    grid->setColumnStretch(6, 1);
    column->addWidget(palette);
  }
  column->addSpacing(24);

  // 2. The owner.
  section(texts::deploySectionOwner, u"ownerSection"_s);
  auto* hospitalGroup = new QWidget(page);
  hospitalGroup->setObjectName(u"hospitalOwner"_s);
  {
    auto* row = new QHBoxLayout(hospitalGroup);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* left = new QWidget(hospitalGroup);
    auto* right = new QWidget(hospitalGroup);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    // Required only in hospital mode. Were it required in clinic mode too, the hidden empty field
    // would fail validate() and the form could never be sent.
    director_ = addField(left, hostColumn(left), u"directorField"_s,
                         deployText(texts::deployDirectorName), hospital_);
    email_ =
        addField(right, hostColumn(right), u"emailField"_s, deployText(texts::deployEmail), false);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  }
  column->addWidget(hospitalGroup);
  hospitalGroup->setVisible(hospital_);

  auto* clinicGroup = new QWidget(page);
  clinicGroup->setObjectName(u"clinicOwner"_s);
  {
    auto* c = hostColumn(clinicGroup);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    auto* left = new QWidget(clinicGroup);
    auto* right = new QWidget(clinicGroup);
    names->addWidget(left, 1);
    names->addWidget(right, 1);
    c->addLayout(names);
    // The first and last name are required only in clinic mode, for the same reason as the
    // director's name in the other group.
    firstName_ = addField(left, hostColumn(left), u"firstNameField"_s,
                          deployText(texts::deployFirstName), !hospital_);
    lastName_ = addField(right, hostColumn(right), u"lastNameField"_s,
                         deployText(texts::deployLastName), !hospital_);
    c->addSpacing(12);
    arabicName_ =
        addField(clinicGroup, c, u"arabicNameField"_s, deployText(texts::deployArabicName), false);
    c->addSpacing(12);

    auto* selector = new QPushButton(clinicGroup);
    selector->setObjectName(u"specialtySelector"_s);
    selector->setAutoDefault(false);
    selector->setCursor(Qt::PointingHandCursor);
    // A push button takes its size from its own text and icon, not from a layout placed inside it.
    // This one has no text of its own, so the minimum height is what makes room for the two lines
    // of labels.
    selector->setMinimumHeight(62);
    selector->setStyleSheet(
        u"QPushButton { background: %1; border: 1px solid %2;"
        u" border-radius: 10px; text-align: left; }"_s.arg(
            styleSheetColor(theme.components.fieldFill), styleSheetColor(theme.colors.outline)));
    auto* inside = new QHBoxLayout(selector);
    inside->setContentsMargins(12, 6, 12, 6);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* small = new QLabel(deployText(texts::deploySpecialty), selector);
    // The labels lie on top of the button; letting the mouse through means a press on the words or
    // the arrow still counts as a press on the button.
    small->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyTextStyle(small, TextRole::labelSmall, ColorRole::subdued);
    labels->addWidget(small);
    specialtyLabel_ = new QLabel(specialtyText_, selector);
    specialtyLabel_->setObjectName(u"specialtyChosen"_s);
    specialtyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    specialtyLabel_->setFont(interfaceFont(15, QFont::Bold));
    labels->addWidget(specialtyLabel_);
    inside->addLayout(labels, 1);
    auto* arrow = new QLabel(selector);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(materialIconPixmap(u"arrow_drop_down", accent_, 28, devicePixelRatioF()));
    inside->addWidget(arrow);
    connect(selector, &QPushButton::clicked, this, [this] {
      SpecialtyPickerSheet::open(this, profileSpecialties(),
                                 [this](const MedicalSpecialty& s) { setSpecialty(s); });
    });
    c->addWidget(selector);
    c->addSpacing(12);

    auto* money = new QHBoxLayout;
    money->setSpacing(12);
    auto* feeHost = new QWidget(clinicGroup);
    auto* subHost = new QWidget(clinicGroup);
    money->addWidget(feeHost, 1);
    money->addWidget(subHost, 1);
    c->addLayout(money);
    fee_ =
        addField(feeHost, hostColumn(feeHost), u"feeField"_s, deployText(texts::deployFee), false);
    // A starting value the user can change. body() reads this field in both modes, and the fee
    // travels as text.
    fee_->setText(u"5000"_s);
    fee_->setInputMethodHints(Qt::ImhDigitsOnly);
    subSpecialties_ = addField(subHost, hostColumn(subHost), u"subSpecialtiesField"_s,
                               deployText(texts::deploySubSpecialties), false);
    c->addSpacing(12);
    c->addWidget(deployCaption(deployText(texts::deployBio), clinicGroup));
    c->addSpacing(6);
    bio_ = new QPlainTextEdit(clinicGroup);
    bio_->setObjectName(u"bioField"_s);
    bio_->setAccessibleName(deployText(texts::deployBio));
    // Tab moves on to the next field instead of typing a tab character into the text.
    bio_->setTabChangesFocus(true);
    // Room for two lines, plus 30 for the padding and edges: with a line spacing of 18 the box is
    // 66 high.
    bio_->setFixedHeight(bio_->fontMetrics().lineSpacing() * 2 + 30);
    c->addWidget(bio_);
  }
  column->addWidget(clinicGroup);
  clinicGroup->setVisible(!hospital_);
  column->addSpacing(16);

  // The phone, which is the owner's username.
  {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    dialBox_ = new QPushButton(page);
    dialBox_->setObjectName(u"dialCodeBox"_s);
    dialBox_->setAutoDefault(false);
    dialBox_->setCursor(Qt::PointingHandCursor);
    dialBox_->setLayoutDirection(Qt::LeftToRight);
    dialBox_->setIcon(materialIcon(u"arrow_drop_down", theme.colors.subdued));
    dialBox_->setFont(interfaceFont(15, QFont::Bold));
    dialBox_->setMinimumHeight(44);
    dialBox_->setStyleSheet(
        u"QPushButton { background: %1; border: 1px solid %2; color: %3;"
        u" border-radius: 10px; padding: 8px 12px; }"_s.arg(
            styleSheetColor(theme.components.fieldFill), styleSheetColor(theme.colors.outline),
            styleSheetColor(theme.colors.onSurface)));
    dialBox_->setText(flag_ + u' ' + dialCode_);
    connect(dialBox_, &QPushButton::clicked, this, [this] {
      // The code and the flag are kept in members because body() sends the code apart from the
      // number; the button's text is only their display and must be set again with them.
      DialCodePicker::open(this, DialCodeVariant::short_, [this](const DialCountry& country) {
        dialCode_ = country.code;
        flag_ = country.flag;
        dialBox_->setText(flag_ + u' ' + dialCode_);
      });
    });
    auto* phoneHost = new QWidget(page);
    phone_ = addField(phoneHost, hostColumn(phoneHost), u"phoneField"_s,
                      deployText(texts::deployPhone), true);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The phone's host has a caption above its field, so aligning to the bottom puts this box
    // level with the field and not with the caption, while the field's error line is hidden.
    row->addWidget(dialBox_, 0, Qt::AlignBottom);
    row->addWidget(phoneHost, 1);
    column->addLayout(row);
  }
  column->addSpacing(24);

  submit_ = new SheetActionButton(u"rocket_launch"_s, deployText(texts::deploySubmit), accent_,
                                  Qt::white, page);
  submit_->setObjectName(u"deploySubmit"_s);
  submit_->setFixedHeight(54);
  connect(submit_, &QPushButton::clicked, this, &DeployFacilityScreen::submit);
  column->addWidget(submit_);
  column->addStretch(1);

  connect(notifier_, &TurnkeyNotifier::stateChanged, this, &DeployFacilityScreen::render);
  // Records what the notifier already holds, so that a message or a login left from before this
  // screen opened is not announced as new by the first render(). A deploy already running shows
  // the button as busy at once.
  const TurnkeyState& now = notifier_->state();
  shownError_ = now.errorMessage;
  shownSuccess_ = now.successMessage;
  hadCredentials_ = now.issuedCredentials.has_value();
  submitting_ = now.isSubmitting;
  submit_->setBusy(submitting_);
}

// Adds a caption and a field to the column, which should be the layout of the given host, as the
// widgets are made the host's children. A required field also gets a hidden error line, named
// after it ("phoneField" gives "phoneFieldError"), and an entry in required_, which is all that
// validate() looks at.
QLineEdit* DeployFacilityScreen::addField(QWidget* host, QVBoxLayout* column,
                                          const QString& objectName, const QString& label,
                                          bool required) {
  column->addWidget(deployCaption(label, host));
  column->addSpacing(6);
  auto* field = new QLineEdit(host);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(44);
  column->addWidget(field);
  if (required) {
    auto* error = new QLabel(deployText(texts::deployRequired), host);
    error->setObjectName(objectName + u"Error"_s);
    applyTextStyle(error, TextRole::bodySmall, ColorRole::error);
    error->setVisible(false);
    column->addWidget(error);
    required_.push_back({field, error});
    // textEdited fires for the user's typing and not for setText(), so the error goes away at the
    // first keystroke. The error label is the context object, so the connection ends with it.
    connect(field, &QLineEdit::textEdited, error, [error] { error->setVisible(false); });
  }
  return field;
}

void DeployFacilityScreen::chooseColour(const QString& colour) {
  brandColour_ = colour;
  const QStringList& palette = brandColourPalette();
  // The click has already toggled the pressed swatch, so pressing the chosen one again would leave
  // it unchecked. Setting every swatch from the palette keeps exactly the chosen colour marked.
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    swatches_[i]->setChecked(palette.at(static_cast<int>(i)) == colour);
  }
}

// The key is what gets sent and the label is what is shown; change them together, or the form
// would show one specialty and deploy another.
void DeployFacilityScreen::setSpecialty(const MedicalSpecialty& specialty) {
  specialtyCode_ = specialty.key;
  specialtyText_ = specialty.label;
  specialtyLabel_->setText(specialty.label);
}

bool DeployFacilityScreen::validate() {
  bool valid = true;
  // Goes through all the fields without stopping at the first gap, so that each missing one shows
  // its error in the same press and those filled since then lose theirs. A field holding only
  // spaces counts as missing.
  for (const RequiredField& r : required_) {
    const bool missing = r.field->text().trimmed().isEmpty();
    r.error->setVisible(missing);
    valid = valid && !missing;
  }
  return valid;
}

// Has the same keys in both modes. The brand name goes out under three keys and the address under
// two, so a change to either must reach all its keys. Typed values are trimmed: " 5000 " is sent
// as "5000". Fields of the hidden group are sent as they stand, which is empty unless they were
// given a starting value.
Json DeployFacilityScreen::body() const {
  const auto text = [](const QLineEdit* field) { return toStd(field->text().trimmed()); };
  const std::string brand = text(brandName_);
  const std::string address = text(address_);
  return Json{{"clinic_name", brand},
              {"hospital_name", brand},
              {"organization_name", brand},
              {"subdomain", text(subdomain_)},
              {"address", address},
              {"street_address", address},
              {"phone_number", text(phone_)},
              {"director_name", text(director_)},
              {"email", text(email_)},
              {"first_name", text(firstName_)},
              {"last_name", text(lastName_)},
              {"full_name_ar", text(arabicName_)},
              {"bio", toStd(bio_->toPlainText().trimmed())},
              {"consultation_fee", text(fee_)},
              {"sub_specialties_text", text(subSpecialties_)},
              {"primary_color", toStd(brandColour_)},
              {"specialization", toStd(specialtyCode_)},
              {"phone_code", toStd(dialCode_)}};
}

void DeployFacilityScreen::submit() {
  // Two guards against a second deployment: the screen's own flag covers the time until the
  // notifier reports that it is busy, and the notifier's state covers a deploy that was started
  // elsewhere.
  if (!notifier_ || submitting_ || notifier_->state().isSubmitting) return;
  if (!validate()) return;
  // Set before the deploy starts. If the state signal arrives during the call below, render() has
  // the last word; setting the flag afterwards could leave the button busy for good.
  submitting_ = true;
  submit_->setBusy(true);
  fireAndForget(deployFromWizard(notifier_, hospital_, body()));
}

void DeployFacilityScreen::render(const TurnkeyState& state) {
  submitting_ = state.isSubmitting;
  submit_->setBusy(state.isSubmitting);
  const bool hasCredentials = state.issuedCredentials.has_value();
  // Only the change from no login to a login opens the dialog. Later states that still carry the
  // login open nothing, and once it has been cleared the next one opens the dialog again.
  const bool newCredentials = hasCredentials && !hadCredentials_;
  hadCredentials_ = hasCredentials;
  // Local copies, so the texts shown below do not depend on the state staying the same while
  // messages are shown and cleared.
  const std::optional<QString> error = state.errorMessage;
  const std::optional<QString> success = state.successMessage;
  const bool newError = error && error != shownError_;
  const bool newSuccess = success && success != shownSuccess_;
  // Stored before anything is shown or cleared, because those calls may bring another state change
  // back into this method, and it must not find the same message new again.
  shownError_ = error;
  shownSuccess_ = success;
  QPointer<DeployFacilityScreen> self(this);
  if (newCredentials) openCredentials(*state.issuedCredentials);
  // Opening the dialog runs other code; if the screen was destroyed meanwhile, no member may be
  // touched after this point.
  if (!self) return;
  if (newError) {
    showErrorMessage(this, *error);
    // Once the cleared state comes through here, shownError_ is empty again, so a second refusal
    // with the very same text is shown and not taken for the old one. The form stays open with
    // what was typed.
    if (notifier_) notifier_->clearMessages();
    return;
  }
  // Kept in the outbox: no login yet, so nothing to hand over; say so and leave.
  if (newSuccess && !hasCredentials) {
    showSuccessMessage(this, *success);
    leave();
  }
}

void DeployFacilityScreen::openCredentials(const ProvisionedCredentials& credentials) {
  // The dialog gets guarded pointers in its callbacks, so it can call them even after the wizard
  // or its fields are gone: the names then read as empty and leaving does nothing. While the
  // fields exist, each call reads their current text.
  QPointer<DeployFacilityScreen> self(this);
  QPointer<QLineEdit> brand(brandName_);
  QPointer<QLineEdit> subdomain(subdomain_);
  CentredDialog::open(
      this,
      new DeploymentCredentialsDialog(
          credentials, [brand] { return brand ? brand->text() : QString(); },
          [subdomain] { return subdomain ? subdomain->text() : QString(); }, notifier_,
          [self] {
            if (self) self->leave();
          }),
      {.dismissible = false});
}

void DeployFacilityScreen::leave() {
  // Only while the wizard is what the user sees: never pop another page.
  if (router_ && isVisible()) router_->pop();
}

}  // namespace hc
