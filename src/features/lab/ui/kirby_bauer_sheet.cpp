/*
 * Builds a form with an antibiotic name and a measured zone in millimetres, and records the pair
 * against one culture. The constructor lays out the two fields and the commit button, using
 * helpers inherited from LisQuickDialog. Both the button and Enter in the zone field lead to
 * submitAstZone, which checks the input and passes the repository call to the inherited confirm.
 * openKirbyBauerSheet takes the repository from the service locator and shows the form as a bottom
 * sheet.
 */
#include "features/lab/ui/kirby_bauer_sheet.h"

#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "features/lab/data/lis_repository.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kAstGreen(0x16, 0xC6, 0x0C);
const Bilingual kAstTitle{u"حاسبة حساسية المضادات الحيوية (Kirby-Bauer)"_s,
                          u"Kirby-Bauer Disk Zone Evaluator"_s};
const Bilingual kAntibioticLabel{u"اسم المضاد الحيوي *"_s, u"Antibiotic Name *"_s};
const Bilingual kZoneLabel{u"قطر هالة التثبيط المقاسة بالفرجار (mm) *"_s,
                           u"Measured Caliper Zone Diameter (mm) *"_s};
const Bilingual kCommitAst{u"تقييم الحساسية فورياً وحفظ"_s, u"EVALUATE & COMMIT AST"_s};

}  // namespace

// The text is built on the first call and lives until the program ends, so callers may keep the
// reference.
const Bilingual& KirbyBauerSheet::noCultureText() {
  static const Bilingual text{
      u"لم يتم تحديد مزرعة: افتح حاسبة Kirby-Bauer من المزرعة المعنية."_s,
      u"No culture is selected: open the Kirby-Bauer evaluator from the culture."_s};
  return text;
}

KirbyBauerSheet::KirbyBauerSheet(std::shared_ptr<LisRepository> repository, qint64 cultureId,
                                 bool arabic, QWidget* parent)
    : LisQuickDialog(std::move(repository), arabic, Frame::sheet, parent), cultureId_(cultureId) {
  setObjectName(u"kirbyBauerSheet"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  auto* title = new QLabel(kAstTitle.pick(arabic), this);
  title->setObjectName(u"kirbyBauerTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);

  column->addWidget(fieldLabel(kAntibioticLabel.pick(arabic), theme.colors.onSurface));
  antibiotic_ = lineField(u"antibioticField"_s, u"CIPROFLOXACIN"_s);
  column->addWidget(antibiotic_);

  column->addWidget(fieldLabel(kZoneLabel.pick(arabic), theme.colors.onSurface));
  auto* zoneRow = new QHBoxLayout();
  zone_ = lineField(u"zoneField"_s, u"22"_s);
  // Only a hint for on-screen keyboards: letters can still be typed or pasted, so submitAstZone
  // has to parse the text itself.
  zone_->setInputMethodHints(Qt::ImhDigitsOnly);
  zoneRow->addWidget(zone_, 1);
  auto* suffix = new QLabel(u"mm"_s, this);
  suffix->setStyleSheet(u"color: palette(placeholder-text);"_s);
  zoneRow->addWidget(suffix);
  column->addLayout(zoneRow);

  column->addSpacing(8);
  commit_ =
      confirmButton(u"commitAstButton"_s, kAstGreen, kCommitAst.pick(arabic), u"biotech"_s, 20);
  column->addWidget(commit_);

  connect(commit_, &QPushButton::clicked, this, &KirbyBauerSheet::submitAstZone);
  connect(zone_, &QLineEdit::returnPressed, this, &KirbyBauerSheet::submitAstZone);
}

void KirbyBauerSheet::submitAstZone() {
  bool whole = false;
  // Blank text, "22.5" and "22mm" all leave whole false, while " 22 " is trimmed and gives 22.
  const qint64 zone = zone_->text().trimmed().toLongLong(&whole);
  const QString antibiotic = antibiotic_->text().trimmed();
  if (!whole || antibiotic.isEmpty()) return;
  // The first function makes the repository call, the second turns the server's reply into the
  // success message. The request captures copies of the culture, name and zone, so it depends
  // neither on the sheet's fields nor on later edits to them.
  confirm(
      HapticKind::selectionClick,
      [cultureId = cultureId_, antibiotic, zone](LisRepository& lis) {
        return lis.recordAstZone(cultureId, antibiotic, zone);
      },
      [](const Json& reply) { return successMessage(astZoneRecordedMessage(reply)); });
}

void openKirbyBauerSheet(QWidget* context, qint64 cultureId, bool arabic) {
  // The sheet is created without a parent and handed to BottomSheet::open below, which shows it
  // over the context.
  auto* sheet = new KirbyBauerSheet(serviceLocator().get<LisRepository>(), cultureId, arabic);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
