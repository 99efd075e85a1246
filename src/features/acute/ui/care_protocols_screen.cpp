/*
 * Shows a patient's care protocols as cards, with a button that opens the sheet for starting a new
 * one. The constructor sets up the pages and watches the patient's list in careProtocolsProvider.
 * A change of the list or of the language ends in render, which peeks at the list and gives
 * showList a builder for the cards. Reloading only invalidates the list; the screen is redrawn
 * when the holder signals the change. Without a known patient nothing is watched, and render shows
 * the unknown-visit page.
 */
#include "features/acute/ui/care_protocols_screen.h"

#include "core/i18n/display_text.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/specialty_care_providers.h"
#include "features/acute/ui/deploy_protocol_sheet.h"
#include "shell/widgets/ui/app_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kProtocolPurple(0x7B, 0x1F, 0xA2);
const QColor kProtocolGreen(0x16, 0xC6, 0x0C);

// Each text is a language pair resolved with pick when it is shown, so a language change needs no
// new table. The cycle, goal, status, anc and platelets texts are prefixes joined directly to
// values, so their trailing spaces and separators matter.
struct ProtocolScreenTexts {
  Bilingual title{u"بروتوكولات العلاج التخصصي والجرعات"_s, u"Chemotherapy & Care Regimens"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual errorTitle{u"تعذر جلب البيانات الحية من الخادم"_s,
                       u"Live Sync Connection Unavailable"_s};
  Bilingual retry{u"إعادة المحاولة"_s, u"Retry Request"_s};
  Bilingual emptyTitle{u"لا توجد بروتوكولات نشطة لهذا المريض."_s,
                       u"No active therapy protocols deployed."_s};
  Bilingual emptyText{u"يمكنك بدء بروتوكول جديد بالضغط على الزر أدناه."_s,
                      u"Deploy a new clinical care regimen below."_s};
  Bilingual deploy{u"بدء بروتوكول جديد"_s, u"Deploy Protocol"_s};
  Bilingual cycle{u"الدورة "_s, u"Cycle "_s};
  Bilingual goal{u"الهدف العلاجي: "_s, u"Target Curative Goal: "_s};
  Bilingual scheduled{u"دورات الإعطاء المجدولة:"_s, u"Scheduled Administration Cycles:"_s};
  Bilingual status{u"الحالة: "_s, u"Status: "_s};
  Bilingual anc{u" | العدلات ANC: "_s, u" | ANC: "_s};
  Bilingual platelets{u" | الصفائح: "_s, u" | Platelets: "_s};
};

const ProtocolScreenTexts& protocolScreenTexts() {
  static const ProtocolScreenTexts texts;
  return texts;
}

}  // namespace

CareProtocolsScreen::CareProtocolsScreen(Router& router, const QString& patientId,
                                         const QString& patientName, std::optional<qint64> visitId,
                                         QWidget* parent)
    : SpecialtyPatientScreen(router, resolveSpecialtyPatient(patientId, patientName, visitId),
                             kProtocolPurple, parent) {
  setObjectName(u"careProtocolsScreen"_s);
  // Shared by the list pages and the retry button. It does not draw anything itself: the watch
  // below brings the new list states to render.
  const auto reload = [this] { careProtocolsProvider().invalidate(patient_.id); };
  addListPages(u"protocols"_s, u"cloud_off", u"vaccines", reload);
  // Created without a text, which retranslate supplies.
  retry_ =
      new QPushButton(materialIcon(u"refresh", currentTheme().colors.primary), QString(), error_);
  retry_->setObjectName(u"protocolsRetryButton"_s);
  retry_->setCursor(Qt::PointingHandCursor);
  styleAsOutlinedButton(retry_);
  // The cast is unchecked, so error_ must already have a QVBoxLayout here. Position 4 counts on
  // the items placed in it before, so a change to that page's layout has to be matched in this
  // line.
  static_cast<QVBoxLayout*>(error_->layout())->insertWidget(4, retry_, 0, Qt::AlignHCenter);
  connect(retry_, &QPushButton::clicked, this, reload);

  floating_->setIcon(materialIcon(u"add", Qt::white));
  connect(floating_, &QPushButton::clicked, this, &CareProtocolsScreen::openDeploySheet);

  // The same flag is tested in render before it peeks, so the list is looked up only for a patient
  // that is watched.
  if (patient_.known) {
    auto& list = careProtocolsProvider().watch(patient_.id, this);
    connect(&list, &AsyncValueSignals::changed, this, &CareProtocolsScreen::render);
  }
  // Cards take their language when they are built, so retranslate alone would leave them in the
  // old one; render has to follow it.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

void CareProtocolsScreen::openDeploySheet() {
  // The button stays connected for an unknown patient too, so the test is made at each click.
  if (patient_.known) openDeployProtocolSheet(this, patient_.id);
}

void CareProtocolsScreen::retranslate() {
  const ProtocolScreenTexts& t = protocolScreenTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  errorTitle_->setText(t.errorTitle.pick(code));
  retry_->setText(t.retry.pick(code));
  emptyTitle_->setText(t.emptyTitle.pick(code));
  emptyText_->setText(t.emptyText.pick(code));
  floating_->setText(t.deploy.pick(code));
  retranslateFrame();
}

void CareProtocolsScreen::render() {
  if (!patient_.known) {
    showUnknownVisit();
    return;
  }
  const auto* list = careProtocolsProvider().peek(patient_.id);
  // With no list held for this patient the page is left as it is, until a later change calls
  // render again.
  if (!list) return;
  showList(list->state(), [this](const CareProtocol& protocol, QWidget* parent) {
    return protocolCard(protocol, parent);
  });
}

namespace {

// A protocol's type and a cycle's status on their badges.
constexpr KeyLabel kProtocolTypes[] = {{u"chemotherapy", u"علاج كيميائي", u"CHEMOTHERAPY"},
                                       {u"cardiology", u"أمراض القلب", u"CARDIOLOGY"},
                                       {u"pulmonology", u"أمراض الرئة", u"PULMONOLOGY"}};
constexpr KeyLabel kCycleStatuses[] = {{u"scheduled", u"مجدولة", u"SCHEDULED"},
                                       {u"administered", u"أُعطيت", u"ADMINISTERED"},
                                       {u"completed", u"مكتملة", u"COMPLETED"},
                                       {u"delayed", u"مؤجلة", u"DELAYED"},
                                       {u"cancelled", u"ملغاة", u"CANCELLED"}};

// Arabic has no letter case, so its label is returned as it is. The English labels in the tables
// are already in capitals, so toUpper matters only for a label that keyLabel takes from elsewhere.
QString protocolKeyLabel(std::span<const KeyLabel> table, const QString& key, const QString& code) {
  const QString label = keyLabel(table, key, code);
  return isArabicCode(code) ? label : label.toUpper();
}

}  // namespace

// Builds one card from top to bottom: type badge and cycle count, name, goal, progress bar, then a
// row for each cycle. Language and theme are read once at the start and fixed into the widgets, so
// the card has no update of its own and a change needs a new card.
QWidget* CareProtocolsScreen::protocolCard(const CareProtocol& protocol, QWidget* parent) {
  const ProtocolScreenTexts& t = protocolScreenTexts();
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  // Starts without a parent and is handed to AppCard at the end, once its contents are complete.
  auto* inner = new QWidget();
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);

  auto* top = new QHBoxLayout();
  auto* badge = new QLabel(protocolKeyLabel(kProtocolTypes, protocol.protocolType, code), inner);
  badge->setObjectName(u"protocolTypeBadge"_s);
  badge->setFont(interfaceFont(11, QFont::Bold));
  // Both colours go through one arg call, which fills %1 and %2 in a single pass, so the text
  // inserted for %1 is not searched for placeholders.
  badge->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 3px 8px;"_s.arg(
      styleSheetColor(kProtocolPurple), styleSheetColor(withOpacity(kProtocolPurple, 0.14))));
  top->addWidget(badge);
  top->addStretch(1);
  // With currentCycle 2 and plannedCyclesCount 6 the English line reads "Cycle 2 / 6".
  auto* cycle = new QLabel(t.cycle.pick(code) + QString::number(protocol.currentCycle) + u" / "_s +
                               QString::number(protocol.plannedCyclesCount),
                           inner);
  cycle->setObjectName(u"protocolCycleLine"_s);
  cycle->setFont(figuresFont(13, QFont::Bold));
  top->addWidget(cycle);
  column->addLayout(top);

  auto* name = new QLabel(protocol.regimenName, inner);
  name->setObjectName(u"protocolName"_s);
  name->setWordWrap(true);
  name->setFont(interfaceFont(18, QFont::Bold));
  column->addWidget(name);
  auto* goal = new QLabel(t.goal.pick(code) + protocol.targetCurativeGoal, inner);
  goal->setObjectName(u"protocolGoal"_s);
  goal->setWordWrap(true);
  applyTextStyle(goal, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(goal);
  auto* progress = new QProgressBar(inner);
  progress->setObjectName(u"protocolProgress"_s);
  // QProgressBar takes whole numbers, so the bar counts in thousandths. Adding 0.5 before the cast
  // rounds to the nearest: a progress of 0.6667 gives 666.7 + 0.5 = 667.2, hence 667. setValue
  // ignores a value outside the range, so progress() has to lie between 0 and 1.
  progress->setRange(0, 1000);
  progress->setValue(static_cast<int>(protocol.progress() * 1000.0 + 0.5));
  progress->setTextVisible(false);
  progress->setFixedHeight(8);
  progress->setStyleSheet(
      u"QProgressBar { background: %1; border: none; border-radius: 4px; }"
      u"QProgressBar::chunk { background: %2; border-radius: 4px; }"_s.arg(
          styleSheetColor(theme.colors.faintOutline), styleSheetColor(kProtocolPurple)));
  column->addWidget(progress);

  auto* scheduled = new QLabel(t.scheduled.pick(code), inner);
  scheduled->setFont(interfaceFont(13, QFont::DemiBold));
  column->addWidget(scheduled);
  // Rows follow the order of protocol.cycles, with no sorting here. An empty list leaves the
  // heading with nothing under it.
  for (const CareProtocolCycle& c : protocol.cycles) {
    // Decides both the circle's colour and the closing icon, so the two agree. The status text is
    // taken from c.status separately.
    const bool done = c.administered();
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    auto* number = new QLabel(QString::number(c.cycleNumber), inner);
    // The radius of 14 in the style below is half of this side, which turns the square into a
    // circle; change them together.
    number->setFixedSize(28, 28);
    number->setAlignment(Qt::AlignCenter);
    number->setFont(interfaceFont(12, QFont::Bold));
    const QColor circle = done ? kProtocolGreen : QColor(0x9E, 0x9E, 0x9E);
    number->setStyleSheet(
        u"color: white; background: %1; border-radius: 14px;"_s.arg(styleSheetColor(circle)));
    row->addWidget(number);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* line = new QLabel(
        t.cycle.pick(code) + QString::number(c.cycleNumber) + u" — "_s + c.scheduledDate, inner);
    line->setObjectName(u"protocolCycleRow"_s);
    line->setFont(interfaceFont(13, QFont::DemiBold));
    texts->addWidget(line);
    // Both counts are optional, and a missing one shows as "--" so that it is not mistaken for a
    // measured zero.
    const QString anc = c.ancCount ? QString::fromStdString(realText(*c.ancCount)) : u"--"_s;
    const QString platelets = c.platelets ? QString::number(*c.platelets) : u"--"_s;
    // A scheduled cycle with neither count reads "Status: SCHEDULED | ANC: -- | Platelets: --" in
    // English.
    auto* detail =
        new QLabel(t.status.pick(code) + protocolKeyLabel(kCycleStatuses, c.status, code) +
                       t.anc.pick(code) + anc + t.platelets.pick(code) + platelets,
                   inner);
    detail->setObjectName(u"protocolCycleDetail"_s);
    applyTextStyle(detail, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* mark = new QLabel(inner);
    // Drawn for the pixel ratio this screen has now, which keeps the icon sharp on a high-density
    // display.
    mark->setPixmap(materialIconPixmap(done ? u"check_circle" : u"schedule",
                                       done ? kProtocolGreen : theme.colors.subdued, 20,
                                       devicePixelRatioF()));
    row->addWidget(mark);
    column->addLayout(row);
  }
  auto* card = new AppCard(inner, parent);
  card->setObjectName(u"careProtocolCard"_s);
  return card;
}

}  // namespace hc
