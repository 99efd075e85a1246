/*
 * Offers ready-made order bundles as chips, lets the doctor untick items of the chosen one and
 * posts the rest to the visit. The choice lives in selectedSlug_ and excludedItemKeys_: another
 * chip clears the exclusions and rebuilds the card, a tick changes the set, and both end in
 * refresh(), which derives looks, count and sum from that state. rows_ points into the current
 * card_, so the two must be replaced together. applyOrderSet() starts the coroutine runApply(),
 * which closes the sheet and reloads the workspace on success, or shows the reason and frees the
 * button on failure.
 */
#include "features/clinical/ui/order_sets_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/money.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/data/order_set_catalog.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/ui/clinical_sheet_parts.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Colours the header's badge and stands in for a bundle whose own colour cannot be read.
const QColor kOrderSetsAccent(0x00, 0x88, 0xFE);
const QColor kOrderSetIncludedPrice(0x16, 0xA3, 0x4A);
// The largest share of the surrounding window's height that sizeHint() asks for.
constexpr double kOrderSetsMaxHeight = 0.92;
// Marks a row's frame and tick with the item's key. eventFilter() recognises a row by it, so
// setting and reading must use the same name.
const char* const kOrderSetItemKeyProperty = "orderSetItemKey";

const Bilingual kOrderSetsTitle{u"باقات وبروتوكولات الفحوصات الجاهزة"_s,
                                u"Clinical Order Sets & Protocols"_s};
const Bilingual kOrderSetsSubtitle{u"تطبيق حزمة سريرية متكاملة بضغطة زر واحدة"_s,
                                   u"Deploy multi-order clinical bundles in 1-click"_s};
// The number of items goes between this text and the next: "Bundle Total (" + "3" + " items):".
const Bilingual kOrderSetsTotalBefore{u"إجمالي الباقة المحددة ("_s, u"Bundle Total ("_s};
const Bilingual kOrderSetsTotalAfter{u" عناصر):"_s, u" items):"_s};
const Bilingual kOrderSetsDeploy{u"إدراج بالملف فوراً"_s, u"DEPLOY BUNDLE"_s};
const Bilingual kOrderSetsProcedureSubtitle{u"إجراء عيادي تشخيصي"_s,
                                            u"In-clinic Diagnostic Care"_s};
const Bilingual kOrderSetsLabSubtitle{u"تحليل مخبري"_s, u"Laboratory test"_s};
const Bilingual kOrderSetsModalityPrefix{u"نوع التصوير: "_s, u"Modality: "_s};
const Bilingual kOrderSetsNotApplied{u"لم يتم إدراج الباقة في الملف."_s,
                                     u"The bundle was not applied to the file."_s};

// The view and the icon pointer refer to string literals, which live as long as the program, so
// copies of this struct stay valid. The icon must end in a null character, since addSection()
// turns it into a QString without a length.
struct OrderSetSectionLook {
  std::string_view list;
  Bilingual heading;
  const char16_t* icon;
};

// The list must be one of the four names below, because the search result is dereferenced without
// a test. A new list name in the catalogue needs its entry here first.
const OrderSetSectionLook& orderSetSectionLook(std::string_view list) {
  static const std::vector<OrderSetSectionLook> looks = {
      {"labs", {u"التحاليل المخبرية المعتمدة:"_s, u"Included Laboratory Tests:"_s}, u"science"},
      {"radiology",
       {u"الأشعة والتصوير الطبي:"_s, u"Included Radiology Scans:"_s},
       u"settings_overscan"},
      {"medications",
       {u"الأدوية والجرعات الوقائية:"_s, u"Included Regimens & Medications:"_s},
       u"medication"},
      {"procedures",
       {u"الإجراءات والفحوصات السريرية:"_s, u"Included Clinical Procedures:"_s},
       u"healing"},
  };
  return *std::find_if(looks.begin(), looks.end(),
                       [list](const OrderSetSectionLook& look) { return look.list == list; });
}

// Uses the same formatter as the total in the footer, so the prices of the rows and their sum read
// alike.
QString orderSetYer(const Json& price) {
  return formatAmountText(Money::fromJsonOrZero(price));
}

// The imaging modalities of the catalogue by their labels.
constexpr KeyLabel kOrderSetModalities[] = {
    {u"X-Ray", u"أشعة سينية", u"X-Ray"},        {u"CT", u"أشعة مقطعية", u"CT"},
    {u"MRI", u"رنين مغناطيسي", u"MRI"},         {u"Ultrasound", u"موجات فوق صوتية", u"Ultrasound"},
    {u"US", u"موجات فوق صوتية", u"Ultrasound"},
};

// A medication has one name for both languages; the other lists keep one name per language.
QString orderSetRowTitle(std::string_view list, const Json& item, bool arabic) {
  if (list == "medications") return textOr(item, "name");
  return textOr(item, arabic ? "name_ar" : "name_en");
}

// Chooses the line by the kind of list. Procedures have no test of their own: they take the last
// return, as would a name not handled above.
QString orderSetRowSubtitle(std::string_view list, const Json& item, bool arabic) {
  // A test's catalogue code ("BLD_GRP") means nothing to the doctor: the
  // kind of order is shown instead.
  if (list == "labs") return kOrderSetsLabSubtitle.pick(arabic);
  // An item without a modality is labelled as an X-Ray. "US" and "Ultrasound" are separate keys
  // with the same label.
  if (list == "radiology") {
    return kOrderSetsModalityPrefix.pick(arabic) + keyLabel(kOrderSetModalities,
                                                            textOr(item, "modality", u"X-Ray"_s),
                                                            arabic ? u"ar" : u"en");
  }
  if (list == "medications") {
    // The duration is sent with the bundle, so the doctor sees it too.
    if (const QString english = textOr(item, "instructions_en"); !arabic && !english.isEmpty())
      return english;
    // A dose of "1 Tab", a freq of "BID" and a duration of "5 days" give "1 Tab • BID • 5 days".
    // Medications in an Arabic sheet always end here, since the instructions above exist for the
    // English sheet.
    return textOr(item, "dose") + u" • "_s + textOr(item, "freq") + u" • "_s +
           textOr(item, "duration");
  }
  return kOrderSetsProcedureSubtitle.pick(arabic);
}

// Text that QColor cannot parse, the empty string included, gives an invalid colour, and the
// accent is used instead.
QColor orderSetColour(const Json& bundle) {
  const QColor colour(textOr(bundle, "color"));
  return colour.isValid() ? colour : kOrderSetsAccent;
}

}  // namespace

const Bilingual& OrderSetsDialog::appliedText() {
  static const Bilingual text{
      u"✅ تم إدراج الباقة وكافة الفحوصات والروشتة في الملف بنجاح!"_s,
      u"✅ Protocol bundle orders and prescriptions successfully applied!"_s};
  return text;
}

// Builds the frame around the card and calls rebuildCard() last, because that fills cardScroll_
// and, through refresh(), the two footer labels and the button. The bundle selected at the start,
// "pre_op", must exist in the catalogue.
OrderSetsDialog::OrderSetsDialog(qint64 appointmentId, bool arabic, Dependencies deps,
                                 QWidget* parent)
    : QWidget(parent),
      appointmentId_(appointmentId),
      arabic_(arabic),
      deps_(std::move(deps)),
      selectedSlug_(u"pre_op"_s) {
  setObjectName(u"orderSetsDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 10, 20, 16);
  column->setSpacing(12);
  column->addWidget(makeSheetGrabBar(this));

  // Header.
  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* badge = new QLabel(this);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(kOrderSetsAccent, 0.14).name(QColor::HexArgb)));
  badge->setPixmap(
      materialIconPixmap(u"playlist_add_check", kOrderSetsAccent, 26, devicePixelRatioF()));
  header->addWidget(badge);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  auto* title = new ElidedLabel(kOrderSetsTitle.pick(arabic_), this);
  title->setObjectName(u"orderSetsTitle"_s);
  applyTextStyle(title, TextRole::titleMedium);
  titles->addWidget(title);
  auto* subtitle = new ElidedLabel(kOrderSetsSubtitle.pick(arabic_), this);
  subtitle->setObjectName(u"orderSetsSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  auto* close = makeSheetCloseButton(this, u"orderSetsClose"_s);
  header->addWidget(close);
  column->addLayout(header);

  // The bundles' chips.
  auto* chipScroll = new QScrollArea(this);
  chipScroll->setObjectName(u"orderSetsChips"_s);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row keeps its own width and can be scrolled; a resizable widget would be fitted to the
  // viewport instead.
  chipScroll->setWidgetResizable(false);
  auto* chipRow = new QWidget(chipScroll);
  auto* chipLayout = new QHBoxLayout(chipRow);
  chipLayout->setContentsMargins(0, 0, 0, 0);
  chipLayout->setSpacing(8);
  const Json& catalogue = builtInOrderSets();
  for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
    const QString slug = QString::fromStdString(it.key());
    // "&" would mark a shortcut letter in a button's text.
    auto* chip = new QPushButton(
        textOr(*it, arabic_ ? "title_ar" : "title_en").replace(u'&', u"&&"_s), chipRow);
    chip->setObjectName(u"orderSetChip_"_s + slug);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(36);
    // The slug is captured by value, since the loop's variable ends with each pass.
    connect(chip, &QPushButton::clicked, this, [this, slug] { selectBundle(slug); });
    chipLayout->addWidget(chip);
    chips_.emplace_back(slug, chip);
  }
  chipLayout->addStretch(1);
  chipScroll->setWidget(chipRow);
  refreshChips();  // their icons and looks, so that they take their full width
  for (const auto& entry : chips_) {
    entry.second->ensurePolished();  // the style sheet's padding counts
    entry.second->setMinimumWidth(entry.second->sizeHint().width() + 8);
  }
  chipRow->adjustSize();  // as wide as its chips; the row scrolls
  // Room for the sideways scroll bar too, so that it never covers the chips.
  chipScroll->horizontalScrollBar()->ensurePolished();
  // The parts add up: chips 36 high and a scroll bar of 12 give 36 + 6 + 12 = 54.
  chipScroll->setFixedHeight(chipRow->sizeHint().height() + 6 +
                             chipScroll->horizontalScrollBar()->sizeHint().height());
  column->addWidget(chipScroll);

  // The shown bundle.
  cardScroll_ = new QScrollArea(this);
  cardScroll_->setObjectName(u"orderSetsCard"_s);
  cardScroll_->setFrameShape(QFrame::NoFrame);
  cardScroll_->setWidgetResizable(true);
  cardScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(cardScroll_, 1);

  // Footer.
  auto* footer = new QFrame(this);
  footer->setObjectName(u"orderSetsFooter"_s);
  footer->setStyleSheet(u"QFrame#orderSetsFooter { background: %1; border-radius: 14px; }"_s.arg(
      theme.colors.raisedSurface.name(QColor::HexArgb)));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(14, 10, 14, 10);
  auto* sums = new QVBoxLayout();
  sums->setSpacing(2);
  countLabel_ = new QLabel(footer);
  countLabel_->setObjectName(u"orderSetsCount"_s);
  applyTextStyle(countLabel_, TextRole::bodySmall, ColorRole::subdued);
  sums->addWidget(countLabel_);
  totalLabel_ = new QLabel(footer);
  totalLabel_->setObjectName(u"orderSetsTotal"_s);
  applyTextStyle(totalLabel_, TextRole::titleLarge);
  sums->addWidget(totalLabel_);
  footerRow->addLayout(sums, 1);
  deploy_ = new QPushButton(kOrderSetsDeploy.pick(arabic_), footer);
  deploy_->setObjectName(u"orderSetsDeploy"_s);
  // Keeps Enter from deploying a bundle when the sheet sits in a QDialog.
  deploy_->setAutoDefault(false);
  deploy_->setMinimumHeight(46);
  deploy_->setCursor(Qt::PointingHandCursor);
  deploy_->setIcon(materialIcon(u"bolt", theme.colors.onPrimary));
  deploy_->setIconSize(QSize(20, 20));
  connect(deploy_, &QPushButton::clicked, this, &OrderSetsDialog::applyOrderSet);
  spinner_ = new ProgressSpinner(Qt::white, 18, deploy_);
  spinner_->hide();
  footerRow->addWidget(deploy_);
  column->addWidget(footer);

  rebuildCard();
}

OrderSetsDialog::~OrderSetsDialog() = default;

// Asks for at least 640 pixels and then applies the limit, so the limit wins in a low window: 600
// high gives 552, while 1000 high leaves a hint of 640 as it is. A dialog that is its own window
// has nothing to be measured against and is not limited.
QSize OrderSetsDialog::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  hint.setHeight(std::max(hint.height(), 640));
  if (const QWidget* top = window(); top != this) {
    hint.setHeight(std::min(hint.height(), static_cast<int>(top->height() * kOrderSetsMaxHeight)));
  }
  return hint;
}

// Looked up on each call, so there is no second copy of the bundle to keep in step with
// selectedSlug_. selectBundle() lets in no slug that the catalogue lacks.
const Json& OrderSetsDialog::bundle() const {
  return member(builtInOrderSets(), toStd(selectedSlug_));
}

// The exclusions are dropped with the old bundle, so a newly chosen one starts with everything
// ticked. An unknown slug changes nothing.
void OrderSetsDialog::selectBundle(const QString& slug) {
  if (slug != selectedSlug_ && builtInOrderSets().contains(toStd(slug))) {
    selectedSlug_ = slug;
    excludedItemKeys_.clear();
    rebuildCard();
  } else {
    // A checkable button flips itself when clicked, so a click on the chip already selected has
    // just unchecked it; this sets it back.
    refresh();
  }
}

// The set records what is left out, not what is taken: empty means the whole bundle. It is changed
// first and the widgets follow in refresh().
void OrderSetsDialog::toggleItem(const QString& key) {
  if (excludedItemKeys_.contains(key)) {
    excludedItemKeys_.erase(key);
  } else {
    excludedItemKeys_.insert(key);
  }
  refresh();
}

// Adds a heading and one row per item to the card and records the rows in rows_ for refresh(). A
// list that is absent or empty leaves no trace, not even a heading, and returns null; otherwise
// the heading's label is returned. card_ must already be the new card, since it becomes the parent
// of the widgets.
QWidget* OrderSetsDialog::addSection(QVBoxLayout* column, std::string_view list,
                                     const QColor& accent) {
  const Json& items = member(bundle(), list);
  if (!items.is_array() || items.empty()) return nullptr;
  const OrderSetSectionLook& look = orderSetSectionLook(list);
  auto* heading = new QHBoxLayout();
  auto* glyph = new QLabel(card_);
  glyph->setPixmap(
      materialIconPixmap(QString::fromUtf16(look.icon), accent, 18, devicePixelRatioF()));
  heading->addWidget(glyph);
  auto* text = new QLabel(look.heading.pick(arabic_), card_);
  text->setObjectName(u"orderSetsSection"_s);
  applyTextStyle(text, TextRole::titleSmall);
  heading->addWidget(text, 1);
  column->addSpacing(6);
  column->addLayout(heading);

  for (const Json& item : items) {
    ItemRow row;
    // This key ties a row to the exclusions: toggleItem() stores it and refresh() looks it up.
    row.key = orderSetItemKey(list, item);
    row.accent = accent;
    row.frame = new QFrame(card_);
    row.frame->setObjectName(u"orderSetItem"_s);
    row.frame->setProperty(kOrderSetItemKeyProperty, row.key);
    row.frame->setCursor(Qt::PointingHandCursor);
    // Makes the whole row clickable through eventFilter(); the tick reports its own clicks below.
    row.frame->installEventFilter(this);
    auto* line = new QHBoxLayout(row.frame);
    line->setContentsMargins(10, 8, 12, 8);
    line->setSpacing(10);
    row.tick = new QCheckBox(row.frame);
    row.tick->setObjectName(u"orderSetItemTick"_s);
    row.tick->setProperty(kOrderSetItemKeyProperty, row.key);
    const QString key = row.key;
    // Connected to clicked, which setChecked() does not emit. With toggled, the setChecked() in
    // refresh() would call toggleItem() again and undo the change.
    connect(row.tick, &QCheckBox::clicked, this, [this, key] { toggleItem(key); });
    line->addWidget(row.tick);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    row.title = new QLabel(orderSetRowTitle(list, item, arabic_), row.frame);
    row.title->setObjectName(u"orderSetItemTitle"_s);
    row.title->setWordWrap(true);
    applyTextStyle(row.title, TextRole::bodyMedium);
    texts->addWidget(row.title);
    auto* sub = new QLabel(orderSetRowSubtitle(list, item, arabic_), row.frame);
    sub->setObjectName(u"orderSetItemSubtitle"_s);
    sub->setWordWrap(true);
    applyTextStyle(sub, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    row.price = new QLabel(orderSetYer(member(item, "price")), row.frame);
    row.price->setObjectName(u"orderSetItemPrice"_s);
    applyTextStyle(row.price, TextRole::labelLarge);
    line->addWidget(row.price);
    column->addWidget(row.frame);
    // The copy holds plain pointers; the widgets themselves belong to the card.
    rows_.push_back(row);
  }
  return text;
}

// Replaces the card with one for the selected bundle. rows_ is emptied first, so that refresh() at
// the end meets the new widgets and none of the old.
void OrderSetsDialog::rebuildCard() {
  rows_.clear();
  if (card_) card_->deleteLater();
  const Json& shown = bundle();
  const QColor colour = orderSetColour(shown);
  card_ = new QWidget();
  card_->setObjectName(u"orderSetsBundle"_s);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(2, 4, 2, 4);
  column->setSpacing(6);
  auto* head = new QHBoxLayout();
  auto* icon = new QLabel(card_);
  icon->setPixmap(materialIconPixmap(textOr(shown, "icon"), colour, 26, devicePixelRatioF()));
  head->addWidget(icon);
  auto* title = new QLabel(textOr(shown, arabic_ ? "title_ar" : "title_en"), card_);
  title->setObjectName(u"orderSetsBundleTitle"_s);
  title->setWordWrap(true);
  applyTextStyle(title, TextRole::titleMedium);
  setTextColor(title, colour);
  head->addWidget(title, 1);
  column->addLayout(head);
  auto* summary = new QLabel(textOr(shown, arabic_ ? "summary_ar" : "summary_en"), card_);
  summary->setObjectName(u"orderSetsBundleSummary"_s);
  summary->setWordWrap(true);
  applyTextStyle(summary, TextRole::bodySmall, ColorRole::subdued);
  column->addWidget(summary);
  // Matched to kOrderSetLists by position, so both must keep the same length and order: a list
  // added there needs a colour here.
  const std::array<QColor, 4> accents{QColor(0x00, 0x88, 0xFE), QColor(0x9C, 0x27, 0xB0),
                                      QColor(0x16, 0xA3, 0x4A), QColor(0xFF, 0x8F, 0x00)};
  for (std::size_t index = 0; index < kOrderSetLists.size(); ++index) {
    addSection(column, kOrderSetLists[index], accents[index]);
  }
  column->addStretch(1);
  // The scroll area takes ownership of the new card and deletes the one it held, so nothing may
  // use the old card beyond this point.
  cardScroll_->setWidget(card_);
  refresh();
}

// No button group keeps the chips exclusive; comparing each slug with selectedSlug_ does. The
// selected chip is filled with its bundle's colour and has a white icon, the others show the
// colour in the icon alone.
void OrderSetsDialog::refreshChips() {
  const Theme& theme = currentTheme();
  for (const auto& [slug, chip] : chips_) {
    const bool selected = slug == selectedSlug_;
    chip->setChecked(selected);
    const Json& entry = member(builtInOrderSets(), toStd(slug));
    const QColor colour = orderSetColour(entry);
    chip->setIcon(materialIcon(textOr(entry, "icon"), selected ? QColor(Qt::white) : colour));
    chip->setStyleSheet(
        selected ? u"QPushButton { background: %1; color: white; border-radius: 18px; "
                   "padding: 0 14px; border: none; }"_s.arg(colour.name())
                 : u"QPushButton { background: transparent; color: %1; border-radius: 18px; "
                   "padding: 0 14px; border: 1px solid %2; }"_s.arg(theme.colors.onSurface.name(),
                                                                    theme.colors.outline.name()));
  }
}

// Brings chips, rows and footer in line with the state without adding or removing a row, so it has
// to follow every change of the selection, the exclusions or isDeploying_.
void OrderSetsDialog::refresh() {
  const Theme& theme = currentTheme();
  refreshChips();
  for (const ItemRow& row : rows_) {
    const bool ticked = !excludedItemKeys_.contains(row.key);
    row.tick->setChecked(ticked);
    row.tick->setStyleSheet(
        ticked ? u"QCheckBox::indicator:checked { background: %1; border: 1px solid %1; "
                 "border-radius: 3px; }"_s.arg(row.accent.name())
               : QString());
    // The rule names the frame because the labels inside are QFrames as well. An unticked row
    // keeps a transparent border of one pixel, so its content does not shift when the tick
    // changes.
    row.frame->setStyleSheet(
        ticked ? u"QFrame#orderSetItem { background: white; border: 1px solid %1; "
                 "border-radius: 10px; }"_s.arg(withOpacity(row.accent, 0.35).name(QColor::HexArgb))
               : u"QFrame#orderSetItem { background: %1; border: 1px solid transparent; "
                 "border-radius: 10px; }"_s.arg(theme.colors.raisedSurface.name()));
    // Starts from the label's present font, so that its text style survives and just the
    // strike-out changes.
    QFont font = row.title->font();
    font.setStrikeOut(!ticked);
    row.title->setFont(font);
    setTextColor(row.title, ticked ? QColor(0x21, 0x21, 0x21) : QColor(Qt::gray));
    setTextColor(row.price, ticked ? kOrderSetIncludedPrice : QColor(Qt::gray));
  }
  const Json& shown = bundle();
  // Five items with two excluded give 3, shown as "Bundle Total (3 items):". At zero the button
  // below is disabled, as there is nothing to send.
  const int count = countIncludedItems(shown, excludedItemKeys_);
  countLabel_->setText(kOrderSetsTotalBefore.pick(arabic_) + QString::number(count) +
                       kOrderSetsTotalAfter.pick(arabic_));
  totalLabel_->setText(formatAmountText(sumIncludedPrices(shown, excludedItemKeys_)));
  deploy_->setEnabled(!isDeploying_ && count > 0);
}

bool OrderSetsDialog::eventFilter(QObject* watched, QEvent* event) {
  // A row takes the whole click: the press must not travel on to the sheet.
  if (event->type() == QEvent::MouseButtonPress &&
      watched->property(kOrderSetItemKeyProperty).isValid()) {
    // Returning true ends the frame's own handling; the accepted flag keeps the press from being
    // offered to the parent widgets.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const QVariant key = watched->property(kOrderSetItemKeyProperty);
    // Like a button, a row reacts when the left button is released inside it; dragging out before
    // letting go cancels the click.
    if (widget && key.isValid() && mouse->button() == Qt::LeftButton &&
        widget->rect().contains(mouse->position().toPoint())) {
      toggleItem(key.toString());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Swaps the button's text and icon for a centred spinner: with a button of 160 by 46 and a spinner
// of 18 by 18 it sits at (71, 14). Whether the button is enabled is left to refresh(), which also
// weighs the number of ticked items.
void OrderSetsDialog::setDeploying(bool deploying) {
  isDeploying_ = deploying;
  if (deploying) {
    deploy_->setText(QString());
    deploy_->setIcon(QIcon());
    spinner_->move((deploy_->width() - spinner_->sizeHint().width()) / 2,
                   (deploy_->height() - spinner_->sizeHint().height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    deploy_->setText(kOrderSetsDeploy.pick(arabic_));
    deploy_->setIcon(materialIcon(u"bolt", currentTheme().colors.onPrimary));
  }
  refresh();
}

// Without a BottomSheet around it the dialog counts as shown. A coroutine must know that the
// dialog still exists before it asks.
bool OrderSetsDialog::stillShown() {
  const BottomSheet* sheet = BottomSheet::of(this);
  return !sheet || sheet->isOpen();
}

// Repeats the condition that enables the button, so a direct call cannot send an empty bundle or
// start a second request. runApply() sets isDeploying_ before its first wait.
void OrderSetsDialog::applyOrderSet() {
  if (isDeploying_ || countIncludedItems(bundle(), excludedItemKeys_) == 0) return;
  fireAndForget(runApply());
}

// Sends the ticked items once and handles the outcome. Success closes the sheet; a failure leaves
// it open with the selection intact, ready for another try. If the dialog was destroyed or the
// sheet closed during the wait, it ends without a message or signal.
QCoro::Task<> OrderSetsDialog::runApply() {
  QPointer<OrderSetsDialog> self(this);
  setDeploying(true);
  playHaptic(HapticKind::lightImpact);
  // From here to the request, what is needed later is copied into the coroutine, so it does not
  // depend on a dialog that may be gone; the shared pointer also keeps the client alive.
  const bool arabic = arabic_;
  const qint64 visit = appointmentId_;
  std::shared_ptr<ApiClient> client = deps_.client;
  ClinicalWorkspaceHolder* workspaces = deps_.workspaces;
  std::exception_ptr failure;
  try {
    // Built before the wait, so ticks changed while the request runs do not alter what was sent.
    const Json body = orderSetBody(visit, bundle(), excludedItemKeys_, selectedSlug_);
    const ApiReply reply =
        co_await client->post(u"doctor/workspace/%1/apply-order-set/"_s.arg(visit), body);
    // self must be tested first, because stillShown() is a call on the dialog itself.
    if (!self || !stillShown()) co_return;
    checkApiReply(reply.body, kOrderSetsNotApplied.pick(arabic));
    // Taken before the sheet closes, so that the success message has a window that can outlast the
    // dialog. The QPointer covers the case that this window goes as well.
    QPointer<QWidget> host = window();
    ClinicalWorkspaceHolder& holder = workspaces ? *workspaces : clinicalWorkspaceProvider();
    BottomSheet::closeWith(this, true);
    // A notifier made now loads the visit as it is made.
    if (ClinicalWorkspaceNotifier* living = holder.peek(visit)) {
      // A notifier that already exists still holds the file as it was before the bundle, so it has
      // to load again.
      fireAndForget(living->loadWorkspace());
    } else {
      holder.read(visit);
    }
    showSuccessMessage(host ? host.data() : this, appliedText().pick(arabic));
    Q_EMIT applyFinished(true);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !stillShown()) co_return;
  showErrorMessage(this, netErrorMessage(failure, arabic));
  // Frees the button before the signal goes out, so a receiver can start another attempt at once.
  setDeploying(false);
  Q_EMIT applyFinished(false);
}

// Draws the sheet's ground, which Qt leaves unpainted because of the translucent attribute set in
// the constructor.
void OrderSetsDialog::paintEvent(QPaintEvent* /*event*/) {
  paintSheetSurface(this);
}

// Leaves the workspaces unset, so runApply() uses the application's holder. The dialog is returned
// without a parent, and the caller must take ownership.
QWidget* buildOrderSetsDialog(const DialogArguments& arguments) {
  return new OrderSetsDialog(arguments.integer(u"visitId"_s), arguments.flag(u"arabic"_s),
                             {.client = serviceLocator().get<ApiClient>()});
}

}  // namespace hc
