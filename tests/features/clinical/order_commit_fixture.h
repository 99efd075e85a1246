#pragma once
// The order commit over a window: the consultation sheets' fixture with the
// specialty repository (the drug-safety audit) in the service locator over
// the fixture's client and outbox, the clinical area's dialogs registered,
// and shortcuts to the loopback endpoints of the audit and the offers.

#include "clinical_sheet_fixture.h"

#include "core/async.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/clinical/clinical_area.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "support/await.h"

namespace hc::test {

class OrderCommitTest : public ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    serviceLocator().registerLazySingleton<SpecialtyClinicalRepository>([this] {
      return std::make_shared<SpecialtyClinicalRepository>(
          WriteChannel{.client = client, .outbox = outbox, .session = &session, .offline = [this] {
                         return offline;
                       }});
    });
    featureDialogRegistry().clear();
    registerClinical({screens, featureDialogRegistry(), figures});
  }

  static void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // The audit's answer for visit 7.
  void serveAudit(const ServerJson& data) {
    server.on("POST", QStringLiteral("/api/specialties/safety-audit/7/"), Reply::success(data));
  }
  int audits() const {
    return static_cast<int>(
        server.received("POST", QStringLiteral("/api/specialties/safety-audit/7/")).size());
  }

  static ServerJson blockingAudit(bool critical) {
    return {{"passed_safety_audit", false},
            {"has_critical_block", critical},
            {"total_alerts", "2"},
            {"alerts",
             {{{"severity", critical ? "critical" : "high"},
               {"title", "Bleeding risk"},
               {"title_ar", "خطر النزف"},
               {"interacting_with", "Warfarin"},
               {"mechanism", "Both drugs impair platelet function."},
               {"mechanism_ar", "يضعف الدواءان وظيفة الصفائح الدموية."},
               {"recommendation", "Prefer paracetamol for pain."},
               {"recommendation_ar", "يفضل الباراسيتامول لتسكين الألم."}},
              {{"severity", "info"}, {"mechanism", "Take with food."}}}}};
  }

  ScreenRegistry screens;
  HomeFigureRegistry figures;
};

}  // namespace hc::test
