/*
 * Builds the full view of one pathology case as a scrolling column of cards, all of it in the
 * constructor. The case, the language, the theme colours and the sign-out state are read at that
 * moment and there is no update method, so the owner makes a new panel when one of them changes.
 * PathologySectionCard draws the text blocks, while the header and the slide card are put together
 * by hand. The panel signs nothing out itself: its button just runs the callback it was given.
 */
#include "features/lab_services/ui/pathology_case_detail_panel.h"

#include "core/bilingual.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/pill_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

// Fixed colours, not theme ones: the slide card stays dark in a light theme too, which its white
// text relies on.
const QColor kSlideNavy(0x0F, 0x17, 0x2A);
const QColor kSlideSky(0x38, 0xBD, 0xF8);

// In each pair the Arabic text comes first and the English second; pick(arabic) chooses between
// them.
const Bilingual kRecordSubtitle{u"سجل التشريح المرضي الجراحي"_s,
                                u"Surgical Anatomic Pathology Record"_s};
const Bilingual kSignOutCase{u"توقيع واعتماد التقرير"_s, u"SIGN OUT CASE"_s};
const Bilingual kHistoryTitle{u"البيانات والقصة السريرية"_s,
                              u"Clinical History & Pre-Op Diagnosis"_s};
// The trailing space belongs to the text, because the value is appended straight after it.
const Bilingual kPreopLine{u"التشخيص قبل الجراحة: "_s, u"Pre-Op: "_s};
const Bilingual kHistoryLine{u"القصة السريرية: "_s, u"History: "_s};
const Bilingual kGrossTitle{u"الوصف العياني للأنسجة (Gross Description)"_s,
                            u"Gross Specimen Pathology Description"_s};
const Bilingual kGrossPending{u"لم يُعتمد الوصف العياني بعد."_s,
                              u"Gross description not yet finalized."_s};
const Bilingual kSlideTitle{u"التصوير الرقمي الكامل للشرائح (WSI)"_s,
                            u"Whole Slide Imaging (WSI) Digital Microscopy"_s};
const Bilingual kSlideBadge{u"مسح 40x جاهز"_s, u"40x SCAN READY"_s};
const Bilingual kSlideText{
    u"يمكنك استعراض الشرائح الرقمية بدقة 40x وتطبيق صبغات المناعة النسيجية (IHC: ER, PR, HER2, "
    u"Ki-67)."_s,
    u"Digital slide viewer integrated for histological magnification and IHC biomarker "
    u"overviews."_s};
const Bilingual kFinalTitle{u"التشخيص النهائي المعتمد (Final Diagnosis)"_s,
                            u"Final Pathologic Diagnosis"_s};
const Bilingual kFinalPending{u"بانتظار مراجعة واعتماد استشاري الأنسجة."_s,
                              u"Pending Pathologist Review & Sign-Out."_s};
const Bilingual kSignedOutPrefix{u"تم الاعتماد: "_s, u"SIGNED OUT: "_s};

}  // namespace

// The accent decides three colours together. With one, the icon and title take it and the border
// takes it at 0.4 opacity; without one they fall back to the theme's primary, onSurface and
// faintOutline.
PathologySectionCard::PathologySectionCard(const QString& icon, const QString& title,
                                           const QString& body, std::optional<QColor> accent,
                                           QWidget* parent)
    : QWidget(parent) {
  const Theme& theme = currentTheme();
  const QColor iconColour = accent.value_or(theme.colors.primary);
  const QColor border = accent ? withOpacity(*accent, 0.4) : theme.colors.faintOutline;
  setObjectName(u"pathologySection"_s);
  // A plain QWidget subclass does not paint a style sheet background unless this attribute is set;
  // the card would lose its fill and border.
  setAttribute(Qt::WA_StyledBackground, true);
  // The rule is tied to the object name so that the border and fill do not cascade to the labels
  // inside the card.
  setStyleSheet(
      u"#pathologySection { background: %1; border: 1px solid %2;"
      u" border-radius: 14px; }"_s.arg(styleSheetColor(theme.colors.surface),
                                       styleSheetColor(border)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(materialIconPixmap(icon, iconColour, 20, devicePixelRatioF()));
  row->addWidget(iconLabel);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(u"sectionTitle"_s);
  titleLabel->setFont(interfaceFont(15, QFont::Bold));
  titleLabel->setWordWrap(true);
  titleLabel->setStyleSheet(
      u"color: %1;"_s.arg(styleSheetColor(accent.value_or(theme.colors.onSurface))));
  row->addWidget(titleLabel, 1);
  column->addLayout(row);
  auto* bodyLabel = new QLabel(this);
  bodyLabel->setObjectName(u"sectionBody"_s);
  // The body is text from the case record. As plain text, something like "<2 mm" shows as typed,
  // where the default format could take it for markup.
  bodyLabel->setTextFormat(Qt::PlainText);
  bodyLabel->setText(body);
  bodyLabel->setWordWrap(true);
  // Lets the reader select the text with the mouse and copy it.
  bodyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bodyLabel->setFont(interfaceFont(14));
  column->addWidget(bodyLabel);
}

// Gives just the date and time; the "SIGNED OUT: " prefix is added where the badge is built. The
// instant is turned to local time first, so 2024-03-05 21:30 UTC reads "2024-03-06 00:30" at
// UTC+3. A case without an instant gives "--".
QString pathologySignedOutText(const PathologyCase& pathologyCase) {
  const QString when =
      pathologyCase.signedOutAt
          ? pathologyCase.signedOutAt->toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s)
          : u"--"_s;
  return when;
}

// The case is read only while the constructor runs and the panel keeps no reference to it; the
// callback is copied into the button's handler.
PathologyCaseDetailPanel::PathologyCaseDetailPanel(const PathologyCase& c, bool arabic,
                                                   std::function<void()> signOut, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(u"pathologyDetailPanel"_s);
  // The page follows the width of the viewport, so the word-wrapped labels reflow instead of
  // running off to the side.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(this);
  // Set on the page, the direction is inherited by the cards and rows below it, which mirrors them
  // for Arabic.
  page->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* header = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  auto* number = new QLabel(c.caseNumber, page);
  number->setObjectName(u"detailCaseNumber"_s);
  number->setFont(figuresFont(22, QFont::Bold));
  names->addWidget(number);
  auto* subtitle = new QLabel(kRecordSubtitle.pick(arabic), page);
  subtitle->setFont(interfaceFont(13));
  subtitle->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.subdued)));
  names->addWidget(subtitle);
  header->addLayout(names, 1);
  // A case has either the badge or the button, never both, so a signed-out case offers no second
  // sign-out here.
  if (c.isSignedOut()) {
    auto* badge = new QLabel(page);
    badge->setObjectName(u"signedOutBadge"_s);
    badge->setText(kSignedOutPrefix.pick(arabic) + pathologySignedOutText(c));
    badge->setFont(interfaceFont(13, QFont::Bold));
    // %1 is used twice: text and border share the full green, and %2 is the same green at 0.15 for
    // the fill.
    badge->setStyleSheet(
        u"QLabel { color: %1; background: %2; border: 1px solid %1;"
        u" border-radius: 10px; padding: 6px 12px; }"_s.arg(
            styleSheetColor(colours::green), styleSheetColor(withOpacity(colours::green, 0.15))));
    header->addWidget(badge, 0, Qt::AlignTop);
  } else {
    auto* button =
        new QPushButton(materialIcon(u"draw", Qt::white), kSignOutCase.pick(arabic), page);
    button->setObjectName(u"detailSignOutButton"_s);
    // Inside a QDialog a push button is auto-default and Enter could press it; signing out should
    // take a deliberate click.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(interfaceFont(13, QFont::Bold));
    button->setStyleSheet(
        u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
        u" padding: 10px 16px; }"_s.arg(styleSheetColor(colours::blue)));
    // Calling an empty std::function throws, so an owner that passes no callback gets a button
    // that does nothing.
    connect(button, &QPushButton::clicked, this, [signOut] {
      if (signOut) signOut();
    });
    header->addWidget(button, 0, Qt::AlignTop);
  }
  column->addLayout(header);

  // Two labelled lines in one body: the pre-operative diagnosis, a line break, then the history.
  // An empty field leaves its label standing alone.
  column->addWidget(new PathologySectionCard(u"history"_s, kHistoryTitle.pick(arabic),
                                             kPreopLine.pick(arabic) + c.preopDiagnosis + u'\n' +
                                                 kHistoryLine.pick(arabic) + c.clinicalHistory,
                                             std::nullopt, page));
  column->addWidget(new PathologySectionCard(
      u"biotech"_s, kGrossTitle.pick(arabic),
      c.grossDescription.isEmpty() ? kGrossPending.pick(arabic) : c.grossDescription, std::nullopt,
      page));

  // Built by hand because its colours are fixed, while PathologySectionCard takes its surface from
  // the theme. Its texts are constants; nothing from the case goes into it.
  auto* slide = new QWidget(page);
  slide->setObjectName(u"wsiCard"_s);
  slide->setAttribute(Qt::WA_StyledBackground, true);
  slide->setStyleSheet(
      u"#wsiCard { background: %1; border: 1px solid %2;"
      u" border-radius: 14px; }"_s.arg(styleSheetColor(kSlideNavy),
                                       styleSheetColor(withOpacity(kSlideSky, 0.3))));
  auto* slideColumn = new QVBoxLayout(slide);
  slideColumn->setContentsMargins(16, 14, 16, 14);
  auto* slideRow = new QHBoxLayout;
  auto* zoom = new QLabel(slide);
  zoom->setPixmap(materialIconPixmap(u"zoom_in", kSlideSky, 22, devicePixelRatioF()));
  slideRow->addWidget(zoom);
  auto* slideTitle = new QLabel(kSlideTitle.pick(arabic), slide);
  slideTitle->setFont(interfaceFont(14, QFont::Bold));
  slideTitle->setWordWrap(true);
  slideTitle->setStyleSheet(u"color: white;"_s);
  slideRow->addWidget(slideTitle, 1);
  auto* scan = makeLabServicesChip(kSlideBadge.pick(arabic), kSlideSky, slide);
  slideRow->addWidget(scan);
  slideColumn->addLayout(slideRow);
  auto* slideText = new QLabel(kSlideText.pick(arabic), slide);
  slideText->setWordWrap(true);
  slideText->setFont(interfaceFont(13));
  slideText->setStyleSheet(u"color: rgba(255,255,255,190);"_s);
  slideColumn->addWidget(slideText);
  column->addWidget(slide);

  // Text and colour are chosen by separate tests. The text depends on whether a diagnosis is
  // there, the colour on the sign-out, so a pending case that already has a diagnosis shows that
  // text in amber.
  column->addWidget(new PathologySectionCard(
      u"assignment"_s, kFinalTitle.pick(arabic),
      c.finalDiagnosis.isEmpty() ? kFinalPending.pick(arabic) : c.finalDiagnosis,
      c.isSignedOut() ? colours::green : colours::amber, page));
  // Takes up the spare height, so a short case keeps its cards at the top of a tall panel.
  column->addStretch(1);
  // The scroll area takes ownership of the page, and with it the cards.
  setWidget(page);
}

}  // namespace hc
