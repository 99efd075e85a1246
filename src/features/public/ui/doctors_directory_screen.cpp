/*
 * Shows a list of doctors under a coloured bar and a search field, drawing whatever state the
 * notifier holds. The constructor builds three stacked pages, then subscribes to the notifier and
 * draws its current state once. Pressing Enter in the field or scrolling near the end calls search
 * on the notifier, and the answer comes back through stateChanged into render. That method picks
 * the page and compares the new doctors with shownRows_ and shownLoadingMore_, so that a list that
 * only grew is extended instead of rebuilt. Cards are built from the row data on demand by a
 * builder given to the list view.
 */
#include "features/public/ui/doctors_directory_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "features/public/data/public_doctor_rows.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/separated_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDirectoryBlue{0x00, 0x88, 0xFE};
const QColor kDirectoryAmber{0xFF, 0xB3, 0x00};

namespace directory_text {
const Bilingual title{u"دليل الأطباء والاستشاريين"_s, u"Doctors Directory"_s};
const Bilingual hint{u"ابحث عن طبيب أو تخصص..."_s, u"Search doctor or specialty..."_s};
const Bilingual empty{u"لم نجد أطباء."_s, u"No doctors found."_s};
const Bilingual years{u" سنة"_s, u" Yrs"_s};
}  // namespace directory_text

// The pixmap is drawn at the parent's device pixel ratio, so the parent must not be null.
QLabel* directoryIcon(const char16_t* icon, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(materialIconPixmap(icon, colour, size, parent->devicePixelRatioF()));
  return label;
}

}  // namespace

// The language is read once here into arabic_, so the labels of this instance keep it for as long
// as the screen lives.
DoctorsDirectoryScreen::DoctorsDirectoryScreen(Router& router, QWidget* parent)
    : QWidget(parent), router_(router), arabic_(isArabicUi()) {
  setObjectName(u"doctorsDirectoryScreen"_s);
  notifier_ = &doctorsDirectoryProvider().watch(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ColouredAppBar top = makeColouredAppBar(u"doctorsDirectoryBar"_s, kDirectoryBlue, this);
  QToolButton* drawer = makeAppBarButton(u"drawerButton"_s, 22, top.bar);
  drawer->setIcon(materialIcon(u"menu", Qt::white));
  // The shell is looked up at the press, not during construction, when the screen may not sit
  // inside one yet. With no enclosing shell the press does nothing.
  connect(drawer, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  top.row->addWidget(drawer);
  QLabel* title = makeAppBarTitle(u"doctorsDirectoryTitle"_s, top.bar);
  title->setText(directory_text::title.pick(arabic_));
  top.row->addWidget(title, 1);
  column->addWidget(top.bar);

  auto* searchRow = new QVBoxLayout;
  searchRow->setContentsMargins(16, 16, 16, 8);
  search_ = new QLineEdit(this);
  search_->setObjectName(u"doctorsDirectorySearch"_s);
  search_->setPlaceholderText(directory_text::hint.pick(arabic_));
  search_->addAction(materialIcon(u"search", currentTheme().colors.subdued),
                     QLineEdit::LeadingPosition);
  search_->setMinimumHeight(46);
  search_->setStyleSheet(
      u"QLineEdit { background: %1; border: none; border-radius: 12px;"
      " padding: 0 8px; }"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  // The text is sent as typed, even when it is empty. notifier_ is a QPointer, so a press after
  // the notifier is gone is ignored.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    if (notifier_) fireAndForget(notifier_->search({.query = search_->text()}));
  });
  searchRow->addWidget(search_);
  column->addLayout(searchRow);

  // The order in which pages are added fixes their indexes: 0 loading, 1 empty, 2 list. render and
  // shownPage use these numbers directly, so a new page must go last or both must change.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new ProgressSpinner(kDirectoryBlue, 36, loading);
  spinner->setObjectName(u"doctorsDirectoryProgress"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  auto* empty = new QLabel(directory_text::empty.pick(arabic_), pages_);
  empty->setObjectName(u"doctorsDirectoryEmpty"_s);
  empty->setAlignment(Qt::AlignCenter);
  empty->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.subdued.name()));
  pages_->addWidget(empty);
  list_ = new SeparatedListView(pages_);
  list_->setObjectName(u"doctorsDirectoryList"_s);
  // Each move of the scroll bar is a chance to ask for the next page; maybeLoadMore decides
  // whether the position calls for it.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
  pages_->addWidget(list_);
  column->addWidget(pages_, 1);

  // Connected only after the pages and the list exist, because render uses them.
  connect(notifier_, &DoctorsDirectoryNotifier::stateChanged, this,
          [this](const DoctorsDirectoryState& state) { render(state); });
  // The signal reports later changes only, so the state already held is drawn by hand.
  render(notifier_->state());
}

QString DoctorsDirectoryScreen::shownPage() const {
  switch (pages_->currentIndex()) {
    case 0: return u"loading"_s;
    case 1: return u"empty"_s;
    default: return u"list"_s;
  }
}

// Moves the screen to the given state while doing as little rebuilding as it can. It may be called
// with a state that changes nothing visible.
void DoctorsDirectoryScreen::render(const DoctorsDirectoryState& state) {
  // Loading wins over empty, so the empty text appears only once a search has ended. Forgetting
  // the shown rows makes the next filled state build its list afresh through setItems.
  if (state.isLoading || state.doctors.empty()) {
    pages_->setCurrentIndex(state.isLoading ? 0 : 1);
    shownRows_.clear();
    shownLoadingMore_ = false;
    return;
  }
  pages_->setCurrentIndex(2);
  // The progress row counts as one extra item at the end: 20 doctors with a further page on its
  // way give 21 items, with the spinner at index 20.
  const int count = static_cast<int>(state.doctors.size()) + (state.isLoadingMore ? 1 : 0);
  // True when the rows on screen are an unchanged prefix of the new ones. The size test must come
  // before std::equal, which would otherwise read past the end of a shorter new list.
  const bool appended = !shownRows_.empty() && state.doctors.size() >= shownRows_.size() &&
                        std::equal(shownRows_.begin(), shownRows_.end(), state.doctors.begin());
  // Same rows and same progress row: returning here keeps the cards and the scroll position
  // untouched.
  if (appended && state.doctors.size() == shownRows_.size() &&
      state.isLoadingMore == shownLoadingMore_)
    return;
  // The builder keeps its own copy of the rows, because the list can call it later, after the
  // state passed in here has changed.
  std::vector<Json> rows = state.doctors;
  auto builder = [this, rows](int index) -> QWidget* {
    if (index >= static_cast<int>(rows.size())) {
      auto* holder = new QWidget;
      holder->setObjectName(u"doctorsDirectoryMoreProgress"_s);
      auto* row = new QHBoxLayout(holder);
      row->setContentsMargins(0, 8, 0, 8);
      row->addWidget(new ProgressSpinner(kDirectoryBlue, 28, holder), 0, Qt::AlignCenter);
      return holder;
    }
    return buildCard(rows[static_cast<std::size_t>(index)]);
  };
  // The last argument is the number of leading rows that stay valid. Going from 20 to 40 doctors
  // passes 20, so only items from index 20 on are affected, which is also where the spinner stood.
  if (appended) {
    list_->updateItems(count, builder, static_cast<int>(shownRows_.size()));
  } else {
    list_->setItems(count, builder);
  }
  // Moving is fine here since the builder already captured its copy. Both fields must describe
  // what the list shows now, as the next call compares against them.
  shownRows_ = std::move(rows);
  shownLoadingMore_ = state.isLoadingMore;
}

// Asks for a further page when the view is near the end. While some items are still unbuilt the
// scroll range is not final, so a position near its end would not mean the end of the list.
void DoctorsDirectoryScreen::maybeLoadMore() {
  if (!notifier_ || list_->builtCount() < list_->itemCount()) return;
  QScrollBar* bar = list_->verticalScrollBar();
  // With no scroll range the value 0 would pass the next test at once, so nothing is asked for.
  if (bar->maximum() <= 0) return;
  // With a maximum of 1500 the request goes out from a value of 1300 on.
  if (bar->value() >= bar->maximum() - 200) fireAndForget(notifier_->search({.loadMore = true}));
}

// Builds one card without a parent; the caller takes it over. It copies what it needs from the
// row, so the card does not depend on the row staying alive.
QWidget* DoctorsDirectoryScreen::buildCard(const Json& row) {
  const ThemeColors& colors = currentTheme().colors;
  auto* content = new QWidget;
  content->setObjectName(u"doctorCard"_s);
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(16, 16, 16, 16);
  line->setSpacing(16);
  auto* avatar = new AvatarImage(70, AvatarImage::Shape::circle, u"person"_s, content);
  avatar->setObjectName(u"doctorCardPicture"_s);
  // Anything but a string is passed on as no picture.
  const Json& picture = member(row, "profile_picture");
  avatar->showSource(picture.is_string() ? std::optional<QString>(textFormQ(picture))
                                         : std::nullopt);
  line->addWidget(avatar, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* name = new QLabel(publicDoctorName(row, arabic_), content);
  name->setObjectName(u"doctorCardName"_s);
  name->setWordWrap(true);
  name->setFont(interfaceFont(16, QFont::Bold));
  texts->addWidget(name);
  auto* specialty = new QLabel(publicDoctorSpecialty(row), content);
  specialty->setObjectName(u"doctorCardSpecialty"_s);
  specialty->setFont(interfaceFont(12, QFont::Bold));
  specialty->setStyleSheet(u"color: %1;"_s.arg(kDirectoryBlue.name()));
  texts->addWidget(specialty);
  auto* figures = new QHBoxLayout;
  figures->setSpacing(4);
  figures->addWidget(directoryIcon(u"star", kDirectoryAmber, 16, content));
  auto* rating = new QLabel(publicDoctorFigure(row, "rating", u"0.0"_s), content);
  rating->setObjectName(u"doctorCardRating"_s);
  figures->addWidget(rating);
  figures->addSpacing(16);
  figures->addWidget(directoryIcon(u"work", colors.subdued, 16, content));
  // A figure of 5 reads "+5 Yrs" in English; the space belongs to the unit text, not to this
  // expression.
  auto* experience = new QLabel(u"+"_s + publicDoctorFigure(row, "experience_years", u"0"_s) +
                                    directory_text::years.pick(arabic_),
                                content);
  experience->setObjectName(u"doctorCardExperience"_s);
  figures->addWidget(experience);
  figures->addStretch(1);
  texts->addLayout(figures);
  line->addLayout(texts, 1);

  auto* card = new AppCard(content);
  card->setBorderRadius(CornerRadii::all(16));
  // The id is captured by value because the tap comes long after this row reference has gone out
  // of scope.
  const QString id = textFormQ(member(row, "id"));
  card->setOnTap([this, id] { router_.push(u"/public/doctors/"_s + pathSegment(id)); });
  return card;
}

}  // namespace hc
