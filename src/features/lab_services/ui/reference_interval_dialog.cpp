/*
 * Collects one reference interval for an analyte and posts it. The constructor fills the fields
 * from an IntervalDraft made out of the analyte; on saving, draft() reads them back as text,
 * intervalBody turns that into either a request body or a problem, and refusalOf words the
 * problem. The request runs in a coroutine that holds the dialog only through a QPointer, so it
 * can outlast it, while saving_ bars a second request. On success the dialog is closed before the
 * callback runs, and the message goes to the window that held it.
 */
#include "features/lab_services/ui/reference_interval_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

// Ends in a colon and a space in both languages, because the constructor appends the analyte's
// short code.
const Bilingual kIntervalTitle{u"المعدلات الطبيعية والحرجة: "_s, u"Reference Range: "_s};
const Bilingual kGenderLabel{u"الجنس المطبق عليه"_s, u"Gender Scope"_s};
const Bilingual kGenderBoth{u"كلا الجنسين (Both)"_s, u"Both (B)"_s};
const Bilingual kGenderMale{u"ذكور فقط (Male)"_s, u"Male Only (M)"_s};
const Bilingual kGenderFemale{u"إناث فقط (Female)"_s, u"Female Only (F)"_s};
const Bilingual kNormalHeading{u"المعدل الطبيعي المعتاد (Normal Range):"_s,
                               u"Normal Reference Range:"_s};
const Bilingual kNormalLow{u"الحد الأدنى الطبيعي *"_s, u"Normal Low *"_s};
const Bilingual kNormalHigh{u"الحد الأعلى الطبيعي *"_s, u"Normal High *"_s};
const Bilingual kPanicHeading{u"حدود الإنذار الخطر والقيم الحرجة (Panic Alert Thresholds):"_s,
                              u"Critical Panic Alarm Thresholds:"_s};
const Bilingual kPanicLow{u"إنذار خطر أدنى (LL)"_s, u"Panic Low (LL)"_s};
const Bilingual kPanicHigh{u"إنذار خطر أعلى (HH)"_s, u"Panic High (HH)"_s};
const Bilingual kAgeHeading{u"الفئة العمرية (بالأيام):"_s, u"Age Range (days):"_s};
const Bilingual kAgeMin{u"من عمر (يوم) *"_s, u"From Age (days) *"_s};
const Bilingual kAgeMax{u"حتى عمر (يوم) *"_s, u"To Age (days) *"_s};
const Bilingual kCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kSaveInterval{u"اعتماد النطاق"_s, u"SAVE INTERVAL"_s};
const Bilingual kIntervalSaved{u"تم حفظ وضبط المعدلات الطبيعية والحرجة بنجاح!"_s,
                               u"Reference intervals saved."_s};

// What the user is told when a draft is refused; `amber` picks between the two warning colours in
// saveReferenceInterval.
struct IntervalRefusal {
  Bilingual text;
  bool amber;
};

// Has a case for each problem it knows and no default, so a compiler that warns about unhandled
// enumerators points here when IntervalProblem grows.
IntervalRefusal refusalOf(IntervalProblem problem) {
  switch (problem) {
    case IntervalProblem::invalidNormal:
      return {{u"الرجاء إدخال أرقام صحيحة للمعدل الطبيعي!"_s, u"Enter valid numbers"_s}, true};
    case IntervalProblem::normalNotBelow:
      return {{u"خطأ طبي: الحد الأدنى الطبيعي لا يمكن أن يكون أكبر من أو يساوي الحد الأعلى!"_s,
               u"Error: Normal Low must be strictly less than Normal High!"_s},
              false};
    case IntervalProblem::panicLowNotBelow:
      return {{u"خطأ: حد الإنذار الأدنى (Panic Low) يجب أن يكون أقل من الحد الأدنى الطبيعي!"_s,
               u"Panic Low must be below Normal Low!"_s},
              false};
    case IntervalProblem::panicHighNotAbove:
      return {{u"خطأ: حد الإنذار الأعلى (Panic High) يجب أن يكون أكبر من الحد الأعلى الطبيعي!"_s,
               u"Panic High must be above Normal High!"_s},
              false};
    case IntervalProblem::invalidAge:
      return {{u"أدخل العمر بالأيام كأعداد صحيحة، والحد الأدنى لا يتجاوز الأعلى."_s,
               u"Enter the ages as whole days, the lower not above the upper."_s},
              true};
  }
  // Reached only with a value that matches no case above; the result is an empty text with `amber`
  // false.
  return {};
}

QLabel* intervalLabel(const QString& text, QWidget* parent, const QColor& colour = {}) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setWordWrap(true);
  // The default argument is an invalid QColor, which leaves the label in the colour it inherits.
  if (colour.isValid()) label->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colour)));
  return label;
}

}  // namespace

// The analyte is taken by value and kept, since its id is needed when saving, and by then the card
// it came from may have been rebuilt. The language is fixed here too: an open dialog does not
// follow a later change.
ReferenceIntervalDialog::ReferenceIntervalDialog(std::shared_ptr<LabServicesRepository> repository,
                                                 Json analyte, bool arabic,
                                                 std::function<void()> saved, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      analyte_(std::move(analyte)),
      arabic_(arabic),
      saved_(std::move(saved)) {
  setObjectName(u"referenceIntervalDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(480);
  // Reads the member, not the parameter: `analyte` has been moved from by now.
  const IntervalDraft start = IntervalDraft::of(analyte_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(10);

  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"rule", colours::blue, 24, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(kIntervalTitle.pick(arabic) + textOr(analyte_, "short_code"), this);
  title->setObjectName(u"intervalTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  column->addWidget(intervalLabel(kGenderLabel.pick(arabic), this));
  gender_ = new QComboBox(this);
  gender_->setObjectName(u"genderChoice"_s);
  gender_->setMinimumHeight(40);
  // The item data is what draft() returns as the gender; the visible label depends on the language
  // and must not be used for it.
  gender_->addItem(kGenderBoth.pick(arabic), u"B"_s);
  gender_->addItem(kGenderMale.pick(arabic), u"M"_s);
  gender_->addItem(kGenderFemale.pick(arabic), u"F"_s);
  // findData gives -1 for a gender that is not among the three items. Clamped to 0, that selects
  // "B"; an index of -1 would leave the box without a choice and draft() with an empty gender.
  gender_->setCurrentIndex(std::max(0, gender_->findData(start.gender)));
  column->addWidget(gender_);

  // Lays two labels over their two fields in a 2 by 2 grid and appends it to the column. The
  // fields are already children of the dialog and are only placed here. Tab follows the order in
  // which they were created, so a new field should be created at its place in the form.
  const auto pair = [this, column](const Bilingual& left, QLineEdit* leftField,
                                   const Bilingual& right, QLineEdit* rightField,
                                   const QColor& colour) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(intervalLabel(left.pick(arabic_), this, colour), 0, 0);
    grid->addWidget(intervalLabel(right.pick(arabic_), this, colour), 0, 1);
    grid->addWidget(leftField, 1, 0);
    grid->addWidget(rightField, 1, 1);
    column->addLayout(grid);
  };
  auto* normalHeading = intervalLabel(kNormalHeading.pick(arabic), this);
  normalHeading->setFont(interfaceFont(14, QFont::Bold));
  column->addWidget(normalHeading);
  normalLow_ = numberField(u"normalLowField"_s, start.normalLow);
  normalHigh_ = numberField(u"normalHighField"_s, start.normalHigh);
  pair(kNormalLow, normalLow_, kNormalHigh, normalHigh_, {});

  auto* panicHeading = intervalLabel(kPanicHeading.pick(arabic), this, colours::red);
  panicHeading->setFont(interfaceFont(14, QFont::Bold));
  column->addWidget(panicHeading);
  panicLow_ = numberField(u"panicLowField"_s, start.panicLow);
  panicHigh_ = numberField(u"panicHighField"_s, start.panicHigh);
  pair(kPanicLow, panicLow_, kPanicHigh, panicHigh_, colours::red);

  auto* ageHeading = intervalLabel(kAgeHeading.pick(arabic), this);
  ageHeading->setFont(interfaceFont(14, QFont::Bold));
  column->addWidget(ageHeading);
  ageMin_ = numberField(u"ageMinField"_s, start.ageMinDays);
  ageMax_ = numberField(u"ageMaxField"_s, start.ageMaxDays);
  // Replaces the hint set by numberField, as ages are whole days. Hints only shape on-screen
  // keyboards; they do not keep other text out, so the check stays with intervalBody.
  ageMin_->setInputMethodHints(Qt::ImhDigitsOnly);
  ageMax_->setInputMethodHints(Qt::ImhDigitsOnly);
  pair(kAgeMin, ageMin_, kAgeMax, ageMax_, {});

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* cancel = new QPushButton(kCancel.pick(arabic), this);
  cancel->setObjectName(u"cancelIntervalButton"_s);
  // Auto-default buttons in a QDialog react to Enter pressed in a line edit. Neither button here
  // is to be triggered by that.
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  // Cancel stays enabled during a save, so the dialog can be closed before the answer comes; the
  // coroutine checks stillShown for that case.
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel);
  save_ = new QPushButton(kSaveInterval.pick(arabic), this);
  save_->setObjectName(u"saveIntervalButton"_s);
  save_->setAutoDefault(false);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setFont(interfaceFont(14, QFont::Bold));
  // A style sheet background replaces the native look, disabled state included, so the half-opaque
  // blue is what shows that a save is running.
  save_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" padding: 10px 18px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(colours::blue), styleSheetColor(withOpacity(colours::blue, 0.5))));
  connect(save_, &QPushButton::clicked, this, &ReferenceIntervalDialog::saveReferenceInterval);
  actions->addWidget(save_);
  column->addSpacing(6);
  column->addLayout(actions);
}

ReferenceIntervalDialog::~ReferenceIntervalDialog() = default;

// Sets no validator: whatever is typed reaches draft() and is judged only when the user saves.
QLineEdit* ReferenceIntervalDialog::numberField(const QString& objectName, const QString& text) {
  auto* edit = new QLineEdit(text, this);
  edit->setObjectName(objectName);
  edit->setMinimumHeight(40);
  edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return edit;
}

// Hands on the texts as typed, neither trimmed nor parsed, so that intervalBody alone decides what
// counts as a number.
IntervalDraft ReferenceIntervalDialog::draft() const {
  IntervalDraft draft;
  draft.gender = gender_->currentData().toString();
  draft.normalLow = normalLow_->text();
  draft.normalHigh = normalHigh_->text();
  draft.panicLow = panicLow_->text();
  draft.panicHigh = panicHigh_->text();
  draft.ageMinDays = ageMin_->text();
  draft.ageMaxDays = ageMax_->text();
  return draft;
}

// Checks the draft first and locks the form only once there is a body to send. The usual start
// values pass, with 40 below 70, 70 below 110 and 400 above 110; a normal range of 110 to 70 ends
// in normalNotBelow and a red message.
void ReferenceIntervalDialog::saveReferenceInterval() {
  // The method is public, so the disabled button alone would not keep a second call out.
  if (saving_) return;
  std::variant<Json, IntervalProblem> body = intervalBody(member(analyte_, "id"), draft());
  // Returns before saving_ is set, which leaves the form open for a correction and another press.
  if (const auto* problem = std::get_if<IntervalProblem>(&body)) {
    const IntervalRefusal refusal = refusalOf(*problem);
    showMessage(this, {refusal.text.pick(arabic_), refusal.amber ? colours::amber : colours::red});
    return;
  }
  saving_ = true;
  save_->setEnabled(false);
  // The lambda owns all it needs: the shared repository stays alive until the request ends, even
  // if the dialog is gone. The variant cannot hold a problem at this point, so std::get does not
  // throw.
  launch([self = QPointer<ReferenceIntervalDialog>(this), repository = repository_,
          body = std::get<Json>(std::move(body))]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await repository->saveReferenceInterval(body);
    } catch (...) {
      // Kept instead of handled here, so that one check for the dialog stands before both
      // outcomes.
      failure = std::current_exception();
    }
    // During the wait the dialog may have been destroyed, or closed and not yet deleted. The
    // pointer has to be tested first, because stillShown is a call on the object.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      // Only a failure unlocks the form, with the entries intact for another try. After a success
      // saving_ stays true, as the dialog is closing.
      self->saving_ = false;
      self->save_->setEnabled(true);
      showErrorMessage(self, u"Error: "_s + netErrorMessage(failure));
      co_return;
    }
    // Everything needed later is copied out before closeWith, after which `self` must not be
    // relied on. The window is held by a QPointer because the callback runs in between and could
    // destroy it.
    const QPointer<QWidget> window = self->window();
    const bool arabic = self->arabic_;
    std::function<void()> saved = self->saved_;
    CentredDialog::closeWith(self);
    // The callback may be empty, and calling an empty std::function would throw.
    if (saved) saved();
    if (window) showSuccessMessage(window, kIntervalSaved.pick(arabic));
  });
}

// Without a CentredDialog around it the widget counts as shown, so it also works when placed
// directly in another parent. The const_cast is there because CentredDialog::of is given a
// non-const pointer; nothing is changed through it here.
bool ReferenceIntervalDialog::stillShown() const {
  CentredDialog* dialog = CentredDialog::of(const_cast<ReferenceIntervalDialog*>(this));
  return !dialog || dialog->isOpen();
}

void ReferenceIntervalDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  painter.setPen(QPen(theme.colors.faintOutline, 1));
  painter.setBrush(theme.colors.surface);
  // A pen of width 1 is centred on its path, so the path is moved in by half a pixel to keep the
  // outline whole. At a width of 480 it runs from 0.5 to 479.5 and the outline covers 0 to 1 and
  // 479 to 480.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

// The analyte is copied into the dialog, so the caller's object need not outlive this call.
void openReferenceIntervalDialog(QWidget* context,
                                 std::shared_ptr<LabServicesRepository> repository,
                                 const Json& analyte, bool arabic, std::function<void()> saved) {
  CentredDialog::open(context, new ReferenceIntervalDialog(std::move(repository), analyte, arabic,
                                                           std::move(saved)));
}

}  // namespace hc
