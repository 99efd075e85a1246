/*
 * Shows one patient's cure certificates as cards and leads to the sheet that issues new ones. The
 * base screen resolves the patient and supplies the frame and the pages; the constructor adds its
 * buttons to them and subscribes to the provider's list for that patient. Data flows one way: a
 * change in the list calls the render step, which reads the current state and hands the base a
 * function that builds a card. A language change first renews the fixed texts and then renders
 * again, because a card's texts are chosen while it is built. Without a known patient there is no
 * subscription and no issue sheet.
 */
#include "features/acute/ui/cure_certificates_screen.h"

#include "core/i18n/display_text.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/specialty_care_providers.h"
#include "features/acute/ui/issue_cure_certificate_sheet.h"
#include "shell/print/print_document_action.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kCureGreen(0x16, 0xC6, 0x0C);
const QColor kCureGold(0xFF, 0xC1, 0x07);
const QColor kCureCard(0x1E, 0x29, 0x3B);
const QColor kCureAmber(0xFF, 0x98, 0x00);

// Holds both languages of the screen's texts, so that retranslate() and certificateCard() choose
// from one place by language code.
struct CureScreenTexts {
  Bilingual title{u"شهادات الشفاء والتعافي الموثقة"_s, u"Verifiable Cure Certificates"_s};
  Bilingual newCertificate{u"إصدار شهادة"_s, u"New Certificate"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual issue{u"إصدار شهادة شفاء"_s, u"Issue Certificate"_s};
  Bilingual offlineTitle{u"العمل بوضع عدم الاتصال / تعذر الوصول للخادم"_s,
                         u"Server Offline / Local Fallback Active"_s};
  Bilingual retry{u"إعادة المحاولة"_s, u"Retry Connection"_s};
  Bilingual issueOffline{u"إصدار أوفلاين"_s, u"Issue Offline"_s};
  Bilingual emptyTitle{u"لا توجد شهادات شفاء موثقة مسجلة بعد"_s,
                       u"No verified cure certificates issued yet"_s};
  Bilingual emptyText{
      u"يمكنك إصدار وتوثيق أول شهادة تعافي سريري للمريض بختم SHA-256 المشفر عبر الزر أدناه."_s,
      u"Issue and seal the first verified cure certificate for this patient with cryptographic "
      u"SHA-256 authentication."_s};
  Bilingual issueNow{u"إصدار شهادة شفاء موثقة الآن"_s, u"ISSUE CURE CERTIFICATE NOW"_s};
  Bilingual evidence{u"الأدلة الموضوعية: "_s, u"Objective Evidence: "_s};
  Bilingual date{u"التاريخ: "_s, u"Date: "_s};
  Bilingual print{u"طباعة الشهادة A4"_s, u"Print A4 Certificate"_s};
  Bilingual copy{u"نسخ بصمة التحقق SHA-256"_s, u"Copy Verification SHA-256 Hash"_s};
  Bilingual copied{u"تم نسخ بصمة التحقق المشفرة!"_s, u"Cryptographic Verification Hash Copied!"_s};
  Bilingual pending{u"بانتظار المزامنة"_s, u"Pending sync"_s};
  Bilingual pendingHint{
      u"بانتظار المزامنة: تتاح الطباعة والبصمة بعد أن يختم الخادم الشهادة."_s,
      u"Pending sync: printing and the hash are available once the server has sealed the "
      u"certificate."_s};
};

// Built on the first call instead of at program start, then shared by later calls.
const CureScreenTexts& cureScreenTexts() {
  static const CureScreenTexts texts;
  return texts;
}

// Makes the button with an icon and no caption; retranslate() sets the text, so a new button made
// here needs a line there as well.
QPushButton* cureFilledButton(const QString& objectName, const QColor& fill, const char16_t* icon,
                              QWidget* parent) {
  auto* button = new QPushButton(materialIcon(icon, Qt::white), QString(), parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(44);
  // The adjacent literals join into one string before arg() runs, so %1 in the first part and %2
  // in the last are both replaced. The disabled look is the same fill at 0.4 opacity.
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
      u" padding: 8px 18px; font-weight: bold; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(styleSheetColor(fill),
                                                        styleSheetColor(withOpacity(fill, 0.4))));
  return button;
}

}  // namespace

// The patient is resolved in the base's initialiser, so patient_ can be relied on from the first
// line of the body.
CureCertificatesScreen::CureCertificatesScreen(Router& router, const QString& patientId,
                                               const QString& patientName,
                                               std::optional<qint64> visitId, QWidget* parent)
    : SpecialtyPatientScreen(router, resolveSpecialtyPatient(patientId, patientName, visitId),
                             kCureGreen, parent) {
  setObjectName(u"cureCertificatesScreen"_s);
  newCertificate_ = new QPushButton(this);
  newCertificate_->setObjectName(u"newCertificateButton"_s);
  newCertificate_->setCursor(Qt::PointingHandCursor);
  newCertificate_->setStyleSheet(
      u"QPushButton { background: white; color: %1; border: none; border-radius: 8px;"
      u" padding: 4px 12px; font-weight: bold; }"_s.arg(styleSheetColor(kCureGreen)));
  actions_->addWidget(newCertificate_);
  // Issuing needs a patient, so the button in the bar is hidden when none is known.
  newCertificate_->setVisible(patient_.known);
  // Touches no widget itself: the screen is redrawn through the list's changed signal connected
  // below. The pages and the retry button share this one function.
  const auto reload = [this] { cureCertificatesProvider().invalidate(patient_.id); };
  // The lines below use error_ and empty_ as parents and reach into their layouts, so both pages
  // must exist by then.
  addListPages(u"cure"_s, u"wifi_off", u"workspace_premium", reload);

  auto* errorButtons = new QHBoxLayout();
  errorButtons->addStretch(1);
  retry_ = cureFilledButton(u"cureRetryButton"_s, kCureGreen, u"refresh", error_);
  issueOffline_ = cureFilledButton(u"cureIssueOfflineButton"_s, kCureAmber, u"cloud_off", error_);
  errorButtons->addWidget(retry_);
  errorButtons->addWidget(issueOffline_);
  errorButtons->addStretch(1);
  // The cast is unchecked and relies on the page having a QVBoxLayout. Index 4 counts the items
  // already in it, so a change to the base's page can move these buttons to another place; the
  // same holds for the empty page below.
  static_cast<QVBoxLayout*>(error_->layout())->insertLayout(4, errorButtons);
  issueNow_ = cureFilledButton(u"cureIssueNowButton"_s, kCureGreen, u"verified", empty_);
  static_cast<QVBoxLayout*>(empty_->layout())->insertWidget(4, issueNow_, 0, Qt::AlignHCenter);

  floating_->setIcon(materialIcon(u"workspace_premium", Qt::white));
  connect(retry_, &QPushButton::clicked, this, reload);
  // All four buttons open the same sheet. The one for offline issue has no path of its own here.
  for (QPushButton* opener : {newCertificate_, issueOffline_, issueNow_, floating_}) {
    connect(opener, &QPushButton::clicked, this, &CureCertificatesScreen::openIssueSheet);
  }

  // An unknown patient has no id to watch, so the list is neither watched nor connected.
  if (patient_.known) {
    auto& list = cureCertificatesProvider().watch(patient_.id, this);
    connect(&list, &AsyncValueSignals::changed, this, &CureCertificatesScreen::render);
  }
  // The order matters little for the fixed texts, but the cards must be built anew: their
  // captions, chips and tooltips are plain strings in the language of the moment they were made.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

void CureCertificatesScreen::openIssueSheet() {
  // The method is public, and the floating button is not hidden in this class, so the check
  // belongs here and not only at the buttons.
  if (!patient_.known) return;
  openIssueCureCertificateSheet(this, patient_.id, patient_.name);
}

// Covers the widgets that last as long as the screen. Cards are left to render(), which has to
// follow on a language change.
void CureCertificatesScreen::retranslate() {
  const CureScreenTexts& t = cureScreenTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  newCertificate_->setText(t.newCertificate.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  errorTitle_->setText(t.offlineTitle.pick(code));
  retry_->setText(t.retry.pick(code));
  issueOffline_->setText(t.issueOffline.pick(code));
  emptyTitle_->setText(t.emptyTitle.pick(code));
  emptyText_->setText(t.emptyText.pick(code));
  issueNow_->setText(t.issueNow.pick(code));
  floating_->setText(t.issue.pick(code));
  retranslateFrame();
}

// Called for a change in the list and for a change of language, so it must work from the
// provider's present state and not from what triggered it.
void CureCertificatesScreen::render() {
  if (!patient_.known) {
    showUnknownVisit();
    return;
  }
  const auto* list = cureCertificatesProvider().peek(patient_.id);
  // With no entry to read, the page stays as it is until a later call finds one.
  if (!list) return;
  showList(list->state(), [this](const CureCertificate& certificate, QWidget* parent) {
    return certificateCard(certificate, parent);
  });
}

namespace {

// A certificate's classification on its chip ("COMPLETE CURE").
QString cureClassificationLabel(const QString& key, const QString& code) {
  static constexpr KeyLabel kCureClassifications[] = {
      {u"complete_cure", u"شفاء تام", u"Complete cure"},
      {u"radiographic_union", u"التئام عظمي كامل", u"Radiographic union"},
      {u"pathologic_remission", u"هجوع مرضي كامل", u"Pathologic remission"},
      {u"functional_recovery", u"استعادة وظيفية كاملة", u"Functional recovery"}};
  const QString label = keyLabel(kCureClassifications, key, code);
  // Capitals are for the English chip only, since Arabic script has no upper case:
  // "radiographic_union" reads "RADIOGRAPHIC UNION" in English and keeps its table label in
  // Arabic.
  return isArabicCode(code) ? label : label.toUpper();
}

}  // namespace

// Builds a card as a snapshot: nothing in it is updated later, and a changed certificate needs a
// new card. The parent widget owns it.
QWidget* CureCertificatesScreen::certificateCard(const CureCertificate& certificate,
                                                 QWidget* parent) {
  const CureScreenTexts& t = cureScreenTexts();
  const QString code = currentLanguageCode();
  auto* card = new QFrame(parent);
  card->setObjectName(u"cureCertificateCard"_s);
  // Cards share one object name, so this property is what tells them apart.
  card->setProperty("certificateId", certificate.certificateId);
  // The selector by name limits the background to the card. QLabel derives from QFrame, so a bare
  // rule or one for QFrame would also reach the labels and the divider inside.
  card->setStyleSheet(u"#cureCertificateCard { background: %1; border-radius: 16px; }"_s.arg(
      styleSheetColor(kCureCard)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 16, 18, 12);
  column->setSpacing(8);

  auto* top = new QHBoxLayout();
  auto* chip = new QLabel(
      cureClassificationLabel(certificate.cureClassification, currentLanguageCode()), card);
  chip->setObjectName(u"cureClassificationChip"_s);
  chip->setFont(interfaceFont(11, QFont::Bold));
  chip->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 3px 8px;"_s.arg(
      styleSheetColor(kCureGreen), styleSheetColor(withOpacity(kCureGreen, 0.18))));
  top->addWidget(chip);
  if (certificate.pendingSync) {
    auto* pending = new QLabel(t.pending.pick(code), card);
    pending->setObjectName(u"curePendingChip"_s);
    pending->setFont(interfaceFont(11, QFont::Bold));
    pending->setStyleSheet(
        u"color: %1; background: %2; border-radius: 8px; padding: 3px 8px;"_s.arg(
            styleSheetColor(kCureAmber), styleSheetColor(withOpacity(kCureAmber, 0.18))));
    pending->setToolTip(t.pendingHint.pick(code));
    top->addWidget(pending);
  }
  top->addStretch(1);
  auto* medal = new QLabel(card);
  // Rendered at the screen's pixel ratio: with a ratio of 2, a 28 pixel icon needs 56 device
  // pixels to stay sharp.
  medal->setPixmap(materialIconPixmap(u"military_tech", kCureGold, 28, devicePixelRatioF()));
  top->addWidget(medal);
  column->addLayout(top);

  auto* condition = new QLabel(certificate.diseaseConditionName, card);
  condition->setObjectName(u"cureCondition"_s);
  condition->setWordWrap(true);
  condition->setFont(interfaceFont(19, QFont::Bold));
  setTextColor(condition, Qt::white);
  column->addWidget(condition);
  auto* evidence = new QLabel(t.evidence.pick(code) + certificate.objectiveProofSummary, card);
  evidence->setObjectName(u"cureEvidence"_s);
  evidence->setWordWrap(true);
  evidence->setFont(interfaceFont(13));
  setTextColor(evidence, QColor(0xCB, 0xD5, 0xE1));
  column->addWidget(evidence);
  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: rgba(255,255,255,40);"_s);
  column->addWidget(divider);

  auto* bottom = new QHBoxLayout();
  auto* date = new QLabel(t.date.pick(code) + certificate.dateOfGraduation, card);
  date->setObjectName(u"cureDate"_s);
  date->setFont(interfaceFont(12));
  setTextColor(date, QColor(0x94, 0xA3, 0xB8));
  // The stretch gives the date the spare width and pushes the two icon buttons to the end of the
  // row.
  bottom->addWidget(date, 1);
  // Captures by reference, which is fine only because it is called within this method; it must not
  // be stored or connected to a signal. A pending certificate gets disabled buttons, whose tooltip
  // then tells the reason instead of the action.
  const auto iconButton = [&](const QString& name, const char16_t* icon, const QString& tip) {
    auto* button = new QToolButton(card);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setEnabled(!certificate.pendingSync);
    button->setToolTip(certificate.pendingSync ? t.pendingHint.pick(code) : tip);
    bottom->addWidget(button);
    return button;
  };
  QToolButton* print = iconButton(u"curePrintButton"_s, u"print", t.print.pick(code));
  QToolButton* copy = iconButton(u"cureCopyHashButton"_s, u"fingerprint", t.copy.pick(code));
  // Copied because the certificate is only a reference, and the list behind it may have changed by
  // the time of a click.
  const QString id = certificate.certificateId;
  connect(print, &QToolButton::clicked, this, [this, id] {
    QString address;
    // The address is made before the coroutine starts, so a rejected id is reported at once and no
    // print task is launched.
    try {
      address = printPageAddress(u"cure-certificate"_s, id);
    } catch (const FormatError&) {  // "." or ".." cannot name a page
      showErrorMessage(this, printFailedText().pick(currentLanguageCode()));
      return;
    }
    // The screen can be closed before the task gets to run; the guarded pointer turns null then
    // and nothing is printed.
    QPointer<QWidget> self(this);
    launch([self, address]() -> QCoro::Task<> {
      if (self) co_await printDocumentFromScreen(self, address);
    });
  });
  // Copied for the same reason as the id. The message's language, by contrast, is read at the
  // click.
  const QString hash = certificate.verificationHash;
  connect(copy, &QToolButton::clicked, this, [this, hash] {
    copyToClipboard(hash);
    showSuccessMessage(this, cureScreenTexts().copied.pick(currentLanguageCode()));
  });
  column->addLayout(bottom);
  return card;
}

}  // namespace hc
