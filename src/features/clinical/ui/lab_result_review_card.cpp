#include "features/clinical/ui/lab_result_review_card.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/ui/review_card_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kLabAbnormalBadge{u"غير طبيعي"_s, u"Abnormal"_s};
const Bilingual kLabResultLabel{u"النتيجة: "_s, u"Result: "_s};
const Bilingual kLabRangeLabel{u"المعدل الطبيعي: "_s, u"Ref: "_s};
const Bilingual kLabViewReport{u"فتح التقرير المخبري"_s, u"View PDF Report"_s};
const Bilingual kLabRecorded{u"النتيجة مسجلة بالملف"_s, u"Recorded in EMR"_s};
const Bilingual kLabProcessing{u"قيد التحليل بالمختبر"_s, u"In Analytical Processing"_s};

QLabel* labFlaskAvatar(QWidget* parent) {
  constexpr int size = 40;
  const qreal dpr = parent->devicePixelRatioF();
  QPixmap avatar(QSize(size, size) * dpr);
  avatar.setDevicePixelRatio(dpr);
  avatar.fill(Qt::transparent);
  {
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(review_colors::labPurple, 0.12));
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.drawPixmap(10, 10, materialIconPixmap(u"science", review_colors::labPurple, 20, dpr));
  }
  auto* label = new QLabel(parent);
  label->setObjectName(u"labAvatar"_s);
  label->setPixmap(avatar);
  label->setFixedSize(size, size);
  return label;
}

}  // namespace

LabResultReviewCard::LabResultReviewCard(LabReviewRow row, QWidget* parent)
    : AppCard(nullptr, parent), row_(std::move(row)) {
  setObjectName(u"labResultReviewCard"_s);
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  if (row_.isAbnormal) {
    setColor(opaqueOver(withOpacity(review_colors::alert, 0.05), theme.colors.surface));
    setBorder(withOpacity(review_colors::alert, 0.6), 2.0);
  }

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(10);

  // Header: avatar, patient and test, then the badge or the status icon.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(labFlaskAvatar(body));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(reviewPatientName(row_.patientName, body));
  auto* service = new ElidedLabel(row_.serviceName, body);
  service->setObjectName(u"reviewServiceName"_s);
  service->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(service, review_colors::labPurple);
  names->addWidget(service);
  header->addLayout(names, 1);
  if (row_.isAbnormal) {
    auto* badge = new QLabel(kLabAbnormalBadge.pick(code), body);
    badge->setObjectName(u"abnormalBadge"_s);
    badge->setFont(interfaceFont(12, QFont::Bold));
    badge->setStyleSheet(
        u"QLabel { color: white; background: %1; border-radius: 8px;"
        u" padding: 3px 10px; }"_s.arg(review_colors::alert.name()));
    header->addWidget(badge, 0, Qt::AlignTop);
  } else {
    auto* status = new QLabel(body);
    status->setObjectName(row_.isCompleted ? u"completedIcon"_s : u"pendingIcon"_s);
    status->setPixmap(
        row_.isCompleted
            ? materialIconPixmap(u"check_circle", review_colors::success, 24, devicePixelRatioF())
            : materialIconPixmap(u"schedule", review_colors::pending, 24, devicePixelRatioF()));
    header->addWidget(status, 0, Qt::AlignTop);
  }
  column->addLayout(header);
  column->addWidget(reviewDateRow(row_.dateOrdered, body));

  // The result of a completed test.
  if (row_.isCompleted && (!row_.resultValue.isEmpty() || !row_.normalRange.isEmpty())) {
    auto* box = new QWidget(body);
    box->setObjectName(u"resultBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#resultBox { background: %1; border-radius: 10px; }"_s.arg(
        theme.colors.raisedSurface.name()));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(0);
    // Caption, then the figure; figures and units read left to right in
    // Arabic too.
    const auto addPair = [box, line](const QString& name, const QString& caption,
                                     const QString& text, const QFont& font, const QColor& color) {
      auto* captionLabel = new QLabel(caption, box);
      captionLabel->setObjectName(name + u"Caption"_s);
      captionLabel->setFont(interfaceFont(13));
      setTextColor(captionLabel, currentTheme().colors.subdued);
      line->addWidget(captionLabel);
      auto* valueLabel = new QLabel(text, box);
      valueLabel->setObjectName(name);
      valueLabel->setLayoutDirection(Qt::LeftToRight);
      valueLabel->setFont(font);
      setTextColor(valueLabel, color);
      line->addWidget(valueLabel);
    };
    if (!row_.resultValue.isEmpty()) {
      addPair(u"resultValue"_s, kLabResultLabel.pick(code), row_.resultValue,
              interfaceFont(14, QFont::Bold),
              row_.isAbnormal ? review_colors::alert : review_colors::success);
    }
    line->addStretch(1);
    if (!row_.normalRange.isEmpty()) {
      addPair(u"resultRange"_s, kLabRangeLabel.pick(code), row_.normalRange, interfaceFont(13),
              theme.colors.subdued);
    }
    column->addWidget(box);
  }

  if (row_.isAbnormal) {
    // The laboratory's flag words by their labels; its own remarks as written.
    static constexpr KeyLabel kFlags[] = {
        {u"high", u"مرتفع", u"High"},
        {u"h", u"مرتفع", u"High"},
        {u"low", u"منخفض", u"Low"},
        {u"l", u"منخفض", u"Low"},
        {u"critical", u"حرج", u"Critical"},
        {u"hh", u"مرتفع جداً", u"Critically high"},
        {u"ll", u"منخفض جداً", u"Critically low"},
        {u"abnormal", u"غير طبيعي", u"Abnormal"},
    };
    auto* flags = new QLabel(u"🚨 "_s + keyLabel(kFlags, row_.abnormalFlags, code), body);
    flags->setObjectName(u"abnormalFlags"_s);
    flags->setWordWrap(true);
    flags->setFont(interfaceFont(13, QFont::Bold));
    setTextColor(flags, review_colors::alert);
    column->addWidget(flags);
  }

  // Actions.
  auto* actions = new QHBoxLayout;
  if (!row_.patientPhone.isEmpty()) {
    QPushButton* call = reviewCallButton(body);
    connect(call, &QPushButton::clicked, this, [this] { Q_EMIT callRequested(row_.patientPhone); });
    actions->addWidget(call);
  }
  actions->addStretch(1);
  if (row_.isCompleted && !row_.reportFile.isEmpty()) {
    QPushButton* report = reviewFilledButton(u"viewReportButton"_s, kLabViewReport.pick(code),
                                             u"picture_as_pdf"_s, review_colors::labPurple, body);
    connect(report, &QPushButton::clicked, this,
            [this] { Q_EMIT reportRequested(row_.reportFile); });
    actions->addWidget(report);
  } else if (row_.isCompleted) {
    actions->addWidget(
        reviewTag(u"recordedTag"_s, kLabRecorded.pick(code), review_colors::success, body));
  } else {
    actions->addWidget(
        reviewTag(u"processingTag"_s, kLabProcessing.pick(code), review_colors::pending, body));
  }
  column->addLayout(actions);
  setChild(body);
}

}  // namespace hc
