/*
 * Lists the formulas for derived analytes as cards, with an empty page and two buttons that open
 * the editor. loadFormulasAndAnalytes() fills formulas_ and analytes_, render() turns the formulas
 * into keyed rows, and the list gets each card from buildCard through its slot callback. The
 * analytes are not displayed; they are only passed on to the editor. The editor's callback starts
 * the load again, while a language change renders the stored formulas anew.
 */
#include "features/lab_services/ui/calculated_formulas_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/formula_editor_sheet.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const Bilingual kFormulasTitle{u"المعادلات المخبرية الآلية"_s, u"Automated Calculated Formulas"_s};
const Bilingual kNewFormula{u"معادلة جديدة"_s, u"New Formula"_s};
const Bilingual kNoFormulas{u"لا توجد معادلات حسابية مشتقة مبرمجة."_s,
                            u"No derived formulas configured."_s};
const Bilingual kAddFormula{u"إضافة معادلة LDL / Anion Gap"_s, u"Add Formula"_s};
const Bilingual kDerivedAnalyte{u"فحص مشتق"_s, u"Derived Analyte"_s};
const Bilingual kFormulaPrefix{u"المعادلة: "_s, u"Formula: "_s};
const Bilingual kActiveChip{u"مفعّلة"_s, u"ACTIVE"_s};

}  // namespace

CalculatedFormulasScreen::CalculatedFormulasScreen(
    std::shared_ptr<LabServicesRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"calculatedFormulasScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(
      makeLabServicesBar(u"formulas"_s, currentTheme().colors.primary, this));
  column->addWidget(bar_->bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"formulasLoading"_s, colours::blue, body_);
  body_->addWidget(loadingPage_);

  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"formulaList"_s);
  // The extra bottom padding lets the last card scroll clear of the floating button, which lies
  // over the list.
  list_->setPadding(QMargins(16, 16, 16, 16 + kLabServicesFloatingHeight + 24));
  list_->setSpacing(10);
  // The first callback makes an empty slot and the second fills a slot for a given row, so a slot
  // holds nothing of its own before it is filled.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        // The print covers all that a card is built from. The language suffix is needed because
        // the formula's JSON is the same in both languages and would otherwise give the same hash
        // after a switch.
        const QString print =
            QString::fromStdString(dumpCompact(row.formula)) + (row.arabic ? u"|ar"_s : u"|en"_s);
        // The builder captures `row` by reference, so it is good only while this callback runs and
        // must not be kept for later.
        static_cast<CardSlot*>(slot)->show(
            qHash(print), [this, &row] { return buildCard(row.formula, row.arabic); });
      });
  listPage_ = lazyListPage(list_, u"formulaListPage"_s);
  body_->addWidget(listPage_);

  auto* empty = new EmptyStatePage(u"formulasEmpty"_s, u"formulasEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"calculate", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  // Created without text; retranslate() supplies it, as it does for the floating button.
  addFormula_ = new QPushButton(materialIcon(u"add", Qt::white), QString(), empty);
  addFormula_->setObjectName(u"addFormulaButton"_s);
  addFormula_->setAutoDefault(false);
  addFormula_->setCursor(Qt::PointingHandCursor);
  addFormula_->setFont(interfaceFont(14, QFont::Bold));
  addFormula_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
      u" padding: 10px 18px; }"_s.arg(styleSheetColor(colours::blue)));
  connect(addFormula_, &QPushButton::clicked, this, &CalculatedFormulasScreen::openEditor);
  // The cast is unchecked and depends on EmptyStatePage using a QVBoxLayout.
  auto* emptyColumn = static_cast<QVBoxLayout*>(empty->layout());
  // Both inserts go in front of the layout's last item, and the count is read again for the
  // second. With 4 items the spacing goes in at 3, the count becomes 5, and the button goes in at
  // 4, after the spacing and still before the last item.
  emptyColumn->insertSpacing(emptyColumn->count() - 1, 12);
  emptyColumn->insertWidget(emptyColumn->count() - 1, addFormula_, 0, Qt::AlignHCenter);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  newFormula_ = makeLabServicesFloatingButton(u"newFormulaButton"_s, u"add"_s,
                                              currentTheme().colors.primary, this);
  connect(newFormula_, &QPushButton::clicked, this, &CalculatedFormulasScreen::openEditor);

  followLanguage(this, [this] {
    retranslate();
    render();
  });
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadFormulasAndAnalytes());
  });
}

CalculatedFormulasScreen::~CalculatedFormulasScreen() = default;

// The floating button is placed last because its width depends on the text just set.
void CalculatedFormulasScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kFormulasTitle.pick(code));
  emptyText_->setText(kNoFormulas.pick(code));
  addFormula_->setText(kAddFormula.pick(code));
  newFormula_->setText(kNewFormula.pick(code));
  placeNewButton();
}

// Rebuilds all rows from formulas_, giving each the current language, so the same path serves both
// a finished load and a language change.
void CalculatedFormulasScreen::render() {
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const Json& formula : formulas_) {
    const QString id = textFormQ(member(formula, "id"));
    // Keeps the row keys apart when ids repeat: the count is 0 at the first sight of an id, so
    // three formulas with id 7 get the keys "7", "7#1" and "7#2". Formulas without an id share one
    // text form and are numbered the same way.
    const int repeat = seen[id]++;
    rows.push_back({formula, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Read before the move below, after which the contents of `rows` can no longer be relied on.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

// Takes the language from the row and not from the current setting, so that the card matches the
// print it was requested with.
QWidget* CalculatedFormulasScreen::buildCard(const Json& formula, bool arabic) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  auto* icon = new QLabel(content);
  icon->setFixedSize(44, 44);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIconPixmap(u"functions", colours::blue, 24, devicePixelRatioF()));
  icon->setStyleSheet(u"background: %1; border-radius: 22px;"_s.arg(
      styleSheetColor(withOpacity(colours::blue, 0.12))));
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title =
      new QLabel(textOr(formula, "target_analyte_name", kDerivedAnalyte.pick(arabic)), content);
  title->setObjectName(u"formulaTarget"_s);
  title->setFont(interfaceFont(16, QFont::Bold));
  title->setWordWrap(true);
  texts->addWidget(title);
  // U+2066 starts a left-to-right isolate and U+2069 ends it. The two must stay paired, or the
  // isolate would run on to the end of the paragraph.
  auto* expression = new QLabel(
      // The expression reads left to right inside an Arabic line too.
      kFormulaPrefix.pick(arabic) + QChar(0x2066) +
          textFormQ(member(formula, "formula_expression")) + QChar(0x2069),
      content);
  expression->setObjectName(u"formulaExpression"_s);
  expression->setFont(figuresFont(13));
  expression->setWordWrap(true);
  expression->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::blue)));
  texts->addWidget(expression);
  row->addLayout(texts, 1);
  PillLabel* active = makeLabServicesChip(kActiveChip.pick(arabic), colours::green, content);
  active->setObjectName(u"formulaActive"_s);
  row->addWidget(active, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content);
  card->setObjectName(u"formulaCard"_s);
  return card;
}

// The two requests run one after the other. The screen may be destroyed during either, so the
// repository is held locally and `self` is checked before any member is written.
QCoro::Task<> CalculatedFormulasScreen::loadFormulasAndAnalytes() {
  QPointer<CalculatedFormulasScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  loading_ = true;
  render();
  std::vector<Json> formulas;
  std::vector<Json> analytes;
  bool loaded = false;
  try {
    formulas = co_await repository->loadFormulas();
    analytes = co_await repository->loadAnalytes();
    // Reached only when both requests succeed. If the analytes fail, the formulas just fetched are
    // dropped too, so the two stored lists always come from the same load.
    loaded = true;
  } catch (...) {
    // The page says nothing of a failed load: it ends the loading.
  }
  if (!self) co_return;
  // After a failure the previous lists stay: a failed reload shows the earlier cards again, and a
  // failed first load ends on the empty page.
  if (loaded) {
    formulas_ = std::move(formulas);
    analytes_ = std::move(analytes);
  }
  loading_ = false;
  render();
}

// Passes the analytes as they stand now, which is an empty list until a load has succeeded. The
// callback holds the screen weakly, since it may be gone by the time the editor calls back.
void CalculatedFormulasScreen::openEditor() {
  const QPointer<CalculatedFormulasScreen> self(this);
  openFormulaEditorSheet(this, repository_, analytes_, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadFormulasAndAnalytes());
  });
}

// The button is in no layout, so it has to be placed by hand whenever its text, the screen's size
// or the layout direction changes.
void CalculatedFormulasScreen::placeNewButton() {
  placeFloatingButton(newFormula_,
                      QSize(newFormula_->sizeHint().width(), kLabServicesFloatingHeight));
}

void CalculatedFormulasScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeNewButton();
}

void CalculatedFormulasScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction alone brings no resize event, so the button would otherwise stay where
  // the old direction had put it.
  if (event->type() == QEvent::LayoutDirectionChange) placeNewButton();
}

}  // namespace hc
