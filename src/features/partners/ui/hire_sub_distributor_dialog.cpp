/*
 * Builds the form that hires a sub-distributor and sends it. The constructor lays out the fields
 * and stores each id the location picker reports, so that submit() can read the territory without
 * asking the picker. A press of the button starts submit(), which checks the name and the phone,
 * builds the JSON body, marks the button busy and waits for the notifier's hireTeamMember. The
 * dialog can be destroyed during that wait, so no member may be touched afterwards until the guard
 * has been checked. The busy look has two sources, this dialog's own flag and the notifier's
 * isSubmitting, joined in showSubmitting().
 */
#include "features/partners/ui/hire_sub_distributor_dialog.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/state/supervisor_texts.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/location_hierarchy_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kHireIndigo(0x3F, 0x51, 0xB5);
// Feeds both the visible prefix and the body's "phone_code", so the two cannot differ; the blank
// after the prefix is added for display alone.
const QString kHireDialCode = u"+967"_s;

QLabel* hireLabel(const QString& objectName, const QString& text, QWidget* parent,
                  TextRole role = TextRole::labelLarge, ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  label->setWordWrap(true);
  return label;
}

// The caption is a separate label, so the field carries the same text as its accessible name for
// screen readers.
QLineEdit* hireField(const QString& objectName, const QString& label, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  return field;
}

// An id that was not chosen becomes a JSON null, so its key stays in the body instead of being
// left out.
Json hireId(const std::optional<qint64>& id) {
  return id ? Json(static_cast<long long>(*id)) : Json();
}

}  // namespace

// notifier_ reads deps_, not the parameter, which has been moved from by then. This relies on
// deps_ being declared before notifier_ in the class, since members are initialised in declaration
// order.
HireSubDistributorDialog::HireSubDistributorDialog(Dependencies deps, QWidget* parent)
    : SheetCard(isArabicUi(), parent),
      deps_(std::move(deps)),
      notifier_(deps_.notifier ? deps_.notifier : &supervisorMatrixProvider().watch(this)) {
  setObjectName(u"hireSubDistributorDialog"_s);
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"person_add"_s, kHireIndigo, supervisor_texts::hireTitle.pick(arabic), {}});
  column->setContentsMargins(24, 24, 24, 24);

  // The name and phone labels read in English in both languages; they keep
  // to the start side of the form all the same.
  const Qt::Alignment start = lineStartAlignment(arabic);
  const QString nameLabel = supervisor_texts::hireName.pick(arabic);
  QLabel* nameTitle = hireLabel(u"hireNameLabel"_s, nameLabel, this);
  nameTitle->setAlignment(start);
  column->addWidget(nameTitle);
  name_ = hireField(u"hireNameField"_s, nameLabel, this);
  column->addWidget(name_);

  const QString phoneLabel = supervisor_texts::hirePhone.pick(arabic);
  QLabel* phoneTitle = hireLabel(u"hirePhoneLabel"_s, phoneLabel, this);
  phoneTitle->setAlignment(start);
  column->addWidget(phoneTitle);
  // The number reads left to right in both languages, the prefix in front.
  auto* phoneBox = new QWidget(this);
  phoneBox->setLayoutDirection(Qt::LeftToRight);
  auto* phoneRow = new QHBoxLayout(phoneBox);
  phoneRow->setContentsMargins(0, 0, 0, 0);
  phoneRow->setSpacing(8);
  // The prefix is a label outside the line edit, so the text of phone_ never contains it and
  // submit() has to send the code under its own key.
  auto* prefix = new QLabel(kHireDialCode + u" "_s, phoneBox);
  prefix->setObjectName(u"hirePhonePrefix"_s);
  applyTextStyle(prefix, TextRole::bodyLarge, ColorRole::subdued);
  phoneRow->addWidget(prefix);
  phone_ = hireField(u"hirePhoneField"_s, phoneLabel, phoneBox);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneRow->addWidget(phone_, 1);
  column->addWidget(phoneBox);

  const QString cutLabel = supervisor_texts::hireCut.pick(arabic);
  column->addWidget(hireLabel(u"hireCutLabel"_s, cutLabel, this));
  cut_ = hireField(u"hireCutField"_s, cutLabel, this);
  // The starting value fits the validator set below, which accepts "20", "12.5" and an empty text
  // but neither a minus sign nor a second decimal point.
  cut_->setText(u"20"_s);
  cut_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The desktop's number keyboard: digits and one decimal point.
  cut_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*\\.?\\d*"_s), cut_));
  column->addWidget(cut_);
  column->addWidget(hireLabel(u"hireCutHint"_s, supervisor_texts::hireCutHint.pick(arabic), this,
                              TextRole::bodySmall, ColorRole::subdued));

  column->addSpacing(8);
  column->addWidget(hireLabel(u"hireTerritoryHeading"_s,
                              supervisor_texts::hireTerritory.pick(arabic), this,
                              TextRole::titleSmall));
  picker_ = new LocationHierarchyPicker(this, deps_.geography);
  column->addWidget(picker_);
  // Each of the four handlers overwrites its own id, also with none. Nothing here clears the lower
  // levels when a higher one changes: the body relies on the picker reporting those changes too.
  connect(picker_, &LocationHierarchyPicker::countryChanged, this,
          [this](std::optional<qint64> id) { countryId_ = id; });
  connect(picker_, &LocationHierarchyPicker::governorateChanged, this,
          [this](std::optional<qint64> id) { governorateId_ = id; });
  connect(picker_, &LocationHierarchyPicker::regionChanged, this,
          [this](std::optional<qint64> id) { regionId_ = id; });
  connect(picker_, &LocationHierarchyPicker::subRegionChanged, this,
          [this](std::optional<qint64> id) { subRegionId_ = id; });

  column->addSpacing(8);
  submit_ = new SheetActionButton(u"verified_user"_s, supervisor_texts::hireSubmit.pick(arabic),
                                  theme.colors.primary, theme.colors.onPrimary, this);
  submit_->setObjectName(u"hireSubmitButton"_s);
  submit_->setFixedHeight(54);
  // A slot cannot await, so the coroutine is started and left to run; submit() itself refuses a
  // press that comes while the button is busy.
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submit()); });
  column->addWidget(submit_);
  column->addStretch(1);

  // Passing submitting_ back leaves the dialog's own flag alone and only reads the notifier's
  // state again, so a hire started elsewhere on the same notifier also holds this button.
  connect(notifier_, &SupervisorMatrixNotifier::stateChanged, this,
          [this](const SupervisorMatrixState&) { showSubmitting(submitting_); });
  // Sets the button from the notifier's state at once, as a hire may already be running when the
  // form is built.
  showSubmitting(false);
}

// The button is freed only when both flags are down: with submitting_ false and isSubmitting true
// it stays busy.
void HireSubDistributorDialog::showSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setBusy(submitting_ || notifier_->state().isSubmitting);
}

QCoro::Task<> HireSubDistributorDialog::submit() {
  if (submit_->isBusy()) co_return;
  // Only the check trims. A name of three blanks stops here, while a name with a blank at its end
  // passes and is sent with that blank.
  if (name_->text().trimmed().isEmpty() || phone_->text().trimmed().isEmpty()) co_return;
  Json body = Json::object();
  body["name"] = toStd(name_->text());
  body["phone"] = toStd(phone_->text());
  body["phone_code"] = toStd(kHireDialCode);
  // The cut travels as text, "20" and not the number 20.
  body["commission_cut"] = toStd(cut_->text());
  body["country_id"] = hireId(countryId_);
  body["governorate_id"] = hireId(governorateId_);
  body["region_id"] = hireId(regionId_);
  body["sub_region_id"] = hireId(subRegionId_);

  // Guards the code after the wait: the frame outlives the dialog if the sheet is closed during
  // the hire.
  QPointer<HireSubDistributorDialog> self(this);
  QPointer<SupervisorMatrixNotifier> notifier(notifier_);
  // Must come before the wait, so that a second press meets the busy check above.
  showSubmitting(true);
  const bool hired = co_await notifier->hireTeamMember(std::move(body));
  if (!self) co_return;
  // Lowered before the signal and on failure too, so that the form can be sent again.
  showSubmitting(false);
  Q_EMIT submitFinished(hired);
  // A successful hire whose sheet is no longer shown skips both the after-hire step and the
  // closing.
  if (!hired || !stillShown()) co_return;
  // The step is optional, and calling an empty std::function would throw.
  if (deps_.afterHire) deps_.afterHire();
  BottomSheet::closeWith(this);
}

SheetOptions hireSheetOptions() {
  SheetOptions options;
  options.heightFactor = 0.9;
  options.transparent = true;
  options.topCornerRadius = 24;
  return options;
}

BottomSheet* openHireSubDistributorDialog(QWidget* context, std::function<void()> afterHire) {
  // The notifier and the geography stay null here, so the dialog uses the shared ones.
  auto* dialog = new HireSubDistributorDialog({.afterHire = std::move(afterHire)});
  return BottomSheet::open(context, dialog, hireSheetOptions());
}

}  // namespace hc
