/*
 * Lets the user choose a sample type and a microscope frame, sends them to the classifier and
 * shows its reply as a summary over indented JSON. The constructor builds the widgets once, mostly
 * without texts; the actions change sampleType_, imagePath_, analysing_ and result_ and then call
 * render(), which brings the widgets in line with them. The preview's image is the exception, as
 * picking a frame sets it directly. Picking and inference are coroutines that may resume after the
 * screen is gone, so both test a QPointer before touching a member again.
 */
#include "features/lab_services/ui/ai_microscopy_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/lab_reply_text.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kMicroscopyBar(0x1E, 0x29, 0x3B);

// The bilingual texts hold Arabic first and English second; pick() chooses by language code or by
// an Arabic flag.
const Bilingual kMicroscopyTitle{u"الذكاء الاصطناعي للمجهر ومسحات الدم"_s,
                                 u"AI Microscopy Vision Classifier"_s};
const Bilingual kBloodSmear{u"مسحة دم طرفية (PBS)"_s, u"Blood Smear (PBS)"_s};
const Bilingual kSediment{u"راسب البول (Sediment)"_s, u"Urine Sediment"_s};
const Bilingual kFramePlaceholder{u"التقط أو اختر صورة مجهرية بدقة 100x أو 40x"_s,
                                  u"Capture or Upload 100x / 40x Microscopic Frame"_s};
const Bilingual kChooseFrame{u"اختيار صورة"_s, u"Choose Frame"_s};
const Bilingual kRunInference{u"تحليل بالذكاء الاصطناعي"_s, u"RUN AI INFERENCE"_s};
const Bilingual kReportHeading{u"تقرير الذكاء الاصطناعي المورفولوجي:"_s,
                               u"AI Morphological Classification Report:"_s};
const Bilingual kPatternPrefix{u"النمط: "_s, u"Pattern: "_s};
const Bilingual kPatternDone{u"اكتمل التقييم"_s, u"Evaluation Complete"_s};
const Bilingual kSedimentPrefix{u"الراسب: "_s, u"Sediment: "_s};
const Bilingual kSedimentDone{u"اكتمل التقييم"_s, u"Evaluation complete"_s};
const Bilingual kVisionError{u"خطأ في تحليل الصورة: "_s, u"Vision analysis error: "_s};
const Bilingual kPickFrameTitle{u"اختر صورة مجهرية"_s, u"Choose a microscopic frame"_s};
// The picker receives only the text of the current language, so a new image format has to be added
// to the patterns of both.
const Bilingual kImageFilter{u"الصور (*.jpg *.jpeg *.png *.bmp *.webp)"_s,
                             u"Images (*.jpg *.jpeg *.png *.bmp *.webp)"_s};

// Makes a checkable button without a text, which render() fills in. It does not exclude its
// sibling by itself; the QButtonGroup in the constructor does that.
QPushButton* segmentButton(const QString& name, const QString& icon, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(44);
  button->setIcon(materialIcon(icon, colours::blue));
  button->setFont(interfaceFont(14, QFont::DemiBold));
  return button;
}

}  // namespace

CoverImagePreview::CoverImagePreview(double radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {}

// A null image is accepted and brings the placeholder back, because paintEvent chooses between the
// two by image_.isNull().
void CoverImagePreview::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

void CoverImagePreview::setPlaceholder(const QString& icon, const QString& text) {
  icon_ = icon;
  text_ = text;
  update();
}

// Paints in layers: the filled rounded box, then the image or the placeholder, and the border last
// so that the image cannot cover it.
void CoverImagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Theme& theme = currentTheme();
  // The box is drawn one pixel inside the widget, which leaves room for the antialiased border; on
  // the edge itself its outer half would be cut off.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath outline;
  outline.addRoundedRect(box, radius_, radius_);
  painter.fillPath(outline, theme.colors.highestSurface);
  if (!image_.isNull()) {
    // Cover: the smaller scale that fills both sides, centred, the rest cut.
    const QSizeF scaled = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 400x240 widget gives a 398x238 box. An 800x600 image needs the factors 0.4975 and about
    // 0.397, the larger one wins, and it is drawn at 398x298.5, starting 30.25 above the box.
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    // The clip cuts the overflow to the rounded corners. It has to be undone before the border is
    // drawn, or the outer half of that line would be clipped as well.
    painter.save();
    painter.setClipPath(outline);
    painter.drawImage(target, image_);
    painter.restore();
  } else {
    const int iconSize = 48;
    // The pixmap is requested for the widget's device pixel ratio, so the icon stays sharp on a
    // scaled display.
    const QPixmap picture =
        materialIconPixmap(icon_, theme.colors.subdued, iconSize, devicePixelRatioF());
    // Icon and text are placed around the middle: the 48-high icon ends 4 above it and the text
    // begins 8 below, a gap of 12. The text box is 48 high and inset by 16 on each side for
    // wrapped lines.
    const QRectF textBox(box.left() + 16, box.center().y() + 8, box.width() - 32, 48);
    painter.drawPixmap(QPointF(box.center().x() - iconSize / 2.0, box.center().y() - iconSize - 4),
                       picture);
    painter.setPen(theme.colors.onSurface);
    painter.setFont(interfaceFont(14, QFont::Bold));
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
  }
  painter.setPen(QPen(theme.colors.outline, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}

// Every type other than "urinalysis_sediment" is summarised as a blood smear. The fallback texts
// are picked in the same language as the prefix, while a text from the reply is shown as the
// server wrote it.
QString microscopySummary(const QString& sampleType, const Json& result, bool arabic) {
  if (sampleType == u"urinalysis_sediment"_s) {
    return kSedimentPrefix.pick(arabic) +
           textOr(result, "sediment_summary", kSedimentDone.pick(arabic));
  }
  const Json& morphology = member(result, "rbc_morphology");
  return kPatternPrefix.pick(arabic) +
         textOr(morphology, "predominant_pattern", kPatternDone.pick(arabic));
}

// Builds the widget tree from top to bottom and connects it. render() touches nearly all of these
// members, so they must exist before followLanguage() is given the callback near the end.
AiMicroscopyScreen::AiMicroscopyScreen(std::shared_ptr<LabServicesRepository> repository,
                                       QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"aiMicroscopyScreen"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  bar_ =
      std::make_unique<LabServicesBar>(makeLabServicesBar(u"microscopy"_s, kMicroscopyBar, this));
  outer->addWidget(bar_->bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"microscopyScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(16);

  auto* segments = new QHBoxLayout;
  segments->setSpacing(8);
  bloodSmear_ = segmentButton(u"sampleBloodSmear"_s, u"bloodtype"_s, page);
  sediment_ = segmentButton(u"sampleSediment"_s, u"water_drop"_s, page);
  const QString segmentStyle =
      u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
      u" border-radius: 20px; padding: 0 12px; }"
      u"QPushButton:checked { background: %2; }"_s.arg(
          styleSheetColor(colours::blue), styleSheetColor(withOpacity(colours::blue, 0.15)));
  bloodSmear_->setStyleSheet(segmentStyle);
  sediment_->setStyleSheet(segmentStyle);
  // The exclusive group keeps exactly one type checked: clicking the checked button again does not
  // uncheck it.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(bloodSmear_);
  group->addButton(sediment_);
  // Matches the initial value of sampleType_. setChecked() does not emit clicked(), so
  // chooseSampleType() is not run by it.
  bloodSmear_->setChecked(true);
  connect(bloodSmear_, &QAbstractButton::clicked, this,
          [this] { chooseSampleType(u"blood_smear"_s); });
  connect(sediment_, &QAbstractButton::clicked, this,
          [this] { chooseSampleType(u"urinalysis_sediment"_s); });
  segments->addWidget(bloodSmear_, 1);
  segments->addWidget(sediment_, 1);
  column->addLayout(segments);

  preview_ = new CoverImagePreview(20, page);
  preview_->setObjectName(u"microscopyPreview"_s);
  preview_->setFixedHeight(240);
  column->addWidget(preview_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  choose_ = new QPushButton(materialIcon(u"photo_library", colours::blue), QString(), page);
  choose_->setObjectName(u"chooseFrameButton"_s);
  choose_->setAutoDefault(false);
  choose_->setCursor(Qt::PointingHandCursor);
  choose_->setMinimumHeight(48);
  choose_->setFont(interfaceFont(14, QFont::Bold));
  choose_->setStyleSheet(
      u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
      u" border-radius: 12px; padding: 0 12px; }"_s.arg(styleSheetColor(colours::blue)));
  // A click handler cannot await, so the coroutine is started and left to finish by itself;
  // pickMicroscopyFrame() deals with the picker's exceptions.
  connect(choose_, &QPushButton::clicked, this, [this] { fireAndForget(pickMicroscopyFrame()); });
  buttons->addWidget(choose_, 1);
  run_ = new QPushButton(page);
  run_->setObjectName(u"runInferenceButton"_s);
  run_->setAutoDefault(false);
  run_->setCursor(Qt::PointingHandCursor);
  run_->setMinimumHeight(48);
  run_->setFont(interfaceFont(14, QFont::Bold));
  run_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      u" padding: 0 12px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(colours::blue), styleSheetColor(withOpacity(colours::blue, 0.4))));
  // The button paints its own text, and this layout only lays the spinner over it. The leading
  // edge is the left one, or the right one when the layout is mirrored, and the stretch keeps the
  // spinner there.
  auto* runInside = new QHBoxLayout(run_);
  runInside->setContentsMargins(14, 0, 14, 0);
  runSpinner_ = new ProgressSpinner(Qt::white, 18, run_);
  runSpinner_->setObjectName(u"runInferenceSpinner"_s);
  runSpinner_->hide();
  runInside->addWidget(runSpinner_, 0, Qt::AlignLeading | Qt::AlignVCenter);
  runInside->addStretch(1);
  connect(run_, &QPushButton::clicked, this, [this] { fireAndForget(runMicroscopyInference()); });
  buttons->addWidget(run_, 1);
  column->addLayout(buttons);

  reportHeading_ = new QLabel(page);
  reportHeading_->setObjectName(u"microscopyReportHeading"_s);
  reportHeading_->setFont(interfaceFont(16, QFont::Bold));
  column->addWidget(reportHeading_);
  auto* reportContent = new QWidget;
  auto* reportColumn = new QVBoxLayout(reportContent);
  reportColumn->setContentsMargins(16, 14, 16, 14);
  reportColumn->setSpacing(10);
  summary_ = new QLabel(reportContent);
  summary_->setObjectName(u"microscopySummary"_s);
  summary_->setWordWrap(true);
  summary_->setFont(interfaceFont(15, QFont::Bold));
  summary_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::blue)));
  reportColumn->addWidget(summary_);
  auto* rule = new QFrame(reportContent);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  reportColumn->addWidget(rule);
  json_ = new QLabel(reportContent);
  json_->setObjectName(u"microscopyJson"_s);
  // Plain text is forced because QLabel otherwise guesses the format, and a reply containing
  // markup could be rendered instead of shown literally.
  json_->setTextFormat(Qt::PlainText);
  json_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  json_->setFont(figuresFont(12));
  // JSON reads from left to right in either language, so direction and alignment are fixed here
  // against a mirrored Arabic layout.
  json_->setLayoutDirection(Qt::LeftToRight);
  json_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reportColumn->addWidget(json_);
  auto* card = new AppCard(reportContent, page);
  card->setObjectName(u"microscopyReport"_s);
  reportCard_ = card;
  column->addWidget(reportCard_);
  column->addStretch(1);
  // The scroll area takes ownership of `page`, which was created without a parent. QScrollArea
  // needs the page's layout to be set before this call.
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);

  followLanguage(this, [this] { render(); });
  // The registry creates the screen without a parent, so its surroundings can be examined only
  // after it has been placed and shown.
  runAfterFirstFrame(this, [this] { showDrawerButtonInShell(*bar_, this); });
}

// Defined here because the header only declares LabServicesBar, and the unique_ptr needs the
// complete type to delete it.
AiMicroscopyScreen::~AiMicroscopyScreen() = default;

// Derives texts, visibility and enabled states from the current fields and changes none of them,
// so it can be called again at will. Whoever changes a field calls it afterwards.
void AiMicroscopyScreen::render() {
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  bar_->title->setText(kMicroscopyTitle.pick(code));
  bloodSmear_->setText(kBloodSmear.pick(code));
  sediment_->setText(kSediment.pick(code));
  preview_->setPlaceholder(u"camera_alt"_s, kFramePlaceholder.pick(code));
  choose_->setText(kChooseFrame.pick(code));
  run_->setText(kRunInference.pick(code));
  // The icon gives way while the spinner is shown, since both belong to the same running state.
  run_->setIcon(analysing_ ? QIcon() : materialIcon(u"auto_awesome", Qt::white));
  runSpinner_->setVisible(analysing_);
  // Running needs a chosen frame and no run under way; runMicroscopyInference() tests the same two
  // conditions for calls that do not come from the button.
  run_->setEnabled(imagePath_.has_value() && !analysing_);
  reportHeading_->setText(kReportHeading.pick(code));
  reportHeading_->setVisible(result_.has_value());
  reportCard_->setVisible(result_.has_value());
  // The report is rebuilt from the stored reply, so a language switch translates the prefix
  // without another request.
  if (result_) {
    summary_->setText(microscopySummary(sampleType_, *result_, arabic));
    json_->setText(indentedJsonText(*result_));
  }
}

// Serves the buttons and callers in code alike. Checking the button here matters for the latter,
// and the group then unchecks the other one. It causes no second call, because setChecked() does
// not emit clicked().
void AiMicroscopyScreen::chooseSampleType(const QString& type) {
  sampleType_ = type;
  (type == u"urinalysis_sediment"_s ? sediment_ : bloodSmear_)->setChecked(true);
  result_.reset();
  render();
}

// Opens the file dialog and, if a file is chosen, loads it into the preview and clears the report.
// Cancelling leaves the frame and report as they were.
QCoro::Task<> AiMicroscopyScreen::pickMicroscopyFrame() {
  QPointer<AiMicroscopyScreen> self(this);
  const QString code = currentLanguageCode();
  FilePickRequest request{kPickFrameTitle.pick(code), {kImageFilter.pick(code)}, {}};
  std::optional<QString> path;
  try {
    path = co_await filePicker().pickFile(this, std::move(request));
  } catch (...) {
    // A picker that throws is treated like a cancelled one, which keeps this coroutine from
    // throwing.
    path.reset();
  }
  // The screen may have been deleted while the dialog was open, so `self` is tested before any
  // member is used.
  if (!self || !path) co_return;
  imagePath_ = *path;
  QImageReader reader(*path);
  // Applies the orientation stored in the image's metadata, so it must be set before read(). An
  // undecodable file gives a null image, and the preview then shows its placeholder.
  reader.setAutoTransform(true);
  preview_->setImage(reader.read());
  result_.reset();
  render();
}

// Sends the chosen frame to the classifier and stores the reply or shows the failure. Without a
// frame, or while a run is under way, it returns silently.
QCoro::Task<> AiMicroscopyScreen::runMicroscopyInference() {
  if (!imagePath_ || analysing_) co_return;
  QPointer<AiMicroscopyScreen> self(this);
  // The repository, type and path are copied into the coroutine, so the request does not depend on
  // the screen's members while it is suspended and the repository survives the screen's closing.
  std::shared_ptr<LabServicesRepository> repository = repository_;
  const QString type = sampleType_;
  const QString path = *imagePath_;
  // Set before the first suspension, so a second click meets the guard above; render() then
  // disables the button and shows the spinner.
  analysing_ = true;
  render();
  Json reply;
  std::exception_ptr failure;
  try {
    reply = co_await repository->runMicroscopyInference(type, path);
  } catch (...) {
    // The failure is only stored here, so that success and failure share the check for a closed
    // screen and the reset of analysing_ below.
    failure = std::current_exception();
  }
  if (!self) co_return;
  analysing_ = false;
  if (failure) {
    // The prefix follows the language at the moment of failure, not the one in use when the run
    // began.
    showErrorMessage(this, kVisionError.pick(isArabicUi()) + netErrorMessage(failure, true));
  } else {
    result_ = std::move(reply);
  }
  render();
}

}  // namespace hc
