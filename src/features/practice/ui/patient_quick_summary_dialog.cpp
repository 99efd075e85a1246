/*
 * Shows one patient's clinical summary, first from the cached patient list and then from the
 * server. The constructor builds three pages and starts loadClinicalSummary, which fills summary_
 * from the cache when the patient is found there, awaits the server and replaces that value on
 * success. render() chooses the page from loading_, error_ and summary_, so these must be set
 * before it is called; a language change runs it again through retranslate(). localSummary writes
 * the same keys that render() reads, so one drawing path serves both sources.
 */
#include "features/practice/ui/patient_quick_summary_dialog.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/service_locator.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kSummaryBlue{0x00, 0x88, 0xFE};
const QColor kSummaryOrange{0xE6, 0x51, 0x00};
const QColor kSummaryRed{0xD3, 0x2F, 0x2F};
const QColor kSummaryGreen{0x2E, 0x7D, 0x32};
const QColor kSummaryGrey{0x75, 0x75, 0x75};
const QString kUnknownValue = u"--"_s;

namespace summary_text {
// The trailing blank matters: render() appends the patient's name and "..." directly to this text.
const Bilingual fetching{u"جارٍ جلب الملخص السريري لـ "_s, u"Fetching clinical summary for "_s};
const Bilingual unknownError{u"خطأ غير معروف"_s, u"Unknown error"_s};
const Bilingual id{u"المعرّف: "_s, u"ID: "_s};
const Bilingual ageGender{u"العمر/الجنس"_s, u"Age/Gender"_s};
const Bilingual totalVisits{u"إجمالي الزيارات"_s, u"Total Visits"_s};
const Bilingual baseline{u"الأساس السريري"_s, u"Clinical Baseline"_s};
const Bilingual chronic{u"مزمن"_s, u"Chronic"_s};
const Bilingual allergies{u"الحساسية"_s, u"Allergies"_s};
const Bilingual none{u"لا يوجد"_s, u"None"_s};
const Bilingual lastVisit{u"آخر زيارة"_s, u"Last Visit"_s};
const Bilingual upcoming{u"القادمة"_s, u"Upcoming"_s};
const Bilingual close{u"إغلاق"_s, u"Close"_s};
}  // namespace summary_text

// A summary value for display: its text form, or "--" when absent.
QString summaryValue(const Json& summary, std::string_view key) {
  const Json& value = member(summary, key);
  return value.is_null() ? kUnknownValue : textFormQ(value);
}

// Blank, "none" and "no known allergies" (any case) count as nothing.
bool isEmptyFinding(const Json& value) {
  if (value.is_null()) return true;
  // Trimmed and lower-cased first, so " None " and "NO KNOWN ALLERGIES" both match. The "None"
  // that localSummary writes for a null finding is caught here too, and so appears in the
  // interface language.
  const QString text = textFormQ(value).trimmed().toLower();
  return text.isEmpty() || text == u"none" || text == u"no known allergies";
}

// The label is made without a parent; the layout that takes it hands it to its widget. Callers may
// change what is set here, as the fetching text does with the alignment and the id chip with the
// wrapping.
QLabel* summaryLabel(const QString& text, int size, int weight, const QColor& color,
                     const QString& name = {}) {
  auto* label = new QLabel(text);
  // From the reading side of the interface, Latin texts in Arabic too.
  label->setAlignment(
      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignAbsolute | Qt::AlignVCenter);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setFont(interfaceFont(size, weight));
  label->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(color)));
  label->setWordWrap(true);
  return label;
}

// The value label gets the plain name and the tile the name plus "Tile", so "summaryVisits" gives
// "summaryVisitsTile". The style sheet selects that id, which keeps the background and rounded
// corners off the labels inside.
QWidget* summaryTile(const QString& caption, const QString& value, const QString& name) {
  auto* tile = new QWidget;
  tile->setObjectName(name + u"Tile"_s);
  tile->setAttribute(Qt::WA_StyledBackground, true);
  tile->setStyleSheet(u"#%1 { background: %2; border-radius: 10px; }"_s.arg(
      tile->objectName(), styleSheetColor(withOpacity(kSummaryBlue, 0.08))));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(2);
  column->addWidget(summaryLabel(caption, 12, QFont::Normal, currentTheme().colors.subdued));
  column->addWidget(summaryLabel(value, 16, QFont::Bold, currentTheme().colors.onSurface, name));
  return tile;
}

}  // namespace

const Bilingual& PatientQuickSummaryDialog::offlineText() {
  static const Bilingual text{u"تعمل في وضع عدم الاتصال."_s, u"Operating in offline mode."_s};
  return text;
}

// Maps a cached row to the keys render() reads; the passed name is only the fallback for a row
// without one. The short id is the first eight characters in upper case, so "ab12cd34-77" gives
// "AB12CD34". Gender is matched exactly: "M" becomes "Male", but "m" becomes "--".
Json PatientQuickSummaryDialog::localSummary(const Json& row, const QString& patientId,
                                             const QString& patientName) {
  const QString gender = textOr(row, "gender");
  const Json& chronic = member(row, "chronic_conditions");
  const Json& allergies = member(row, "allergies");
  return Json{{"full_name", toStd(textOr(row, "full_name", patientName))},
              {"patient_id", toStd(patientId)},
              {"patient_id_short", toStd(patientId.left(8).toUpper())},
              {"phone", toStd(textOr(row, "phone"))},
              {"age", toStd(textOr(row, "age", u"N/A"_s))},
              {"gender", gender == u"M"   ? "Male"
                         : gender == u"F" ? "Female"
                                          : toStd(kUnknownValue)},
              {"total_visits", toStd(kUnknownValue)},
              {"chronic_conditions", chronic.is_null() ? Json("None") : chronic},
              {"allergies", allergies.is_null() ? Json("None") : allergies},
              {"last_visit_date", toStd(kUnknownValue)},
              {"upcoming_visit_date", toStd(kUnknownValue)}};
}

PatientQuickSummaryDialog::PatientQuickSummaryDialog(QString patientId, QString patientName,
                                                     Dependencies deps, QWidget* parent)
    : QWidget(parent),
      patientId_(std::move(patientId)),
      patientName_(std::move(patientName)),
      deps_(std::move(deps)) {
  setObjectName(u"patientQuickSummaryDialog"_s);
  styleAsCard(this);
  setMinimumWidth(360);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);

  // The order of the addWidget calls below sets the page numbers that render() uses: 0 spinner, 1
  // error, 2 summary.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kSummaryBlue, 32, loading), 0, Qt::AlignCenter);
  fetching_ =
      summaryLabel({}, 13, QFont::Normal, currentTheme().colors.subdued, u"summaryFetching"_s);
  fetching_->setAlignment(Qt::AlignCenter);
  loadingColumn->addWidget(fetching_);
  pages_->addWidget(loading);
  errorLabel_ = summaryLabel({}, 14, QFont::Normal, kSummaryRed, u"summaryError"_s);
  errorLabel_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(errorLabel_);
  summaryPage_ = new QWidget(pages_);
  summaryColumn_ = new QVBoxLayout(summaryPage_);
  summaryColumn_->setContentsMargins(0, 0, 0, 0);
  summaryColumn_->setSpacing(12);
  pages_->addWidget(summaryPage_);
  column->addWidget(pages_);

  close_ = new QPushButton(this);
  close_->setObjectName(u"summaryCloseButton"_s);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setMinimumHeight(42);
  connect(close_, &QPushButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  column->addWidget(close_);

  // The widgets that retranslate() and render() touch must exist by now. The load comes last
  // because a QCoro task starts running at once and can reach render() through the cache branch
  // before this constructor returns.
  followLanguage(this, [this] { retranslate(); });
  fireAndForget(loadClinicalSummary());
}

PatientQuickSummaryDialog::PatientQuickSummaryDialog(QString patientId, QString patientName)
    : PatientQuickSummaryDialog(std::move(patientId), std::move(patientName), Dependencies{}) {}

// The cache part runs before the first co_await, so a cached patient is shown without waiting for
// the network. A good server reply then replaces the whole summary; the two are not merged.
// loadFinished follows the server step, not the cached result.
QCoro::Task<> PatientQuickSummaryDialog::loadClinicalSummary() {
  QPointer<PatientQuickSummaryDialog> self(this);
  JsonBox box = deps_.cache ? deps_.cache() : coreBox(core_boxes::emrOfflineCache);
  const Json patients = box.get(u"patients"_s, Json::array());
  if (patients.is_array()) {
    for (const Json& row : patients) {
      if (!row.is_object()) continue;
      const Json& key = member(row, "patient_id");
      const Json& id = member(row, "id");
      // "patient_id" must be a string to match, while "id" is compared in its text form, so a
      // numeric id of 42 answers to "42". The first matching row wins.
      if ((key.is_string() && textFormQ(key) == patientId_) ||
          (!id.is_null() && textFormQ(id) == patientId_)) {
        summary_ = localSummary(row, patientId_, patientName_);
        // isLoading() turns false here although the request is still to come: the flag means that
        // there is nothing to show yet.
        loading_ = false;
        render();
        break;
      }
    }
  }

  const std::shared_ptr<ApiClient> client =
      deps_.client ? deps_.client() : serviceLocator().get<ApiClient>();
  const QString path = u"patients/"_s + pathSegment(patientId_) + u"/summary-ajax/"_s;
  std::optional<Json> fetched;
  try {
    RequestOptions options{.headers = {}, .sendTimeout = 2s, .receiveTimeout = 2s};
    const ApiReply reply = co_await client->get(path, {}, std::move(options));
    const Json& data = member(reply.body, "data");
    // Any other status, or data that is not an object, leaves fetched empty and is handled like a
    // failed request. The object is copied because reply ends with this block.
    if (member(reply.body, "status") == "success" && data.is_object()) fetched = data;
  } catch (...) {
    // A failure is only logged here. A cached summary stays on screen; without one, the offline
    // text is set below.
    logInfo(u"Clinical summary not reachable: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }
  // The sheet may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  if (fetched) {
    summary_ = std::move(fetched);
  } else if (!summary_) {
    // Set only when there is no summary, because render() puts error_ before summary_.
    error_ = &offlineText();
  }
  loading_ = false;
  render();
  Q_EMIT loadFinished();
}

void PatientQuickSummaryDialog::retranslate() {
  close_->setText(summary_text::close.pick(currentLanguageCode()));
  render();
}

void PatientQuickSummaryDialog::render() {
  const QString code = currentLanguageCode();
  if (loading_) {
    fetching_->setText(summary_text::fetching.pick(code) + patientName_ + u"..."_s);
    pages_->setCurrentIndex(0);
    return;
  }
  if (error_ || !summary_) {
    errorLabel_->setText((error_ ? *error_ : summary_text::unknownError).pick(code));
    pages_->setCurrentIndex(1);
    return;
  }
  // render() can run several times (cache, server, language change), so the column is emptied
  // before it is filled again.
  clearLayout(summaryColumn_);
  const Json& summary = *summary_;
  const QColor text = currentTheme().colors.onSurface;

  auto* head = new QHBoxLayout;
  QLabel* name =
      summaryLabel(summaryValue(summary, "full_name"), 20, QFont::Bold, text, u"summaryName"_s);
  // Leaves room for two lines plus 4 pixels: a line spacing of 25 gives a limit of 54. The metrics
  // are right because summaryLabel has already set the font.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
  head->addWidget(name, 1);
  QLabel* chip =
      summaryLabel(summary_text::id.pick(code) + summaryValue(summary, "patient_id_short"), 12,
                   QFont::Bold, kSummaryBlue, u"summaryIdChip"_s);
  chip->setWordWrap(false);
  chip->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 10px;"
      u" padding: 3px 10px; }"_s.arg(styleSheetColor(kSummaryBlue),
                                     styleSheetColor(withOpacity(kSummaryBlue, 0.1))));
  head->addWidget(chip, 0, Qt::AlignTop);
  summaryColumn_->addLayout(head);

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(12);
  tiles->addWidget(summaryTile(summary_text::ageGender.pick(code),
                               summaryValue(summary, "age") + u" / "_s +
                                   genderLabel(summaryValue(summary, "gender"), code),
                               u"summaryAgeGender"_s),
                   1);
  tiles->addWidget(summaryTile(summary_text::totalVisits.pick(code),
                               summaryValue(summary, "total_visits"), u"summaryVisits"_s),
                   1);
  summaryColumn_->addLayout(tiles);

  summaryColumn_->addWidget(summaryLabel(summary_text::baseline.pick(code), 15, QFont::Bold, text));
  // Writes one finding as "label: value". An empty one reads "None" in grey and normal weight; a
  // real one is bold in its own colour and limited to the height of about four lines.
  auto finding = [&](const Bilingual& label, std::string_view key, const QColor& color,
                     const QString& objectName) {
    const Json& value = member(summary, key);
    const bool empty = isEmptyFinding(value);
    QLabel* line = summaryLabel(
        label.pick(code) + u": "_s + (empty ? summary_text::none.pick(code) : textFormQ(value)), 13,
        empty ? QFont::Normal : QFont::Bold, empty ? kSummaryGrey : color, objectName);
    if (!empty) line->setMaximumHeight(line->fontMetrics().lineSpacing() * 4 + 4);
    summaryColumn_->addWidget(line);
  };
  finding(summary_text::chronic, "chronic_conditions", kSummaryOrange, u"summaryChronic"_s);
  finding(summary_text::allergies, "allergies", kSummaryRed, u"summaryAllergies"_s);

  auto* visits = new QWidget;
  visits->setObjectName(u"summaryVisitsBox"_s);
  visits->setAttribute(Qt::WA_StyledBackground, true);
  visits->setStyleSheet(u"#summaryVisitsBox { border: 1px solid %1; border-radius: 10px; }"_s.arg(
      styleSheetColor(currentTheme().colors.faintOutline)));
  auto* visitRow = new QHBoxLayout(visits);
  visitRow->setContentsMargins(12, 10, 12, 10);
  // A null date reads "None" in the interface language, while the "--" that localSummary stores is
  // not null and is shown as it is. "No visit" and "not known on this device" therefore look
  // different.
  auto visitColumn = [&](const Bilingual& caption, std::string_view key, const QColor& color,
                         const QString& objectName) {
    auto* column = new QVBoxLayout;
    column->addWidget(
        summaryLabel(caption.pick(code), 12, QFont::Normal, currentTheme().colors.subdued));
    const Json& value = member(summary, key);
    column->addWidget(
        summaryLabel(value.is_null() ? summary_text::none.pick(code) : textFormQ(value), 14,
                     QFont::Bold, color, objectName));
    visitRow->addLayout(column, 1);
  };
  visitColumn(summary_text::lastVisit, "last_visit_date", text, u"summaryLastVisit"_s);
  visitColumn(summary_text::upcoming, "upcoming_visit_date", kSummaryGreen, u"summaryUpcoming"_s);
  summaryColumn_->addWidget(visits);
  pages_->setCurrentIndex(2);
}

}  // namespace hc
