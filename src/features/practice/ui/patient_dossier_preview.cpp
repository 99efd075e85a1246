/*
 * Builds a compact summary of one patient's dossier and rebuilds it whenever the followed notifier
 * reports a change. The constructor settles which notifier to follow, creates the outer column and
 * calls render(), which discards the old content widget and puts a spinner, an error message or
 * the dossier in its place. For a dossier, buildHeader() makes the band that stays put and
 * buildBody() the part that scrolls beneath it. Both copy what their click handlers need, so a tap
 * goes through push() to the router without reading the notifier's state again.
 */
#include "features/practice/ui/patient_dossier_preview.h"

#include "core/i18n/display_text.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Fixed colours that do not follow the theme. Blue and green are the two ends of the header
// gradient, red marks the alerts and the error, and orange sets chronic conditions apart from
// allergies inside the same panel.
const QColor kPreviewBlue{0x00, 0x88, 0xFE};
const QColor kPreviewGreen{0x16, 0xC6, 0x0C};
const QColor kPreviewRed{0xD3, 0x2F, 0x2F};
const QColor kPreviewAlertFill{0xFF, 0xEB, 0xEE};
const QColor kPreviewOrange{0xE6, 0x51, 0x00};
const QColor kPreviewGrey{0x75, 0x75, 0x75};

namespace preview_text {
// Each pair holds the Arabic text first and the English second. Texts that end in a space or a
// slash are prefixes or joints: the value is appended directly, so their spacing must stay.
const Bilingual alerts{u"تنبيهات السلامة"_s, u"SAFETY ALERTS"_s};
const Bilingual allergies{u"• الحساسية: "_s, u"• Allergies: "_s};
const Bilingual chronic{u"• أمراض مزمنة: "_s, u"• Chronic: "_s};
const Bilingual demographics{u"البيانات الديموغرافية"_s, u"Demographics"_s};
const Bilingual ageGender{u"العمر / الجنس"_s, u"Age / Gender"_s};
const Bilingual dob{u"تاريخ الميلاد"_s, u"DOB"_s};
const Bilingual phone{u"رقم الهاتف"_s, u"Phone"_s};
const Bilingual years{u" سنة / "_s, u" Yrs / "_s};
const Bilingual pastVisits{u"الزيارات السابقة"_s, u"Past Visits"_s};
const Bilingual noVisits{u"لا يوجد سجل زيارات"_s, u"No past visits."_s};
const QString openFull = u"Open Full Profile"_s;
}  // namespace preview_text

// The label has no parent yet; the layout it is added to hands it to that layout's widget.
// AlignAbsolute keeps the chosen side fixed, because QLabel would otherwise swap left and right
// for text that runs right to left.
QLabel* previewLabel(const QString& text, int size, int weight, const QColor& color,
                     const QString& name = {}) {
  auto* label = new QLabel(text);
  if (!name.isEmpty()) label->setObjectName(name);
  // Texts start on the reading side of the interface, whatever their script.
  label->setAlignment(
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignAbsolute | Qt::AlignVCenter);
  label->setFont(interfaceFont(size, weight));
  label->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(color)));
  // Long names and alert texts wrap onto more lines instead of widening the preview.
  label->setWordWrap(true);
  return label;
}

// A label line: the label at the start, the value at the end (two lines at most).
QWidget* previewRow(const QString& label, const QString& value, const QString& name) {
  // The object name goes to the value label, not to the row, so a lookup by name finds the text
  // itself.
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->addWidget(previewLabel(label, 13, QFont::Normal, kPreviewGrey), 0);
  QLabel* shown = previewLabel(value, 13, QFont::DemiBold, currentTheme().colors.onSurface, name);
  // Replaces the reading-side alignment from previewLabel() with the opposite side, which pushes
  // the value to the far edge of the row.
  shown->setAlignment(
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) |
      Qt::AlignAbsolute | Qt::AlignVCenter);
  // The limit comes from the label's own font, so it has to follow previewLabel(), which sets that
  // font. With a line spacing of 17 pixels it is 17 * 2 + 2 = 36; further lines are cut off.
  shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 2 + 2);
  line->addWidget(shown, 1);
  return row;
}

}  // namespace

const Bilingual& PatientDossierPreview::loadFailedText() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Bilingual text{u"تعذر تحميل الملف الطبي"_s, u"Failed to load dossier"_s};
  return text;
}

PatientDossierPreview::PatientDossierPreview(QString patientId, bool arabic, Router* router,
                                             PatientDossierNotifier* notifier, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)), arabic_(arabic), router_(router) {
  setObjectName(u"patientDossierPreview"_s);
  // Uses the member because the parameter has already been moved from. This must come before
  // connect() and render(), which both need notifier_.
  notifier_ = notifier ? notifier : &patientDossierProvider().watch(patientId_, this);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Each state change rebuilds the whole content, so no widget has to be updated in place.
  connect(notifier_, &PatientDossierNotifier::stateChanged, this, [this] { render(); });
  render();
}

void PatientDossierPreview::render() {
  // The old content is hidden at once, so the layout gives it no room beside its successor.
  // deleteLater() keeps it alive until control is back in the event loop, so a handler still
  // running in one of its children does not lose its widget.
  if (content_) {
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
  }
  // notifier_ turns null when the notifier is destroyed. The preview is then left empty.
  if (!notifier_) return;
  const PatientDossierState& state = notifier_->state();
  // Loading is tested first, so the spinner is shown even if the state still carries a dossier or
  // an error. After that an error wins over a dossier, and the dossier is drawn only when there is
  // no error.
  if (state.isLoading) {
    content_ = new QWidget(this);
    content_->setObjectName(u"previewLoading"_s);
    auto* centre = new QVBoxLayout(content_);
    centre->addWidget(new ProgressSpinner(kPreviewBlue, 36, content_), 0, Qt::AlignCenter);
  } else if (!state.dossier || state.error) {
    content_ = new QWidget(this);
    content_->setObjectName(u"previewError"_s);
    auto* centre = new QVBoxLayout(content_);
    centre->addStretch();
    auto* icon = new QLabel(content_);
    icon->setPixmap(materialIconPixmap(u"error_outline"_s, kPreviewRed, 48, devicePixelRatioF()));
    centre->addWidget(icon, 0, Qt::AlignCenter);
    // The state's own message is preferred; the general text stands in when the dossier is absent
    // without an error.
    QLabel* text =
        previewLabel(state.error.value_or(loadFailedText().pick(arabic_)), 14, QFont::Normal,
                     currentTheme().colors.onSurface, u"previewErrorText"_s);
    text->setAlignment(Qt::AlignCenter);
    centre->addWidget(text);
    centre->addStretch();
  } else {
    content_ = new QWidget(this);
    content_->setObjectName(u"previewContent"_s);
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The header is added outside the scroll area, so the name and the open button stay visible
    // while the body scrolls.
    page->addWidget(buildHeader(*state.dossier));
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(u"previewScroll"_s);
    // The body takes the width of the viewport, so its labels wrap to fit. With the horizontal bar
    // switched off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildBody(*state.dossier));
    page->addWidget(scroll, 1);
  }
  column_->addWidget(content_);
}

QWidget* PatientDossierPreview::buildHeader(const PatientDossier& dossier) {
  auto* header = new QWidget;
  header->setObjectName(u"previewHeader"_s);
  // Lets this plain widget paint the background given by its style sheet.
  header->setAttribute(Qt::WA_StyledBackground, true);
  // From the top of the start side to the bottom of the end side.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Only the horizontal ends swap with the direction: x runs from 0 to 1 when reading left to
  // right and from 1 to 0 otherwise. Blue is therefore at the start side either way.
  header->setStyleSheet(
      u"#previewHeader { background: qlineargradient(x1:%1, y1:0, x2:%2, y2:1, "
      "stop:0 %3, stop:1 %4); }"_s.arg(rtl ? 1 : 0)
          .arg(rtl ? 0 : 1)
          .arg(styleSheetColor(kPreviewBlue), styleSheetColor(kPreviewGreen)));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 16, 12, 16);
  row->setSpacing(12);
  // Trimmed for the initial only, so " mona" gives "M" and not a blank circle. A name that is
  // empty or only spaces gives "P".
  const QString name = dossier.fullName.trimmed();
  auto* avatar = new QLabel(name.isEmpty() ? u"P"_s : name.left(1).toUpper(), header);
  avatar->setObjectName(u"previewAvatar"_s);
  // The fixed square and a radius of half its side, 26 of 52, make the avatar a circle.
  avatar->setFixedSize(52, 52);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFont(interfaceFont(22, QFont::Bold));
  avatar->setStyleSheet(u"QLabel { background: white; color: %1; border-radius: 26px; }"_s.arg(
      styleSheetColor(kPreviewBlue)));
  row->addWidget(avatar);
  auto* identity = new QVBoxLayout;
  identity->setSpacing(4);
  QLabel* fullName = previewLabel(dossier.fullName, 17, QFont::Bold, Qt::white, u"previewName"_s);
  // The same limit of two lines as in previewRow(), here measured with the larger bold font.
  fullName->setMaximumHeight(fullName->fontMetrics().lineSpacing() * 2 + 2);
  identity->addWidget(fullName);
  auto* idRow = new QHBoxLayout;
  idRow->setSpacing(4);
  auto* fingerprint = new QLabel(header);
  fingerprint->setPixmap(
      materialIconPixmap(u"fingerprint"_s, QColor(255, 255, 255, 220), 16, devicePixelRatioF()));
  idRow->addWidget(fingerprint);
  idRow->addWidget(previewLabel(u"ID: "_s + dossier.patientId.toUpper(), 12, QFont::Normal,
                                QColor(255, 255, 255, 230), u"previewId"_s));
  idRow->addStretch();
  identity->addLayout(idRow);
  row->addLayout(identity, 1);
  auto* open = new QToolButton(header);
  open->setObjectName(u"openFullProfileButton"_s);
  open->setAutoRaise(true);
  open->setCursor(Qt::PointingHandCursor);
  open->setIconSize(QSize(24, 24));
  open->setIcon(materialIcon(u"open_in_new"_s, Qt::white));
  open->setToolTip(preview_text::openFull);
  open->setAccessibleName(preview_text::openFull);
  // A dossier without its id has no full profile to open.
  open->setEnabled(!dossier.patientId.isEmpty());
  // The id is captured by value, because the dossier reference points into state that may have
  // been replaced by the time of the click.
  connect(open, &QToolButton::clicked, this, [this, id = dossier.patientId] {
    if (!id.isEmpty()) push(u"/patients/"_s + pathSegment(id));
  });
  row->addWidget(open, 0, Qt::AlignTop);
  return header;
}

QWidget* PatientDossierPreview::buildBody(const PatientDossier& dossier) {
  auto* body = new QWidget;
  body->setObjectName(u"previewBody"_s);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(10);

  // The panel appears if either text is present, and each line is then tested again. With
  // allergies alone there is one line under the heading and no empty "Chronic" line.
  if (!dossier.allergies.isEmpty() || !dossier.chronicConditions.isEmpty()) {
    auto* alerts = new QWidget(body);
    alerts->setObjectName(u"previewAlerts"_s);
    alerts->setAttribute(Qt::WA_StyledBackground, true);
    alerts->setStyleSheet(
        u"#previewAlerts { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            styleSheetColor(kPreviewAlertFill), styleSheetColor(kPreviewRed)));
    auto* lines = new QVBoxLayout(alerts);
    lines->setContentsMargins(14, 12, 14, 12);
    lines->setSpacing(6);
    auto* headingRow = new QHBoxLayout;
    auto* warning = new QLabel(alerts);
    warning->setPixmap(
        materialIconPixmap(u"warning_amber"_s, kPreviewRed, 20, devicePixelRatioF()));
    headingRow->addWidget(warning);
    headingRow->addWidget(
        previewLabel(preview_text::alerts.pick(arabic_), 13, QFont::Bold, kPreviewRed), 1);
    lines->addLayout(headingRow);
    if (!dossier.allergies.isEmpty()) {
      lines->addWidget(previewLabel(preview_text::allergies.pick(arabic_) + dossier.allergies, 13,
                                    QFont::Bold, kPreviewRed, u"previewAllergies"_s));
    }
    if (!dossier.chronicConditions.isEmpty()) {
      lines->addWidget(previewLabel(preview_text::chronic.pick(arabic_) + dossier.chronicConditions,
                                    13, QFont::Bold, kPreviewOrange, u"previewChronic"_s));
    }
    column->addWidget(alerts);
  }

  const QColor heading = currentTheme().colors.onSurface;
  column->addWidget(
      previewLabel(preview_text::demographics.pick(arabic_), 15, QFont::Bold, heading));
  // Joins three parts: an age of "42" gives "42 Yrs / " followed by the gender label. A missing
  // age gives "N/A Yrs / ", and a missing gender is passed on as an empty string.
  column->addWidget(previewRow(
      preview_text::ageGender.pick(arabic_),
      dossier.age.value_or(u"N/A"_s) + preview_text::years.pick(arabic_) +
          genderLabel(dossier.genderDisplay.value_or(QString()), arabic_ ? u"ar" : u"en"),
      u"previewAgeGender"_s));
  column->addWidget(previewRow(preview_text::dob.pick(arabic_),
                               dossier.dateOfBirth.value_or(u"--"_s), u"previewDob"_s));
  column->addWidget(
      previewRow(preview_text::phone.pick(arabic_), dossier.phone, u"previewPhone"_s));

  column->addSpacing(8);
  column->addWidget(previewLabel(preview_text::pastVisits.pick(arabic_), 15, QFont::Bold, heading,
                                 u"pastVisitsHeading"_s));
  if (dossier.appointments.empty()) {
    QLabel* none = previewLabel(preview_text::noVisits.pick(arabic_), 13, QFont::Normal,
                                kPreviewGrey, u"noPastVisits"_s);
    none->setAlignment(Qt::AlignCenter);
    column->addWidget(none);
  }
  // Counts the cards made, not the rows looked at. Rows that are skipped do not use up the limit:
  // completed, cancelled, completed makes two cards.
  int listed = 0;
  for (const DossierAppointmentRow& visit : dossier.appointments) {
    if (listed == kPastVisitLimit) break;
    // The match is exact, including case. Rows keep the order in which the dossier lists them;
    // nothing is sorted here.
    if (visit.status != u"completed"_s) continue;
    ++listed;
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto* folder = new QLabel(inner);
    folder->setFixedSize(36, 36);
    folder->setAlignment(Qt::AlignCenter);
    // A faint tint of the preview's blue, with an alpha of 30 out of 255, or about 12 percent. The
    // radius is half of 36, so the shape is a circle.
    folder->setStyleSheet(u"QLabel { background: %1; border-radius: 18px; }"_s.arg(
        styleSheetColor(QColor(0x00, 0x88, 0xFE, 30))));
    folder->setPixmap(materialIconPixmap(u"folder"_s, kPreviewBlue, 20, devicePixelRatioF()));
    line->addWidget(folder);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        previewLabel(u"Dr. "_s + visit.doctorName, 13, QFont::Bold, heading, u"pastVisitTitle"_s));
    texts->addWidget(previewLabel(visit.date + u" • "_s + visit.time, 12, QFont::Normal,
                                  kPreviewGrey, u"pastVisitSubtitle"_s));
    line->addLayout(texts, 1);
    auto* arrow = new QLabel(inner);
    arrow->setPixmap(
        materialIconPixmap(isRightToLeft() ? u"arrow_back_ios"_s : u"arrow_forward_ios"_s,
                           kPreviewGrey, 16, devicePixelRatioF()));
    line->addWidget(arrow);
    auto* card = new AppCard(inner, body);
    card->setObjectName(u"pastVisitCard"_s);
    card->setMargin(QMargins(2, 2, 2, 2));
    // The target is built now and captured by value, since the loop's reference to the visit must
    // not outlive this call.
    const QString target = u"/doctor/workspace/"_s + QString::number(visit.id);
    card->setOnTap([this, target] { push(target); });
    column->addWidget(card);
  }
  // Takes up spare height, so a short dossier stays at the top instead of spreading out.
  column->addStretch();
  return body;
}

void PatientDossierPreview::push(const QString& location) {
  // The router is held by a QPointer: without one, or after it is destroyed, a tap does nothing.
  if (router_) router_->push(location);
}

}  // namespace hc
