/*
 * Shows one catalogue entry as a scrolling page under a bar in the colour of its kind. The
 * constructor builds the bar, a spinner page and a not-found page, then starts load(), which
 * either switches to the not-found page or lets showEntry() build the entry from the JSON and add
 * it as a third page. For a medication, a pharmacy or supplier account also gets a floating
 * button, which hands the work to the partner workspace's notifier. Both the load and the shelf
 * request can outlast the screen, so they check a QPointer before touching it again.
 */
#include "features/public/ui/catalog_item_detail_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/clock.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/public/data/catalog_item_detail.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Besides marking two of the kinds, this blue is fixed for the review badge, the icons and labels
// of the specifics and the pharmacy button, whatever the kind of the entry.
const QColor kDetailBlue{0x00, 0x88, 0xFE};
const QColor kDetailRed{0xD6, 0x3B, 0x3B};
const QColor kDetailGreen{0x16, 0xC6, 0x0C};
const QColor kDetailAmber{0xF5, 0x9E, 0x0B};
const QColor kDetailGrey{0x9E, 0x9E, 0x9E};
const QColor kClaimButtonOrange{0xF5, 0x7C, 0x00};
const QColor kClaimNoteOrange{0xEF, 0x6C, 0x00};

// One plain string and not a Bilingual, so it reads the same in both languages.
const QString kNotFound = u"Data not found in local or remote catalog."_s;
const Bilingual kReviewed{u"مراجعة طبية متخصصة"_s, u"Medically Reviewed"_s};
const Bilingual kReviewedBy{u"تم التحقق من هذه المعلومات بواسطة الفريق الطبي."_s,
                            u"Verified by Quenor clinical staff."_s};
const Bilingual kSpecifics{u"التفاصيل السريرية"_s, u"Clinical Specifics"_s};
const Bilingual kGuide{u"الدليل الشامل"_s, u"Comprehensive Guide"_s};
const Bilingual kRelated{u"الارتباطات السريرية"_s, u"Related Clinical Elements"_s};
const Bilingual kAddToMyShelf{u"إضافة لرف صيدليتي"_s, u"Add to My Shelf"_s};
const Bilingual kClaim{u"طلب ملكية وتوريد"_s, u"Claim Product"_s};
const Bilingual kShelved{u"تمت الإضافة إلى الرف الرقمي الخاص بك!"_s,
                         u"Added to your digital shelf!"_s};
const Bilingual kClaimNote{u"تم إرسال طلب الملكية للمراجعة وسيظهر في لوحة التحكم."_s,
                           u"Claim request submitted for audit. Check your dashboard."_s};

// icon points at a string literal, which lives as long as the program, so a KindLook can be copied
// and returned freely.
struct KindLook {
  QColor colour;
  const char16_t* icon;
};

// The six kinds with a page of their own; any other takes blue and "info".
std::optional<KindLook> knownKindLook(const QString& kind) {
  if (kind == u"medication"_s) return KindLook{kDetailBlue, u"medication"};
  if (kind == u"diagnosis"_s) return KindLook{kDetailRed, u"coronavirus"};
  if (kind == u"procedure"_s) return KindLook{kDetailGreen, u"healing"};
  if (kind == u"lab"_s) return KindLook{kDetailBlue, u"science"};
  if (kind == u"radiology"_s) return KindLook{kDetailAmber, u"document_scanner"};
  if (kind == u"instrument"_s) return KindLook{kDetailGreen, u"construction"};
  return std::nullopt;
}

// Gives the page a look in every case. Callers that must tell an unknown kind apart, as the
// related chips do, ask knownKindLook instead.
KindLook kindLook(const QString& kind) {
  return knownKindLook(kind).value_or(KindLook{kDetailBlue, u"info"});
}

// Works on its own copy and replaces the alpha instead of multiplying it: 0.6 gives 60 % whatever
// the colour had before. alpha runs from 0 to 1.
QColor tinted(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// The header: a diagonal gradient from the kind's colour to the same at 60 %.
class DetailHeader : public QWidget {
 public:
  DetailHeader(QColor colour, QWidget* parent) : QWidget(parent), colour_(std::move(colour)) {}

 protected:
  // The gradient is made anew from rect() at each paint, so it still runs from corner to corner
  // after a resize. Its end is translucent and lets the background behind the header show through.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colour_);
    gradient.setColorAt(1, tinted(colour_, 0.6));
    painter.fillRect(rect(), gradient);
  }

 private:
  QColor colour_;
};

// colour.name() has the form #rrggbb, so any alpha in the colour is lost here.
QLabel* sectionHeading(const QString& text, const QColor& colour, QWidget* parent) {
  auto* heading = new QLabel(text, parent);
  heading->setFont(interfaceFont(18, QFont::Bold));
  heading->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
  return heading;
}

// The selector names this one frame. QLabel is a QFrame too, so a rule for QFrame alone would also
// draw the border and round corners around the labels inside the card. objectName must therefore
// be usable as a style sheet id.
QFrame* whiteCard(const QString& objectName, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(objectName);
  card->setStyleSheet(
      u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }"_s.arg(
          objectName, currentTheme().colors.surface.name(),
          currentTheme().colors.faintOutline.name()));
  return card;
}

// Headings bold (level 2 in the kind's colour) and quotes on a 5 % tint of
// it, over the Markdown the document was given.
void styleGuide(QTextDocument& document, const QColor& colour) {
  // Changes formats but adds and removes no blocks, so stepping with next() stays valid. A heading
  // inside a quote gets both treatments.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    const QTextBlockFormat format = block.blockFormat();
    if (format.headingLevel() > 0) {
      cursor.select(QTextCursor::BlockUnderCursor);
      // Starts empty, so the merge touches weight and perhaps colour and leaves the size that the
      // Markdown import gave the heading.
      QTextCharFormat heading;
      heading.setFontWeight(QFont::Bold);
      if (format.headingLevel() == 2) heading.setForeground(colour);
      cursor.mergeCharFormat(heading);
    }
    if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
      // setBlockFormat replaces the whole format, so the copy carries over the quote level and
      // whatever else the block already had.
      QTextBlockFormat quote = format;
      quote.setBackground(tinted(colour, 0.05));
      quote.setLeftMargin(12);
      quote.setRightMargin(12);
      cursor.setBlockFormat(quote);
    }
  }
}

}  // namespace

// The order in which pages are added matters: the spinner is index 0 and shows at first, the
// not-found label is index 1, which load() selects by number. router is kept as a reference and
// must outlive the screen.
CatalogItemDetailScreen::CatalogItemDetailScreen(Router& router, QString kind, long long id,
                                                 QWidget* parent)
    : QWidget(parent), router_(router), kind_(std::move(kind)), id_(id) {
  setObjectName(u"catalogItemDetailScreen"_s);
  const KindLook look = kindLook(kind_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ColouredAppBar top = makeColouredAppBar(u"catalogDetailBar"_s, look.colour, this);
  QToolButton* back = makeAppBarButton(u"backButton"_s, 22, top.bar);
  // Back points towards the leading edge, which is on the right in a right-to-left layout, hence
  // the forward arrow there. The direction is read once, when the screen is built.
  back->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  connect(back, &QToolButton::clicked, this, [this] { router_.pop(); });
  top.row->addWidget(back);
  top.row->addStretch(1);
  column->addWidget(top.bar);

  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new ProgressSpinner(look.colour, 36, loading), 0, Qt::AlignCenter);
  loadingColumn->addStretch(1);
  pages_->addWidget(loading);
  auto* notFound = new QLabel(kNotFound, pages_);
  notFound->setObjectName(u"catalogDetailNotFound"_s);
  notFound->setAlignment(Qt::AlignCenter);
  notFound->setWordWrap(true);
  notFound->setFont(interfaceFont(16, QFont::Bold));
  pages_->addWidget(notFound);
  column->addWidget(pages_, 1);

  // Comes last because the coroutine starts running at once: should the entry be there without a
  // wait, load() already needs pages_ with both its pages.
  fireAndForget(load());
}

// loading_ is tested first, since item_ is empty during the load as well as after a failed lookup.
QString CatalogItemDetailScreen::shownPage() const {
  if (loading_) return u"loading"_s;
  return item_ ? u"entry"_s : u"notFound"_s;
}

// kind_ and id_ name the entry to fetch. An empty result selects the not-found page; otherwise
// item_ holds the JSON before showEntry() reads it.
QCoro::Task<> CatalogItemDetailScreen::load() {
  QPointer<CatalogItemDetailScreen> self(this);
  std::optional<Json> item = co_await loadCatalogItemDetail(kind_, id_);
  // Leaving the screen during the load destroys it, and all the lines below use its members.
  if (!self) co_return;
  loading_ = false;
  item_ = std::move(item);
  if (!item_) {
    pages_->setCurrentIndex(1);
    co_return;
  }
  showEntry();
}

// The button is built after the page and as a child of the screen, not of pages_, so it floats
// over the entry and does not scroll with it.
void CatalogItemDetailScreen::showEntry() {
  entryPage_ = buildEntry(*item_);
  pages_->addWidget(entryPage_);
  pages_->setCurrentWidget(entryPage_);
  if (kind_ == u"medication"_s) buildRoleButton();
}

// Builds the page from top to bottom: header, review card, specifics, guide, related chips. The
// last two appear only when the item has content for them. Language and theme are read once at the
// top and hold for the whole page.
QWidget* CatalogItemDetailScreen::buildEntry(const Json& item) {
  const bool arabic = appLocalizations().isArabic();
  const KindLook look = kindLook(kind_);
  const ThemeColors& colors = currentTheme().colors;

  auto* scroll = new QScrollArea(pages_);
  scroll->setObjectName(u"catalogDetailScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  // The 96 pixels at the bottom let the last row scroll clear of the floating button, which is 52
  // high.
  column->setContentsMargins(0, 0, 0, 96);
  column->setSpacing(16);

  auto* header = new DetailHeader(look.colour, body);
  header->setObjectName(u"catalogDetailHeader"_s);
  header->setFixedHeight(250);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(24, 16, 24, 16);
  headerColumn->setSpacing(10);
  headerColumn->addStretch(1);
  auto* badge = new QLabel(header);
  // A corner radius of half the side makes a circle: 40 for this 80 pixel square, 22 for the 44
  // pixel badge of the review card.
  badge->setFixedSize(80, 80);
  badge->setAlignment(Qt::AlignCenter);
  badge->setPixmap(materialIconPixmap(look.icon, Qt::white, 40, devicePixelRatioF()));
  badge->setStyleSheet(u"background: rgba(255,255,255,0.2); border-radius: 40px;"_s);
  headerColumn->addWidget(badge, 0, Qt::AlignCenter);
  auto* title = new QLabel(catalogItemTitle(item, arabic), header);
  title->setObjectName(u"catalogDetailTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  title->setFont(interfaceFont(24, QFont::Bold));
  title->setStyleSheet(u"color: white;"_s);
  headerColumn->addWidget(title);
  if (const std::optional<QString> category = catalogItemCategory(item)) {
    auto* chip = new QLabel(*category, header);
    chip->setObjectName(u"catalogDetailCategory"_s);
    chip->setFont(interfaceFont(12, QFont::Bold));
    chip->setStyleSheet(
        u"color: white; background: rgba(0,0,0,0.2); border-radius: 12px; padding: 4px 12px;"_s);
    headerColumn->addWidget(chip, 0, Qt::AlignCenter);
  }
  headerColumn->addStretch(1);
  column->addWidget(header);

  // The side margins sit on this inner column and not on the outer one, so the header spans the
  // full width while the cards are set in by 16.
  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(16, 0, 16, 0);
  inner->setSpacing(16);

  QFrame* review = whiteCard(u"catalogDetailReview"_s, body);
  auto* reviewRow = new QHBoxLayout(review);
  reviewRow->setContentsMargins(16, 16, 16, 16);
  reviewRow->setSpacing(12);
  auto* verified = new QLabel(review);
  verified->setFixedSize(44, 44);
  verified->setAlignment(Qt::AlignCenter);
  verified->setPixmap(materialIconPixmap(u"verified", kDetailBlue, 24, devicePixelRatioF()));
  verified->setStyleSheet(u"background: %1; border: none; border-radius: 22px;"_s.arg(
      styleSheetRgba(kDetailBlue, 0.1)));
  reviewRow->addWidget(verified);
  auto* reviewTexts = new QVBoxLayout;
  auto* reviewTitle = new QLabel(kReviewed.pick(arabic), review);
  reviewTitle->setFont(interfaceFont(15, QFont::Bold));
  reviewTitle->setStyleSheet(u"border: none;"_s);
  auto* reviewLine = new QLabel(kReviewedBy.pick(arabic), review);
  reviewLine->setWordWrap(true);
  // Qt mirrors AlignLeft in a right-to-left layout unless AlignAbsolute is added, so this means
  // the leading edge, not the left one.
  reviewLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  reviewLine->setFont(interfaceFont(12, QFont::Normal));
  reviewLine->setStyleSheet(u"color: %1; border: none;"_s.arg(colors.subdued.name()));
  reviewTexts->addWidget(reviewTitle);
  reviewTexts->addWidget(reviewLine);
  reviewRow->addLayout(reviewTexts, 1);
  inner->addWidget(review);

  QFrame* specifics = whiteCard(u"catalogDetailSpecifics"_s, body);
  auto* specificsColumn = new QVBoxLayout(specifics);
  specificsColumn->setContentsMargins(16, 16, 16, 16);
  specificsColumn->setSpacing(10);
  QLabel* specificsHeading = sectionHeading(kSpecifics.pick(arabic), look.colour, specifics);
  // setStyleSheet replaces the whole sheet, so the colour from sectionHeading is carried over: for
  // a lab "color: #0088fe;" becomes "color: #0088fe; border: none;".
  specificsHeading->setStyleSheet(specificsHeading->styleSheet() + u" border: none;"_s);
  specificsColumn->addWidget(specificsHeading);
  auto* divider = new QFrame(specifics);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: %1; border: none;"_s.arg(colors.faintOutline.name()));
  specificsColumn->addWidget(divider);
  for (const CatalogSpecific& line : catalogSpecifics(kind_, item, arabic)) {
    auto* row = new QWidget(specifics);
    row->setObjectName(u"catalogSpecific"_s);
    row->setStyleSheet(u"border: none;"_s);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(
        materialIconPixmap(line.icon, tinted(kDetailBlue, 0.6), 18, devicePixelRatioF()));
    rowLayout->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(line.label, row);
    label->setObjectName(u"catalogSpecificLabel"_s);
    label->setFont(interfaceFont(13, QFont::Bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(u"color: %1;"_s.arg(kDetailBlue.name()));
    // Stretch 2 here and 3 for the value share the width beside the icon, roughly 40 % to 60 %, so
    // the values of different rows line up.
    rowLayout->addWidget(label, 2);
    auto* value = new QLabel(line.value, row);
    value->setObjectName(u"catalogSpecificValue"_s);
    value->setWordWrap(true);
    value->setFont(interfaceFont(13, QFont::DemiBold));
    // Leading in both directions, whatever script the value is written in.
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rowLayout->addWidget(value, 3);
    specificsColumn->addWidget(row);
  }
  inner->addWidget(specifics);

  // Content that is not a string counts as empty, and a blank text leaves out the heading together
  // with the panel. Trimming serves that test alone; the Markdown reader gets the text with its
  // spaces, which can carry meaning there.
  const Json& content = member(item, "Content");
  const QString guideText =
      content.is_string() ? splitBilingualText(QString::fromStdString(content.get<std::string>()),
                                               arabic ? u"ar" : u"en")
                          : QString();
  if (!guideText.trimmed().isEmpty()) {
    inner->addWidget(sectionHeading(kGuide.pick(arabic), colors.onSurface, body));
    guide_ = new QTextBrowser(body);
    guide_->setObjectName(u"catalogDetailGuide"_s);
    // With links left on, QTextBrowser would load a clicked address as its own document and
    // replace the guide. Turned off, it still emits anchorClicked, which the handler below
    // answers.
    guide_->setOpenLinks(false);
    guide_->setOpenExternalLinks(false);
    guide_->setReadOnly(true);
    guide_->setFont(interfaceFont(14, QFont::Normal));
    guide_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guide_->setStyleSheet(
        u"QTextBrowser { background: white; border: 1px solid %1;"
        " border-radius: 12px; padding: 12px; }"_s.arg(colors.faintOutline.name()));
    QTextDocument* document = guide_->document();
    document->setDefaultFont(interfaceFont(14, QFont::Normal));
    QTextOption option = document->defaultTextOption();
    // Direction and alignment follow the language of the application, not the script of each
    // paragraph.
    option.setTextDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(arabic ? Qt::AlignRight : Qt::AlignLeft);
    document->setDefaultTextOption(option);
    document->setMarkdown(guideText);
    // Has to follow setMarkdown, which replaces the content and its formats; styling done earlier
    // would be lost.
    styleGuide(*document, look.colour);
    guide_->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // A click on a link with another scheme, such as "mailto:", does nothing.
    connect(guide_, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
      // Only web addresses leave the application.
      if (url.scheme() == u"http"_s || url.scheme() == u"https"_s)
        fireAndForget([](QString address) -> QCoro::Task<> {
          // address is a parameter and not a capture because a coroutine keeps its parameters in
          // its own frame, while the lambda object is a temporary that is gone before the wait
          // ends.
          co_await openExternalUrl(std::move(address));
        }(url.toString()));
    });
    // The guide grows with its text; the page scrolls, not the panel.
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, guide_,
            [this](const QSizeF& size) {
              // The 32 covers the padding of 12 and the border of 1 at top and bottom, 26
              // together, with 6 to spare: a document 400.7 high gives 432. Wrapping makes the
              // height depend on the width, so a resize of the page can set it again.
              if (guide_) guide_->setFixedHeight(static_cast<int>(size.height()) + 32);
            });
    inner->addWidget(guide_);
  }

  const Json& links = member(item, "related_links");
  if (links.is_array() && !links.empty()) {
    inner->addWidget(sectionHeading(kRelated.pick(arabic), colors.onSurface, body));
    auto* chips = new QWidget(body);
    chips->setObjectName(u"catalogDetailRelated"_s);
    auto* flow = new FlowLayout(chips, 8);
    for (const Json& link : links) {
      if (!link.is_object()) continue;
      const QString type = textOr(link, "type");
      // A type outside the six known kinds turns grey here, where kindLook would give it the same
      // blue as a medication.
      const QColor colour = knownKindLook(type) ? knownKindLook(type)->colour : kDetailGrey;
      auto* chip = new QPushButton(relatedElementName(link, arabic), chips);
      chip->setObjectName(u"relatedChip"_s);
      chip->setIcon(materialIcon(u"link", colour));
      chip->setCursor(Qt::PointingHandCursor);
      chip->setFont(interfaceFont(13, QFont::DemiBold));
      chip->setStyleSheet(
          u"QPushButton { color: %1; background: %2; border: 1px solid %3;"
          " border-radius: 14px; padding: 6px 12px; }"_s.arg(
              colour.name(), styleSheetRgba(colour, 0.1), styleSheetRgba(colour, 0.3)));
      // Worked out now and captured by value, so a later click does not go back to the JSON.
      const QString route = relatedElementRoute(type, member(link, "id"));
      // Pushed on top of this screen, so going back from the related entry returns here.
      connect(chip, &QPushButton::clicked, this, [this, route] { router_.push(route); });
      flow->addWidget(chip);
    }
    inner->addWidget(chips);
  }
  column->addLayout(inner);
  column->addStretch(1);
  // The scroll area takes ownership of body, whose layout is complete by now.
  scroll->setWidget(body);
  return scroll;
}

// Signed-out visitors have an empty role and leave with the other roles before a button exists, so
// roleButton_ stays unset for them. The role is compared exactly, in capitals, and read once when
// the entry appears.
void CatalogItemDetailScreen::buildRoleButton() {
  const AuthState& auth = authNotifier().state();
  const QString role = auth.user ? auth.user->role : QString();
  const bool pharmacy = role == u"PHARMACY"_s;
  if (!pharmacy && role != u"SUPPLIER"_s) return;
  const bool arabic = appLocalizations().isArabic();
  roleButton_ = new QPushButton(this);
  roleButton_->setObjectName(pharmacy ? u"addToMyShelfButton"_s : u"claimProductButton"_s);
  roleButton_->setText(pharmacy ? kAddToMyShelf.pick(arabic) : kClaim.pick(arabic));
  roleButton_->setIcon(
      materialIcon(pharmacy ? u"add_shopping_cart" : u"bookmark_added", Qt::white));
  roleButton_->setIconSize(QSize(20, 20));
  roleButton_->setFont(interfaceFont(14, QFont::Bold));
  roleButton_->setCursor(Qt::PointingHandCursor);
  const QColor colour = pharmacy ? kDetailBlue : kClaimButtonOrange;
  // The disabled rule halves the colour's opacity, which shows that a request has been sent.
  roleButton_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      " border-radius: 26px; padding: 0 20px; }"
      " QPushButton:disabled { background: %2; }"_s.arg(colour.name(),
                                                        styleSheetRgba(colour, 0.5)));
  connect(roleButton_, &QPushButton::clicked, this,
          [this, pharmacy] { pharmacy ? addToShelf() : claimProduct(); });
  // A child created after its parent is on screen stays hidden until show() is called, and raise()
  // puts it above pages_.
  roleButton_->show();
  roleButton_->raise();
  // Placed last because the size hint depends on the text, icon, font and style set above. A hint
  // 180 wide gives a button of 204 by 52, and the radius of 26 rounds its ends fully.
  placeFloatingButton(roleButton_, QSize(roleButton_->sizeHint().width() + 24, 52));
}

// Resizes also arrive before the entry has loaded and on pages without a button, hence the test.
// The size must match the one in buildRoleButton(), or the button would change shape at the first
// resize.
void CatalogItemDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (roleButton_)
    placeFloatingButton(roleButton_, QSize(roleButton_->sizeHint().width() + 24, 52));
}

void CatalogItemDetailScreen::addToShelf() {
  // Stays disabled until the answer is in, so a second click cannot send the same addition twice.
  roleButton_->setEnabled(false);
  // Watched by the page, the workspace's notifier outlives the addition and
  // its reload of the shelf.
  PartnerPortalNotifier& partners = partnerPortal().watch(this);
  QPointer<CatalogItemDetailScreen> self(this);
  // The id is copied and the screen held through a QPointer, so the coroutine does not depend on
  // this after the wait.
  launch([self, &partners, id = id_]() -> QCoro::Task<> {
    const bool added = co_await partners.addCatalogDrugToShelf(Json(id));
    if (!self) co_return;
    // Enabled again after either outcome, so a refused addition can be tried once more. The
    // success message is the one thing that depends on the result.
    self->roleButton_->setEnabled(true);
    if (added) showSuccessMessage(self, kShelved.pick(appLocalizations().isArabic()));
  });
}

// Unlike addToShelf(), this does not wait for an answer: the note appears as soon as the claim is
// sent, and the button stays disabled because the page is about to close.
void CatalogItemDetailScreen::claimProduct() {
  roleButton_->setEnabled(false);
  // The claim goes on after the page has closed; its outcome lands in the
  // partner workspace.
  fireAndForget(partnerPortal().read().claimCatalogProduct(Json(id_)));
  showMessage(this, {kClaimNote.pick(appLocalizations().isArabic()), kClaimNoteOrange});
  // The second's delay leaves time to read the note before the router goes back.
  appClock().schedule(std::chrono::seconds(1), this, [this] { router_.pop(); });
}

}  // namespace hc
