/*
 * Shows one doctor's profile as a stack of two pages: a progress page made in the constructor and
 * a profile page built later from the directory notifier's state. The constructor connects to the
 * notifier, renders the state it already holds, then asks for the details after the first frame.
 * State changes go through render(), which builds the profile the first time this doctor's details
 * appear and ignores later states. From then on scrolling and resizing both lead to
 * collapseHeader(), which works out the header's height afresh from the scroll position.
 */
#include "features/public/ui/public_doctor_profile_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "features/public/data/public_doctor_rows.h"
#include "features/public/state/doctors_directory_notifier.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/router.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kProfileBlue{0x00, 0x88, 0xFE};
const QColor kProfileDeepBlue{0x00, 0x47, 0xAB};
const QColor kProfileAmber{0xFF, 0xB3, 0x00};
const QColor kProfileGreen{0x16, 0xC6, 0x0C};
// Heights in pixels of the header at rest and fully collapsed; collapseHeader() moves between the
// two, one pixel for each pixel scrolled.
constexpr int kProfileHeaderHeight = 250;
constexpr int kProfileBarHeight = 56;

namespace profile_text {
const Bilingual rating{u"التقييم"_s, u"Rating"_s};
const Bilingual experience{u"سنوات الخبرة"_s, u"Experience"_s};
const Bilingual reviews{u"المراجعات"_s, u"Reviews"_s};
const Bilingual about{u"عن الطبيب"_s, u"About Doctor"_s};
const Bilingual noBio{u"لا توجد نبذة."_s, u"No biography available."_s};
const Bilingual subSpecialties{u"التخصصات الدقيقة"_s, u"Sub-Specialties"_s};
const Bilingual clinic{u"موقع العيادة"_s, u"Clinic Location"_s};
const Bilingual recentReviews{u"أحدث المراجعات"_s, u"Recent Reviews"_s};
const Bilingual noReviews{u"لا توجد تقييمات بعد."_s, u"No reviews yet."_s};
const Bilingual patient{u"مريض"_s, u"Patient"_s};
const Bilingual book{u"احجز موعد الآن"_s, u"BOOK APPOINTMENT"_s};
const Bilingual back{u"رجوع"_s, u"Back"_s};
}  // namespace profile_text

// The header's blue with its gradient to the deep blue.
class ProfileHeader : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The gradient ends at the current height, so a header shrunk to 56 px still runs through the
  // whole blend from light to deep blue instead of showing its upper part.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, kProfileBlue);
    gradient.setColorAt(1, kProfileDeepBlue);
    painter.fillRect(rect(), gradient);
  }
};

QLabel* profileHeading(const QString& text, int size, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(size, QFont::Bold));
  return label;
}

// Builds one column of the figures row: icon in a tinted circle, value, caption. The object name
// goes on the value label, not on the box, so a lookup by that name finds the number itself.
QWidget* profileFigure(const char16_t* icon, const QColor& colour, const QString& value,
                       const QString& label, const QString& name, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(4);
  auto* circle = new QLabel(box);
  // Half of 48 is the 24 px radius in the style sheet below; change one with the other or the
  // shape is no longer a circle.
  circle->setFixedSize(48, 48);
  circle->setAlignment(Qt::AlignCenter);
  circle->setPixmap(materialIconPixmap(icon, colour, 24, parent->devicePixelRatioF()));
  circle->setStyleSheet(
      u"background: %1; border-radius: 24px;"_s.arg(styleSheetRgba(colour, 0.12)));
  column->addWidget(circle, 0, Qt::AlignHCenter);
  auto* shown = new QLabel(value, box);
  shown->setObjectName(name);
  shown->setFont(interfaceFont(16, QFont::Bold));
  shown->setAlignment(Qt::AlignCenter);
  column->addWidget(shown);
  auto* caption = new QLabel(label, box);
  caption->setFont(interfaceFont(12, QFont::Normal));
  caption->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.subdued.name()));
  caption->setAlignment(Qt::AlignCenter);
  column->addWidget(caption);
  return box;
}

}  // namespace

PublicDoctorProfileScreen::PublicDoctorProfileScreen(Router& router, qint64 doctorId,
                                                     QWidget* parent)
    : QWidget(parent), router_(router), doctorId_(doctorId), arabic_(isArabicUi()) {
  setObjectName(u"publicDoctorProfileScreen"_s);
  // Held in a QPointer, which turns null if the notifier is destroyed first; the delayed load
  // below relies on that.
  notifier_ = &doctorsDirectoryProvider().watch(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->setContentsMargins(0, 0, 0, 0);
  // The loading page has its own bar and back button, since a failed load leaves this page
  // standing and the user needs a way out of it.
  ColouredAppBar top = makeColouredAppBar(u"doctorProfileLoadingBar"_s, kProfileBlue, loading);
  QToolButton* back = makeAppBarButton(u"backButton"_s, 22, top.bar);
  // Arabic reads right to left, so going back is drawn with the forward arrow. The language was
  // read once at construction and holds for both pages.
  back->setIcon(materialIcon(arabic_ ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setToolTip(profile_text::back.pick(arabic_));
  connect(back, &QToolButton::clicked, this, [this] { router_.pop(); });
  top.row->addWidget(back);
  top.row->addStretch(1);
  loadingColumn->addWidget(top.bar);
  auto* spinner = new ProgressSpinner(kProfileBlue, 36, loading);
  spinner->setObjectName(u"doctorProfileProgress"_s);
  loadingColumn->addWidget(spinner, 1, Qt::AlignCenter);
  // Added first, so it has index 0, the index shownPage() reports as "loading". The profile page
  // has to be added after it.
  pages_->addWidget(loading);

  // Connected before the load is asked for, so the state that brings the details cannot be missed.
  connect(notifier_, &DoctorsDirectoryNotifier::stateChanged, this,
          [this](const DoctorsDirectoryState& state) { render(state); });
  // Details already in the state, from an earlier visit for instance, show at once without the
  // progress page.
  render(notifier_->state());
  // The load is asked for even when the profile has just been built; its answer then updates the
  // notifier but not this page. The result is not awaited here: it arrives through stateChanged.
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadDoctorDetails(doctorId_));
  });
}

QString PublicDoctorProfileScreen::shownPage() const {
  return pages_->currentIndex() == 0 ? u"loading"_s : u"profile"_s;
}

void PublicDoctorProfileScreen::render(const DoctorsDirectoryState& state) {
  // Without this guard each further state change would add another profile page to the stack, at
  // index 2, 3 and so on, while index 1 stayed on show.
  if (built_) return;
  // The state holds details by doctor id, so a change that concerns another doctor finds nothing
  // here and leaves the progress page up.
  const auto found = state.doctorDetails.find(doctorId_);
  if (found == state.doctorDetails.end()) return;
  built_ = true;
  // Must come before the switch: index 1 exists once buildProfile() has added its page, and
  // QStackedWidget ignores an index it does not have.
  buildProfile(found->second);
  pages_->setCurrentIndex(1);
}

// Builds the page top to bottom: header, scrolling body, fixed footer. The figures, biography and
// reviews are present whatever the profile holds, with a fallback text where data is lacking,
// while sub-specialties and clinic are left out altogether. It also sets header_ and scroll_,
// which collapseHeader() needs.
void PublicDoctorProfileScreen::buildProfile(const Json& profile) {
  const ThemeColors& colors = currentTheme().colors;
  profilePage_ = new QWidget(pages_);
  profilePage_->setObjectName(u"doctorProfilePage"_s);
  auto* page = new QVBoxLayout(profilePage_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  // The header: a bar row on top, the picture and names below it; the page
  // under it takes the height the header gives up.
  header_ = new ProfileHeader(profilePage_);
  header_->setObjectName(u"doctorProfileHeader"_s);
  // A fixed height keeps the layout from stretching or squeezing the header, so its size changes
  // through collapseHeader() alone.
  header_->setFixedHeight(kProfileHeaderHeight);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(8, 0, 8, 12);
  headerColumn->setSpacing(0);
  auto* barRow = new QHBoxLayout;
  barRow->setContentsMargins(0, 8, 0, 0);
  QToolButton* back = makeAppBarButton(u"backButton"_s, 22, header_);
  back->setIcon(materialIcon(arabic_ ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setToolTip(profile_text::back.pick(arabic_));
  connect(back, &QToolButton::clicked, this, [this] { router_.pop(); });
  barRow->addWidget(back);
  barRow->addStretch(1);
  headerColumn->addLayout(barRow);
  auto* avatar = new AvatarImage(92, AvatarImage::Shape::circle, u"person"_s, header_);
  // collapseHeader() finds the picture, name and specialty by their object names. A name changed
  // here but not there raises no error: the part would just stay visible in the collapsed bar.
  avatar->setObjectName(u"doctorProfilePicture"_s);
  avatar->setBorder(Qt::white, 4);
  const Json& picture = member(profile, "profile_picture");
  // A picture value that is not a string, null included, is passed on as no picture.
  avatar->showSource(picture.is_string() ? std::optional<QString>(textFormQ(picture))
                                         : std::nullopt);
  headerColumn->addWidget(avatar, 0, Qt::AlignHCenter);
  headerColumn->addSpacing(12);
  auto* name = new QLabel(publicDoctorName(profile, arabic_), header_);
  name->setObjectName(u"doctorProfileName"_s);
  name->setFont(interfaceFont(20, QFont::Bold));
  name->setStyleSheet(u"color: white;"_s);
  name->setAlignment(Qt::AlignCenter);
  headerColumn->addWidget(name);
  auto* specialty = new QLabel(publicDoctorSpecialty(profile), header_);
  specialty->setObjectName(u"doctorProfileSpecialty"_s);
  specialty->setStyleSheet(u"color: rgba(255,255,255,0.85);"_s);
  specialty->setAlignment(Qt::AlignCenter);
  headerColumn->addWidget(specialty);
  headerColumn->addStretch(1);
  page->addWidget(header_);

  scroll_ = new QScrollArea(profilePage_);
  scroll_->setObjectName(u"doctorProfileScroll"_s);
  // The body takes the viewport's width, so wrapped texts reflow when the window is resized.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll_);
  auto* sections = new QVBoxLayout(body);
  sections->setContentsMargins(20, 20, 20, 20);
  sections->setSpacing(24);

  auto* figures = new QHBoxLayout;
  // The three figures have the same stretch factor and so share the width evenly, however long
  // their values are.
  figures->addWidget(
      profileFigure(u"star", kProfileAmber, publicDoctorFigure(profile, "rating", u"0.0"_s),
                    profile_text::rating.pick(arabic_), u"doctorProfileRating"_s, body),
      1);
  // The plus sign is put before the fallback too: a profile without this figure shows "+0".
  figures->addWidget(
      profileFigure(u"work", kProfileBlue,
                    u"+"_s + publicDoctorFigure(profile, "experience_years", u"0"_s),
                    profile_text::experience.pick(arabic_), u"doctorProfileExperience"_s, body),
      1);
  figures->addWidget(
      profileFigure(u"reviews", kProfileGreen, publicDoctorFigure(profile, "reviews_count", u"0"_s),
                    profile_text::reviews.pick(arabic_), u"doctorProfileReviews"_s, body),
      1);
  sections->addLayout(figures);

  auto* about = new QVBoxLayout;
  about->setSpacing(8);
  about->addWidget(profileHeading(profile_text::about.pick(arabic_), 18, body));
  const Json& bio = member(profile, "bio");
  // Only null brings the placeholder; an empty string counts as a biography.
  auto* bioText =
      new QLabel(bio.is_null() ? profile_text::noBio.pick(arabic_) : textFormQ(bio), body);
  bioText->setObjectName(u"doctorProfileBio"_s);
  bioText->setWordWrap(true);
  // By default QLabel guesses the format, and a biography containing tags would be drawn as rich
  // text instead of as written.
  bioText->setTextFormat(Qt::PlainText);
  about->addWidget(bioText);
  sections->addLayout(about);

  const Json& subs = member(profile, "sub_specialties");
  // A value that is not a list, or an empty list, drops the whole section, so no heading stands
  // over nothing.
  if (subs.is_array() && !subs.empty()) {
    auto* box = new QWidget(body);
    box->setObjectName(u"doctorProfileSubSpecialties"_s);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->addWidget(profileHeading(profile_text::subSpecialties.pick(arabic_), 16, box));
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 8);
    for (const Json& entry : subs) {
      auto* chip = new QLabel(textFormQ(entry), chips);
      chip->setFont(interfaceFont(12, QFont::Normal));
      chip->setStyleSheet(u"background: %1; border-radius: 14px; padding: 4px 12px;"_s.arg(
          styleSheetRgba(kProfileBlue, 0.1)));
      flow->addWidget(chip);
    }
    boxColumn->addWidget(chips);
    sections->addWidget(box);
  }

  const Json& clinic = member(profile, "clinic_details");
  // Anything but a map, null included, leaves the clinic section out.
  if (clinic.is_object()) {
    auto* box = new QWidget(body);
    box->setObjectName(u"doctorProfileClinic"_s);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->addWidget(profileHeading(profile_text::clinic.pick(arabic_), 18, box));
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setPixmap(materialIconPixmap(u"local_hospital", kProfileBlue, 28, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* clinicName = new QLabel(textOr(clinic, "name"), box);
    clinicName->setFont(interfaceFont(14, QFont::Bold));
    texts->addWidget(clinicName);
    auto* address = new QLabel(textOr(clinic, "address"), box);
    address->setWordWrap(true);
    texts->addWidget(address);
    row->addLayout(texts, 1);
    boxColumn->addLayout(row);
    sections->addWidget(box);
  }

  auto* reviews = new QVBoxLayout;
  reviews->setSpacing(12);
  reviews->addWidget(profileHeading(profile_text::recentReviews.pick(arabic_), 18, body));
  const Json& recent = member(profile, "recent_reviews");
  // Unlike the two optional sections above, the heading stays and one line below it says there are
  // no reviews.
  if (!recent.is_array() || recent.empty()) {
    auto* none = new QLabel(profile_text::noReviews.pick(arabic_), body);
    none->setObjectName(u"doctorProfileNoReviews"_s);
    none->setStyleSheet(u"color: %1;"_s.arg(colors.subdued.name()));
    reviews->addWidget(none);
  } else {
    for (const Json& review : recent) {
      auto* card = new QFrame(body);
      card->setObjectName(u"doctorProfileReview"_s);
      // The selector names the card because QLabel is itself a QFrame: a bare QFrame rule would
      // draw the border around the labels inside the card as well.
      card->setStyleSheet(
          u"QFrame#doctorProfileReview { border: 1px solid %1; border-radius: 12px; }"_s.arg(
              styleSheetColor(colors.faintOutline)));
      auto* cardColumn = new QVBoxLayout(card);
      cardColumn->setContentsMargins(12, 12, 12, 12);
      auto* top = new QHBoxLayout;
      auto* person = new QLabel(card);
      person->setPixmap(materialIconPixmap(u"person", colors.subdued, 18, devicePixelRatioF()));
      top->addWidget(person);
      const Json& patient = member(review, "patient_name");
      // A review with a null patient name is shown under the general word for a patient.
      auto* who = new QLabel(
          patient.is_null() ? profile_text::patient.pick(arabic_) : textFormQ(patient), card);
      who->setFont(interfaceFont(13, QFont::Bold));
      top->addWidget(who, 1);
      auto* star = new QLabel(card);
      star->setPixmap(materialIconPixmap(u"star", kProfileAmber, 14, devicePixelRatioF()));
      top->addWidget(star);
      // A review without a rating shows "0", while the doctor's own rating above falls back to
      // "0.0".
      top->addWidget(new QLabel(publicDoctorFigure(review, "rating", u"0"_s), card));
      cardColumn->addLayout(top);
      auto* comment = new QLabel(textOr(review, "comment"), card);
      comment->setWordWrap(true);
      comment->setFont(interfaceFont(13, QFont::Normal));
      cardColumn->addWidget(comment);
      reviews->addWidget(card);
    }
  }
  sections->addLayout(reviews);
  // Takes up the spare height, so a short profile keeps its sections at the top instead of spread
  // apart.
  sections->addStretch(1);
  // Set after the body has its layout and contents, as QScrollArea requires; the scroll area owns
  // the body from here on.
  scroll_->setWidget(body);
  // The header and the button have fixed heights, so the stretch hands this area the space the
  // header frees.
  page->addWidget(scroll_, 1);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { collapseHeader(); });

  // Outside the scroll area, so the booking button stays in view at any scroll position.
  auto* footer = new QWidget(profilePage_);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(16, 8, 16, 16);
  auto* book = new QPushButton(profile_text::book.pick(arabic_), footer);
  book->setObjectName(u"doctorProfileBook"_s);
  book->setCursor(Qt::PointingHandCursor);
  book->setFixedHeight(52);
  book->setFont(interfaceFont(16, QFont::Bold));
  book->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      " border-radius: 12px; }"_s.arg(styleSheetColor(kProfileBlue)));
  connect(book, &QPushButton::clicked, this, [this] { router_.push(u"/patient/book"_s); });
  footerRow->addWidget(book);
  page->addWidget(footer);
  pages_->addWidget(profilePage_);
}

// Derives everything from the current scroll value and keeps no state of its own, so it can be
// called at any time and as often as needed.
void PublicDoctorProfileScreen::collapseHeader() {
  // Both are null until the profile is built, and resize events can arrive while the progress page
  // is still up.
  if (!header_ || !scroll_) return;
  const int scrolled = scroll_->verticalScrollBar()->value();
  // Scrolled by 0 the header is 250 px, by 100 it is 150 px, and from 194 on it stays at 56 px.
  const int height = std::max(kProfileBarHeight, kProfileHeaderHeight - scrolled);
  header_->setFixedHeight(height);
  // Collapsed, the bar keeps only its back button.
  const bool full = height >= kProfileHeaderHeight - 40;
  // The parts show down to a height of 210 px: scrolled by 40 they are visible, by 41 they are
  // hidden. Hidden widgets take no room in the layout, which leaves the small bar to the back
  // button.
  for (const QString& name :
       {u"doctorProfilePicture"_s, u"doctorProfileName"_s, u"doctorProfileSpecialty"_s}) {
    if (QWidget* part = header_->findChild<QWidget*>(name)) part->setVisible(full);
  }
}

// The header is worked out again for the new size, since a resize can change how far the page
// scrolls.
void PublicDoctorProfileScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  collapseHeader();
}

}  // namespace hc
