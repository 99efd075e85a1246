/*
 * Runs a patient search while the user types and opens the page of the patient picked. The text
 * goes from search_ to the notifier's searchPatients(), whose outcome is not awaited here; it
 * comes back through stateChanged into render(), which chooses one of the three pages of body_ and
 * refills results_. The list view gets its line widgets from resultRow(). A language change takes
 * the same path, since retranslate() ends in render(). A click on a line's button leads to
 * openDossier(), which closes the dialog before it navigates.
 */
#include "features/practice/ui/quick_patient_search_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Fixed colours that do not follow the theme, unlike the subdued and outline colours read from
// currentTheme() below.
const QColor kQuickSearchBlue{0x00, 0x88, 0xFE};
const QColor kQuickSearchGrey{0x75, 0x75, 0x75};

namespace quick_search_text {
const Bilingual title{u"البحث السريع عن ملف المريض"_s, u"Quick Patient Search"_s};
const Bilingual hint{u"ابحث بالاسم، رقم الهاتف، أو الرقم القومي..."_s,
                     u"Search by Name, Phone, or National ID..."_s};
const Bilingual dossier{u"فتح الملف"_s, u"Dossier"_s};
const Bilingual close{u"إغلاق"_s, u"Close"_s};
}  // namespace quick_search_text

// The router of the window that shows `widget`: its visible navigator's.
Router* routerShowing(QWidget* widget) {
  QWidget* window = widget ? widget->window() : nullptr;
  if (!window) return nullptr;
  const QList<NavigatorHost*> hosts = window->findChildren<NavigatorHost*>();
  // Walks the hosts from the last found to the first and takes the first one not hidden, so with
  // several unhidden hosts the last wins. If there is none, the result is null and callers must
  // check it.
  for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) {
    if (!(*it)->isHidden()) return &(*it)->router();
  }
  return nullptr;
}

}  // namespace

const Bilingual& QuickPatientSearchDialog::promptText() {
  static const Bilingual text{u"اكتب اسم المريض أو رقم هاتفه للبحث السريع."_s,
                              u"Type a patient name or number to search."_s};
  return text;
}

QuickPatientSearchDialog::QuickPatientSearchDialog(DoctorDashboardNotifier& notifier,
                                                   OpenLocation openLocation, Clock& clock,
                                                   QWidget* parent)
    : QWidget(parent), notifier_(&notifier), openLocation_(std::move(openLocation)) {
  setObjectName(u"quickPatientSearchDialog"_s);
  styleAsCard(this);
  setMaximumSize(kMaxWidth, kMaxHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);

  auto* head = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"person_search", kQuickSearchBlue, 24, devicePixelRatioF()));
  head->addWidget(icon);
  title_ = new QLabel(this);
  title_->setObjectName(u"quickSearchTitle"_s);
  applyTextStyle(title_, TextRole::titleMedium);
  head->addWidget(title_, 1);
  close_ = new QToolButton(this);
  close_->setObjectName(u"quickSearchCloseButton"_s);
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setIcon(materialIcon(u"close", currentTheme().colors.subdued));
  connect(close_, &QToolButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  head->addWidget(close_);
  column->addLayout(head);

  search_ = new DebouncedSearchField({}, kQuickSearchBlue, this, clock);
  search_->setObjectName(u"quickSearchField"_s);
  // The notifier can go away before the dialog does; the QPointer is then null and typing does
  // nothing.
  connect(search_, &DebouncedSearchField::searchChanged, this, [this](const QString& text) {
    if (notifier_) fireAndForget(notifier_->searchPatients(text));
  });
  column->addWidget(search_);

  // The order in which the pages are added is their index, and render() relies on it: 0 is the
  // spinner, 1 the prompt, 2 the results.
  body_ = new QStackedWidget(this);
  auto* busy = new QWidget(body_);
  auto* busyColumn = new QVBoxLayout(busy);
  busyColumn->addWidget(new ProgressSpinner(kQuickSearchBlue, 32, busy), 0, Qt::AlignCenter);
  body_->addWidget(busy);
  prompt_ = new QLabel(body_);
  prompt_->setObjectName(u"quickSearchPrompt"_s);
  prompt_->setAlignment(Qt::AlignCenter);
  prompt_->setWordWrap(true);
  prompt_->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(kQuickSearchGrey)));
  body_->addWidget(prompt_);
  results_ = new RowListModel<ResultLine>(
      [](const ResultLine& line) { return line.patient.patientId; }, this);
  auto* list = new LazyListView;
  list->setObjectName(u"quickSearchResults"_s);
  list->setSpacing(0);
  list->setModel(
      results_, [] { return new CardSlot; },
      [this](QWidget* row, int index) {
        const ResultLine& line = results_->at(index);
        // The stamp tells one build of a line from another. At epoch 0 it is the plain hash of the
        // patient id; each later epoch XORs in a different product, because multiplying by an odd
        // constant maps different counts to different 64-bit values. The same patient thus gets a
        // new stamp once resultEpoch_ moves on.
        const std::size_t stamp =
            qHash(results_->rowKey(index)) ^ (resultEpoch_ * 0x9E3779B97F4A7C15ULL);
        // The builder borrows the line instead of copying it, so it must not run after the model's
        // row is gone.
        static_cast<CardSlot*>(row)->show(
            stamp, [this, &line] { return resultRow(line.patient, line.ruled); });
      });
  body_->addWidget(lazyListPage(list, u"quickSearchScroll"_s));
  column->addWidget(body_, 1);

  connect(notifier_, &DoctorDashboardNotifier::stateChanged, this,
          [this](const DoctorDashboardState& state) { render(state); });
  // Comes after the widgets are made because retranslate() touches the title, close button, search
  // field, prompt, model and pages. It is also the one place that gives them their texts.
  followLanguage(this, [this] { retranslate(); });
  search_->lineEdit()->setFocus();
}

// Asks for the full size whichever page shows, so the hint does not vary with the number of
// results.
QSize QuickPatientSearchDialog::sizeHint() const {
  return QSize(kMaxWidth, kMaxHeight);
}

void QuickPatientSearchDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(quick_search_text::title.pick(code));
  close_->setToolTip(quick_search_text::close.pick(code));
  search_->setHint(quick_search_text::hint.pick(code));
  prompt_->setText(promptText().pick(code));
  // Rendering again carries the new language into the result lines as well, even though the
  // patients are the same.
  if (notifier_) render(notifier_->state());
}

void QuickPatientSearchDialog::render(const DoctorDashboardState& state) {
  // While a search runs, the spinner covers the old lines, which stay in the model. If the new
  // results equal them, nothing has to be refilled afterwards.
  if (state.isSearching) {
    body_->setCurrentIndex(0);
    return;
  }
  const QString code = currentLanguageCode();
  std::vector<ResultLine> lines;
  lines.reserve(state.patientSearchResults.size());
  // The flag is worked out before the line is added, so the first line has no rule above it and
  // the others do: three patients give false, true, true.
  for (const PatientRecord& patient : state.patientSearchResults)
    lines.push_back({patient, !lines.empty(), code});
  // The comparison covers patient, rule and language. A patient who moves from second to first
  // place, or a switch of language, therefore counts as a change, while a state change elsewhere
  // in the dashboard leaves the list alone.
  if (lines != results_->rows()) {
    // Lines of patients that stay in place keep their widgets.
    ++resultEpoch_;
    results_->setRows(std::move(lines));
  }
  // An empty list shows the prompt, both before a first search and after one that found nobody.
  body_->setCurrentIndex(results_->isEmpty() ? 1 : 2);
}

// Builds the widget of one line. Its texts are fixed in the language current at that moment, so a
// language switch needs a new widget; the language held in ResultLine brings that about in
// render().
QWidget* QuickPatientSearchDialog::resultRow(const PatientRecord& patient, bool ruled) {
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  auto* row = new QWidget;
  row->setObjectName(u"quickSearchRow"_s);
  auto* rowColumn = new QVBoxLayout(row);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(0);
  if (ruled) {
    auto* rule = new QFrame(row);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.faintOutline)));
    rowColumn->addWidget(rule);
  }
  auto* line = new QHBoxLayout;
  rowColumn->addLayout(line);
  line->setContentsMargins(4, 8, 4, 8);
  line->setSpacing(12);
  auto* avatar = new QLabel(row);
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setPixmap(materialIconPixmap(u"person", kQuickSearchBlue, 22, devicePixelRatioF()));
  // A radius of 20 on the 40 by 40 label makes the background a circle.
  avatar->setStyleSheet(u"QLabel { background: %1; border-radius: 20px; }"_s.arg(
      styleSheetColor(withOpacity(kQuickSearchBlue, 0.12))));
  line->addWidget(avatar);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(patient.fullName, row);
  name->setObjectName(u"quickSearchName"_s);
  name->setFont(interfaceFont(14, QFont::Bold));
  texts->addWidget(name);
  // Names start on the reading side, Latin ones in Arabic too.
  const Qt::Alignment reading =
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignAbsolute | Qt::AlignVCenter;
  // AlignAbsolute keeps Qt from mirroring the side already chosen above; without it, AlignRight
  // would turn into left for right-to-left text.
  name->setAlignment(reading);
  auto* detail = new QLabel(
      lineText(patient.phone + u" • "_s + genderLabel(patient.genderDisplay, currentLanguageCode()),
               currentLanguageCode()),
      row);
  detail->setObjectName(u"quickSearchDetail"_s);
  detail->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(theme.colors.subdued)));
  detail->setAlignment(reading);
  texts->addWidget(detail);
  line->addLayout(texts, 1);
  auto* open = new QPushButton(quick_search_text::dossier.pick(code), row);
  open->setObjectName(u"dossierButton"_s);
  open->setCursor(Qt::PointingHandCursor);
  // The id is copied because the click comes later, when the model may have replaced the row that
  // `patient` refers to.
  const QString patientId = patient.patientId;
  connect(open, &QPushButton::clicked, this, [this, patientId] { openDossier(patientId); });
  line->addWidget(open);
  return row;
}

// Everything needed after the dismissal is put into locals first, since the dialog may then no
// longer be in its window or exist at all. That includes the location, as patientId may belong to
// the clicked button's connection. The router is held weakly in case it goes away with the
// dismissal.
void QuickPatientSearchDialog::openDossier(const QString& patientId) {
  const QString location = u"/patients/"_s + pathSegment(patientId);
  OpenLocation open = openLocation_;
  QPointer<Router> router = routerShowing(this);
  CentredDialog::dismissOf(this);
  // A callback given to the constructor takes precedence over the router. With neither, the dialog
  // just closes.
  if (open) {
    open(location);
  } else if (router) {
    router->push(location);
  }
}

}  // namespace hc
