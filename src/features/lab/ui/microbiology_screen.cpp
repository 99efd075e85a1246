/*
 * Fetches the bacterial cultures and shows them as cards, on a stack of three pages: spinner,
 * message and list. loadCultures() writes loading_, error_ and cultures_, and render() picks the
 * page from them, so a change to any of the three shows only after another render(). A language
 * change goes through retranslate(), which draws again from the stored cultures without a new
 * request. The badge in each susceptibility row takes both its text and its colour from
 * sirReading(), so the two follow the same reading.
 */
#include "features/lab/ui/microbiology_screen.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kMbBlue(0x00, 0x88, 0xFE);
const QColor kMbRed(0xD6, 0x3B, 0x3B);
const QColor kMbOrange(0xF4, 0x92, 0x0A);
const QColor kMbGreen(0x16, 0xC6, 0x0C);
const QColor kMbGrey(0x80, 0x86, 0x8F);

const Bilingual kMbRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kMbEmpty{u"لا توجد مزارع بكتيرية مسجلة."_s, u"No microbiology cultures found."_s};
const Bilingual kMbError{u"خطأ: "_s, u"Error: "_s};
const Bilingual kMbNoGrowth{u"لا نمو / قيد الانتظار"_s, u"No Growth / Pending"_s};
const Bilingual kMbSource{u"المصدر: "_s, u"Source: "_s};
const Bilingual kMbBarcode{u" • الباركود: "_s, u" • Barcode: "_s};
const Bilingual kMbPending{u"بانتظار زراعة حساسية المضادات الحيوية..."_s,
                           u"Pending AST sensitivity plating..."_s};

}  // namespace

// --- badge -------------------------------------------------------------------

QString SirBadge::textFor(const std::optional<QString>& interpretation) {
  // The unknown case dereferences the optional, so it relies on sirReading() answering `missing`
  // when there is no value. The missing case leaves the switch for the dashes below.
  switch (sirReading(interpretation)) {
    case SirReading::resistant: return u"RESISTANT (R)"_s;
    case SirReading::intermediate: return u"INTERMEDIATE (I)"_s;
    case SirReading::sensitive: return u"SENSITIVE (S)"_s;
    case SirReading::unknown: return interpretation->trimmed();
    case SirReading::missing: break;
  }
  return u"--"_s;
}

QColor SirBadge::colourFor(const std::optional<QString>& interpretation) {
  switch (sirReading(interpretation)) {
    case SirReading::resistant: return kMbRed;
    case SirReading::intermediate: return kMbOrange;
    case SirReading::sensitive: return kMbGreen;
    // An unknown reading and a missing one share the grey, so only the badge's text tells them
    // apart.
    case SirReading::unknown:
    case SirReading::missing: break;
  }
  return kMbGrey;
}

SirBadge::SirBadge(const std::optional<QString>& interpretation, QWidget* parent)
    : PillLabel(parent), colour_(colourFor(interpretation)) {
  setObjectName(u"sirBadge"_s);
  setFont(interfaceFont(11, QFont::Bold));
  // One colour supplies all three arguments, at full strength, 20 % and 40 %, so a new reading
  // needs only a colour in colourFor().
  setColours(colour_, withOpacity(colour_, 0.2), withOpacity(colour_, 0.4), 1);
  setRadius(8);
  setContentsMargins(10, 4, 10, 4);
  setText(textFor(interpretation));
}

// --- screen ------------------------------------------------------------------

const Bilingual& MicrobiologyScreen::titleText() {
  static const Bilingual text{u"المزارع وحساسية المضادات الحيوية (AST)"_s,
                              u"Microbiology & AST Sensitivity Matrix"_s};
  return text;
}

MicrobiologyScreen::MicrobiologyScreen(std::shared_ptr<MicrobiologyRepository> repository,
                                       Router* router, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"microbiologyScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, std::nullopt, this);
  QToolButton* refresh = bar_->addAction(u"microbiologyRefreshButton"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadCultures()); });
  column->addWidget(bar_);
  body_ = new QStackedWidget(this);
  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"culturesLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kMbBlue, 40, loadingPage), 0, Qt::AlignCenter);
  // Pages are addressed by the order in which they are added: the spinner is 0, the message 1 and
  // the list 2. render() uses these numbers, so a page inserted between them would shift its
  // choices.
  body_->addWidget(loadingPage);
  auto* messagePage = new QWidget(body_);
  auto* messageColumn = new QVBoxLayout(messagePage);
  message_ = new QLabel(messagePage);
  message_->setObjectName(u"culturesMessage"_s);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setFont(interfaceFont(15, QFont::Bold));
  messageColumn->addWidget(message_);
  body_->addWidget(messagePage);
  body_->addWidget(scrollingListPage(list_, u"cultureList"_s, {16, 16, 16, 96}, 12));
  column->addWidget(body_, 1);
  // The callback uses bar_, message_, list_ and body_, so it is registered only after all of them
  // are set.
  followLanguage(this, [this] { retranslate(); });
  // Until this load reports, loading_ has its initial value of true, so a render() caused by the
  // language shows the spinner and not the empty message.
  runAfterFirstFrame(this, [this] { fireAndForget(loadCultures()); });
}

void MicrobiologyScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  if (auto* refresh = findChild<QToolButton*>(u"microbiologyRefreshButton"_s))
    LabAppBar::setActionTip(refresh, kMbRefresh.pick(code));
  // Card labels get their words when they are built, so a new language needs the cards built
  // again.
  render();
}

// Starts each load by clearing the last error and showing the spinner. The previous cultures stay
// in cultures_ until a new list replaces them, also when the load fails, but render() then shows
// the error first.
QCoro::Task<> MicrobiologyScreen::loadCultures() {
  // The screen can be destroyed while the request runs. After the await its members are reached
  // only through this pointer, and the local copy of the repository keeps that object alive for
  // the call.
  QPointer<MicrobiologyScreen> self(this);
  const auto repository = repository_;
  loading_ = true;
  error_.reset();
  render();
  std::optional<std::vector<MicrobiologyCulture>> cultures;
  std::exception_ptr failure;
  try {
    cultures = co_await repository->fetchCultures();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  self->loading_ = false;
  // An empty optional means that the request threw, while a successful reply with no cultures
  // holds an empty vector. Only the first sets an error; the second leads to the empty message.
  if (cultures) {
    self->cultures_ = std::move(*cultures);
  } else {
    self->error_ = netErrorMessage(failure, isArabicUi());
  }
  self->render();
}

void MicrobiologyScreen::render() {
  const QString code = currentLanguageCode();
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  // The tests run in order of precedence: loading hides everything, then an error wins over
  // whatever cultures_ holds, and only then is an empty list reported.
  if (error_ || cultures_.empty()) {
    message_->setText(error_ ? kMbError.pick(code) + *error_ : kMbEmpty.pick(code));
    setTextColor(message_, error_ ? kMbRed : kMbGrey);
    body_->setCurrentIndex(1);
    return;
  }
  // The list is built from nothing each time; without the clearing, cards and the closing stretch
  // would pile up with every render.
  clearLayout(list_);
  QWidget* page = list_->parentWidget();
  for (const MicrobiologyCulture& culture : cultures_)
    list_->addWidget(buildCultureCard(culture, page));
  // The stretch takes the spare height, so a few cards stay at the top instead of spreading over
  // the page.
  list_->addStretch(1);
  body_->setCurrentIndex(2);
}

QWidget* MicrobiologyScreen::buildCultureCard(const MicrobiologyCulture& culture, QWidget* parent) {
  const QString code = currentLanguageCode();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(6);
  auto* organism =
      new QLabel(culture.organism.isEmpty() ? kMbNoGrowth.pick(code) : culture.organism, content);
  organism->setObjectName(u"cultureOrganism"_s);
  organism->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(organism, kMbBlue);
  alignToStart(organism);
  column->addWidget(organism);
  // Source and barcode are isolated so that their own reading direction does not reorder the
  // Arabic words around them.
  auto* source = new QLabel(kMbSource.pick(code) + isolatedText(culture.source) +
                                kMbBarcode.pick(code) + isolatedText(culture.specimenBarcode),
                            content);
  source->setObjectName(u"cultureSource"_s);
  source->setFont(interfaceFont(12));
  setTextColor(source, kMbGrey);
  alignToStart(source);
  column->addWidget(source);
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);
  // A culture without results gets this one line in place of the matrix, since the loop below then
  // adds no rows.
  if (culture.astResults.empty()) {
    auto* pending = new QLabel(kMbPending.pick(code), content);
    pending->setObjectName(u"astPending"_s);
    pending->setFont(interfaceFont(12));
    setTextColor(pending, kMbGrey);
    alignToStart(pending);
    column->addWidget(pending);
  }
  for (const AstResult& result : culture.astResults) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 4, 0, 4);
    auto* antibiotic = new QLabel(result.antibioticName, content);
    antibiotic->setObjectName(u"astAntibiotic"_s);
    antibiotic->setFont(interfaceFont(13, QFont::Bold));
    alignToStart(antibiotic);
    // The stretches 2, 1 and 0 leave the badge its own width and split the rest: with 300 px left
    // over, the antibiotic gets about 200 and the MIC about 100. This roughly lines up the columns
    // from row to row.
    row->addWidget(antibiotic, 2);
    auto* mic = new QLabel(u"MIC: "_s + micText(result.mic), content);
    mic->setObjectName(u"astMic"_s);
    mic->setFont(figuresFont(13));
    mic->setAlignment(Qt::AlignCenter);
    row->addWidget(mic, 1);
    // The optional reading goes to the badge as it is, so a result without one still has a badge,
    // with dashes.
    row->addWidget(new SirBadge(result.sir, content), 0, Qt::AlignVCenter);
    column->addLayout(row);
  }
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"cultureCard"_s);
  card->setBorderRadius(CornerRadii::all(12));
  return card;
}

}  // namespace hc
