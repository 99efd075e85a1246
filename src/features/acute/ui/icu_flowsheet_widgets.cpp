#include "features/acute/ui/icu_flowsheet_widgets.h"

#include "core/bilingual.h"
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

const QString kIcuMissing = u"--"_s;

struct BalanceTexts {
  Bilingual in{u"وارد السوائل 24h (In)"_s, u"24h IV Fluids In"_s};
  Bilingual out{u"إدرار البول 24h (Out)"_s, u"24h Urine Out"_s};
  Bilingual net{u"صافي التوازن"_s, u"Net Balance"_s};
};

QString wholeText(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : kIcuMissing;
}

QString realOrMissing(const std::optional<double>& value) {
  return value ? fromStd(realText(*value)) : kIcuMissing;
}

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

QLabel* icuChip(const QString& label, const QString& value, const QColor& accent, QWidget* parent) {
  auto* chip = new QLabel(label + u": "_s + value, parent);
  chip->setObjectName(u"icuChip_"_s + label);
  chip->setFont(interfaceFont(12, QFont::DemiBold));
  chip->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 4px 8px;"_s.arg(
      styleSheetColor(accent), styleSheetColor(withOpacity(accent, 0.1))));
  return chip;
}

}  // namespace

QString icuRowTimeText(const std::optional<QDateTime>& time) {
  return time ? time->toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) : kIcuMissing;
}

QWidget* icuBalanceStrip(const QList<IcuFlowsheetEntry>& rows, bool arabic, QWidget* parent) {
  static const BalanceTexts texts;
  const IcuFluidBalance balance = icuFluidBalanceOf(rows);
  const Theme& theme = currentTheme();
  auto* strip = new QFrame(parent);
  strip->setObjectName(u"icuBalanceStrip"_s);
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
  const QColor netColor = balance.net() >= 0 ? kIcuBalanceBlue : kIcuBalanceOrange;
  row->addWidget(balanceItem(texts.net.pick(arabic), signedMillilitresText(balance.net()), netColor,
                             u"netBalanceValue"_s, strip),
                 1);
  return strip;
}

QWidget* icuRowCard(const IcuFlowsheetEntry& row, QWidget* parent) {
  const Theme& theme = currentTheme();
  const bool alert = row.isSepsisAlert();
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
  auto* by = new QLabel(u"Logged by: "_s + row.loggedByName, inner);
  by->setObjectName(u"icuRowLoggedBy"_s);
  applyTextStyle(by, TextRole::bodySmall, ColorRole::subdued);
  header->addWidget(by);
  column->addLayout(header);

  const QColor plain = theme.colors.onSurface;
  const QString mode = row.ventilatorMode.value_or(kIcuMissing);
  const std::vector<std::pair<QString, QString>> chips{
      {u"BP"_s, wholeText(row.arterialLineSbp) + u"/"_s + wholeText(row.arterialLineDbp)},
      {u"MAP"_s, row.meanArterialPressure ? realOrMissing(row.meanArterialPressure) + u" mmHg"_s
                                          : kIcuMissing},
      {u"CVP"_s, row.centralVenousPressureCvp
                     ? realOrMissing(row.centralVenousPressureCvp) + u" cmH2O"_s
                     : kIcuMissing},
      {u"Norad"_s, row.vasopressorNoradrenalineMcgKgMin
                       ? realOrMissing(row.vasopressorNoradrenalineMcgKgMin) + u" mcg/kg/min"_s
                       : kIcuMissing},
      {u"Vent"_s, mode + u" (FiO2 "_s + wholeText(row.fio2Percentage) + u"%)"_s},
      {u"PEEP"_s, row.peepCmh2o ? wholeText(row.peepCmh2o) + u" cmH2O"_s : kIcuMissing},
      {u"GCS"_s, row.gcsScore ? wholeText(row.gcsScore) + u"/15"_s : kIcuMissing},
  };
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  int index = 0;
  const auto place = [&](QLabel* label) {
    grid->addWidget(label, index / 2, index % 2);
    ++index;
  };
  for (const auto& [label, value] : chips) place(icuChip(label, value, plain, inner));
  QLabel* qsofa =
      icuChip(u"qSOFA"_s, wholeText(row.qsofaSepsisScore), alert ? kIcuAlertRed : plain, inner);
  qsofa->setProperty("sepsisAlert", alert);
  place(qsofa);
  column->addLayout(grid);

  auto* footer = new QHBoxLayout();
  footer->setSpacing(16);
  auto* in =
      new QLabel(u"IV Fluids: +"_s + QString::number(row.hourlyIvFluidsInMl) + u" mL"_s, inner);
  in->setObjectName(u"icuRowFluidsIn"_s);
  applyTextStyle(in, TextRole::bodySmall, ColorRole::subdued);
  footer->addWidget(in);
  auto* out =
      new QLabel(u"Urine: -"_s + QString::number(row.hourlyUrineOutputMl) + u" mL"_s, inner);
  out->setObjectName(u"icuRowUrineOut"_s);
  applyTextStyle(out, TextRole::bodySmall, ColorRole::subdued);
  footer->addWidget(out);
  footer->addStretch(1);
  auto* net = new QLabel(u"Hourly Net: "_s + signedMillilitresText(row.hourlyNet()), inner);
  net->setObjectName(u"icuRowHourlyNet"_s);
  net->setFont(interfaceFont(13, QFont::Bold));
  footer->addWidget(net);
  column->addLayout(footer);

  auto* card = new AppCard(inner, parent);
  card->setObjectName(u"icuRowCard"_s);
  card->setProperty("sepsisAlert", alert);
  card->setBorder(alert ? kIcuAlertRed : theme.colors.faintOutline, alert ? 2.0 : 1.0);
  return card;
}

}  // namespace hc
