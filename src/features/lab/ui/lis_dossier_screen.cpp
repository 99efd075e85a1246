/*
 * Shows one requisition's dossier as a header, three action buttons and a list of results, rebuilt
 * from the controller's state. A load changes that state, stateChanged calls render(), and
 * render() picks the failure, loading or dossier page. The header and buttons are made anew for
 * each loaded state, while the result list and its model live as long as the screen. An action
 * runs as a coroutine that marks its slot in busy_, calls the repository and then reloads, so new
 * data reaches the view by the same path as a refresh.
 */
#include "features/lab/ui/lis_dossier_screen.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "features/lab/ui/result_flag_badge.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/router.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDossierRed(0xD6, 0x3B, 0x3B);
const QColor kDossierOrange(0xF4, 0x92, 0x0A);
const QColor kDossierGreen(0x16, 0xC6, 0x0C);
const QColor kDossierPurple(0x93, 0x33, 0xEA);
const QColor kDossierSky(0x38, 0xBD, 0xF8);
const QColor kDossierBlue(0x00, 0x88, 0xFE);
const QColor kStatRed(0xF4, 0x43, 0x36);

const Bilingual kClaimScrubberTip{u"فاحص المطالبات"_s, u"Claim Scrubber"_s};
const Bilingual kCumulativeReportTip{u"التقرير التراكمي"_s, u"Cumulative Report"_s};
const Bilingual kDossierRefreshTip{u"تحديث"_s, u"Refresh"_s};
// "(1-Click)" isolated left to right, so its brackets keep their place in Arabic.
const Bilingual kVerifyNormals{
    u"اعتماد الطبيعي "_s + QChar(0x2066) + u"(1-Click)"_s + QChar(0x2069),
    u"Auto-Verify Normals"_s};
const Bilingual kDrawAll{u"سحب كافة الأنابيب"_s, u"Draw All Tubes"_s};
const Bilingual kReceiveAll{u"استلام كافة العينات"_s, u"Receive All in Lab"_s};
const Bilingual kParametersTitle{u"النتائج التحليلية والمؤشرات:"_s,
                                 u"Analytical Test Parameters:"_s};
const Bilingual kApplyDilutionTip{u"تطبيق تخفيف"_s, u"Apply Dilution"_s};
const Bilingual kDossierCodeLabel{u"الرمز: "_s, u"Code: "_s};
const Bilingual kDossierUnitLabel{u"الوحدة: "_s, u"Unit: "_s};
const Bilingual kDossierAnalyzerLabel{u"الجهاز: "_s, u"Analyzer: "_s};
const Bilingual kDossierAutoAnalyzer{u"تلقائي"_s, u"Auto"_s};
const Bilingual kDossierRequisitionLabel{u"الطلب: "_s, u"Req: "_s};
const Bilingual kDossierDoctorLabel{u"الطبيب: "_s, u"Doctor: "_s};
const Bilingual kDossierPhoneLabel{u"الهاتف: "_s, u"Phone: "_s};
const Bilingual kDossierStatusLabel{u"الحالة: "_s, u"Status: "_s};
const QString kDossierDetailSeparator = u" • "_s;

// The requisition's statuses and priorities as the server sends them; the
// English labels upper-cased as the chip and the status line show them.
constexpr KeyLabel kRequisitionStatuses[] = {
    {u"pending", u"بانتظار السحب", u"PENDING"},
    {u"collected", u"تم السحب", u"COLLECTED"},
    {u"received", u"مستلم في المختبر", u"RECEIVED"},
    {u"in_progress", u"قيد التحليل", u"IN PROGRESS"},
    {u"verified", u"معتمد", u"VERIFIED"},
    {u"completed", u"مكتمل", u"COMPLETED"},
    {u"cancelled", u"ملغى", u"CANCELLED"},
};
constexpr KeyLabel kRequisitionPriorities[] = {
    {u"stat", u"طارئ STAT", u"STAT"},
    {u"urgent", u"عاجل", u"URGENT"},
    {u"routine", u"روتيني", u"ROUTINE"},
};

// Makes a wrapping label aligned for the language current at this moment. Labels that outlive a
// language change need alignToStart() again, as ResultCard::bind() does.
QLabel* dossierLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  alignToStart(label);
  return label;
}

// One result of the requisition, bound again to whichever result it shows.
class ResultCard final : public AppCard {
 public:
  // Only the fixed structure is made here; the texts, tip, flag and border come from bind(), so a
  // card shows nothing useful before its first binding.
  ResultCard() {
    setObjectName(u"resultCard"_s);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title = dossierLabel(u"resultTitle"_s, QString(), content);
    title->setFont(interfaceFont(15, QFont::Bold));
    texts->addWidget(title);
    subtitle = dossierLabel(u"resultSubtitle"_s, QString(), content);
    applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    dilution = new QToolButton(content);
    dilution->setObjectName(u"dilutionButton"_s);
    dilution->setAutoRaise(true);
    dilution->setCursor(Qt::PointingHandCursor);
    dilution->setIconSize(QSize(22, 22));
    dilution->setIcon(materialIcon(u"science", kDossierBlue));
    row->addWidget(dilution, 0, Qt::AlignVCenter);
    value = new QLabel(content);
    value->setObjectName(u"resultValue"_s);
    value->setFont(figuresFont(16, QFont::Bold));
    setTextColor(value, currentTheme().colors.onSurface);
    row->addWidget(value, 0, Qt::AlignVCenter);
    badge = new ResultFlagBadge(std::nullopt, content);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    setChild(content);
  }

  // A card may have shown another result before, so every visible property is set for each
  // outcome, including the plain case. Anything set only for some results would linger on the next
  // one.
  void bind(const RequisitionResult& shown) {
    result = shown;
    title->setText(shown.analyteName);
    const QString code = currentLanguageCode();
    // The code, unit and analyzer are isolated one by one, so that each keeps its own direction
    // between the labels and separators. A result without an analyzer name shows the word for
    // automatic instead.
    subtitle->setText(kDossierCodeLabel.pick(code) + isolated(shown.analyteCode) +
                      kDossierDetailSeparator + kDossierUnitLabel.pick(code) +
                      isolated(shown.unit) + kDossierDetailSeparator +
                      kDossierAnalyzerLabel.pick(code) +
                      isolated(shown.analyzerName.value_or(kDossierAutoAnalyzer.pick(code))));
    // The language may have changed since the labels were made or last bound, and the alignment
    // side depends on it.
    for (QLabel* label : {title, subtitle}) alignToStart(label);
    LabAppBar::setActionTip(dilution, kApplyDilutionTip.pick(currentLanguageCode()));
    const bool critical = isCriticalFlag(shown);
    value->setText(LisDossierScreen::valueText(shown));
    // The colour is applied only when it changes. This relies on the constructor having set the
    // normal colour while valueIsRed starts false; the two must stay in agreement.
    if (critical != valueIsRed) {
      setTextColor(value, critical ? kDossierRed : currentTheme().colors.onSurface);
      valueIsRed = critical;
    }
    badge->setFlag(shown.flag);
    // Critical is tested before abnormal, so a result that counts as both gets the thick red
    // border. The last branch removes a border left by an earlier result.
    if (critical) {
      setBorder(kDossierRed, 1.8);
    } else if (isAbnormalFlag(shown)) {
      setBorder(kDossierOrange, 1.0);
    } else {
      setBorder(QColor(Qt::transparent), 0.0);
    }
  }

  // A copy of the bound result, read by the dilution button when it is clicked. The click
  // therefore acts on the result shown at that time, not on the one the card was first made for.
  RequisitionResult result;
  bool valueIsRed = false;
  QLabel* title;
  QLabel* subtitle;
  QToolButton* dilution;
  QLabel* value;
  ResultFlagBadge* badge;
};

}  // namespace

const Bilingual& LisDossierScreen::titleText() {
  static const Bilingual text{u"ملف التحليل والمطابقة المباشر"_s,
                              u"Requisition Analytical Dossier"_s};
  return text;
}

const Bilingual& LisDossierScreen::failureText() {
  static const Bilingual text{u"فشل تحميل الملف التحليلي."_s,
                              u"Failed to load requisition analytical dossier."_s};
  return text;
}

QString LisDossierScreen::valueText(const RequisitionResult& result) {
  // The numeric value wins when a result carries both kinds; the qualitative text is used only
  // when there is no number.
  if (result.numericValue) return fromStd(realText(*result.numericValue));
  if (result.qualitativeValue) return *result.qualitativeValue;
  return u"--"_s;
}

LisDossierScreen::LisDossierScreen(std::unique_ptr<LisWorkbenchController> controller,
                                   qint64 requisitionId, std::shared_ptr<LisRepository> repository,
                                   Router* router, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      requisitionId_(requisitionId),
      repository_(std::move(repository)),
      router_(router),
      results_([](const RequisitionResult& result) {
        // The row key joins the id and the analyte code, so id 12 with code GLU gives "12/GLU".
        // Rows that share an id still differ by their code.
        return u"%1/%2"_s.arg(result.id).arg(result.analyteCode);
      }) {
  setObjectName(u"lisDossierScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  bar_ = new LabAppBar(router, std::nullopt, this);
  claimScrubber_ = bar_->addAction(u"claimScrubberButton"_s, u"fact_check"_s);
  cumulativeReport_ = bar_->addAction(u"cumulativeReportButton"_s, u"summarize"_s);
  refresh_ = bar_->addAction(u"refreshButton"_s, u"refresh"_s);
  // Without a requisition there is nothing to scrub, report or reload.
  const bool hasRequisition = requisitionId_ >= 1;
  for (QToolButton* action : {claimScrubber_, cumulativeReport_, refresh_}) {
    action->setEnabled(hasRequisition);
  }
  column->addWidget(bar_);

  // The order in which the pages are added fixes the indexes render() uses: 0 for failure, 1 for
  // loading and 2 for the dossier. A page inserted between them would shift those numbers.
  body_ = new QStackedWidget(this);
  auto* failurePage = new QWidget(body_);
  auto* failureColumn = new QVBoxLayout(failurePage);
  failure_ = new QLabel(failurePage);
  failure_->setObjectName(u"dossierFailure"_s);
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  applyTextStyle(failure_, TextRole::bodyLarge);
  failureColumn->addWidget(failure_);
  body_->addWidget(failurePage);

  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"dossierLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kDossierBlue, 40, loadingPage), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage);

  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"dossierScroll"_s);
  // The page follows the width of the viewport, which lets the wrapping labels and the button row
  // break onto more lines instead of running off sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  dossierPage_ = new QWidget(scroll);
  auto* pageColumn = new QVBoxLayout(dossierPage_);
  pageColumn->setContentsMargins(16, 16, 16, 16);
  pageColumn->setSpacing(12);
  resultList_ = new LazyListView(dossierPage_);
  resultList_->setObjectName(u"resultList"_s);
  // The first function makes a card and the second fills it for a row. The static_cast below holds
  // only because makeResultCard() returns nothing but ResultCard objects.
  resultList_->setModel(
      &results_, [this] { return makeResultCard(); },
      [this](QWidget* card, int index) {
        static_cast<ResultCard*>(card)->bind(results_.at(index));
      });
  pageColumn->addWidget(resultList_);
  pageColumn->addStretch(1);
  scroll->setWidget(dossierPage_);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  connect(claimScrubber_, &QToolButton::clicked, this,
          [this] { openClaimScrubberSheet(this, QString::number(requisitionId_)); });
  connect(cumulativeReport_, &QToolButton::clicked, this, [this] {
    // router_ is a guarded pointer, so the button does nothing when no router was given or when it
    // has been destroyed since.
    if (router_) router_->push(u"/lis/report/"_s + pathSegment(QString::number(requisitionId_)));
  });
  connect(refresh_, &QToolButton::clicked, this, &LisDossierScreen::reload);
  connect(controller_.get(), &LisWorkbenchController::stateChanged, this,
          &LisDossierScreen::render);
  // The bar's title, the action tips and the failure text are set nowhere but in retranslate();
  // the constructor leaves them empty.
  followLanguage(this, [this] { retranslate(); });
}

LisDossierScreen::~LisDossierScreen() {
  // Closed in the destructor body, while the screen's members still exist; the unique_ptr deletes
  // the controller afterwards.
  controller_->close();
}

void LisDossierScreen::reload() {
  // The id is checked here as well as on the refresh button, because a finished action also calls
  // this method. The load is not awaited: its outcome arrives through stateChanged.
  if (requisitionId_ >= 1) fireAndForget(controller_->loadDossier(requisitionId_));
}

void LisDossierScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  LabAppBar::setActionTip(claimScrubber_, kClaimScrubberTip.pick(code));
  LabAppBar::setActionTip(cumulativeReport_, kCumulativeReportTip.pick(code));
  LabAppBar::setActionTip(refresh_, kDossierRefreshTip.pick(code));
  failure_->setText(failureText().pick(code));
  // The header and buttons take their language when they are built, so render() builds them again
  // if a dossier is loaded.
  render();
  // The result cards outlive the rebuilt header and hold translated labels of their own. They are
  // bound again explicitly, since the rows themselves have not changed.
  resultList_->rebindAll();
}

void LisDossierScreen::render() {
  const WorkbenchState& state = controller_->state();
  // The previous dossier is left built behind the spinner page and is replaced only when the next
  // loaded state arrives.
  if (std::holds_alternative<WorkbenchLoading>(state)) {
    body_->setCurrentIndex(1);
    return;
  }
  const auto* loaded = std::get_if<WorkbenchLoaded>(&state);
  // Whatever is neither loading nor loaded ends on the failure page, so a new kind of state would
  // show there too unless it gets its own branch.
  if (!loaded) {
    body_->setCurrentIndex(0);
    return;
  }
  // The old view is hidden at once but deleted from the event loop, so a button inside it whose
  // signal is still being delivered is not destroyed under its own handler.
  if (dossier_) {
    dossier_->hide();
    dossier_->deleteLater();
  }
  // The old buttons are children of the view that is about to go. Clearing the array keeps
  // showBusyButtons() from reaching deleted widgets; buildDossier() fills it again.
  buttons_ = {};
  dossier_ = buildDossier(loaded->dossier);
  // Position 0 keeps the new view above the result list and the stretch, which stay in the layout
  // from one load to the next.
  static_cast<QVBoxLayout*>(dossierPage_->layout())->insertWidget(0, dossier_);
  results_.setRows(loaded->dossier.results);
  body_->setCurrentIndex(2);
}

QWidget* LisDossierScreen::buildDossier(const RequisitionDossier& dossier) {
  const QString code = currentLanguageCode();
  auto* view = new QWidget(dossierPage_);
  view->setObjectName(u"dossierView"_s);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(buildHeader(dossier, view));

  // The requisition buttons wrap onto further lines when the width is short.
  auto* buttonRow = new QWidget(view);
  auto* flow = new FlowLayout(buttonRow, 10);
  const struct {
    const char* name;
    const Bilingual* text;
    QColor color;
    bool filled;
  } specs[] = {{"verifyNormalsButton", &kVerifyNormals, kDossierGreen, true},
               {"drawAllButton", &kDrawAll, kDossierPurple, false},
               {"receiveAllButton", &kReceiveAll, kDossierSky, false}};
  // The index ties four things together: the row in specs, the RequisitionAction value and the
  // slots in buttons_ and busy_. Index 1, for example, is the draw-all button, drawAll and
  // busy_[1], so a reordering has to be made in all of them.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    QPushButton* button =
        labActionButton(QLatin1String(specs[i].name), specs[i].color, specs[i].filled, buttonRow);
    button->setText(specs[i].text->pick(code));
    flow->addWidget(button);
    buttons_[i] = button;
    const auto action = static_cast<RequisitionAction>(i);
    connect(button, &QPushButton::clicked, this,
            [this, action] { fireAndForget(runRequisitionAction(action)); });
  }
  // An action may still be running when the view is rebuilt, for instance after a refresh or a
  // language change. Its new button must start disabled, as new buttons are enabled by default.
  showBusyButtons();
  column->addWidget(buttonRow);

  auto* section = dossierLabel(u"parametersTitle"_s, kParametersTitle.pick(code), view);
  applyTextStyle(section, TextRole::titleMedium);
  column->addSpacing(4);
  column->addWidget(section);
  return view;
}

QWidget* LisDossierScreen::buildHeader(const RequisitionDossier& dossier, QWidget* parent) {
  const QString code = currentLanguageCode();
  auto* card = new QWidget(parent);
  card->setObjectName(u"dossierHeader"_s);
  card->setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 16, 18, 16);
  column->setSpacing(8);

  auto* head = new QHBoxLayout();
  auto* name = dossierLabel(u"patientName"_s, dossier.patientName, card);
  name->setFont(interfaceFont(18, QFont::Bold));
  head->addWidget(name, 1);
  // The comparison ignores case, so "stat" and "STAT" both give the red chip; every other priority
  // gets the sky colour.
  const QColor chipColor = dossier.priority.toUpper() == u"STAT"_s ? kStatRed : kDossierSky;
  auto* chip = new QLabel(keyLabel(kRequisitionPriorities, dossier.priority, code), card);
  chip->setObjectName(u"priorityChip"_s);
  chip->setFont(interfaceFont(12, QFont::Bold));
  chip->setProperty("chipColor", chipColor);
  chip->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 10px; }"_s.arg(
          styleSheetColor(chipColor), styleSheetColor(withOpacity(chipColor, 0.12))));
  head->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(head);

  // The requisition number here and the phone number below are forced left to right, while the
  // doctor's name and specialty go through isolated(). Without isolation, digits and brackets
  // could change places in an Arabic line.
  auto* requisition = dossierLabel(
      u"requisitionLine"_s,
      kDossierRequisitionLabel.pick(code) + leftToRightIsolated(dossier.requisitionNumber) +
          kDossierDetailSeparator + kDossierDoctorLabel.pick(code) + isolated(dossier.doctorName) +
          u" ("_s + isolated(dossier.doctorSpecialty) + u')',
      card);
  applyTextStyle(requisition, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(requisition);
  auto* phone =
      dossierLabel(u"statusLine"_s,
                   kDossierPhoneLabel.pick(code) + leftToRightIsolated(dossier.patientPhone) +
                       kDossierDetailSeparator + kDossierStatusLabel.pick(code) +
                       keyLabel(kRequisitionStatuses, dossier.status, code),
                   card);
  applyTextStyle(phone, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(phone);
  return card;
}

QWidget* LisDossierScreen::makeResultCard() {
  auto* card = new ResultCard;
  connect(card->dilution, &QToolButton::clicked, this, [this, card] {
    // The callback holds a guarded controller pointer and a copy of the id rather than the screen,
    // so it does nothing if it runs after the screen and its controller are gone.
    const QPointer<LisWorkbenchController> controller(controller_.get());
    const qint64 requisition = requisitionId_;
    openDilutionDialog(this, card->result.id, card->result.analyteName, isArabicUi(),
                       [controller, requisition] {
                         if (controller) fireAndForget(controller->loadDossier(requisition));
                       });
  });
  return card;
}

void LisDossierScreen::showBusyButtons() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // A slot is null until the first dossier has been built. The other buttons stay usable, since
    // each one looks only at its own flag.
    if (buttons_[i]) buttons_[i]->setEnabled(!busy_[i]);
  }
}

QCoro::Task<> LisDossierScreen::runRequisitionAction(RequisitionAction action) {
  const auto index = static_cast<std::size_t>(action);
  // Drops a second start of the same action while the first still runs; different actions may
  // overlap.
  if (busy_[index]) co_return;
  busy_[index] = true;
  showBusyButtons();
  playHaptic(action == verifyNormals ? HapticKind::mediumImpact : HapticKind::selectionClick);

  // The screen can be destroyed while the call is awaited. From the first co_await on, members are
  // reached only through this guarded pointer, never through `this`.
  QPointer<LisDossierScreen> self(this);
  // This copy of the shared pointer lives in the coroutine, so the repository outlasts the call
  // even if the screen goes first.
  const auto repository = repository_;
  QString requisition = QString::number(requisitionId_);
  std::optional<Json> reply;
  std::exception_ptr failure;
  try {
    switch (action) {
      case verifyNormals: reply = co_await repository->verifyNormalResults(requisition); break;
      case drawAll: reply = co_await repository->drawAllTubes(requisition); break;
      case receiveAll: reply = co_await repository->receiveAllTubes(requisition); break;
    }
  } catch (...) {
    // The exception is kept for later, so that the check for a vanished screen comes before any
    // message. When the call throws, reply stays empty.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Cleared before the reload, so the buttons built for the fresh dossier come up enabled. If the
  // view was rebuilt during the call, showBusyButtons() finds the current buttons through
  // buttons_.
  self->busy_[index] = false;
  self->showBusyButtons();
  if (!reply) {
    showErrorMessage(self, netErrorMessage(failure, isArabicUi()));
    co_return;
  }
  self->reload();
  // The message is made from the action's own reply, so it does not have to wait for the reload
  // just started.
  const QString message = action == verifyNormals ? normalResultsVerifiedMessage(*reply)
                          : action == drawAll     ? tubesCollectedMessage(*reply)
                                                  : tubesAccessionedMessage(*reply);
  showSuccessMessage(self, message);
}

}  // namespace hc
