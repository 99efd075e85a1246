/*
 * Keeps one figure source factory per role group and builds the four stat cards of the role home.
 * The cards come from fixed tables of label, icon and colour, joined by position with texts made
 * from the values the caller passes in. The registry and the card builder don't call each other: a
 * caller finds a source, reads its figures and passes them on. The general group has no source and
 * shows fixed texts plus the connection state.
 */
#include "shell/home/home_figures.h"

#include "core/errors.h"

namespace hc {

using namespace Qt::StringLiterals;

void HomeFigureRegistry::add(HomeRoleGroup group, HomeFigureSourceFactory factory) {
  if (group == HomeRoleGroup::general) {
    throw StateError("The general home figures are fixed and take no source");
  }
  // emplace never overwrites, so on a duplicate the first factory stays registered when this
  // throws.
  if (!factories_.emplace(group, std::move(factory)).second) {
    throw StateError("A home figure source is already registered for this role group");
  }
}

HomeFigureSource* HomeFigureRegistry::find(HomeRoleGroup group) const {
  const auto it = factories_.find(group);
  if (it == factories_.end()) return nullptr;
  // The factory runs on each lookup, not just the first, so it must return the same long-lived
  // object every time; otherwise callers would follow different sources.
  return &it->second();
}

void HomeFigureRegistry::clear() {
  factories_.clear();
}

HomeFigureRegistry& homeFigureRegistry() {
  static HomeFigureRegistry registry;
  return registry;
}

namespace {

// The fixed part of a card. Its index in the table is also the index of its number in
// HomeFigureValues::counts, so reordering rows means reordering the counts.
struct FigureSpec {
  Bilingual label;
  QString icon;
  QColor colour;
};

const std::array<FigureSpec, 4>& specsOf(HomeRoleGroup group) {
  static const std::array<FigureSpec, 4> doctor{{
      {{u"مرضى اليوم"_s, u"Today's Worklist"_s}, u"people"_s, QColor::fromString("#0088FE")},
      {{u"في الانتظار"_s, u"Waiting Room"_s}, u"hourglass_empty"_s, QColor::fromString("#FF9800")},
      {{u"تم الكشف"_s, u"Completed"_s}, u"check_circle"_s, QColor::fromString("#16C60C")},
      {{u"الإحالات الواردة"_s, u"Incoming Refs"_s}, u"hub"_s, QColor::fromString("#9C27B0")},
  }};
  static const std::array<FigureSpec, 4> frontDesk{{
      {{u"الطابور المباشر"_s, u"Live Queue"_s},
       u"format_list_numbered"_s,
       QColor::fromString("#FF9800")},
      {{u"إجمالي اليوم"_s, u"Total Today"_s}, u"today"_s, QColor::fromString("#0088FE")},
      {{u"المهام المعلقة"_s, u"Pending Tasks"_s},
       u"assignment_late"_s,
       QColor::fromString("#FF5252")},
      {{u"حالة الصندوق"_s, u"Cash Drawer"_s}, u"point_of_sale"_s, QColor::fromString("#16C60C")},
  }};
  static const std::array<FigureSpec, 4> inpatient{{
      {{u"إجمالي الأسرة"_s, u"Total Beds"_s}, u"single_bed"_s, QColor::fromString("#0088FE")},
      {{u"الأسرة المشغولة"_s, u"Occupied Beds"_s}, u"bed"_s, QColor::fromString("#FF5252")},
      {{u"طوارئ ER"_s, u"Active ER"_s}, u"warning"_s, QColor::fromString("#FFC107")},
      {{u"أجنحة المستشفى"_s, u"Active Wards"_s}, u"domain"_s, QColor::fromString("#16C60C")},
  }};
  static const std::array<FigureSpec, 4> general{{
      {{u"حالة النظام"_s, u"System Status"_s}, u"wifi"_s, QColor::fromString("#16C60C")},
      {{u"الأمان والامتثال"_s, u"Security Level"_s}, u"shield"_s, QColor::fromString("#0088FE")},
      {{u"العقدة السحابية"_s, u"Cloud Node"_s}, u"cloud_done"_s, QColor::fromString("#9C27B0")},
      {{u"إصدار المنظومة"_s, u"OS Version"_s}, u"verified"_s, QColor::fromString("#16C60C")},
  }};
  switch (group) {
    case HomeRoleGroup::doctor: return doctor;
    case HomeRoleGroup::frontDesk: return frontDesk;
    case HomeRoleGroup::inpatient: return inpatient;
    case HomeRoleGroup::general: break;
  }
  // Reached by the general group, and by any value without a case of its own.
  return general;
}

}  // namespace

std::vector<HomeFigure> homeFigures(HomeRoleGroup group, const HomeFigureValues& values,
                                    QStringView languageCode) {
  const auto& specs = specsOf(group);
  std::array<QString, 4> texts;
  if (group == HomeRoleGroup::general) {
    // Only the first text depends on the values and the language.
    texts = {homeConnectionText(values.online).pick(languageCode), u"HIPAA / ISO-27001"_s,
             u"QUENOR-CORE"_s, u"v1.1.2"_s};
  } else {
    // QString::number ignores the locale: 1250 becomes "1250", without separators or Arabic
    // digits.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(values.counts[i]);
    if (group == HomeRoleGroup::frontDesk) {
      // Replaces the text just made from counts[3] with the drawer's state.
      texts[3] = values.cashDrawerOpen ? Bilingual{u"مفتوح"_s, u"OPEN"_s}.pick(languageCode)
                                       : Bilingual{u"مغلق"_s, u"CLOSED"_s}.pick(languageCode);
    }
  }
  std::vector<HomeFigure> figures;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    figures.push_back(
        {specs[i].label.pick(languageCode), texts[i], specs[i].icon, specs[i].colour});
  }
  // The table holds the online look, so only the offline case needs a change. Index 0 must stay
  // the system status card.
  if (group == HomeRoleGroup::general && !values.online) {
    figures[0].icon = u"wifi_off"_s;
    figures[0].colour = homeConnectionColour(false);
  }
  return figures;
}

const Bilingual& homeConnectionText(bool online) {
  static const Bilingual onlineText{u"متصل"_s, u"ONLINE"_s};
  static const Bilingual offlineText{u"غير متصل"_s, u"OFFLINE"_s};
  return online ? onlineText : offlineText;
}

// The online green repeats the colour in the general table, which homeFigures() uses directly;
// change both together.
QColor homeConnectionColour(bool online) {
  return online ? QColor::fromString("#16C60C") : QColor::fromString("#EF6C00");
}

}  // namespace hc
