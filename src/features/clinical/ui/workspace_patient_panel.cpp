/*
 * Draws a patient's card and answers its buttons. The constructor reduces the patient map to plain
 * texts, merges the visit's vitals with the summary values in that map, and builds header, vitals
 * and action row from the result. Nothing here updates the widgets afterwards: when vitals are
 * saved, the workspace is asked to load again. The handlers work from the facts, appointment id
 * and router getter kept at construction, and those that need a patient id or a router do nothing
 * without it.
 */
#include "features/clinical/ui/workspace_patient_panel.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/ui/patient_panel_sheets.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/router.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/launchers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

namespace panel_texts {
const Bilingual alerts{u"تنبيهات"_s, u"Alerts"_s};
const Bilingual triage{u"العلامات الحيوية عند الاستقبال"_s, u"Reception Triage Vitals"_s};
const Bilingual edit{u"تعديل"_s, u"Edit"_s};
const Bilingual profile{u"الملف"_s, u"Profile"_s};
const Bilingual dossier{u"طباعة الملف"_s, u"Dossier"_s};
const Bilingual chat{u"واتساب"_s, u"WhatsApp"_s};
const Bilingual portalAccess{u"دخول البوابة"_s, u"Portal access"_s};
const Bilingual telemed{u"عن بعد"_s, u"Telemed"_s};
}  // namespace panel_texts

const QColor kPanelAlertRed(0xFF, 0x52, 0x52);
const QColor kPanelShieldAmber(0xFF, 0xD7, 0x40);
const QColor kPanelChatGreen(0x25, 0xD3, 0x66);

// The text of a vitals value: a real keeps at least one digit after the
// point (37 gives "37.0"), a text stays as it is.
QString triageValueText(const Json& value) {
  return textFormQ(value);
}

// Goes through Json so that a value from the visit's record is written just like one from the
// patient's summary. An unset value stays unset, which lets the summary take its place.
std::optional<QString> recordReal(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return triageValueText(Json(*value));
}

// A recorded zero gives "0" and still counts as a value; only an unset one falls back to the
// summary.
std::optional<QString> recordWhole(const std::optional<qint64>& value) {
  if (!value) return std::nullopt;
  return QString::number(*value);
}

// A null counts as no value, so the caller can show its placeholder or leave the tile out.
std::optional<QString> summaryValue(const Json& patient, std::string_view key) {
  const Json& value = member(patient, key);
  if (value.is_null()) return std::nullopt;
  return triageValueText(value);
}

}  // namespace

PatientPanelFacts PatientPanelFacts::of(const Json& patient) {
  PatientPanelFacts facts;
  facts.name = textOr(patient, "full_name", u"Unknown Patient"_s);
  // The inner call is the fallback, so "id" serves when there is no "patient_id". The result can
  // still be empty, and the handlers that need it test for that.
  facts.patientId = textOr(patient, "patient_id", textOr(patient, "id"));
  facts.allergies = textOr(patient, "allergies");
  facts.chronicConditions = textOr(patient, "chronic_conditions");
  facts.specialNote = textOr(patient, "special_notes");
  facts.phone = textOr(patient, "phone");
  facts.dateOfBirth = optionalText(patient, "date_of_birth");
  // The name "sara" gives "S"; an empty name gives "P", so the avatar is not left blank.
  facts.avatarLetter = facts.name.isEmpty() ? u"P"_s : facts.name.left(1).toUpper();
  // One filled text of the three is enough; this decides the colour and icon of the alerts chip.
  facts.hasAlerts = !facts.allergies.isEmpty() || !facts.chronicConditions.isEmpty() ||
                    !facts.specialNote.isEmpty();
  return facts;
}

// The first five tiles are always there, with dashes for a missing value; glucose and head
// circumference are added only when they have one. The order of the pushes is the order on screen.
std::vector<TriageTile> triageTiles(const Json& patient, const std::optional<VisitVitals>& vitals) {
  // With no record, `v` refers to this empty one, so the code below needs no test for it. It has
  // to be declared before `v` to outlive the reference.
  const VisitVitals none;
  const VisitVitals& v = vitals ? *vitals : none;
  // The choice is made value by value: a record with a temperature but no pulse shows its own
  // temperature beside the summary's pulse.
  const auto pick = [&patient](std::optional<QString> fromRecord, std::string_view summaryKey) {
    return fromRecord ? fromRecord : summaryValue(patient, summaryKey);
  };
  std::vector<TriageTile> tiles;
  const std::optional<QString> temperature = pick(recordReal(v.temperature), "vitals_temperature");
  tiles.push_back({u"thermostat"_s, temperature.value_or(u"--"_s) + u"°C"_s});

  // Three sources in turn: the record's ready text, its two numbers, then the summary. The numbers
  // count only as a pair, so 120 and 80 give "120/80", while 120 alone is passed over for the
  // summary.
  std::optional<QString> pressure = v.bp;
  if (!pressure && v.systolicBp && v.diastolicBp)
    pressure = QString::number(*v.systolicBp) + u"/"_s + QString::number(*v.diastolicBp);
  if (!pressure) {
    // The systolic value decides: without it the summary's diastolic is not read and the tile
    // shows "--/-- mmHg".
    if (const std::optional<QString> systolic = summaryValue(patient, "vitals_systolic_bp"))
      pressure =
          *systolic + u"/"_s + summaryValue(patient, "vitals_diastolic_bp").value_or(QString());
  }
  tiles.push_back({u"monitor_heart"_s, pressure.value_or(u"--/--"_s) + u" mmHg"_s});

  tiles.push_back(
      {u"favorite"_s,
       pick(recordWhole(v.pulseRate), "vitals_pulse_rate").value_or(u"--"_s) + u" bpm"_s});
  tiles.push_back(
      {u"air"_s, pick(recordWhole(v.spo2), "vitals_spo2").value_or(u"--"_s) + u"% SpO2"_s});
  tiles.push_back({u"monitor_weight"_s,
                   pick(recordReal(v.weightKg), "vitals_weight_kg").value_or(u"--"_s) + u" kg"_s});
  // No placeholder here: without a value in either source the tile is left out.
  if (const std::optional<QString> glucose =
          pick(recordReal(v.bloodGlucose), "vitals_blood_glucose"))
    tiles.push_back({u"water_drop"_s, *glucose + u" mg/dL"_s});
  if (const std::optional<QString> head =
          pick(recordReal(v.headCircumferenceCm), "vitals_head_circumference_cm"))
    tiles.push_back({u"child_care"_s, u"HC: "_s + *head + u" cm"_s});
  return tiles;
}

// `facts_` is read from the member `patient_`, as the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so `patient_` has to be declared
// before `facts_`. The vitals serve only to build the tiles.
WorkspacePatientPanel::WorkspacePatientPanel(Json patient, qint64 appointmentId,
                                             std::optional<VisitVitals> vitals,
                                             std::function<Router*()> router, QWidget* parent)
    : QWidget(parent),
      patient_(std::move(patient)),
      appointmentId_(appointmentId),
      router_(std::move(router)),
      facts_(PatientPanelFacts::of(patient_)) {
  setObjectName(u"workspacePatientPanel"_s);
  const Theme& theme = currentTheme();
  const bool arabic = isArabicUi();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 10, 12, 6);
  auto* card = new QFrame(this);
  card->setObjectName(u"patientPanelCard"_s);
  styleAsCard(card);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(10);

  // 1. The header: avatar, name, phone and birth date, the alerts chip.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* avatar = new QLabel(facts_.avatarLetter, card);
  avatar->setObjectName(u"patientAvatar"_s);
  avatar->setFixedSize(48, 48);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFont(interfaceFont(20, QFont::Bold));
  // A radius of 24 is half the fixed size of 48, which makes the square label a circle.
  avatar->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 24px; }"_s.arg(
      withOpacity(theme.colors.primary, 0.15).name(QColor::HexArgb), theme.colors.primary.name()));
  header->addWidget(avatar, 0, Qt::AlignTop);
  auto* who = new QVBoxLayout;
  who->setSpacing(4);
  auto* name = new QLabel(facts_.name, card);
  name->setObjectName(u"patientName"_s);
  name->setFont(interfaceFont(17, QFont::Bold));
  name->setWordWrap(true);
  // Leaves room for two lines of the name's font and 2 pixels more, so a very long name cannot
  // push the rest of the card down.
  name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
  who->addWidget(name);
  auto* details = new QWidget(card);
  auto* detailsFlow = new FlowLayout(details, 12);
  // Adds one icon with its text to the flow row. It captures the theme by reference, so it is for
  // use within this constructor only.
  const auto detail = [details, detailsFlow, &theme](const QString& icon, const QString& text,
                                                     const QString& objectName) {
    auto* item = new QWidget(details);
    item->setObjectName(objectName);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* glyph = new QLabel(item);
    glyph->setPixmap(materialIconPixmap(icon, theme.colors.subdued, 14, item->devicePixelRatioF()));
    row->addWidget(glyph);
    auto* label = new QLabel(text, item);
    applyTextStyle(label, TextRole::bodySmall, ColorRole::subdued);
    row->addWidget(label);
    detailsFlow->addWidget(item);
  };
  // The number and the date kept whole in an Arabic line.
  if (!facts_.phone.isEmpty()) {
    detail(u"phone"_s, leftToRightIsolated(facts_.phone), u"patientPhone"_s);
  }
  if (facts_.dateOfBirth) {
    detail(u"cake"_s, formatServerDateText(*facts_.dateOfBirth), u"patientBirthDate"_s);
  }
  // With neither phone nor birth date the row is hidden, so that it takes no space under the name.
  details->setVisible(detailsFlow->count() > 0);
  who->addWidget(details);
  header->addLayout(who, 1);
  auto* chip = new QPushButton(panel_texts::alerts.pick(arabic), card);
  chip->setObjectName(u"alertsChip"_s);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setProperty("hasAlerts", facts_.hasAlerts);
  // The chip is there in both states and opens the same sheet: red with a warning sign when
  // something is noted, otherwise an amber shield with subdued text.
  const QColor chipColor = facts_.hasAlerts ? kPanelAlertRed : kPanelShieldAmber;
  chip->setIcon(materialIcon(facts_.hasAlerts ? u"warning"_s : u"shield"_s, chipColor));
  // In the first sheet `%1` stands twice, for text and border, and one argument fills both places.
  chip->setStyleSheet(
      facts_.hasAlerts
          ? u"QPushButton { color: %1; background: %2; border: 1px solid %1; border-radius: 14px; "
            u"padding: 4px 10px; font-weight: 700; }"_s.arg(
                kPanelAlertRed.name(), withOpacity(kPanelAlertRed, 0.12).name(QColor::HexArgb))
          : u"QPushButton { color: %1; background: %2; border: none; border-radius: 14px; "
            u"padding: 4px 10px; }"_s.arg(
                theme.colors.subdued.name(),
                withOpacity(theme.colors.onSurface, 0.05).name(QColor::HexArgb)));
  connect(chip, &QPushButton::clicked, this, &WorkspacePatientPanel::openAlertsSheet);
  header->addWidget(chip, 0, Qt::AlignTop);
  column->addLayout(header);

  // 2. A thin divider.
  auto* divider = new QFrame(card);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: %1;"_s.arg(theme.colors.faintOutline.name(QColor::HexArgb)));
  column->addWidget(divider);

  // 3. The triage vitals.
  auto* triage = new QFrame(card);
  triage->setObjectName(u"triageBox"_s);
  // The rule names the box because QLabel is itself a QFrame: a plain QFrame rule would also give
  // the labels inside this background.
  triage->setStyleSheet(u"QFrame#triageBox { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(theme.colors.primary, 0.05).name(QColor::HexArgb)));
  auto* triageColumn = new QVBoxLayout(triage);
  triageColumn->setContentsMargins(12, 8, 12, 10);
  triageColumn->setSpacing(6);
  auto* triageTitle = new QHBoxLayout;
  auto* speed = new QLabel(triage);
  speed->setPixmap(materialIconPixmap(u"speed"_s, theme.colors.primary, 18, devicePixelRatioF()));
  triageTitle->addWidget(speed);
  auto* triageLabel = new QLabel(panel_texts::triage.pick(arabic), triage);
  triageLabel->setObjectName(u"triageTitle"_s);
  triageLabel->setFont(interfaceFont(13, QFont::Bold));
  triageTitle->addWidget(triageLabel, 1);
  auto* edit = new QPushButton(panel_texts::edit.pick(arabic), triage);
  edit->setObjectName(u"editVitalsButton"_s);
  edit->setCursor(Qt::PointingHandCursor);
  edit->setFlat(true);
  edit->setIcon(materialIcon(u"edit"_s, theme.colors.primary));
  connect(edit, &QPushButton::clicked, this, &WorkspacePatientPanel::editVitals);
  triageTitle->addWidget(edit);
  triageColumn->addLayout(triageTitle);
  auto* tiles = new QWidget(triage);
  tiles->setObjectName(u"triageTiles"_s);
  auto* tilesFlow = new FlowLayout(tiles, 8);
  // The tiles are worked out here once, from the map and the vitals given to the constructor.
  for (const TriageTile& tile : triageTiles(patient_, vitals)) {
    auto* item = new QFrame(tiles);
    item->setObjectName(u"triageTile"_s);
    item->setStyleSheet(u"QFrame#triageTile { background: %1; border-radius: 8px; }"_s.arg(
        theme.colors.surface.name()));
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(item);
    glyph->setPixmap(materialIconPixmap(tile.icon, theme.colors.primary, 16, devicePixelRatioF()));
    row->addWidget(glyph);
    auto* value = new QLabel(tile.text, item);
    value->setObjectName(u"triageValue"_s);
    value->setFont(figuresFont(13, QFont::DemiBold));
    row->addWidget(value);
    tilesFlow->addWidget(item);
  }
  triageColumn->addWidget(tiles);
  column->addWidget(triage);

  // 4. The actions.
  auto* actions = new QWidget;
  actions->setObjectName(u"panelActions"_s);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(8);
  // Adds one button whose text, icon and pale background come from a single colour. `this` is the
  // context of the connection, so `run` is no longer called once the panel is gone.
  const auto action = [this, actions, actionRow](const QString& objectName, const QString& text,
                                                 const QString& icon, const QColor& color,
                                                 auto run) {
    auto* button = new QPushButton(text, actions);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, color));
    button->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
        u"padding: 6px 12px; font-weight: 600; }"_s.arg(
            color.name(), withOpacity(color, 0.1).name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, run);
    actionRow->addWidget(button);
  };
  action(u"profileButton"_s, panel_texts::profile.pick(arabic), u"person"_s, theme.colors.primary,
         [this] { openProfile(); });
  action(u"chatButton"_s, panel_texts::chat.pick(arabic), u"chat"_s, kPanelChatGreen,
         [this] { openChat(); });
  action(u"authButton"_s, panel_texts::portalAccess.pick(arabic), u"lock_reset"_s,
         QColor(0x7B, 0x1F, 0xA2), [this] { openPasswordReset(); });
  // printDossier() is a coroutine and returns a task, which a click cannot wait for; hence
  // fireAndForget.
  action(u"dossierButton"_s, panel_texts::dossier.pick(arabic), u"print"_s,
         QColor(0x45, 0x5A, 0x64), [this] { fireAndForget(printDossier()); });
  action(u"telemedButton"_s, panel_texts::telemed.pick(arabic), u"videocam"_s,
         QColor(0x00, 0x88, 0xFE), [this] { openTelemedicine(); });
  actionRow->addStretch(1);
  auto* scroll = new QScrollArea(card);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // On a narrow panel the buttons scroll sideways in one row instead of wrapping or widening the
  // card.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setWidget(actions);
  // Measured after the last button is added, because the size hint depends on the buttons in the
  // row.
  scroll->setFixedHeight(actions->sizeHint().height() + 4);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  // Has to follow setWidget, which turns this property on; set earlier, it would be undone and the
  // row would paint its own background over the card.
  actions->setAutoFillBackground(false);
  column->addWidget(scroll);
}

// The three texts go in the order note, allergies, conditions. They share one type, so the
// compiler would not notice a swap.
void WorkspacePatientPanel::openAlertsSheet() {
  SafetyAlertsSheet::open(this, appointmentId_, facts_.specialNote, facts_.allergies,
                          facts_.chronicConditions);
}

void WorkspacePatientPanel::editVitals() {
  // The callback captures this copy and not `this`, so it still works if the panel has been
  // destroyed by the time the sheet saves.
  const qint64 appointmentId = appointmentId_;
  // Run by the vitals sheet after it saved: the workspace loads again, so the
  // new vitals reach the record and this panel.
  const std::function<void()> onSaved = [appointmentId] {
    fireAndForget(clinicalWorkspaceProvider().read(appointmentId).loadWorkspace());
  };
  // A QVariant hands back only the exact type it holds. `onSaved` is therefore declared as
  // std::function<void()>; stored as a bare lambda, it could not be read back as that type.
  runAreaOpener(this, u"openVitalsPanelSheet"_s, u"VitalsPanelSheet"_s,
                DialogArguments{{{u"appointmentId"_s, appointmentId_},
                                 {u"module"_s, u"comprehensive"_s},
                                 {u"patientName"_s, facts_.name},
                                 {u"onSaved"_s, QVariant::fromValue(onSaved)}}});
}

void WorkspacePatientPanel::openProfile() {
  if (facts_.patientId.isEmpty()) return;
  // Two cases end here: no getter was given, which would throw if called, or the getter returned
  // no router.
  Router* router = router_ ? router_() : nullptr;
  if (!router) return;
  try {
    router->push(u"/patients/"_s + pathSegment(facts_.patientId));
  } catch (...) {
    // An identifier that cannot be one path segment ("." or ".."): no page.
  }
}

// The phone is copied into the lambda, so the chat does not depend on the panel. Captures live in
// the lambda and not in the coroutine's frame, so the lambda has to stay alive while the coroutine
// reads them.
void WorkspacePatientPanel::openChat() {
  launch([phone = facts_.phone]() -> QCoro::Task<> { co_await openWhatsAppChat(phone); });
}

// Does nothing without a patient id, though the button stays enabled.
void WorkspacePatientPanel::openPasswordReset() {
  if (facts_.patientId.isEmpty()) return;
  PortalPasswordResetDialog::open(this, facts_.patientId, facts_.name);
}

// Ends quietly when there is no patient id or no address can be built from it. Only building the
// address is inside the try: an exception from the printing itself still reaches the returned
// task.
QCoro::Task<> WorkspacePatientPanel::printDossier() {
  if (facts_.patientId.isEmpty()) co_return;
  QString address;
  try {
    address = printPageAddress(u"patient-dossier"_s, facts_.patientId);
  } catch (...) {
    co_return;
  }
  co_await printDocumentFromScreen(this, std::move(address));
}

// Goes by the appointment and not the patient: appointment 15 opens "/telemedicine/15". A number
// is a valid path segment as it is, so it needs no pathSegment() as the profile's id does.
void WorkspacePatientPanel::openTelemedicine() {
  Router* router = router_ ? router_() : nullptr;
  if (router) router->push(u"/telemedicine/"_s + QString::number(appointmentId_));
}

}  // namespace hc
