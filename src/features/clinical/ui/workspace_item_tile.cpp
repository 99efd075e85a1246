/*
 * Turns one JSON row of a visit's workspace list into a tile with a title, a subtitle and the
 * buttons that suit its kind. Plain functions first derive the texts, the presence of a result and
 * the report address from the row; buildWorkspaceItemTile then lays out the widgets and connects
 * the clicks. The click handlers work on values copied while the tile is built, so they need
 * neither the row nor a list that is still alive. Actions that address an item by its server id
 * stay disabled until the row has one.
 */
#include "features/clinical/ui/workspace_item_tile.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/state/workspace_items.h"
#include "features/clinical/ui/workspace_orders_tab.h"
#include "shell/navigation/router.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/message_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// A text member: its value, `fallback` when absent or null, nullopt when it
// holds another kind of value.
std::optional<QString> tileText(const Json& row, std::string_view key, const QString& fallback) {
  const Json& value = member(row, key);
  if (value.is_null()) return fallback;
  if (!value.is_string()) return std::nullopt;
  return fromStd(value.get_ref<const std::string&>());
}

const Bilingual kParseError{u"تعذرت قراءة البند"_s, u"Parse Error"_s};
const Bilingual kTileMedication{u"دواء"_s, u"Medication"_s};
const Bilingual kTileDispensed{u"تم الصرف"_s, u"Dispensed"_s};
const Bilingual kTileLabTest{u"فحص مخبري"_s, u"Lab Test"_s};
const Bilingual kTileRadiology{u"أشعة"_s, u"X-Ray"_s};
const Bilingual kTileProcedure{u"إجراء"_s, u"Procedure"_s};
const Bilingual kTileDevice{u"جهاز"_s, u"Device"_s};
const Bilingual kTileSpecialist{u"أي استشاري متاح"_s, u"Any specialist"_s};
const Bilingual kTileItem{u"بند"_s, u"Item"_s};

// The states of an order and a referral as the server writes them.
constexpr KeyLabel kOrderStatuses[] = {
    {u"pending", u"قيد الانتظار", u"Pending"},
    {u"ordered", u"مطلوب", u"Ordered"},
    {u"in_progress", u"قيد التنفيذ", u"In progress"},
    {u"collected", u"تم سحب العينة", u"Sample collected"},
    {u"sample_collected", u"تم سحب العينة", u"Sample collected"},
    {u"processing", u"قيد المعالجة", u"Processing"},
    {u"completed", u"مكتمل", u"Completed"},
    {u"dispensed", u"تم الصرف", u"Dispensed"},
    {u"accepted", u"مقبولة", u"Accepted"},
    {u"rejected", u"مرفوضة", u"Rejected"},
    {u"declined", u"مرفوضة", u"Declined"},
    {u"cancelled", u"ملغى", u"Cancelled"},
    {u"scheduled", u"مجدول", u"Scheduled"},
};

constexpr KeyLabel kOrderUrgencies[] = {
    {u"routine", u"اعتيادي", u"Routine"},
    {u"urgent", u"عاجل", u"Urgent"},
    {u"stat", u"عاجل فوري", u"STAT"},
};

const Bilingual kEditReport{u"تحرير التقرير الطبي للإجراء"_s, u"Edit Procedure Report"_s};
const Bilingual kPrintReport{u"طباعة تقرير A4 معتمد"_s, u"Print A4 Report"_s};
const Bilingual kViewResult{u"عرض النتيجة"_s, u"View Result"_s};
const Bilingual kDeleteItem{u"حذف"_s, u"Delete"_s};
const Bilingual kPendingSync{u"بانتظار المزامنة مع الخادم"_s,
                             u"Waiting to be synchronised with the server"_s};
const Bilingual kNoLabPdf{u"لم يتم رفع ملف PDF لهذا الفحص بعد."_s,
                          u"No PDF file uploaded for this lab order yet."_s};
const QColor kNoPdfOrange{0xFF, 0x98, 0x00};

QToolButton* tileButton(QWidget* parent, const QString& objectName, QStringView icon,
                        const QColor& color, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, color));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tip);
  // The button shows only an icon, so the tip also serves as the name that screen readers
  // announce.
  button->setAccessibleName(tip);
  return button;
}

// Without the server's identifier the button cannot act yet.
void needsServerId(QToolButton* button, const std::optional<qint64>& id, bool arabic) {
  if (id) return;
  button->setEnabled(false);
  // The reason is added behind the action's name, so the tip still tells what the button is for.
  // The accessible name keeps its shorter form.
  button->setToolTip(button->toolTip() + u" — "_s + kPendingSync.pick(arabic));
}

// GET the report's print data; when the server has it, print the report's
// page. A failed request says so.
QCoro::Task<> printProcedureReport(QPointer<QWidget> context, qint64 procedureId) {
  const QString id = pathSegment(QString::number(procedureId));
  bool failed = false;
  // The client lookup, the request and the printing share one try block, so an exception from any
  // of these steps ends in the same message.
  try {
    const std::shared_ptr<ApiClient> client = serviceLocator().get<ApiClient>();
    const ApiReply reply = co_await client->get(u"doctor/procedures/"_s + id + u"/print-data/"_s);
    if (member(reply.body, "status") == "success")
      co_await printA4Document(serverWebBase() + u"/clinic/print/procedure-report/"_s + id + u'/');
  } catch (...) {
    failed = true;
  }
  // The list may have been destroyed during the wait; the QPointer is then null and the failure
  // passes without a message.
  if (failed && context)
    showMessage(context, {printFailedText().pick(isArabicUi()), printFailedColor()});
}

}  // namespace

// Both texts start unset, and a branch leaves one unset when a member holds the wrong kind of
// value. A single unset text turns the whole tile into "Parse Error". A lab row without a status
// gets the label of "pending", whereas a status of 3 gives the parse error.
WorkspaceItemTileText workspaceItemTileText(const QString& kind, const Json& row, bool arabic) {
  const QStringView code = arabic ? u"ar" : u"en";
  if (!row.is_object()) return {kParseError.pick(arabic), {}};
  // The parts of a subtitle that hold something, joined by bullets.
  const auto joined = [](const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
      // A part of blanks only is dropped together with its bullet: "500 mg", "" and "5 days"
      // become "500 mg • 5 days".
      if (!part.trimmed().isEmpty()) shown << part;
    }
    return shown.join(u" • "_s);
  };
  std::optional<QString> title;
  std::optional<QString> subtitle;
  if (kind == u"prescription") {
    title = tileText(row, "medication_name", kTileMedication.pick(arabic));
    QStringList parts{textOr(row, "dose"), textOr(row, "frequency"), textOr(row, "duration")};
    if (member(row, "status") == "dispensed") parts << u"✅ "_s + kTileDispensed.pick(arabic);
    subtitle = joined(parts);
  } else if (kind == u"radiology" || kind == u"lab") {
    title = tileText(row, "service_name",
                     (kind == u"lab" ? kTileLabTest : kTileRadiology).pick(arabic));
    // A status that is not text skips the assignment, and the unset subtitle leads to the parse
    // error at the end.
    if (const std::optional<QString> status = tileText(row, "status", u"pending"_s))
      subtitle = keyLabel(kOrderStatuses, *status, code);
  } else if (kind == u"procedure") {
    title = tileText(row, "name", kTileProcedure.pick(arabic));
    subtitle = tileText(row, "category", {});
  } else if (kind == u"device") {
    title = tileText(row, "device_name", kTileDevice.pick(arabic));
    subtitle = tileText(row, "instructions", {});
  } else if (kind == u"referral") {
    // An absent or blank name means that no doctor was chosen and shows "Any specialist". A name
    // of another type leaves the title unset.
    if (const std::optional<QString> name = tileText(row, "target_doctor_name", {})) {
      title =
          name->trimmed().isEmpty() ? kTileSpecialist.pick(arabic) : doctorTitleName(*name, code);
    }
    // These members are read with textOr, which yields a plain string, so the subtitle is set in
    // any case and a referral's parse error can come from its name alone.
    subtitle = joined({keyLabel(kOrderStatuses, textOr(row, "status", u"pending"_s), code),
                       keyLabel(kOrderUrgencies, textOr(row, "urgency"), code)});
  } else {
    return {kTileItem.pick(arabic), {}};
  }
  if (!title || !subtitle) return {kParseError.pick(arabic), {}};
  return {*title, *subtitle};
}

// Either member is enough, and the comparison is exact: "completed" in status, or "Completed" with
// a capital in status_display. An absent member matches neither.
bool workspaceItemHasResult(const QString& kind, const Json& row) {
  if (kind != u"radiology" && kind != u"lab") return false;
  return member(row, "status") == "completed" || member(row, "status_display") == "Completed";
}

// Accepts only an absolute http or https address with a host. A relative path such as
// "media/r.pdf" has no scheme and gives nullopt. The result is the trimmed text itself, not a form
// rewritten by QUrl.
std::optional<QString> labReportAddress(const Json& row) {
  const Json& file = member(row, "report_file");
  if (!file.is_string()) return std::nullopt;
  const QString text = fromStd(file.get_ref<const std::string&>()).trimmed();
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
    return std::nullopt;
  return text;
}

// For kind "device" and record 15 the path is "print/device-order/15/", without a leading slash.
// Kinds that have no such page, among them "procedure" and "referral", give an empty string, which
// callers have to check for.
QString workspaceListPrintPath(const QString& kind, qint64 recordId) {
  QString page;
  if (kind == u"prescription")
    page = u"prescription"_s;
  else if (kind == u"radiology")
    page = u"radiology"_s;
  else if (kind == u"lab")
    page = u"lab"_s;
  else if (kind == u"device")
    page = u"device-order"_s;
  else
    return {};
  return u"print/"_s + page + u'/' + pathSegment(QString::number(recordId)) + u'/';
}

// Two directions are at work: the side comes from the application's layout, while the order inside
// the label follows its own text. An English drug name in the Arabic interface thus lines up with
// its neighbours and still reads left to right. The text has to be set before the call, because it
// is examined here.
void alignToReadingSide(QLabel* label, Qt::Alignment vertical) {
  const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  label->setAlignment(lineStartAlignment(rightToLeft) | vertical);
  label->setLayoutDirection(label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

// The tile is a child of the list and is destroyed with it. Language, colours and texts are taken
// once, at building, so a changed row or language needs a new tile.
QWidget* buildWorkspaceItemTile(WorkspaceOrdersList& list, const Json& row) {
  const QString& kind = list.fields().kind;
  const bool arabic = list.arabic();
  const Theme& theme = currentTheme();
  const WorkspaceItemTileText text = workspaceItemTileText(kind, row, arabic);
  const std::optional<qint64> id = workspaceItemId(row);

  auto* tile = new QFrame(&list);
  tile->setObjectName(u"workspaceItemTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one object. QLabel derives from QFrame, so a rule for the type would
  // draw the border around the labels as well.
  tile->setStyleSheet(u"#workspaceItemTile { border: 1px solid %1; border-radius: 10px; }"_s.arg(
      theme.colors.faintOutline.name()));
  auto* row_ = new QHBoxLayout(tile);
  row_->setContentsMargins(12, 8, 8, 8);
  row_->setSpacing(6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(text.title, tile);
  title->setObjectName(u"tileTitle"_s);
  title->setFont(interfaceFont(14, QFont::Bold));
  title->setWordWrap(true);
  alignToReadingSide(title, Qt::AlignVCenter);
  texts->addWidget(title);
  auto* subtitle = new QLabel(text.subtitle, tile);
  subtitle->setObjectName(u"tileSubtitle"_s);
  subtitle->setFont(interfaceFont(12));
  subtitle->setWordWrap(true);
  alignToReadingSide(subtitle, Qt::AlignVCenter);
  setTextColor(subtitle, theme.colors.subdued);
  // A hidden label takes no room in the layout, so a tile without a subtitle closes up around its
  // title.
  subtitle->setVisible(!text.subtitle.isEmpty());
  texts->addWidget(subtitle);
  row_->addLayout(texts, 1);

  // The handlers hold this guarded pointer instead of the reference, so they can tell when the
  // list is gone. The context below is copied for the same reason.
  QPointer<WorkspaceOrdersList> owner(&list);
  const WorkspaceOrdersContext context = list.context();
  if (kind == u"procedure") {
    auto* edit = tileButton(tile, u"editReportButton"_s, u"edit", theme.colors.primary,
                            kEditReport.pick(arabic));
    needsServerId(edit, id, arabic);
    const QString name = textOr(row, "name", u"Procedure"_s);
    // With the tile as the connection's context object, the handler is disconnected when the tile
    // is destroyed.
    QObject::connect(edit, &QToolButton::clicked, tile, [owner, id, context, name, arabic] {
      if (!owner || !id) return;
      presentFeatureSheet(owner, u"ProcedureReportEditor"_s,
                          {{{u"procedureId"_s, *id},
                            {u"visitId"_s, context.appointmentId},
                            {u"procedure"_s, name},
                            {u"arabic"_s, arabic}}},
                          true, 0.9);
    });
    row_->addWidget(edit);
    auto* print = tileButton(tile, u"printReportButton"_s, u"print", theme.colors.primary,
                             kPrintReport.pick(arabic));
    needsServerId(print, id, arabic);
    QObject::connect(print, &QToolButton::clicked, tile, [owner, id] {
      if (owner && id) fireAndForget(printProcedureReport(owner.data(), *id));
    });
    row_->addWidget(print);
  }
  if (workspaceItemHasResult(kind, row)) {
    const bool lab = kind == u"lab";
    auto* view = tileButton(tile, u"viewResultButton"_s, lab ? u"picture_as_pdf" : u"visibility",
                            theme.colors.primary, kViewResult.pick(arabic));
    // A lab result opens through its report address and works without the server's id; a radiology
    // result is found by that id.
    if (!lab) needsServerId(view, id, arabic);
    const std::optional<QString> report = labReportAddress(row);
    QObject::connect(view, &QToolButton::clicked, tile, [owner, id, context, lab, report, arabic] {
      if (!owner) return;
      // The router getter may be unset or may return null; a click then opens nothing, though a
      // lab row without a report still shows its message.
      Router* router = context.router ? context.router() : nullptr;
      if (lab) {
        if (!report) {
          showMessage(owner, {kNoLabPdf.pick(arabic), kNoPdfOrange});
          return;
        }
        // The two viewers are addressed differently: the lab viewer gets the report address as an
        // argument beside a fixed route, the radiology viewer has the id in the route,
        // "/radiology/viewer/8" for id 8.
        if (router) router->push(u"/lab/viewer"_s, *report);
      } else if (router && id) {
        router->push(u"/radiology/viewer/"_s + pathSegment(QString::number(*id)));
      }
    });
    row_->addWidget(view);
  }
  auto* remove =
      tileButton(tile, u"deleteButton"_s, u"delete", theme.colors.error, kDeleteItem.pick(arabic));
  remove->setStyleSheet(u"QToolButton { background: %1; border-radius: 8px; }"_s.arg(
      withOpacity(theme.colors.error, 0.1).name(QColor::HexArgb)));
  needsServerId(remove, id, arabic);
  // Unlike the other handlers, this one does not check the list, since it uses only its copies.
  // The provider is looked up by appointment at the click, and the tile itself is not touched
  // here.
  QObject::connect(remove, &QToolButton::clicked, tile, [kind, id, context] {
    if (!id) return;
    fireAndForget(
        clinicalWorkspaceProvider().read(context.appointmentId).deleteWorkspaceItem(kind, *id));
  });
  row_->addWidget(remove);
  return tile;
}

}  // namespace hc
