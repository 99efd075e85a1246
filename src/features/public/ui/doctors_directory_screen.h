#pragma once
// "/public/doctors": anyone, signed in or not, browses the network's doctors,
// searches them by text (on Enter; typing alone asks nothing), scrolls page
// by page (the next page is asked for within 200 px of the end) and opens a
// doctor's public profile ("/public/doctors/<id>") with a tap on the card.
// A failed first page shows "No doctors found."; a failed further page
// leaves the list as it was.

#include "core/json.h"
#include "features/public/state/doctors_directory_notifier.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace hc {

class Router;
class SeparatedListView;

class DoctorsDirectoryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DoctorsDirectoryScreen(Router& router, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  SeparatedListView* list() const { return list_; }
  // "loading", "empty" or "list".
  QString shownPage() const;

 private:
  void render(const DoctorsDirectoryState& state);
  QWidget* buildCard(const Json& row);
  void maybeLoadMore();

  Router& router_;
  QPointer<DoctorsDirectoryNotifier> notifier_;
  bool arabic_;
  QLineEdit* search_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  SeparatedListView* list_ = nullptr;
  std::vector<Json> shownRows_;
  bool shownLoadingMore_ = false;
};

}  // namespace hc
