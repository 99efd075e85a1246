// Renders a sample page of themed elements for two editions, both themes and
// both languages into <build>/test-output/theme/ for people to look at.

#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/ui/offline_saved_banner.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/language_switch.h"
#include "support/await.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {
namespace {

// The parent owns the returned label, so callers can hand it straight to a layout and forget it.
QLabel* styledLabel(const QString& text, TextRole role, ColorRole color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, role, color);
  return label;
}

// The page: app bar, offline banner, a card of text styles, fields and buttons.
class SamplePage : public QWidget {
 public:
  // Colours, icons and texts are chosen once, while the page is built. The edition, brightness and
  // application language must therefore be set before construction; a later change would leave the
  // icons and chips here with the old colours.
  explicit SamplePage(bool arabic) {
    const Theme& theme = currentTheme();
    auto pick = [arabic](const char16_t* ar, const char16_t* en) {
      return QString::fromUtf16(arabic ? ar : en);
    };
    auto* column = new QVBoxLayout(this);
    // No margins or spacing at page level, so the bar, the banner and the scrolling body touch the
    // edges and each other. The body brings its own 16 pixel margin, which the background check in
    // the test relies on.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    styleAsAppBar(bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto* title = new QLabel(pick(u"المرضى", u"Patients"), bar);
    styleAsAppBarTitle(title);
    barRow->addWidget(title);
    barRow->addStretch(1);
    auto* refresh = new QToolButton(bar);
    refresh->setIcon(materialIcon(u"refresh", theme.components.appBarActionIcon));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    barRow->addWidget(refresh);
    auto* language = new LanguageSwitch(bar);
    // Without an animation the switch cannot be caught halfway when the page is grabbed.
    language->setAnimationDuration(0);
    language->setTextColor(theme.colors.primary);
    barRow->addWidget(language);
    column->addWidget(bar);

    column->addWidget(new OfflineSavedBanner(this));

    auto* scroll = new QScrollArea(this);
    // The body follows the viewport's width, so a point near its right edge stays visible and is
    // not covered by a scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The test finds the body, the focused field and the save button by object name; renaming one
    // here means changing the lookup there too.
    body->setObjectName(QStringLiteral("pageBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);

    auto* card = new QFrame(body);
    styleAsCard(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->addWidget(styledLabel(pick(u"أحمد محمد علي", u"Ahmed Mohammed Ali"),
                                      TextRole::headlineSmall, ColorRole::onSurface, card));
    cardColumn->addWidget(styledLabel(pick(u"مختبر التحاليل الطبية", u"Medical laboratory"),
                                      TextRole::titleMedium, ColorRole::primary, card));
    // A fixed date keeps the picture the same from one day to the next.
    cardColumn->addWidget(
        styledLabel(formatDate(QDate(2026, 1, 31), kLongDatePattern, arabic ? u"ar" : u"en"),
                    TextRole::bodyMedium, ColorRole::subdued, card));
    cardColumn->addWidget(styledLabel(pick(u"رقم الهاتف مطلوب", u"Phone number is required"),
                                      TextRole::bodySmall, ColorRole::error, card));
    auto* figures = new QLabel(QStringLiteral("LAB-2026-000153   1,250.00"), card);
    figures->setFont(figuresFont(13));
    cardColumn->addWidget(figures);
    bodyColumn->addWidget(card);

    auto* name = new QLineEdit(body);
    name->setPlaceholderText(pick(u"الاسم الكامل المزدوج *", u"Full Name *"));
    bodyColumn->addWidget(name);
    auto* filled = new QLineEdit(pick(u"٧٧٧١٢٣٤٥٦", u"777123456"), body);
    filled->setObjectName(QStringLiteral("focusedField"));
    bodyColumn->addWidget(filled);
    auto* combo = new QComboBox(body);
    combo->addItem(pick(u"تصنيف الدواء الرئيسي", u"Category"));
    bodyColumn->addWidget(combo);

    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(pick(u"حفظ", u"Save"), body);
    save->setObjectName(QStringLiteral("raisedButton"));
    save->setIcon(materialIcon(u"save", theme.colors.onPrimary));
    // Wider than its label, to show where icon and text sit.
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's factor 2 against the closing stretch's 1 gives it about two thirds of the width
    // left over by the other buttons.
    buttons->addWidget(save, 2);
    auto* disabled = new QPushButton(pick(u"إرسال", u"Send"), body);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto* flat = new QPushButton(pick(u"إلغاء", u"Cancel"), body);
    flat->setFlat(true);
    buttons->addWidget(flat);
    buttons->addStretch(1);
    bodyColumn->addLayout(buttons);

    auto* chips = new QHBoxLayout();
    for (ColorRole role : {ColorRole::primaryContainer, ColorRole::secondaryContainer,
                           ColorRole::tertiaryContainer, ColorRole::errorContainer}) {
      auto* chip = new QLabel(body);
      // The chips have no text to give them a size, so it is fixed.
      chip->setFixedSize(72, 28);
      // HexArgb keeps the opacity of translucent roles: the colour 0x0047AB with alpha 26 is
      // written as #1a0047ab, where a plain name would drop the 1a.
      chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                              .arg(theme.colors.get(role).name(QColor::HexArgb)));
      chips->addWidget(chip);
    }
    chips->addStretch(1);
    bodyColumn->addLayout(chips);
    for (int i = 0; i < 6; ++i) {
      bodyColumn->addWidget(styledLabel(
          pick(u"سطر في القائمة", u"A line in the list") + QStringLiteral(" %1").arg(i + 1),
          TextRole::bodyLarge, ColorRole::onSurface, body));
    }
    // The body is handed over after its layout is set, as QScrollArea requires, and belongs to the
    // scroll area from then on.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
  }
};

// Where the label of `button` has ink (its icon or its text), by column, away
// from the rounded ends: the first and last such column and the widest run of
// blank columns between them.
struct LabelInk {
  // Both stay -1 when no column has ink, which callers must check before using the positions.
  int first = -1;
  int last = -1;
  int widestGap = 0;
};

// Grabs the button and compares pixels with its fill colour, sampled in the middle of row 3, above
// the label. The result is in columns of the grabbed image.
LabelInk labelInk(QPushButton* button) {
  const QImage image = button->grab().toImage();
  const QColor background(image.pixel(image.width() / 2, 3));
  const auto inked = [&](int x) {
    // Only the middle half of the height is searched, for example rows 10 to 29 of a 40 pixel
    // button, which leaves out the top and bottom edges.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
      const QColor c(image.pixel(x, y));
      // The three channel differences are added up, and a sum over 120 counts as ink. White on
      // 0x0047AB differs by 255 + 184 + 84 = 523, so faint smoothing at glyph edges is ignored.
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) >
          120) {
        return true;
      }
    }
    return false;
  };
  LabelInk ink;
  int previous = -1;
  // Skipping 16 columns on either side keeps the rounded corners from counting as ink.
  for (int x = 16; x < image.width() - 16; ++x) {
    if (!inked(x)) continue;
    if (ink.first < 0) ink.first = x;
    // Counts the blank columns strictly between two inked ones: 100 followed by 105 gives 4, and
    // neighbours give 0. The blanks before the first ink and after the last are not included.
    if (previous >= 0) ink.widestGap = std::max(ink.widestGap, x - previous - 1);
    previous = ink.last = x;
  }
  return ink;
}

class ThemeScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    testing::resetLocaleNotifier();
    auto owned = std::make_unique<test::FakeConnectivitySource>();
    // The pointer is taken before the move, which leaves `owned` empty; the test uses it later to
    // report connectivity.
    source = owned.get();
    testing::installConnectivitySource(std::move(owned));
    // A fatal failure in SetUp skips the test body, so no picture is made with substitute fonts.
    // TearDown still runs.
    ASSERT_TRUE(loadAppFonts());
    ASSERT_TRUE(loadMaterialIconFont());
  }
  // The edition, theme, locale, session and style sheet are shared by the whole process, so they
  // are put back for the tests that follow.
  void TearDown() override {
    testing::installConnectivitySource(nullptr);
    testing::resetLocaleNotifier();
    SessionManager::resetInstance();
    testing::resetAppTheme();
    testing::resetEditionProfile();
    qApp->setStyleSheet(QString());
  }
  // Not owned here; use it only while the source is installed.
  test::FakeConnectivitySource* source = nullptr;
};

TEST_F(ThemeScreenshotTest, SamplePageInBothThemesAndLanguagesForTwoEditions) {
  for (AppFlavor edition : {AppFlavor::veltaris, AppFlavor::telvaLis}) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
      for (const char* language : {"ar", "en"}) {
        // Edition, brightness and language together make the name unique, so the eight pictures do
        // not overwrite each other.
        const QString name = flavorName(edition) +
                             (brightness == Brightness::dark ? QStringLiteral("_dark_")
                                                             : QStringLiteral("_light_")) +
                             QLatin1String(language);
        SCOPED_TRACE(name.toStdString());
        // The order matters: the edition comes first, the theme is then reset and applied for it,
        // and the language follows. The page comes last because it reads the results in its
        // constructor.
        testing::overrideEditionProfile(edition);
        testing::resetAppTheme();
        AppTheme::instance().setBrightness(brightness);
        applyThemeToApplication(currentTheme());
        // The change finishes asynchronously; isArabicUi() is asked on the next step and must
        // already give the new answer.
        test::await(LocaleNotifier::instance().setLanguage(QLatin1String(language)));

        SamplePage page(isArabicUi());
        page.resize(480, 720);
        page.show();
        // Reporting wifi first makes the second report a real change from online to offline on
        // each round, whatever state the previous round left.
        source->report({QStringLiteral("wifi")});
        source->report({QStringLiteral("none")});
        page.findChild<QLineEdit*>(QStringLiteral("focusedField"))->setFocus();
        // Lets pending layout, focus and connectivity events take effect before the picture is
        // taken.
        QApplication::processEvents();

        const Theme& theme = currentTheme();
        const QImage shot = page.grab().toImage();
        auto* body = page.findChild<QWidget*>(QStringLiteral("pageBody"));
        // Two pixels from the right and four from the top lies within the body's 16 pixel margin,
        // where no child can cover the background. The point is mapped because the picture has the
        // page's coordinates.
        const QPoint bodyCorner = body->mapTo(&page, QPoint(body->width() - 2, 4));
        EXPECT_EQ(QColor(shot.pixel(bodyCorner)), theme.colors.background);
        auto* save = page.findChild<QPushButton*>(QStringLiteral("raisedButton"));
        // Row 3 at half the width is inside the button's border but above its label, so the plain
        // fill colour is expected.
        const QPoint saveEdge = save->mapTo(&page, QPoint(save->width() / 2, 3));
        EXPECT_EQ(QColor(shot.pixel(saveEdge)), theme.colors.primary);
        // Icon and text sit together in the middle of the button, in either
        // direction: no wide blank between them, the pair centred.
        const LabelInk ink = labelInk(save);
        // Must be fatal: with no ink the widest gap would be 0, and the next check would pass on
        // an empty button.
        ASSERT_GE(ink.first, 0);
        EXPECT_LE(ink.widestGap, 8) << ink.first << ".." << ink.last;
        // Compares the middle of the ink with the middle of the button. Ink from 80 to 158 in a
        // button 240 wide gives 119 against 120, which is within the 4 allowed.
        EXPECT_NEAR((ink.first + ink.last) / 2.0, save->width() / 2.0, 4.0);
        EXPECT_EQ(page.layoutDirection(), isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
        // The checks on colour, gap, centring and direction are not fatal, so a picture is still
        // saved for inspection when one of them fails.
        test::saveScreenshot(page, QStringLiteral("theme"), name);
      }
    }
  }
}

}  // namespace
}  // namespace hc
