#pragma once
// The finance screens against a loopback server: the finance fixture's
// repositories and cache boxes, notifiers of the test's own over them, the
// language state of the widget tests, a recording message bar, a router
// signed in as a hospital administrator and a shown window.

#include "features/finance/state/chart_of_accounts_notifier.h"
#include "finance_fixture.h"

#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/recording_message_bar.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace hc::test {

class FinanceScreenFixture : public FinanceFixture {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    window.resize(900, 760);
    window.show();
  }

  void TearDown() override {
    window.hide();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    QCoreApplication::processEvents();
    flushDeletes();
    ledgerNotifier.reset();
    BottomSheet::setAnimationDuration(250);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }
  static void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The content of type T of the open centred dialog, or nullptr.
  template <typename T>
  T* openDialog() {
    for (CentredDialog* dialog : window.findChildren<CentredDialog*>()) {
      if (!dialog->isOpen()) continue;
      if (auto* content = qobject_cast<T*>(dialog->content())) return content;
    }
    return nullptr;
  }
  // The content of type T of the open bottom sheet, or nullptr.
  template <typename T>
  T* openSheet() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>()) {
      if (!sheet->isOpen()) continue;
      if (auto* content = qobject_cast<T*>(sheet->content())) return content;
    }
    return nullptr;
  }

  // The text and text colour of the label `name` inside `card`.
  static QString labelText(const QWidget* card, const QString& name) {
    const auto* label = card->findChild<QLabel*>(name);
    return label ? label->text() : QString();
  }
  static QColor labelColour(const QWidget* card, const QString& name) {
    const auto* label = card->findChild<QLabel*>(name);
    return label ? label->palette().color(QPalette::WindowText) : QColor();
  }

  ChartOfAccountsNotifier& ledgerState() {
    if (!ledgerNotifier) ledgerNotifier = std::make_unique<ChartOfAccountsNotifier>(ledger);
    return *ledgerNotifier;
  }

  Router router{appRouterConfig({{true, QStringLiteral("HOSPITAL_ADMIN")}, {}, std::nullopt})};
  ScopedMessageBar messages;
  QWidget window;
  std::unique_ptr<ChartOfAccountsNotifier> ledgerNotifier;
};

}  // namespace hc::test
