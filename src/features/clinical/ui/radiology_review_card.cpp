/*
 * Builds the card of one radiology order from a row it keeps for its whole life. The constructor
 * lays out the lines from top to bottom and leaves out parts the row has no data for, so a pending
 * order ends in a waiting tag and a completed one in its report and viewer buttons. Presses leave
 * the card as signals carrying values of that stored row, and the card itself opens nothing. After
 * construction, what still changes is the direction of the button pair, which the resize handler
 * picks from the card's width.
 */
#include "features/clinical/ui/radiology_review_card.h"

#include "core/bilingual.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Arabic comes first and English second; pick(code) chooses between them once, while the card is
// built.
const Bilingual kRadReport{u"التقرير PDF"_s, u"Report PDF"_s};
const Bilingual kRadViewer{u"عارض الصور PACS"_s, u"PACS Viewer"_s};
const Bilingual kRadAwaiting{u"في انتظار الأشعة"_s, u"Awaiting Imaging"_s};

}  // namespace

// The row is moved into row_ before the body runs, so everything below must read row_ and not the
// emptied parameter. The text language is read once here, so a card built earlier keeps its old
// language until it is rebuilt.
RadiologyReviewCard::RadiologyReviewCard(RadiologyReviewRow row, QWidget* parent)
    : AppCard(nullptr, parent), row_(std::move(row)) {
  setObjectName(u"radiologyReviewCard"_s);
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  setBorder(withOpacity(row_.isCompleted ? review_colors::success : review_colors::pending, 0.35),
            1.5);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(10);

  // Patient and the examination tag.
  auto* first = new QHBoxLayout;
  first->setSpacing(10);
  first->addWidget(reviewPatientName(row_.patientName, body));
  auto* service = new ElidedLabel(row_.serviceName, body);
  service->setObjectName(u"reviewServiceName"_s);
  service->setFont(interfaceFont(12, QFont::Bold));
  service->setAutoFillBackground(true);
  service->setContentsMargins(8, 3, 8, 3);
  QPalette tagPalette = service->palette();
  // The 12 percent blue is blended over the surface colour first, which gives the palette a solid
  // colour for the label to fill its background with.
  tagPalette.setColor(QPalette::Window, opaqueOver(withOpacity(review_colors::radiologyBlue, 0.12),
                                                   theme.colors.surface));
  tagPalette.setColor(QPalette::WindowText, review_colors::radiologyBlue);
  service->setPalette(tagPalette);
  service->setMaximumWidth(220);
  first->addWidget(service);
  first->addStretch(1);
  column->addLayout(first);

  // Date and modality.
  auto* second = new QHBoxLayout;
  second->setSpacing(12);
  second->addWidget(reviewDateRow(row_.dateOrdered, body));
  if (row_.modality) {
    // The bullet leads in either direction (a right-to-left mark starts an
    // Arabic line, which would otherwise follow the Latin modality).
    const QString lead = isArabicCode(code) ? QString(QChar(0x200F)) : QString();
    auto* modality = new QLabel(lead + u"•  "_s + *row_.modality, body);
    modality->setObjectName(u"reviewModality"_s);
    modality->setFont(interfaceFont(12, QFont::Bold));
    setTextColor(modality, review_colors::labPurple);
    second->addWidget(modality);
  }
  second->addStretch(1);
  column->addLayout(second);

  // Notes on an order that is not completed are left out even when the row carries them.
  if (row_.isCompleted && !row_.radiologistNotes.isEmpty()) {
    auto* notes = new QLabel(u"\""_s + row_.radiologistNotes + u"\""_s, body);
    notes->setObjectName(u"radiologistNotes"_s);
    notes->setWordWrap(true);
    QFont italic = interfaceFont(13);
    italic.setItalic(true);
    notes->setFont(italic);
    notes->setAttribute(Qt::WA_StyledBackground);
    notes->setStyleSheet(
        u"QLabel { background: %1; color: %2; border-radius: 10px;"
        u" padding: 8px 12px; }"_s.arg(theme.colors.raisedSurface.name(),
                                       theme.colors.onSurface.name()));
    column->addWidget(notes);
  }

  // Actions; the two buttons of a completed order stack when the card is too
  // narrow for them side by side.
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  // Without a phone number there is no button and call_ stays null, which resizeEvent tests before
  // it adds the button's width.
  if (!row_.patientPhone.isEmpty()) {
    call_ = reviewCallButton(body);
    connect(call_, &QPushButton::clicked, this,
            [this] { Q_EMIT callRequested(row_.patientPhone); });
    actions->addWidget(call_, 0, Qt::AlignTop);
  }
  actions->addStretch(1);
  if (row_.isCompleted) {
    // Created for completed orders alone; a null buttons_ is how resizeEvent knows there is
    // nothing to stack. With neither a report nor an identifier the layout stays empty but is
    // still added.
    buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons_->setSpacing(8);
    if (!row_.reportFile.isEmpty()) {
      auto* report = new QPushButton(materialIcon(u"picture_as_pdf", review_colors::alert),
                                     kRadReport.pick(code), body);
      report->setObjectName(u"reportPdfButton"_s);
      report->setCursor(Qt::PointingHandCursor);
      report->setFont(interfaceFont(13, QFont::Bold));
      // The hover tint is written with HexArgb because a plain name() drops the alpha and would
      // paint solid red.
      report->setStyleSheet(
          u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
          u" border-radius: 8px; padding: 6px 12px; }"
          u"QPushButton:hover, QPushButton:focus { background: %2; }"_s.arg(
              review_colors::alert.name(),
              withOpacity(review_colors::alert, 0.1).name(QColor::HexArgb)));
      connect(report, &QPushButton::clicked, this,
              [this] { Q_EMIT reportRequested(row_.reportFile); });
      buttons_->addWidget(report);
    }
    if (!row_.id.isEmpty()) {
      QPushButton* viewer =
          reviewFilledButton(u"pacsViewerButton"_s, kRadViewer.pick(code), u"image_search"_s,
                             review_colors::radiologyBlue, body);
      connect(viewer, &QPushButton::clicked, this, [this] { Q_EMIT imagesRequested(row_.id); });
      buttons_->addWidget(viewer);
    }
    actions->addLayout(buttons_);
  } else {
    actions->addWidget(
        reviewTag(u"awaitingTag"_s, kRadAwaiting.pick(code), review_colors::pending, body));
  }
  column->addLayout(actions);
  setChild(body);
}

// Sums the width the action line needs: 32 for the body's left and right margins, 8 per button for
// spacing, the buttons' size hints, and the call button with its gap. With a call button of 100
// and buttons of 120 and 140 that is 32 + 16 + 108 + 260 = 416, so a card 415 wide stacks them and
// one 416 wide keeps them side by side.
void RadiologyReviewCard::resizeEvent(QResizeEvent* event) {
  AppCard::resizeEvent(event);
  if (!buttons_) return;
  int needed = 32 + 8 * buttons_->count() + (call_ ? call_->sizeHint().width() + 8 : 0);
  for (int i = 0; i < buttons_->count(); ++i) {
    if (QWidget* w = buttons_->itemAt(i)->widget()) needed += w->sizeHint().width();
  }
  const auto direction = width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // Set on a real change alone, so that an ordinary resize does not trigger another layout pass.
  if (buttons_->direction() != direction) buttons_->setDirection(direction);
}

}  // namespace hc
