#pragma once
// The frame the cure certificates and care protocols screens share: a
// coloured app bar (back button, title, actions), a stack of body pages, an
// extended floating button at the bottom end in the bar's colour, and the
// patient the screen is for. For the patient's list it offers the refresh
// button and the pages of each phase (loading, error, empty, the list with
// pull to refresh); the screen adds its own buttons to them.
//
// The patient is the route's "patientId", unless the route's extra map
// carries a "visitId" (the quick-action hub on a consultation, whose number
// is the visit's): then it is the patient of that visit as its open
// workspace names it (practice's openConsultations()). A visit that is not
// open, or names no patient, leaves the screen without a patient: it shows
// the "open the consultation first" page and loads nothing.

#include "core/keyed_async_holder.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace hc {

template <typename T>
class RowListModel;

class Router;

struct SpecialtyPatient {
  QString id;
  QString name;
  bool known = true;  // false: opened for a visit that is not open
};

// The patient of a screen opened with `pathId` and `name`, and `visitId`
// when the route's extra carries one.
SpecialtyPatient resolveSpecialtyPatient(const QString& pathId, const QString& name,
                                         std::optional<qint64> visitId);
// The "visitId" of a route's extra map, when it holds a positive number.
std::optional<qint64> visitIdOfExtra(const QVariant& extra);

class SpecialtyPatientScreen : public QWidget {
  Q_OBJECT
 public:
  const SpecialtyPatient& patient() const { return patient_; }
  QPushButton* floatingButton() const { return floating_; }

 protected:
  // `router` must outlive the screen.
  SpecialtyPatientScreen(Router& router, SpecialtyPatient patient, const QColor& barColour,
                         QWidget* parent);

  // A page of the body with an icon, a bold line and a line under it
  // (objectName + "Title" and objectName + "Text"); `*title` and `*text`
  // receive the labels.
  QWidget* addMessagePage(const QString& objectName, const char16_t* icon, const QColor& iconColour,
                          QLabel** title, QLabel** text);
  // Shows the "open the consultation first" page (for a patient not known).
  void showUnknownVisit();
  void retranslateFrame();

  // Adds the refresh button to the app bar and the pages of the patient's
  // list: a spinner, the error page (`errorIcon`), the empty page
  // (`emptyIcon`) and the scrolling list, which a pull refreshes. Their
  // object names start with `prefix`: "RefreshButton", "Loading", "Error",
  // "Empty", "ListScroll" and "List". `reload` runs on a refresh or a pull.
  void addListPages(const QString& prefix, const char16_t* errorIcon, const char16_t* emptyIcon,
                    std::function<void()> reload);
  // Shows the page of the list's phase: the spinner, the error page with the
  // failure's message, the empty page, or the list with one `card` a row.
  template <typename Row, typename Card>
  void showList(const AsyncValue<std::vector<Row>>& list, Card card) {
    // The list keeps its rows: cards are built as they scroll into view.
    auto rows = std::make_shared<const std::vector<Row>>(list.value.value_or(std::vector<Row>{}));
    showListPhase(list.phase(), list.error, rows->size(),
                  [rows, card](std::size_t i, QWidget* parent) -> QWidget* {
                    return card((*rows)[i], parent);
                  });
  }

  Router& router_;
  SpecialtyPatient patient_;
  QLabel* title_;
  QHBoxLayout* actions_;
  QStackedWidget* pages_;
  QPushButton* floating_;
  // The list's parts (addListPages).
  QToolButton* refresh_ = nullptr;
  QWidget* error_ = nullptr;
  QLabel* errorTitle_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;

  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeFloatingButton();
  void showListPhase(AsyncPhase phase, const std::exception_ptr& error, std::size_t count,
                     std::function<QWidget*(std::size_t, QWidget*)> card);

  QColor accent_;
  QWidget* loading_ = nullptr;
  QLabel* errorText_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* listPage_ = nullptr;
  // The rows of the list shown (by place) and what builds the card of one.
  RowListModel<std::size_t>* listRows_ = nullptr;
  std::function<QWidget*(std::size_t, QWidget*)> listCard_;
  std::size_t cardBinds_ = 0;  // each card is built anew when bound

  QWidget* unknownVisit_;
  QLabel* unknownVisitTitle_;
  QLabel* unknownVisitText_;
};

}  // namespace hc
