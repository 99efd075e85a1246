#pragma once
// The public page of one catalogue entry ("/public/medications/12" ...),
// open to anyone: the entry from the server, else from the local master
// catalogues (data/catalog_item_detail.h), with its header, review note,
// specifics, guide (Markdown in the interface language; links open in the
// browser, web addresses only) and related entries, each of which opens its
// own page on top of this one.
//
// On a medication a signed-in pharmacy may add the drug to its shelf ("Add to
// My Shelf": green "Added to your digital shelf!" once the addition is kept)
// and a supplier may claim the product ("Claim Product": the claim goes on in
// the background, an orange note is shown, and the page closes 1 s later).
// Each button is disabled while its action runs. The role is the signed-in
// user's role code as stored ("PHARMACY", "SUPPLIER").

#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace hc {

class Router;

class CatalogItemDetailScreen : public QWidget {
  Q_OBJECT
 public:
  // `kind` "medication", "diagnosis", "procedure", "lab", "radiology",
  // "instrument" or "device"; loading starts at once.
  CatalogItemDetailScreen(Router& router, QString kind, long long id, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::optional<Json>& item() const { return item_; }
  // "loading", "notFound" or "entry".
  QString shownPage() const;
  // The floating role button, or nullptr when the page has none.
  QPushButton* roleButton() const { return roleButton_; }
  QTextBrowser* guide() const { return guide_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> load();
  void showEntry();
  QWidget* buildEntry(const Json& item);
  void buildRoleButton();
  void addToShelf();
  void claimProduct();

  Router& router_;
  QString kind_;
  long long id_;
  bool loading_ = true;
  std::optional<Json> item_;
  QStackedWidget* pages_ = nullptr;
  QWidget* entryPage_ = nullptr;
  QTextBrowser* guide_ = nullptr;
  QPushButton* roleButton_ = nullptr;
};

}  // namespace hc
