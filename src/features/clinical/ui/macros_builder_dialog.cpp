/*
 * Builds a sheet that posts a two-language text snippet for one note field and lists the snippets
 * held in a visit's workspace state. The constructor lays out the form, subscribes renderMacros()
 * to the notifier's stateChanged and draws the current state once. Cards are not added or removed
 * by hand: a successful save or delete asks the workspace to reload, and the redraw follows from
 * the new state. The requests run as coroutines started by saveMacro() and deleteMacro();
 * isSaving_ admits one save at a time, deleting_ one delete per id. Since the sheet can go away
 * while a reply is pending, both coroutines test a QPointer before they touch members again.
 */
#include "features/clinical/ui/macros_builder_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/ui/clinical_sheet_parts.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Tints the bolt glyph in the header and on the cards, so both change together.
const QColor kMacrosAccent(0x9C, 0x27, 0xB0);

const Bilingual kMacrosTitle{u"إدارة قوالب الإدخال التلقائي"_s,
                             u"Clinical Auto-Text Macros Builder"_s};
const Bilingual kMacrosTarget{u"الحقل السريري المستهدف"_s, u"Target EMR Field"_s};
const Bilingual kMacrosArabic{u"النص العربي للقالب *"_s, u"Arabic Template Snippet *"_s};
const Bilingual kMacrosEnglish{u"النص الإنجليزي للقالب"_s, u"English Template Snippet"_s};
const Bilingual kMacrosSave{u"حفظ وتثبيت القالب الجديد"_s, u"SAVE CLINICAL MACRO"_s};
const Bilingual kMacrosHeading{u"القوالب المحفوظة حالياً بالنظام:"_s,
                               u"Active System & Custom Macros:"_s};
// Needed when both snippets are blank; one filled language is enough to pass.
const Bilingual kMacrosTextRequired{u"اكتب نص القالب بالعربية أو بالإنجليزية."_s,
                                    u"Write the macro's text in Arabic or English."_s};
const Bilingual kMacrosNotSaved{u"لم يتم حفظ القالب."_s, u"The macro was not saved."_s};
const Bilingual kMacrosNotDeleted{u"لم يتم حذف القالب."_s, u"The macro was not deleted."_s};
const Bilingual kMacrosFieldPrefix{u"الحقل: "_s, u"Field: "_s};
const Bilingual kMacrosErrorPrefix{u"خطأ: "_s, u"Error: "_s};

QLabel* macrosFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

// The height is fixed at three text lines plus 20 pixels, for example 3 * 16 + 20 = 68 at a line
// spacing of 16, so longer text scrolls inside the field. Tab moves the focus on instead of being
// typed, which keeps the form usable by keyboard.
QPlainTextEdit* macrosSnippetField(const QString& objectName, QWidget* parent) {
  auto* field = new QPlainTextEdit(parent);
  field->setObjectName(objectName);
  field->setTabChangesFocus(true);
  field->setFixedHeight(3 * field->fontMetrics().lineSpacing() + 20);
  return field;
}

// A macro's integer identifier, when it has one.
std::optional<qint64> macroId(const Json& macro) {
  const Json& id = member(macro, "id");
  if (id.is_number_integer()) return id.get<qint64>();
  if (id.is_number_unsigned()) return static_cast<qint64>(id.get<quint64>());
  // An id that is text, such as "12", or a fraction gives no identifier; renderMacros() then draws
  // the card without a delete button.
  return std::nullopt;
}

}  // namespace

// The table is built on the first call and shared by reference afterwards. Its keys are what a
// save sends as "field_name", so a changed key changes the request, while a changed label affects
// the display alone.
const std::vector<std::pair<QString, Bilingual>>& macroTargetFields() {
  static const std::vector<std::pair<QString, Bilingual>> fields = {
      {u"history_of_present_illness"_s,
       {u"تاريخ المرض الحالي"_s, u"History of Present Illness (HPI)"_s}},
      {u"mechanism_of_injury"_s, {u"آلية الإصابة"_s, u"Mechanism of Injury"_s}},
      {u"general_examination"_s, {u"الفحص السريري العام"_s, u"General Physical Exam"_s}},
      {u"treatment_notes"_s, {u"الخطة العلاجية والوصفات"_s, u"Treatment Plan & Prescriptions"_s}},
      {u"educational_notes"_s, {u"تثقيف المريض والتحذيرات"_s, u"Patient Education & Warnings"_s}},
      {u"special_tests"_s, {u"الاختبارات الخاصة"_s, u"Special Tests"_s}},
      {u"range_of_motion"_s, {u"مدى الحركة"_s, u"Range of Motion (ROM)"_s}},
  };
  return fields;
}

QString macroTargetLabel(const QString& key, bool arabic) {
  for (const auto& [field, label] : macroTargetFields()) {
    if (field == key) return label.pick(arabic);
  }
  // The table is left empty on purpose: no entry can match, so keyLabel() has just the key itself
  // to make words from.
  std::vector<KeyLabel> none;
  return keyLabel(none, key, arabic ? u"ar" : u"en");
}

const Bilingual& MacrosBuilderDialog::savedText() {
  static const Bilingual text{u"تم حفظ القالب التلقائي بنجاح!"_s,
                              u"Clinical Macro saved successfully!"_s};
  return text;
}

// Drawn by renderMacros() in place of the cards when the state's macros are no object or an empty
// one.
const Bilingual& MacrosBuilderDialog::emptyListText() {
  static const Bilingual text{u"لم يتم إنشاء قوالب مخصصة بعد."_s,
                              u"No custom macros created yet."_s};
  return text;
}

// Builds the sheet from top to bottom and draws the list last, because renderMacros() writes into
// list_ and listColumn_. The header gives the widget pointers no initial value, so a method that
// uses one must not run before that widget is made here. The widgets belong to their Qt parents
// and need no deletion by hand.
MacrosBuilderDialog::MacrosBuilderDialog(qint64 appointmentId, bool arabic, Dependencies deps,
                                         QWidget* parent)
    : QWidget(parent), appointmentId_(appointmentId), arabic_(arabic), deps_(std::move(deps)) {
  setObjectName(u"macrosBuilderDialog"_s);
  // Qt then does not fill the background itself; the visible surface is what paintEvent() draws.
  setAttribute(Qt::WA_TranslucentBackground);
  // Child widgets inherit this direction; the two snippet fields override it further down.
  setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 12);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  auto* bolt = new QLabel(this);
  bolt->setPixmap(materialIconPixmap(u"bolt", kMacrosAccent, 26, devicePixelRatioF()));
  header->addWidget(bolt);
  auto* title = new QLabel(kMacrosTitle.pick(arabic_), this);
  title->setObjectName(u"macrosBuilderTitle"_s);
  title->setWordWrap(true);
  applyTextStyle(title, TextRole::titleMedium);
  header->addWidget(title, 1);
  auto* close = makeSheetCloseButton(this, u"macrosBuilderClose"_s);
  header->addWidget(close);
  column->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name(QColor::HexArgb)));
  column->addWidget(divider);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"macrosBuilderScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so the wrapping labels of the cards break their lines
  // instead of needing the sideways scroll bar that is switched off below.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* form = new QVBoxLayout(body);
  form->setContentsMargins(0, 4, 0, 12);
  form->setSpacing(8);

  form->addWidget(macrosFieldLabel(kMacrosTarget.pick(arabic_), body));
  target_ = new QComboBox(body);
  target_->setObjectName(u"macroTargetField"_s);
  // The label is the item's text and the key its data. targetField() reads the data, so the
  // language of the menu never reaches the request.
  for (const auto& [key, label] : macroTargetFields()) target_->addItem(label.pick(arabic_), key);
  // findData() gives -1 for a key the menu lacks, which would leave nothing selected and
  // targetField() empty; "treatment_notes" must therefore stay in macroTargetFields().
  target_->setCurrentIndex(target_->findData(u"treatment_notes"_s));
  form->addWidget(target_);

  form->addWidget(macrosFieldLabel(kMacrosArabic.pick(arabic_), body));
  arabicSnippet_ = macrosSnippetField(u"macroArabicSnippet"_s, body);
  // Set whatever the sheet's language is, so Arabic is typed from the right even in an English
  // sheet; the English field is fixed the other way.
  arabicSnippet_->setLayoutDirection(Qt::RightToLeft);
  form->addWidget(arabicSnippet_);
  form->addWidget(macrosFieldLabel(kMacrosEnglish.pick(arabic_), body));
  englishSnippet_ = macrosSnippetField(u"macroEnglishSnippet"_s, body);
  englishSnippet_->setLayoutDirection(Qt::LeftToRight);
  form->addWidget(englishSnippet_);

  save_ = new QPushButton(kMacrosSave.pick(arabic_), body);
  save_->setObjectName(u"macroSaveButton"_s);
  // Inside a QDialog an auto-default button reacts to Enter; this one must be pressed on purpose.
  save_->setAutoDefault(false);
  save_->setFixedHeight(50);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setIcon(materialIcon(u"save", theme.colors.onPrimary));
  save_->setIconSize(QSize(20, 20));
  connect(save_, &QPushButton::clicked, this, &MacrosBuilderDialog::saveMacro);
  // A child of the button, so setSaving() can place it in the button's own coordinates.
  spinner_ = new ProgressSpinner(Qt::white, 18, save_);
  spinner_->hide();
  form->addWidget(save_);

  form->addSpacing(10);
  auto* heading = new QLabel(kMacrosHeading.pick(arabic_), body);
  heading->setObjectName(u"macrosListHeading"_s);
  applyTextStyle(heading, TextRole::titleSmall);
  form->addWidget(heading);
  list_ = new QWidget(body);
  list_->setObjectName(u"macrosList"_s);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(6);
  form->addWidget(list_);
  form->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  ClinicalWorkspaceNotifier& notifier = workspace();
  // With this dialog as the receiver, Qt drops the connection when the dialog is destroyed.
  connect(&notifier, &ClinicalWorkspaceNotifier::stateChanged, this,
          &MacrosBuilderDialog::renderMacros);
  // The signal reports later changes; a state that is already loaded has to be drawn here.
  renderMacros(notifier.state());
}

MacrosBuilderDialog::~MacrosBuilderDialog() = default;

// Takes the injected holder, or the application's when none was given, and asks it for this
// visit's notifier with the dialog as watcher. The notifier is looked up on each use, not kept as
// a member.
ClinicalWorkspaceNotifier& MacrosBuilderDialog::workspace() {
  ClinicalWorkspaceHolder& holder =
      deps_.workspaces ? *deps_.workspaces : clinicalWorkspaceProvider();
  return holder.watch(appointmentId_, this);
}

// Returns the key stored with the menu entry, not its label; with no entry selected the result is
// an empty string.
QString MacrosBuilderDialog::targetField() const {
  return target_->currentData().toString();
}

// Throws the whole list away and builds it again from the given state, so whatever must survive a
// redraw has to live in the dialog, as the ids in deleting_ do.
void MacrosBuilderDialog::renderMacros(const ClinicalWorkspaceState& state) {
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // deleteLater() lets a card finish an event it may still be handling.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const Theme& theme = currentTheme();
  const Json& macros = state.macros;
  if (!macros.is_object() || macros.empty()) {
    auto* empty = new QLabel(emptyListText().pick(arabic_), list_);
    empty->setObjectName(u"macrosEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    listColumn_->addWidget(empty);
    return;
  }
  for (auto field = macros.begin(); field != macros.end(); ++field) {
    // A key whose value is not a list is passed over, and the other keys are still drawn.
    if (!field->is_array()) continue;
    const QString key = QString::fromStdString(field.key());
    for (const Json& macro : *field) {
      auto* card = new QFrame(list_);
      card->setObjectName(u"macroCard"_s);
      // QLabel derives from QFrame, so the rule names the card; a bare QFrame selector would put
      // the border around its labels too.
      card->setStyleSheet(u"QFrame#macroCard { border: 1px solid %1; border-radius: 12px; }"_s.arg(
          theme.colors.faintOutline.name(QColor::HexArgb)));
      auto* row = new QHBoxLayout(card);
      row->setContentsMargins(12, 8, 8, 8);
      auto* bolt = new QLabel(card);
      bolt->setPixmap(materialIconPixmap(u"bolt", kMacrosAccent, 20, devicePixelRatioF()));
      row->addWidget(bolt, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(2);
      // The macro in the sheet's language when it has that text.
      const QString arabicText = textOr(macro, "ar");
      const QString englishText = textOr(macro, "en");
      // For an Arabic sheet, an empty "ar" and "en" of "Rest 3 days" show the English text, and
      // the reverse holds for an English sheet.
      const QString shown = arabic_ ? (arabicText.isEmpty() ? englishText : arabicText)
                                    : (englishText.isEmpty() ? arabicText : englishText);
      auto* title = new QLabel(shown, card);
      title->setObjectName(u"macroCardTitle"_s);
      title->setWordWrap(true);
      applyTextStyle(title, TextRole::bodyMedium);
      texts->addWidget(title);
      auto* subtitle =
          new QLabel(kMacrosFieldPrefix.pick(arabic_) + macroTargetLabel(key, arabic_), card);
      subtitle->setObjectName(u"macroCardSubtitle"_s);
      applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
      texts->addWidget(subtitle);
      row->addLayout(texts, 1);
      if (const std::optional<qint64> id = macroId(macro)) {
        auto* remove = new QPushButton(card);
        remove->setObjectName(u"macroDeleteButton"_s);
        // deleteMacro() and runDelete() find the button through this property, because a pointer
        // kept across a redraw could refer to a deleted card.
        remove->setProperty("macroId", *id);
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(materialIcon(u"delete_outline", theme.colors.error));
        remove->setIconSize(QSize(22, 22));
        // The state can change while a delete is running; the new button for that macro must start
        // disabled too.
        remove->setEnabled(!deleting_.contains(*id));
        const qint64 value = *id;
        connect(remove, &QPushButton::clicked, this, [this, value] { deleteMacro(value); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
      }
      listColumn_->addWidget(card);
    }
  }
}

// Changes the flag and the button together. The text and icon make way for the spinner, which is
// centred from the button's size at that moment: a button 300 by 50 with a spinner of 18 by 18
// puts it at (141, 16).
void MacrosBuilderDialog::setSaving(bool saving) {
  isSaving_ = saving;
  save_->setEnabled(!saving);
  if (saving) {
    save_->setText(QString());
    save_->setIcon(QIcon());
    spinner_->move((save_->width() - spinner_->sizeHint().width()) / 2,
                   (save_->height() - spinner_->sizeHint().height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    save_->setText(kMacrosSave.pick(arabic_));
    save_->setIcon(materialIcon(u"save", currentTheme().colors.onPrimary));
  }
}

// A dialog that sits in no BottomSheet counts as shown. This reads the widget itself, so a
// coroutine must check its QPointer first.
bool MacrosBuilderDialog::stillShown() {
  const BottomSheet* sheet = BottomSheet::of(this);
  return !sheet || sheet->isOpen();
}

// Validates and trims here, then hands plain copies to runSave(). That coroutine runs up to its
// first wait before control returns, so isSaving_ is already set when a second click arrives.
void MacrosBuilderDialog::saveMacro() {
  if (isSaving_) return;
  const QString english = englishSnippet_->toPlainText().trimmed();
  const QString arabic = arabicSnippet_->toPlainText().trimmed();
  if (english.isEmpty() && arabic.isEmpty()) {
    // Blanks make no macro: say what is missing instead of nothing.
    showErrorMessage(this, kMacrosTextRequired.pick(arabic_));
    arabicSnippet_->setFocus(Qt::OtherFocusReason);
    return;
  }
  fireAndForget(runSave(targetField().trimmed(), english, arabic));
}

// Success and failure both end with setSaving(false) followed by saveFinished, so a receiver finds
// isSaving() false. If the dialog was destroyed or its sheet closed meanwhile, the coroutine ends
// without a message or signal.
QCoro::Task<> MacrosBuilderDialog::runSave(QString field, QString english, QString arabic) {
  QPointer<MacrosBuilderDialog> self(this);
  setSaving(true);
  // The coroutine's own reference keeps the client alive until the reply, even if the dialog and
  // its deps_ are gone by then.
  std::shared_ptr<ApiClient> client = deps_.client;
  const bool arabicUi = arabic_;
  std::exception_ptr failure;
  try {
    Json body = Json::object();
    body["field_name"] = toStd(field);
    body["text_en"] = toStd(english);
    body["text_ar"] = toStd(arabic);
    const ApiReply reply = co_await client->post(u"doctor/macros/manage/"_s, body);
    // The order matters: stillShown() may be called only once self is known to be alive.
    if (!self || !stillShown()) co_return;
    // Runs before the fields are cleared, so a refusal leaves the typed text in place.
    checkApiReply(reply.body, kMacrosNotSaved.pick(arabicUi));
    englishSnippet_->clear();
    arabicSnippet_->clear();
    // Not awaited: the success message does not wait for the reload, and the list redraws when the
    // state changes.
    fireAndForget(workspace().loadWorkspace());
    showSuccessMessage(this, savedText().pick(arabicUi));
    setSaving(false);
    Q_EMIT saveFinished(true);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Checked again because the request can also fail after the dialog has gone.
  if (!self || !stillShown()) co_return;
  showErrorMessage(this, kMacrosErrorPrefix.pick(arabicUi) + netErrorMessage(failure, arabicUi));
  setSaving(false);
  Q_EMIT saveFinished(false);
}

// The id is recorded before the request starts, which turns a second click into a no-op. Deletes
// of different macros may run side by side.
void MacrosBuilderDialog::deleteMacro(qint64 id) {
  if (deleting_.contains(id)) return;
  deleting_.insert(id);
  for (auto* button : list_->findChildren<QPushButton*>(u"macroDeleteButton"_s)) {
    if (button->property("macroId").toLongLong() == id) button->setEnabled(false);
  }
  fireAndForget(runDelete(id));
}

// Unlike a save, this goes on when the sheet is closed but the dialog still exists: the workspace
// is reloaded and deleteFinished is emitted, and just the error message is held back.
QCoro::Task<> MacrosBuilderDialog::runDelete(qint64 id) {
  QPointer<MacrosBuilderDialog> self(this);
  std::shared_ptr<ApiClient> client = deps_.client;
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client->del(u"doctor/macros/manage/%1/"_s.arg(id));
    if (!self) co_return;
    // A reply that carries a status other than "success" is a refusal.
    if (reply.body.is_object() && reply.body.contains("status")) {
      // A body without "status", an empty one for example, skips this check and counts as deleted.
      checkApiReply(reply.body, kMacrosNotDeleted.pick(arabic_));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // The id is released before the reload, so that a failed delete can be tried again. The buttons
  // are searched anew because a redraw may have replaced them during the wait.
  deleting_.erase(id);
  for (auto* button : list_->findChildren<QPushButton*>(u"macroDeleteButton"_s)) {
    if (button->property("macroId").toLongLong() == id) button->setEnabled(true);
  }
  if (failure) {
    if (stillShown()) {
      showErrorMessage(this, kMacrosErrorPrefix.pick(arabic_) + netErrorMessage(failure, arabic_));
    }
  } else {
    // The card stays until the reloaded state arrives without the macro.
    fireAndForget(workspace().loadWorkspace());
  }
  Q_EMIT deleteFinished(id, !failure);
}

void MacrosBuilderDialog::paintEvent(QPaintEvent* /*event*/) {
  paintSheetSurface(this);
}

// No workspaces are given, so workspace() falls back to the application's holder. The widget has
// no parent yet; the caller must take ownership.
QWidget* buildMacrosBuilderDialog(const DialogArguments& arguments) {
  return new MacrosBuilderDialog(arguments.integer(u"visitId"_s), arguments.flag(u"arabic"_s),
                                 {.client = serviceLocator().get<ApiClient>()});
}

}  // namespace hc
