/*
 * Lets the user set up a treatment protocol of several cycles for a patient and deploys it. The
 * form starts with usable values, a preset overwrites some of them, and submission gathers the
 * fields into a JSON payload. A coroutine then waits for the write, refreshes the patient's
 * protocol list unless the write was refused, and closes the sheet. The sheet may vanish during
 * that wait, so what is needed afterwards is copied or held through guarded pointers beforehand.
 * Captions register themselves as they are made, so that one pass can translate them all.
 */
#include "features/acute/ui/deploy_protocol_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/state/specialty_care_providers.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/acute/ui/preset_chip_row.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDeployPurple(0x7B, 0x1F, 0xA2);

// The value is what gets submitted and what presets refer to; the label is only shown and changes
// with the language.
struct ProtocolTypeChoice {
  const char16_t* value;
  Bilingual label;
};

// The order here is the order in the combo box: retranslate() matches items and choices by index,
// so items must not be sorted or inserted separately.
const std::vector<ProtocolTypeChoice>& protocolTypeChoices() {
  static const std::vector<ProtocolTypeChoice> choices{
      {u"chemotherapy", {u"علاج كيميائي"_s, u"Chemotherapy"_s}},
      {u"cardiology", {u"أمراض القلب"_s, u"Cardiology"_s}},
      {u"pulmonology", {u"أمراض الرئة"_s, u"Pulmonology"_s}},
  };
  return choices;
}

struct DeploySheetTexts {
  Bilingual title{u"تهيئة ونشر بروتوكول علاجي"_s, u"Deploy Multi-Cycle Therapy Protocol"_s};
  Bilingual presets{u"البروتوكولات الشائعة المعتمدة:"_s, u"Standard Presets:"_s};
  Bilingual type{u"نوع البروتوكول"_s, u"Protocol Type"_s};
  Bilingual deploy{u"نشر وتفعيل البروتوكول"_s, u"DEPLOY PROTOCOL"_s};
};

const DeploySheetTexts& deploySheetTexts() {
  static const DeploySheetTexts texts;
  return texts;
}

// A caption over a field; these labels read the same in both languages.
QLabel* deployCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

QLineEdit* deployField(const QString& objectName, const QString& text, bool numeric,
                       QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(objectName);
  // Only a hint for on-screen keyboards. It does not reject other text, which is why submission
  // parses the fields and has fallbacks.
  if (numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return edit;
}

}  // namespace

// Each protocol type must also occur in protocolTypeChoices(): for an unknown one findData() gives
// -1, which clears the combo box and leaves an empty type to submit.
const std::vector<RegimenPreset>& regimenPresets() {
  static const std::vector<RegimenPreset> presets{
      {u"mFOLFOX6 (12 Cycles)", 12, 14, u"chemotherapy"},
      {u"AC-T Breast Protocol", 8, 21, u"chemotherapy"},
      {u"R-CHOP Lymphoma", 6, 21, u"chemotherapy"},
      {u"GDMT Heart Failure Quadruple", 4, 30, u"cardiology"},
      {u"COPD GOLD Quadruple Step-up", 3, 30, u"pulmonology"},
  };
  return presets;
}

DeployProtocolSheet::DeployProtocolSheet(const QString& patientId, QWidget* parent)
    : QWidget(parent), patientId_(patientId) {
  setObjectName(u"deployProtocolSheet"_s);
  // The sheet paints its own card in paintEvent(), so the area around the card has to stay
  // see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  QVBoxLayout* column = erScrollingSheetColumn(this);
  column->setContentsMargins(24, 0, 24, 24);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"vaccines", kDeployPurple, 28, devicePixelRatioF()));
  header->addWidget(icon);
  title_ = new QLabel(this);
  title_->setObjectName(u"deployProtocolTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleLarge);
  header->addWidget(title_, 1);
  header->addWidget(erSheetCloseButton(this, u"deployProtocolClose"_s));
  column->addLayout(header);

  presetsLabel_ = deployCaption(QString(), this);
  column->addWidget(presetsLabel_);
  auto* presets = new PresetChipRow(
      u"regimenPreset"_s, static_cast<int>(regimenPresets().size()),
      [this](int i) { applyPreset(i); }, this);
  // Chip numbers are indexes into regimenPresets(), and applyPreset() receives the same number.
  // The names are not translated, so they are set once here.
  for (int i = 0; i < static_cast<int>(regimenPresets().size()); ++i) {
    presets->setChipText(i, QString::fromUtf16(regimenPresets()[i].name));
  }
  column->addWidget(presets);

  column->addWidget(
      translatedCaption({u"اسم النظام / البروتوكول"_s, u"Regimen / Protocol Name"_s}));
  // The starting name, 12 cycles and 14 days repeat the first preset, and the combo box starts at
  // its first item, chemotherapy. Change them together if the form should go on opening with that
  // preset.
  name_ = deployField(u"regimenName"_s, u"mFOLFOX6 (12 Cycles)"_s, false, this);
  column->addWidget(name_);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  grid->addWidget(translatedCaption({u"عدد الدورات المخطط"_s, u"Planned Cycles"_s}), 0, 0);
  grid->addWidget(translatedCaption({u"الفاصل (أيام)"_s, u"Interval (Days)"_s}), 0, 1);
  planned_ = deployField(u"plannedCycles"_s, u"12"_s, true, this);
  interval_ = deployField(u"cycleInterval"_s, u"14"_s, true, this);
  grid->addWidget(planned_, 1, 0);
  grid->addWidget(interval_, 1, 1);
  column->addLayout(grid);
  typeLabel_ = deployCaption(QString(), this);
  column->addWidget(typeLabel_);
  protocolType_ = new QComboBox(this);
  protocolType_->setObjectName(u"protocolType"_s);
  for (const ProtocolTypeChoice& choice : protocolTypeChoices()) {
    // Items are added with their value and no text; retranslate() supplies the labels.
    protocolType_->addItem(QString(), QString::fromUtf16(choice.value));
  }
  typeLabel_->setBuddy(protocolType_);
  column->addWidget(protocolType_);
  column->addWidget(
      translatedCaption({u"مساحة سطح الجسم الأساسية (م²)"_s, u"Baseline BSA (m²)"_s}));
  bsa_ = deployField(u"baselineBsa"_s, u"1.73"_s, true, this);
  column->addWidget(bsa_);
  column->addWidget(
      translatedCaption({u"الهدف العلاجي / نقطة النهاية"_s, u"Curative Target / End-Point"_s}));
  static const Bilingual goal{u"هدأة كاملة خالية من المرض"_s, u"Complete disease-free remission"_s};
  // Picked once, since the user may edit it: translating it again on a language change would
  // overwrite what was typed.
  goal_ = new QPlainTextEdit(goal.pick(isArabicUi()), this);
  goal_->setObjectName(u"curativeGoal"_s);
  // Tab moves on to the next control instead of typing a tab into the text.
  goal_->setTabChangesFocus(true);
  goal_->setFixedHeight(72);
  goal_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(goal_);

  deploy_ = new ErBusyButton(kDeployPurple, u"rocket_launch"_s, 52, this);
  deploy_->setObjectName(u"deployProtocolButton"_s);
  connect(deploy_, &QPushButton::clicked, this, [this] { fireAndForget(submitProtocolDeploy()); });
  column->addSpacing(6);
  column->addWidget(deploy_);

  followLanguage(this, [this] { retranslate(); });
}

// Renews captions and item labels but leaves the contents of the input fields alone. Changing an
// item's text keeps both the selection and the submitted value.
void DeployProtocolSheet::retranslate() {
  const DeploySheetTexts& t = deploySheetTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  presetsLabel_->setText(t.presets.pick(code));
  typeLabel_->setText(t.type.pick(code));
  for (int i = 0; i < protocolType_->count(); ++i) {
    protocolType_->setItemText(i, protocolTypeChoices()[i].label.pick(code));
  }
  deploy_->setLabel(t.deploy.pick(code));
  for (const auto& [label, text] : captions_) label->setText(text.pick(code));
}

// Creates the label empty and records it with both languages, so retranslate() must run before it
// shows anything. The recorded pointers are plain ones; the labels are children of the sheet and
// must not be deleted before it.
QLabel* DeployProtocolSheet::translatedCaption(Bilingual text) {
  QLabel* label = deployCaption(QString(), this);
  captions_.emplace_back(label, std::move(text));
  return label;
}

// Index 3, for example, sets the heart failure regimen with 4 cycles, 30 days and cardiology. Body
// surface and goal keep what the user entered. An index outside the list makes at() throw.
void DeployProtocolSheet::applyPreset(int index) {
  const RegimenPreset& preset = regimenPresets().at(index);
  name_->setText(QString::fromUtf16(preset.name));
  planned_->setText(QString::number(preset.plannedCycles));
  interval_->setText(QString::number(preset.intervalDays));
  protocolType_->setCurrentIndex(protocolType_->findData(QString::fromUtf16(preset.protocolType)));
}

// Runs as a member coroutine, so after the wait `this` may be gone; members may be used there only
// once self has been checked.
QCoro::Task<> DeployProtocolSheet::submitProtocolDeploy() {
  if (submitting_) co_return;
  Json payload = Json::object();
  payload["regimen_name"] = toStd(name_->text().trimmed());
  // Text that yields no whole number falls back to 1 cycle here and to 14 days below, so both keys
  // are sent with a number.
  payload["planned_cycles_count"] = erWholeNumber(planned_->text()).value_or(1);
  payload["cycle_interval_days"] = erWholeNumber(interval_->text()).value_or(14);
  const std::optional<double> bsa = erDecimalNumber(bsa_->text());
  // Without a readable number the key is still sent, with an empty Json value, so no body surface
  // is made up for the patient.
  payload["baseline_bsa"] = bsa ? Json(*bsa) : Json();
  payload["target_curative_goal"] = toStd(goal_->toPlainText().trimmed());
  // Reads the item's data and not its visible text, so the payload is the same in both languages.
  payload["protocol_type"] = toStd(protocolType_->currentData().toString());
  // Set before the first co_await, so a second click during the wait meets the check at the top.
  submitting_ = true;
  deploy_->setBusy(true);

  QPointer<DeployProtocolSheet> self(this);
  // Needed after the wait for refreshing the list, when the member may no longer exist.
  const QString patientId = patientId_;
  // A named local: GCC 12 destroys a lambda made inside a co_await expression twice.
  std::function<QCoro::Task<WriteOutcome>()> deployment =
      [patientId, payload = std::move(payload)]() mutable -> QCoro::Task<WriteOutcome> {
    // The repository is looked up when the write runs and held by the coroutine until it ends. The
    // payload is moved out below, so the function is good for one call.
    const std::shared_ptr<SpecialtyClinicalRepository> repository =
        specialtyClinicalRepositoryProvider();
    co_return co_await repository->deployProtocol(patientId, std::move(payload));
  };
  // The screen under the sheet tells a queued deployment once the sheet is gone.
  QPointer<QWidget> context =
      BottomSheet::of(this) ? BottomSheet::of(this)->parentWidget() : nullptr;
  // Read before the wait, so the report comes in the language in use when the button was pressed.
  const bool arabic = currentLanguageCode() == u"ar"_s;
  const WriteOutcome outcome = co_await awaitSheetWrite(self.data(), std::move(deployment));
  const bool kept = !outcome.isRefused();
  // Outside the check on the sheet on purpose: the list must be refreshed even if the user has
  // closed the sheet meanwhile.
  if (kept) careProtocolsProvider().invalidate(patientId);
  // Prefers the widget under the sheet, which remains when the sheet closes; the sheet itself is
  // the second choice.
  QWidget* target = context ? context.data() : self.data();
  if (self) {
    submitting_ = false;
    deploy_->setBusy(false);
    deploy_->setEnabled(true);
    // A refused write leaves the sheet open with its entries, ready for another try.
    if (kept && BottomSheet::of(self)) BottomSheet::closeWith(self, true);
  }
  // Posted: the new protocol in the list says it all.
  if (kept && target) showWriteReport(target, reportWrite(outcome, Bilingual{}, arabic));
}

void DeployProtocolSheet::paintEvent(QPaintEvent*) {
  paintErSheetCard(this);
}

void openDeployProtocolSheet(QWidget* context, const QString& patientId) {
  SheetOptions options;
  // Leaves the background to the card that paintEvent() draws.
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new DeployProtocolSheet(patientId), options);
}

}  // namespace hc
