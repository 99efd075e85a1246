/*
 * Lists the ICU hours of one admission under a balance strip and lets the staff log another.
 * loadIcuFlowsheet shows the spinner, fetches the rows and renders again; the first frame, the
 * refresh button and a stored entry each start it. A commit turns form_ into a payload, posts it
 * and, once it is stored, closes the sheet and reloads. Both run as coroutines that the widget may
 * not outlive, so they work on copies of the client and admission id and test a QPointer to the
 * screen after every wait. committing_ admits one post at a time.
 */
#include "features/acute/ui/icu_flowsheet_screen.h"

#include "features/acute/state/admission_patient.h"
#include "features/inpatient/state/ipd_notifier.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/ui/icu_flowsheet_entry_sheet.h"
#include "features/acute/ui/icu_flowsheet_widgets.h"
#include "features/acute/ui/specialty_widgets.h"
#include "features/acute/ui/theatre_widgets.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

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

struct IcuFlowsheetTexts {
  // Ends in a colon and a space because renderTitle appends the patient's name.
  Bilingual title{u"شاشة العناية المركزة ICU: "_s, u"ICU Telemetry Flowsheet: "_s};
  Bilingual empty{u"لم يتم تسجيل ساعات عناية مركزة بعد."_s,
                  u"No hourly telemetry entries recorded yet."_s};
  Bilingual logHour{u"تسجيل ساعة عناية مركزة"_s, u"Log Hourly Flowsheet"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
};

const IcuFlowsheetTexts& icuTexts() {
  static const IcuFlowsheetTexts texts;
  return texts;
}

}  // namespace

const Bilingual& IcuFlowsheetScreen::committedText() {
  static const Bilingual text{u"✅ تم تسجيل ساعة العناية المركزة واحتساب توازن السوائل!"_s,
                              u"✅ ICU Hourly Telemetry logged successfully!"_s};
  return text;
}

// A null `client` means the application's own, taken from the service locator.
IcuFlowsheetScreen::IcuFlowsheetScreen(Router& router, qint64 admissionId,
                                       const QString& patientName,
                                       std::shared_ptr<ApiClient> client, QWidget* parent)
    : QWidget(parent),
      admissionId_(admissionId),
      patientName_(patientName),
      client_(client ? std::move(client) : serviceLocator().get<ApiClient>()),
      arabic_(isArabicUi()) {
  setObjectName(u"icuFlowsheetScreen"_s);
  // Owned by the screen and not by the page, because render() replaces the page and its list while
  // the model stays. Rows are identified by their id.
  shownRows_ = new RowListModel<IcuFlowsheetEntry>(
      [](const IcuFlowsheetEntry& row) { return QString::number(row.id); }, this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  QLabel* title = nullptr;
  QWidget* bar = theatreAppBar(this, router, u"icuFlowsheetTitle"_s, &title);
  auto* refresh = new QToolButton(bar);
  refresh->setObjectName(u"icuRefreshButton"_s);
  refresh->setAutoRaise(true);
  refresh->setIconSize(QSize(22, 22));
  refresh->setIcon(materialIcon(u"refresh", Qt::white));
  refresh->setCursor(Qt::PointingHandCursor);
  bar->layout()->addWidget(refresh);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadIcuFlowsheet()); });
  root->addWidget(bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  loadingPage_->setObjectName(u"icuFlowsheetLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, loadingPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loadingPage_);
  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"icuFlowsheetPage"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // render() casts this back to QScrollArea, so it has to remain one.
  contentPage_ = scroll;
  body_->addWidget(scroll);
  root->addWidget(body_, 1);

  QPushButton* logHour = specialtyFloatingButton(this, u"icuLogHourButton"_s, u"more_time"_s,
                                                 QColor(0xE5, 0x39, 0x35));
  connect(logHour, &QPushButton::clicked, this, &IcuFlowsheetScreen::openEntrySheet);
  root->addLayout(floatingButtonRow(logHour));

  // Stands after the pages are built, because render() fills and switches them. title_ is set
  // before renderTitle, which does nothing without it.
  followLanguage(this, [this, title, refresh, logHour] {
    arabic_ = isArabicUi();
    const IcuFlowsheetTexts& t = icuTexts();
    title_ = title;
    renderTitle();
    refresh->setToolTip(t.refresh.pick(arabic_));
    logHour->setText(t.logHour.pick(arabic_));
    render();
  });
  // The title may take its name from the ward board, which can learn it later than this screen
  // opens, so each change of the board writes the title again.
  if (IpdNotifier* board = admissionPatientNames()) {
    connect(board, &IpdNotifier::stateChanged, this, &IcuFlowsheetScreen::renderTitle);
  }
  runAfterFirstFrame(this, [this] { fireAndForget(loadIcuFlowsheet()); });
}

IcuFlowsheetScreen::~IcuFlowsheetScreen() = default;

// A sheet object can still exist after it was closed, so isOpen() is asked too. Callers read null
// as "no sheet on screen".
IcuFlowsheetEntrySheet* IcuFlowsheetScreen::entrySheet() const {
  return sheet_ && sheet_->isOpen() ? qobject_cast<IcuFlowsheetEntrySheet*>(sheet_->content())
                                    : nullptr;
}

// Takes the first name that is not blank: the one passed to the constructor, then the first row
// that has one, then the board's. A passed name of "  " counts as none.
QString IcuFlowsheetScreen::patientName() const {
  if (!patientName_.trimmed().isEmpty()) return patientName_.trimmed();
  // The rows name their patient; else the ward board does.
  for (const IcuFlowsheetEntry& row : rows_) {
    if (!row.patientName.trimmed().isEmpty()) return row.patientName.trimmed();
  }
  return admissionPatientName(admissionId_);
}

void IcuFlowsheetScreen::renderTitle() {
  if (!title_) return;
  const QString name = patientName();
  title_->setText(icuTexts().title.pick(arabic_) + isolated(name));
}

// Rebuilds the whole content from rows_ on each call. While loading, only the visible page changes
// and the old content waits behind the spinner.
void IcuFlowsheetScreen::render() {
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  // The list of the content shown before goes first: it would build rows
  // for the new hours too.
  delete static_cast<QScrollArea*>(contentPage_)->takeWidget();
  // The list below reads its rows by index from this copy, so it has to be filled before the list
  // is given the model.
  shownRows_->setRows(std::vector<IcuFlowsheetEntry>(rows_.begin(), rows_.end()));
  auto* content = new QWidget();
  content->setObjectName(u"icuFlowsheetContent"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  column->addWidget(icuBalanceStrip(rows_, arabic_, content));
  // The strip above is shown for an empty list as well. The stretches of 1 and 2 put the message
  // above the middle: of 300 spare pixels, 100 go above it and 200 below.
  if (rows_.isEmpty()) {
    column->addStretch(1);
    auto* empty = new QLabel(icuTexts().empty.pick(arabic_), content);
    empty->setObjectName(u"icuFlowsheetEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    applyTextStyle(empty, TextRole::titleMedium, ColorRole::subdued);
    column->addWidget(empty);
    column->addStretch(2);
  } else {
    // The hours are built as they scroll into view.
    auto* list = new LazyListView(content);
    list->setObjectName(u"icuFlowsheetRows"_s);
    // The first function makes an empty slot and the second fills it for an index. Each filling
    // passes a new number from rowBinds_, so no two share one, even for the same hour.
    list->setModel(
        shownRows_, [] { return new CardSlot; },
        [this](QWidget* slot, int index) {
          const IcuFlowsheetEntry& row = shownRows_->at(index);
          static_cast<CardSlot*>(slot)->show(
              ++rowBinds_, [&row, arabic = arabic_] { return icuRowCard(row, arabic, nullptr); });
        });
    column->addWidget(list);
    column->addStretch(1);
  }
  static_cast<QScrollArea*>(contentPage_)->setWidget(content);
  body_->setCurrentWidget(contentPage_);
}

// The locals are copied before the wait because members cannot be reached once the screen is gone.
QCoro::Task<> IcuFlowsheetScreen::loadIcuFlowsheet() {
  QPointer<IcuFlowsheetScreen> self(this);
  auto client = client_;
  const qint64 admissionId = admissionId_;
  loading_ = true;
  render();
  std::optional<ApiResponse<QList<IcuFlowsheetEntry>>> reply;
  try {
    reply = co_await fetchIcuFlowsheet(client, admissionId);
  } catch (...) {
    // A failed read keeps what is on screen.
  }
  // The screen may have been destroyed during the fetch, so no member is touched before this test.
  if (!self) co_return;
  loading_ = false;
  // A reply without success is treated like a thrown failure: the earlier hours stay. Only a
  // successful one replaces them, and an empty successful list does so too.
  if (reply && reply->isSuccess()) rows_ = std::move(reply->data);
  // Follows the new rows, since one of them may be what names the patient.
  renderTitle();
  render();
  // Sent after a failed load as well, so it means "ended", not "succeeded".
  Q_EMIT loadFinished();
}

// A second press while the sheet is open does nothing. A new sheet starts from form_, so readings
// typed before the last one was closed appear again.
void IcuFlowsheetScreen::openEntrySheet() {
  if (entrySheet()) return;
  auto* content = new IcuFlowsheetEntrySheet(this);
  sheet_ = BottomSheet::open(this, content);
}

// The flag changes before the signal, so a slot that asks isCommitting() gets the new state.
void IcuFlowsheetScreen::setCommitting(bool committing) {
  committing_ = committing;
  Q_EMIT committingChanged(committing);
}

// Reads form_ and not the sheet, so it also works with no sheet open. One refused reading stops
// the whole entry before anything is sent.
void IcuFlowsheetScreen::commitIcuFlowsheetEntry() {
  // Without this a second click during the post would send the same hour twice.
  if (committing_) return;
  const ReadingsBody draft = icuFlowsheetPayload(form_);
  if (IcuFlowsheetEntrySheet* sheet = entrySheet()) sheet->showRefusals(draft.refusals);
  if (draft.isRefused()) return;
  // The coroutine takes its own copy of the payload, so typing during the post does not alter what
  // is sent.
  const Json payload = draft.body;
  setCommitting(true);
  playHaptic(HapticKind::lightImpact);
  launch([self = QPointer<IcuFlowsheetScreen>(this), client = client_, admissionId = admissionId_,
          payload]() -> QCoro::Task<> {
    std::exception_ptr failure;
    bool stored = false;
    try {
      const auto reply = co_await postIcuFlowsheetEntry(client, admissionId, payload);
      if (!reply.isSuccess()) {
        // Thrown so that a refusal by the server and a network failure end in the same handler and
        // the same message code. "API Error" stands in when the reply carries no text.
        throw ApiReplyError(reply.message.isEmpty() ? u"API Error"_s : reply.message, nullptr);
      }
      stored = true;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (stored) {
      // The user may have closed the sheet during the post, hence the test.
      if (self->sheet_) self->sheet_->accept();
      // Only the notes are cleared; the readings stay as the starting values of the next hour.
      self->form_.notes.clear();
      // Runs while committing_ is still set, so no further entry can be posted until this reload
      // has ended.
      co_await self->loadIcuFlowsheet();
      // The reload was another wait, so the screen is tested again before it is used.
      if (!self) co_return;
      showSuccessMessage(self, committedText().pick(self->arabic_));
    } else {
      // Shown over the open sheet if there is one, otherwise over the screen.
      showErrorMessage(self->entrySheet() ? static_cast<QWidget*>(self->entrySheet()) : self.data(),
                       netErrorMessage(failure, self->arabic_));
    }
    // Reached after success and failure alike; if it were skipped, the check at the top would turn
    // away every later commit.
    self->setCommitting(false);
    Q_EMIT self->commitFinished();
  });
}

}  // namespace hc
