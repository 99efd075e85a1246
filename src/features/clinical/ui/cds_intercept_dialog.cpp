/*
 * Checks a prescribed drug on the server and, when the audit does not pass, asks the doctor to
 * cancel or override. runDrugSafetyAudit() is the way in: it awaits the repository's audit, makes
 * sure the asking widget is still there, and hands over to showCdsIntercept(). That opens a
 * CdsInterceptDialog in a bottom sheet and suspends on a SheetAnswer, which turns the sheet's
 * several ways of ending into one bool. The dialog itself holds no result: its buttons close the
 * sheet with true or false, and that value travels back through both coroutines to the caller.
 */
#include "features/clinical/ui/cds_intercept_dialog.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kInterceptTitle{u"تنبيه السلامة الدوائية والتعارضات"_s,
                                u"Clinical Decision Support Intercept"_s};
const Bilingual kPrescribed{u"الدواء الموصوف:"_s, u"Prescribed:"_s};
const Bilingual kJustificationLabel{u"المبرر الطبي لتجاوز التنبيه السريري:"_s,
                                    u"Physician Clinical Override Justification:"_s};
const Bilingual kJustificationHint{u"اذكر مبرر الملاءمة السريرية لتجاوز التحذير (إلزامي)..."_s,
                                   u"State risk-benefit clinical justification (mandatory)..."_s};
const Bilingual kResponsibility{
    u"أتحمل المسؤولية الطبية عن صرف الدواء بعد مراجعة المريض."_s,
    u"I assume clinical responsibility and authorize emergency override."_s};
const Bilingual kCancelSafe{u"إلغاء التراجع (آمن)"_s, u"Cancel (Safe Choice)"_s};
const Bilingual kAuthorizeOverride{u"اعتماد التجاوز والصرف"_s, u"AUTHORIZE OVERRIDE"_s};
const Bilingual kInteractsWith{u"يتعارض مع:"_s, u"Interacts with:"_s};
const Bilingual kCloseIntercept{u"إغلاق"_s, u"Close"_s};

// Used twice: paintEvent() rounds the card's top corners with it and showCdsIntercept() gives it
// to the sheet. The two must agree, or the painted shape and the sheet's corners part.
constexpr int kInterceptRadius = 28;
// The override button's colour without a critical block; with one, the button turns red like the
// title.
const QColor kOverrideBlue(0x00, 0x88, 0xFE);
const QColor kCriticalRed(0xDC, 0x26, 0x26);

// Style sheet text that keeps the alpha channel, as "#AARRGGBB": QColor(0xDC, 0x26, 0x26) gives
// "#ffdc2626". Plain name() drops the alpha, so a tint made by withOpacity() would come out solid.
QString cdsColorName(const QColor& color) {
  return color.name(QColor::HexArgb);
}

}  // namespace

// Compares the severity exactly as given, so "MODERATE" and "INFO", which have badge labels but no
// row here, take the last line's colours.
CdsSeverityStyle cdsSeverityStyle(const QString& severity) {
  if (severity == u"FATAL") return {QColor(0x7F, 0x1D, 0x1D), QColor(0xFE, 0xF2, 0xF2)};
  if (severity == u"CRITICAL") return {QColor(0xDC, 0x26, 0x26), QColor(0xFF, 0xF1, 0xF2)};
  if (severity == u"HIGH") return {QColor(0xEA, 0x58, 0x0C), QColor(0xFF, 0xF7, 0xED)};
  if (severity == u"WARNING") return {QColor(0xD9, 0x77, 0x06), QColor(0xFF, 0xFB, 0xEB)};
  return {QColor(0x02, 0x84, 0xC7), QColor(0xF0, 0xF9, 0xFF)};
}

QWidget* buildCdsAlertCard(const DrugSafetyAlert& alert, bool arabic, QWidget* parent) {
  const CdsSeverityStyle style = cdsSeverityStyle(alert.severity);
  // Arabic needs both the flag and a text: an alert with an empty titleAr shows its English title
  // even in the Arabic interface. Each text decides for itself, so one card can mix the two
  // languages.
  const auto pick = [arabic](const QString& arabicText, const QString& english) {
    return arabic && !arabicText.isEmpty() ? arabicText : english;
  };
  auto* card = new QFrame(parent);
  card->setObjectName(u"cdsAlertCard"_s);
  // The rule names the object because QLabel is itself a QFrame: a bare "QFrame" selector would
  // draw the border and background around each label in the card too.
  card->setStyleSheet(
      u"QFrame#cdsAlertCard { background: %1; border: 1.2px solid %2; border-radius: 18px; }"_s.arg(
          cdsColorName(style.background), cdsColorName(withOpacity(style.color, 0.35))));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  // The severity by its label; one the table lacks as the server wrote it.
  static constexpr KeyLabel kSeverities[] = {
      {u"FATAL", u"قاتل", u"FATAL"},        {u"CRITICAL", u"حرج", u"CRITICAL"},
      {u"HIGH", u"مرتفع", u"HIGH"},         {u"WARNING", u"تحذير", u"WARNING"},
      {u"MODERATE", u"متوسط", u"MODERATE"}, {u"INFO", u"للعلم", u"INFO"},
  };
  // Upper-cased before the lookup, so "high" finds the HIGH row, and again after it, so a severity
  // without a row is shown in capitals as well. Arabic letters have no case and pass through
  // unchanged.
  auto* badge = new QLabel(
      keyLabel(kSeverities, alert.severity.toUpper(), arabic ? u"ar" : u"en").toUpper(), card);
  badge->setObjectName(u"cdsSeverityBadge"_s);
  QFont badgeFont = interfaceFont(10, QFont::Black);
  badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  badge->setFont(badgeFont);
  badge->setStyleSheet(
      u"QLabel { color: white; background: %1; border-radius: 6px;"
      " padding: 2px 6px; }"_s.arg(cdsColorName(style.color)));
  top->addWidget(badge, 0, Qt::AlignTop);
  auto* title = new QLabel(pick(alert.titleAr, alert.title), card);
  title->setObjectName(u"cdsAlertTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(14, QFont::Black));
  setTextColor(title, style.color);
  top->addWidget(title, 1);
  column->addLayout(top);

  // The field is optional: the row is left out both when it has no value and when the value is an
  // empty string, and it is dereferenced only past both tests.
  if (alert.interactingWith && !alert.interactingWith->isEmpty()) {
    auto* interacting =
        new QLabel(kInteractsWith.pick(arabic) + u' ' + *alert.interactingWith, card);
    interacting->setObjectName(u"cdsInteractingWith"_s);
    interacting->setWordWrap(true);
    interacting->setFont(interfaceFont(12, QFont::Bold));
    column->addWidget(interacting);
  }

  auto* mechanism = new QLabel(pick(alert.mechanismAr, alert.mechanism), card);
  mechanism->setObjectName(u"cdsMechanism"_s);
  mechanism->setWordWrap(true);
  mechanism->setFont(interfaceFont(12));
  column->addWidget(mechanism);

  auto* advice = new QFrame(card);
  advice->setObjectName(u"cdsRecommendationBox"_s);
  // Again by object name, so that the recommendation label inside does not get a border of its
  // own.
  advice->setStyleSheet(
      u"QFrame#cdsRecommendationBox { background: white; border: 1px solid %1;"
      " border-radius: 10px; }"_s.arg(cdsColorName(withOpacity(style.color, 0.2))));
  auto* adviceRow = new QHBoxLayout(advice);
  adviceRow->setContentsMargins(10, 8, 10, 8);
  adviceRow->setSpacing(8);
  auto* bulb = new QLabel(advice);
  bulb->setPixmap(
      materialIconPixmap(u"lightbulb_outline", style.color, 18, card->devicePixelRatioF()));
  adviceRow->addWidget(bulb, 0, Qt::AlignTop);
  auto* recommendation = new QLabel(pick(alert.recommendationAr, alert.recommendation), advice);
  recommendation->setObjectName(u"cdsRecommendation"_s);
  recommendation->setWordWrap(true);
  recommendation->setFont(interfaceFont(11, QFont::Bold));
  setTextColor(recommendation, style.color);
  adviceRow->addWidget(recommendation, 1);
  column->addWidget(advice);
  return card;
}

// Builds the whole sheet once, from top to bottom: header, scrolling alerts, justification,
// responsibility box and the two answers. The audit is moved into audit_ before the body runs, so
// the body must read audit_ and not the emptied parameter.
CdsInterceptDialog::CdsInterceptDialog(DrugSafetyAudit audit, QString medicationName, bool arabic,
                                       QWidget* parent)
    : QWidget(parent), audit_(std::move(audit)) {
  setObjectName(u"cdsInterceptDialog"_s);
  // Leaves the area outside the shape drawn by paintEvent() see-through, which is what makes the
  // rounded top corners visible.
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  const Theme& theme = currentTheme();
  // This one flag picks the red or the amber set of colours, the header icon and the colour of the
  // override button. The severities of the single alerts colour only their own cards.
  const bool critical = audit_.hasCriticalBlock;
  const QColor accent = critical ? kCriticalRed : QColor(0xD9, 0x77, 0x06);
  const QColor iconGround = critical ? QColor(0xFE, 0xE2, 0xE2) : QColor(0xFE, 0xF3, 0xC7);
  const QColor iconBorder = critical ? QColor(0xEF, 0x44, 0x44) : QColor(0xF5, 0x9E, 0x0B);
  const QColor action = critical ? kCriticalRed : kOverrideBlue;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setObjectName(u"cdsHeaderIcon"_s);
  icon->setFixedSize(48, 48);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(
      u"QLabel { background: %1; border: 1.5px solid %2; border-radius: 16px; }"_s.arg(
          iconGround.name(), iconBorder.name()));
  icon->setPixmap(
      materialIconPixmap(critical ? u"report"_s : u"warning"_s, accent, 28, devicePixelRatioF()));
  header->addWidget(icon);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new ElidedLabel(kInterceptTitle.pick(arabic), this);
  title->setObjectName(u"cdsTitle"_s);
  title->setFont(interfaceFont(16, QFont::Black));
  setTextColor(title, accent);
  titles->addWidget(title);
  auto* drug = new ElidedLabel(kPrescribed.pick(arabic) + u' ' + medicationName, this);
  drug->setObjectName(u"cdsPrescribed"_s);
  drug->setFont(interfaceFont(13, QFont::Bold));
  titles->addWidget(drug);
  header->addLayout(titles, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"cdsClose"_s);
  close->setAutoRaise(true);
  close->setToolTip(kCloseIntercept.pick(arabic));
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  // Closes with an explicit false, the same answer as the cancel button. It works with a critical
  // block too, when a click outside the sheet does not.
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::closeWith(this, false); });
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setStyleSheet(
      u"QFrame { background: %1; border: none; }"_s.arg(cdsColorName(theme.colors.faintOutline)));
  column->addWidget(divider);

  // The alerts.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"cdsAlerts"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The three levels are the scroll area, its viewport and the list inside. All must be
  // transparent for the surface painted by paintEvent() to show between the cards.
  scroll->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* list = new QWidget(scroll);
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(12);
  // Cards stand in the order of the audit's list, without sorting by severity.
  for (const DrugSafetyAlert& alert : audit_.alerts)
    cards->addWidget(buildCdsAlertCard(alert, arabic, list));
  // Takes up the spare height, so that one or two short cards stay at the top at their natural
  // size instead of being stretched.
  cards->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  // The justification.
  auto* justificationLabel = new QLabel(kJustificationLabel.pick(arabic), this);
  justificationLabel->setFont(interfaceFont(12, QFont::Bold));
  column->addWidget(justificationLabel);
  justification_ = new QPlainTextEdit(this);
  justification_->setObjectName(u"cdsJustification"_s);
  // Tab moves on to the responsibility box instead of typing a tab character, so the form can be
  // filled in from the keyboard.
  justification_->setTabChangesFocus(true);
  justification_->setPlaceholderText(kJustificationHint.pick(arabic));
  // Room for two lines of text plus 22 pixels for the frame and margins: a line spacing of 17
  // gives 2 * 17 + 22 = 56. Longer texts scroll inside the field.
  justification_->setFixedHeight(2 * justification_->fontMetrics().lineSpacing() + 22);
  // This connection and the checkbox's below lead to refreshOverride(), which uses override_
  // before the constructor has created it. So nothing between here and the creation of the button
  // may change the text or the tick.
  connect(justification_, &QPlainTextEdit::textChanged, this, [this] { refreshOverride(); });
  column->addWidget(justification_);
  responsibility_ = new QCheckBox(kResponsibility.pick(arabic), this);
  responsibility_->setObjectName(u"cdsResponsibility"_s);
  responsibility_->setCursor(Qt::PointingHandCursor);
  responsibility_->setFont(interfaceFont(11, QFont::Bold));
  // Once the indicator is styled, Qt no longer draws the native one; the ticked state is shown by
  // filling the square with the action colour.
  responsibility_->setStyleSheet(
      u"QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %1;"
      " border-radius: 4px; background: white; }"
      " QCheckBox::indicator:checked { background: %2; border-color: %2; }"_s.arg(
          cdsColorName(theme.colors.outline), action.name()));
  connect(responsibility_, &QCheckBox::toggled, this, [this] { refreshOverride(); });
  column->addWidget(responsibility_);

  // The answers.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  cancel_ = new QPushButton(kCancelSafe.pick(arabic), this);
  cancel_->setObjectName(u"cdsCancel"_s);
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setMinimumHeight(48);
  cancel_->setStyleSheet(
      u"QPushButton { color: %1; background: transparent; border: 1.5px solid"
      " %2; border-radius: 12px; font-weight: bold; padding: 6px 10px; }"_s.arg(
          theme.colors.onSurface.name(), cdsColorName(theme.colors.outline)));
  connect(cancel_, &QPushButton::clicked, this, [this] { BottomSheet::closeWith(this, false); });
  buttons->addWidget(cancel_, 1);
  override_ = new QPushButton(materialIcon(u"verified_user", Qt::white),
                              kAuthorizeOverride.pick(arabic), this);
  override_->setObjectName(u"cdsOverride"_s);
  override_->setCursor(Qt::PointingHandCursor);
  override_->setMinimumHeight(48);
  // The disabled state needs its own rule, because the fixed background would otherwise make a
  // locked button look like an active one.
  override_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      " font-weight: bold; padding: 6px 10px; } QPushButton:disabled { background: %2; }"_s.arg(
          action.name(), cdsColorName(withOpacity(action, 0.4))));
  // The one place that closes the sheet with true. The test repeats the gate at the moment of
  // answering, so the value does not rest on the button's signal alone.
  connect(override_, &QPushButton::clicked, this, [this] {
    if (override_->isEnabled()) BottomSheet::closeWith(this, true);
  });
  buttons->addWidget(override_, 1);
  column->addLayout(buttons);
  // Sets the starting state: with an empty text and no tick the button begins disabled. It must
  // come after all three widgets exist.
  refreshOverride();
}

// Works out the gate afresh from both inputs at each change, so unticking the box or clearing the
// text locks the button again. With the box ticked, a text of two spaces and a line break trims to
// nothing and keeps it locked, while "ok" opens it.
void CdsInterceptDialog::refreshOverride() {
  override_->setEnabled(responsibility_->isChecked() &&
                        !justification_->toPlainText().trimmed().isEmpty());
}

// Paints the card's ground with only the top corners rounded, since the sheet stands on the bottom
// edge of the window. The colour is read from the current theme at each repaint.
void CdsInterceptDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  // The left edge stops 28 pixels below the top, and the curve then bends towards the corner and
  // ends 28 pixels in from the left. The right side mirrors this, and the bottom corners stay
  // square.
  card.lineTo(area.left(), area.top() + kInterceptRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kInterceptRadius, area.top()));
  card.lineTo(area.right() - kInterceptRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kInterceptRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

// Listens to three endings because the waiting coroutine would hang if none arrived; the sheet's
// destruction is the last resort. It has no parent, so it does not go down with the sheet: whoever
// creates it must delete it.
SheetAnswer::SheetAnswer(BottomSheet* sheet) {
  connect(sheet, &BottomSheet::accepted, this,
          [this](const QVariant& value) { answer(value.toBool()); });
  connect(sheet, &BottomSheet::closed, this, [this] { answer(false); });
  connect(sheet, &QObject::destroyed, this, [this] { answer(false); });
}

// The first ending wins. If accepted(true) is followed by closed, the second call finds done_ set
// and the answer stays true. The flag is set before the signal, because emitting may resume the
// coroutine at once and bring further endings in while this call is still running.
void SheetAnswer::answer(bool value) {
  if (done_) return;
  done_ = true;
  Q_EMIT answered(value);
}

// Takes the audit and the name by value, so that the coroutine owns them whatever the caller does
// while it is suspended.
QCoro::Task<bool> showCdsIntercept(DrugSafetyAudit audit, QWidget* context,
                                   QString medicationName) {
  playHaptic(HapticKind::heavyImpact);
  // Read before the audit is moved into the dialog on the next line.
  const bool dismissible = !audit.hasCriticalBlock;
  auto* dialog = new CdsInterceptDialog(std::move(audit), std::move(medicationName), isArabicUi());
  SheetOptions options;
  options.dismissible = dismissible;
  options.heightFactor = 0.9;
  options.transparent = true;
  options.topCornerRadius = kInterceptRadius;
  BottomSheet* sheet = BottomSheet::open(context, dialog, options);
  // Deleted later: the answer may come from inside the sheet's own signal.
  QPointer<SheetAnswer> waiter = new SheetAnswer(sheet);
  // Suspends here until answered() fires; the signal's argument becomes the result.
  const bool answer = co_await qCoro(waiter.data(), &SheetAnswer::answered);
  if (waiter) waiter->deleteLater();
  co_return answer;
}

QCoro::Task<bool> runDrugSafetyAudit(QWidget* context, QString medicationName, QString visitId,
                                     std::shared_ptr<SpecialtyClinicalRepository> repository) {
  // Taken before the first suspension: the widget may be destroyed while the request is under way,
  // and this pointer then turns null where `context` would dangle.
  QPointer<QWidget> composer(context);
  DrugSafetyAudit audit;
  try {
    if (!repository) repository = specialtyClinicalRepositoryProvider();
    // The visit id is moved because this is its last use; the name is passed as it is, since the
    // intercept needs it afterwards.
    audit = co_await repository->auditDrugSafety(medicationName, std::move(visitId));
  } catch (...) {
    co_return true;
  }
  // Tested before the widget is looked at, so a passed audit answers true even if the composer has
  // gone meanwhile. The caller must check its own widgets after awaiting.
  if (audit.passedSafetyAudit) co_return true;
  if (!composer) co_return false;
  // A composer that is not inside a sheet has no holder and goes on to the intercept; the test
  // stops only one whose sheet is already closing.
  if (BottomSheet* holder = BottomSheet::of(composer); holder && !holder->isOpen()) co_return false;
  bool answer = true;
  try {
    answer = co_await showCdsIntercept(std::move(audit), composer, std::move(medicationName));
  } catch (...) {
    answer = true;
  }
  co_return answer;
}

}  // namespace hc
