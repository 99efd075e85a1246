/*
 * Collects an informed consent on a bottom sheet and submits it together with a drawn signature.
 * Dragging on the pad fills a list of points in which an empty entry ends a stroke; the same
 * painter turns that list into the picture on screen and into the PNG that is sent. Sealing checks
 * the signature and the patient first, then copies the form's values into a coroutine that makes
 * the request. That coroutine can outlive the sheet, so it looks at the sheet again after the wait
 * before touching it. One flag, set and cleared together with the button's busy look, keeps a
 * second submission out.
 */
#include "features/acute/ui/consent_signature_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/practice/state/open_consultations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kConsentInk(0x0F, 0x17, 0x2A);
const QColor kConsentAccent(0xD3, 0x2F, 0x2F);
constexpr qreal kSignaturePixelRatio = 3.0;

const Bilingual kConsentTitle{u"الإقرار والموافقة الطبية المستنيرة (ختم SHA-256)"_s,
                              u"Informed Consent & SHA-256 Seal"_s};
const Bilingual kConsentCaption{u"التوقيع الحي للمريض أو ولي الأمر:"_s,
                                u"Patient / Legal Guardian Touch Signature:"_s};
const Bilingual kConsentClear{u"مسح التوقيع"_s, u"Clear Signature"_s};
const Bilingual kConsentSeal{u"اعتماد التوقيع وختم الإقرار"_s, u"SEAL CONSENT (SHA-256)"_s};
const Bilingual kConsentTypeLabel{u"نوع الإقرار"_s, u"Consent Type"_s};
const Bilingual kConsentIntervention{u"الإجراء أو العملية المقصودة *"_s,
                                     u"Target Intervention / Surgery *"_s};
const Bilingual kConsentSigner{u"اسم الموقِّع (المريض / ولي الأمر) *"_s,
                               u"Signer Name (Patient / Guardian) *"_s};
const Bilingual kConsentRisks{u"المخاطر المحددة التي شُرحت *"_s, u"Specific Risks Disclosed *"_s};
// The consent types this sheet sends.
constexpr KeyLabel kConsentTypes[] = {{u"major_surgery", u"جراحة كبرى", u"Major surgery"}};

// The returned layout has no parent yet; the caller must add it to the sheet's column. The label
// and the field are parented by the caller's widget, and the buddy link ties the caption to its
// field for accessibility.
QVBoxLayout* consentCaptioned(QWidget* parent, const QString& caption, QWidget* field) {
  auto* box = new QVBoxLayout();
  box->setSpacing(6);
  auto* label = new QLabel(caption, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setBuddy(field);
  box->addWidget(label);
  box->addWidget(field);
  return box;
}

}  // namespace

// --- the pad ---------------------------------------------------------------------

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
  setObjectName(u"consentSignaturePad"_s);
  setFixedHeight(160);
  setCursor(Qt::CrossCursor);
  // The rounded frame leaves the four corners unpainted, so Qt has to keep filling the background
  // behind the pad. Declaring the paint opaque would leave stale pixels there.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SignaturePad::clear() {
  points_.clear();
  update();
}

void SignaturePad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  // A one pixel pen is centred on its path, so the half pixel inset puts the line on whole pixels:
  // a pad 400 wide gets its edges at 0.5 and 399.5, and the border covers 0 to 1 and 399 to 400
  // instead of blurring over two columns.
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(frame, Qt::white);
  painter.setPen(QPen(currentTheme().colors.outline, 1.0));
  painter.drawPath(frame);
  // Qt keeps sending moves to the pad while the button is held, even outside it, so recorded
  // positions can lie beyond the frame. The clip keeps such strokes off the border's outside and
  // the rounded corners.
  painter.setClipPath(frame);
  SignaturePadPainter(points_).paint(painter, size());
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Pressing only arms the drag; positions are recorded by the move handler, which ignores moves
  // until this flag is set.
  dragging_ = true;
  event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  points_.emplace_back(event->position());
  update();
  event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button in the middle of a drag does not end the stroke; only the left button
  // that began it does.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  // Without this break the last position of one stroke and the first of the next would be
  // neighbours in the list, with nothing to show that the pen was lifted between them.
  points_.emplace_back(std::nullopt);
  update();
  event->accept();
}

// Repeats the pad's drawing on an image instead of grabbing the widget, so the border and the
// theme's colours stay out of the picture. An exception ends as an empty result too, which leaves
// the caller a single failure case to handle.
std::optional<QByteArray> renderSignaturePng(const SignaturePad& pad) {
  try {
    if (pad.width() <= 0 || pad.height() <= 0) return std::nullopt;
    // A pad of 400 by 160 becomes an image of 1200 by 480 pixels. Setting the ratio on the image
    // afterwards lets the painter go on working in pad coordinates, so the points need no scaling.
    QImage image(pad.size() * kSignaturePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(kSignaturePixelRatio);
    // A new QImage holds uninitialised memory; the fill has to come before any drawing.
    image.fill(Qt::white);
    {
      // The inner scope ends the painter before the writer reads the image.
      QPainter painter(&image);
      SignaturePadPainter(pad.points()).paint(painter, pad.size());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

// --- the sheet -------------------------------------------------------------------

const Bilingual& ConsentSignatureDialog::missingSignatureText() {
  // Like the other texts below, built on the first call and kept until the program ends, so
  // callers may hold the reference.
  static const Bilingual text{u"الرجاء أخذ توقيع المريض أو ولي الأمر."_s,
                              u"Please capture patient/guardian signature."_s};
  return text;
}

const Bilingual& ConsentSignatureDialog::sealedText() {
  static const Bilingual text{
      u"\u2705 خُتم الإقرار تشفيرياً بختم SHA-256 غير قابل للإنكار."_s,
      u"\u2705 Consent cryptographically sealed with SHA-256 Non-Repudiation stamp."_s};
  return text;
}

const Bilingual& ConsentSignatureDialog::defaultRisks() {
  static const Bilingual text{
      u"نزيف، عدوى موضع الجراحة (SSI)، خثار الأوردة العميقة (DVT)، تفاعل ضار للتخدير."_s,
      u"Hemorrhage, Surgical Site Infection (SSI), Deep Vein Thrombosis (DVT), Anesthesia "
      u"Adverse Reaction."_s};
  return text;
}

const Bilingual& ConsentSignatureDialog::defaultIntervention() {
  static const Bilingual text{u"تدخل جراحي / رعاية سريرية"_s,
                              u"Surgical Intervention / Clinical Care"_s};
  return text;
}

const Bilingual& ConsentSignatureDialog::noPatientText() {
  static const Bilingual text{
      u"لا يوجد ملف زيارة مفتوح لهذه الكشفية: افتح ملف الزيارة أولاً ليُوثَّق الإقرار باسم مريضها."_s,
      u"This visit's consultation is not open: open the visit's workspace first, so that the "
      u"consent is filed for its patient."_s};
  return text;
}

// Builds the form from top to bottom; the order of the calls is the order on the sheet. Texts are
// picked once from the base's isArabic(), and nothing here picks them again after a language
// change.
ConsentSignatureDialog::ConsentSignatureDialog(const DialogArguments& arguments, QWidget* parent)
    : SheetCard(arguments.flag(u"arabic"_s, isArabicUi()), parent),
      patientId_(arguments.text(u"patientId"_s).trimmed()),
      visitId_(arguments.integer(u"visitId"_s)) {
  setObjectName(u"consentSignatureDialog"_s);
  const bool arabic = isArabic();
  QVBoxLayout* column = buildCard({u"draw"_s, kConsentAccent, kConsentTitle.pick(arabic), {}});

  const auto line = [this](const QString& objectName, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(objectName);
    edit->setMinimumHeight(44);
    return edit;
  };
  // Trimming first makes a procedure of spaces count as none, so the default intervention is
  // filled in.
  const QString procedure = arguments.text(u"procedure"_s).trimmed();
  intervention_ = line(u"consentIntervention"_s,
                       procedure.isEmpty() ? defaultIntervention().pick(arabic) : procedure);
  column->addLayout(consentCaptioned(this, kConsentIntervention.pick(arabic), intervention_));
  // The signer starts as the patient: the opener's name, else the name of
  // the visit's open consultation.
  QString patientName = arguments.text(u"patientName"_s).trimmed();
  if (patientName.isEmpty() && visitId_ > 0) {
    if (const std::optional<OpenConsultation> visit = openConsultations().find(visitId_)) {
      patientName = visit->patientName.trimmed();
    }
  }
  signer_ = line(u"consentSigner"_s, patientName);
  column->addLayout(consentCaptioned(this, kConsentSigner.pick(arabic), signer_));
  // Sent with every consent; shown so that nobody signs something else.
  auto* type =
      line(u"consentType"_s, keyLabel(kConsentTypes, u"major_surgery", arabic ? u"ar" : u"en"));
  // Display only: the widget is not kept in a member, and submitSignedConsent() does not read it.
  type->setReadOnly(true);
  column->addLayout(consentCaptioned(this, kConsentTypeLabel.pick(arabic), type));
  risks_ = new QPlainTextEdit(defaultRisks().pick(arabic), this);
  risks_->setObjectName(u"consentRisks"_s);
  risks_->setFixedHeight(90);
  column->addLayout(consentCaptioned(this, kConsentRisks.pick(arabic), risks_));

  auto* caption = new QLabel(kConsentCaption.pick(arabic), this);
  caption->setFont(interfaceFont(14, QFont::Bold));
  column->addWidget(caption);
  pad_ = new SignaturePad(this);
  column->addWidget(pad_);
  auto* clear = new QPushButton(kConsentClear.pick(arabic), this);
  clear->setObjectName(u"consentClearButton"_s);
  clear->setFlat(true);
  clear->setCursor(Qt::PointingHandCursor);
  clear->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.error)));
  connect(clear, &QPushButton::clicked, pad_, &SignaturePad::clear);
  column->addWidget(clear, 0, Qt::AlignTrailing);

  seal_ = new SheetActionButton(u"lock"_s, kConsentSeal.pick(arabic), kConsentInk, Qt::white, this);
  seal_->setObjectName(u"consentSealButton"_s);
  connect(seal_, &QPushButton::clicked, this, &ConsentSignatureDialog::submitSignedConsent);
  column->addWidget(seal_);
}

// Runs at each sealing, not when the sheet is built, so a consultation opened in the meantime
// counts. The opener's id wins; with no id and visit 0 the answer is none, and so it is when the
// open consultation carries a blank id.
std::optional<QString> ConsentSignatureDialog::consentPatient() const {
  if (!patientId_.isEmpty()) return patientId_;
  if (visitId_ <= 0) return std::nullopt;
  const std::optional<OpenConsultation> visit = openConsultations().find(visitId_);
  if (!visit || visit->patientId.trimmed().isEmpty()) return std::nullopt;
  return visit->patientId.trimmed();
}

void ConsentSignatureDialog::submitSignedConsent() {
  // The method is public and can be called without the button, so the busy look alone would not
  // stop a second request.
  if (submitting_) return;
  if (pad_->points().empty()) {
    showErrorMessage(this, missingSignatureText().pick(isArabic()));
    return;
  }
  const std::optional<QString> patientId = consentPatient();
  if (!patientId) {
    showErrorMessage(this, noPatientText().pick(isArabic()));
    return;
  }
  // From here on, a path that leaves the sheet in use must call setSubmitting(false), or sealing
  // stays locked.
  setSubmitting(true);
  std::optional<QByteArray> png = renderSignaturePng(*pad_);
  if (!png) {
    setSubmitting(false);
    return;
  }
  // Everything the request needs is copied or moved in now, because the sheet and its fields may
  // be destroyed during the wait. The captures live in the closure and not in the coroutine's
  // frame, so the closure has to last as long as the task.
  launch([self = QPointer<ConsentSignatureDialog>(this), patientId = *patientId,
          intervention = intervention_->text().trimmed(), risks = risks_->toPlainText().trimmed(),
          png = std::move(*png), signer = signer_->text().trimmed(),
          arabic = isArabic()]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      // The local shared pointer keeps the repository alive across the wait.
      const std::shared_ptr<SpecialtyClinicalRepository> repository =
          specialtyClinicalRepositoryProvider();
      co_await repository->submitConsent(patientId, intervention, risks, png, signer);
    } catch (...) {
      // Stored instead of handled here, so that success and failure both pass the check on the
      // sheet below.
      failure = std::current_exception();
    }
    // A sheet that is gone or no longer shown gets no message and no signal, whatever the outcome
    // of the request.
    if (!self || !self->stillShown()) co_return;
    // Unlocked before the signal, so a listener already finds the sheet ready for another try.
    self->setSubmitting(false);
    Q_EMIT self->submissionFinished(!failure);
    if (failure) {
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // Taken before closing, since the sheet may not be usable afterwards; the success message
    // needs a widget that remains.
    const QPointer<QWidget> window = self->window();
    BottomSheet::closeWith(self);
    if (window) showSuccessMessage(window, sealedText().pick(arabic), kMessageDuration);
  });
}

// The only place that changes the flag after construction, which keeps it and the button in step.
void ConsentSignatureDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  seal_->setBusy(submitting);
}

}  // namespace hc
