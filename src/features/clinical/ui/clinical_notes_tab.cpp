/*
 * Lays out the notes page of a consultation as a scrolling column of cards around text editors
 * that it gets by key from the FieldLookup. The texts stay in those editors; the tab wraps them
 * with labels and macros and mirrors two of them in the diagnosis box. A diagnosis picked in the
 * search dialog is written into the editors by applyDiagnosis(), and their change signals then
 * refresh the box. setState() brings in new macros and a changed visit, which replaces the
 * specialty panel. Texts that depend on the language are set by closures collected while building
 * and run by retranslate().
 */
#include "features/clinical/ui/clinical_notes_tab.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/consultation_form.h"
#include "features/clinical/state/diagnosis_templates.h"
#include "features/clinical/ui/clinical_section_header.h"
#include "features/clinical/ui/icd10_search_dialog.h"
#include "features/clinical/ui/macro_text_field.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// A shown field of the consultation: its key, its labels and whether it
// offers macros (its key is then the macro key).
struct NotesField {
  // Views a string literal from the table below, so it stays valid for the whole run.
  std::string_view key;
  Bilingual label;
  // On by default: a row with only a key and a label offers macros, and the two rows that end in
  // false do not.
  bool offersMacros = true;
};

// The size is written out, so a new row needs a new count. The table gives labels and macro use
// only; the place of a field on the page is set by the constructor, and a row that no buildField()
// or buildPair() call names is not shown. The keys "primary_diagnosis" and "icd_10_code" are
// absent because the diagnosis box stands for them.
const std::array<NotesField, 25> kNotesFields{{
    {"manual_diagnosis_note", {u"ملاحظة تشخيصية إضافية"_s, u"Manual Diagnosis Note"_s}, false},
    {"treatment_notes", {u"خطة العلاج السريرية"_s, u"Treatment Plan / Notes"_s}},
    {"educational_notes", {u"التعليمات التثقيفية للمريض"_s, u"Patient Educational Notes"_s}},
    {"history_of_present_illness", {u"قصة المرض الحالي"_s, u"History of Present Illness"_s}},
    {"mechanism_of_injury", {u"آلية الإصابة"_s, u"Mechanism of Injury"_s}},
    {"general_examination", {u"فحص عام"_s, u"General Exam"_s}},
    {"gait_posture", {u"المشية"_s, u"Gait"_s}},
    {"local_examination", {u"فحص موضعي"_s, u"Local Exam"_s}},
    {"skin_scars", {u"الجلد والندبات"_s, u"Skin & Scars"_s}},
    {"swelling", {u"تورم"_s, u"Swelling"_s}},
    {"deformity", {u"تشوه"_s, u"Deformity"_s}},
    {"temperature", {u"الحرارة"_s, u"Temperature"_s}},
    {"tenderness", {u"إيلام بالضغط"_s, u"Tenderness"_s}},
    {"range_of_motion", {u"نطاق الحركة"_s, u"Range of Motion"_s}},
    {"active_movement", {u"نشط"_s, u"Active"_s}},
    {"passive_movement", {u"سلبي"_s, u"Passive"_s}},
    {"stiffness", {u"تصلب"_s, u"Stiffness"_s}},
    {"instability", {u"عدم استقرار"_s, u"Instability"_s}},
    // Sent with every save; shown so that the doctor sees what goes out.
    {"loss_of_function", {u"فقدان الوظيفة"_s, u"Loss of Function"_s}, false},
    {"special_tests", {u"اختبارات خاصة"_s, u"Special Tests"_s}},
    {"neurovascular_status", {u"حالة الأوعية العصبية"_s, u"Neurovascular Status"_s}},
    {"pulses", {u"النبض"_s, u"Pulses"_s}},
    {"sensory", {u"حسي"_s, u"Sensory"_s}},
    {"motor_power", {u"قوة حركية"_s, u"Motor Power"_s}},
    {"reflexes", {u"ردود الفعل"_s, u"Reflexes"_s}},
}};

// Returns a pointer into the constant table, which callers may keep: the closures of buildField()
// do. Null for a key without a row.
const NotesField* notesField(std::string_view key) {
  for (const NotesField& field : kNotesFields)
    if (field.key == key) return &field;
  return nullptr;
}

namespace notes_texts {
const Bilingual orderSets{u"باقات وبروتوكولات الفحوصات الجاهزة"_s, u"Order Sets & Protocols"_s};
const Bilingual macros{u"تخصيص القوالب"_s, u"Macros"_s};
const Bilingual diagnosisCard{u"التشخيص وخطة العلاج"_s, u"Diagnosis & Plan"_s};
const Bilingual diagnosisCaption{u"التشخيص الطبي (ICD-10)"_s, u"Medical Diagnosis (ICD-10)"_s};
const Bilingual diagnosisHint{u"ابحث عن التشخيص أو الرمز (ICD-10)..."_s,
                              u"Search ICD-10 Diagnosis..."_s};
const Bilingual hpiCard{u"تاريخ المرض الحالي"_s, u"History of Present Illness (HPI)"_s};
const Bilingual examCard{u"الفحص السريري الشامل"_s, u"Systemic Physical Examination"_s};
const Bilingual inspection{u"المعاينة (النظر)"_s, u"Inspection (Look)"_s};
const Bilingual palpation{u"الجس (اللمس)"_s, u"Palpation (Feel)"_s};
const Bilingual kinematics{u"الحركة والميكانيكا"_s, u"Kinematics (Move)"_s};
const Bilingual specialTests{u"الاختبارات الخاصة"_s, u"Special Tests"_s};
const Bilingual neurovascular{u"التقييم العصبي الوعائي"_s, u"Neurovascular"_s};
}  // namespace notes_texts

// Amber belongs to the macros button; the five colours after it mark the examination's sections,
// one each.
const QColor kMacrosAmber(0xFF, 0xA0, 0x00);
const QColor kInspectionBlue(0x0D, 0x47, 0xA1);
const QColor kPalpationGreen(0x2E, 0x7D, 0x32);
const QColor kKinematicsGreen(0x00, 0x89, 0x7B);
const QColor kSpecialOrange(0xEF, 0x6C, 0x00);
const QColor kNeuroPurple(0x6A, 0x1B, 0x9A);

// A card of the tab: a title row (icon, title, and for an expandable card
// an arrow that opens and closes the body) over its body.
class NotesCard : public QFrame {
 public:
  // A card that is not expandable gets no arrow and no click handler, so the user cannot close it;
  // it keeps the state given by `expanded`.
  NotesCard(const QString& icon, bool expandable, bool expanded, QWidget* parent)
      : QFrame(parent), expandable_(expandable) {
    setObjectName(u"notesCard"_s);
    styleAsCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);
    header_ = new QToolButton(this);
    header_->setObjectName(u"notesCardHeader"_s);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    header_->setIcon(materialIcon(icon, currentTheme().colors.primary));
    header_->setIconSize(QSize(22, 22));
    header_->setFont(interfaceFont(16, QFont::Bold));
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* top = new QHBoxLayout;
    top->addWidget(header_, 1);
    if (expandable_) {
      arrow_ = new QLabel(this);
      top->addWidget(arrow_);
      header_->setCursor(Qt::PointingHandCursor);
      // isVisible() will do here, because a header that is being clicked is on screen, and the
      // body is then visible exactly when it is open.
      connect(header_, &QToolButton::clicked, this, [this] { setExpanded(!body_->isVisible()); });
    }
    column->addLayout(top);
    body_ = new QWidget(this);
    body_->setObjectName(u"notesCardBody"_s);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(12);
    column->addWidget(body_);
    // Must come last, as it uses both the body and the arrow made above.
    setExpanded(expanded);
  }

  // Callers add their rows to this column, not to the card's own layout, so that the rows fold
  // away with the body.
  QVBoxLayout* body() const { return bodyColumn_; }
  // "&" would mark a shortcut letter.
  void setTitle(QString title) { header_->setText(title.replace(u'&', u"&&"_s)); }
  // Asks isHidden() and not isVisible(): on a page that is not on screen yet an open body is not
  // visible, but it is not hidden either, so the answer is still right.
  bool isExpanded() const { return !body_->isHidden(); }
  // Hides the body as a whole; the fields inside keep their text and their place.
  void setExpanded(bool expanded) {
    body_->setVisible(expanded);
    if (arrow_) {
      arrow_->setPixmap(materialIconPixmap(expanded ? u"expand_less"_s : u"expand_more"_s,
                                           currentTheme().colors.subdued, 24, devicePixelRatioF()));
    }
  }

 private:
  bool expandable_;
  QToolButton* header_;
  // Stays null on a card that is not expandable, which setExpanded() checks before it draws.
  QLabel* arrow_ = nullptr;
  QWidget* body_;
  QVBoxLayout* bodyColumn_;
};

}  // namespace

// Builds the page from top to bottom; the order of the blocks below is the order on screen. The
// visit id comes from the same function that setState() uses, so the two values can be compared
// later.
ClinicalNotesTab::ClinicalNotesTab(qint64 appointmentId, FieldLookup fields,
                                   const ClinicalWorkspaceState& state, QWidget* parent)
    : QWidget(parent),
      appointmentId_(appointmentId),
      visitId_(consultationVisitId(state.record, appointmentId)),
      fields_(std::move(fields)),
      macros_(state.macros) {
  setObjectName(u"clinicalNotesTab"_s);
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"notesScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  // Made without a parent because setWidget() below hands it to the scroll area, which then owns
  // it.
  auto* content = new QWidget;
  content->setObjectName(u"notesContent"_s);
  auto* column = new QVBoxLayout(content);
  // No bottom margin: the gap at the end is added as spacing after the last card.
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(16);
  scroll->setWidget(content);

  // 1. The order sets and the macros builder.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The buttons get their icons and style here but no text; retranslate() fills that in.
  orderSetsButton_ = new QPushButton(content);
  orderSetsButton_->setObjectName(u"orderSetsButton"_s);
  orderSetsButton_->setCursor(Qt::PointingHandCursor);
  orderSetsButton_->setMinimumHeight(44);
  orderSetsButton_->setIcon(materialIcon(u"checklist", Qt::white));
  orderSetsButton_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
      u"padding: 0 16px; font-weight: 700; }"_s.arg(theme.colors.primary.name()));
  connect(orderSetsButton_, &QPushButton::clicked, this, &ClinicalNotesTab::openOrderSets);
  buttons->addWidget(orderSetsButton_, 1);
  macrosButton_ = new QPushButton(content);
  macrosButton_->setObjectName(u"macrosBuilderButton"_s);
  macrosButton_->setCursor(Qt::PointingHandCursor);
  macrosButton_->setMinimumHeight(44);
  macrosButton_->setIcon(materialIcon(u"bolt", kMacrosAmber));
  macrosButton_->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: 1.5px solid %1; "
      u"border-radius: 12px; padding: 0 16px; font-weight: 700; }"_s.arg(kMacrosAmber.name()));
  connect(macrosButton_, &QPushButton::clicked, this, &ClinicalNotesTab::openMacros);
  buttons->addWidget(macrosButton_);
  column->addLayout(buttons);

  // 2. The diagnosis and the plan.
  auto* diagnosis = new NotesCard(u"medical_services"_s, false, true, content);
  diagnosis->setObjectName(u"diagnosisCard"_s);
  // A button used as a panel: it has no text of its own, and its layout holds a caption, the
  // diagnosis and a search icon, so the whole area can be clicked and reached by keyboard.
  diagnosisBox_ = new QPushButton(diagnosis);
  diagnosisBox_->setObjectName(u"diagnosisBox"_s);
  diagnosisBox_->setCursor(Qt::PointingHandCursor);
  diagnosisBox_->setStyleSheet(
      u"QPushButton#diagnosisBox { background: %1; border: 1px solid %2; border-radius: 12px; "
      u"text-align: left; }"_s.arg(withOpacity(theme.colors.primary, 0.04).name(QColor::HexArgb),
                                   withOpacity(theme.colors.primary, 0.35).name(QColor::HexArgb)));
  auto* boxRow = new QHBoxLayout(diagnosisBox_);
  boxRow->setContentsMargins(14, 10, 14, 10);
  auto* boxTexts = new QVBoxLayout;
  boxTexts->setSpacing(4);
  diagnosisCaption_ = new QLabel(diagnosisBox_);
  diagnosisCaption_->setObjectName(u"diagnosisCaption"_s);
  diagnosisCaption_->setFont(interfaceFont(12, QFont::DemiBold));
  setTextColor(diagnosisCaption_, theme.colors.primary);
  diagnosisText_ = new QLabel(diagnosisBox_);
  diagnosisText_->setObjectName(u"diagnosisText"_s);
  diagnosisText_->setWordWrap(true);
  diagnosisText_->setFont(interfaceFont(15, QFont::Bold));
  boxTexts->addWidget(diagnosisCaption_);
  boxTexts->addWidget(diagnosisText_);
  boxRow->addLayout(boxTexts, 1);
  auto* searchIcon = new QLabel(diagnosisBox_);
  searchIcon->setPixmap(
      materialIconPixmap(u"search", theme.colors.primary, 22, devicePixelRatioF()));
  boxRow->addWidget(searchIcon);
  // The labels lie on top of the button and let the mouse through, so that a click on the text or
  // the icon counts as a click on the button.
  for (QLabel* label : {diagnosisCaption_, diagnosisText_, searchIcon})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // QPushButton takes its size from its own text and icon, here none, and not from the layout
  // inside it; this floor makes room for the caption and the text.
  diagnosisBox_->setMinimumHeight(64);
  connect(diagnosisBox_, &QPushButton::clicked, this, &ClinicalNotesTab::openIcd10Search);
  diagnosis->body()->addWidget(diagnosisBox_);
  for (std::string_view key : {"manual_diagnosis_note", "treatment_notes", "educational_notes"})
    diagnosis->body()->addWidget(buildField(key, diagnosis));
  column->addWidget(diagnosis);
  // Each card leaves a closure like this one, so retranslate() need not know the cards by name. It
  // holds a plain pointer: a card deleted before the tab would have to be taken out of the list.
  retranslations_.push_back(
      [diagnosis](bool arabic) { diagnosis->setTitle(notes_texts::diagnosisCard.pick(arabic)); });

  // 3. The specialty assessment of the visit.
  specialtySlot_ = new QVBoxLayout;
  // A layout of its own holds the place between two cards, so a panel swapped in later lands in
  // the same spot. It must be in the column before showSpecialtyPanel() runs.
  specialtySlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(specialtySlot_);
  showSpecialtyPanel();

  // 4. The history, open at first.
  auto* hpi = new NotesCard(u"history_edu"_s, true, true, content);
  hpi->setObjectName(u"hpiCard"_s);
  hpi->body()->addWidget(buildField("history_of_present_illness", hpi));
  hpi->body()->addWidget(buildField("mechanism_of_injury", hpi));
  column->addWidget(hpi);
  retranslations_.push_back(
      [hpi](bool arabic) { hpi->setTitle(notes_texts::hpiCard.pick(arabic)); });

  // 5. The examination, closed at first, in five sections.
  auto* exam = new NotesCard(u"accessibility_new"_s, true, false, content);
  exam->setObjectName(u"examinationCard"_s);
  // Adds a coloured heading to the examination's column. A section is nothing more than a heading
  // and the rows added after it, so moving a call below moves its fields to another section. The
  // inner closure copies the title because it runs long after this call has returned.
  const auto section = [this, exam](const Bilingual& title, const QString& icon,
                                    const QColor& color) {
    auto* header = new ClinicalSectionHeader(title.en, icon, color, exam);
    exam->body()->addWidget(header);
    retranslations_.push_back(
        [header, title](bool arabic) { header->setTitle(title.pick(arabic)); });
  };
  QVBoxLayout* body = exam->body();
  section(notes_texts::inspection, u"visibility"_s, kInspectionBlue);
  body->addWidget(buildField("general_examination", exam));
  body->addWidget(buildPair("gait_posture", "local_examination", exam));
  body->addWidget(buildPair("skin_scars", "swelling", exam));
  body->addWidget(buildField("deformity", exam));
  section(notes_texts::palpation, u"touch_app"_s, kPalpationGreen);
  body->addWidget(buildPair("temperature", "tenderness", exam));
  section(notes_texts::kinematics, u"directions_run"_s, kKinematicsGreen);
  body->addWidget(buildField("range_of_motion", exam));
  body->addWidget(buildPair("active_movement", "passive_movement", exam));
  body->addWidget(buildPair("stiffness", "instability", exam));
  body->addWidget(buildField("loss_of_function", exam));
  section(notes_texts::specialTests, u"fact_check"_s, kSpecialOrange);
  body->addWidget(buildField("special_tests", exam));
  section(notes_texts::neurovascular, u"psychology"_s, kNeuroPurple);
  body->addWidget(buildField("neurovascular_status", exam));
  body->addWidget(buildPair("pulses", "sensory", exam));
  body->addWidget(buildPair("motor_power", "reflexes", exam));
  column->addWidget(exam);
  retranslations_.push_back(
      [exam](bool arabic) { exam->setTitle(notes_texts::examCard.pick(arabic)); });

  // 6. Room for the save bar.
  column->addSpacing(kBottomSpace);
  // Takes up what is left on a tall window, so the cards keep their natural heights.
  column->addStretch(1);

  // These two editors are not placed on the page; the box shows their content instead. Listening
  // to the editors keeps the box right whoever changes them, applyDiagnosis() or code outside the
  // tab.
  for (std::string_view key : {"primary_diagnosis", "icd_10_code"}) {
    if (QPlainTextEdit* edit = fields_(key))
      connect(edit, &QPlainTextEdit::textChanged, this, &ClinicalNotesTab::updateDiagnosisBox);
  }
  // Comes last because retranslate() touches the buttons, the captions and each collected closure,
  // all of which must exist by then.
  followLanguage(this, [this] { retranslate(); });
}

// Wraps the editor of `key` with its label and, where the table allows it, its macros, and records
// the wrapper for setState(), macroField() and retranslate().
QWidget* ClinicalNotesTab::buildField(std::string_view key, QWidget* parent) {
  const NotesField* field = notesField(key);
  QPlainTextEdit* input = fields_(key);
  if (!field || !input) return new QWidget(parent);
  std::optional<QString> macroKey;
  // Without a value the field offers no macros. The length is passed on because a string_view need
  // not end in a null character.
  if (field->offersMacros)
    macroKey = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
  auto* widget = new MacroTextField(field->label.en, input, macroKey, macros_, parent);
  // Qt hides a widget when it is moved to a new parent, so the editor is shown explicitly once it
  // has been given to its wrapper.
  input->show();
  macroFields_.emplace_back(key, widget);
  // Keeps the pointer to the table row and not a copy; the row outlives the tab.
  retranslations_.push_back(
      [widget, field](bool arabic) { widget->setLabel(field->label.pick(arabic)); });
  return widget;
}

// Puts two fields side by side at equal width. Both are aligned to the top, so that when one grows
// taller its neighbour keeps its own height. If one has no editor, its half stays empty and the
// other does not widen.
QWidget* ClinicalNotesTab::buildPair(std::string_view first, std::string_view second,
                                     QWidget* parent) {
  auto* pair = new QWidget(parent);
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(buildField(first, pair), 1, Qt::AlignTop);
  row->addWidget(buildField(second, pair), 1, Qt::AlignTop);
  return pair;
}

// A plain search through the wrappers built so far; null when the key was not placed or had no
// editor.
MacroTextField* ClinicalNotesTab::macroField(std::string_view key) const {
  for (const auto& [fieldKey, widget] : macroFields_)
    if (fieldKey == key) return widget;
  return nullptr;
}

// Takes over a newer workspace state without rebuilding the page. The macros are handed to the
// wrappers every time; the texts in the editors are not touched.
void ClinicalNotesTab::setState(const ClinicalWorkspaceState& state) {
  macros_ = state.macros;
  for (const auto& entry : macroFields_) entry.second->setMacros(macros_);
  const qint64 visit = consultationVisitId(state.record, appointmentId_);
  // The panel is replaced only when the visit really changes, because a new one starts from
  // scratch. With visitId_ at 12, a state that yields 12 keeps the panel, and one that yields 15
  // makes a new panel for 15.
  if (visit != visitId_) {
    visitId_ = visit;
    showSpecialtyPanel();
  }
}

// Swaps in a panel for the current visitId_, so that member must be set first. The panel comes
// from the dialog registry by name, which keeps this tab free of a dependency on the panel's
// class.
void ClinicalNotesTab::showSpecialtyPanel() {
  if (specialtyPanel_) {
    specialtySlot_->removeWidget(specialtyPanel_);
    // Deleted later and not at once, in case the change of state was set off from inside the old
    // panel. The pointer is cleared so that the test for a placeholder below sees only the new
    // attempt.
    specialtyPanel_->deleteLater();
    specialtyPanel_ = nullptr;
  }
  const QString name = u"SpecialtyAssessmentPanel"_s;
  if (const DialogFactory* factory = featureDialogRegistry().findDialog(name)) {
    try {
      specialtyPanel_ = (*factory)(DialogArguments{{{u"visitId"_s, visitId_}}});
    } catch (...) {
      specialtyPanel_ = nullptr;  // the placeholder stands in
    }
  }
  // Reached in three cases: no factory under that name, a factory that threw, or one that returned
  // null. The slot therefore always ends up with a widget.
  if (!specialtyPanel_) {
    specialtyPanel_ = new ScreenPlaceholderPage(name, {}, nullptr);
    // Caps the placeholder so that it does not push the history far down; a real panel keeps its
    // own height.
    specialtyPanel_->setMaximumHeight(220);
  }
  // Gives the panel an owner at once; adding it to the slot then moves it under the scrolled
  // content, as a Qt layout does with its widgets.
  specialtyPanel_->setParent(this);
  specialtySlot_->addWidget(specialtyPanel_);
}

// Returns what the box shows, which is the search hint when no diagnosis is set, so it cannot
// serve as a test for an empty diagnosis.
QString ClinicalNotesTab::diagnosisBoxText() const {
  return diagnosisText_->text();
}

// Rebuilds the box from the two editors. The name decides: with "Asthma" and "J45" it reads "[J45]
// Asthma", while a code without a name still shows the hint.
void ClinicalNotesTab::updateDiagnosisBox() {
  const QPlainTextEdit* diagnosis = fields_("primary_diagnosis");
  const QPlainTextEdit* code = fields_("icd_10_code");
  const QString name = diagnosis ? diagnosis->toPlainText() : QString();
  const bool arabic = currentLanguageCode() == u"ar"_s;
  if (name.isEmpty()) {
    diagnosisText_->setText(notes_texts::diagnosisHint.pick(arabic));
    // The subdued colour sets the hint apart from a real diagnosis; the other branch must set the
    // normal colour again, as the same label serves both.
    setTextColor(diagnosisText_, currentTheme().colors.subdued);
  } else {
    diagnosisText_->setText(u"["_s + (code ? code->toPlainText() : QString()) + u"] "_s + name);
    setTextColor(diagnosisText_, currentTheme().colors.onSurface);
  }
}

// Reads the visit and the language at the moment of the click, so a visit changed by setState() is
// used without reconnecting the button. openMacros() does the same.
void ClinicalNotesTab::openOrderSets() {
  openOrderSetsSheet(this, visitId_, currentLanguageCode() == u"ar"_s);
}

void ClinicalNotesTab::openMacros() {
  openMacrosSheet(this, visitId_, currentLanguageCode() == u"ar"_s);
}

void ClinicalNotesTab::openIcd10Search() {
  // The search dialog keeps the callback and may call it after the tab has been closed; the
  // guarded pointer is then null and the choice is dropped.
  QPointer<ClinicalNotesTab> self(this);
  Icd10SearchDialog::open(
      this, currentLanguageCode() == u"ar"_s,
      [self](const QString& name, const QString& code, const std::optional<Json>& templates) {
        if (self) self->applyDiagnosis(name, code, templates);
      });
}

// Writes the chosen diagnosis over the old one, then fills related notes from its templates. Each
// setPlainText() refreshes the box, so it briefly pairs the new name with the old code until the
// second call puts it right.
void ClinicalNotesTab::applyDiagnosis(const QString& name, const QString& code,
                                      const std::optional<Json>& templates) {
  if (QPlainTextEdit* diagnosis = fields_("primary_diagnosis")) diagnosis->setPlainText(name);
  if (QPlainTextEdit* icd = fields_("icd_10_code")) icd->setPlainText(code);
  // A diagnosis that comes without templates changes nothing but the name and the code.
  if (!templates) return;
  const QString language = currentLanguageCode();
  for (const DiagnosisTemplateField& entry : kDiagnosisTemplateFields) {
    QPlainTextEdit* field = fields_(entry.consultationKey);
    // Templates fill empty fields only, so that what the doctor has typed is kept. A single space
    // counts as text. After a second choice of diagnosis, fields filled by the first keep that
    // text, since they are no longer empty.
    if (!field || !field->toPlainText().isEmpty()) continue;
    // No value means that there is no text for this field, which is then left empty.
    if (const std::optional<QString> text =
            diagnosisTemplateText(*templates, entry.templateKey, language))
      field->setPlainText(*text);
  }
}

// Sets the texts held by members directly and the rest through the collected closures.
void ClinicalNotesTab::retranslate() {
  const bool arabic = currentLanguageCode() == u"ar"_s;
  // Doubled for the same reason as in the card titles: "Order Sets && Protocols" is drawn with a
  // single "&".
  orderSetsButton_->setText(notes_texts::orderSets.pick(arabic).replace(u'&', u"&&"_s));
  macrosButton_->setText(notes_texts::macros.pick(arabic));
  diagnosisCaption_->setText(notes_texts::diagnosisCaption.pick(arabic));
  for (const auto& retranslateOne : retranslations_) retranslateOne(arabic);
  // The box is redone as well, because its hint is in the interface language; a chosen diagnosis
  // comes out as it was.
  updateDiagnosisBox();
}

}  // namespace hc
