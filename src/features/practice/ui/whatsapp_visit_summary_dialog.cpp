/*
 * Shows a visit summary composed by the server and hands its chat link to the system. The first
 * showing starts a single request, and the sheet shows a spinner until the outcome is in. The
 * outcome is stored in the message, the link and the loading flag, and render() derives the
 * visible widgets from them. A failed request ends in the same way as an empty answer. Sending
 * opens the stored link and closes the sheet.
 */
#include "features/practice/ui/whatsapp_visit_summary_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/practice/state/open_consultations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kVisitSummaryGreen(0x25, 0xD3, 0x66);

const Bilingual kVisitSummaryTitle{u"إرسال ملخص الكشفية والروشتة للواتساب"_s,
                                   u"Dispatch WhatsApp Visit Summary"_s};
const Bilingual kVisitSummarySend{u"فتح الواتساب والإرسال الآن"_s, u"SEND VIA WHATSAPP NOW"_s};

}  // namespace

// The spinner and the body share the card, and render() shows one of them at a time. The closing
// render() call puts the sheet into its loading state, since loading_ starts as true.
WhatsAppVisitSummaryDialog::WhatsAppVisitSummaryDialog(const DialogArguments& arguments,
                                                       QWidget* parent)
    : SheetCard(arguments.flag(u"arabic"_s, isArabicUi()), parent),
      visitId_(arguments.integer(u"visitId"_s)),
      patientName_(
          visitPatientName(arguments.integer(u"visitId"_s), arguments.text(u"patientName"_s))) {
  setObjectName(u"whatsAppVisitSummaryDialog"_s);
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"chat"_s, kVisitSummaryGreen, kVisitSummaryTitle.pick(arabic), {}});

  spinner_ = new ProgressSpinner(kVisitSummaryGreen, 36, this);
  spinner_->setObjectName(u"visitSummarySpinner"_s);
  column->addWidget(spinner_, 0, Qt::AlignCenter);

  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(14);
  text_ = new QLabel(body_);
  text_->setObjectName(u"visitSummaryMessage"_s);
  text_->setWordWrap(true);
  // The text comes from the server, so it is shown literally; with automatic detection,
  // markup-like characters in it could be taken for rich text.
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  text_->setMinimumHeight(120);
  text_->setFont(interfaceFont(14));
  text_->setStyleSheet(
      u"QLabel { background: %1; border: 1px solid %2; border-radius: 12px;"
      u" padding: 12px; color: %3; }"_s.arg(styleSheetColor(theme.colors.background),
                                            styleSheetColor(theme.colors.outline),
                                            styleSheetColor(theme.colors.onSurface)));
  bodyColumn->addWidget(text_);
  auto* send = new SheetActionButton(u"send"_s, kVisitSummarySend.pick(arabic), kVisitSummaryGreen,
                                     Qt::white, body_);
  send->setObjectName(u"visitSummarySendButton"_s);
  connect(send, &QPushButton::clicked, this, &WhatsAppVisitSummaryDialog::sendVisitSummary);
  bodyColumn->addWidget(send);
  column->addWidget(body_);
  column->addStretch(1);
  render();
}

// A widget can get several show events, for example when it is hidden and shown again. The flag
// keeps each later one from asking the server again.
void WhatsAppVisitSummaryDialog::showEvent(QShowEvent* event) {
  SheetCard::showEvent(event);
  if (started_) return;
  started_ = true;
  loadVisitSummaryMessage();
}

void WhatsAppVisitSummaryDialog::loadVisitSummaryMessage() {
  // Set here as well, so that a direct call before the first showing is not followed by a second
  // request.
  started_ = true;
  launch([self = QPointer<WhatsAppVisitSummaryDialog>(this),
          visitId = visitId_]() -> QCoro::Task<> {
    QString message;
    QString link;
    try {
      const auto client = serviceLocator().get<ApiClient>();
      // For visit 42 this is "doctor/workspace/42/whatsapp-summary/".
      const QString path =
          u"doctor/workspace/"_s + pathSegment(QString::number(visitId)) + u"/whatsapp-summary/"_s;
      const ApiReply reply = co_await client->post(path);
      checkApiReply(reply.body);
      // A reference into the reply, so reply has to outlive its use. If "data" is not an object,
      // both texts stay empty and loading still ends.
      const Json& data = member(reply.body, "data");
      if (data.is_object()) {
        message = textOr(data, "message");
        link = textOr(data, "whatsapp_url");
      }
    } catch (...) {
      // Nothing to tell: the box stays empty and the doctor can close the sheet.
      message.clear();
      link.clear();
    }
    // The sheet may have closed during the request; then nothing is stored and loaded() is not
    // emitted.
    if (!self || !self->stillShown()) co_return;
    // The fields are set before render() reads them, and loaded() comes last, so its listeners
    // find the final state.
    self->message_ = message;
    self->chatLink_ = link;
    self->loading_ = false;
    self->render();
    Q_EMIT self->loaded();
  });
}

void WhatsAppVisitSummaryDialog::sendVisitSummary() {
  // The link is copied into the coroutine, which may still be running after the sheet is closed
  // and gone.
  launch([link = chatLink_]() -> QCoro::Task<> { co_await openExternalUrl(link); });
  BottomSheet::closeWith(this);
}

void WhatsAppVisitSummaryDialog::render() {
  spinner_->setVisible(loading_);
  body_->setVisible(!loading_);
  text_->setText(message_);
}

}  // namespace hc
