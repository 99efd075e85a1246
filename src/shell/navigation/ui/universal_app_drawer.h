#pragma once
// The side drawer of the app shell: who is signed in and for which facility,
// the language, the work areas of the user's role, Profile, Support and the
// sign-out button. It follows the session's changes and the language.

#include "shell/navigation/drawer_sections.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace hc {

class Router;
class ShellSession;

// One drawer row: the icon in a tinted rounded square, the bold label and a
// chevron.
class DrawerItemButton : public QAbstractButton {
  Q_OBJECT
 public:
  DrawerItemButton(const DrawerItem& item, const QString& label, QWidget* parent = nullptr);
  const DrawerItem& item() const { return item_; }
  QSize sizeHint() const override { return {260, 46}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawerItem item_;
};

class UniversalAppDrawer : public QWidget {
  Q_OBJECT
 public:
  // `session` and `router` must outlive the drawer or be deleted with it.
  UniversalAppDrawer(ShellSession& session, Router& router, QWidget* parent = nullptr);

  // The routes of the listed items, in order (the role's sections, then
  // Profile and Support).
  QStringList itemRoutes() const;
  // The section headers shown, in the current language.
  QStringList sectionHeaders() const;

  // Asks for confirmation and, on yes, signs out (see signOut()).
  void requestSignOut();
  // The sign-out sequence after a yes: closes the drawer, then
  // AuthNotifier.logout, SessionManager.clearSession and
  // forgetLoginCredentials (each failure is only written to the debug console
  // and the sequence goes on), then goes to "/login" while the drawer exists.
  QCoro::Task<> signOut();

 Q_SIGNALS:
  // The drawer wants to be closed (an item was tapped, or sign-out began).
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  QWidget* buildHeader();
  QWidget* buildLanguageRow();
  void addItem(QVBoxLayout* list, const DrawerItem& item, bool arabic);

  QPointer<ShellSession> session_;
  QPointer<Router> router_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  QStringList routes_;
  QStringList headers_;
};

}  // namespace hc
