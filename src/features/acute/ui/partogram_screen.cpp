/*
 * Shows one admission's labour observations on a stack of three pages and picks the page from the
 * phase of the shared entries holder. The constructor builds the pages once, then connects the
 * ward board, the holder and the language, and all three lead to render(). render() builds a fresh
 * patient line and card from the list instead of updating old widgets, so the rows keep no state
 * of their own. The entry sheet opened from the floating button hands nothing back here; new rows
 * arrive through the holder's changed signal.
 */
#include "features/acute/ui/partogram_screen.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/admission_patient.h"
#include "features/acute/state/partogram_entries_provider.h"
#include "features/acute/ui/partogram_entry_sheet.h"
#include "features/acute/ui/specialty_widgets.h"
#include "features/acute/ui/theatre_widgets.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kPartogramPink(0xEC, 0x48, 0x99);
const QColor kDilatationRed(0xE5, 0x39, 0x35);
const QColor kCaptionOrange(0xFF, 0x98, 0x00);
// Stands for a value that was not sent, so that it can't be mistaken for a reading of 0.
const QString kPartogramMissing = u"--"_s;

// The Arabic and English forms of a text must keep the same numbered places, because one arg()
// call fills whichever was picked.
struct PartogramTexts {
  Bilingual title{u"مخطط المخاض الرقمي (WHO Partogram)"_s, u"WHO Digital Labor Partogram"_s};
  Bilingual logPoint{u"تسجيل قراءة مخاض"_s, u"Log Point"_s};
  Bilingual patient{u"المريضة: %1 (تقدم المخاض)"_s, u"Patient: %1 (In-Labor Progression)"_s};
  Bilingual unnamed{u"مريضة في المخاض"_s, u"In-labor patient"_s};
  Bilingual heading{u"توسع عنق الرحم (0-10 cm)"_s, u"Cervical Dilatation (0-10 cm)"_s};
  Bilingual lines{u"خط التنبيه مقابل خط التدخل"_s, u"Alert vs Action Lines"_s};
  Bilingual empty{u"لا توجد قراءات مخاض مسجلة بعد."_s, u"No labor observations recorded yet."_s};
  Bilingual error{u"خطأ: %1"_s, u"Error: %1"_s};
  Bilingual rowTitle{u"نبض الجنين: %1 bpm | المحطة: %2"_s, u"FHR: %1 bpm | Station: %2"_s};
  Bilingual rowSubtitle{u"الانقباضات: %1/10 دقائق (%2 ث) | السائل الأمنيوسي: %3"_s,
                        u"Contractions: %1/10m (%2s) | Liquor: %3"_s};
};

const PartogramTexts& partogramTexts() {
  static const PartogramTexts texts;
  return texts;
}

// Tests for presence, not for the value: a station of 0 prints "0", and an empty optional prints
// the missing mark.
QString wholeOrMissing(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : kPartogramMissing;
}

// The frame's own border is switched off, so the line is just the one-pixel background. Its colour
// is read from the theme at build time and changes with the next render.
QWidget* partogramDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(
      u"background: %1; border: none;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  return line;
}

// Lays out the dilatation chip, the two text lines, which take the spare width, and the time.
// `position` is the zero-based index in the list and matters only for the alert.
QWidget* entryRow(const PartogramEntry& entry, qsizetype position, bool arabic, QWidget* parent) {
  const PartogramTexts& t = partogramTexts();
  auto* row = new QWidget(parent);
  row->setObjectName(u"partogramRow"_s);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(12);

  // The rule depends on the row's place as well as on its reading, so the caller must pass the
  // list index: the sixth row passes 5.
  const bool alert = entry.isDilatationAlert(position);
  const QColor chipColor = alert ? kDilatationRed : kPartogramPink;
  auto* chip = new QLabel(entry.cervicalDilatationCm
                              ? fromStd(realText(*entry.cervicalDilatationCm)) + u" cm"_s
                              : kPartogramMissing,
                          row);
  chip->setObjectName(u"dilatationChip"_s);
  // The colour comes from chipColor below; this property only exposes the alert state on the
  // widget.
  chip->setProperty("alert", alert);
  chip->setAlignment(Qt::AlignCenter);
  chip->setMinimumWidth(72);
  chip->setFont(figuresFont(13, QFont::Bold));
  chip->setStyleSheet(u"color: %1; background: %2; border-radius: 10px; padding: 6px 8px;"_s.arg(
      styleSheetColor(chipColor), styleSheetColor(withOpacity(chipColor, 0.12))));
  layout->addWidget(chip, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  // The station is isolated as left-to-right text so that the minus sign of a value such as -2
  // stays in front of the digit inside the Arabic sentence.
  auto* title = new QLabel(t.rowTitle.pick(arabic).arg(
                               wholeOrMissing(entry.fetalHeartRateBpm),
                               leftToRightIsolated(wholeOrMissing(entry.fetalHeadDescentStation))),
                           row);
  title->setObjectName(u"partogramRowTitle"_s);
  title->setFont(interfaceFont(14, QFont::DemiBold));
  texts->addWidget(title);
  // The three values go in through one arg() call. Chained calls would search the text again after
  // each step and could fill a "%3" that came in with an earlier value.
  auto* subtitle = new QLabel(
      t.rowSubtitle.pick(arabic).arg(wholeOrMissing(entry.contractionsPer10Mins),
                                     wholeOrMissing(entry.contractionDurationSeconds),
                                     entry.liquorAmnioticFluid.value_or(kPartogramMissing)),
      row);
  subtitle->setObjectName(u"partogramRowSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(subtitle);
  layout->addLayout(texts, 1);

  // The timestamp is converted to this machine's time zone before it is cut to hours and minutes;
  // the date is not shown.
  auto* time = new QLabel(
      entry.timestamp ? entry.timestamp->toLocalTime().toString(u"HH:mm"_s) : kPartogramMissing,
      row);
  time->setObjectName(u"partogramRowTime"_s);
  time->setFont(figuresFont(14, QFont::Bold));
  layout->addWidget(time, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

PartogramScreen::PartogramScreen(Router& router, qint64 admissionId, const QString& patientName,
                                 QWidget* parent)
    : QWidget(parent), admissionId_(admissionId), patientName_(patientName), arabic_(isArabicUi()) {
  setObjectName(u"partogramScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  QLabel* title = nullptr;
  root->addWidget(theatreAppBar(this, router, u"partogramTitle"_s, &title));

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  loadingPage_->setObjectName(u"partogramLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addWidget(new ProgressSpinner(kPartogramPink, 36, loadingPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loadingPage_);
  errorText_ = new QLabel(body_);
  errorText_->setObjectName(u"partogramError"_s);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  applyTextStyle(errorText_, TextRole::bodyLarge, ColorRole::error);
  body_->addWidget(errorText_);
  dataPage_ = new QScrollArea(body_);
  dataPage_->setObjectName(u"partogramPage"_s);
  // The content follows the viewport's width, so the patient line wraps instead of needing the
  // horizontal bar that is switched off below.
  dataPage_->setWidgetResizable(true);
  dataPage_->setFrameShape(QFrame::NoFrame);
  dataPage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->addWidget(dataPage_);
  root->addWidget(body_, 1);

  QPushButton* logPoint =
      specialtyFloatingButton(this, u"partogramLogButton"_s, u"add_chart"_s, kPartogramPink);
  connect(logPoint, &QPushButton::clicked, this, &PartogramScreen::openEntrySheet);
  root->addLayout(floatingButtonRow(logPoint));

  // Opened with the admission's number alone, the screen names the patient
  // once the ward board knows the admission.
  if (IpdNotifier* board = admissionPatientNames()) {
    // The board changes for many reasons, so the page is rebuilt only when the resolved name
    // differs from the one last drawn. Until a data page has been drawn shownPatient_ is empty,
    // and a render then merely selects the current page again.
    connect(board, &IpdNotifier::stateChanged, this, [this] {
      if (shownPatient_ != this->patientName()) render();
    });
  }
  auto& entries = partogramEntriesProvider().watch(admissionId_, this);
  entries_ = &entries;
  connect(&entries, &AsyncValueSignals::changed, this, &PartogramScreen::render);
  // Registered last because the callback calls render(), which needs the pages and entries_. It is
  // also the one place where the title and the button get their text, and arabic_ must be updated
  // before render() reads it.
  followLanguage(this, [this, title, logPoint] {
    arabic_ = isArabicUi();
    title->setText(partogramTexts().title.pick(arabic_));
    logPoint->setText(partogramTexts().logPoint.pick(arabic_));
    render();
  });
}

PartogramScreen::~PartogramScreen() = default;

// A sheet that still exists but is no longer open counts as none, so a new one can be opened while
// the old one is going away.
PartogramEntrySheet* PartogramScreen::entrySheet() const {
  return sheet_ && sheet_->isOpen() ? qobject_cast<PartogramEntrySheet*>(sheet_->content())
                                    : nullptr;
}

void PartogramScreen::openEntrySheet() {
  // A second press while a sheet is open is ignored, which keeps the readings already typed.
  if (entrySheet()) return;
  sheet_ = BottomSheet::open(this, new PartogramEntrySheet(admissionId_));
}

// A route name of blanks alone counts as not given. The result may still be empty when the board
// doesn't know the admission.
QString PartogramScreen::patientName() const {
  const QString given = patientName_.trimmed();
  return given.isEmpty() ? admissionPatientName(admissionId_) : given;
}

// Can run at any time after the constructor has set entries_; once the holder is destroyed the
// QPointer is null and the last page stays.
void PartogramScreen::render() {
  if (!entries_) return;
  const AsyncValue<QList<PartogramEntry>>& state = entries_->state();
  switch (state.phase()) {
    case AsyncPhase::loading: body_->setCurrentWidget(loadingPage_); return;
    case AsyncPhase::error:
      errorText_->setText(partogramTexts().error.pick(arabic_).arg(state.errorMessage()));
      body_->setCurrentWidget(errorText_);
      return;
    case AsyncPhase::data: break;
  }
  // The value is read only here, after the loading and error phases have returned.
  const QList<PartogramEntry>& list = *state.value;
  const Theme& theme = currentTheme();
  auto* content = new QWidget();
  content->setObjectName(u"partogramContent"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const PartogramTexts& t = partogramTexts();
  // Remembers the bare name, not the fallback label, since the board's callback compares it with
  // patientName().
  shownPatient_ = patientName();
  auto* patient =
      new QLabel(t.patient.pick(arabic_).arg(shownPatient_.isEmpty() ? t.unnamed.pick(arabic_)
                                                                     : isolated(shownPatient_)),
                 content);
  patient->setObjectName(u"partogramPatient"_s);
  patient->setFont(interfaceFont(16, QFont::Bold));
  patient->setWordWrap(true);
  column->addWidget(patient);

  auto* card = new QFrame(content);
  card->setObjectName(u"partogramCard"_s);
  // The rule names the card because QLabel is a QFrame too: a plain QFrame selector would draw the
  // border around the labels inside as well.
  card->setStyleSheet(
      u"QFrame#partogramCard { background: %1; border: 1px solid %2;"
      u" border-radius: 14px; }"_s.arg(styleSheetColor(theme.colors.surface),
                                       styleSheetColor(theme.colors.faintOutline)));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(16, 14, 16, 14);
  cardColumn->setSpacing(8);
  auto* header = new QHBoxLayout();
  auto* heading = new QLabel(t.heading.pick(arabic_), card);
  heading->setFont(interfaceFont(15, QFont::Bold));
  header->addWidget(heading, 1);
  auto* caption = new QLabel(t.lines.pick(arabic_), card);
  caption->setFont(interfaceFont(12, QFont::DemiBold));
  setTextColor(caption, kCaptionOrange);
  header->addWidget(caption);
  cardColumn->addLayout(header);
  cardColumn->addWidget(partogramDivider(card));
  if (list.isEmpty()) {
    auto* empty = new QLabel(t.empty.pick(arabic_), card);
    empty->setObjectName(u"partogramEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    cardColumn->addWidget(empty);
  } else {
    for (qsizetype i = 0; i < list.size(); ++i) {
      // The header already ends in a divider, so the first row adds none: three rows give one line
      // under the header and two between rows.
      if (i > 0) cardColumn->addWidget(partogramDivider(card));
      cardColumn->addWidget(entryRow(list[i], i, arabic_, card));
    }
  }
  column->addWidget(card);
  column->addStretch(1);
  // Handed over after its layout is filled, so the scroll area can size it. Replacing the widget
  // also scrolls the page back to the top.
  dataPage_->setWidget(content);  // deletes the previous one
  body_->setCurrentWidget(dataPage_);
}

}  // namespace hc
