/*
 * Shows the form for a new support ticket, lets the user attach one file and passes the input to
 * the notifier. The constructor builds the fields and then follows the notifier's state, which
 * switches the submit button off while something is being sent. Picking a file and submitting both
 * run as launched coroutines that can outlive the sheet, so they hold it by QPointer and check it
 * after each wait. The sheet closes itself once the ticket was accepted and stays open with its
 * input after a failure.
 */
#include "features/support/ui/new_ticket_sheet.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/multipart_form.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "features/support/state/support_notifier.h"
#include "features/support/ui/support_ui_parts.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kSheetTitle{u"تقديم تذكرة جديدة للمهندسين"_s, u"Submit Support Ticket"_s};
const Bilingual kSheetSubject{u"موضوع المشكلة *"_s, u"Ticket Subject *"_s};
const Bilingual kSheetCategory{u"الفئة"_s, u"Category"_s};
const Bilingual kSheetPriority{u"درجة الأهمية"_s, u"Priority"_s};
const Bilingual kSheetDescription{u"يرجى كتابة التفاصيل والخطوات الفنية هنا..."_s,
                                  u"Detailed description of the issue..."_s};
const Bilingual kSheetAttach{u"إرفاق لقطة شاشة / ملف (اختياري)"_s,
                             u"Attach Screenshot / File (Optional)"_s};
const Bilingual kSheetSubmit{u"إرسال التذكرة"_s, u"SUBMIT TICKET"_s};
const Bilingual kSheetPickTitle{u"اختيار ملف"_s, u"Choose a file"_s};

// The first text of each entry is the value sent as the ticket's category and compared by the
// ticket filter; only the labels are translated. The constructor preselects "general", so that
// value has to stay in the list.
const std::vector<SupportChoice>& sheetCategories() {
  static const std::vector<SupportChoice> choices{
      {u"general"_s, {u"عام"_s, u"General"_s}},
      {u"billing"_s, {u"الفواتير والمالية"_s, u"Billing & POS"_s}},
      {u"emr"_s, {u"السجلات الطبية"_s, u"EMR Systems"_s}},
      {u"technical"_s, {u"مشكلة تقنية"_s, u"System Bug"_s}},
  };
  return choices;
}

// As with the categories, the values are what is sent, and the preselected "medium" has to remain
// among them.
const std::vector<SupportChoice>& sheetPriorities() {
  static const std::vector<SupportChoice> choices{
      {u"low"_s, {u"منخفض"_s, u"Low"_s}},
      {u"medium"_s, {u"متوسط"_s, u"Medium"_s}},
      {u"high"_s, {u"مرتفع"_s, u"High"_s}},
      {u"urgent"_s, {u"عاجل"_s, u"Urgent"_s}},
  };
  return choices;
}

QComboBox* sheetCombo(const QString& name, const std::vector<SupportChoice>& choices,
                      const QString& initial, bool arabic, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (const SupportChoice& c : choices) combo->addItem(c.label.pick(arabic), c.value);
  // The initial choice is found by its value, not its label: "medium" is at index 1 of the
  // priorities in either language. A value that is not in the list gives -1, which leaves the box
  // without a selection.
  combo->setCurrentIndex(combo->findData(initial));
  return combo;
}

QWidget* sheetLabelled(const QString& label, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label, box);
  caption->setFont(interfaceFont(12, QFont::DemiBold));
  column->addWidget(caption);
  // Adding the field to this layout makes box its parent, whatever parent it was created with.
  column->addWidget(field);
  return box;
}

}  // namespace

// Entries are lower case and have no dot, because pickAttachment puts "*." before them for the
// dialog and compares them with a lower-cased suffix.
const QStringList& NewTicketSheet::allowedExtensions() {
  static const QStringList extensions{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"mp4"_s, u"mkv"_s};
  return extensions;
}

NewTicketSheet::NewTicketSheet(SupportNotifier& notifier, bool arabic, QWidget* parent)
    : SheetCard(arabic, parent), notifier_(&notifier) {
  setObjectName(u"newTicketSheet"_s);
  QVBoxLayout* column =
      buildCard({u"support_agent"_s, support_colours::blue, kSheetTitle.pick(arabic), {}});
  column->setSpacing(14);

  subject_ = new QLineEdit(this);
  subject_->setObjectName(u"ticketSubjectField"_s);
  subject_->setPlaceholderText(kSheetSubject.pick(arabic));
  column->addWidget(subject_);

  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  category_ = sheetCombo(u"ticketCategoryField"_s, sheetCategories(), u"general"_s, arabic, this);
  priority_ = sheetCombo(u"ticketPriorityField"_s, sheetPriorities(), u"medium"_s, arabic, this);
  pair->addWidget(sheetLabelled(kSheetCategory.pick(arabic), category_, this), 1);
  pair->addWidget(sheetLabelled(kSheetPriority.pick(arabic), priority_, this), 1);
  column->addLayout(pair);

  description_ = new QPlainTextEdit(this);
  description_->setObjectName(u"ticketDescriptionField"_s);
  description_->setPlaceholderText(kSheetDescription.pick(arabic));
  // Room for five lines of the sheet's font plus 28 pixels: a line spacing of 16 gives 5 * 16 + 28
  // = 108.
  description_->setFixedHeight(5 * fontMetrics().lineSpacing() + 28);
  column->addWidget(description_);

  attach_ = new QPushButton(this);
  attach_->setObjectName(u"ticketAttachButton"_s);
  attach_->setCursor(Qt::PointingHandCursor);
  attach_->setMaximumWidth(420);
  connect(attach_, &QPushButton::clicked, this, [this] { pickAttachment(); });
  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(attach_);
  attachRow->addStretch(1);
  column->addLayout(attachRow);
  // Gives the button its first text, icon and style, so it has to come after attach_ is created.
  showAttachment();

  submit_ = new QPushButton(kSheetSubmit.pick(arabic), this);
  submit_->setObjectName(u"ticketSubmitButton"_s);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setFixedHeight(56);
  QFont font = interfaceFont(15, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  submit_->setFont(font);
  submit_->setStyleSheet(
      u"QPushButton { color: white; border: none; border-radius: 16px;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0088FE, stop:1 #16C60C); }"
      " QPushButton:disabled { color: rgba(255,255,255,0.6); }"_s);
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(submit_);

  connect(&notifier, &SupportNotifier::stateChanged, this,
          [this](const SupportState& state) { follow(state); });
  // The signal reports only later changes, so the present state is applied once by hand; the sheet
  // may open while a send is already running. This needs submit_ to exist.
  follow(notifier.state());
}

void NewTicketSheet::follow(const SupportState& state) {
  // isSending is shared with the thread's messages, so a message on its way disables this button
  // too.
  submit_->setEnabled(!state.isSending);
}

void NewTicketSheet::showAttachment() {
  const bool picked = attachment_.has_value();
  const QColor accent = picked ? support_colours::green : support_colours::blue;
  const QColor label = picked ? support_colours::green : currentTheme().colors.onSurface;
  const QColor border = picked ? support_colours::green : currentTheme().colors.outline;
  attach_->setIcon(materialIcon(u"attach_file", accent));
  const QString text = picked ? uploadFileName(*attachment_) : kSheetAttach.pick(isArabic());
  // The text is cut at 360 pixels, which leaves space for icon and padding within the button's
  // maximum width of 420. The tooltip carries the whole file name once one is picked.
  attach_->setText(attach_->fontMetrics().elidedText(text, Qt::ElideRight, 360));
  attach_->setToolTip(picked ? text : QString());
  attach_->setStyleSheet(
      u"QPushButton { color: %1; border: 1px solid %2; border-radius: 12px;"
      " padding: 8px 14px; background: transparent; }"_s.arg(label.name(), border.name()));
}

void NewTicketSheet::pickAttachment() {
  QStringList patterns;
  // The patterns are joined into one dialog filter whose brackets read "*.pdf *.png *.jpg *.jpeg
  // *.mp4 *.mkv".
  for (const QString& e : allowedExtensions()) patterns << u"*."_s + e;
  FilePickRequest request{kSheetPickTitle.pick(isArabic()),
                          {u"%1 (%2)"_s.arg(kSheetPickTitle.pick(isArabic()), patterns.join(u' '))},
                          {}};
  QPointer<NewTicketSheet> self(this);
  launch([self, request]() -> QCoro::Task<> {
    const std::optional<QString> path = co_await filePicker().pickFile(self, request);
    // A cancelled dialog leaves an earlier attachment in place.
    if (!self || !path) co_return;
    const QString suffix = path->section(u'.', -1).toLower();
    // The extension is checked again after the dialog. "scan.final.PDF" yields "pdf" and passes; a
    // path without a dot comes back whole from section, so a file named just "pdf" would match
    // without the first test.
    if (!path->contains(u'.') || !allowedExtensions().contains(suffix)) co_return;
    self->attachment_ = path;
    self->showAttachment();
  });
}

void NewTicketSheet::submit() {
  if (!notifier_ || subject_->text().isEmpty() || description_->toPlainText().isEmpty()) return;
  // The input is copied before the launch, so the coroutine sends what stood in the form at the
  // click, even if the sheet goes away meanwhile.
  const QString subject = subject_->text().trimmed();
  const QString body = description_->toPlainText().trimmed();
  // The item data is the untranslated value, so the server gets "billing" whichever language the
  // label is in.
  const QString category = category_->currentData().toString();
  const QString priority = priority_->currentData().toString();
  const std::optional<QString> attachment = attachment_;
  QPointer<NewTicketSheet> self(this);
  QPointer<SupportNotifier> notifier = notifier_;
  launch([self, notifier, subject, body, category, priority, attachment]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const bool created =
        co_await notifier->createTicket(subject, body, category, priority, attachment);
    // Closing the sheet does not stop the write; its result is just no longer shown here.
    if (!self || !self->stillShown()) co_return;
    // True covers a queued ticket as well as a posted one, so the sheet also closes offline. On
    // false, createTicket has already put the reason into errorMessage.
    if (created) {
      BottomSheet::dismissOf(self);
    } else if (notifier && notifier->state().errorMessage) {
      showErrorMessage(self, *notifier->state().errorMessage);
    }
  });
}

NewTicketSheet* openNewTicketSheet(QWidget* context, SupportNotifier* notifier) {
  if (!notifier) return nullptr;
  // The language is read once at opening and passed on, so the labels set in the constructor keep
  // it for as long as the sheet lives.
  auto* sheet = new NewTicketSheet(*notifier, LocaleNotifier::instance().isArabic());
  SheetOptions options;
  options.scrollControlled = true;
  options.transparent = true;
  options.topCornerRadius = 24;
  BottomSheet::open(context, sheet, options);
  return sheet;
}

}  // namespace hc
