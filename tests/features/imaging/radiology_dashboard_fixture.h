#pragma once
// The radiology dashboard over the partner workspace's loopback fixture:
// the application's look, instant sheets, a recording message bar and file
// picker, and a host window holding the dashboard.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/radiology_partner_dashboard.h"
#include "features/partners/partners_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"
#include "support/fake_file_picker.h"
#include "support/recording_message_bar.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace hc::test {

class RadiologyDashboardFixture : public PartnersFixture {
 protected:
  RadiologyDashboardFixture() {
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  ~RadiologyDashboardFixture() override {
    host.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette_);
    QApplication::setFont(savedFont_);
    hc::testing::resetAppTheme();
  }

  // The requests the server answers, loaded into the notifier.
  void serve(const Json& orders) {
    server.on("GET", QStringLiteral("/api/partners/radiology/"), Reply::success(orders));
    await(notifier->loadDashboard(QStringLiteral("RADIOLOGY")));
  }

  RadiologyPartnerDashboard& open(QSize size = QSize(900, 700)) {
    host = std::make_unique<QWidget>();
    host->setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    host->resize(size);
    auto* dashboard = new RadiologyPartnerDashboard(notifier.get(), host.get());
    dashboard->resize(size);
    host->show();
    return *dashboard;
  }

  // The open report sheet, or nullptr.
  RadiologyReportSheet* sheet() const {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (auto* s : host->findChildren<RadiologyReportSheet*>()) {
      const BottomSheet* holder = BottomSheet::of(s);
      if (!holder || holder->isOpen()) return s;
    }
    return nullptr;
  }

  ScopedMessageBar messages;
  ScopedFilePicker picker;
  std::unique_ptr<QWidget> host;

 private:
  QPalette savedPalette_ = QApplication::palette();
  QFont savedFont_ = QApplication::font();
};

}  // namespace hc::test
