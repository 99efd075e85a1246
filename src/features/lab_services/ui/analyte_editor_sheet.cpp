/*
 * Builds the form for one laboratory analyte and sends its contents to the repository. The
 * constructor turns the server's map into an AnalyteDraft and fills the inputs from it; draft()
 * reads the inputs back, and analyteBody turns that into a request body or names what is wrong.
 * saveAnalyte() then runs the request in a coroutine that keeps its own hold on the repository, id
 * and body, and touches the sheet again only after checking that it is still there and shown.
 * saving_ stops a second request while one is running.
 */
#include "features/lab_services/ui/analyte_editor_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const Bilingual kEditorTitleNew{u"تعريف فحص مخبري جديد"_s, u"Manage Test Analyte"_s};
const Bilingual kEditorTitleEdit{u"تعديل الفحص المخبري"_s, u"Manage Test Analyte"_s};
const Bilingual kNameLabel{u"اسم الفحص (English) *"_s, u"Analyte Name (EN) *"_s};
const Bilingual kNameArLabel{u"اسم الفحص (عربي)"_s, u"Analyte Name (AR)"_s};
const Bilingual kCodeLabel{u"الرمز المختصر (Code) *"_s, u"Short Code *"_s};
const Bilingual kUnitLabel{u"وحدة القياس (Unit) *"_s, u"Unit *"_s};
const Bilingual kTubeLabel{u"لون وغطاء الأنبوب *"_s, u"Tube Cap *"_s};
const Bilingual kTurnaroundLabel{u"مدة الفحص (دقيقة)"_s, u"TAT (Mins)"_s};
const Bilingual kLoincLabel{u"LOINC Code (Universal)"_s, u"LOINC Code (Universal)"_s};
const Bilingual kVolumeLabel{u"حجم العينة (مل) *"_s, u"Specimen Volume (mL) *"_s};
const Bilingual kSaveAnalyte{u"حفظ الفحص في الكتالوج"_s, u"SAVE TO CATALOG"_s};
const Bilingual kRequiredMissing{u"يرجى تعبئة الحقول الإلزامية!"_s,
                                 u"Please fill required fields"_s};
const Bilingual kInvalidVolume{u"أدخل حجم عينة أكبر من صفر بالمليلتر."_s,
                               u"Enter a specimen volume above 0 mL."_s};
const Bilingual kAnalyteSaved{u"تم حفظ الفحص بنجاح"_s, u"Saved successfully"_s};

QLabel* editorLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setWordWrap(true);
  return label;
}

}  // namespace

AnalyteEditorSheet::AnalyteEditorSheet(std::shared_ptr<LabServicesRepository> repository,
                                       Json analyte, bool arabic, std::function<void()> saved,
                                       QWidget* parent)
    : SheetCard(arabic, parent), repository_(std::move(repository)), saved_(std::move(saved)) {
  setObjectName(u"analyteEditorSheet"_s);
  // Any JSON value that is not an object, null included, opens the form for a new analyte: id_
  // then stays empty, and the repository receives that empty id on saving.
  const bool editing = analyte.is_object();
  if (editing) id_ = labIdentifier(analyte, "id");
  const AnalyteDraft start = AnalyteDraft::of(analyte);
  // Kept beside the combo box because the box cannot hold a code it has no item for; draft() falls
  // back to this value.
  tubeAsReceived_ = start.tube;

  QVBoxLayout* column = buildCard({u"biotech"_s,
                                   colours::blue,
                                   (editing ? kEditorTitleEdit : kEditorTitleNew).pick(arabic),
                                   {}});
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  // Each field takes two grid rows, label above input, so callers step `row` by 2. For example,
  // place(4, 1, 1, ...) puts the label in row 4 and the input in row 5, both in column 1.
  const auto place = [this, grid](int row, int col, int span, const Bilingual& label,
                                  QWidget* input) {
    grid->addWidget(editorLabel(label.pick(isArabic()), this), row, col, 1, span);
    grid->addWidget(input, row + 1, col, 1, span);
  };
  name_ = field(u"analyteNameField"_s, start.name);
  place(0, 0, 2, kNameLabel, name_);
  nameAr_ = field(u"analyteNameArField"_s, start.nameAr);
  place(2, 0, 2, kNameArLabel, nameAr_);
  shortCode_ = field(u"shortCodeField"_s, start.shortCode);
  place(4, 0, 1, kCodeLabel, shortCode_);
  unit_ = field(u"unitField"_s, start.unit);
  place(4, 1, 1, kUnitLabel, unit_);

  tube_ = new QComboBox(this);
  tube_->setObjectName(u"tubeCapChoice"_s);
  tube_->setMinimumHeight(44);
  for (const TubeCapChoice& choice : tubeCapChoices()) {
    tube_->addItem(QString::fromUtf16(choice.label), QString::fromUtf16(choice.code));
  }
  // A code outside the seven shows no choice and goes back as it came.
  tube_->setCurrentIndex(tube_->findData(start.tube));
  place(6, 0, 1, kTubeLabel, tube_);
  turnaround_ = field(u"turnaroundField"_s, start.turnaround);
  // Input method hints shape an on-screen keyboard but do not filter a hardware one, so draft()
  // can still return text other than digits here.
  turnaround_->setInputMethodHints(Qt::ImhDigitsOnly);
  place(6, 1, 1, kTurnaroundLabel, turnaround_);
  loinc_ = field(u"loincField"_s, start.loinc);
  place(8, 0, 1, kLoincLabel, loinc_);
  volume_ = field(u"specimenVolumeField"_s, start.specimenVolume);
  volume_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  place(8, 1, 1, kVolumeLabel, volume_);
  column->addLayout(grid);

  column->addSpacing(6);
  save_ =
      new SheetActionButton(u"save"_s, kSaveAnalyte.pick(arabic), colours::blue, Qt::white, this);
  save_->setObjectName(u"saveAnalyteButton"_s);
  connect(save_, &QPushButton::clicked, this, &AnalyteEditorSheet::saveAnalyte);
  column->addWidget(save_);
}

AnalyteEditorSheet::~AnalyteEditorSheet() = default;

QLineEdit* AnalyteEditorSheet::field(const QString& objectName, const QString& text) {
  auto* edit = new QLineEdit(text, this);
  edit->setObjectName(objectName);
  edit->setMinimumHeight(44);
  return edit;
}

// Copies the texts exactly as typed, with no trimming or checking; judging them is left to
// analyteBody.
AnalyteDraft AnalyteEditorSheet::draft() const {
  AnalyteDraft draft;
  draft.name = name_->text();
  draft.nameAr = nameAr_->text();
  draft.shortCode = shortCode_->text();
  draft.unit = unit_->text();
  // Index -1 means that nothing is chosen, so the code from the server is returned unchanged. Once
  // the user picks a cap, the item's data wins.
  draft.tube = tube_->currentIndex() >= 0 ? tube_->currentData().toString() : tubeAsReceived_;
  draft.turnaround = turnaround_->text();
  draft.loinc = loinc_->text();
  draft.specimenVolume = volume_->text();
  return draft;
}

// The form is checked before saving_ is set, so a rejected form leaves the button usable. After
// that the coroutine is responsible for the flag: it clears it on failure, while on success the
// sheet closes with it still set.
void AnalyteEditorSheet::saveAnalyte() {
  if (saving_) return;
  std::variant<Json, AnalyteProblem> body = analyteBody(draft());
  if (const auto* problem = std::get_if<AnalyteProblem>(&body)) {
    // Every problem other than requiredMissing gets the volume text, so a new AnalyteProblem value
    // needs its own case here.
    const Bilingual& text =
        *problem == AnalyteProblem::requiredMissing ? kRequiredMissing : kInvalidVolume;
    showMessage(this, {text.pick(isArabic()), colours::amber});
    return;
  }
  saving_ = true;
  save_->setBusy(true);
  // The sheet is held weakly and the rest by value, so the request can finish after the sheet is
  // gone. std::get cannot throw here, since the problem case has already returned.
  launch([self = QPointer<AnalyteEditorSheet>(this), repository = repository_, id = id_,
          body = std::get<Json>(std::move(body))]() -> QCoro::Task<> {
    // Keeping the exception lets one check of `self` below serve both outcomes before either
    // touches the sheet.
    std::exception_ptr failure;
    try {
      co_await repository->saveAnalyte(id, body);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->saving_ = false;
      self->save_->setBusy(false);
      showErrorMessage(self, u"Error: "_s + netErrorMessage(failure));
      co_return;
    }
    // Whatever is needed after closing is copied out first, because `self` must not be relied on
    // once closeWith has run. The window is held weakly, as `saved` runs before it is used.
    const QPointer<QWidget> window = self->window();
    const bool arabic = self->isArabic();
    std::function<void()> saved = self->saved_;
    BottomSheet::closeWith(self);
    // Calling an empty std::function would throw, so a caller may pass none.
    if (saved) saved();
    if (window) showSuccessMessage(window, kAnalyteSaved.pick(arabic));
  });
}

void openAnalyteEditorSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                            const Json& analyte, bool arabic, std::function<void()> saved) {
  auto* sheet = new AnalyteEditorSheet(std::move(repository), analyte, arabic, std::move(saved));
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
