#pragma once
// The practice's price list of procedures (route "/doctor/procedures"): the
// procedure catalogue of the practice notifier, searched by English or
// Arabic name and filtered by category, each row with its tariff in YER.
// Users whose role may edit tariffs change one through the quick edit
// sheet, which sends the new price to the server (online only) for the
// user's own facility.
//
// The screen keeps no list of its own: after its first frame it loads the
// master catalogues when the procedure catalogue is still empty, and its
// refresh button loads them again. A changed price shows at once through
// the notifier's state; a refused one says so in red, with the server's
// message when it gave one.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/money.h"
#include "shell/auth/user_profile.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class LazyListView;
template <typename T>
class RowListModel;

class AuthNotifier;
class DoctorDashboardNotifier;
struct DoctorDashboardState;

// True for SUPERUSER, HOSPITAL_ADMIN, SURGEON, DOCTOR, DENTIST, ACCOUNTANT
// and CASHIER, after trimming and upper-casing ("cashier " may edit).
bool canEditTariff(const QString& role);

// The tariff of a procedure row: "cost" when present, else "price"; 0 when
// unreadable.
Money procedureTariff(const Json& row);

// The category codes of the chips, in order, with their two-language labels.
struct ProcedureCategory {
  QString code;
  QString label;
};
const std::vector<ProcedureCategory>& procedureCategories();

// The rows of `catalog` whose "name" or "name_ar" holds `query` (trimmed,
// any case) and whose lower-cased "category" is `category` ("all": any, a
// row without a category included), in catalogue order.
std::vector<Json> filterProcedures(const std::vector<Json>& catalog, const QString& query,
                                   const QString& category);

// The facility the tariff is saved for, in Arabic whatever the language:
// "التعرفة العامة" without a user or a facility id, else the facility type
// ("العيادة" when it has none).
QString tariffFacilityLabel(const std::optional<UserProfile>& user);

// A quick chip's price: `base` times (100 + `percent`) / 100 plus `amount`
// YER, rounded half away from zero to whole YER, never below 0.
Money adjustedTariff(Money base, int percent, qint64 amount);

// The quick edit of one procedure's price, in a bottom sheet.
class QuickTariffEditSheet : public QWidget {
  Q_OBJECT
 public:
  using Confirm = std::function<void(qint64 procedureId, QString reason, Money price)>;

  QuickTariffEditSheet(const Json& row, QString facilityLabel, Confirm confirm,
                       QWidget* parent = nullptr);

  QLineEdit* priceField() const { return price_; }
  QLineEdit* reasonField() const { return reason_; }
  Money startingPrice() const { return start_; }

  // A chip: 0..2 the percentages (+10 %, +20 %, -10 %), 3..4 the amounts
  // (+1,000, +5,000), 5 Reset.
  void applyChip(int index);

  // The price field must read as an amount of 0 or more; otherwise a red
  // line under it says so ("abc", "-5"), the sheet stays and false. Then a
  // haptic tap, the sheet closes and the confirm step runs with the id, the
  // trimmed reason and the price.
  bool submitQuickTariffEdit();

 private:
  qint64 procedureId_;
  Money start_;
  Confirm confirm_;
  QLineEdit* price_;
  QLabel* priceError_;
  QLineEdit* reason_;
};

class ProceduresTariffScreen : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    DoctorDashboardNotifier& notifier;
    AuthNotifier& auth;
  };

  explicit ProceduresTariffScreen(Dependencies deps, QWidget* parent = nullptr);

  const std::vector<Json>& shownProcedures() const { return shown_; }
  QLineEdit* searchField() const { return search_; }
  const QString& selectedCategory() const { return category_; }
  void selectCategory(const QString& code);

  // Opens the quick edit sheet for `row`.
  QuickTariffEditSheet* openQuickEdit(const Json& row);

 Q_SIGNALS:
  // A price change has ended; `updated` as the notifier answered.
  void tariffUpdateFinished(bool updated);

 private:
  void retranslate();
  void render();
  QWidget* procedureCard(const Json& row, bool editable);
  void updateTariff(qint64 procedureId, QString reason, Money price);
  bool editable() const;

  Dependencies deps_;
  QPointer<DoctorDashboardNotifier> notifier_;
  QString category_ = QStringLiteral("all");
  std::vector<Json> shown_;

  QLabel* title_;
  QToolButton* refresh_;
  QLineEdit* search_;
  QButtonGroup* chips_;
  QLabel* count_;
  QLabel* badge_;
  QStackedWidget* pages_;
  QLabel* emptyText_;
  // The cards of the procedures shown, built as they scroll into view.
  struct CardRow {
    Json procedure;
    bool editable = false;
    QString language;
    bool operator==(const CardRow&) const = default;
  };
  RowListModel<CardRow>* cardRows_;
  LazyListView* cards_;
};

}  // namespace hc
