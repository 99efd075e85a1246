#include "features/acute/ui/specialty_patient_screen.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/open_consultations.h"
#include "shell/navigation/router.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kUnknownVisitTitle{u"الاستشارة غير مفتوحة"_s, u"This consultation is not open"_s};
const Bilingual kUnknownVisitText{
    u"افتح استشارة المريض أولاً ثم أعد فتح هذه الشاشة من قائمة الإجراءات السريعة."_s,
    u"Open the patient's consultation first, then open this screen again from the quick "
    u"actions."_s};

}  // namespace

std::optional<qint64> visitIdOfExtra(const QVariant& extra) {
  const QVariant value = extra.toMap().value(u"visitId"_s);
  bool ok = false;
  const qint64 id = value.toLongLong(&ok);
  if (!ok || id < 1) return std::nullopt;
  return id;
}

SpecialtyPatient resolveSpecialtyPatient(const QString& pathId, const QString& name,
                                         std::optional<qint64> visitId) {
  if (!visitId) return {pathId, name, true};
  const std::optional<OpenConsultation> visit = openConsultations().find(*visitId);
  if (!visit || visit->patientId.isEmpty()) return {QString(), name, false};
  return {visit->patientId, visit->patientName.isEmpty() ? name : visit->patientName, true};
}

SpecialtyPatientScreen::SpecialtyPatientScreen(Router& router, SpecialtyPatient patient,
                                               const QColor& barColour, QWidget* parent)
    : QWidget(parent), router_(router), patient_(std::move(patient)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"specialtyAppBar"_s);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, barColour);
  bar->setPalette(palette);
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(6);
  auto* back = new QToolButton(bar);
  back->setObjectName(u"specialtyBackButton"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  back->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setCursor(Qt::PointingHandCursor);
  back->setVisible(router.canPop());
  QPointer<Router> target(&router);
  connect(back, &QToolButton::clicked, this, [target] {
    if (target) target->pop();
  });
  row->addWidget(back);
  title_ = new QLabel(bar);
  title_->setObjectName(u"specialtyScreenTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title_, Qt::white);
  row->addWidget(title_, 1);
  actions_ = new QHBoxLayout();
  actions_->setSpacing(4);
  row->addLayout(actions_);
  root->addWidget(bar);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"specialtyPages"_s);
  root->addWidget(pages_, 1);
  unknownVisit_ = addMessagePage(u"unknownVisit"_s, u"link_off", currentTheme().colors.subdued,
                                 &unknownVisitTitle_, &unknownVisitText_);

  floating_ = new QPushButton(this);
  floating_->setObjectName(u"specialtyFloatingButton"_s);
  floating_->setCursor(Qt::PointingHandCursor);
  floating_->setFixedHeight(48);
  floating_->setVisible(patient_.known);
}

QWidget* SpecialtyPatientScreen::addMessagePage(const QString& objectName, const char16_t* icon,
                                                const QColor& iconColour, QLabel** title,
                                                QLabel** text) {
  auto* page = new QWidget(pages_);
  page->setObjectName(objectName);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(32, 24, 32, 24);
  column->setSpacing(12);
  column->addStretch(1);
  auto* picture = new QLabel(page);
  picture->setPixmap(materialIconPixmap(icon, iconColour, 72, devicePixelRatioF()));
  column->addWidget(picture, 0, Qt::AlignHCenter);
  *title = new QLabel(page);
  (*title)->setObjectName(objectName + u"Title"_s);
  (*title)->setAlignment(Qt::AlignCenter);
  (*title)->setWordWrap(true);
  (*title)->setFont(interfaceFont(17, QFont::Bold));
  column->addWidget(*title);
  *text = new QLabel(page);
  (*text)->setObjectName(objectName + u"Text"_s);
  (*text)->setAlignment(Qt::AlignCenter);
  (*text)->setWordWrap(true);
  applyTextStyle(*text, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(*text);
  column->addStretch(2);
  pages_->addWidget(page);
  return page;
}

void SpecialtyPatientScreen::showUnknownVisit() {
  pages_->setCurrentWidget(unknownVisit_);
}

void SpecialtyPatientScreen::retranslateFrame() {
  const QString code = currentLanguageCode();
  unknownVisitTitle_->setText(kUnknownVisitTitle.pick(code));
  unknownVisitText_->setText(kUnknownVisitText.pick(code));
  placeFloatingButton();
}

void SpecialtyPatientScreen::placeFloatingButton() {
  const QSize size(floating_->sizeHint().width() + 24, floating_->height());
  const int margin = 20;
  const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
  floating_->setGeometry(x, height() - size.height() - margin, size.width(), size.height());
  floating_->raise();
}

void SpecialtyPatientScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

void SpecialtyPatientScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) placeFloatingButton();
}

}  // namespace hc
