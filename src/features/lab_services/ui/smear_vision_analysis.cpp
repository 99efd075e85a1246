/*
 * Sends a picked smear image for analysis and shows what comes back. runSmearVisionAnalysis is a
 * single coroutine that passes through the file picker, the progress dialog, the upload and then
 * either an error message or the result dialog. The context widget can vanish during the picking
 * or the upload, so it is held by a QPointer and tested after each of the two. smearFinding turns
 * the reply's values into the text that SmearVisionResultDialog displays.
 */
#include "features/lab_services/ui/smear_vision_analysis.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab_services/data/lab_reply_text.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSmearSky(0x38, 0xBD, 0xF8);

const Bilingual kSmearTitle{u"نتيجة تصنيف المسحة بالذكاء الاصطناعي"_s,
                            u"AI Smear Classification Result"_s};
const Bilingual kSmearPlatelets{u"كفاية الصفائح: "_s, u"Platelet Adequacy: "_s};
const Bilingual kSmearPlateletsDefault{u"كافية"_s, u"Adequate"_s};
const Bilingual kSmearWbc{u"التعداد التفريقي للكريات البيض: "_s, u"WBC Differential: "_s};
const Bilingual kSmearRbc{u"تشوه الكريات الحمر: "_s, u"RBC Poikilocytosis: "_s};
const Bilingual kSmearOk{u"موافق"_s, u"OK"_s};
const Bilingual kSmearUploading{u"جارٍ رفع المسحة وتحليلها..."_s,
                                u"Uploading and analysing the smear..."_s};
const Bilingual kSmearError{u"خطأ في تحليل الذكاء الاصطناعي: "_s, u"AI Vision Error: "_s};
const Bilingual kSmearPickTitle{u"اختر صورة المسحة"_s, u"Choose the smear image"_s};
// One entry in Qt's file filter form, a name with its patterns in brackets. The patterns have to
// stay the same in both languages.
const Bilingual kSmearImageFilter{u"الصور (*.jpg *.jpeg *.png *.bmp *.webp)"_s,
                                  u"Images (*.jpg *.jpeg *.png *.bmp *.webp)"_s};

// A finding of the reply in its plain text form; `fallback` when missing or null.
QString smearFinding(const Json& reply, std::string_view key, const QString& fallback) {
  const Json& value = member(reply, key);
  // Only null counts as absent: an empty list or an empty string in the reply goes through
  // plainReplyText and does not bring in the fallback.
  return value.is_null() ? fallback : plainReplyText(value);
}

// The progress dialog of the upload.
class SmearUploadProgress : public QWidget {
 public:
  // Offers no button, since the dialog is opened as not dismissible; the coroutine takes it away
  // when the upload ends.
  explicit SmearUploadProgress(bool arabic) {
    setObjectName(u"smearUploadProgress"_s);
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(14);
    row->addWidget(new ProgressSpinner(kSmearSky, 28, this));
    auto* text = new QLabel(kSmearUploading.pick(arabic), this);
    text->setFont(interfaceFont(14, QFont::DemiBold));
    row->addWidget(text, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without an outline the shape can fill the whole rectangle and needs no half-pixel inset.
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().colors.surface);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
  }
};

}  // namespace

// Reads the reply only while building the labels and keeps no reference to it, so the caller's
// Json may go away afterwards.
SmearVisionResultDialog::SmearVisionResultDialog(const Json& reply, bool arabic, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"smearVisionResultDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(10);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"auto_awesome", kSmearSky, 24, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(kSmearTitle.pick(arabic), this);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  const auto line = [this, column](const QString& name, const QString& text, bool bold) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setWordWrap(true);
    // The findings come from the server. Left to itself QLabel guesses the format and would render
    // text that looks like markup instead of showing it as it is.
    label->setTextFormat(Qt::PlainText);
    label->setFont(interfaceFont(14, bold ? QFont::Bold : QFont::Normal));
    column->addWidget(label);
  };
  line(u"smearPlatelets"_s,
       kSmearPlatelets.pick(arabic) +
           smearFinding(reply, "platelet_estimate", kSmearPlateletsDefault.pick(arabic)),
       true);
  // With the key missing the English line reads "WBC Differential: {}"; the morphology line below
  // likewise ends in "[]".
  line(u"smearWbc"_s, kSmearWbc.pick(arabic) + smearFinding(reply, "wbc_differential", u"{}"_s),
       false);
  line(u"smearRbc"_s, kSmearRbc.pick(arabic) + smearFinding(reply, "rbc_morphology", u"[]"_s),
       false);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* ok = new QPushButton(kSmearOk.pick(arabic), this);
  ok->setObjectName(u"smearResultOk"_s);
  ok->setAutoDefault(false);
  ok->setFlat(true);
  ok->setCursor(Qt::PointingHandCursor);
  ok->setFont(interfaceFont(14, QFont::Bold));
  connect(ok, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this); });
  actions->addWidget(ok);
  column->addLayout(actions);
}

void SmearVisionResultDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  painter.setPen(QPen(theme.colors.faintOutline, 1));
  painter.setBrush(theme.colors.surface);
  // Inset by half a pixel so that the outline of width 1 stays inside the widget: at a width of
  // 420 the path runs from 0.5 to 419.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

// Moves the repository into the coroutine, which keeps it alive until the upload ends even if the
// context is destroyed meanwhile.
void runSmearVisionAnalysis(QWidget* context, std::shared_ptr<LisRepository> repository,
                            qint64 specimenId, bool arabic) {
  launch([hub = QPointer<QWidget>(context), repository = std::move(repository), specimenId,
          arabic]() -> QCoro::Task<> {
    FilePickRequest request{kSmearPickTitle.pick(arabic), {kSmearImageFilter.pick(arabic)}, {}};
    const std::optional<QString> path = co_await filePicker().pickFile(hub, std::move(request));
    // Without a path there is nothing to upload, and the action ends with no message.
    if (!hub || !path) co_return;
    // Held by a QPointer because the progress dialog may be destroyed together with the hub's
    // window while the upload runs.
    QPointer<CentredDialog> progress =
        CentredDialog::open(hub, new SmearUploadProgress(arabic), {.dismissible = false});
    // Declared outside the try block, as the reply is used only after the progress dialog has been
    // taken away.
    Json reply;
    std::exception_ptr failure;
    try {
      reply = co_await repository->uploadSmearForVision(*path, specimenId);
    } catch (...) {
      failure = std::current_exception();
    }
    // Comes before the outcome is looked at, so that the progress dialog goes after a failure as
    // well as a success and does not stay over the message or the result.
    if (progress) progress->dismiss();
    if (!hub) co_return;
    if (failure) {
      showErrorMessage(hub, kSmearError.pick(arabic) + netErrorMessage(failure, arabic));
      co_return;
    }
    CentredDialog::open(hub, new SmearVisionResultDialog(reply, arabic));
  });
}

}  // namespace hc
