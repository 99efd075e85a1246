/*
 * Builds a form of clinical measurements from two static tables, one of fields and one of
 * sections, and ties it to a notifier's state. The notifier's stateChanged signal runs render(),
 * which shows a progress ring or the form; save() sends the typed text back through the notifier.
 * The pages of the four specialties are built in the constructor, so fields_ has an edit for each
 * key before a state is drawn. The order of the section table, the numbers from
 * assessmentSectionIndex() and the page order of sections_ must agree. Labels start blank and get
 * their text in retranslate().
 */
#include "features/acute/ui/specialty_assessment_panel.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/specialty_assessment_notifier.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// One measurement. The key names the value in the loaded data, in the saved body and in fields_,
// and is the edit's object name too, so changing it changes what is read and sent. The hint is
// placeholder text and is not part of a save.
struct AssessmentField {
  const char* key;
  const char16_t* label;
  const char16_t* arabicLabel;
  const char16_t* hint;
};

// fillAssessmentFields() and save() walk this table and call fields_.at(), which throws for a key
// without an edit. A new entry therefore also needs a place in a row of assessmentSections().
const AssessmentField kAssessmentFields[] = {
    {"echo_ejection_fraction_percent", u"Ejection Fraction (LVEF %)", u"الكسر القذفي (LVEF %)",
     u"55.0"},
    {"ecg_qtc_calculated_ms", u"Bazett QTc (ms)", u"QTc بمعادلة بازيت (ms)", u"420"},
    {"wall_motion_abnormalities", u"Wall Motion Abnormalities (RWMA)",
     u"اضطرابات حركة جدار القلب (RWMA)", u"Normal wall motion"},
    {"gestational_age_weeks", u"Gestational Age (Weeks)", u"عمر الحمل (أسابيع)", u"34"},
    {"amniotic_fluid_index_cm", u"Amniotic Fluid Index (cm)", u"مؤشر السائل الأمنيوسي (سم)",
     u"14.2"},
    {"estimated_fetal_weight_grams", u"EFW (Hadlock grams)", u"وزن الجنين المقدّر (هادلوك، غرام)",
     u"2450"},
    {"nihss_stroke_score", u"NIHSS Stroke Score (0-42)", u"مقياس NIHSS للسكتة الدماغية (0-42)",
     u"0"},
    {"glasgow_coma_scale_score", u"Glasgow Coma Scale (3-15)", u"مقياس غلاسكو للغيبوبة (3-15)",
     u"15"},
    {"fev1_liters_measured", u"FEV1 (Liters)", u"FEV1 (لتر)", u"3.2"},
    {"fvc_liters_measured", u"FVC (Liters)", u"FVC (لتر)", u"4.1"},
};

// One page of the form. Each inner vector of rows is one line of fields: cardiology puts two on
// its first line and wall motion alone on its second.
struct AssessmentSection {
  const char16_t* name;
  const char16_t* heading;
  const char16_t* arabicHeading;
  const char16_t* icon;
  QColor colour;
  // Rows of field keys.
  std::vector<std::vector<const char*>> rows;
};

const std::vector<AssessmentSection>& assessmentSections() {
  // The position here is the page index that assessmentSectionIndex() returns. A fifth section
  // needs its own branch there: without it the name would map to 3, and buildSection() would build
  // the pulmonology page a second time and overwrite that page's edits in fields_.
  static const std::vector<AssessmentSection> sections{
      {u"cardiology",
       u"Cardiology & Hemodynamics",
       u"أمراض القلب وديناميكا الدم",
       u"favorite",
       QColor(0xE5, 0x39, 0x35),
       {{"echo_ejection_fraction_percent", "ecg_qtc_calculated_ms"},
        {"wall_motion_abnormalities"}}},
      {u"obgyn",
       u"Obstetrics, Fetal Doppler & AFI",
       u"التوليد ودوبلر الجنين ومؤشر السائل الأمنيوسي",
       u"pregnant_woman",
       QColor(0xE9, 0x1E, 0x63),
       {{"gestational_age_weeks", "amniotic_fluid_index_cm", "estimated_fetal_weight_grams"}}},
      {u"neurology",
       u"Neurology, NIHSS & GCS",
       u"الأعصاب ومقياسا NIHSS وGCS",
       u"psychology",
       QColor(0x8E, 0x24, 0xAA),
       {{"nihss_stroke_score", "glasgow_coma_scale_score"}}},
      {u"pulmonology",
       u"Pulmonology & Spirometry (PFT)",
       u"أمراض الرئة وقياس التنفس (PFT)",
       u"air",
       QColor(0x03, 0xA9, 0xF4),
       {{"fev1_liters_measured", "fvc_liters_measured"}}},
  };
  return sections;
}

// The section of a specialty: exact names, pulmonology for anything else.
int assessmentSectionIndex(const QString& specialty) {
  if (specialty == u"cardiology"_s) return 0;
  if (specialty == u"obgyn"_s) return 1;
  if (specialty == u"neurology"_s) return 2;
  // An empty specialty ends here too, and so does "Cardiology" with a capital, since the
  // comparison is case-sensitive.
  return 3;
}

// Each pair holds the Arabic text first and the English second; swapping them would show the wrong
// language.
struct AssessmentPanelTexts {
  Bilingual title{u"التقييم السريري التخصصي المتقدم"_s, u"Specialty Clinical Examination"_s};
  Bilingual calculator{u"حاسبة المخاطر CDS"_s, u"CDS Calculator"_s};
  Bilingual save{u"حفظ القياسات التخصصية"_s, u"Save Specialty Assessment"_s};
};

const AssessmentPanelTexts& assessmentPanelTexts() {
  static const AssessmentPanelTexts texts;
  return texts;
}

}  // namespace

SpecialtyAssessmentPanel::SpecialtyAssessmentPanel(qint64 recordId,
                                                   SpecialtyAssessmentNotifier* notifier,
                                                   QWidget* parent)
    : QWidget(parent), recordId_(recordId) {
  setObjectName(u"specialtyAssessmentPanel"_s);
  const Theme& theme = currentTheme();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  body_ = new QStackedWidget(this);
  body_->setObjectName(u"specialtyAssessmentBody"_s);
  root->addWidget(body_);

  loading_ = new QWidget(body_);
  loading_->setObjectName(u"specialtyAssessmentLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 32, loading_), 0,
                           Qt::AlignCenter);
  // The first page added becomes the current one, so the ring is shown until render() chooses
  // otherwise.
  body_->addWidget(loading_);

  content_ = new QWidget(body_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  auto* icon = new QLabel(content_);
  icon->setPixmap(materialIconPixmap(u"biotech", theme.colors.primary, 22, devicePixelRatioF()));
  header->addWidget(icon);
  title_ = new QLabel(content_);
  title_->setObjectName(u"specialtyAssessmentTitle"_s);
  title_->setFont(interfaceFont(16, QFont::Bold));
  header->addWidget(title_, 1);
  calculator_ =
      new QPushButton(materialIcon(u"calculate", theme.colors.primary), QString(), content_);
  calculator_->setObjectName(u"cdsCalculatorButton"_s);
  calculator_->setCursor(Qt::PointingHandCursor);
  styleAsOutlinedButton(calculator_);
  connect(calculator_, &QPushButton::clicked, this, [this] { openCdsCalculatorsSheet(this); });
  header->addWidget(calculator_);
  column->addLayout(header);

  sections_ = new QStackedWidget(content_);
  for (const AssessmentSection& section : assessmentSections()) {
    // Adding the pages in table order is what makes a page's index equal to its section's index.
    sections_->addWidget(buildSection(QString::fromUtf16(section.name), sections_));
  }
  column->addWidget(sections_);

  auto* saveRow = new QHBoxLayout();
  saveRow->addStretch(1);
  save_ = new QPushButton(materialIcon(u"check", Qt::white), QString(), content_);
  save_->setObjectName(u"saveSpecialtyAssessmentButton"_s);
  save_->setCursor(Qt::PointingHandCursor);
  saveRow->addWidget(save_);
  column->addLayout(saveRow);
  connect(save_, &QPushButton::clicked, this, &SpecialtyAssessmentPanel::save);
  body_->addWidget(content_);

  // Must be set before followLanguage() below, whose callback reads it.
  notifier_ = notifier ? notifier : &specialtyAssessmentProvider().watch(recordId_, this);
  connect(notifier_, &SpecialtyAssessmentNotifier::stateChanged, this,
          &SpecialtyAssessmentPanel::render);
  // The texts are set first, then the notifier's current state is drawn. notifier_ is a QPointer
  // and turns null if the notifier is destroyed while the panel lives on; the callback then
  // updates the texts alone.
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) render(notifier_->state());
  });
}

// Builds one page and, on the way, records its edits in fields_ and its labels in captions_. The
// caller puts the returned page into the stack.
QWidget* SpecialtyAssessmentPanel::buildSection(const QString& name, QWidget* parent) {
  const AssessmentSection& section = assessmentSections()[assessmentSectionIndex(name)];
  auto* box = new QWidget(parent);
  box->setObjectName(u"assessmentSection_"_s + name);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* heading = new QHBoxLayout();
  heading->setSpacing(6);
  auto* icon = new QLabel(box);
  icon->setPixmap(materialIconPixmap(section.icon, section.colour, 20, devicePixelRatioF()));
  heading->addWidget(icon);
  auto* label = new QLabel(box);
  // The label stays blank until retranslate() walks captions_. Bilingual takes the Arabic text
  // first, the reverse of the order in the table's structs.
  captions_.emplace_back(label, Bilingual{QString::fromUtf16(section.arabicHeading),
                                          QString::fromUtf16(section.heading)});
  label->setObjectName(u"assessmentSectionHeading"_s);
  label->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(label, section.colour);
  heading->addWidget(label, 1);
  column->addLayout(heading);
  for (const std::vector<const char*>& keys : section.rows) {
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    for (const char* key : keys) {
      // spec is dereferenced below without a test, so each key in a row must also be in
      // kAssessmentFields. The std::string makes the match compare characters; comparing the bare
      // pointers would depend on equal literals sharing an address.
      const AssessmentField* spec = nullptr;
      for (const AssessmentField& f : kAssessmentFields) {
        if (std::string(f.key) == key) spec = &f;
      }
      auto* cell = new QVBoxLayout();
      cell->setSpacing(4);
      auto* caption = new QLabel(box);
      captions_.emplace_back(caption, Bilingual{QString::fromUtf16(spec->arabicLabel),
                                                QString::fromUtf16(spec->label)});
      applyTextStyle(caption, TextRole::bodySmall, ColorRole::subdued);
      cell->addWidget(caption);
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QString::fromLatin1(key));
      edit->setPlaceholderText(QString::fromUtf16(spec->hint));
      caption->setBuddy(edit);
      cell->addWidget(edit);
      // Equal stretch divides the line evenly: three fields get a third each, a single one the
      // full width.
      row->addLayout(cell, 1);
      fields_[key] = edit;
    }
    column->addLayout(row);
  }
  return box;
}

QLineEdit* SpecialtyAssessmentPanel::field(const std::string& key) const {
  // find() leaves the map as it is for an unknown key, where operator[] would insert a null edit.
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : it->second;
}

QString SpecialtyAssessmentPanel::shownSection() const {
  // Gives "cardiology" before the first finished load, because the stack starts at index 0 behind
  // the progress ring.
  return QString::fromUtf16(assessmentSections()[sections_->currentIndex()].name);
}

void SpecialtyAssessmentPanel::retranslate() {
  const AssessmentPanelTexts& t = assessmentPanelTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  calculator_->setText(t.calculator.pick(code));
  save_->setText(t.save.pick(code));
  for (const auto& [label, text] : captions_) label->setText(text.pick(code));
}

// While loading, it returns before touching the form, so typed text is still there when the form
// comes back. Otherwise the fields are filled and the section chosen before the form becomes
// visible.
void SpecialtyAssessmentPanel::render(const SpecialtyAssessmentState& state) {
  if (state.loading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  fillAssessmentFields(state);
  sections_->setCurrentIndex(assessmentSectionIndex(state.specialty));
  save_->setEnabled(!state.saving);
  body_->setCurrentWidget(content_);
}

void SpecialtyAssessmentPanel::fillAssessmentFields(const SpecialtyAssessmentState& state) {
  // Without this flag each state change, such as the start of a save, would overwrite the doctor's
  // typing with the state's data.
  if (filled_) return;
  for (const AssessmentField& f : kAssessmentFields) {
    fields_.at(f.key)->setText(textOr(state.data, f.key));
  }
  filled_ = true;
}

void SpecialtyAssessmentPanel::save() {
  // Besides the disabled button, this check stops a second save while one is running, and covers a
  // notifier that no longer exists.
  if (!notifier_ || notifier_->state().saving) return;
  Json body = Json::object();
  // Each value is the edit's text as it stands, so an empty field is sent as empty text and not
  // left out.
  for (const AssessmentField& f : kAssessmentFields) body[f.key] = toStd(fields_.at(f.key)->text());
  const bool arabic = currentLanguageCode() == u"ar"_s;
  // The panel can be closed while the request runs, so the coroutine holds weak pointers and tests
  // them after the await. The body and the language are taken beforehand; typing during the
  // request does not change what is sent.
  QPointer<SpecialtyAssessmentPanel> self(this);
  QPointer<SpecialtyAssessmentNotifier> notifier = notifier_;
  launch([self, notifier, body = std::move(body), arabic]() mutable -> QCoro::Task<> {
    // The reload that follows a save drops the notifier's success text:
    // the report is shown from here.
    const WriteReport report = co_await notifier->save(std::move(body), arabic);
    if (!self || !notifier) co_return;
    showWriteReport(self, report);
  });
}

}  // namespace hc
