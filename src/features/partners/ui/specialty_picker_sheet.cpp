/*
 * Builds a searchable list inside a bottom sheet and returns the one entry picked from it. The
 * text of the search field drives a filter that rebuilds the kept entries and the list rows
 * together, so a row number is also an index into the kept entries. Mouse clicks, item activation
 * and Enter in the search field all end in one choosing step, which emits the signal first and
 * then closes the sheet with the entry as its result. The opener unpacks that result for the
 * caller's callback.
 */
#include "features/partners/ui/specialty_picker_sheet.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/turnkey_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kSpecialtyBlue(0x00, 0x88, 0xFE);
const QColor kSpecialtyPaleBlue(0xEF, 0xF6, 0xFF);

// The row's widgets lie over a list item, so they let mouse events through: a click lands on the
// list beneath, which can then report the item as clicked.
QWidget* specialtyRow(const MedicalSpecialty& specialty, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 10, 12, 10);
  line->setSpacing(14);
  line->addWidget(
      new RoundIconBadge(u"medical_services"_s, kSpecialtyBlue, kSpecialtyPaleBlue, 36, 20, row));
  auto* label = new QLabel(specialty.label, row);
  label->setObjectName(u"specialtyLabel"_s);
  label->setFont(interfaceFont(15, QFont::Bold));
  label->setWordWrap(true);
  setTextColor(label, currentTheme().colors.onSurface);
  line->addWidget(label, 1);
  return row;
}

}  // namespace

std::vector<MedicalSpecialty> filterSpecialties(const std::vector<MedicalSpecialty>& all,
                                                const QString& text) {
  // The text is matched as typed, without trimming: "card" keeps a label such as "Cardiology",
  // while a single blank keeps just the labels that contain a blank.
  if (text.isEmpty()) return all;
  std::vector<MedicalSpecialty> shown;
  for (const MedicalSpecialty& s : all) {
    if (s.label.contains(text, Qt::CaseInsensitive)) shown.push_back(s);
  }
  return shown;
}

BottomSheet* SpecialtyPickerSheet::open(QWidget* context, std::vector<MedicalSpecialty> specialties,
                                        std::function<void(const MedicalSpecialty&)> onChosen) {
  SheetOptions options;
  options.heightFactor = 0.85;
  options.color = currentTheme().colors.surface;
  BottomSheet* sheet = BottomSheet::open(
      context, new SpecialtyPickerSheet(std::move(specialties), isArabicUi()), options);
  if (!sheet) return nullptr;
  // With context as the receiver, Qt drops the connection once context is destroyed, so the
  // callback can't run for a widget that is gone. A result of another type or an empty callback is
  // ignored.
  QObject::connect(sheet, &BottomSheet::accepted, context,
                   [onChosen = std::move(onChosen)](const QVariant& result) {
                     if (onChosen && result.canConvert<MedicalSpecialty>())
                       onChosen(result.value<MedicalSpecialty>());
                   });
  return sheet;
}

SpecialtyPickerSheet::SpecialtyPickerSheet(std::vector<MedicalSpecialty> specialties, bool arabic,
                                           QWidget* parent)
    : QWidget(parent), all_(std::move(specialties)) {
  setObjectName(u"specialtyPicker"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  auto* handle = new QWidget(this);
  handle->setObjectName(u"dragHandle"_s);
  handle->setFixedSize(50, 5);
  handle->setAttribute(Qt::WA_StyledBackground);
  handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(
      styleSheetColor(withOpacity(theme.colors.subdued, 0.4))));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  search_ = new QLineEdit(this);
  search_->setObjectName(u"specialtySearch"_s);
  const AppLocalizations& t = arabic ? AppLocalizations::arabic() : AppLocalizations::english();
  search_->setPlaceholderText(t.text(texts::specialtySearch));
  search_->addAction(materialIcon(u"search", theme.colors.subdued), QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      u"QLineEdit, QLineEdit:focus { background: %1; border: none; "
      "border-radius: 12px; padding: 12px 8px; }"_s.arg(
          styleSheetColor(theme.components.fieldFill)));
  search_->installEventFilter(this);
  column->addWidget(search_);
  column->addSpacing(12);

  list_ = new QListWidget(this);
  list_->setObjectName(u"specialtyList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(
      u"QListWidget { background: transparent; }"
      u"QListWidget::item { border-bottom: 1px solid %1; }"_s.arg(
          styleSheetColor(theme.colors.faintOutline)));
  // Together with the transparent style above, this lets the sheet's own surface colour show
  // behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  column->addWidget(list_, 1);

  connect(search_, &QLineEdit::textChanged, this, &SpecialtyPickerSheet::filter);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  // No textChanged has fired yet, so the first fill is done by hand; search_ and list_ must both
  // exist by now.
  filter(QString());
}

void SpecialtyPickerSheet::filter(const QString& text) {
  // Entries and rows are replaced in the same call and order, so row n stands for shown_[n].
  // clear() also removes the old items' row widgets.
  shown_ = filterSpecialties(all_, text);
  list_->clear();
  for (const MedicalSpecialty& specialty : shown_) {
    auto* item = new QListWidgetItem(list_);
    // The item has no display text of its own because the row widget draws the label, so the label
    // is given here for assistive tools.
    item->setData(Qt::AccessibleTextRole, specialty.label);
    QWidget* row = specialtyRow(specialty, list_);
    item->setSizeHint(row->sizeHint());
    list_->setItemWidget(item, row);
  }
}

void SpecialtyPickerSheet::choose(int row) {
  // Where the platform activates items on a single click, one press sends both itemClicked and
  // itemActivated; chosen_ lets just the first through. The range check also covers the -1 that
  // row() gives for an unknown item: with 3 entries shown, rows 0 to 2 pass.
  if (chosen_ || row < 0 || row >= static_cast<int>(shown_.size())) return;
  chosen_ = true;
  // A copy, because a slot of specialtyChosen may refill shown_ or delete this widget. The guarded
  // pointer turns null in the latter case, and closing is then skipped.
  const MedicalSpecialty specialty = shown_[static_cast<std::size_t>(row)];
  QPointer<SpecialtyPickerSheet> self(this);
  Q_EMIT specialtyChosen(specialty);
  if (self) BottomSheet::closeWith(this, QVariant::fromValue(specialty));
}

bool SpecialtyPickerSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Down moves from the search field to the first row, so the list can be used without a mouse.
    // With no rows the key takes its normal course.
    if (key->key() == Qt::Key_Down && list_->count() > 0) {
      list_->setFocus(Qt::TabFocusReason);
      list_->setCurrentRow(0);
      return true;
    }
    // Enter picks straight from the field when the filter has left exactly one entry; with none or
    // several the choice would be unclear, so the key goes on to the field.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && shown_.size() == 1) {
      choose(0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hc
