/*
 * Shows the support tickets as a filtered list that is rebuilt from the notifier's state whenever
 * something changes. The constructor builds the widgets once with empty texts; retranslate() then
 * fills the texts in for the current language. State changes, tab changes, chip clicks and
 * language changes end in render(), which reads the state again, counts the tickets, applies
 * filter_ and makes new tiles. The chip rows are likewise replaced rather than updated, so filter_
 * is what remembers the user's choice. build() has to run before anything that can call render()
 * or retranslate(), as both use its widgets without checking them.
 */
#include "features/support/ui/support_tickets_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "features/support/state/support_notifier.h"
#include "features/support/ui/new_ticket_sheet.h"
#include "features/support/ui/support_ui_parts.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// In these pairs the Arabic text comes first and the English second; pick(arabic) chooses between
// them.
const Bilingual kTicketsTitle{u"مركز الدعم والمساعدة الفنية"_s, u"Helpdesk Support Center"_s};
const Bilingual kTicketsActiveTab{u"تذاكر نشطة"_s, u"Active Tickets"_s};
const Bilingual kTicketsResolvedTab{u"مغلقة ومحلولة"_s, u"Resolved Tickets"_s};
const Bilingual kTicketsTotal{u"إجمالي التذاكر"_s, u"Total Tickets"_s};
const Bilingual kTicketsUnderReview{u"قيد المعالجة"_s, u"Under Review"_s};
const Bilingual kTicketsResolved{u"محلولة ومغلقة"_s, u"Resolved"_s};
const Bilingual kTicketsEmpty{u"لا توجد تذاكر دعم مطابقة للفلترة."_s,
                              u"No matching tickets found."_s};
const Bilingual kTicketsOpen{u"إنشاء تذكرة جديدة"_s, u"Open Ticket"_s};
const Bilingual kTicketsPendingSync{u"بانتظار المزامنة"_s, u"pending sync"_s};

// The first part of an entry is the value that goes into filter_.category, the second is what the
// user reads. The value does not depend on the language, so a chosen chip stays chosen when the
// language changes. The table is built at the first call and lives until the program ends, so the
// returned reference stays valid.
const std::vector<SupportChoice>& supportCategoryChips() {
  static const std::vector<SupportChoice> chips{
      {u"all"_s, {u"كل الفئات"_s, u"All Categories"_s}},
      {u"billing"_s, {u"الفواتير والمالية"_s, u"Billing & POS"_s}},
      {u"emr"_s, {u"الملفات الطبية"_s, u"EMR Systems"_s}},
      {u"technical"_s, {u"مشاكل تقنية"_s, u"System Bug"_s}},
  };
  return chips;
}

// Works like the category table, with its values going into filter_.priority.
const std::vector<SupportChoice>& supportPriorityChips() {
  static const std::vector<SupportChoice> chips{
      {u"all"_s, {u"جميع المستويات"_s, u"All Priorities"_s}},
      {u"urgent"_s, {u"طارئ جداً"_s, u"Urgent"_s}},
      {u"high"_s, {u"مرتفع"_s, u"High"_s}},
      {u"medium"_s, {u"متوسط"_s, u"Medium"_s}},
  };
  return chips;
}

bool ticketsArabic() {
  return LocaleNotifier::instance().isArabic();
}

// QColor::name() leaves the opacity out, so colours that are partly transparent are written in
// this form for style sheets. Blue at 0.10 becomes roughly rgba(0,136,254,0.1).
QString ticketsRgba(const QColor& c) {
  return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// One chip row: a sideways-scrolling row of checkable chips.
QWidget* ticketsChipRow(const QString& name, const std::vector<SupportChoice>& choices,
                        const QString& selected, bool arabic, QWidget* parent,
                        const std::function<void(const QString&)>& onChosen) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row's margins take 4 above and 4 below, which leaves the chips 36 of these 44 pixels.
  area->setFixedHeight(44);
  auto* row = new QWidget(area);
  row->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 4, 16, 4);
  layout->setSpacing(8);
  const QColor grey = currentTheme().colors.subdued;
  for (const SupportChoice& choice : choices) {
    // "&" would be a mnemonic ("Billing & POS").
    auto* chip = new QPushButton(QString(choice.label.pick(arabic)).replace(u'&', u"&&"_s), row);
    // Both rows contain a "chip_all", so a search by object name has to start from the row,
    // "categoryChips" or "priorityChips".
    chip->setObjectName(u"chip_"_s + choice.value);
    chip->setCheckable(true);
    chip->setChecked(choice.value == selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(interfaceFont(13, QFont::DemiBold));
    // The colours are worked out once, from the checked state at this moment, and the style sheet
    // has no rule for a checked button. A click alone would therefore not recolour the chips; that
    // is why setCategory() and setPriority() rebuild the rows.
    const QColor label = chip->isChecked() ? support_colours::blue : grey;
    QColor fill = support_colours::blue;
    // The chosen chip gets a faint blue fill, the others a fully transparent one.
    fill.setAlphaF(chip->isChecked() ? 0.10 : 0.0);
    QColor border = label;
    border.setAlphaF(0.30);
    chip->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 16px;"
        " padding: 4px 14px; }"_s.arg(label.name(), ticketsRgba(fill), ticketsRgba(border)));
    const QString value = choice.value;
    QObject::connect(chip, &QPushButton::clicked, area, [onChosen, value] { onChosen(value); });
    layout->addWidget(chip);
  }
  // Takes up the spare width, so that the chips stay together at the leading edge instead of
  // spreading out.
  layout->addStretch(1);
  area->setWidget(row);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

}  // namespace

// Connects the screen to its sources of change. The widgets come first, because the handlers set
// up after build() write into them.
SupportTicketsScreen::SupportTicketsScreen(Router& router, SupportNotifier* notifier,
                                           QWidget* parent)
    : QWidget(parent),
      router_(router),
      notifier_(notifier ? notifier : &supportNotifier().watch(this)) {
  setObjectName(u"supportTicketsScreen"_s);
  build();
  connect(notifier_, &SupportNotifier::stateChanged, this, [this](const SupportState& state) {
    // A create's notice lives for one state: the reload it starts clears it.
    if (state.message) showSuccessMessage(this, *state.message);
    render();
  });
  followLanguage(this, [this] { retranslate(); });
  // Loading waits until the screen has been painted once. By then the notifier may be gone, which
  // the QPointer shows as null. Nobody waits for the task here: its outcome reaches the screen
  // through stateChanged.
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadTickets());
  });
}

// Lays out the header band with the tabs, the band of counts, the place for the chips and the
// stacked pages, from top to bottom. The labels, tabs and the button get no text here, and the
// chips are left to rebuildChips().
void SupportTicketsScreen::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new SupportGradientBand(0, this);
  header->setObjectName(u"supportHeader"_s);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(8, 8, 8, 0);
  headerColumn->setSpacing(4);
  auto* barRow = new QHBoxLayout;
  auto* drawer = new QToolButton(header);
  drawer->setObjectName(u"drawerButton"_s);
  drawer->setAutoRaise(true);
  drawer->setCursor(Qt::PointingHandCursor);
  drawer->setIconSize(QSize(22, 22));
  drawer->setIcon(materialIcon(u"menu", Qt::white));
  connect(drawer, &QToolButton::clicked, this, [this] {
    // Outside an AppShell there is no drawer to open, and the click does nothing.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = new QLabel(header);
  title_->setObjectName(u"supportTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  title_->setStyleSheet(u"color: white;"_s);
  barRow->addWidget(title_, 1);
  headerColumn->addLayout(barRow);
  tabs_ = new QTabBar(header);
  tabs_->setObjectName(u"supportTabs"_s);
  // Index 0 is the active tab and index 1 the resolved one; retranslate() and the handler below
  // rely on this order.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::Bold));
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,0.7); padding: 10px;"
      " border: none; border-bottom: 3px solid transparent; }"
      " QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }"_s);
  // Connected after the tabs were added on purpose: QTabBar emits currentChanged when it gets its
  // first tab, and render() would then run before the count labels, list_ and pages_ exist.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    filter_.resolvedTab = index == 1;
    render();
  });
  headerColumn->addWidget(tabs_);
  column->addWidget(header);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 12, 0, 0);
  bodyColumn->setSpacing(6);

  auto* counts = new SupportGradientBand(16, body);
  counts->setObjectName(u"supportCounts"_s);
  auto* countsRow = new QHBoxLayout(counts);
  countsRow->setContentsMargins(12, 14, 12, 14);
  // Makes one count column and hands its two labels back through the reference parameters, so that
  // render() can set the number and retranslate() the caption. The number reads 0 until the first
  // render().
  auto figure = [&](const QString& name, const QColor& colour, QLabel*& value, QLabel*& label) {
    auto* box = new QWidget(counts);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(2);
    value = new QLabel(u"0"_s, box);
    value->setObjectName(name + u"Value"_s);
    value->setAlignment(Qt::AlignCenter);
    value->setFont(figuresFont(26, QFont::Black));
    value->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
    label = new QLabel(box);
    label->setObjectName(name + u"Label"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(interfaceFont(12, QFont::DemiBold));
    label->setStyleSheet(u"color: white;"_s);
    boxColumn->addWidget(value);
    boxColumn->addWidget(label);
    return box;
  };
  auto separator = [counts] {
    auto* line = new QFrame(counts);
    line->setFixedWidth(1);
    line->setStyleSheet(u"background: rgba(255,255,255,0.5);"_s);
    return line;
  };
  countsRow->addWidget(figure(u"total"_s, Qt::white, totalValue_, totalLabel_), 1);
  countsRow->addWidget(separator());
  countsRow->addWidget(figure(u"underReview"_s, support_colours::amber, reviewValue_, reviewLabel_),
                       1);
  countsRow->addWidget(separator());
  countsRow->addWidget(
      figure(u"resolved"_s, support_colours::green, resolvedValue_, resolvedLabel_), 1);
  auto* countsHolder = new QHBoxLayout;
  countsHolder->setContentsMargins(16, 0, 16, 0);
  countsHolder->addWidget(counts);
  bodyColumn->addLayout(countsHolder);

  // Holds both chip rows, categories above priorities. It is empty until rebuildChips() fills it.
  categoryRow_ = new QVBoxLayout;
  categoryRow_->setSpacing(0);
  bodyColumn->addLayout(categoryRow_);

  // The pages are chosen by index in render(): 0 is the spinner, 1 the list and 2 the empty
  // message. Adding or moving a page means changing those numbers too.
  pages_ = new QStackedWidget(body);
  pages_->setObjectName(u"supportPages"_s);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new ProgressSpinner(support_colours::blue, 36, loading);
  spinner->setObjectName(u"supportLoading"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  // list_ gets its value in this call. The bottom margin of 88 is larger than the floating
  // button's height of 52, leaving free space below the last tile for the button that lies over
  // the page.
  pages_->addWidget(scrollingListPage(list_, u"supportTicketList"_s, QMargins(16, 8, 16, 88), 12));
  auto* empty = new EmptyStatePage(u"supportEmpty"_s, u"supportEmptyText"_s, 12, pages_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"assignment_turned_in", currentTheme().colors.subdued, 72));
  empty->text()->setFont(interfaceFont(15, QFont::DemiBold));
  emptyText_ = empty->text();
  pages_->addWidget(empty);
  bodyColumn->addWidget(pages_, 1);
  column->addWidget(body, 1);

  // The button is a direct child of the screen and belongs to no layout, so it can lie over the
  // list. Its place and size come from placeFloatingButton(), called whenever its text, the
  // screen's size or the layout direction changes.
  openTicket_ = new QPushButton(this);
  openTicket_->setObjectName(u"openTicketButton"_s);
  openTicket_->setCursor(Qt::PointingHandCursor);
  openTicket_->setIcon(materialIcon(u"add", Qt::white));
  openTicket_->setFont(interfaceFont(14, QFont::Bold));
  // The radius of 26 is half the button's height of 52, which makes the ends fully round. The two
  // gradient colours are the same values as support_colours::blue and support_colours::green.
  openTicket_->setStyleSheet(
      u"QPushButton { color: white; border: none; border-radius: 26px; padding: 0 22px;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0088FE, stop:1 #16C60C); }"_s);
  connect(openTicket_, &QPushButton::clicked, this,
          [this] { openNewTicketSheet(this, notifier_); });
  // Keeps the button above its siblings, the header and the body.
  openTicket_->raise();
}

// Writes the texts again in the current language. The chips and tiles carry their texts from the
// moment they are made, so they are rebuilt at the end instead of being relabelled.
void SupportTicketsScreen::retranslate() {
  const bool arabic = ticketsArabic();
  title_->setText(kTicketsTitle.pick(arabic));
  tabs_->setTabText(0, kTicketsActiveTab.pick(arabic));
  tabs_->setTabText(1, kTicketsResolvedTab.pick(arabic));
  totalLabel_->setText(kTicketsTotal.pick(arabic));
  reviewLabel_->setText(kTicketsUnderReview.pick(arabic));
  resolvedLabel_->setText(kTicketsResolved.pick(arabic));
  emptyText_->setText(kTicketsEmpty.pick(arabic));
  openTicket_->setText(kTicketsOpen.pick(arabic));
  // The width follows the text just set, so the button has to be measured again; the height stays
  // 52.
  placeFloatingButton(openTicket_, QSize(openTicket_->sizeHint().width(), 52));
  rebuildChips();
  render();
}

// Replaces both rows with new ones whose checked chips match filter_.
void SupportTicketsScreen::rebuildChips() {
  // After a chip click this runs inside that chip's own clicked signal, so nothing below may use
  // the old chips.
  clearLayout(categoryRow_);
  const bool arabic = ticketsArabic();
  QWidget* categories = ticketsChipRow(u"categoryChips"_s, supportCategoryChips(), filter_.category,
                                       arabic, this, [this](const QString& v) { setCategory(v); });
  QWidget* priorities = ticketsChipRow(u"priorityChips"_s, supportPriorityChips(), filter_.priority,
                                       arabic, this, [this](const QString& v) { setPriority(v); });
  categoryRow_->addWidget(categories);
  categoryRow_->addWidget(priorities);
  // Shown now, not on the next turn: a chip's click replaces both rows.
  categories->show();
  priorities->show();
}

// The value is stored first, because rebuildChips() reads it to mark the chosen chip and render()
// reads it to filter. The priority and the tab stay as they were.
void SupportTicketsScreen::setCategory(const QString& value) {
  filter_.category = value;
  rebuildChips();
  render();
}

void SupportTicketsScreen::setPriority(const QString& value) {
  filter_.priority = value;
  rebuildChips();
  render();
}

std::vector<QWidget*> SupportTicketsScreen::tiles() const {
  std::vector<QWidget*> shown;
  for (int i = 0; i < list_->count(); ++i) {
    // The stretch that render() puts after the tiles is a layout item without a widget and is
    // skipped: three tiles make four items, and three widgets are returned. While the spinner or
    // the empty message shows, the result is empty.
    if (QWidget* w = list_->itemAt(i)->widget()) shown.push_back(w);
  }
  return shown;
}

// Brings the counts, the list and the visible page in line with the notifier's state. If the
// notifier is gone, the screen keeps what it last showed.
void SupportTicketsScreen::render() {
  if (!notifier_) return;
  const SupportState& state = notifier_->state();
  // Counted from the unfiltered tickets, so the figures do not move when a chip or a tab is
  // chosen.
  const SupportTicketCounts counts = countSupportTickets(state.tickets);
  totalValue_->setText(QString::number(counts.total));
  reviewValue_->setText(QString::number(counts.underReview));
  resolvedValue_->setText(QString::number(counts.resolved));

  // Cleared before the early returns below, so that no old tiles remain behind the spinner or the
  // empty message.
  clearLayout(list_);
  // The spinner is for a load with nothing to show yet. During a reload with tickets at hand the
  // list stays visible.
  if (state.isLoading && state.tickets.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  const std::vector<SupportTicket> shown = filterSupportTickets(state.tickets, filter_);
  if (shown.empty()) {
    pages_->setCurrentIndex(2);
    return;
  }
  for (const SupportTicket& ticket : shown) list_->addWidget(buildTile(ticket));
  // Pushes the tiles to the top when they do not fill the page.
  list_->addStretch(1);
  pages_->setCurrentIndex(1);
}

// Builds one tile from the ticket as it is now. Nothing updates a tile later; render() makes a new
// one.
QWidget* SupportTicketsScreen::buildTile(const SupportTicket& ticket) {
  const bool arabic = ticketsArabic();
  const Theme& theme = currentTheme();
  const QColor colour = supportPriorityColour(ticket.priority);

  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  // With no margin at the top, the bottom and the leading side, the priority bar touches the
  // content's edge and spans its full height. The texts bring their own 12 pixels above and below.
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(12);
  auto* bar = new QFrame(content);
  bar->setObjectName(u"ticketPriorityBar"_s);
  bar->setFixedWidth(4);
  bar->setStyleSheet(u"background: %1;"_s.arg(colour.name()));
  row->addWidget(bar);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 12, 0, 12);
  texts->setSpacing(6);
  auto* first = new QHBoxLayout;
  auto* subject = new QLabel(ticket.subject, content);
  subject->setObjectName(u"ticketSubject"_s);
  subject->setFont(interfaceFont(16, QFont::Bold));
  first->addWidget(subject, 1);
  if (ticket.pendingSync) {
    auto* pending = new PillLabel(kTicketsPendingSync.pick(arabic), content);
    pending->setObjectName(u"ticketPendingSync"_s);
    pending->setFont(interfaceFont(11, QFont::Bold));
    pending->setColours(theme.colors.subdued, withOpacity(theme.colors.subdued, 0.12));
    first->addWidget(pending);
  }
  // Shows the ticket's own value in capitals, "urgent" as "URGENT", in both languages; the chips'
  // labels are not used here. The category below is treated the same way.
  auto* priority = new PillLabel(ticket.priority.toUpper(), content);
  priority->setObjectName(u"ticketPriority"_s);
  priority->setFont(interfaceFont(11, QFont::Bold));
  priority->setColours(colour, withOpacity(colour, 0.10));
  first->addWidget(priority);
  texts->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setSpacing(4);
  auto* folder = new QLabel(content);
  folder->setPixmap(materialIconPixmap(u"folder", theme.colors.subdued, 14));
  second->addWidget(folder);
  auto* category = new QLabel(ticket.category.toUpper(), content);
  category->setObjectName(u"ticketCategory"_s);
  category->setFont(interfaceFont(12, QFont::DemiBold));
  second->addWidget(category);
  second->addStretch(1);
  auto* date = new QLabel(supportTicketDate(ticket.createdAt), content);
  date->setObjectName(u"ticketDate"_s);
  date->setFont(interfaceFont(12));
  date->setStyleSheet(u"color: %1;"_s.arg(theme.colors.subdued.name()));
  second->addWidget(date);
  texts->addLayout(second);
  row->addLayout(texts, 1);

  auto* arrow = new QLabel(content);
  // Qt does not mirror a pixmap by itself, so the arrow that points onwards is picked by hand for
  // the reading direction.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  arrow->setPixmap(materialIconPixmap(rtl ? u"arrow_back_ios" : u"arrow_forward_ios",
                                      support_colours::blue, 16));
  row->addWidget(arrow);

  auto* card = new AppCard(content);
  card->setObjectName(u"supportTicketTile"_s);
  card->setProperty("ticketId", ticket.id);
  if (!ticket.pendingSync && !ticket.id.isEmpty()) {
    // Copied, because the ticket belongs to a list inside render() that no longer exists when the
    // user taps.
    const QString id = ticket.id;
    card->setOnTap([this, id] { router_.push(u"/support/tickets/"_s + pathSegment(id)); });
  }
  return card;
}

// No layout moves the floating button, so it is placed again after a change of size.
void SupportTicketsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton(openTicket_, QSize(openTicket_->sizeHint().width(), 52));
}

void SupportTicketsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A switch between left-to-right and right-to-left need not change the size, so resizeEvent()
  // cannot be relied on to move the button.
  if (event->type() == QEvent::LayoutDirectionChange)
    placeFloatingButton(openTicket_, QSize(openTicket_->sizeHint().width(), 52));
}

}  // namespace hc
