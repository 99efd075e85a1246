#pragma once
// One named text of the user interface, in English and Arabic.
//
// Texts are declared as constants in one table per area under i18n/texts/
// (see common_texts.h for the pattern) and read through the text set of the
// current language:
//
//   label->setText(appLocalizations().text(texts::patient));
//
// The name is what generic code asks for (AppLocalizations::textNamed); it is
// unique across all tables (a test checks it).

#include <QStringView>

#include <span>

namespace hc {

struct AppText {
  QStringView name;
  QStringView en;
  QStringView ar;
};

// An area's table: every AppText the area declares.
using AppTextTable = std::span<const AppText* const>;

}  // namespace hc
