#pragma once
// The notes tab, the ICD-10 search and the patient panel over a window,
// against the loopback server: the sheet fixture plus the doctor dashboard
// (its notifier over the workspace's repository and real catalogue boxes),
// and a router for the pages the panel pushes.

#include "clinical_sheet_fixture.h"

#include "core/offline/clinical_catalog_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/centred_dialog.h"

namespace hc::test {

class NotesPanelTest : public ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    catalogs = std::make_shared<ClinicalCatalogRepository>(
        client, [this](const QString& name) { return openCacheBox(name); });
    hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
        [this] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = repository, .session = session, .clock = clock, .catalogs = [this] {
                return catalogs;
              }});
        },
        QString()));
    router = std::make_unique<Router>(
        appRouterConfig({{true, QStringLiteral("DOCTOR")}, {}, std::nullopt}));
    router->go(QStringLiteral("/doctor/dashboard"));
  }

  void TearDown() override {
    for (auto* dialog : window.findChildren<CentredDialog*>()) dialog->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hc::testing::installDoctorDashboardProvider(nullptr);
    catalogs.reset();
    router.reset();
    ClinicalSheetTest::TearDown();
  }

  // The open dialog content of type T in the window, or nullptr.
  template <typename T>
  T* dialogShown() {
    for (T* content : window.findChildren<T*>()) {
      if (CentredDialog* dialog = CentredDialog::of(content); dialog && dialog->isOpen())
        return content;
    }
    return nullptr;
  }

  std::shared_ptr<ClinicalCatalogRepository> catalogs;
  std::unique_ptr<Router> router;
};

}  // namespace hc::test
