/*
 * Builds the two display widgets of the flowsheet from rows that are already loaded: a strip of
 * summed fluids and a card for one hour. Nothing here updates a widget after it is built, so
 * changed rows need new widgets. The strip takes its sums from icuFluidBalanceOf, the card its
 * alert state and hourly net from the entry itself. Absent readings go through small text helpers
 * that share one placeholder, and values set inside translated text are isolated so that their
 * characters keep their order in Arabic.
 */
#include "features/acute/ui/icu_flowsheet_widgets.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/app_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Also stands in for an absent time and an absent ventilator mode, so a gap looks the same across
// the card.
const QString kIcuMissing = u"--"_s;

struct BalanceTexts {
  Bilingual in{u"وارد السوائل خلال 24 ساعة"_s, u"24h IV Fluids In"_s};
  Bilingual out{u"إدرار البول خلال 24 ساعة"_s, u"24h Urine Out"_s};
  Bilingual net{u"صافي التوازن"_s, u"Net Balance"_s};
};

// Each %1 takes a value that is already formatted and isolated, so a translation can move it
// without touching the number or the name.
struct RowTexts {
  Bilingual loggedBy{u"سجّلها: %1"_s, u"Logged by: %1"_s};
  Bilingual fluidsIn{u"السوائل الوريدية: %1"_s, u"IV Fluids: %1"_s};
  Bilingual urineOut{u"البول: %1"_s, u"Urine: %1"_s};
  Bilingual hourlyNet{u"صافي الساعة: %1"_s, u"Hourly Net: %1"_s};
};

// The labels of a row's chips by their key.
constexpr KeyLabel kIcuChipLabels[] = {
    {u"BP", u"BP", u"BP"},          {u"MAP", u"MAP", u"MAP"},
    {u"CVP", u"CVP", u"CVP"},       {u"Norad", u"نورأدرينالين", u"Norad"},
    {u"Vent", u"التهوية", u"Vent"}, {u"PEEP", u"PEEP", u"PEEP"},
    {u"GCS", u"GCS", u"GCS"},       {u"qSOFA", u"مؤشر qSOFA", u"qSOFA"}};

// Only an empty optional gives the dashes: a stored 0 shows as "0", which keeps a measured zero
// apart from a reading that was not sent.
QString wholeText(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : kIcuMissing;
}

QString realOrMissing(const std::optional<double>& value) {
  return value ? fromStd(realText(*value)) : kIcuMissing;
}

// One column of the strip, caption above figure. The colour is set on the text and also kept as
// the "accent" property, where it can be read back without parsing a style.
QWidget* balanceItem(const QString& label, const QString& value, const QColor& color,
                     const QString& valueName, QWidget* parent) {
  auto* item = new QWidget(parent);
  auto* column = new QVBoxLayout(item);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label, item);
  caption->setAlignment(Qt::AlignCenter);
  caption->setWordWrap(true);
  applyTextStyle(caption, TextRole::labelMedium, ColorRole::subdued);
  column->addWidget(caption);
  auto* figure = new QLabel(value, item);
  figure->setObjectName(valueName);
  figure->setAlignment(Qt::AlignCenter);
  figure->setFont(figuresFont(18, QFont::Bold));
  figure->setProperty("accent", color);
  setTextColor(figure, color);
  column->addWidget(figure);
  return item;
}

// The chip of one reading: its label in the user's language, its value;
// named after `key` ("icuChip_MAP").
QLabel* icuChip(const QString& key, const QString& label, const QString& value,
                const QColor& accent, QWidget* parent) {
  // The value is isolated because a pair such as 120/80 could otherwise be reordered beside an
  // Arabic label. The object name uses the key, not the label, so it is the same in both
  // languages.
  auto* chip = new QLabel(label + u": "_s + leftToRightIsolated(value), parent);
  chip->setObjectName(u"icuChip_"_s + key);
  chip->setFont(interfaceFont(12, QFont::DemiBold));
  chip->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 4px 8px;"_s.arg(
      styleSheetColor(accent), styleSheetColor(withOpacity(accent, 0.1))));
  return chip;
}

}  // namespace

QString icuRowTimeText(const std::optional<QDateTime>& time) {
  return time ? formatDateTimeText(*time) : kIcuMissing;
}

// The sums cover exactly the rows passed in; the "24h" in the captions is fixed text and no row is
// filtered by time here.
QWidget* icuBalanceStrip(const QList<IcuFlowsheetEntry>& rows, bool arabic, QWidget* parent) {
  static const BalanceTexts texts;
  const IcuFluidBalance balance = icuFluidBalanceOf(rows);
  const Theme& theme = currentTheme();
  auto* strip = new QFrame(parent);
  strip->setObjectName(u"icuBalanceStrip"_s);
  // The selector names the strip itself because QLabel is also a QFrame: a plain QFrame rule would
  // give the captions and figures the same background and rounded corners.
  strip->setStyleSheet(u"QFrame#icuBalanceStrip { background: %1; border-radius: 14px; }"_s.arg(
      styleSheetColor(withOpacity(kIcuBalanceBlue, 0.08))));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(balanceItem(texts.in.pick(arabic), QString::number(balance.in) + u" mL"_s,
                             theme.colors.onSurface, u"fluidsInValue"_s, strip),
                 1);
  row->addWidget(balanceItem(texts.out.pick(arabic), QString::number(balance.out) + u" mL"_s,
                             theme.colors.onSurface, u"urineOutValue"_s, strip),
                 1);
  // Zero counts as balanced and stays blue; a net of -150 turns orange.
  const QColor netColor = balance.net() >= 0 ? kIcuBalanceBlue : kIcuBalanceOrange;
  row->addWidget(balanceItem(texts.net.pick(arabic), signedMillilitresText(balance.net()), netColor,
                             u"netBalanceValue"_s, strip),
                 1);
  return strip;
}

QWidget* icuRowCard(const IcuFlowsheetEntry& row, bool arabic, QWidget* parent) {
  static const RowTexts texts;
  const Theme& theme = currentTheme();
  // Asked once and used for the qSOFA chip, the card's property and its border, so the three
  // cannot disagree.
  const bool alert = row.isSepsisAlert();
  // Has no parent yet: the labels are built as its children and the whole piece is handed to the
  // AppCard at the end.
  auto* inner = new QWidget();
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  auto* time = new QLabel(icuRowTimeText(row.timestamp), inner);
  time->setObjectName(u"icuRowTime"_s);
  time->setFont(figuresFont(14, QFont::Bold));
  header->addWidget(time);
  header->addStretch(1);
  auto* by = new QLabel(texts.loggedBy.pick(arabic).arg(isolated(row.loggedByName)), inner);
  by->setObjectName(u"icuRowLoggedBy"_s);
  applyTextStyle(by, TextRole::bodySmall, ColorRole::subdued);
  header->addWidget(by);
  column->addLayout(header);

  const QColor plain = theme.colors.onSurface;
  const QString mode = row.ventilatorMode.value_or(kIcuMissing);
  // The order here is the order on the card. A unit is added only when its reading exists, so a
  // missing PEEP shows "--" and not "-- cmH2O". BP and Vent join two readings that can be missing
  // separately, giving "120/--" or "-- (FiO2 40%)".
  const std::vector<std::pair<const char16_t*, QString>> chips{
      {u"BP", wholeText(row.arterialLineSbp) + u"/"_s + wholeText(row.arterialLineDbp)},
      {u"MAP", row.meanArterialPressure ? realOrMissing(row.meanArterialPressure) + u" mmHg"_s
                                        : kIcuMissing},
      {u"CVP", row.centralVenousPressureCvp
                   ? realOrMissing(row.centralVenousPressureCvp) + u" cmH2O"_s
                   : kIcuMissing},
      {u"Norad", row.vasopressorNoradrenalineMcgKgMin
                     ? realOrMissing(row.vasopressorNoradrenalineMcgKgMin) + u" mcg/kg/min"_s
                     : kIcuMissing},
      {u"Vent", mode + u" (FiO2 "_s + wholeText(row.fio2Percentage) + u"%)"_s},
      {u"PEEP", row.peepCmh2o ? wholeText(row.peepCmh2o) + u" cmH2O"_s : kIcuMissing},
      {u"GCS", row.gcsScore ? wholeText(row.gcsScore) + u"/15"_s : kIcuMissing},
  };
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  int index = 0;
  // Fills two columns row by row: index 0 goes to row 0, column 0, and index 3 to row 1, column 1.
  // The seven chips of the list take 0 to 6, which leaves row 3, column 1 for qSOFA.
  const auto place = [&](QLabel* label) {
    grid->addWidget(label, index / 2, index % 2);
    ++index;
  };
  const QString code = arabic ? u"ar"_s : u"en"_s;
  for (const auto& [key, value] : chips) {
    place(
        icuChip(QString::fromUtf16(key), keyLabel(kIcuChipLabels, key, code), value, plain, inner));
  }
  // Kept out of the list because its colour depends on the alert, while the other chips share the
  // plain one.
  QLabel* qsofa = icuChip(u"qSOFA"_s, keyLabel(kIcuChipLabels, u"qSOFA", code),
                          wholeText(row.qsofaSepsisScore), alert ? kIcuAlertRed : plain, inner);
  qsofa->setProperty("sepsisAlert", alert);
  place(qsofa);
  column->addLayout(grid);

  auto* footer = new QHBoxLayout();
  footer->setSpacing(16);
  // The sign is fixed text that marks the direction of flow, not the result of a sum: 100 in shows
  // "+100 mL" and, below, 60 out shows "-60 mL". The net after them gets its sign from
  // signedMillilitresText.
  auto* in = new QLabel(texts.fluidsIn.pick(arabic).arg(leftToRightIsolated(
                            u"+"_s + QString::number(row.hourlyIvFluidsInMl) + u" mL"_s)),
                        inner);
  in->setObjectName(u"icuRowFluidsIn"_s);
  applyTextStyle(in, TextRole::bodySmall, ColorRole::subdued);
  footer->addWidget(in);
  auto* out = new QLabel(texts.urineOut.pick(arabic).arg(leftToRightIsolated(
                             u"-"_s + QString::number(row.hourlyUrineOutputMl) + u" mL"_s)),
                         inner);
  out->setObjectName(u"icuRowUrineOut"_s);
  applyTextStyle(out, TextRole::bodySmall, ColorRole::subdued);
  footer->addWidget(out);
  footer->addStretch(1);
  auto* net = new QLabel(
      texts.hourlyNet.pick(arabic).arg(leftToRightIsolated(signedMillilitresText(row.hourlyNet()))),
      inner);
  net->setObjectName(u"icuRowHourlyNet"_s);
  net->setFont(interfaceFont(13, QFont::Bold));
  footer->addWidget(net);
  column->addLayout(footer);

  auto* card = new AppCard(inner, parent);
  card->setObjectName(u"icuRowCard"_s);
  card->setProperty("sepsisAlert", alert);
  // The border changes in width as well as colour, so an alert does not rest on colour alone.
  card->setBorder(alert ? kIcuAlertRed : theme.colors.faintOutline, alert ? 2.0 : 1.0);
  return card;
}

}  // namespace hc
