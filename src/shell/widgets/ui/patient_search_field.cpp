/*
 * Turns typing into a delayed patient search and a picked suggestion into the field's selection.
 * An edit by the user stores the trimmed text and starts the timer; on timeout search numbers the
 * request, and runSearch waits for the reply and fills the suggestion list. generation_ ties these
 * steps together: a search, a choice or the close button raises it, and a reply carrying an older
 * number is ignored. selected_ holds the chosen patient's map, and refreshStrip has to run after
 * it changes, because the strip is not bound to it.
 */
#include "shell/widgets/ui/patient_search_field.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kLabel{u"بحث عن مريض بالاسم أو الهاتف *"_s, u"Search Patient by Name or Phone *"_s};
const Bilingual kHint{u"اكتب اسم المريض أو رقم هاتفه..."_s,
                      u"Type patient name or mobile number..."_s};
const Bilingual kPleaseSelect{u"يرجى اختيار مريض من القائمة المقترحة"_s,
                              u"Please select a patient"_s};

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kAvatarFill(0xE3, 0xF2, 0xFD);
const QColor kAvatarText(0x19, 0x76, 0xD2);
const QColor kStripFill(0xE8, 0xF5, 0xE9);
const QColor kStripOutline(0x81, 0xC7, 0x84);
const QColor kStripGreen(0x2E, 0x7D, 0x32);
const QColor kCheckGreen(0x4C, 0xAF, 0x50);
const QColor kGrey(0x75, 0x75, 0x75);

// The progress ring shown while a search runs, at `angle` degrees.
QIcon ringIcon(double angle) {
  // 40 device pixels at a ratio of 2 make an icon of 20 by 20 logical units. The arc's box runs
  // from 3 to 17, so its 2-unit stroke reaches from 2 to 18 and is not cut at the edges.
  QPixmap pixmap(QSize(40, 40));
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kBlue, 2.0, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign makes the
  // ring turn clockwise: 90 degrees gives a start of -1440. The span of 4320 is three quarters of
  // a circle.
  painter.drawArc(QRectF(3, 3, 14, 14), static_cast<int>(-angle * 16), 270 * 16);
  return QIcon(pixmap);
}

// A round avatar with the patient's initial.
class InitialAvatar : public QWidget {
 public:
  InitialAvatar(QString initial, QWidget* parent) : QWidget(parent), initial_(std::move(initial)) {
    setFixedSize(36, 36);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAvatarFill);
    painter.drawEllipse(rect());
    painter.setPen(kAvatarText);
    painter.setFont(interfaceFont(15, 700));
    painter.drawText(rect(), Qt::AlignCenter, initial_);
  }

 private:
  QString initial_;
};

// Builds the widget laid over one list item. It holds no link to the patient: a click is resolved
// through the item's row number, which indexes suggestions_.
QWidget* patientRow(const Json& patient, QWidget* parent) {
  const Theme& theme = currentTheme();
  auto* row = new QWidget(parent);
  // Lets clicks fall through to the list beneath; otherwise the row would take them and
  // itemClicked would not fire.
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 8, 12, 8);
  line->setSpacing(12);
  line->addWidget(new InitialAvatar(patientInitial(patient), row));
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  auto* title = new QLabel(patientTitle(patient), row);
  title->setObjectName(u"patientTitle"_s);
  QFont titleFont = theme.text.bodyLarge.font();
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  texts->addWidget(title);
  auto* subtitle = new QLabel(patientSubtitle(patient), row);
  subtitle->setObjectName(u"patientSubtitle"_s);
  subtitle->setFont(theme.text.bodySmall.font());
  QPalette palette = subtitle->palette();
  palette.setColor(QPalette::WindowText, theme.colors.subdued);
  subtitle->setPalette(palette);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);
  auto* arrow = new QLabel(row);
  // The arrow is chosen once, from the list's direction at this moment, so a row has to be rebuilt
  // when the direction changes.
  const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
  arrow->setPixmap(materialIconPixmap(rtl ? u"arrow_back_ios" : u"arrow_forward_ios", kBlue, 14,
                                      row->devicePixelRatioF()));
  line->addWidget(arrow);
  return row;
}

}  // namespace

PatientSearchField::PatientSearchField(const QString& initialId, const QString& initialName,
                                       QWidget* parent, std::shared_ptr<PatientSearchSource> source,
                                       Clock* clock)
    : QWidget(parent),
      source_(std::move(source)),
      timer_(clock ? *clock : appClock(), kDebounce, false, this) {
  setObjectName(u"patientSearchField"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  label_ = new QLabel(this);
  label_->setObjectName(u"patientSearchLabel"_s);
  QFont labelFont = theme.text.labelLarge.font();
  labelFont.setWeight(QFont::DemiBold);
  label_->setFont(labelFont);
  column->addWidget(label_);

  edit_ = new QLineEdit(this);
  edit_->setObjectName(u"patientSearchInput"_s);
  edit_->setStyleSheet(
      u"QLineEdit, QLineEdit:focus { background: %1; border: none; "
      "border-radius: 14px; padding: 12px 8px; font-weight: 700; }"_s.arg(
          styleSheetColor(theme.components.fieldFill)));
  leading_ = edit_->addAction(materialIcon(u"search", kBlue), QLineEdit::LeadingPosition);
  leading_->setObjectName(u"patientSearchIcon"_s);
  clear_ =
      edit_->addAction(materialIcon(u"close", theme.colors.subdued), QLineEdit::TrailingPosition);
  clear_->setObjectName(u"clearPatient"_s);
  edit_->installEventFilter(this);
  column->addWidget(edit_);
  // Giving focus to the field puts the cursor in the line edit.
  setFocusProxy(edit_);

  error_ = new QLabel(this);
  error_->setObjectName(u"patientSearchError"_s);
  error_->setFont(theme.text.bodySmall.font());
  QPalette errorPalette = error_->palette();
  errorPalette.setColor(QPalette::WindowText, theme.colors.error);
  error_->setPalette(errorPalette);
  error_->hide();
  column->addWidget(error_);

  list_ = new QListWidget(this);
  list_->setObjectName(u"patientSuggestions"_s);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(
      u"QListWidget { background: %1; border: 1px solid %2; border-radius: 14px; padding: 2px; }"
      "QListWidget::item { border-bottom: 1px solid %3; }"_s.arg(
          styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.faintOutline),
          styleSheetColor(withOpacity(theme.colors.faintOutline, 0.7))));
  auto* shadow = new QGraphicsDropShadowEffect(list_);
  shadow->setColor(QColor(0, 0, 0, 20));
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 4);
  list_->setGraphicsEffect(shadow);
  list_->hide();
  column->addWidget(list_);

  strip_ = new QWidget(this);
  strip_->setObjectName(u"patientConfirmation"_s);
  strip_->setAttribute(Qt::WA_StyledBackground);
  strip_->setStyleSheet(
      u"#patientConfirmation { background: %1; border: 1px solid %2; "
      "border-radius: 10px; }"_s.arg(styleSheetColor(kStripFill), styleSheetColor(kStripOutline)));
  auto* stripRow = new QHBoxLayout(strip_);
  stripRow->setContentsMargins(12, 8, 12, 8);
  stripRow->setSpacing(8);
  auto* check = new QLabel(strip_);
  check->setPixmap(materialIconPixmap(u"check_circle", kCheckGreen, 18, devicePixelRatioF()));
  stripRow->addWidget(check);
  auto* stripTexts = new QVBoxLayout();
  stripTexts->setSpacing(0);
  stripName_ = new QLabel(strip_);
  stripName_->setObjectName(u"confirmationName"_s);
  QFont stripFont = theme.text.bodyMedium.font();
  stripFont.setWeight(QFont::Bold);
  stripName_->setFont(stripFont);
  QPalette greenPalette = stripName_->palette();
  greenPalette.setColor(QPalette::WindowText, kStripGreen);
  stripName_->setPalette(greenPalette);
  stripTexts->addWidget(stripName_);
  stripId_ = new QLabel(strip_);
  stripId_->setObjectName(u"confirmationId"_s);
  stripId_->setFont(figuresFont(11));
  stripId_->setLayoutDirection(Qt::LeftToRight);  // "ID: PT-2025-" keeps its final hyphen
  QPalette greyPalette = stripId_->palette();
  greyPalette.setColor(QPalette::WindowText, kGrey);
  stripId_->setPalette(greyPalette);
  stripTexts->addWidget(stripId_);
  stripRow->addLayout(stripTexts, 1);
  strip_->hide();
  column->addWidget(strip_);

  // One turn takes 900 ms and repeats until stopped. 360 degrees draws the same ring as 0, so the
  // restart shows no jump.
  spinner_.setStartValue(0.0);
  spinner_.setEndValue(360.0);
  spinner_.setDuration(900);
  spinner_.setLoopCount(-1);
  connect(&spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
    // The check keeps a tick from putting the ring back over the search icon once loading has
    // ended.
    if (loading_) leading_->setIcon(ringIcon(angle.toDouble()));
  });

  // textEdited fires for the user's own edits only, so the setText calls in the constructor and in
  // choose start no search and drop no selection. The close icon hangs on textChanged instead,
  // which also reports text set by code.
  connect(edit_, &QLineEdit::textEdited, this, &PatientSearchField::onTextEdited);
  connect(edit_, &QLineEdit::textChanged, this, [this] { refreshActions(); });
  connect(clear_, &QAction::triggered, this, &PatientSearchField::clearAll);
  connect(&timer_, &ClockTimer::timeout, this, [this] { search(pendingQuery_); });
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  // Activation covers the keyboard: after the Down key has moved focus into the list, Enter picks
  // the current row.
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });

  // This selection carries no phone, so the confirmation strip stays hidden for a patient given at
  // construction.
  if (!initialName.isEmpty()) {
    edit_->setText(initialName);
    selected_ = Json{{"patient_id", toStd(initialId)}, {"full_name", toStd(initialName)}};
  }
  refreshActions();
  refreshStrip();
  // The label and the placeholder get their texts only in retranslate.
  followLanguage(this, [this] { retranslate(); });
}

QString PatientSearchField::text() const {
  return edit_->text();
}

std::optional<QString> PatientSearchField::validationError() const {
  // Typed text passes even when no patient was picked, so a caller that needs a record must look
  // at selectedPatient as well.
  if (selected_ || !edit_->text().trimmed().isEmpty()) return std::nullopt;
  return kPleaseSelect.pick(currentLanguageCode());
}

bool PatientSearchField::validate() {
  const std::optional<QString> error = validationError();
  // Remembered so that choose can check again after a pick and retranslate can replace the message
  // in the new language.
  errorShown_ = error.has_value();
  error_->setText(error.value_or(QString()));
  error_->setVisible(errorShown_);
  return !errorShown_;
}

void PatientSearchField::retranslate() {
  const QString code = currentLanguageCode();
  label_->setText(kLabel.pick(code));
  edit_->setPlaceholderText(kHint.pick(code));
  if (errorShown_) error_->setText(validationError().value_or(QString()));
  // The identifier reads left to right but sits at the start of the strip.
  stripId_->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
  // Row arrows point the way the language reads.
  if (!suggestions_.empty()) setSuggestions(suggestions_);
}

void PatientSearchField::onTextEdited(const QString& text) {
  // Compares the untrimmed text with the full name, so even an added space gives the selection up.
  // The selection is gone before the signal goes out, and listeners already see none.
  if (selected_ && text != textOr(*selected_, "full_name")) {
    selected_.reset();
    refreshStrip();
    Q_EMIT selectionCleared();
  }
  // Trimmed here, so spaces do not count towards the minimum length: "a " becomes one character
  // and is not sent.
  pendingQuery_ = text.trimmed();
  timer_.start();
}

void PatientSearchField::search(const QString& query) {
  // Raised before the length check, so that a text grown too short also outdates the search in
  // flight.
  const quint64 generation = ++generation_;
  if (query.size() < kMinimumQueryLength) {
    // Any search still running is now stale; its reply will be dropped.
    setLoading(false);
    setSuggestions({});
    return;
  }
  // The earlier suggestions stay visible until the new reply replaces them.
  setLoading(true);
  ++searchesSent_;
  fireAndForget(runSearch(source_, query, generation));
}

// Takes the source and the query by value: the coroutine goes on after search has returned and may
// outlive both the field and pendingQuery_.
QCoro::Task<> PatientSearchField::runSearch(std::shared_ptr<PatientSearchSource> source,
                                            QString query, quint64 generation) {
  // Taken before the first suspension, while the field surely exists. After the wait, no member
  // may be touched until this pointer has been checked.
  QPointer<PatientSearchField> self(this);
  std::vector<Json> found;
  std::exception_ptr failure;
  try {
    if (!source) {
      source = std::make_shared<ApiPatientSearchSource>(serviceLocator().get<ApiClient>());
    }
    const Json body = co_await source->searchPatients(query);
    found = patientSuggestionsFromReply(body);
  } catch (...) {
    failure = std::current_exception();
  }
  // Logged before the check below, so a failure is recorded even when its search is outdated or
  // the field is gone. For the current search, a failure leaves the list empty, just like a reply
  // without matches.
  if (failure) logWarning(u"Patient search failed"_s, failure);
  // If search 3 is waiting when search 4 starts, reply 3 finds generation_ at 4 and stops here. It
  // leaves the loading state alone, because the ring now belongs to search 4.
  if (!self || generation != generation_) co_return;
  setLoading(false);
  setSuggestions(std::move(found));
}

void PatientSearchField::setLoading(bool loading) {
  // A second search started while one is running keeps the ring turning instead of starting it
  // again from zero.
  if (loading_ == loading) return;
  loading_ = loading;
  if (loading) {
    leading_->setIcon(ringIcon(0));
    spinner_.start();
  } else {
    spinner_.stop();
    leading_->setIcon(materialIcon(u"search", kBlue));
  }
}

// Replaces the whole list; an empty vector hides it. The argument is a copy, which lets
// retranslate pass suggestions_ itself. Items must stay in the vector's order, since choose uses
// the row as an index.
void PatientSearchField::setSuggestions(std::vector<Json> suggestions) {
  suggestions_ = std::move(suggestions);
  list_->clear();
  // Matches the list's 1 px border and 2 px padding, above and below. Each row then adds its own
  // height and 1 px for its separator: four rows of 52 px give 6 + 4 * 53 = 218, while five give
  // 271, which is cut to 250 and scrolls.
  int height = 6;
  for (const Json& patient : suggestions_) {
    auto* item = new QListWidgetItem(list_);
    QWidget* row = patientRow(patient, list_);
    item->setSizeHint(row->sizeHint());
    item->setData(Qt::AccessibleTextRole, patientTitle(patient));
    list_->setItemWidget(item, row);
    height += row->sizeHint().height() + 1;
  }
  list_->setFixedHeight(std::min(height, kMaxSuggestionsHeight));
  list_->setVisible(!suggestions_.empty());
}

void PatientSearchField::choose(int row) {
  // Also covers -1, which the list returns for an item it does not hold.
  if (row < 0 || row >= static_cast<int>(suggestions_.size())) return;
  // A copy, because setSuggestions below empties the vector while the patient is still needed for
  // the signal.
  const Json patient = suggestions_[static_cast<std::size_t>(row)];
  selected_ = patient;
  ++generation_;  // a reply still on its way must not bring the list back
  // A delay still running would otherwise start a new search for the typed text, with a fresh
  // generation number, and open the list again.
  timer_.stop();
  setLoading(false);
  edit_->setText(textOr(patient, "full_name"));
  setSuggestions({});
  edit_->clearFocus();
  refreshStrip();
  // Takes down an error that was on show, now that a patient is selected.
  if (errorShown_) validate();
  // Sent last, so listeners find the selection, the text and the strip already up to date.
  Q_EMIT patientSelected(patient);
}

void PatientSearchField::clearAll() {
  selected_.reset();
  // Outdates a search in flight, whose reply would otherwise fill the list under an empty field.
  ++generation_;
  timer_.stop();
  setLoading(false);
  edit_->clear();
  setSuggestions({});
  refreshStrip();
  // Sent whether or not a patient was selected, so listeners must accept it without an earlier
  // patientSelected.
  Q_EMIT selectionCleared();
}

void PatientSearchField::refreshStrip() {
  // A blank phone counts as none. The strip's labels keep their old texts while it is hidden and
  // are filled again before it shows.
  const bool show = selected_ && !textOr(*selected_, "phone").trimmed().isEmpty();
  if (show) {
    stripName_->setText(textOr(*selected_, "full_name") + u" ("_s + textOr(*selected_, "phone") +
                        u')');
    stripId_->setText(u"ID: "_s + shortPatientId(*selected_));
  }
  strip_->setVisible(show);
}

void PatientSearchField::refreshActions() {
  clear_->setVisible(!edit_->text().isEmpty());
}

bool PatientSearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Down enters the list at its first row. With no suggestions on show, the key goes on to the
    // line edit as usual.
    if (key->key() == Qt::Key_Down && list_->isVisible() && list_->count() > 0) {
      list_->setFocus(Qt::TabFocusReason);
      list_->setCurrentRow(0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hc
