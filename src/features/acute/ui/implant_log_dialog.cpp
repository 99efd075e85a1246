/*
 * Shows a form for one implant and sends it through the send method inherited from
 * TheatreQuickSheet. The constructor passes the repository and arguments to the base class, adds
 * its fields to the column returned by buildFrame, and ties the look of the submit button to the
 * base's busyChanged signal. submitImplantLog builds the request body from the fields, stops at
 * the first failed check, and otherwise gives send both the repository call and the success text.
 */
#include "features/acute/ui/implant_log_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/data/operative_report.h"
#include "features/acute/data/surgery_repository.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kImplantIndigo(0x3F, 0x51, 0xB5);

// In each pair the Arabic text comes first and the English second; pick chooses between them.
struct ImplantLogTexts {
  Bilingual name{u"اسم المستلزم / المزروعة *"_s, u"Implant / Prosthetic Name *"_s};
  Bilingual nameHint{u"مثلاً: برغي تيتانيوم 6.5 مم، شبكة جراحية..."_s,
                     u"e.g. Titanium Pedicle Screw 6.5mm"_s};
  Bilingual serial{u"الرقم التسلسلي / الشحنة (LOT/SN) *"_s, u"Serial / LOT # *"_s};
  Bilingual quantity{u"العدد"_s, u"Qty"_s};
  Bilingual notes{u"موضع التثبيت والملاحظات"_s, u"Placement Site & Notes"_s};
  Bilingual submit{u"حفظ وتثبيت في التقرير الجراحي"_s, u"LOG IMPLANT TO OPERATIVE REPORT"_s};
};

// The table is built on the first call and then shared, so the references handed out stay valid
// while the program runs.
const ImplantLogTexts& implantLogTexts() {
  static const ImplantLogTexts texts;
  return texts;
}

}  // namespace

const Bilingual& ImplantLogDialog::titleText() {
  static const Bilingual text{u"توثيق مزروعة / مستلزم جراحي (Implant)"_s,
                              u"Log Intra-Op Implant / Device"_s};
  return text;
}

const Bilingual& ImplantLogDialog::noCaseText() {
  static const Bilingual text{
      u"لا توجد حالة جراحية محددة هنا: لا تُسجَّل المزروعات على رقم تنويم. افتح الحالة من لوحة غرف العمليات."_s,
      u"No surgical case is selected here: implants cannot be logged against an admission. "
      u"Open the case from the OT board."_s};
  return text;
}

const Bilingual& ImplantLogDialog::requiredText() {
  static const Bilingual text{u"اسم الصنف ورقم التسلسل/الدفعة مطلوبان."_s,
                              u"Item Name and Serial/Lot number are required."_s};
  return text;
}

QString ImplantLogDialog::attachedText(const QString& name) {
  return u"Implant \""_s + name + u"\" attached to surgical report!"_s;
}

// The language is read once here and the captions are set from it, so they keep the language the
// sheet was opened in.
ImplantLogDialog::ImplantLogDialog(std::shared_ptr<SurgeryRepository> repository,
                                   const DialogArguments& arguments, QWidget* parent)
    : TheatreQuickSheet(std::move(repository), arguments, parent) {
  setObjectName(u"implantLogDialog"_s);
  const ImplantLogTexts& t = implantLogTexts();
  const bool arabic = isArabic();
  QVBoxLayout* column = buildFrame(u"hardware"_s, kImplantIndigo, titleText(), noCaseText());

  // Returns a layout that has no owner until the caller adds it to another one. The buddy link
  // ties the caption to its field for assistive tools.
  const auto captioned = [this](const QString& caption, QWidget* field) {
    auto* box = new QVBoxLayout();
    box->setSpacing(6);
    auto* label = new QLabel(caption, this);
    label->setFont(interfaceFont(13, QFont::DemiBold));
    label->setBuddy(field);
    box->addWidget(label);
    box->addWidget(field);
    return box;
  };
  const auto field = [this](const QString& objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setMinimumHeight(44);
    return edit;
  };

  name_ = field(u"implantNameField"_s);
  name_->setPlaceholderText(t.nameHint.pick(arabic));
  column->addLayout(captioned(t.name.pick(arabic), name_));

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  serial_ = field(u"implantSerialField"_s);
  serial_->setFont(figuresFont(15, QFont::Bold));
  // The stretch factors 3 and 1 share the width left after spacing: of 400 pixels the serial
  // number gets about 300 and the quantity about 100, as far as the minimum widths allow.
  row->addLayout(captioned(t.serial.pick(arabic), serial_), 3);
  quantity_ = field(u"implantQuantityField"_s);
  quantity_->setText(u"1"_s);
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  row->addLayout(captioned(t.quantity.pick(arabic), quantity_), 1);
  column->addLayout(row);

  notes_ = field(u"implantNotesField"_s);
  column->addLayout(captioned(t.notes.pick(arabic), notes_));

  // The button has no text of its own: its icon, label and spinner are child widgets, so they can
  // be swapped while sending. That is why the accessible name is set by hand.
  submit_ = new QPushButton(this);
  submit_->setObjectName(u"implantSubmitButton"_s);
  submit_->setAccessibleName(t.submit.pick(arabic));
  submit_->setCursor(Qt::PointingHandCursor);
  // Inside a QDialog, an auto-default button can be pressed by Enter in a text field; turning this
  // off keeps Enter from submitting a half-filled form.
  submit_->setAutoDefault(false);
  submit_->setEnabled(caseId().has_value());
  // Equal minimum and maximum heights fix the button at 50 pixels. The three colours fill %1 to %3
  // in order: normal, hover or focus, and disabled.
  submit_->setStyleSheet(
      u"QPushButton { background: %1; border: none; border-radius: 12px; min-height: 50px;"
      u" max-height: 50px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(
          styleSheetColor(kImplantIndigo), styleSheetColor(kImplantIndigo.darker(112)),
          styleSheetColor(withOpacity(kImplantIndigo, 0.5))));
  auto* content = new QHBoxLayout(submit_);
  content->setContentsMargins(12, 0, 12, 0);
  content->setSpacing(8);
  content->addStretch(1);
  auto* icon = new QLabel(submit_);
  icon->setPixmap(materialIconPixmap(u"save", Qt::white, 20, devicePixelRatioF()));
  // Lets the pointer through to the button, so hovering or clicking on the icon acts on the button
  // beneath it.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(icon);
  auto* label = new QLabel(t.submit.pick(arabic), submit_);
  label->setObjectName(u"implantSubmitLabel"_s);
  label->setFont(interfaceFont(14, QFont::Bold));
  label->setStyleSheet(u"color: white; background: transparent;"_s);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(label);
  auto* spinner = new ProgressSpinner(Qt::white, 22, submit_);
  spinner->setObjectName(u"implantSubmitSpinner"_s);
  spinner->setVisible(false);
  content->addWidget(spinner);
  content->addStretch(1);
  connect(submit_, &QPushButton::clicked, this, &ImplantLogDialog::submitImplantLog);
  column->addWidget(submit_);

  // Swaps the icon and label for the spinner while a request runs. The case is tested again here
  // because otherwise the end of a busy phase would enable the button on a sheet without a case.
  connect(this, &TheatreQuickSheet::busyChanged, this, [this, icon, label, spinner](bool busy) {
    submit_->setEnabled(!busy && caseId().has_value());
    icon->setVisible(!busy);
    label->setVisible(!busy);
    spinner->setVisible(busy);
  });
}

// Repeats the button's own conditions, since this method is public and can be called without a
// click.
void ImplantLogDialog::submitImplantLog() {
  if (isBusy() || !caseId()) return;
  // The body is built first so that the name and serial checks below judge the very values that
  // would be sent, not the raw field text.
  Json body = implantEntry(name_->text(), serial_->text(), quantity_->text());
  const QString name = textOr(body, "item_name");
  if (name.isEmpty() || textOr(body, "serial_number").isEmpty()) {
    showErrorMessage(this, requiredText().pick(isArabic()));
    return;
  }
  // Comes after the name and serial check, so with a blank name and a bad quantity only the
  // required-fields message shows. It must stay ahead of send, because the body already holds
  // whatever implantEntry made of the quantity text.
  if (!implantQuantity(quantity_->text())) {
    showErrorMessage(this, implantQuantityInvalid.pick(isArabic()));
    quantity_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The notes are optional: an empty field is sent as an empty string, not left out.
  body["notes"] = toStd(notes_->text().trimmed());
  // The lambda holds its own copy of the body and receives the case id as an argument, so it reads
  // nothing from the fields later.
  send([body](SurgeryRepository& repository,
              qint64 caseId) { return repository.logImplant(caseId, body); },
       attachedText(name));
}

}  // namespace hc
