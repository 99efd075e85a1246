/*
 * Turns a snapshot of the inpatient board into three display figures and supplies the fixed list
 * of module tiles. The two functions are independent: the figures are counted afresh from the
 * given state on every call, while the tile list is built once and shared.
 */
#include "features/inpatient/state/command_centre_figures.h"

#include "core/number_format.h"

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

CommandCentreFigures commandCentreFigures(const IpdBoardState& state) {
  CommandCentreFigures figures;
  figures.activeEr = static_cast<qint64>(state.erCases.size());
  figures.totalBeds = static_cast<qint64>(state.beds.size());
  // Without this branch an empty board would divide 0.0 by 0.0 and format a NaN.
  if (state.beds.empty()) {
    figures.occupancy = u"0%"_s;
  } else {
    const auto occupied = std::count_if(state.beds.begin(), state.beds.end(), [](const Bed& bed) {
      return bed.status == BedOccupancyStatus::occupied;
    });
    // Worked in doubles: 3 occupied of 8 beds is 300.0 / 8.0 = 37.5, shown as "37.5%".
    figures.occupancy =
        formatFixedQ(static_cast<double>(occupied) * 100.0 / static_cast<double>(state.beds.size()),
                     1) +
        u'%';
  }
  return figures;
}

const std::vector<CommandCentreModule>& commandCentreModules() {
  // Built on the first call and kept until the program exits, so callers may hold on to the
  // returned reference.
  static const std::vector<CommandCentreModule> modules = {
      {{u"خريطة الأجنحة والأسرة"_s, u"Interactive Bed Board"_s},
       u"map"_s,
       u"/hospital/interactive-map"_s},
      {{u"طوارئ الحوادث والفرز"_s, u"ER Triage Center"_s},
       u"emergency"_s,
       u"/hospital/er-triage"_s},
      {{u"غرف العمليات الجراحية"_s, u"Operating Theater (OT)"_s},
       u"medical_services"_s,
       u"/hospital/ot-board"_s},
      {{u"المركز المالي ودورة الإيراد"_s, u"Finance Hub & RCM"_s},
       u"account_balance"_s,
       u"/finance/hub"_s},
      {{u"الصيدلية السريرية الداخلية"_s, u"Inpatient Pharmacy"_s},
       u"local_pharmacy"_s,
       u"/partner/pharmacy"_s},
      {{u"المختبر وبنك الدم"_s, u"Diagnostics & Blood Bank"_s}, u"biotech"_s, u"/hospital/labs"_s},
      {{u"دليل التسعير والتعرفة"_s, u"Master Chargemaster"_s},
       u"price_change"_s,
       u"/hospital/chargemaster"_s},
      {{u"مرشد التهيئة الجاهزة"_s, u"Turnkey Setup Wizard"_s},
       u"rocket_launch"_s,
       u"/hospital/onboarding/wizard"_s},
  };
  return modules;
}

}  // namespace hc
