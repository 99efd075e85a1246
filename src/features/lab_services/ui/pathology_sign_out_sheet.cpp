/*
 * Presents one pathology case on a bottom sheet for reading, a final diagnosis and certification,
 * then signs it out through the repository. The constructor builds the column and connects the
 * diagnosis and the tick box to updateAction, which decides whether the commit button is enabled;
 * signOut tests the same conditions again and runs the request in a coroutine. signing_ links the
 * two: it is set before the request and cleared only on failure, because success closes the sheet.
 * Whatever is needed after that close is copied out of the sheet first.
 */
#include "features/lab_services/ui/pathology_sign_out_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/pathology_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kSignOutErrorRed(0xF4, 0x43, 0x36);

const Bilingual kSignOutTitle{u"اعتماد وتوقيع التقرير النسيجي"_s, u"Final Pathology Sign-Out"_s};
const Bilingual kCasePrefix{u"الحالة: "_s, u"Case: "_s};
const Bilingual kIndication{u"التاريخ السريري:"_s, u"Clinical Indication & History:"_s};
const Bilingual kNoHistory{u"لا يوجد تاريخ سريري سابق."_s, u"No prior clinical history noted."_s};
const Bilingual kGrossHeading{u"الوصف العياني (Gross Description):"_s,
                              u"Gross Specimen Description:"_s};
const Bilingual kGrossPendingShort{u"تفاصيل الفحص العياني قيد الانتظار."_s,
                                   u"Gross examination details pending."_s};
const Bilingual kFindings{u"الوصف المجهري (Microscopic Findings) *"_s, u"Microscopic Findings *"_s};
const Bilingual kFinalDiagnosis{u"التشخيص النهائي المعتمد (Final Pathologic Diagnosis) *"_s,
                                u"Final Pathologic Diagnosis *"_s};
const Bilingual kCertify{
    u"أقر بصفتي استشاري التشخيص النسيجي بصحة هذه النتائج وتوقيع التقرير إلكترونياً."_s,
    u"I hereby certify that I have reviewed the WSI slides and sign out this case as Attending "
    u"Pathologist."_s};
const Bilingual kSignedOutMessage{u"✅ تم اعتماد الحالة ونشر التقرير النسيجي النهائي."_s,
                                  u"✅ Case signed out and final pathology report published."_s};
const Bilingual kCommit{u"توقيع واعتماد التقرير النسيجي"_s, u"SIGN OUT & COMMIT REPORT"_s};

QLabel* signOutLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::Bold));
  label->setWordWrap(true);
  return label;
}

QLabel* signOutBox(const QString& objectName, const QString& text, QWidget* parent) {
  auto* box = new QLabel(parent);
  box->setObjectName(objectName);
  // The format is fixed because QLabel otherwise guesses it from the content: a history containing
  // something like "<b>" would be rendered as markup instead of shown as written.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setWordWrap(true);
  box->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; padding: 10px; }"_s.arg(
      styleSheetColor(withOpacity(currentTheme().colors.subdued, 0.1))));
  return box;
}

QPlainTextEdit* signOutField(const QString& objectName, int lines, QWidget* parent) {
  auto* field = new QPlainTextEdit(parent);
  field->setObjectName(objectName);
  // The height is fixed from the font, so longer text scrolls inside the field: at a line spacing
  // of 16, four lines give 16 * 4 + 18 = 82 pixels.
  field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * lines + 18);
  field->setTabChangesFocus(true);
  return field;
}

}  // namespace

PathologySignOutSheet::PathologySignOutSheet(std::shared_ptr<PathologyRepository> repository,
                                             PathologyCase pathologyCase, bool arabic,
                                             std::function<void(const PathologyCase&)> signedOut,
                                             QWidget* parent)
    : SheetCard(arabic, parent),
      repository_(std::move(repository)),
      case_(std::move(pathologyCase)),
      signedOut_(std::move(signedOut)) {
  setObjectName(u"pathologySignOutSheet"_s);
  QVBoxLayout* column = buildCard({u"verified_user"_s, colours::blue, kSignOutTitle.pick(arabic),
                                   kCasePrefix.pick(arabic) + case_.caseNumber});
  column->addWidget(signOutLabel(kIndication.pick(arabic), this));
  // The constructor argument has already been moved into case_, so the text is read from the
  // member. Only a zero-length history gets the fallback wording.
  column->addWidget(signOutBox(
      u"signOutHistory"_s,
      case_.clinicalHistory.isEmpty() ? kNoHistory.pick(arabic) : case_.clinicalHistory, this));
  column->addWidget(signOutLabel(kGrossHeading.pick(arabic), this));
  column->addWidget(signOutBox(
      u"signOutGross"_s,
      case_.grossDescription.isEmpty() ? kGrossPendingShort.pick(arabic) : case_.grossDescription,
      this));
  column->addWidget(signOutLabel(kFindings.pick(arabic), this));
  // Opens empty: the findings are the pathologist's own.
  findings_ = signOutField(u"microscopicFindingsField"_s, 3, this);
  column->addWidget(findings_);
  column->addWidget(signOutLabel(kFinalDiagnosis.pick(arabic), this));
  diagnosis_ = signOutField(u"finalDiagnosisField"_s, 4, this);
  diagnosis_->setPlaceholderText(
      u"e.g., Infiltrating ductal carcinoma, Grade II (Nottingham Histologic Score: 6/9). "
      u"Margins negative."_s);
  // Filled in before textChanged is connected below. updateAction reads certified_ and commit_,
  // which hold no valid pointer until they are created further down.
  diagnosis_->setPlainText(case_.finalDiagnosis);
  column->addWidget(diagnosis_);
  certified_ = new QCheckBox(kCertify.pick(arabic), this);
  certified_->setObjectName(u"certifySignOut"_s);
  column->addWidget(certified_);
  commit_ = new SheetActionButton(u"draw"_s, kCommit.pick(arabic), colours::blue, Qt::white, this);
  commit_->setObjectName(u"commitSignOutButton"_s);
  column->addWidget(commit_);

  connect(diagnosis_, &QPlainTextEdit::textChanged, this, &PathologySignOutSheet::updateAction);
  connect(certified_, &QCheckBox::toggled, this, &PathologySignOutSheet::updateAction);
  connect(commit_, &QPushButton::clicked, this, &PathologySignOutSheet::signOut);
  // Sets the starting state: the box begins unticked, so the button begins disabled even when the
  // case already brings a diagnosis.
  updateAction();
}

void PathologySignOutSheet::updateAction() {
  // Edits made while the request runs must not enable the button again. After a failure signOut
  // clears the flag and calls this method, which then catches up with those edits.
  if (signing_) return;
  commit_->setEnabled(certified_->isChecked() && !diagnosis_->toPlainText().trimmed().isEmpty());
}

void PathologySignOutSheet::signOut() {
  const QString diagnosis = diagnosis_->toPlainText().trimmed();
  // This method is public and can be called without the button, so it repeats the button's
  // conditions and returns silently when one is not met.
  if (signing_ || !certified_->isChecked() || diagnosis.isEmpty()) return;
  signing_ = true;
  commit_->setBusy(true);
  // The coroutine can outlive the sheet, so it holds its own repository pointer, the case id and
  // the trimmed text as it was at the click. The QPointer becomes null if the sheet is deleted
  // meanwhile.
  launch([self = QPointer<PathologySignOutSheet>(this), repository = repository_, id = case_.id,
          diagnosis, arabic = isArabic()]() -> QCoro::Task<> {
    PathologyCase signedCase;
    std::exception_ptr failure;
    try {
      signedCase = co_await repository->signOutPathologyCase(id, diagnosis);
    } catch (...) {
      failure = std::current_exception();
    }
    // Tested before either outcome is handled, which is why the exception was stored rather than
    // reported in the catch block. The pointer comes first, since stillShown needs a living sheet.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->signing_ = false;
      self->commit_->setBusy(false);
      self->updateAction();
      showMessage(self,
                  {u"Error signing out case: "_s + netErrorMessage(failure), kSignOutErrorRed});
      co_return;
    }
    // The window and the callback are taken before closeWith, after which self is no longer used.
    // The window is held by a QPointer because the callback could bring about its deletion.
    const QPointer<QWidget> window = self->window();
    std::function<void(const PathologyCase&)> signedOut = self->signedOut_;
    BottomSheet::closeWith(self);
    if (signedOut) signedOut(signedCase);
    if (window) {
      showSuccessMessage(window, kSignedOutMessage.pick(arabic));
    }
  });
}

void openPathologySignOutSheet(QWidget* context, std::shared_ptr<PathologyRepository> repository,
                               const PathologyCase& pathologyCase, bool arabic,
                               std::function<void(const PathologyCase&)> signedOut) {
  // The sheet keeps its own copy of the case, so the caller's reference need not outlive this
  // call.
  auto* sheet =
      new PathologySignOutSheet(std::move(repository), pathologyCase, arabic, std::move(signedOut));
  SheetOptions options;
  options.transparent = true;
  options.heightFactor = 0.88;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
