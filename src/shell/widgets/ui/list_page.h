#pragma once
// Scrolling lists of cards: a page around a column of cards, and emptying
// such a column (or any layout) before it is filled again.
//
//   tabs_->addTab(scrollingListPage(activeList_, u"activeStaff"_s, {16, 12, 16, 80}, 10), {});
//   clearLayout(activeList_);

#include <QMargins>
#include <QString>

class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace hc {

// A frameless scroll area (no horizontal bar) around a widget named
// `objectName` whose column `list` is set to, with the given margins and
// spacing.
QScrollArea* scrollingListPage(QVBoxLayout*& list, const QString& objectName,
                               const QMargins& margins, int spacing);

// Takes every item out of `layout`: widgets are hidden, detached and deleted
// later, layouts inside it are emptied the same way.
void clearLayout(QLayout* layout);

}  // namespace hc
