#pragma once
// One pathology case in full: its number, the sign-out button of a pending
// case or the signed-out badge, the clinical history, the gross
// description, the whole-slide imaging card and the final diagnosis. The
// work list shows it beside the list on wide pages and in a sheet on
// narrow ones.

#include "features/lab_services/data/pathology_case.h"

#include <QColor>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

namespace hc {

// A rounded card with an icon and a bold title over a body text; with an
// accent the icon, title and border take it.
class PathologySectionCard : public QWidget {
  Q_OBJECT
 public:
  PathologySectionCard(const QString& icon, const QString& title, const QString& body,
                       std::optional<QColor> accent, QWidget* parent = nullptr);
};

class PathologyCaseDetailPanel : public QScrollArea {
  Q_OBJECT
 public:
  // `signOut` runs from the "SIGN OUT CASE" button of a pending case.
  PathologyCaseDetailPanel(const PathologyCase& pathologyCase, bool arabic,
                           std::function<void()> signOut, QWidget* parent = nullptr);
};

// "SIGNED OUT: yyyy-MM-dd HH:mm" of the case's instant in local time.
QString pathologySignedOutText(const PathologyCase& pathologyCase);

}  // namespace hc
