/*
 * Fills the orders tab with one card for each entry of a fixed design table. The tab's constructor
 * joins a design (title, icon, accent) to the rows of the same kind in the workspace state and
 * hands both to a new card. The card keeps its own copies, lays out header and tiles once, and
 * does not change them afterwards. Its buttons lead to two handlers: printing builds a server
 * address from the record's id, while adding opens a dialog for the appointment.
 */
#include "features/clinical/ui/workspace_orders_tab.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_order_payloads.h"
#include "features/clinical/state/workspace_items.h"
#include "features/clinical/ui/workspace_item_tile.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kPrintList{u"طباعة"_s, u"Print"_s};
const Bilingual kAddRow{u"إضافة"_s, u"Add"_s};
const Bilingual kNoOrders{u"لا يوجد طلبات."_s, u"No orders recorded."_s};

// The fixed look of one card. The rows are not here: the tab finds them through `kind`, so a new
// entry needs a matching workspace item kind.
struct OrdersListDesign {
  // Must be a kind that workspaceItemKind() finds, since the tab's constructor dereferences the
  // result directly.
  std::string_view kind;
  Bilingual title;
  // A literal that ends in a null character, which QString::fromUtf16 needs as it gets no length.
  const char16_t* icon;
  QColor accent;
};

// The lists of the tab, in the order of kWorkspaceItemKinds.
const OrdersListDesign kOrdersLists[] = {
    {"prescription",
     {u"الوصفات الطبية"_s, u"Prescriptions"_s},
     u"local_pharmacy",
     QColor(0x15, 0x65, 0xC0)},
    {"radiology",
     {u"طلبات الأشعة"_s, u"Radiology Orders"_s},
     u"settings_overscan",
     QColor(0x6A, 0x1B, 0x9A)},
    {"lab",
     {u"التحاليل المخبرية"_s, u"Laboratory Orders"_s},
     u"colorize",
     QColor(0x00, 0x89, 0x7B)},
    {"procedure", {u"الإجراءات الطبية"_s, u"Procedures"_s}, u"healing", QColor(0xEF, 0x6C, 0x00)},
    {"device",
     {u"الأجهزة والمعدات"_s, u"Assisted Devices"_s},
     u"accessible",
     QColor(0x5D, 0x40, 0x37)},
    {"referral", {u"الإحالات الطبية"_s, u"Referrals"_s}, u"forward", QColor(0xC6, 0x28, 0x28)},
};

}  // namespace

// Both arguments are moved into the members first, so the body reads fields_ and context_; the
// parameters are left in a moved-from state.
WorkspaceOrdersList::WorkspaceOrdersList(Fields fields, WorkspaceOrdersContext context, bool arabic,
                                         QWidget* parent)
    : QFrame(parent), fields_(std::move(fields)), context_(std::move(context)), arabic_(arabic) {
  setObjectName(u"ordersList_"_s + fields_.kind);
  styleAsCard(this);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setFixedSize(36, 36);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIcon(fields_.icon, fields_.accent).pixmap(20, 20));
  // HexArgb writes the alpha into the colour's name; plain name() would drop it and give the full
  // accent.
  icon->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; }"_s.arg(
      withOpacity(fields_.accent, 0.12).name(QColor::HexArgb)));
  header->addWidget(icon);
  auto* title = new QLabel(this);
  title->setObjectName(u"listTitle"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  title->setText(fields_.title.pick(arabic_));
  title->setMinimumWidth(40);
  // Ignored keeps a long title from widening the card: it takes the width the other header items
  // leave, down to the 40 pixels set above.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(title, 1);
  // Needs both a print page for the kind and at least one row. It is decided once, so a list that
  // gets its first row shows the button when its card is next built.
  if (!workspaceListPrintPath(fields_.kind, context_.recordId).isEmpty() && !fields_.rows.empty()) {
    auto* print = new QToolButton(this);
    print->setObjectName(u"printListButton"_s);
    print->setAutoRaise(true);
    print->setCursor(Qt::PointingHandCursor);
    print->setIcon(materialIcon(u"print", theme.colors.subdued));
    print->setIconSize(QSize(20, 20));
    print->setToolTip(kPrintList.pick(arabic_));
    print->setAccessibleName(kPrintList.pick(arabic_));
    connect(print, &QToolButton::clicked, this, &WorkspaceOrdersList::printList);
    header->addWidget(print);
  }
  auto* add = new QPushButton(materialIcon(u"add", Qt::white), kAddRow.pick(arabic_), this);
  add->setObjectName(u"addButton"_s);
  add->setCursor(Qt::PointingHandCursor);
  add->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 6px 12px; font-weight: bold; }"_s.arg(fields_.accent.name()));
  connect(add, &QPushButton::clicked, this, &WorkspaceOrdersList::addRow);
  header->addWidget(add);
  column->addLayout(header);
  // The button stays visible but disabled. The reason is given twice, as a tooltip and as a line
  // under the header, because a tooltip shows only on hovering.
  if (context_.recordPendingSync) {
    const QString hint = clinical_texts::recordPendingSync.pick(arabic_);
    add->setEnabled(false);
    add->setToolTip(hint);
    // setStyleSheet replaces the whole sheet, so the base rule is repeated and the paler disabled
    // rule added after it.
    add->setStyleSheet(add->styleSheet() +
                       u" QPushButton:disabled { background: %1; }"_s.arg(
                           withOpacity(fields_.accent, 0.4).name(QColor::HexArgb)));
    auto* pending = new QLabel(hint, this);
    pending->setObjectName(u"pendingSyncHint"_s);
    pending->setWordWrap(true);
    pending->setFont(interfaceFont(12));
    setTextColor(pending, theme.colors.subdued);
    column->addWidget(pending);
  }

  if (fields_.rows.empty()) {
    auto* empty = new QLabel(kNoOrders.pick(arabic_), this);
    empty->setObjectName(u"emptyLabel"_s);
    empty->setAlignment(Qt::AlignCenter);
    setTextColor(empty, theme.colors.subdued);
    column->addWidget(empty);
  }
  // The tile builder reads kind, context and language back from this card, which works because the
  // initialiser list has already set them.
  for (const Json& row : fields_.rows) column->addWidget(buildWorkspaceItemTile(*this, row));
}

void WorkspaceOrdersList::printList() {
  // For kind "lab" and record 42 the path is "print/lab/42/", and the address below ends in
  // "/clinic/print/lab/42/".
  const QString path = workspaceListPrintPath(fields_.kind, context_.recordId);
  if (path.isEmpty()) return;
  const QString address = serverWebBase() + u"/clinic/"_s + path;
  // The lambda holds the address by value and the card by QPointer, which turns null if the card
  // is destroyed before the lambda runs.
  launch([screen = QPointer<QWidget>(this), address] {
    return printDocumentFromScreen(screen.data(), address);
  });
}

void WorkspaceOrdersList::addRow() {
  // Checked here too, since this method is public and can be called without the disabled button.
  if (context_.recordPendingSync) return;
  // A referral has its own dialog and gets no "kind"; the other kinds share the composer, which is
  // told by "kind" what to add.
  const bool referral = fields_.kind == u"referral";
  DialogArguments arguments{{{u"visitId"_s, context_.appointmentId}, {u"arabic"_s, arabic_}}};
  if (!referral) arguments.values.insert(u"kind"_s, fields_.kind);
  presentFeatureSheet(this, referral ? u"ReferralDialog"_s : u"ClinicalOrderComposer"_s, arguments);
}

WorkspaceOrdersTab::WorkspaceOrdersTab(WorkspaceOrdersContext context,
                                       const ClinicalWorkspaceState& state, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(u"workspaceOrdersTab"_s);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16 + 100);
  column->setSpacing(16);
  const bool arabic = isArabicUi();
  for (const OrdersListDesign& design : kOrdersLists) {
    // The length is passed because a string_view does not promise a closing null character.
    const QString kind = QString::fromLatin1(design.kind.data(), qsizetype(design.kind.size()));
    const WorkspaceItemKind* itemKind = workspaceItemKind(kind);
    // `rows` is a pointer to a member of the state, so one loop serves every kind. Rows and
    // context are copied into the card.
    column->addWidget(new WorkspaceOrdersList({design.title, QString::fromUtf16(design.icon),
                                               design.accent, state.*(itemKind->rows), kind},
                                              context, arabic, content));
  }
  // The content is stretched to the viewport's height; this takes up the spare space so that the
  // cards stay at the top.
  column->addStretch(1);
  setWidget(content);
}

}  // namespace hc
