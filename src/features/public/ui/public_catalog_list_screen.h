#pragma once
// The public catalogue lists ("/public/medications", "/public/labs" ...):
// one screen for the seven catalogues, each with its title, accent colour,
// icon, search hint, row lines and empty page. Anyone may open them, signed
// in or not.
//
// The search field starts a fresh search 350 ms after typing pauses; the list
// asks for the next page when it is scrolled to within 200 px of its end
// (a list shorter than the view asks nothing). A tap on a row opens its
// detail page. On the medications list a signed-in pharmacy gets "Add to
// Shelf" on each row (the pharmacy's opener "addCatalogDrugToShelfAction",
// given {"id": the row's id, "arabic", "onDone": called once the addition has
// ended, the button disabled until then}) and a supplier "Claim Product" (the claim runs in the
// background and is confirmed at once). Failures show the empty page or leave the rows as they are;
// the screen shows no error text.
//
// The rows live in the catalogue's notifier for the run: opening the list
// again shows them at once, with an empty search field, and asks nothing.

#include "features/public/data/public_catalog_rows.h"
#include "features/public/state/public_catalog_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace hc {

class DebouncedSearchField;
class EmptyStatePage;
class PublicCatalogNotifier;
class Router;
class SeparatedListView;

class PublicCatalogListScreen : public QWidget {
  Q_OBJECT
 public:
  // The catalogue of the list; its notifier from publicCatalogFamily().
  PublicCatalogListScreen(Router& router, PublicCatalog catalog, QWidget* parent = nullptr);

  PublicCatalog catalog() const { return catalog_; }
  DebouncedSearchField* searchField() const { return search_; }
  SeparatedListView* list() const { return list_; }
  // "loading", "empty" or "list": the page shown now.
  QString shownPage() const;

 private:
  void build();
  void retranslate();
  void render(const PublicCatalogState& state);
  QWidget* buildRow(const Json& row);
  QWidget* buildRoleAction(const Json& row, QWidget* parent);
  void maybeLoadMore();

  Router& router_;
  PublicCatalog catalog_;
  QPointer<PublicCatalogNotifier> notifier_;
  QString role_;

  QLabel* title_ = nullptr;
  QWidget* band_ = nullptr;
  DebouncedSearchField* search_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  EmptyStatePage* empty_ = nullptr;
  QLabel* emptySecondLine_ = nullptr;
  SeparatedListView* list_ = nullptr;
  // What the list holds now: its rows and whether it ends in a progress row.
  std::vector<Json> shownRows_;
  bool shownLoadingMore_ = false;
};

}  // namespace hc
