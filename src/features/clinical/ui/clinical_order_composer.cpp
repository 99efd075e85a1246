/*
 * Builds the order sheet for one kind of order and turns what is typed and picked in it into a
 * ClinicalOrderComposerState. Typing in the search field starts a numbered catalogue search, whose
 * answer fills a floating list; a pick from it goes through applyCatalogPick(), which stores the
 * item in choices_ and prefills fields. choices_ holds what is not free text, while the text stays
 * in the widgets until state() joins the two. The commit button runs validateForm() and then emits
 * commitRequested; the listener reports back through setSubmitting() and setCommitBlocked(), and
 * both end in refreshCommit(), which derives the button's look from the current state.
 */
#include "features/clinical/ui/clinical_order_composer.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/state/clinical_order_payloads.h"
#include "features/clinical/ui/catalog_option_tile.h"
#include "features/clinical/ui/clinical_order_commit.h"
#include "features/clinical/ui/order_composer_parts.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

using namespace order_composer;

constexpr int kComposerCardRadius = 24;
constexpr int kComposerPadding = 20;

// The line is drawn as a background colour on a fixed height of 1 pixel, and sizeHint() counts two
// of these dividers.
QFrame* composerDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(u"QFrame { background: %1; border: none; }"_s.arg(
      currentTheme().colors.faintOutline.name(QColor::HexArgb)));
  return line;
}

QPlainTextEdit* composerTextArea(const QString& name, int lines, QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  area->setObjectName(name);
  area->setTabChangesFocus(true);
  // The 22 pixels are room for the frame and margins around the text: 2 lines at a spacing of 17
  // give 2 * 17 + 22 = 56.
  area->setFixedHeight(lines * area->fontMetrics().lineSpacing() + 22);
  return area;
}

QLineEdit* composerLine(const QString& name, QWidget* parent, const QString& initial = {}) {
  auto* line = new QLineEdit(initial, parent);
  line->setObjectName(name);
  line->setMinimumHeight(40);
  return line;
}

// The widgets of `layout` that take focus by Tab, in the order they are laid out.
void collectComposerFocusOrder(QLayout* layout, QList<QWidget*>& order) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      // TabFocus is one bit of the policy, so StrongFocus and WheelFocus match too, while
      // ClickFocus and NoFocus do not.
      if (widget->focusPolicy() & Qt::TabFocus) order << widget;
      // A container such as a labelled field is entered through its own layout, right after the
      // container itself, which keeps the order that of the screen.
      if (widget->layout()) collectComposerFocusOrder(widget->layout(), order);
    } else if (QLayout* inner = item->layout()) {
      collectComposerFocusOrder(inner, order);
    }
  }
}

}  // namespace

// Kinds are tried one after the other, and one that matches none gets the general title and icon,
// so a caller always has something to show. The primary colour is read from the theme at the time
// of the call; a later theme change does not reach a design already returned.
OrderKindDesign orderKindDesign(const QString& kind) {
  const QColor common = currentTheme().colors.primary;
  if (isOrderKind(kind, order_kinds::prescription)) {
    return {{u"تحرير روشتة إلكترونية (E-Prescription)"_s, u"Digital Prescription (E-Rx)"_s},
            u"medication"_s,
            common};
  }
  if (isOrderKind(kind, order_kinds::lab)) {
    return {{u"طلب فحوصات مخبرية (LIS Order)"_s, u"Laboratory Diagnostic Order"_s},
            u"science"_s,
            kLabAccent};
  }
  if (isOrderKind(kind, order_kinds::radiology)) {
    return {{u"طلب أشعة وتصوير طبي (PACS)"_s, u"Radiology & Imaging Study"_s},
            u"scanner"_s,
            kRadiologyAccent};
  }
  if (isOrderKind(kind, order_kinds::procedure)) {
    return {{u"توثيق إجراء / جراحة عيادية"_s, u"Treatment Procedure / Surgery"_s},
            u"healing"_s,
            kProcedureAccent};
  }
  if (isOrderKind(kind, order_kinds::device)) {
    return {{u"طلب دعامة / جهاز مساعد"_s, u"Orthopedic Device / Brace"_s},
            u"accessible_forward"_s,
            common};
  }
  return {{u"إصدار أمر سريري"_s, u"Issue Clinical Order"_s}, u"add_circle"_s, common};
}

// Each entry pairs the label to show with the code that stands for it. The list is built on the
// first call and lives until the program ends, so the returned reference stays valid.
const std::vector<std::pair<Bilingual, QString>>& ClinicalOrderComposer::routeChoices() {
  static const std::vector<std::pair<Bilingual, QString>> choices{
      {{u"فموي (PO)"_s, u"Oral (PO)"_s}, u"oral"_s},
      {{u"وريدي (IV)"_s, u"Intravenous (IV)"_s}, u"iv"_s},
      {{u"عضلي (IM)"_s, u"Intramuscular (IM)"_s}, u"im"_s},
      {{u"تحت الجلد (SC)"_s, u"Subcutaneous (SC)"_s}, u"sc"_s},
      {{u"موضعي"_s, u"Topical"_s}, u"topical"_s},
      {{u"استنشاق"_s, u"Inhalation"_s}, u"inhalation"_s},
      {{u"قطرة عين"_s, u"Ophthalmic"_s}, u"ophthalmic"_s},
      {{u"تحت اللسان (SL)"_s, u"Sublingual (SL)"_s}, u"sublingual"_s},
  };
  return choices;
}

// Built once and paired like routeChoices(); "any" comes first.
const std::vector<std::pair<Bilingual, QString>>& ClinicalOrderComposer::mealTimingChoices() {
  static const std::vector<std::pair<Bilingual, QString>> choices{
      {{u"في أي وقت"_s, u"Anytime"_s}, u"any"_s},
      {{u"بعد الأكل (PC)"_s, u"After meals (PC)"_s}, u"after_meals"_s},
      {{u"قبل الأكل بـ 30 دقيقة (AC)"_s, u"30 min before meals (AC)"_s}, u"before_meals"_s},
      {{u"أثناء الطعام"_s, u"With meals"_s}, u"with_meals"_s},
      {{u"قبل النوم (HS)"_s, u"At bedtime (HS)"_s}, u"bedtime"_s},
      {{u"على معدة فارغة"_s, u"On an empty stomach"_s}, u"empty_stomach"_s},
  };
  return choices;
}

// The order of construction matters: design_ is taken from `kind` before the body moves that
// string into choices_, the fields exist before the sections that place them, and the focus chain
// comes last, when the form's layout is complete.
ClinicalOrderComposer::ClinicalOrderComposer(Dependencies deps, QString kind, qint64 appointmentId,
                                             bool arabic, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), design_(orderKindDesign(kind)) {
  setObjectName(u"clinicalOrderComposer"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  // `kind` is empty or unspecified after this move, so the code below reads choices_.kind.
  choices_.kind = std::move(kind);
  choices_.appointmentId = appointmentId;
  choices_.arabic = arabic;
  const Theme& theme = currentTheme();

  // The eleven fields, each the sheet's own; the kind's section shows some.
  dose_ = composerLine(u"composerDose"_s, this);
  frequency_ = composerLine(u"composerFrequency"_s, this);
  duration_ = composerLine(u"composerDuration"_s, this);
  // Quantity starts at 1 and refills at 0, so an untouched form already carries numbers there;
  // hospital days below start at 0 as well.
  quantity_ = composerLine(u"composerQuantity"_s, this, u"1"_s);
  refills_ = composerLine(u"composerRefills"_s, this, u"0"_s);
  prnCondition_ = composerLine(u"composerPrnCondition"_s, this);
  notes_ = composerTextArea(u"composerNotes"_s, 2, this);
  procedureFee_ = composerLine(u"composerProcedureFee"_s, this);
  preOpPreparations_ = composerTextArea(u"composerPreOp"_s, 2, this);
  recoveryProtocol_ = composerTextArea(u"composerRecovery"_s, 2, this);
  hospitalDays_ = composerLine(u"composerHospitalDays"_s, this, u"0"_s);
  // A child that no layout places would show up in the composer's top left corner, so all fields
  // start hidden. Those that stay hidden still exist, which lets state() and applyCatalogPick()
  // use them without null checks.
  for (QWidget* field :
       {static_cast<QWidget*>(dose_), static_cast<QWidget*>(frequency_),
        static_cast<QWidget*>(duration_), static_cast<QWidget*>(quantity_),
        static_cast<QWidget*>(refills_), static_cast<QWidget*>(prnCondition_),
        static_cast<QWidget*>(notes_), static_cast<QWidget*>(procedureFee_),
        static_cast<QWidget*>(preOpPreparations_), static_cast<QWidget*>(recoveryProtocol_),
        static_cast<QWidget*>(hospitalDays_)}) {
    field->hide();
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Grab handle and header.
  header_ = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(kComposerPadding, 10, 12, 10);
  headerColumn->setSpacing(8);
  auto* handle = new QFrame(header_);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(u"QFrame { background: %1; border-radius: 2px; }"_s.arg(
      theme.colors.outline.name(QColor::HexArgb)));
  headerColumn->addWidget(handle, 0, Qt::AlignHCenter);
  auto* headerRow = new QHBoxLayout();
  headerRow->setSpacing(12);
  auto* icon = new QLabel(header_);
  icon->setObjectName(u"composerKindIcon"_s);
  icon->setFixedSize(42, 42);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(design_.accent, 0.12).name(QColor::HexArgb)));
  icon->setPixmap(materialIconPixmap(design_.icon, design_.accent, 24, devicePixelRatioF()));
  headerRow->addWidget(icon);
  auto* title = new ElidedLabel(design_.title.pick(arabic), header_);
  title->setObjectName(u"composerTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  headerRow->addWidget(title, 1);
  auto* closeButton = new QToolButton(header_);
  closeButton->setObjectName(u"composerClose"_s);
  closeButton->setAutoRaise(true);
  closeButton->setToolTip(texts::close.pick(arabic));
  closeButton->setIcon(materialIcon(u"close", theme.colors.subdued));
  closeButton->setIconSize(QSize(22, 22));
  connect(closeButton, &QToolButton::clicked, this, [this] {
    // Outside a bottom sheet there is nothing to dismiss, and the button then does nothing.
    if (BottomSheet::of(this)) BottomSheet::dismissOf(this);
  });
  headerRow->addWidget(closeButton);
  headerColumn->addLayout(headerRow);
  column->addWidget(header_);
  column->addWidget(composerDivider(this));

  // The scrolling form.
  body_ = new QScrollArea(this);
  body_->setObjectName(u"composerBody"_s);
  body_->setWidgetResizable(true);
  body_->setFrameShape(QFrame::NoFrame);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* form = new QWidget(body_);
  form->setObjectName(u"composerForm"_s);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(kComposerPadding, 16, kComposerPadding, 16);
  formColumn->setSpacing(12);
  // The search field and the selection line come first for each kind; only the section below them
  // differs.
  buildSearch(formColumn);
  buildSelectionLine(formColumn);
  const QString& kindText = choices_.kind;
  if (isOrderKind(kindText, order_kinds::prescription)) {
    buildPrescriptionSection(formColumn);
  } else if (isOrderKind(kindText, order_kinds::lab) ||
             isOrderKind(kindText, order_kinds::radiology)) {
    buildUrgencySection(formColumn);
  } else if (isOrderKind(kindText, order_kinds::procedure)) {
    buildProcedureSection(formColumn);
  } else {
    // Device orders come here, and so does a kind that none of the tests above recognised.
    buildDeviceSection(formColumn);
  }
  formColumn->addStretch(1);
  body_->setWidget(form);
  column->addWidget(body_, 1);
  // The option list is a child of the composer and not of the scrolled form, so it has to be moved
  // after the search field on each scroll step.
  connect(body_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeOptions(); });

  // The commit button.
  column->addWidget(composerDivider(this));
  footer_ = new QWidget(this);
  auto* footerColumn = new QVBoxLayout(footer_);
  footerColumn->setContentsMargins(kComposerPadding, 12, kComposerPadding, 16);
  footerColumn->setSpacing(8);
  // This label's text doubles as the blocked flag: empty means that the commit is free.
  // refreshCommit() and commitOrder() both test it.
  commitBlocked_ = new QLabel(footer_);
  commitBlocked_->setObjectName(u"composerCommitBlocked"_s);
  commitBlocked_->setWordWrap(true);
  commitBlocked_->setAlignment(Qt::AlignCenter);
  commitBlocked_->setFont(interfaceFont(12, QFont::DemiBold));
  setTextColor(commitBlocked_, theme.colors.error);
  commitBlocked_->hide();
  footerColumn->addWidget(commitBlocked_);
  auto* footerRow = new QHBoxLayout();
  footerColumn->addLayout(footerRow);
  commit_ = new QPushButton(footer_);
  commit_->setObjectName(u"composerCommit"_s);
  // In a dialog, an auto-default button could be pressed by Enter in a text field and send the
  // order unasked.
  commit_->setAutoDefault(false);
  commit_->setFixedHeight(54);
  commit_->setCursor(Qt::PointingHandCursor);
  commit_->setIconSize(QSize(22, 22));
  // A layout on the button itself keeps the spinner centred at whatever width the button gets.
  auto* spinnerRow = new QHBoxLayout(commit_);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  commitSpinner_ = new ProgressSpinner(Qt::white, 22, commit_);
  commitSpinner_->hide();
  spinnerRow->addWidget(commitSpinner_, 0, Qt::AlignCenter);
  connect(commit_, &QPushButton::clicked, this, [this] { commitOrder(); });
  footerRow->addWidget(commit_);
  column->addWidget(footer_);

  // The options float over the form, under the search field.
  optionList_ = new QListWidget(this);
  optionList_->setObjectName(u"composerOptions"_s);
  optionList_->setFocusPolicy(Qt::NoFocus);
  optionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  optionList_->setStyleSheet(
      u"QListWidget { background: %1; border: none; border-radius: 8px; }"
      " QListWidget::item { border-bottom: 1px solid %2; padding: 0px; }"
      " QListWidget::item:selected { background: %3; }"_s.arg(
          theme.colors.surface.name(), theme.colors.faintOutline.name(QColor::HexArgb),
          withOpacity(design_.accent, 0.12).name(QColor::HexArgb)));
  auto* shadow = new QGraphicsDropShadowEffect(optionList_);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(theme.colors.shadow);
  optionList_->setGraphicsEffect(shadow);
  optionList_->hide();
  connect(optionList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { pickOption(optionList_->row(item)); });

  // Tab follows the form from the search field down, then the commit and
  // close buttons (the fields were made before the layout that shows them).
  QList<QWidget*> focusOrder;
  collectComposerFocusOrder(form->layout(), focusOrder);
  focusOrder << commit_ << closeButton;
  // setTabOrder() links two widgets at a time, so A, B, C needs the pairs (A, B) and (B, C). The
  // test `i + 1 < size` ends the loop at the last pair.
  for (qsizetype i = 0; i + 1 < focusOrder.size(); ++i) {
    setTabOrder(focusOrder[i], focusOrder[i + 1]);
  }
  // Gives the button its first text, icon and colour, which nothing above has set.
  refreshCommit();
}

ClinicalOrderComposer::~ClinicalOrderComposer() = default;

// Sets up the field that drives the catalogue search and registers it with validateForm(), which
// treats it differently from the other checked fields: a pick counts there, not the text.
void ClinicalOrderComposer::buildSearch(QVBoxLayout* column) {
  QWidget* form = column->parentWidget();
  search_ = new QLineEdit(form);
  search_->setObjectName(u"composerSearch"_s);
  search_->setMinimumHeight(44);
  search_->setPlaceholderText(texts::searchHint.pick(choices_.arabic));
  search_->addAction(materialIcon(u"search", design_.accent), QLineEdit::LeadingPosition);
  QFont bold = search_->font();
  bold.setBold(true);
  search_->setFont(bold);
  // Sends the field's key presses through eventFilter() first, so that arrows, Enter and Escape
  // can steer the option list.
  search_->installEventFilter(this);
  // textEdited fires for the user's typing but not for setText(), so the name that
  // applyCatalogPick() writes here starts no new search. Raising the generation with each edit
  // makes the answers to earlier texts stale.
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { fireAndForget(runSearch(++searchGeneration_, text)); });
  column->addWidget(labelled(texts::searchLabel.pick(choices_.arabic), search_, &searchError_));
  // labelled() has filled in searchError_ by now, so this line must come after it.
  checked_.push_back({search_, searchError_});
}

// The line that confirms the picked item. It stays hidden until refreshSelectionLine() finds a
// pick, and takes its tint from the kind's accent.
void ClinicalOrderComposer::buildSelectionLine(QVBoxLayout* column) {
  QWidget* form = column->parentWidget();
  selection_ = new QFrame(form);
  selection_->setObjectName(u"composerSelection"_s);
  selection_->setStyleSheet(
      u"QFrame#composerSelection { background: %1; border: 1px solid %2;"
      " border-radius: 10px; }"_s.arg(withOpacity(design_.accent, 0.08).name(QColor::HexArgb),
                                      withOpacity(design_.accent, 0.3).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(selection_);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  auto* check = new QLabel(selection_);
  check->setPixmap(materialIconPixmap(u"check_circle", design_.accent, 20, devicePixelRatioF()));
  row->addWidget(check);
  selectionText_ = new ElidedLabel({}, selection_);
  selectionText_->setObjectName(u"composerSelectionText"_s);
  selectionText_->setFont(interfaceFont(14, QFont::DemiBold));
  row->addWidget(selectionText_, 1);
  selection_->hide();
  column->addWidget(selection_);
}

// A stat order overrides the kind's accent with red.
QColor ClinicalOrderComposer::commitColor() const {
  return choices_.stat ? kStatRed : design_.accent;
}

// Recomputes the button from choices_ and the blocked label, so it must run after either has
// changed. While an order is being sent, the text and icon make way for the spinner.
void ClinicalOrderComposer::refreshCommit() {
  const QColor fill = commitColor();
  commit_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 14px;"
      " font-weight: bold; font-size: 15px; } QPushButton:disabled { background: %2; }"_s.arg(
          fill.name(), withOpacity(fill, 0.6).name(QColor::HexArgb)));
  // Two independent reasons can disable the button, and it comes back only when both are gone. If
  // sending ends while the record is still waiting, the button stays disabled.
  commit_->setEnabled(!choices_.submitting && commitBlocked_->text().isEmpty());
  commitSpinner_->setVisible(choices_.submitting);
  if (choices_.submitting) {
    commit_->setText(QString());
    commit_->setIcon(QIcon());
  } else {
    commit_->setText(texts::commit.pick(choices_.arabic));
    commit_->setIcon(materialIcon(u"task_alt", Qt::white));
  }
}

void ClinicalOrderComposer::setSubmitting(bool submitting) {
  choices_.submitting = submitting;
  refreshCommit();
}

// The text has to be set before refreshCommit(), which reads it to decide whether the button is
// enabled. The hint can change the footer's height, hence the relayout.
void ClinicalOrderComposer::setCommitBlocked(const QString& hint) {
  commitBlocked_->setText(hint);
  commitBlocked_->setVisible(!hint.isEmpty());
  refreshCommit();
  relayout();
}

QString ClinicalOrderComposer::commitBlockedHint() const {
  return commitBlocked_->text();
}

// Lets validateForm() read one-line and multi-line fields alike. A widget of another type, or
// null, gives an empty string, which a required field then reports as missing.
QString ClinicalOrderComposer::text(const QWidget* field) const {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) return area->toPlainText();
  return {};
}

// The counterpart of text(); a widget of another type is left alone.
void ClinicalOrderComposer::setText(QWidget* field, const QString& value) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->setText(value);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
    area->setPlainText(value);
  }
}

// Returns a snapshot: choices_ is copied and the texts are read from the widgets as typed,
// untrimmed. Fields that the kind does not show are included with whatever they hold.
ClinicalOrderComposerState ClinicalOrderComposer::state() const {
  ClinicalOrderComposerState form = choices_;
  form.dose = dose_->text();
  form.frequency = frequency_->text();
  form.duration = duration_->text();
  form.quantity = quantity_->text();
  form.refills = refills_->text();
  form.prnCondition = prnCondition_->text();
  form.notes = notes_->toPlainText();
  form.procedureFee = procedureFee_->text();
  form.preOpPreparations = preOpPreparations_->toPlainText();
  form.recoveryProtocol = recoveryProtocol_->toPlainText();
  form.hospitalDays = hospitalDays_->text();
  return form;
}

// Goes through all the checks without stopping at the first failure, so the user sees every
// message at once. Messages of fields that now pass are cleared on the way.
bool ClinicalOrderComposer::validateForm() {
  bool passes = true;
  for (const CheckedField& field : checked_) {
    QString message;
    if (field.edit == search_) {
      // Typed text alone is not enough: with "Amox" in the field and nothing picked there is no
      // selectedItemId, and the order is refused. A procedure is exempt and may go out without a
      // catalogue item.
      if (!choices_.selectedItemId && !isOrderKind(choices_.kind, order_kinds::procedure)) {
        message = texts::searchRequired.pick(choices_.arabic);
      }
    } else if (text(field.edit).trimmed().isEmpty()) {
      message = texts::fieldRequired.pick(choices_.arabic);
    }
    field.error->setText(message);
    field.error->setVisible(!message.isEmpty());
    passes = passes && message.isEmpty();
  }
  // Typed numbers are refused, never replaced by made-up ones.
  const ComposerNumberRefusals refusals = composerNumberRefusals(state());
  const std::pair<QLineEdit*, const std::optional<Bilingual>*> numbers[] = {
      {quantity_, &refusals.quantity},
      {refills_, &refusals.refills},
      {procedureFee_, &refusals.procedureFee},
      {hospitalDays_, &refusals.hospitalDays}};
  for (const auto& [field, refusal] : numbers) {
    const auto found = numberErrors_.find(field);
    // Number fields that have no error label in this form are passed over, as there is nowhere to
    // show their message.
    if (found == numberErrors_.end()) continue;
    found->second->setText(*refusal ? (*refusal)->pick(choices_.arabic) : QString());
    found->second->setVisible(refusal->has_value());
  }
  passes = passes && !refusals.any();
  // Messages that appear or vanish change the form's height.
  relayout();
  return passes;
}

// Repeats the conditions of the disabled button, so a call that does not come from a click cannot
// send an order twice or past a block.
void ClinicalOrderComposer::commitOrder() {
  if (choices_.submitting || !commitBlocked_->text().isEmpty()) return;
  hideOptions();
  if (!validateForm()) return;
  // The listener gets a copy of the form, so edits made while the order is being sent do not alter
  // it.
  Q_EMIT commitRequested(state());
}

// --- catalogue search ----------------------------------------------------------

QCoro::Task<> ClinicalOrderComposer::runSearch(quint64 generation, QString text) {
  // What the search needs is copied into locals before the wait, because the composer may be
  // destroyed before the answer arrives.
  QPointer<ClinicalOrderComposer> self(this);
  ComposerCatalogSearch search = deps_.search;
  QString kind = choices_.kind;
  std::vector<Json> rows;
  bool answered = false;
  try {
    rows = co_await composerCatalogOptions(std::move(search), std::move(kind), std::move(text));
    // Tells an empty answer from a failed search: no rows found closes the list, while a failure
    // leaves it as it was.
    answered = true;
  } catch (...) {
    logWarning(u"[ClinicalOrderComposer] Catalogue search failed"_s, std::current_exception());
  }
  // Only the latest text's answer counts; the sheet may be gone by now.
  if (!self || generation != searchGeneration_) co_return;
  // A failure counts as answered too. When this equals searchGeneration_, no search for the
  // current text is outstanding.
  answeredGeneration_ = generation;
  if (answered) showOptions(std::move(rows));
}

// Replaces the options and their rows together. options_ and the list must keep the same order and
// length, since pickOption() uses a list row as an index into options_.
void ClinicalOrderComposer::showOptions(std::vector<Json> rows) {
  options_ = std::move(rows);
  optionList_->clear();
  for (const Json& row : options_) {
    auto* item = new QListWidgetItem(optionList_);
    QWidget* tile =
        buildCatalogOptionTile(row, design_.icon, design_.accent, choices_.arabic, optionList_);
    // A list row does not take its height from the widget set on it, so the height is given here,
    // with 1 pixel more for the line under the row: a tile of 52 makes a row of 53.
    item->setSizeHint(QSize(0, tile->sizeHint().height() + 1));
    optionList_->setItemWidget(item, tile);
  }
  if (options_.empty()) {
    optionList_->hide();
  } else {
    // Nothing is highlighted at first, so Enter picks a row only after an arrow key has chosen
    // one.
    optionList_->setCurrentRow(-1);
    placeOptions();
    optionList_->show();
    // Keeps the list above its sibling widgets, such as the form and the footer.
    optionList_->raise();
  }
  Q_EMIT optionsUpdated();
}

bool ClinicalOrderComposer::optionsShown() const {
  // Asks whether the list would show inside the composer, which holds even while the composer
  // itself is not on the screen; isVisible() would be false then.
  return optionList_->isVisibleTo(const_cast<ClinicalOrderComposer*>(this));
}

void ClinicalOrderComposer::hideOptions() {
  optionList_->hide();
}

// Puts the list 2 pixels below the search field, in the composer's coordinates. It is needed
// whenever the field moves, the size changes or the rows change.
void ClinicalOrderComposer::placeOptions() {
  if (!search_) return;
  const QPoint below = search_->mapTo(this, QPoint(0, search_->height() + 2));
  int width = search_->width();
  // A composer that is its own window has no surrounding window to limit the width, so the field's
  // width is used as it is.
  if (window() != this) {
    width = std::min(width, static_cast<int>(window()->width() * kOptionsWidthFactor));
  }
  int rowsHeight = 0;
  for (int i = 0; i < optionList_->count(); ++i) {
    rowsHeight += optionList_->item(i)->sizeHint().height();
  }
  // The list is as tall as its rows up to the maximum, beyond which it scrolls. Three rows of 53
  // ask for 3 * 53 + 4 = 163.
  const int height = std::min(kOptionsMaxHeight, rowsHeight + 4);
  // In a right-to-left layout the right edges are aligned. With the field at x 20 and 600 wide, a
  // list of 540 starts at 20 + 600 - 540 = 80, and both end at 620.
  const int x = isRightToLeft() ? below.x() + search_->width() - width : below.x();
  optionList_->setGeometry(x, below.y(), width, height);
}

void ClinicalOrderComposer::pickOption(int index) {
  // A list row can be -1 when there is no such item; that and an index past the end are ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= options_.size()) return;
  // A copy, so the row stays valid even if options_ is replaced while the pick is being applied.
  const Json row = options_[static_cast<std::size_t>(index)];
  applyCatalogPick(row);
}

// Takes over a catalogue row as the ordered item. The selection is stored before
// refreshSelectionLine() reads it, and medicationPicked goes out last, so its listeners find the
// form already filled.
void ClinicalOrderComposer::applyCatalogPick(const Json& row) {
  answeredGeneration_ = ++searchGeneration_;  // a search still out no longer fills the list
  hideOptions();
  const CatalogPick pick = catalogPickOf(row, choices_.kind, choices_.arabic);
  choices_.selectedItemId = pick.itemId;
  choices_.selectedItemName = pick.itemName;
  choices_.selectedItemDetail = pick.itemDetail;
  search_->setText(catalogPickFieldText(row, choices_.arabic));
  // Each value is optional. One that the row supplies replaces what was typed in that field; one
  // that it lacks leaves the field alone, so a row with a dose but no notes keeps the notes
  // already written.
  if (pick.dose) dose_->setText(*pick.dose);
  if (pick.notes) notes_->setPlainText(*pick.notes);
  if (pick.procedureFee) procedureFee_->setText(*pick.procedureFee);
  if (pick.preOpPreparations) preOpPreparations_->setPlainText(*pick.preOpPreparations);
  if (pick.recoveryProtocol) recoveryProtocol_->setPlainText(*pick.recoveryProtocol);
  if (pick.hospitalDays) hospitalDays_->setText(*pick.hospitalDays);
  // The pick settles the "nothing selected" error at once, without waiting for the next commit.
  searchError_->hide();
  refreshSelectionLine();
  if (pick.pharmacyLookupId) Q_EMIT medicationPicked(*pick.pharmacyLookupId);
}

void ClinicalOrderComposer::refreshSelectionLine() {
  // Either part is enough to show the line. Without both, the text is just the joining space, and
  // the line is hidden.
  const bool picked = choices_.selectedItemId || choices_.selectedItemName;
  selectionText_->setText(choices_.selectedItemName.value_or(QString()) + u' ' +
                          choices_.selectedItemDetail.value_or(QString()));
  selection_->setVisible(picked);
  relayout();
}

// --- sheet ---------------------------------------------------------------------

void ClinicalOrderComposer::relayout() {
  // Goes from the inside out: the form's size hint is marked as changed first, then the composer's
  // own, and at last the sizes cached by its layout. Otherwise the sheet could keep the height it
  // had before a message or section appeared.
  if (body_ && body_->widget()) body_->widget()->updateGeometry();
  updateGeometry();
  if (layout()) layout()->invalidate();
}

// Asks for the height that shows the whole form, so that scrolling starts only at the cap. Inside
// a window the width is at most 640: a window of 1000 gives 640, one of 500 gives 500. Standing
// alone, the composer asks for its present width, but at least 480.
QSize ClinicalOrderComposer::sizeHint() const {
  const bool inWindow = window() != this;
  const int width = inWindow ? std::min(window()->width(), 640) : std::max(this->width(), 480);
  const QWidget* form = body_->widget();
  // Wrapped labels make the form taller as it gets narrower, so the height is asked for at the
  // chosen width where the layout supports that.
  const int formHeight =
      form->hasHeightForWidth() ? form->heightForWidth(width) : form->sizeHint().height();
  // The 2 stands for the two dividers of 1 pixel each.
  int height = header_->sizeHint().height() + footer_->sizeHint().height() + formHeight + 2;
  if (inWindow) {
    height = std::min(height, static_cast<int>(window()->height() * kMaxHeightFactor));
  }
  return {width, height};
}

// Header and footer keep their full height, and 120 pixels remain for the scrolling form.
QSize ClinicalOrderComposer::minimumSizeHint() const {
  return {320, header_->sizeHint().height() + footer_->sizeHint().height() + 120};
}

void ClinicalOrderComposer::paintEvent(QPaintEvent* /*event*/) {
  // The sheet is transparent: the composer draws its own card, rounded at the top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QPainterPath card;
  // Runs clockwise from the bottom left. Each upper corner is a curve whose control point is the
  // corner itself, starting and ending 24 pixels away from it; the lower corners stay square.
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kComposerCardRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kComposerCardRadius, area.top()));
  card.lineTo(area.right() - kComposerCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kComposerCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

void ClinicalOrderComposer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The search field's place and width may have changed with the size; a hidden list is placed
  // when it is next shown.
  if (optionsShown()) placeOptions();
}

// A press that reaches the composer itself, and was not taken by one of its children, closes the
// option list.
void ClinicalOrderComposer::mousePressEvent(QMouseEvent* event) {
  hideOptions();
  QWidget::mousePressEvent(event);
}

// Steers the open list while the focus stays in the search field. Returning true keeps the key
// from the field; with the list closed, all keys pass through as usual.
bool ClinicalOrderComposer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress && optionsShown()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int count = optionList_->count();
    switch (key->key()) {
      case Qt::Key_Down:
        // The steps wrap around. With 3 rows, Down goes from 2 to 0 and from the unselected -1 to
        // 0, and Up goes from 0 or -1 to 2. `count` is not zero here, because showOptions() hides
        // an empty list.
        optionList_->setCurrentRow((optionList_->currentRow() + 1) % count);
        return true;
      case Qt::Key_Up:
        optionList_->setCurrentRow(optionList_->currentRow() <= 0 ? count - 1
                                                                  : optionList_->currentRow() - 1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // With no row highlighted, Enter goes on to the search field as an ordinary key.
        if (optionList_->currentRow() >= 0) {
          pickOption(optionList_->currentRow());
          return true;
        }
        break;
      // Taken here so that Escape closes the list alone and does not travel on to the sheet around
      // it.
      case Qt::Key_Escape: hideOptions(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Makes a composer from dialog arguments, with "visitId" as its appointment and Arabic when no
// language is given. It has no parent yet, so the caller must place or own it.
QWidget* buildClinicalOrderComposer(const DialogArguments& arguments) {
  ComposerCatalogSearch search = [](QString kind, QString query) {
    // The notifier is looked up at each search and not kept, so the composer holds no reference to
    // it.
    return doctorDashboardProvider().notifier().searchCatalog(std::move(kind), std::move(query));
  };
  auto* composer =
      new ClinicalOrderComposer({.search = std::move(search)}, arguments.text(u"kind"_s),
                                arguments.integer(u"visitId"_s), arguments.flag(u"arabic"_s, true));
  // The returned object can be dropped, since the composer owns it as a child. Without this call
  // commitRequested would have no listener and the button would send nothing.
  attachClinicalOrderCommit(composer);
  return composer;
}

}  // namespace hc
