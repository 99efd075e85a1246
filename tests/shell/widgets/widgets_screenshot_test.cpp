// Renders the shared screen elements, a sheet with the message bar and both
// dial-code pickers, in Arabic and English, into
// <build>/test-output/widgets/ for people to look at.

#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/date_time_pickers.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "shell/widgets/ui/edition_logo.h"
#include "shell/widgets/ui/icon_label_badge.h"
#include "shell/widgets/ui/insurance_card.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/patient_search_field.h"
#include "shell/widgets/ui/round_icon_action.h"
#include "shell/widgets/ui/screen_painters.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "shell/widgets/ui/skeleton_list_loader.h"

#include "core/bilingual.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/fake_clock.h"
#include "support/fake_patient_search_source.h"
#include "support/test_output.h"
#include "widget_test_fixture.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A canvas that runs one of the painters.
class Canvas : public QWidget {
 public:
  Canvas(std::function<void(QPainter&, const QSizeF&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {
    // A bare QWidget has no size hint, so without a fixed size the layout could squeeze the canvas
    // to nothing.
    setFixedSize(150, 96);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The white ground comes first, so that the painter's strokes lie on the same colour in the
    // light and the dark run.
    painter.fillRect(rect(), Qt::white);
    paint_(painter, size());
  }

 private:
  std::function<void(QPainter&, const QSizeF&)> paint_;
};

QLabel* label(const QString& text, TextRole role, QWidget* parent,
              ColorRole color = ColorRole::onSurface) {
  auto* l = new QLabel(text, parent);
  applyTextStyle(l, role, color);
  return l;
}

// Builds a card with a title over a subtitle. The content starts without a parent and is handed to
// the card; a null parent is passed where the list places the card itself.
AppCard* cardRow(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->addWidget(label(title, TextRole::titleMedium, content));
  column->addWidget(label(subtitle, TextRole::bodySmall, content, ColorRole::subdued));
  auto* card = new AppCard(content, parent);
  // Without an animation the hover state jumps to its end, which is why the test can expect a
  // hover progress of exactly 1.0 right after the enter event.
  card->setAnimationDuration(0);
  return card;
}

// Types `text` as key presses (QTest::keyClicks takes only ASCII).
void typeText(QWidget* widget, const QString& text) {
  // The loop goes by UTF-16 unit, so a character outside the basic plane would arrive as two
  // halves. The Arabic and Latin letters typed here take one unit each. The key code is 0: the
  // text of the event carries the letter.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

Json samplePatient(const char* name, const char* phone, const char* gender, int age,
                   const char* id) {
  return Json{{"full_name", name},
              {"phone", phone},
              {"gender_display", gender},
              {"age", age},
              {"patient_id", id}};
}

// Adds a theme, a fake clock and a fake patient source to the widget set-up. The base set-up runs
// first and the base tear-down last, so the theme is applied and undone while the fonts and
// language state are in place.
class WidgetsScreenshotTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    useTheme(Brightness::light);
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  // Both members are read while the fixture is constructed, before SetUp() applies the theme. Read
  // after useTheme(), they would hold the themed values and restore nothing.
  QFont savedFont = QApplication::font();
  void TearDown() override {
    // Queries that a test left open are ended first, before the theme and the session state are
    // reset.
    source->failAllPending();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WidgetTest::TearDown();
  }

  static void useTheme(Brightness brightness) {
    // The brightness has to be set before currentTheme() is read in the next line, or the
    // application would get the colours of the previous run.
    AppTheme::instance().setBrightness(brightness);
    applyThemeToApplication(currentTheme());
  }

  // scopedClock is built from this clock, and members are constructed in the order of their
  // declaration, so the clock has to stay above it.
  test::FakeClock clock;
  test::ScopedAppClock scopedClock{clock};
  // Shared between the fixture and the search fields: the test answers through the same object
  // that the fields query.
  std::shared_ptr<test::FakePatientSearchSource> source =
      std::make_shared<test::FakePatientSearchSource>();
};

// Each run builds a whole page, brings it into a state worth seeing (hover, suggestions, a
// selection, a message), checks that state and saves one picture. Dark is rendered in English
// only.
TEST_F(WidgetsScreenshotTest, ElementsInBothLanguagesAndThemes) {
  const struct {
    const char* language;
    Brightness brightness;
  } runs[] = {{"ar", Brightness::light}, {"en", Brightness::light}, {"en", Brightness::dark}};
  for (const auto& run : runs) {
    // Theme and language come before any widget is built, because pick() and the strip's primary
    // colour are evaluated once, during construction.
    useTheme(run.brightness);
    setLanguage(run.language);
    const bool ar = isArabicUi();
    auto pick = [ar](const char16_t* arText, const char16_t* enText) {
      return QString::fromUtf16(ar ? arText : enText);
    };
    // Gives elements_ar_light, elements_en_light and elements_en_dark, so no run overwrites the
    // picture of another.
    const QString name = u"elements_%1_%2"_s.arg(
        QLatin1String(run.language), run.brightness == Brightness::dark ? u"dark"_s : u"light"_s);
    SCOPED_TRACE(name.toStdString());

    // The page lives on the stack and owns the widgets placed on it, so each run starts from an
    // empty page.
    QWidget page;
    page.setObjectName(u"page"_s);
    page.resize(900, 980);
    auto* columns = new QHBoxLayout(&page);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(24);

    // Start column: logos, cards, search fields, painters.
    auto* left = new QVBoxLayout();
    left->setSpacing(14);
    auto* logos = new QHBoxLayout();
    logos->setSpacing(12);
    auto* logoStrip = new QWidget(&page);
    // A plain child widget does not fill its own background. With this flag it paints the
    // palette's Window colour, which is set to the primary colour just below.
    logoStrip->setAutoFillBackground(true);
    QPalette strip = logoStrip->palette();
    strip.setColor(QPalette::Window, currentTheme().colors.primary);
    logoStrip->setPalette(strip);
    logoStrip->setLayout(logos);
    logos->setContentsMargins(12, 12, 12, 12);
    for (double size : {34.0, 44.0, 72.0}) logos->addWidget(new EditionLogo(size, logoStrip));
    auto* fallback = new EditionLogo(72, logoStrip, u":/missing.png"_s);
    fallback->setBackgroundColor(Qt::white);
    logos->addWidget(fallback);
    logos->addStretch();
    left->addWidget(logoStrip);

    auto* cards = new QHBoxLayout();
    cards->setSpacing(16);
    auto* resting = cardRow(pick(u"جناح الباطنة", u"Internal Medicine Ward"),
                            pick(u"١٢ سريراً متاحاً", u"12 beds free"), &page);
    auto* hovered = cardRow(pick(u"المختبر المركزي", u"Central Laboratory"),
                            pick(u"تحت المؤشر", u"Under the pointer"), &page);
    // Of the two cards only this one can be tapped. The handler is empty since the test hovers
    // over the card and never clicks it.
    hovered->setOnTap([] {});
    cards->addWidget(resting);
    cards->addWidget(hovered);
    left->addSpacing(8);
    left->addLayout(cards);
    left->addSpacing(8);

    auto* search = new DebouncedSearchField(pick(u"ابحث عن مريض...", u"Search patients..."),
                                            std::nullopt, &page, clock);
    search->setText(pick(u"أحمد", u"Ahmed"));
    left->addWidget(search);

    // Both patient fields share one source and one clock, so their queries land in one list and a
    // single step of the clock moves both on.
    auto* patient = new PatientSearchField({}, {}, &page, source, &clock);
    left->addWidget(patient);
    auto* chosen = new PatientSearchField({}, {}, &page, source, &clock);
    left->addWidget(chosen);

    auto* canvases = new QHBoxLayout();
    // The painter object is made anew at each paint event, so the canvas keeps no drawing state
    // between paints.
    canvases->addWidget(new Canvas(
        [](QPainter& p, const QSizeF& s) { GridBackgroundPainter().paint(p, s); }, &page));
    canvases->addWidget(new Canvas(
        [](QPainter& p, const QSizeF& s) { DotGridPainter(QColor(0x1E, 0x29, 0x3B)).paint(p, s); },
        &page));
    canvases->addWidget(new Canvas(
        [](QPainter& p, const QSizeF& s) {
          // The std::nullopt parts the four points before it from the two after it, as a lifted
          // pen would.
          SignaturePadPainter({QPointF(12, 60), QPointF(30, 30), QPointF(48, 62), QPointF(66, 28),
                               std::nullopt, QPointF(84, 50), QPointF(130, 46)})
              .paint(p, s);
        },
        &page));
    canvases->addStretch();
    left->addLayout(canvases);
    left->addStretch();
    // The stretch factors share the width 3 to 2. Of the 900 pixels, 32 go to the margins and 24
    // to the gap, which leaves 844: about 506 for this column and 338 for the other, as far as the
    // widgets' size limits allow.
    columns->addLayout(left, 3);

    // End column: the list and the skeleton loader.
    auto* right = new QVBoxLayout();
    right->addWidget(label(pick(u"قائمة", u"List"), TextRole::titleSmall, &page));
    auto* list = new SeparatedListView(&page);
    // The picture is taken soon after the page appears, so an entry animation could be caught
    // halfway.
    list->setEntryAnimationEnabled(false);
    // Rows count from 0 and their titles from 1. The lambda holds pick by reference, which works
    // because pick is declared before the page and so outlives the list on it.
    list->setItems(4, [&pick](int i) {
      return cardRow(pick(u"مريض رقم %1", u"Patient %1").arg(i + 1),
                     pick(u"زيارة اليوم", u"Visit today"), nullptr);
    });
    right->addWidget(list, 3);
    right->addWidget(label(pick(u"جارٍ التحميل", u"Loading"), TextRole::titleSmall, &page));
    auto* loader = new SkeletonListLoader(3, &page);
    // A stopped animation at a fixed phase makes the loader look the same in every picture.
    loader->setAnimated(false);
    loader->setPhase(0.45);
    right->addWidget(loader, 2);
    columns->addLayout(right, 2);

    // The wait inside uses ASSERT_TRUE, which on failure leaves only that helper. The test is
    // marked as failed but goes on from here.
    showActive(page);
    // The pointer over one card; suggestions under one patient field and a
    // selection in the other.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The event is delivered straight to the card, so the result does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(hovered, &enter);
    // The source lives through all three runs and keeps the queries of earlier ones. The replies
    // below therefore count from the present end of the list, not from 0.
    const std::size_t first = source->queries.size();
    typeText(patient->lineEdit(), pick(u"أح", u"Ah"));
    typeText(chosen->lineEdit(), pick(u"سا", u"Sa"));
    // Moves the fake time past the typing delay instead of waiting. Each field got two key presses
    // but is expected to send one query; the patient field was typed in first, so its query is
    // number first and the other's is first + 1.
    clock.advance(300ms);
    source->reply(
        first,
        Json{{"data", Json::array({samplePatient(ar ? "أحمد علي" : "Ahmed Ali", "777123456",
                                                 ar ? "ذكر" : "Male", 34, "PT-2026-000153"),
                                   samplePatient(ar ? "أحلام سعيد" : "Ahlam Saeed", "733987654",
                                                 ar ? "أنثى" : "Female", 27, "PT-2026-000154")})}});
    // The two replies differ in shape on purpose of coverage: above, data is the array of patients
    // itself; here it is an object with the array under results. Both have to produce suggestions.
    source->reply(first + 1,
                  Json{{"data",
                        {{"results", Json::array({samplePatient(ar ? "سارة عمر" : "Sara Omar",
                                                                "771000222", ar ? "أنثى" : "Female",
                                                                41, "PT-2025-009911")})}}}});
    QListWidget* suggestions = chosen->suggestionList();
    // An item view takes mouse events on its viewport, and visualItemRect() is in viewport
    // coordinates too. The click picks the one suggestion, after which the confirmation strip has
    // to be visible.
    QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                      suggestions->visualItemRect(suggestions->item(0)).center());
    showSuccessMessage(&page,
                       pick(u"تم نسخ الرابط إلى الحافظة!", u"Portal link copied to clipboard!"),
                       kCopiedConfirmationDuration);
    // Lets posted layout and paint work run before the state is checked and the picture taken.
    QApplication::processEvents();

    EXPECT_EQ(page.layoutDirection(), ar ? Qt::RightToLeft : Qt::LeftToRight);
    // Nothing was chosen in this field, so both patients of the first reply are still on offer.
    EXPECT_EQ(patient->suggestions().size(), 2u);
    EXPECT_TRUE(chosen->confirmationStrip()->isVisible());
    EXPECT_EQ(hovered->hoverProgress(), 1.0);
    // Arabic reads from the right: the start column sits on the right.
    const int searchX = search->mapTo(&page, search->rect().center()).x();
    // One comparison covers both directions. With a width of 900 the field's centre has to lie
    // beyond 450 in Arabic, and must not in English.
    EXPECT_EQ(searchX > page.width() / 2, ar);
    // The checks above are EXPECTs, which do not end the test, so the picture is written even when
    // one fails and can help to find out why.
    const QString path = test::saveScreenshot(page, u"widgets"_s, name);
    EXPECT_TRUE(QFile::exists(path));
  }
}

// Gives five pictures per language: no, the picker in two variants and a form sheet, each in a
// window of its own so that no sheet or message carries over.
TEST_F(WidgetsScreenshotTest, SheetsWithTheMessageBarAndBothPickers) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool ar = isArabicUi();
    for (DialCodeVariant variant : {DialCodeVariant::full, DialCodeVariant::short_}) {
      const QString name = u"dial_code_picker_%1_%2"_s.arg(
          variant == DialCodeVariant::full ? u"full"_s : u"short"_s, QLatin1String(language));
      SCOPED_TRACE(name.toStdString());
      QWidget window;
      window.resize(560, 760);
      auto* column = new QVBoxLayout(&window);
      column->addWidget(
          label(ar ? u"إنشاء حساب"_s : u"Create account"_s, TextRole::headlineSmall, &window));
      column->addWidget(new QLineEdit(u"777123456"_s, &window));
      column->addStretch();
      showActive(window);
      // open() returns the sheet; the picker itself is reached as the sheet's content.
      BottomSheet* sheet = DialCodePicker::open(&window, variant, [](const DialCountry&) {});
      auto* picker = qobject_cast<DialCodePicker*>(sheet->content());
      // Plain keyClicks() is enough here since +96 is ASCII. The short variant is shown filtered
      // and the full one unfiltered, hence the different counts below: 5 and 12.
      if (variant == DialCodeVariant::short_) QTest::keyClicks(picker->searchField(), u"+96"_s);
      QApplication::processEvents();
      EXPECT_EQ(picker->list()->count(), variant == DialCodeVariant::full ? 12 : 5);
      test::saveScreenshot(window, u"widgets"_s, name);
      // Dismissed while its window still exists; the window goes at the end of this pass.
      sheet->dismiss();
    }

    // A form in a sheet, with an error in the message bar above it.
    QWidget window;
    window.resize(560, 760);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(
        label(ar ? u"الاستقبال"_s : u"Front desk"_s, TextRole::headlineSmall, &window));
    column->addStretch();
    showActive(window);
    // Built without a parent, then handed to the sheet, which shows it as its content.
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(20, 20, 20, 20);
    formColumn->setSpacing(12);
    formColumn->addWidget(
        label(ar ? u"استعادة كلمة المرور والحساب"_s : u"Account & Password Recovery"_s,
              TextRole::titleLarge, form));
    auto* field = new QLineEdit(form);
    field->setPlaceholderText(ar ? u"رقم الهاتف المسجل / اسم المستخدم"_s
                                 : u"Registered Phone / Username"_s);
    formColumn->addWidget(field);
    formColumn->addWidget(new QPushButton(ar ? u"إرسال"_s : u"Send"_s, form));
    BottomSheet* sheet = BottomSheet::open(&window, form);
    // The message goes to the window, not to the sheet, and comes after the sheet has opened, so
    // the picture shows how the two are stacked.
    showErrorMessage(&window, ar ? u"رقم الهاتف مطلوب."_s : u"Phone number is required."_s);
    QApplication::processEvents();
    // Nothing here sets the focus: opening the sheet has to move it to the form's field, and the
    // message must not take it away. The window was made active first, as focusWidget() gives null
    // without an active window.
    EXPECT_EQ(QApplication::focusWidget(), field);
    test::saveScreenshot(window, u"widgets"_s,
                         u"sheet_with_message_%1"_s.arg(QLatin1String(language)));
    sheet->dismiss();
  }
}

TEST_F(WidgetsScreenshotTest, RoundIconActionsAndIconLabelBadges) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool ar = isArabicUi();
    QWidget page;
    page.resize(420, 190);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    // The stretch of 1 gives the name all the spare width, which pushes the three buttons to the
    // end of the row.
    actions->addWidget(label(ar ? u"سارة عمر"_s : u"Sara Omar"_s, TextRole::titleLarge, &page), 1);
    actions->addWidget(new RoundIconAction(u"call"_s, QColor(0x16, 0xC6, 0x0C), {}, &page));
    actions->addWidget(new RoundIconAction(u"chat"_s, QColor(0x00, 0x88, 0xFE), {}, &page));
    actions->addWidget(new RoundIconAction(u"vpn_key"_s, QColor(0x93, 0x33, 0xEA), {}, &page));
    column->addLayout(actions);
    // The two badges differ in their number, 3 here and 0 in the next, so the picture shows the
    // badge with and without something to count.
    column->addWidget(new IconLabelBadge(ar ? u"تقارير المختبر"_s : u"Laboratory Reports"_s,
                                         u"biotech"_s, QColor(0x00, 0x88, 0xFE), 3, &page));
    column->addWidget(new IconLabelBadge(ar ? u"تقارير الأشعة"_s : u"Radiology Reports"_s,
                                         u"medical_services"_s, QColor(0x93, 0x33, 0xEA), 0,
                                         &page));
    column->addStretch();
    showActive(page);
    const QString path =
        test::saveScreenshot(page, u"widgets"_s, u"icon_actions_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFile::exists(path));
  }
}

TEST_F(WidgetsScreenshotTest, InsuranceCards) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    QWidget page;
    page.resize(420, 300);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // One date lies far ahead and the other long past, so the pair keeps its meaning as the years
    // go by. The second record also lacks the policy number and the coverage, which shows the card
    // with missing fields.
    column->addWidget(new InsuranceCard(Json{{"company_name", "Al-Amal Insurance"},
                                             {"policy_number", "POL-2026-0042"},
                                             {"coverage_percentage", 80},
                                             {"expiry_date", "2099-12-31"}},
                                        &page));
    column->addWidget(new InsuranceCard(
        Json{{"company_name", "Saba Mutual"}, {"expiry_date", "2020-01-31"}}, &page));
    column->addStretch();
    showActive(page);
    const QString path = test::saveScreenshot(page, u"widgets"_s,
                                              u"insurance_cards_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFile::exists(path));
  }
}

TEST_F(WidgetsScreenshotTest, DateAndTimePickers) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    {
      // This window has a block of its own, so that it is gone before the next picker's window is
      // made active.
      QWidget window;
      window.resize(560, 640);
      showActive(window);
      auto* panel = new DateRangePickerPanel(
          {{QDate(2026, 1, 4), QDate(2026, 1, 15)}, QDate(2020, 1, 1), QDate(2027, 1, 15)});
      CentredDialog* dialog = CentredDialog::open(&window, panel);
      QApplication::processEvents();
      // The test sets no direction on the panel; it has to follow the language chosen above.
      EXPECT_EQ(panel->layoutDirection(), isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
      test::saveScreenshot(window, u"widgets"_s,
                           u"date_range_picker_%1"_s.arg(QLatin1String(language)));
      dialog->dismiss();
    }
    // Gives date_picker and time_picker, each with the language at the end of the name.
    for (const bool date : {true, false}) {
      const QString name =
          u"%1_picker_%2"_s.arg(date ? u"date"_s : u"time"_s, QLatin1String(language));
      SCOPED_TRACE(name.toStdString());
      QWidget window;
      window.resize(560, 620);
      auto* column = new QVBoxLayout(&window);
      column->addWidget(label(isArabicUi() ? u"حجز موعد"_s : u"Book a visit"_s,
                              TextRole::headlineSmall, &window));
      column->addStretch();
      showActive(window);
      // The two panels are different classes, so the conditional needs the cast on one side to
      // find a common type; the other side then converts by itself. In the date case the first
      // date lies between the other two.
      QWidget* panel = date ? static_cast<QWidget*>(new DatePickerPanel(
                                  {QDate(2026, 1, 15), QDate(2026, 1, 3), QDate(2026, 2, 20)}))
                            : new TimePickerPanel(QTime(14, 30));
      CentredDialog* dialog = CentredDialog::open(&window, panel);
      QApplication::processEvents();
      EXPECT_EQ(panel->layoutDirection(), isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
      test::saveScreenshot(window, u"widgets"_s, name);
      dialog->dismiss();
    }
  }
}

}  // namespace
}  // namespace hc
