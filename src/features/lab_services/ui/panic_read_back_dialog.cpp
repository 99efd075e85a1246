/*
 * Records that a clinician was told of a critical value and read it back, then closes the alert
 * through the repository. The name field and the checkbox both feed updateAction, which decides
 * whether the action button can be pressed; resolve then checks the input again and sends the
 * request. resolving_ is the shared state: while it is set, neither a second request nor Cancel
 * gets through. On failure the dialog stays open for another try, and on success it closes first
 * and then runs the caller's callback.
 */
#include "features/lab_services/ui/panic_read_back_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QCheckBox>
#include <QFrame>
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

// The dialog paints its own dark background whatever the theme, which is why its texts use fixed
// light colours and not theme roles.
const QColor kReadBackNavy(0x07, 0x1B, 0x36);
const QColor kReadBackSky(0x38, 0xBD, 0xF8);

const Bilingual kReadBackTitle{u"إنذار قيمة حرجة"_s, u"CRITICAL PANIC VALUE ALERT"_s};
const Bilingual kReadBackPatient{u"المريض: "_s, u"Patient: "_s};
const Bilingual kReadBackAnalyte{u"الفحص: "_s, u"Analyte: "_s};
const Bilingual kReadBackValue{u"القيمة الحرجة: "_s, u"Panic Value: "_s};
const Bilingual kClinicianLabel{u"اسم الطبيب الذي تم إبلاغه *"_s, u"Notified Clinician Name *"_s};
const Bilingual kReadBackConfirm{u"تمت قراءة النتيجة وتأكيد الاستلام (Read-Back)"_s,
                                 u"Closed-Loop Read-Back Confirmed (CAP/CLIA)"_s};
const Bilingual kResolveAction{u"توثيق الإبلاغ وإغلاق الإنذار"_s, u"RESOLVE & COMMIT AUDIT"_s};
const Bilingual kReadBackCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kClinicianRequired{u"أدخل اسم الطبيب الذي تم إبلاغه."_s,
                                   u"Enter the name of the clinician who was notified."_s};

// The colour is inserted into the style sheet as written, so it must already be valid there, such
// as "white" or an rgba() value.
QLabel* readBackLabel(const QString& text, QFont font, const QString& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setStyleSheet(u"color: %1;"_s.arg(colour));
  return label;
}

}  // namespace

// Takes its own copy of the alert and a fixed language, so neither a reload of the list nor a
// language change alters an open dialog.
PanicReadBackDialog::PanicReadBackDialog(std::shared_ptr<LabServicesRepository> repository,
                                         PanicAlert alert, bool arabic,
                                         std::function<void()> resolved, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      alert_(std::move(alert)),
      arabic_(arabic),
      resolved_(std::move(resolved)) {
  setObjectName(u"panicReadBackDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(10);

  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"emergency", colours::red, 26, devicePixelRatioF()));
  titleRow->addWidget(icon);
  titleRow->addWidget(readBackLabel(kReadBackTitle.pick(arabic), interfaceFont(17, QFont::Black),
                                    styleSheetColor(colours::red), this),
                      1);
  column->addLayout(titleRow);
  // Reads alert_ and not the alert parameter, which was moved from in the initialiser list.
  column->addWidget(readBackLabel(kReadBackPatient.pick(arabic) + alert_.patientName,
                                  interfaceFont(15, QFont::Bold), u"white"_s, this));
  column->addWidget(readBackLabel(kReadBackAnalyte.pick(arabic) + alert_.analyteName,
                                  interfaceFont(14), u"rgba(255,255,255,178)"_s, this));
  auto* value = readBackLabel(kReadBackValue.pick(arabic) + alert_.valueDisplay,
                              interfaceFont(22, QFont::Black), styleSheetColor(colours::red), this);
  value->setObjectName(u"readBackValue"_s);
  column->addWidget(value);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: rgba(255,255,255,60);"_s);
  column->addWidget(rule);

  column->addWidget(readBackLabel(kClinicianLabel.pick(arabic), interfaceFont(13, QFont::DemiBold),
                                  styleSheetColor(kReadBackSky), this));
  clinician_ = new QLineEdit(this);
  clinician_->setObjectName(u"clinicianNameField"_s);
  clinician_->setMinimumHeight(44);
  clinician_->setStyleSheet(
      u"QLineEdit { color: white; background: transparent;"
      u" border: 1px solid %1; border-radius: 8px; padding: 0 10px; }"_s.arg(
          styleSheetColor(kReadBackSky)));
  column->addWidget(clinician_);
  confirmed_ = new QCheckBox(kReadBackConfirm.pick(arabic), this);
  confirmed_->setObjectName(u"readBackConfirmed"_s);
  confirmed_->setStyleSheet(u"QCheckBox { color: white; }"_s);
  column->addWidget(confirmed_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  auto* cancel = new QPushButton(kReadBackCancel.pick(arabic), this);
  cancel->setObjectName(u"readBackCancel"_s);
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(
      u"QPushButton { color: rgba(255,255,255,200); border: none;"
      u" padding: 10px 14px; }"_s);
  // Ignored while a request is running, so the user stays to see whether it succeeded.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (!resolving_) CentredDialog::dismissOf(this);
  });
  actions->addWidget(cancel);
  actions->addStretch(1);
  spinner_ = new ProgressSpinner(Qt::white, 20, this);
  spinner_->setObjectName(u"resolveSpinner"_s);
  spinner_->hide();
  actions->addWidget(spinner_);
  action_ = new QPushButton(kResolveAction.pick(arabic), this);
  action_->setObjectName(u"resolveAlertButton"_s);
  action_->setAutoDefault(false);
  action_->setCursor(Qt::PointingHandCursor);
  action_->setFont(interfaceFont(14, QFont::Bold));
  action_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
      u" padding: 10px 18px; }"
      u"QPushButton:disabled { background: %2; color: rgba(255,255,255,150); }"_s.arg(
          styleSheetColor(colours::red), styleSheetColor(withOpacity(colours::red, 0.4))));
  connect(action_, &QPushButton::clicked, this, &PanicReadBackDialog::resolve);
  actions->addWidget(action_);
  column->addSpacing(4);
  column->addLayout(actions);

  connect(clinician_, &QLineEdit::textChanged, this, &PanicReadBackDialog::updateAction);
  connect(confirmed_, &QCheckBox::toggled, this, &PanicReadBackDialog::updateAction);
  // Sets the starting state: with no name and no tick, the button begins disabled.
  updateAction();
}

void PanicReadBackDialog::updateAction() {
  // The name is tested untrimmed here, so three spaces do enable the button; resolve trims them
  // and answers with the message asking for a name.
  action_->setEnabled(!resolving_ && confirmed_->isChecked() && !clinician_->text().isEmpty());
}

// Validates, marks the dialog as busy, then starts the request and returns without waiting for it.
// The outcome is handled in the task below.
void PanicReadBackDialog::resolve() {
  // Repeats the button's conditions, so the rule holds however this method is called.
  if (resolving_ || !confirmed_->isChecked()) return;
  const QString name = clinician_->text().trimmed();
  if (name.isEmpty()) {
    showErrorMessage(this, kClinicianRequired.pick(arabic_));
    return;
  }
  // Set before the request starts and before updateAction, which reads it to disable the button.
  resolving_ = true;
  spinner_->show();
  updateAction();
  // The id, name, language and repository are captured by value, so the request does not depend on
  // the dialog staying alive; the dialog itself is reached only through the guarded pointer.
  launch([self = QPointer<PanicReadBackDialog>(this), repository = repository_, id = alert_.id,
          name, arabic = arabic_]() -> QCoro::Task<> {
    // The exception is kept and dealt with after the check below, so success and failure both pass
    // through it first.
    std::exception_ptr failure;
    try {
      co_await repository->resolveCriticalAlert(id, name);
    } catch (...) {
      failure = std::current_exception();
    }
    // If the dialog was destroyed or closed during the wait, neither a message nor the callback
    // follows.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      // Unlocks the dialog for a retry with the name and the tick still in place. The flag has to
      // be cleared before updateAction, or the button would stay disabled.
      self->resolving_ = false;
      self->spinner_->hide();
      self->updateAction();
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // Copied out first because closing may destroy the dialog and its resolved_ member; after
    // closeWith only this local is used. resolving_ stays set, so the button cannot send again
    // while the dialog closes.
    std::function<void()> resolved = self->resolved_;
    CentredDialog::closeWith(self);
    if (resolved) resolved();
  });
}

// A dialog widget that sits in no CentredDialog counts as shown; otherwise the enclosing one must
// still be open. The const_cast is there because the lookup is given a non-const pointer; nothing
// is changed through it here.
bool PanicReadBackDialog::stillShown() const {
  CentredDialog* dialog = CentredDialog::of(const_cast<PanicReadBackDialog*>(this));
  return !dialog || dialog->isOpen();
}

void PanicReadBackDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colours::red, 2.5));
  painter.setBrush(kReadBackNavy);
  // The inset is half the 2.5 pen width, so the whole border falls inside the widget. At a width
  // of 460 the outline runs from 1.25 to 458.75, and its stroke reaches exactly from 0 to 460.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 16, 16);
}

// The callback runs once the repository has accepted the read-back and the dialog has been told to
// close; cancelling or a failed request does not call it.
void openPanicReadBackDialog(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                             const PanicAlert& alert, bool arabic, std::function<void()> resolved) {
  // Opened as not dismissible, which leaves closing to the dialog's own two paths: Cancel and a
  // successful resolve.
  CentredDialog::open(
      context, new PanicReadBackDialog(std::move(repository), alert, arabic, std::move(resolved)),
      {.dismissible = false});
}

}  // namespace hc
