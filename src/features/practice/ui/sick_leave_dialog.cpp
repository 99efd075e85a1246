/*
 * Builds the sick-leave sheet and carries one certificate from the form to the server, the printer
 * and, when asked, a chat. The rest days and the first day are the state behind the dates shown:
 * the step buttons, the chips and the date picker change them, and refresh() rewrites the labels
 * and chip marks from them. The reason and the addressee stay in their edit fields until
 * submitSickLeave() reads them. Submitting copies what it needs into a coroutine, so the work can
 * go on after the sheet closes, and the coroutine checks that the sheet is still there before
 * touching it.
 */
#include "features/practice/ui/sick_leave_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/print/a4_document_printer.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/practice/data/sick_leave_certificate.h"
#include "features/practice/state/open_consultations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Fixed accents that do not follow the theme. The green marks the icons, the checked chip and the
// absence window; the other two go to the action buttons.
const QColor kSickLeaveGreen(0x16, 0xA3, 0x4A);
const QColor kSickLeaveInk(0x0F, 0x17, 0x2A);
const QColor kSickLeaveWhatsApp(0x25, 0xD3, 0x66);

// Each pair holds the Arabic text first and the English second, and pick(arabic) chooses between
// them, so a swapped pair would show the wrong language.
struct SickLeaveTexts {
  Bilingual title{u"إصدار إجازة مرضية / تقرير راحة"_s, u"Issue Medical Sick Leave Certificate"_s};
  Bilingual patient{u"المريض:"_s, u"Patient:"_s};
  Bilingual duration{u"مدة الإجازة المرضية المطلوبة:"_s, u"Prescribed Rest Duration:"_s};
  Bilingual window{u"الجدول الزمني للغياب والراحة:"_s, u"Absence & Recovery Window:"_s};
  Bilingual editStart{u"تعديل البدء"_s, u"Edit Start"_s};
  Bilingual from{u"من:"_s, u"From:"_s};
  Bilingual to{u"إلى:"_s, u"To:"_s};
  Bilingual resume{u"تاريخ العودة للعمل:"_s, u"Resume Work Date:"_s};
  Bilingual presets{u"أزرار سريعة للمبررات السريرية المعتمدة:"_s,
                    u"1-Click Clinical Reason Presets:"_s};
  Bilingual reason{u"المبرر الطبي والتشخيص السريري *"_s,
                   u"Medical Diagnosis & Clinical Reason *"_s};
  Bilingual addressee{u"الجهة الموجه إليها التقرير (جهة العمل/المدرسة)"_s,
                      u"Directed To / Employer (Optional)"_s};
  Bilingual message{u"اعتماد وإرسال واتساب"_s, u"Seal & WhatsApp"_s};
  Bilingual print{u"طباعة التقرير A4"_s, u"Print A4 Sealed"_s};
  Bilingual fewer{u"إنقاص يوم"_s, u"One day less"_s};
  Bilingual more{u"زيادة يوم"_s, u"One day more"_s};
};

// Built on the first call and kept until the program ends, so the references held by the
// constructor and refresh() stay valid.
const SickLeaveTexts& sickLeaveTexts() {
  static const SickLeaveTexts texts;
  return texts;
}

// The sheet's form: as tall as its whole content when there is room, and
// scrolling inside the card when the window is shorter, so that the actions
// below it always stay in view.
class SickLeaveFormArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // A plain QScrollArea caps its size hint at a modest size whatever it holds, which would make
  // the form scroll even with room to spare. The frame is counted on both sides, so the viewport
  // gets the full size the form asks for.
  QSize sizeHint() const override {
    const QWidget* form = widget();
    if (!form) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return form->sizeHint() + QSize(frame, frame);
  }
};

QLabel* sickLeaveCaption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::Bold));
  return label;
}

// The theme colours are read when a chip is built, and the chip keeps them until its style is set
// again. %4 occurs twice and both places get the green. The preset chips append a second
// QPushButton rule to this text; coming later, its min-width replaces the 0px given here.
QString sickLeaveChipStyle() {
  const Theme& theme = currentTheme();
  return u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
         u" padding: 4px 12px; min-width: 0px; min-height: 28px; font-size: 13px;"
         u" font-weight: 600; }"
         u"QPushButton:checked { background: %4; color: white; border-color: %4; }"_s.arg(
             styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
             styleSheetColor(theme.colors.outline), styleSheetColor(kSickLeaveGreen));
}

}  // namespace

const Bilingual& SickLeaveDialog::reasonMissingText() {
  static const Bilingual text{u"يرجى كتابة التشخيص والمبرر الطبي للإجازة"_s,
                              u"Please provide clinical reason/justification."_s};
  return text;
}

QString SickLeaveDialog::issuedText(int restDays, bool arabic) {
  const QString days = QString::number(restDays);
  return arabic ? u"✅ تم اعتماد الإجازة المرضية ("_s + days + u" أيام) وتثبيتها بالختم الرقمي!"_s
                : u"✅ Sick leave certificate ("_s + days + u" days) approved & sealed!"_s;
}

// The base class settles the language from the "arabic" argument, with isArabicUi() as the
// default, and the captions set here are not picked again later. The label pointers have no
// initial value and refresh() writes through them, so that call has to stay after the last label
// is created.
SickLeaveDialog::SickLeaveDialog(const DialogArguments& arguments, QWidget* parent)
    : SheetCard(arguments.flag(u"arabic"_s, isArabicUi()), parent),
      visitId_(arguments.integer(u"visitId"_s)),
      patientName_(
          visitPatientName(arguments.integer(u"visitId"_s), arguments.text(u"patientName"_s))),
      start_(todayOnThisMachine()) {
  setObjectName(u"sickLeaveDialog"_s);
  const SickLeaveTexts& t = sickLeaveTexts();
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* card = buildCard({u"hotel"_s, kSickLeaveGreen, t.title.pick(arabic),
                                 t.patient.pick(arabic) + u' ' + patientName_});
  auto* formArea = new SickLeaveFormArea(this);
  formArea->setObjectName(u"sickLeaveForm"_s);
  formArea->setFrameShape(QFrame::NoFrame);
  // The form follows the viewport's width, so a long form needs the vertical bar alone and the
  // horizontal one can stay off.
  formArea->setWidgetResizable(true);
  formArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  formArea->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  // Without this and the same call on the form, each could paint its own background over the
  // card's.
  formArea->viewport()->setAutoFillBackground(false);
  auto* form = new QWidget(formArea);
  form->setAutoFillBackground(false);
  // The layout is installed on the form before it is filled. Widgets below are created with the
  // dialog as parent, but adding them here moves them under the form, which is what makes them
  // scroll with it.
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(card->spacing());

  // The rest days.
  auto* durationRow = new QHBoxLayout();
  durationRow->addWidget(sickLeaveCaption(this, t.duration.pick(arabic)), 1);
  // The step buttons show an icon without text, so the tooltip doubles as the accessible name for
  // screen readers.
  const auto stepper = [this](const QString& objectName, const QString& icon, const QString& tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, kSickLeaveGreen));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
  };
  QToolButton* fewer =
      stepper(u"sickLeaveMinus"_s, u"remove_circle_outline"_s, t.fewer.pick(arabic));
  // At the lower limit a click does nothing. setRestDays() would clamp the value anyway; the test
  // saves a needless refresh.
  connect(fewer, &QToolButton::clicked, this, [this] {
    if (restDays_ > kSickLeaveMinDays) setRestDays(restDays_ - 1);
  });
  durationRow->addWidget(fewer);
  days_ = new QLabel(this);
  days_->setObjectName(u"sickLeaveDays"_s);
  QFont mono = figuresFont(18, QFont::Bold);
  mono.setStyleHint(QFont::Monospace);
  days_->setFont(mono);
  // The minimum width keeps the step buttons from shifting when the number goes from 9 to 10.
  days_->setMinimumWidth(36);
  days_->setAlignment(Qt::AlignCenter);
  durationRow->addWidget(days_);
  QToolButton* more = stepper(u"sickLeavePlus"_s, u"add_circle_outline"_s, t.more.pick(arabic));
  connect(more, &QToolButton::clicked, this, [this] {
    if (restDays_ < kSickLeaveMaxDays) setRestDays(restDays_ + 1);
  });
  durationRow->addWidget(more);
  column->addLayout(durationRow);

  auto* chips = new QGridLayout();
  chips->setSpacing(8);
  int index = 0;
  for (const int days : sickLeaveDurationChips()) {
    auto* chip =
        new QPushButton(QString::number(days) + u' ' + sickLeaveDayUnit(days, arabic), this);
    chip->setObjectName(u"sickLeaveChip_"_s + QString::number(days));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(sickLeaveChipStyle());
    // The day count is captured by value, because the loop variable is gone by the time of a
    // click.
    connect(chip, &QPushButton::clicked, this, [this, days] { setRestDays(days); });
    // Five chips to a row: index 4 lands in row 0, column 4, and index 5 starts row 1 at column 0.
    chips->addWidget(chip, index / 5, index % 5);
    chips_.emplace_back(days, chip);
    ++index;
  }
  column->addLayout(chips);

  // The absence window.
  auto* window = new QFrame(this);
  window->setObjectName(u"sickLeaveWindow"_s);
  window->setStyleSheet(
      u"QFrame#sickLeaveWindow { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(withOpacity(kSickLeaveGreen, 0.06)),
                                       styleSheetColor(withOpacity(kSickLeaveGreen, 0.3))));
  auto* windowColumn = new QVBoxLayout(window);
  windowColumn->setContentsMargins(14, 10, 14, 12);
  windowColumn->setSpacing(8);
  auto* windowHead = new QHBoxLayout();
  windowHead->addWidget(sickLeaveCaption(window, t.window.pick(arabic)), 1);
  auto* edit = new QPushButton(t.editStart.pick(arabic), window);
  edit->setObjectName(u"sickLeaveEditStart"_s);
  edit->setIcon(materialIcon(u"edit_calendar", kSickLeaveGreen));
  edit->setFlat(true);
  edit->setCursor(Qt::PointingHandCursor);
  connect(edit, &QPushButton::clicked, this, &SickLeaveDialog::editStart);
  windowHead->addWidget(edit);
  windowColumn->addLayout(windowHead);
  const auto dateLabel = [window](const QString& objectName) {
    auto* label = new QLabel(window);
    label->setObjectName(objectName);
    label->setFont(interfaceFont(14, QFont::DemiBold));
    return label;
  };
  auto* range = new QHBoxLayout();
  from_ = dateLabel(u"sickLeaveFrom"_s);
  range->addWidget(from_);
  auto* arrow = new QLabel(window);
  // The arrow points from the first day to the last in reading direction, so Arabic gets the one
  // pointing left. The pixel ratio keeps the icon sharp on dense screens.
  arrow->setPixmap(materialIconPixmap(arabic ? u"arrow_back" : u"arrow_forward",
                                      theme.colors.subdued, 18, devicePixelRatioF()));
  range->addWidget(arrow);
  to_ = dateLabel(u"sickLeaveTo"_s);
  range->addWidget(to_);
  range->addStretch(1);
  windowColumn->addLayout(range);
  resume_ = dateLabel(u"sickLeaveResume"_s);
  resume_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kSickLeaveGreen)));
  windowColumn->addWidget(resume_);
  column->addWidget(window);

  // The reason presets, in one scrolling row.
  column->addWidget(sickLeaveCaption(this, t.presets.pick(arabic)));
  auto* presetArea = new QScrollArea(this);
  presetArea->setObjectName(u"sickLeavePresets"_s);
  presetArea->setFrameShape(QFrame::NoFrame);
  presetArea->setWidgetResizable(true);
  presetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A chip needs 28 + 2 * 4 + 2 * 1 = 38 pixels for its minimum height, padding and border, which
  // leaves 20 of the 58 for the horizontal scroll bar.
  presetArea->setFixedHeight(58);
  auto* presetRow = new QWidget(presetArea);
  auto* presetLayout = new QHBoxLayout(presetRow);
  presetLayout->setContentsMargins(0, 0, 0, 0);
  presetLayout->setSpacing(8);
  int presetIndex = 0;
  for (const SickLeaveReasonPreset& preset : sickLeaveReasonPresets()) {
    // A copy, since replace() edits in place. A single '&' in a button's text marks a shortcut key
    // and would not be drawn; "&&" shows one '&'.
    QString label = preset.label.pick(arabic);
    auto* chip = new QPushButton(label.replace(u'&', u"&&"_s), presetRow);
    chip->setObjectName(u"sickLeavePreset_"_s + QString::number(presetIndex++));
    chip->setCursor(Qt::PointingHandCursor);
    // The row scrolls: a chip keeps its whole label (a style sheet's own
    // minimum width wins over setMinimumWidth).
    const int labelWidth =
        QFontMetrics(interfaceFont(13, QFont::DemiBold)).horizontalAdvance(chip->text()) + 8;
    // The width is measured at the size and weight the chip style names, 13 and 600, plus 8 pixels
    // to spare: a label 180 pixels wide gets a min-width of 188px.
    chip->setStyleSheet(sickLeaveChipStyle() +
                        u"QPushButton { min-width: %1px; }"_s.arg(labelWidth));
    // reason_ is created further down. This works because the closure captures the dialog and
    // reads the pointer at the click, not now. The click replaces whatever was typed.
    connect(chip, &QPushButton::clicked, this,
            [this, text = preset.text.pick(arabic)] { reason_->setPlainText(text); });
    presetLayout->addWidget(chip);
  }
  presetLayout->addStretch(1);
  presetArea->setWidget(presetRow);
  column->addWidget(presetArea);

  // The reason opens empty: the doctor states it.
  reason_ = new QPlainTextEdit(this);
  reason_->setObjectName(u"sickLeaveReason"_s);
  reason_->setFixedHeight(96);
  column->addWidget(sickLeaveCaption(this, t.reason.pick(arabic)));
  column->addWidget(reason_);
  // Prefilled in both languages. submitSickLeave() passes on the field's text as it stands,
  // neither trimmed nor checked for being empty.
  addressee_ = new QLineEdit(u"لمن يهمه الأمر / To Whom It May Concern"_s, this);
  addressee_->setObjectName(u"sickLeaveAddressee"_s);
  addressee_->setMinimumHeight(44);
  column->addWidget(sickLeaveCaption(this, t.addressee.pick(arabic)));
  column->addWidget(addressee_);
  formArea->setWidget(form);
  // The actions are added to the card and not to the form, so the stretch lets the form take the
  // spare height and give it up first.
  card->addWidget(formArea, 1);

  auto* actions = new QHBoxLayout();
  actions->setSpacing(12);
  message_ =
      new SheetActionButton(u"chat"_s, t.message.pick(arabic), kSickLeaveWhatsApp, Qt::white, this);
  message_->setObjectName(u"sickLeaveMessageButton"_s);
  // Both buttons run the same submission; the flag decides whether the chat opens before printing.
  connect(message_, &QPushButton::clicked, this, [this] { submitSickLeave(true); });
  actions->addWidget(message_, 1);
  print_ = new SheetActionButton(u"print"_s, t.print.pick(arabic), kSickLeaveInk, Qt::white, this);
  print_->setObjectName(u"sickLeavePrintButton"_s);
  connect(print_, &QPushButton::clicked, this, [this] { submitSickLeave(false); });
  actions->addWidget(print_, 1);
  card->addLayout(actions);

  refresh();
}

// For a whole height of 900 in a window of 700 the result is 700. In a window of 300 with a
// minimum hint of 400 it is 400, so the card does not shrink below its own minimum.
int SickLeaveDialog::heightForWidth(int width) const {
  // The whole form where the window has room; else the window's height, and
  // the form scrolls inside the card.
  const int whole = SheetCard::heightForWidth(width);
  const QWidget* top = window();
  // A sheet that is its own window has no outer height to fit into, and limiting it by its own
  // current height would stop it from growing.
  if (top == this) return whole;
  return std::min(whole, std::max(top->height(), minimumSizeHint().height()));
}

// Every later change of the day count passes through here, so restDays_ stays within the limits: 0
// becomes 1 and 120 becomes 90.
void SickLeaveDialog::setRestDays(int days) {
  restDays_ = std::clamp(days, kSickLeaveMinDays, kSickLeaveMaxDays);
  refresh();
}

// Has to run after each change of restDays_ or start_, because the labels keep no link to them. It
// changes neither field, so an extra call does no harm.
void SickLeaveDialog::refresh() {
  const SickLeaveTexts& t = sickLeaveTexts();
  const bool arabic = isArabic();
  // A date reads left to right inside the Arabic line too.
  const auto day = [arabic](QDate date) {
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them the parts of the
    // date could be reordered in a right-to-left line.
    const QString text = date.toString(u"yyyy-MM-dd"_s);
    return arabic ? u"\u2066"_s + text + u"\u2069"_s : text;
  };
  days_->setText(QString::number(restDays_));
  // Clicking a checkable chip toggles it, so a click on the chip already chosen would leave it
  // unmarked; this loop marks it again. A count without a chip leaves them all unmarked.
  // setChecked() does not emit clicked, so this does not call setRestDays() again.
  for (const auto& [days, chip] : chips_) chip->setChecked(days == restDays_);
  from_->setText(t.from.pick(arabic) + u' ' + day(start_));
  to_->setText(t.to.pick(arabic) + u' ' + day(sickLeaveEndDate(start_, restDays_)));
  resume_->setText(t.resume.pick(arabic) + u' ' + day(sickLeaveResumeDate(start_, restDays_)));
}

void SickLeaveDialog::editStart() {
  launch([self = QPointer<SickLeaveDialog>(this)]() -> QCoro::Task<> {
    const QDate today = todayOnThisMachine();
    const QDate initial = self->start_;
    // The limits count from today and not from the current first day, so repeated edits cannot
    // drift further out. On 20 March they are 6 March and 19 April.
    const std::optional<QDate> picked =
        co_await pickDate(self, initial, today.addDays(-14), today.addDays(30));
    // The sheet may have been destroyed while the picker was open, so the pointer is tested before
    // use. Without a picked date the first day stays as it was.
    if (!self || !picked) co_return;
    // The day count is kept, so the last day and the return date move along with the first day.
    self->start_ = *picked;
    self->refresh();
  });
}

void SickLeaveDialog::submitSickLeave(bool composeMessage) {
  // The buttons are not the only way in, since this method is public; the flag also stops a second
  // certificate from a direct call.
  if (submitting_) return;
  const bool arabic = isArabic();
  // Trimming makes a reason of spaces and line breaks count as blank, and the trimmed text is what
  // the certificate gets.
  const QString reason = reason_->toPlainText().trimmed();
  if (reason.isEmpty()) {
    showErrorMessage(this, reasonMissingText().pick(arabic));
    return;
  }
  // Set before the coroutine starts, so no second submission can slip in while the first waits for
  // the server.
  setSubmitting(true);
  playHaptic(HapticKind::mediumImpact);
  // The values and the request body are fixed at this moment. The form stays editable while the
  // request runs, and later edits must not make the patient message differ from the certificate
  // issued.
  launch([self = QPointer<SickLeaveDialog>(this), composeMessage, arabic, reason,
          visitId = visitId_, restDays = restDays_, start = start_, patientName = patientName_,
          body = sickLeaveRequestBody(restDays_, start_, reason,
                                      addressee_->text())]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      const auto client = serviceLocator().get<ApiClient>();
      // Comes first because the chat message and the printout both need the link. If it throws,
      // neither of them happens.
      const QString printLink = co_await issueSickLeaveCertificate(*client, visitId, body);
      if (composeMessage) {
        const QString message =
            sickLeavePatientMessage(patientName, reason, restDays, start, printLink);
        co_await openWhatsAppChat(QString(), message);
      }
      co_await printA4Document(printLink);
      // The certificate is on the visit now, whether or not the sheet is still up.
      openConsultations().requestReload(visitId);
      if (self && self->stillShown()) {
        Q_EMIT self->submissionFinished(true);
        // Fetched before closing, because the confirmation has to appear on something that
        // outlives the sheet. The guarded pointer covers a window that goes away with it.
        const QPointer<QWidget> window = self->window();
        BottomSheet::closeWith(self);
        if (window) showSuccessMessage(window, issuedText(restDays, arabic), kMessageDuration);
      }
    } catch (...) {
      // Kept for the code below, so that the buttons are released before the error is shown.
      failure = std::current_exception();
    }
    // After a success the sheet is normally closed and the coroutine ends here. A failure that
    // arrives after closing ends here too, without a message.
    if (!self || !self->stillShown()) co_return;
    self->setSubmitting(false);
    if (failure) {
      Q_EMIT self->submissionFinished(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
    }
  });
}

// The print button carries the busy state whichever button was pressed; the message button is just
// disabled.
void SickLeaveDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  message_->setEnabled(!submitting);
  print_->setBusy(submitting);
}

}  // namespace hc
