/*
 * Lays out a fixed 9 by 9 grid of labelled cells below a title bar and a hint. BiobankGrid creates
 * its labels once and places them by hand on every resize. Height and placement both take the cell
 * size from biobankCellSize, so they agree for any given width. The screen puts the grid in a
 * scroll area and changes only the title and hint with the language.
 */
#include "features/lab_services/ui/biobank_grid_screen.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kBiobankSide = 9;
constexpr int kBiobankGap = 6;
const QColor kBiobankCell(0x1F, 0x29, 0x37);

const Bilingual kBiobankTitle{u"مصفوفة إحداثيات البنك الحيوي المبرّد"_s,
                              u"Cryo-Biobank Coordinate Matrix"_s};
const Bilingual kBiobankHint{u"اختر رقم عينة لعرض خريطة التخزين المبرّد"_s,
                             u"Select an accession to view Cryo-Storage Map"_s};

// Takes the 8 gaps off the width and divides the rest by 9: 480 gives (480 - 48) / 9 = 48.
// Division rounds down, so 484 also gives 48 and leaves 4 pixels over. The lower bound of 1 keeps
// the size positive at very small widths.
int biobankCellSize(int width) {
  return std::max(1, (width - (kBiobankSide - 1) * kBiobankGap) / kBiobankSide);
}

}  // namespace

// The quotient gives the letter and the remainder the number: index 10 is row 1, column 1, so
// "B2", and index 80 is "I9".
QString biobankPositionName(int index) {
  return QChar(u'A' + index / kBiobankSide) + QString::number(index % kBiobankSide + 1);
}

BiobankGrid::BiobankGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(u"biobankGrid"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  for (int i = 0; i < kBiobankSide * kBiobankSide; ++i) {
    auto* cell = new QLabel(biobankPositionName(i), this);
    cell->setObjectName(u"biobankCell"_s);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFont(figuresFont(11, QFont::Bold));
    // Set on the cell itself so that it does not inherit a right-to-left direction; the grid's own
    // direction still decides the order of the columns.
    cell->setLayoutDirection(Qt::LeftToRight);
    cell->setStyleSheet(
        u"QLabel { background: %1; color: rgba(255,255,255,178);"
        u" border-radius: 4px; }"_s.arg(kBiobankCell.name()));
  }
}

// At width 300 the cells are 28 wide, so the height is 9 * 28 + 8 * 6 = 300.
int BiobankGrid::heightForWidth(int width) const {
  return kBiobankSide * biobankCellSize(width) + (kBiobankSide - 1) * kBiobankGap;
}

QSize BiobankGrid::sizeHint() const {
  return QSize(480, heightForWidth(480));
}

void BiobankGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int size = biobankCellSize(width());
  // Relies on the labels coming back in the order they were created, since the position in this
  // list is the cell index. Another direct child with this object name would shift the cells.
  const QList<QLabel*> cells = findChildren<QLabel*>(u"biobankCell"_s, Qt::FindDirectChildrenOnly);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < cells.size(); ++i) {
    const int column = i % kBiobankSide;
    const int row = i / kBiobankSide;
    const int x = column * (size + kBiobankGap);
    // Right to left mirrors the columns. At width 480 with cells of 48, column 0 moves to x = 432
    // and column 8 to x = 0.
    cells[i]->setGeometry(rtl ? width() - x - size : x, row * (size + kBiobankGap), size, size);
  }
}

BiobankGridScreen::BiobankGridScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(u"biobankGridScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(
      makeLabServicesBar(u"biobank"_s, currentTheme().colors.primary, this));
  column->addWidget(bar_->bar);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"biobankScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the page follow the viewport's width, which is what makes the grid resize its cells.
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 16, 16, 16);
  pageColumn->setSpacing(16);
  auto* hint = new QLabel(page);
  hint->setObjectName(u"biobankHint"_s);
  hint->setWordWrap(true);
  hint->setFont(interfaceFont(15, QFont::Bold));
  pageColumn->addWidget(hint);
  pageColumn->addWidget(new BiobankGrid(page));
  pageColumn->addStretch(1);
  scroll->setWidget(page);
  column->addWidget(scroll, 1);
  followLanguage(this, [this, hint] {
    const QString code = currentLanguageCode();
    bar_->title->setText(kBiobankTitle.pick(code));
    hint->setText(kBiobankHint.pick(code));
  });
  runAfterFirstFrame(this, [this] { showDrawerButtonInShell(*bar_, this); });
}

BiobankGridScreen::~BiobankGridScreen() = default;

}  // namespace hc
