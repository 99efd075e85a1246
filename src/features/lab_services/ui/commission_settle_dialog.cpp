/*
 * Builds a form of three text fields and sends them as one settlement request, with a guard
 * against a second press while it runs. The constructor lays out the fields with their starting
 * texts; submitBatchSettlement checks the doctor number, sets busy_ and starts a coroutine that
 * holds its own copies of what it needs. When the reply comes, the coroutine touches the dialog
 * again only if it still exists and is still open. A failure is shown over the dialog, which
 * stays; a success is shown over the host widget, because the dialog has been closed by then.
 */
#include "features/lab_services/ui/commission_settle_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/data/lab_reply_text.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

// The bar's own grey for a result that is neither success nor failure.
const QColor kSettleResultGrey(0x32, 0x32, 0x32);

const Bilingual kSettleTitle{u"تنفيذ التسوية المجمعة للعمولات"_s,
                             u"Execute Batch Commission Settlement"_s};
const Bilingual kSettleDoctor{u"رقم الطبيب (Doctor ID)"_s, u"Doctor ID"_s};
const Bilingual kSettleStart{u"تاريخ البداية (YYYY-MM-DD)"_s, u"Start Date (YYYY-MM-DD)"_s};
const Bilingual kSettleEnd{u"تاريخ النهاية (YYYY-MM-DD)"_s, u"End Date (YYYY-MM-DD)"_s};
const Bilingual kSettleCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kSettlePost{u"اعتماد صرف المستحقات"_s, u"POST CFO DISBURSEMENT"_s};
const Bilingual kSettleDoctorInvalid{u"رقم الطبيب يجب أن يكون عدداً صحيحاً."_s,
                                     u"The doctor ID must be a whole number."_s};
const Bilingual kSettleResult{u"نتيجة التسوية: "_s, u"Settlement Result: "_s};

// The outline colour is written into the style sheet text when the field is made.
QLineEdit* settleField(const QString& name, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(name);
  field->setMinimumHeight(42);
  field->setStyleSheet(
      u"QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 10px; }"_s.arg(
          styleSheetColor(currentTheme().colors.outline)));
  return field;
}

}  // namespace

// The language is fixed for the life of the dialog: the captions, the layout direction and the
// later messages all follow this one value. messageHost_ is a QPointer, so it turns null if the
// host is destroyed first.
CommissionSettleDialog::CommissionSettleDialog(std::shared_ptr<CommissionsRepository> repository,
                                               bool arabic, QWidget* messageHost, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      arabic_(arabic),
      messageHost_(messageHost) {
  setObjectName(u"commissionSettleDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(440);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(10);

  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"payments", colours::green, 24, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(kSettleTitle.pick(arabic), this);
  title->setObjectName(u"settleTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  // Adds the caption and the field to the column and hands the field back, so one call both lays
  // out a row and fills the member that submitBatchSettlement reads.
  const auto labelled = [this, column](const Bilingual& label, QLineEdit* field) {
    auto* caption = new QLabel(label.pick(arabic_), this);
    caption->setFont(interfaceFont(13, QFont::DemiBold));
    column->addWidget(caption);
    column->addWidget(field);
    return field;
  };
  doctorId_ = labelled(kSettleDoctor, settleField(u"settleDoctorId"_s, u"1"_s, this));
  startDate_ = labelled(kSettleStart, settleField(u"settleStartDate"_s, u"2026-01-01"_s, this));
  endDate_ = labelled(kSettleEnd, settleField(u"settleEndDate"_s, u"2026-12-31"_s, this));

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* cancel = new QPushButton(kSettleCancel.pick(arabic), this);
  cancel->setObjectName(u"settleCancel"_s);
  // In a QDialog, Enter in a text field would press an auto-default button. Turning this off here
  // and on the post button keeps a stray Enter from cancelling or posting.
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel);
  post_ = new QPushButton(kSettlePost.pick(arabic), this);
  post_->setObjectName(u"postDisbursementButton"_s);
  post_->setAutoDefault(false);
  post_->setCursor(Qt::PointingHandCursor);
  post_->setFont(interfaceFont(14, QFont::Bold));
  post_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
      u" padding: 10px 18px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(colours::green), styleSheetColor(withOpacity(colours::green, 0.4))));
  connect(post_, &QPushButton::clicked, this, &CommissionSettleDialog::submitBatchSettlement);
  actions->addWidget(post_);
  column->addSpacing(4);
  column->addLayout(actions);
}

void CommissionSettleDialog::submitBatchSettlement() {
  if (busy_) return;
  bool whole = false;
  // toLongLong clears `whole` for an empty text, letters, a fraction or a number beyond 64 bits: "
  // 12 " gives 12, while "" and "1.5" are refused. This comes before busy_ is set, so a refused
  // number leaves the dialog ready for another try.
  const qint64 doctorId = doctorId_->text().trimmed().toLongLong(&whole);
  if (!whole) {
    showMessage(this, AppMessage{kSettleDoctorInvalid.pick(arabic_), colours::amber});
    return;
  }
  busy_ = true;
  post_->setEnabled(false);
  // The captures are taken at the press: editing a field during the request does not change what
  // is sent, and the shared repository outlives a dialog that is closed meanwhile.
  launch([self = QPointer<CommissionSettleDialog>(this), repository = repository_,
          host = messageHost_, doctorId, start = startDate_->text().trimmed(),
          end = endDate_->text().trimmed(), arabic = arabic_]() -> QCoro::Task<> {
    std::exception_ptr failure;
    Json reply;
    try {
      reply = co_await repository->settleBatch(doctorId, start, end);
    } catch (...) {
      // Storing the exception lets the single test below for a closed dialog serve both outcomes.
      failure = std::current_exception();
    }
    // The null test must come first, since the pointer is cleared when the dialog is destroyed;
    // stillShown covers a dialog that still exists but was closed. Either way the result is
    // dropped without a message.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->busy_ = false;
      self->post_->setEnabled(true);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // busy_ stays set on this path, so a dialog on its way out cannot post again. From here on
    // only the coroutine's own copies are used, as the dialog may be gone.
    CentredDialog::closeWith(self);
    if (host) {
      showMessage(
          host, AppMessage{kSettleResult.pick(arabic) + plainReplyText(reply), kSettleResultGrey});
    }
  });
}

// Without a CentredDialog around it the widget counts as shown, so it also works when placed on
// its own.
bool CommissionSettleDialog::stillShown() const {
  CentredDialog* dialog = CentredDialog::of(const_cast<CommissionSettleDialog*>(this));
  return !dialog || dialog->isOpen();
}

void CommissionSettleDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  painter.setPen(QPen(theme.colors.faintOutline, 1));
  painter.setBrush(theme.colors.surface);
  // The half-pixel inset keeps the 1-pixel outline inside the widget and on whole pixels: at a
  // width of 440 it runs from 0.5 to 439.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

void openCommissionSettleDialog(QWidget* context, std::shared_ptr<CommissionsRepository> repository,
                                bool arabic) {
  CentredDialog::open(context, new CommissionSettleDialog(std::move(repository), arabic, context));
}

}  // namespace hc
