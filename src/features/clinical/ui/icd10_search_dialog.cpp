/*
 * Searches diagnoses as the user types and hands the chosen one to a callback. The debounced field
 * starts runIcd10Search, which numbers each search and stores its result through setState; render
 * then picks one of three stacked pages: spinner, hint or result list. A click on a row goes to
 * pick, which calls onPick_ and dismisses the dialog. The list model is a copy for display, while
 * pick reads from state_.rows.
 */
#include "features/clinical/ui/icd10_search_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/diagnosis_templates.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kIcdSearchHint{u"بحث بالاسم أو الرمز (ICD-10)..."_s, u"Search ICD-10..."_s};
const Bilingual kIcdEmptyHint{u"اكتب للبحث في القاموس الطبي"_s, u"Type to search dictionary..."_s};
const QColor kIcdHintGrey(0x9E, 0x9E, 0x9E);

// One found diagnosis: the name and "ICD-10: <code>" in bold, an add icon at
// the end; a click picks it.
class DiagnosisRowButton : public QPushButton {
 public:
  DiagnosisRowButton(const QString& name, const QString& code, QWidget* parent)
      : QPushButton(parent) {
    setObjectName(u"diagnosisRow"_s);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setStyleSheet(
        u"QPushButton { text-align: left; border: none; padding: 0; }"
        u"QPushButton:hover { background: %1; }"_s.arg(
            withOpacity(currentTheme().colors.primary, 0.06).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(name, this);
    title->setObjectName(u"diagnosisName"_s);
    title->setFont(interfaceFont(15, QFont::Bold));
    title->setWordWrap(true);
    auto* subtitle = new QLabel(u"ICD-10: "_s + code, this);
    subtitle->setObjectName(u"diagnosisCode"_s);
    subtitle->setFont(interfaceFont(13, QFont::Bold));
    setTextColor(subtitle, currentTheme().colors.primary);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* add = new QLabel(this);
    add->setPixmap(materialIconPixmap(u"add_circle_outline", currentTheme().colors.primary, 22,
                                      devicePixelRatioF()));
    row->addWidget(add);
    // The labels cover most of the button; letting the mouse through gives the button itself the
    // hover and the click.
    for (QLabel* label : {title, subtitle, add})
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // A push button sizes itself by its own text and icon, which are empty here. Taking the size
  // from the layout makes the row tall enough for its labels, wrapped names included in what the
  // layout reports.
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

}  // namespace

Icd10SearchDialog::Icd10SearchDialog(bool arabic, Pick onPick, Search search, Clock& clock,
                                     QWidget* parent)
    : QWidget(parent),
      arabic_(arabic),
      onPick_(std::move(onPick)),
      searchDiagnoses_(std::move(search)) {
  setObjectName(u"icd10SearchDialog"_s);
  styleAsCard(this);
  // Without a search function the doctor's dashboard notifier is used, looked up at each search
  // rather than held by the dialog.
  if (!searchDiagnoses_) {
    searchDiagnoses_ = [](QString query) {
      return doctorDashboardProvider().notifier().searchDiagnoses(std::move(query));
    };
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 12);
  column->setSpacing(12);

  // The hint texts follow the interface language at construction, while arabic_ is what goes into
  // choosing the diagnosis names.
  search_ = new DebouncedSearchField(isArabicUi() ? kIcdSearchHint.ar : kIcdSearchHint.en,
                                     std::nullopt, this, clock, kSearchPause);
  search_->setObjectName(u"icd10SearchField"_s);
  // setStyleSheet replaces the whole sheet, so the field's existing rules are put in front of the
  // border.
  search_->lineEdit()->setStyleSheet(search_->lineEdit()->styleSheet() +
                                     u" QLineEdit { border: 1px solid #E0E0E0; }"_s);
  // The query goes out as typed; the field's signal carries it trimmed.
  connect(search_, &DebouncedSearchField::searchChanged, this,
          [this](const QString&) { fireAndForget(runIcd10Search(search_->text())); });
  column->addWidget(search_);

  // The order in which pages are added is fixed: render selects them by number, 0 for the spinner,
  // 1 for the hint and 2 for the results.
  body_ = new QStackedWidget(this);
  auto* busy = new QWidget(body_);
  auto* busyColumn = new QVBoxLayout(busy);
  spinner_ = new ProgressSpinner(currentTheme().colors.primary, 32, busy);
  spinner_->setObjectName(u"icd10Loading"_s);
  busyColumn->addWidget(spinner_, 0, Qt::AlignCenter);
  body_->addWidget(busy);
  hint_ = new QLabel(isArabicUi() ? kIcdEmptyHint.ar : kIcdEmptyHint.en, body_);
  hint_->setObjectName(u"icd10EmptyHint"_s);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->setStyleSheet(u"QLabel { color: %1; }"_s.arg(kIcdHintGrey.name()));
  body_->addWidget(hint_);
  // A row's key joins code and id with a control character that keeps them apart: without it "A1"
  // with "23" and "A12" with "3" would give the same key.
  rows_ = new RowListModel<Json>(
      [](const Json& row) { return textOr(row, "icd_10_code") + u'\u001f' + textOr(row, "id"); },
      this);
  auto* rows = new LazyListView;
  rows->setObjectName(u"icd10Results"_s);
  rows->setSpacing(0);
  rows->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        static_cast<CardSlot*>(slot)->show(++rowBinds_, [this, index]() -> QWidget* {
          const Json& row = rows_->at(index);
          auto* line = new QWidget;
          auto* lineColumn = new QVBoxLayout(line);
          lineColumn->setContentsMargins(0, 0, 0, 0);
          lineColumn->setSpacing(0);
          // The divider belongs to the row below it, so three rows have two dividers and none lies
          // above the first.
          if (index > 0) {
            auto* divider = new QFrame(line);
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            divider->setStyleSheet(u"QFrame { background: #EEEEEE; border: none; }"_s);
            lineColumn->addWidget(divider);
          }
          auto* button = new DiagnosisRowButton(diagnosisDisplayName(row, arabic_),
                                                textOr(row, "icd_10_code"), line);
          // The click carries the row's index, not its data. render gives the model the same rows
          // in the same order as state_.rows, so the index fits both.
          const auto picked = static_cast<std::size_t>(index);
          connect(button, &QPushButton::clicked, this, [this, picked] { pick(picked); });
          lineColumn->addWidget(button);
          return line;
        });
      });
  list_ = lazyListPage(rows, u"icd10ResultsPage"_s);
  body_->addWidget(list_);
  column->addWidget(body_, 1);
  render();
  search_->lineEdit()->setFocus();
}

Icd10SearchDialog* Icd10SearchDialog::open(QWidget* context, bool arabic, Pick onPick) {
  auto* dialog = new Icd10SearchDialog(arabic, std::move(onPick));
  // A window of 1200 x 800 gives a dialog 560 wide and 600 high. At 400 wide it becomes 352,
  // leaving 48 free; at 300 the lower limit of 280 applies instead of 252.
  if (QWidget* window = context ? context->window() : nullptr) {
    dialog->setFixedHeight(window->height() * 3 / 4);
    dialog->setFixedWidth(qMin(560, qMax(280, window->width() - 48)));
  }
  CentredDialog::open(context, dialog);
  // The constructor set the focus before the dialog was placed in a window, so it is requested
  // again here.
  dialog->search_->lineEdit()->setFocus();
  return dialog;
}

QCoro::Task<> Icd10SearchDialog::runIcd10Search(QString text) {
  if (text.trimmed().isEmpty()) {
    ++searches_;  // an answer still on its way no longer counts
    setState({.loading = state_.loading, .rows = {}});
    co_return;
  }
  QPointer<Icd10SearchDialog> self(this);
  // The number tells the newest search from older ones. If "dia" is search 1 and "diab" search 2,
  // a late answer to 1 no longer matches searches_ and is dropped below.
  const quint64 search = ++searches_;
  setState({.loading = true, .rows = state_.rows});
  // A local copy of the function, kept in the coroutine, outlives the dialog if that is closed
  // during the wait.
  const Search searchDiagnoses = searchDiagnoses_;
  std::vector<Json> rows;
  try {
    rows = co_await searchDiagnoses(std::move(text));
  } catch (...) {
    rows.clear();  // neither the server nor the box answered: the hint shows
  }
  // `self` is tested first, since searches_ is a member and can't be read once the dialog is gone.
  if (!self || search != searches_) co_return;
  setState({.loading = false, .rows = std::move(rows)});
}

void Icd10SearchDialog::pick(std::size_t index) {
  // The rows may have been replaced since the button was built, so its index may be past the end.
  if (index >= state_.rows.size()) return;
  // Copied, because the callback runs outside code and a reference would dangle if state_.rows
  // were replaced meanwhile.
  const Json row = state_.rows[index];
  if (onPick_) {
    onPick_(diagnosisDisplayName(row, arabic_), textOr(row, "icd_10_code"),
            diagnosisTemplates(row));
  }
  CentredDialog::dismissOf(this);
}

void Icd10SearchDialog::setState(Icd10SearchDialogState next) {
  state_ = std::move(next);
  render();
}

void Icd10SearchDialog::render() {
  // The list is emptied while a search runs, even though state_ may still hold the earlier rows.
  rows_->setRows(state_.loading ? std::vector<Json>{} : state_.rows);
  if (state_.loading) {
    body_->setCurrentIndex(0);
    return;
  }
  // A search with no hits and one that failed both leave the rows empty, so both end on the hint
  // page.
  body_->setCurrentIndex(state_.rows.empty() ? 1 : 2);
}

}  // namespace hc
