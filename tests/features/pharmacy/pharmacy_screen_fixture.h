#pragma once
// The pharmacy's screens over the partner workspace's loopback fixture: the
// application's look, instant sheets, a recording message bar, and a queue
// and a shelf the test lays out.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/partners_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"
#include "support/recording_message_bar.h"

#include <QApplication>

namespace hc::test {

// The options the pharmacy's sheets open with.
inline SheetOptions pharmacySheetOptions(std::optional<double> heightFactor = std::nullopt) {
  SheetOptions options;
  options.transparent = true;
  options.heightFactor = heightFactor;
  return options;
}

class PharmacyScreenFixture : public PartnersFixture {
 protected:
  PharmacyScreenFixture() {
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    server.on("GET", QStringLiteral("/api/partners/branches/"), Reply::success(Json::array()));
  }
  ~PharmacyScreenFixture() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette_);
    QApplication::setFont(savedFont_);
    hc::testing::resetAppTheme();
  }

  // The queue and the shelf the server answers, loaded into the notifier.
  void serve(const Json& queue, const Json& shelf) {
    server.on("GET", QStringLiteral("/api/pharmacy/queue/"), Reply::success(queue));
    server.on("GET", QStringLiteral("/api/pharmacy/inventory/"), Reply::success(shelf));
    await(notifier->loadDashboard(QStringLiteral("PHARMACY")));
  }

  static Json shelfRow(long long id, const char* name, const char* form, long long quantity,
                       long long level) {
    return Json{{"id", id},
                {"medication_details",
                 {{"id", id + 100},
                  {"name", name},
                  {"strength", "500 mg"},
                  {"form", form},
                  {"price", "350"}}},
                {"quantity_in_stock", quantity},
                {"safety_stock_level", level},
                {"is_in_stock", quantity > 0}};
  }

  Router router{appRouterConfig({{true, QStringLiteral("PHARMACY")}, {}, std::nullopt})};
  ScopedMessageBar messages;

 private:
  QPalette savedPalette_ = QApplication::palette();
  QFont savedFont_ = QApplication::font();
};

}  // namespace hc::test
