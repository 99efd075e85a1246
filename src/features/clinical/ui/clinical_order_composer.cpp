#include "features/clinical/ui/clinical_order_composer.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/ui/prescription_preset_chips.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kStatRed(0xD6, 0x3B, 0x3B);
const QColor kStatSegmentGround(0xFF, 0xEB, 0xEE);
const QColor kStatSegmentText(0xB7, 0x1C, 0x1C);
const QColor kLabAccent(0xEF, 0x6C, 0x00);        // orange 800
const QColor kRadiologyAccent(0x7B, 0x1F, 0xA2);  // purple 700
const QColor kProcedureAccent(0x16, 0xC6, 0x0C);
const QColor kPromotedGround(0xFF, 0xF8, 0xE1);  // amber 50
const QColor kPromotedText(0xE6, 0x51, 0x00);
const QColor kPriceGreen(0x2E, 0x7D, 0x32);
constexpr int kComposerCardRadius = 24;
constexpr int kComposerPadding = 20;

namespace composer_texts {
const Bilingual searchLabel{u"البحث السريع في الكتالوج المعتمد *"_s, u"Search Master Catalog *"_s};
const Bilingual searchHint{u"اكتب اسم الصنف أو المادة الفعالة..."_s,
                           u"Type name or active molecule..."_s};
const Bilingual searchRequired{u"هذا الحقل مطلوب"_s, u"Required"_s};
const Bilingual fieldRequired{u"مطلوب"_s, u"Required"_s};
const Bilingual routeHeading{u"مسار وطريقة الاستخدام السريعة (Route):"_s,
                             u"Route of Administration:"_s};
const Bilingual mealHeading{u"التوقيت الغذائي للجرعة:"_s, u"Meal Timing:"_s};
const Bilingual dose{u"الجرعة (Dose) *"_s, u"Dose (e.g. 500mg, 1 Tab) *"_s};
const Bilingual frequency{u"التكرار (Frequency) *"_s, u"Frequency *"_s};
const Bilingual duration{u"المدة (Duration) *"_s, u"Duration *"_s};
const Bilingual quantity{u"الكمية (علبة/شريط):"_s, u"Quantity:"_s};
const Bilingual refills{u"مرات التكرار:"_s, u"Refills:"_s};
const Bilingual prnCondition{u"شرط تناول الدواء عند اللزوم *"_s, u"PRN Trigger Condition *"_s};
const Bilingual prnHint{u"مثلاً: عند ارتفاع الحرارة فوق 38.5 أو الألم الشديد"_s,
                        u"e.g., If temp > 38.5C or severe pain"_s};
const Bilingual instructions{u"تعليمات الصيدلي وتوجيهات الاستخدام للمريض"_s,
                             u"Instructions for Pharmacist & Patient"_s};
const QString daw = u"DAW (عدم استبدال الدواء)"_s;
const Bilingual prn{u"عند اللزوم (PRN)"_s, u"As-Needed (PRN)"_s};
const Bilingual procedureFee{u"رسوم الإجراء بالريال (YER) *"_s, u"Procedure Fee (YER) *"_s};
const Bilingual hospitalStay{u"مدة الإقامة المتوقعة (أيام)"_s, u"Hospital Stay (Days)"_s};
const Bilingual hospitalStayHint{u"0 = جراحة يوم واحد"_s, u"0 = Day Surgery"_s};
const Bilingual preOp{u"تعليمات الصيام وتجهيز ما قبل العملية (Pre-Op)"_s,
                      u"Pre-Op Preparations & Fasting"_s};
const Bilingual recovery{u"بروتوكول التأهيل والتعافي بعد الجراحة"_s,
                         u"Recovery & Rehabilitation Protocol"_s};
const Bilingual procedureNotes{u"تفاصيل الإجراء والملاحظات السريرية"_s,
                               u"Procedure Protocol & Operative Notes"_s};
const Bilingual routine{u"اعتيادي (Routine)"_s, u"Routine"_s};
const Bilingual stat{u"عاجل فوري (STAT)"_s, u"STAT Urgent"_s};
const Bilingual radiologyNotes{u"ملاحظات وتوجيهات اختصاصي الأشعة"_s,
                               u"Radiologist Clinical Indication"_s};
const Bilingual labNotes{u"توجيهات الفحص المخبري / الصيام"_s,
                         u"Laboratory Fasting & Clinical Notes"_s};
const Bilingual deviceNotes{u"تعليمات القياس والارتداء للمريض"_s,
                            u"Fitting & Usage Instructions"_s};
const Bilingual commit{u"تأكيد وحفظ الطلب السريري"_s, u"COMMIT CLINICAL ORDER"_s};
const Bilingual close{u"إغلاق"_s, u"Close"_s};
const Bilingual onDemand{u"⭐ متاح بالطلب"_s, u"⭐ On-Demand"_s};
const Bilingual sponsored{u"⭐ مميز"_s, u"⭐ Sponsored"_s};
}  // namespace composer_texts

bool isKind(const QString& kind, const char* name) {
  return kind == QLatin1String(name);
}

QLabel* composerHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::onSurface);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

QFrame* composerDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(u"QFrame { background: %1; border: none; }"_s.arg(
      currentTheme().colors.faintOutline.name(QColor::HexArgb)));
  return line;
}

QPlainTextEdit* composerTextArea(const QString& name, int lines, QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  area->setObjectName(name);
  area->setTabChangesFocus(true);
  area->setFixedHeight(lines * area->fontMetrics().lineSpacing() + 22);
  return area;
}

QLineEdit* composerLine(const QString& name, QWidget* parent, const QString& initial = {}) {
  auto* line = new QLineEdit(initial, parent);
  line->setObjectName(name);
  line->setMinimumHeight(40);
  return line;
}

// One option under the search field: a round badge, the name with its
// promotion label and price, and a second line.
QWidget* catalogOptionTile(const Json& row, const OrderKindDesign& design, bool arabic,
                           QWidget* parent) {
  const bool promoted = catalogOptionPromoted(row);
  auto* tile = new QWidget(parent);
  tile->setObjectName(promoted ? u"promotedOptionTile"_s : u"optionTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  if (promoted) {
    tile->setStyleSheet(
        u"QWidget#promotedOptionTile { background: %1; }"_s.arg(kPromotedGround.name()));
  }
  auto* row0 = new QHBoxLayout(tile);
  row0->setContentsMargins(12, 8, 12, 8);
  row0->setSpacing(12);

  auto* badge = new QLabel(tile);
  badge->setObjectName(u"optionBadge"_s);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  const QColor badgeColour = promoted ? kPromotedText : design.accent;
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 18px; }"_s.arg(
      withOpacity(badgeColour, 0.14).name(QColor::HexArgb)));
  badge->setPixmap(materialIconPixmap(promoted ? u"star"_s : design.icon, badgeColour, 20,
                                      tile->devicePixelRatioF()));
  row0->addWidget(badge, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* first = new QHBoxLayout();
  first->setSpacing(6);
  auto* name = new ElidedLabel(catalogOptionName(row, arabic), tile);
  name->setObjectName(u"optionName"_s);
  QFont nameFont = interfaceFont(14, QFont::Bold);
  name->setFont(nameFont);
  first->addWidget(name, 1);
  if (promoted) {
    auto* badgeText = new QLabel(
        (catalogOptionOutOfStock(row) ? composer_texts::onDemand : composer_texts::sponsored)
            .pick(arabic),
        tile);
    badgeText->setObjectName(u"optionPromotion"_s);
    badgeText->setStyleSheet(
        u"QLabel { color: %1; font-size: 10px; font-weight: bold; }"_s.arg(kPromotedText.name()));
    first->addWidget(badgeText);
  }
  if (const std::optional<QString> price = catalogOptionPrice(row)) {
    auto* priceLabel = new QLabel(*price, tile);
    priceLabel->setObjectName(u"optionPrice"_s);
    priceLabel->setFont(figuresFont(12, QFont::Bold));
    setTextColor(priceLabel, kPriceGreen);
    first->addWidget(priceLabel);
  }
  texts->addLayout(first);
  auto* second = new ElidedLabel(catalogOptionSecondLine(row), tile);
  second->setObjectName(u"optionDetail"_s);
  applyTextStyle(second, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(second);
  row0->addLayout(texts, 1);
  return tile;
}

// The widgets of `layout` that take focus by Tab, in the order they are laid out.
void collectComposerFocusOrder(QLayout* layout, QList<QWidget*>& order) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* widget = item->widget()) {
      if (widget->focusPolicy() & Qt::TabFocus) order << widget;
      if (widget->layout()) collectComposerFocusOrder(widget->layout(), order);
    } else if (QLayout* inner = item->layout()) {
      collectComposerFocusOrder(inner, order);
    }
  }
}

// A whole number typed into a stepper's field, or `fallback`.
long long stepperValue(const QString& text, long long fallback) {
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

}  // namespace

OrderKindDesign orderKindDesign(const QString& kind) {
  const QColor common = currentTheme().colors.primary;
  if (isKind(kind, order_kinds::prescription)) {
    return {{u"تحرير روشتة إلكترونية (E-Prescription)"_s, u"Digital Prescription (E-Rx)"_s},
            u"medication"_s,
            common};
  }
  if (isKind(kind, order_kinds::lab)) {
    return {{u"طلب فحوصات مخبرية (LIS Order)"_s, u"Laboratory Diagnostic Order"_s},
            u"science"_s,
            kLabAccent};
  }
  if (isKind(kind, order_kinds::radiology)) {
    return {{u"طلب أشعة وتصوير طبي (PACS)"_s, u"Radiology & Imaging Study"_s},
            u"scanner"_s,
            kRadiologyAccent};
  }
  if (isKind(kind, order_kinds::procedure)) {
    return {{u"توثيق إجراء / جراحة عيادية"_s, u"Treatment Procedure / Surgery"_s},
            u"healing"_s,
            kProcedureAccent};
  }
  if (isKind(kind, order_kinds::device)) {
    return {{u"طلب دعامة / جهاز مساعد"_s, u"Orthopedic Device / Brace"_s},
            u"accessible_forward"_s,
            common};
  }
  return {{u"إصدار أمر سريري"_s, u"Issue Clinical Order"_s}, u"add_circle"_s, common};
}

const std::vector<std::pair<QString, QString>>& ClinicalOrderComposer::routeChoices() {
  static const std::vector<std::pair<QString, QString>> choices{
      {u"فموي (Oral - PO)"_s, u"oral"_s},
      {u"وريدي (IV)"_s, u"iv"_s},
      {u"عضلي (IM)"_s, u"im"_s},
      {u"تحت الجلد (SC)"_s, u"sc"_s},
      {u"موضعي (Topical)"_s, u"topical"_s},
      {u"استنشاق (Inhalation)"_s, u"inhalation"_s},
      {u"عين (Ophthalmic)"_s, u"ophthalmic"_s},
      {u"تحت اللسان (SL)"_s, u"sublingual"_s},
  };
  return choices;
}

const std::vector<std::pair<QString, QString>>& ClinicalOrderComposer::mealTimingChoices() {
  static const std::vector<std::pair<QString, QString>> choices{
      {u"في أي وقت (Anytime)"_s, u"any"_s},
      {u"بعد الأكل (PC)"_s, u"after_meals"_s},
      {u"قبل الأكل بـ 30 دقيقة (AC)"_s, u"before_meals"_s},
      {u"أثناء الطعام"_s, u"with_meals"_s},
      {u"قبل النوم (HS)"_s, u"bedtime"_s},
      {u"على معدة فارغة"_s, u"empty_stomach"_s},
  };
  return choices;
}

ClinicalOrderComposer::ClinicalOrderComposer(Dependencies deps, QString kind, qint64 appointmentId,
                                             bool arabic, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), design_(orderKindDesign(kind)) {
  setObjectName(u"clinicalOrderComposer"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  choices_.kind = std::move(kind);
  choices_.appointmentId = appointmentId;
  choices_.arabic = arabic;
  const Theme& theme = currentTheme();

  // The eleven fields, each the sheet's own; the kind's section shows some.
  dose_ = composerLine(u"composerDose"_s, this);
  frequency_ = composerLine(u"composerFrequency"_s, this);
  duration_ = composerLine(u"composerDuration"_s, this);
  quantity_ = composerLine(u"composerQuantity"_s, this, u"1"_s);
  refills_ = composerLine(u"composerRefills"_s, this, u"0"_s);
  prnCondition_ = composerLine(u"composerPrnCondition"_s, this);
  notes_ = composerTextArea(u"composerNotes"_s, 2, this);
  procedureFee_ = composerLine(u"composerProcedureFee"_s, this);
  preOpPreparations_ = composerTextArea(u"composerPreOp"_s, 2, this);
  recoveryProtocol_ = composerTextArea(u"composerRecovery"_s, 2, this);
  hospitalDays_ = composerLine(u"composerHospitalDays"_s, this, u"0"_s);
  for (QWidget* field :
       {static_cast<QWidget*>(dose_), static_cast<QWidget*>(frequency_),
        static_cast<QWidget*>(duration_), static_cast<QWidget*>(quantity_),
        static_cast<QWidget*>(refills_), static_cast<QWidget*>(prnCondition_),
        static_cast<QWidget*>(notes_), static_cast<QWidget*>(procedureFee_),
        static_cast<QWidget*>(preOpPreparations_), static_cast<QWidget*>(recoveryProtocol_),
        static_cast<QWidget*>(hospitalDays_)}) {
    field->hide();
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Grab handle and header.
  header_ = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(kComposerPadding, 10, 12, 10);
  headerColumn->setSpacing(8);
  auto* handle = new QFrame(header_);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(u"QFrame { background: %1; border-radius: 2px; }"_s.arg(
      theme.colors.outline.name(QColor::HexArgb)));
  headerColumn->addWidget(handle, 0, Qt::AlignHCenter);
  auto* headerRow = new QHBoxLayout();
  headerRow->setSpacing(12);
  auto* icon = new QLabel(header_);
  icon->setObjectName(u"composerKindIcon"_s);
  icon->setFixedSize(42, 42);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(design_.accent, 0.12).name(QColor::HexArgb)));
  icon->setPixmap(materialIconPixmap(design_.icon, design_.accent, 24, devicePixelRatioF()));
  headerRow->addWidget(icon);
  auto* title = new ElidedLabel(design_.title.pick(arabic), header_);
  title->setObjectName(u"composerTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  headerRow->addWidget(title, 1);
  auto* closeButton = new QToolButton(header_);
  closeButton->setObjectName(u"composerClose"_s);
  closeButton->setAutoRaise(true);
  closeButton->setToolTip(composer_texts::close.pick(arabic));
  closeButton->setIcon(materialIcon(u"close", theme.colors.subdued));
  closeButton->setIconSize(QSize(22, 22));
  connect(closeButton, &QToolButton::clicked, this, [this] {
    if (BottomSheet::of(this)) BottomSheet::dismissOf(this);
  });
  headerRow->addWidget(closeButton);
  headerColumn->addLayout(headerRow);
  column->addWidget(header_);
  column->addWidget(composerDivider(this));

  // The scrolling form.
  body_ = new QScrollArea(this);
  body_->setObjectName(u"composerBody"_s);
  body_->setWidgetResizable(true);
  body_->setFrameShape(QFrame::NoFrame);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* form = new QWidget(body_);
  form->setObjectName(u"composerForm"_s);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(kComposerPadding, 16, kComposerPadding, 16);
  formColumn->setSpacing(12);
  buildSearch(formColumn);
  buildSelectionLine(formColumn);
  const QString& kindText = choices_.kind;
  if (isKind(kindText, order_kinds::prescription)) {
    buildPrescriptionSection(formColumn);
  } else if (isKind(kindText, order_kinds::lab) || isKind(kindText, order_kinds::radiology)) {
    buildUrgencySection(formColumn);
  } else if (isKind(kindText, order_kinds::procedure)) {
    buildProcedureSection(formColumn);
  } else {
    buildDeviceSection(formColumn);
  }
  formColumn->addStretch(1);
  body_->setWidget(form);
  column->addWidget(body_, 1);
  connect(body_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeOptions(); });

  // The commit button.
  column->addWidget(composerDivider(this));
  footer_ = new QWidget(this);
  auto* footerRow = new QHBoxLayout(footer_);
  footerRow->setContentsMargins(kComposerPadding, 12, kComposerPadding, 16);
  commit_ = new QPushButton(footer_);
  commit_->setObjectName(u"composerCommit"_s);
  commit_->setAutoDefault(false);
  commit_->setFixedHeight(54);
  commit_->setCursor(Qt::PointingHandCursor);
  commit_->setIconSize(QSize(22, 22));
  auto* spinnerRow = new QHBoxLayout(commit_);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  commitSpinner_ = new ProgressSpinner(Qt::white, 22, commit_);
  commitSpinner_->hide();
  spinnerRow->addWidget(commitSpinner_, 0, Qt::AlignCenter);
  connect(commit_, &QPushButton::clicked, this, [this] { commitOrder(); });
  footerRow->addWidget(commit_);
  column->addWidget(footer_);

  // The options float over the form, under the search field.
  optionList_ = new QListWidget(this);
  optionList_->setObjectName(u"composerOptions"_s);
  optionList_->setFocusPolicy(Qt::NoFocus);
  optionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  optionList_->setStyleSheet(
      u"QListWidget { background: %1; border: none; border-radius: 8px; }"
      " QListWidget::item { border-bottom: 1px solid %2; padding: 0px; }"
      " QListWidget::item:selected { background: %3; }"_s.arg(
          theme.colors.surface.name(), theme.colors.faintOutline.name(QColor::HexArgb),
          withOpacity(design_.accent, 0.12).name(QColor::HexArgb)));
  auto* shadow = new QGraphicsDropShadowEffect(optionList_);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(theme.colors.shadow);
  optionList_->setGraphicsEffect(shadow);
  optionList_->hide();
  connect(optionList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { pickOption(optionList_->row(item)); });

  // Tab follows the form from the search field down, then the commit and
  // close buttons (the fields were made before the layout that shows them).
  QList<QWidget*> focusOrder;
  collectComposerFocusOrder(form->layout(), focusOrder);
  focusOrder << commit_ << closeButton;
  for (qsizetype i = 0; i + 1 < focusOrder.size(); ++i) {
    setTabOrder(focusOrder[i], focusOrder[i + 1]);
  }
  refreshCommit();
}

ClinicalOrderComposer::~ClinicalOrderComposer() = default;

void ClinicalOrderComposer::buildSearch(QVBoxLayout* column) {
  QWidget* form = column->parentWidget();
  search_ = new QLineEdit(form);
  search_->setObjectName(u"composerSearch"_s);
  search_->setMinimumHeight(44);
  search_->setPlaceholderText(composer_texts::searchHint.pick(choices_.arabic));
  search_->addAction(materialIcon(u"search", design_.accent), QLineEdit::LeadingPosition);
  QFont bold = search_->font();
  bold.setBold(true);
  search_->setFont(bold);
  search_->installEventFilter(this);
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { fireAndForget(runSearch(++searchGeneration_, text)); });
  column->addWidget(
      labelled(composer_texts::searchLabel.pick(choices_.arabic), search_, &searchError_));
  checked_.push_back({search_, searchError_});
}

void ClinicalOrderComposer::buildSelectionLine(QVBoxLayout* column) {
  QWidget* form = column->parentWidget();
  selection_ = new QFrame(form);
  selection_->setObjectName(u"composerSelection"_s);
  selection_->setStyleSheet(
      u"QFrame#composerSelection { background: %1; border: 1px solid %2;"
      " border-radius: 10px; }"_s.arg(withOpacity(design_.accent, 0.08).name(QColor::HexArgb),
                                      withOpacity(design_.accent, 0.3).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(selection_);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  auto* check = new QLabel(selection_);
  check->setPixmap(materialIconPixmap(u"check_circle", design_.accent, 20, devicePixelRatioF()));
  row->addWidget(check);
  selectionText_ = new ElidedLabel({}, selection_);
  selectionText_->setObjectName(u"composerSelectionText"_s);
  selectionText_->setFont(interfaceFont(14, QFont::DemiBold));
  row->addWidget(selectionText_, 1);
  selection_->hide();
  column->addWidget(selection_);
}

QWidget* ClinicalOrderComposer::labelled(const QString& label, QWidget* edit, QLabel** error,
                                         const QString& hint) {
  auto* box = new QWidget(edit->parentWidget());
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label, box);
  caption->setWordWrap(true);
  applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(caption);
  edit->setParent(box);
  edit->show();
  if (auto* line = qobject_cast<QLineEdit*>(edit); line && !hint.isEmpty()) {
    line->setPlaceholderText(hint);
  }
  column->addWidget(edit);
  if (error) {
    *error = new QLabel(box);
    (*error)->setObjectName(edit->objectName() + u"Error"_s);
    setTextColor(*error, kStatRed);
    (*error)->hide();
    column->addWidget(*error);
  }
  return box;
}

QWidget* ClinicalOrderComposer::buildChoiceChips(
    const QString& name, const std::vector<std::pair<QString, QString>>& choices, QString* value) {
  auto* box = new QWidget(this);
  auto* flow = new FlowLayout(box, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  const QColor accent = design_.accent;
  const QString style =
      u"QPushButton { background: transparent; color: %1; border: 1px solid %2;"
      " border-radius: 14px; padding: 4px 12px; min-height: 22px; }"
      " QPushButton:checked { background: %3; color: %4; border-color: %4; font-weight: bold; }"_s
          .arg(currentTheme().colors.onSurface.name(),
               currentTheme().colors.outline.name(QColor::HexArgb),
               withOpacity(accent, 0.15).name(QColor::HexArgb), accent.darker(110).name());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* chip = new QPushButton(choices[i].first, box);
    chip->setObjectName(name + u'_' + choices[i].second);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(style);
    chip->setChecked(choices[i].second == *value);
    group->addButton(chip, static_cast<int>(i));
    flow->addWidget(chip);
  }
  connect(group, &QButtonGroup::idClicked, this,
          [&choices, value](int id) { *value = choices[static_cast<std::size_t>(id)].second; });
  return box;
}

QWidget* ClinicalOrderComposer::buildStepper(const QString& name, const Bilingual& label,
                                             QLineEdit* field, long long fallback,
                                             long long floor) {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label.pick(choices_.arabic), box);
  applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(caption);
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  const auto stepButton = [&](const QString& suffix, const QString& icon) {
    auto* button = new QToolButton(box);
    button->setObjectName(name + suffix);
    button->setIcon(materialIcon(icon, design_.accent));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
  };
  QToolButton* minus = stepButton(u"Minus"_s, u"remove_circle_outline"_s);
  QToolButton* plus = stepButton(u"Plus"_s, u"add_circle_outline"_s);
  field->setParent(box);
  field->show();
  field->setAlignment(Qt::AlignCenter);
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  row->addWidget(minus);
  row->addWidget(field, 1);
  row->addWidget(plus);
  column->addLayout(row);
  connect(plus, &QToolButton::clicked, this, [field, fallback] {
    field->setText(QString::number(stepperValue(field->text(), fallback) + 1));
  });
  connect(minus, &QToolButton::clicked, this, [field, fallback, floor] {
    const long long value = stepperValue(field->text(), fallback);
    if (value > floor) field->setText(QString::number(value - 1));
  });
  return box;
}

QWidget* ClinicalOrderComposer::buildToggleTile(const QString& name, const QString& text,
                                                bool* flag) {
  auto* toggle = new QCheckBox(text, this);
  toggle->setObjectName(name);
  toggle->setChecked(*flag);
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setStyleSheet(
      u"QCheckBox { border: 1px solid %1; border-radius: 10px; padding: 10px; }"_s.arg(
          currentTheme().colors.outline.name(QColor::HexArgb)));
  connect(toggle, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
  return toggle;
}

void ClinicalOrderComposer::buildPrescriptionSection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  QWidget* form = column->parentWidget();
  const std::vector<PrescriptionPresetRow>& rows = prescriptionPresetRows();
  const auto presetRow = [this, form, arabic](const PrescriptionPresetRow& row) {
    return buildPresetRow(row, arabic, design_.accent, form,
                          [this, &row](const PrescriptionPreset& chip) { applyPreset(row, chip); });
  };

  pharmacySlot_ = new QWidget(form);
  pharmacySlot_->setObjectName(u"composerPharmacySlot"_s);
  auto* pharmacyColumn = new QVBoxLayout(pharmacySlot_);
  pharmacyColumn->setContentsMargins(0, 0, 0, 0);
  pharmacySlot_->hide();
  column->addWidget(pharmacySlot_);

  column->addWidget(composerHeading(composer_texts::routeHeading.pick(arabic), form));
  column->addWidget(buildChoiceChips(u"composerRoute"_s, routeChoices(), &choices_.route));
  column->addWidget(composerHeading(composer_texts::mealHeading.pick(arabic), form));
  column->addWidget(buildChoiceChips(u"composerMeal"_s, mealTimingChoices(), &choices_.mealTiming));

  const std::pair<QLineEdit*, const Bilingual*> required[] = {
      {dose_, &composer_texts::dose},
      {frequency_, &composer_texts::frequency},
      {duration_, &composer_texts::duration},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    column->addWidget(presetRow(rows[i]));
    QLabel* error = nullptr;
    column->addWidget(labelled(required[i].second->pick(arabic), required[i].first, &error));
    checked_.push_back({required[i].first, error});
  }

  auto* steppers = new QHBoxLayout();
  steppers->setSpacing(16);
  steppers->addWidget(
      buildStepper(u"composerQuantity"_s, composer_texts::quantity, quantity_, 1, 1), 1);
  steppers->addWidget(buildStepper(u"composerRefills"_s, composer_texts::refills, refills_, 0, 0),
                      1);
  column->addLayout(steppers);

  prnBlock_ = new QWidget(form);
  prnBlock_->setObjectName(u"composerPrnBlock"_s);
  auto* prnColumn = new QVBoxLayout(prnBlock_);
  prnColumn->setContentsMargins(0, 0, 0, 0);
  prnColumn->setSpacing(12);
  QWidget* prnPresets = presetRow(rows[3]);
  prnPresets->setParent(prnBlock_);
  prnColumn->addWidget(prnPresets);
  prnCondition_->setParent(prnBlock_);
  prnColumn->addWidget(labelled(composer_texts::prnCondition.pick(arabic), prnCondition_, nullptr,
                                composer_texts::prnHint.pick(arabic)));
  prnBlock_->setVisible(choices_.prn);
  column->addWidget(prnBlock_);

  column->addWidget(presetRow(rows[4]));
  column->addWidget(labelled(composer_texts::instructions.pick(arabic), notes_));

  auto* toggles = new QHBoxLayout();
  toggles->setSpacing(12);
  toggles->addWidget(buildToggleTile(u"composerDaw"_s, composer_texts::daw, &choices_.daw), 1);
  prnToggle_ = new QCheckBox(composer_texts::prn.pick(arabic), form);
  prnToggle_->setObjectName(u"composerPrn"_s);
  prnToggle_->setCursor(Qt::PointingHandCursor);
  prnToggle_->setStyleSheet(
      u"QCheckBox { border: 1px solid %1; border-radius: 10px; padding: 10px; }"_s.arg(
          currentTheme().colors.outline.name(QColor::HexArgb)));
  connect(prnToggle_, &QCheckBox::toggled, this, [this](bool on) { setPrn(on); });
  toggles->addWidget(prnToggle_, 1);
  column->addLayout(toggles);
}

void ClinicalOrderComposer::buildUrgencySection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  QWidget* form = column->parentWidget();
  auto* segments = new QHBoxLayout();
  segments->setSpacing(0);
  auto* group = new QButtonGroup(form);
  group->setExclusive(true);
  routine_ = new QPushButton(composer_texts::routine.pick(arabic), form);
  routine_->setObjectName(u"composerRoutine"_s);
  statChoice_ = new QPushButton(composer_texts::stat.pick(arabic), form);
  statChoice_->setObjectName(u"composerStat"_s);
  for (QPushButton* segment : {routine_, statChoice_}) {
    segment->setCheckable(true);
    segment->setAutoDefault(false);
    segment->setMinimumHeight(42);
    segment->setCursor(Qt::PointingHandCursor);
    group->addButton(segment);
    segments->addWidget(segment, 1);
  }
  routine_->setChecked(true);
  connect(group, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* button) { setStat(button == statChoice_); });
  column->addLayout(segments);
  const Bilingual& label = isKind(choices_.kind, order_kinds::radiology)
                               ? composer_texts::radiologyNotes
                               : composer_texts::labNotes;
  notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 22);
  column->addWidget(labelled(label.pick(arabic), notes_));
  setStat(false);
}

void ClinicalOrderComposer::buildProcedureSection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  procedureFee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  hospitalDays_->setInputMethodHints(Qt::ImhDigitsOnly);
  row->addWidget(labelled(composer_texts::procedureFee.pick(arabic), procedureFee_), 1);
  row->addWidget(labelled(composer_texts::hospitalStay.pick(arabic), hospitalDays_, nullptr,
                          composer_texts::hospitalStayHint.pick(arabic)),
                 1);
  column->addLayout(row);
  column->addWidget(labelled(composer_texts::preOp.pick(arabic), preOpPreparations_));
  column->addWidget(labelled(composer_texts::recovery.pick(arabic), recoveryProtocol_));
  column->addWidget(labelled(composer_texts::procedureNotes.pick(arabic), notes_));
}

void ClinicalOrderComposer::buildDeviceSection(QVBoxLayout* column) {
  notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 22);
  column->addWidget(labelled(composer_texts::deviceNotes.pick(choices_.arabic), notes_));
}

QWidget* ClinicalOrderComposer::presetTarget(PresetField field) const {
  switch (field) {
    case PresetField::dose: return dose_;
    case PresetField::frequency: return frequency_;
    case PresetField::duration: return duration_;
    case PresetField::prnCondition: return prnCondition_;
    case PresetField::instructions: return notes_;
  }
  return nullptr;
}

void ClinicalOrderComposer::applyPreset(const PrescriptionPresetRow& row,
                                        const PrescriptionPreset& chip) {
  QWidget* target = presetTarget(row.field);
  if (row.appends) {
    const QString advice = choices_.arabic ? chip.textAr : chip.text;
    setText(target, appendCounsellingAdvice(text(target), advice));
    return;
  }
  if (chip.turnsPrnOn) setPrn(true);
  setText(target, chip.text);
}

void ClinicalOrderComposer::setPrn(bool on) {
  choices_.prn = on;
  if (prnToggle_ && prnToggle_->isChecked() != on) {
    const QSignalBlocker blocker(prnToggle_);
    prnToggle_->setChecked(on);
  }
  if (prnBlock_) prnBlock_->setVisible(on);
  relayout();
}

void ClinicalOrderComposer::setStat(bool on) {
  choices_.stat = on;
  const Theme& theme = currentTheme();
  const QColor accent = design_.accent;
  const QColor selectedGround = on ? kStatSegmentGround : withOpacity(accent, 0.14);
  const QColor selectedText = on ? kStatSegmentText : accent.darker(110);
  const QString style =
      u"QPushButton { background: transparent; color: %1; border: 1px solid %2; padding: 6px; }"
      " QPushButton:checked { background: %3; color: %4; font-weight: bold; }"_s.arg(
          theme.colors.onSurface.name(), theme.colors.outline.name(QColor::HexArgb),
          selectedGround.name(QColor::HexArgb), selectedText.name());
  if (routine_) routine_->setStyleSheet(style);
  if (statChoice_) statChoice_->setStyleSheet(style);
  if (commit_) refreshCommit();
}

QColor ClinicalOrderComposer::commitColor() const {
  return choices_.stat ? kStatRed : design_.accent;
}

void ClinicalOrderComposer::refreshCommit() {
  const QColor fill = commitColor();
  commit_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 14px;"
      " font-weight: bold; font-size: 15px; } QPushButton:disabled { background: %2; }"_s.arg(
          fill.name(), withOpacity(fill, 0.6).name(QColor::HexArgb)));
  commit_->setEnabled(!choices_.submitting);
  commitSpinner_->setVisible(choices_.submitting);
  if (choices_.submitting) {
    commit_->setText(QString());
    commit_->setIcon(QIcon());
  } else {
    commit_->setText(composer_texts::commit.pick(choices_.arabic));
    commit_->setIcon(materialIcon(u"task_alt", Qt::white));
  }
}

void ClinicalOrderComposer::setSubmitting(bool submitting) {
  choices_.submitting = submitting;
  refreshCommit();
}

QString ClinicalOrderComposer::text(const QWidget* field) const {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) return area->toPlainText();
  return {};
}

void ClinicalOrderComposer::setText(QWidget* field, const QString& value) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->setText(value);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
    area->setPlainText(value);
  }
}

ClinicalOrderComposerState ClinicalOrderComposer::state() const {
  ClinicalOrderComposerState form = choices_;
  form.dose = dose_->text();
  form.frequency = frequency_->text();
  form.duration = duration_->text();
  form.quantity = quantity_->text();
  form.refills = refills_->text();
  form.prnCondition = prnCondition_->text();
  form.notes = notes_->toPlainText();
  form.procedureFee = procedureFee_->text();
  form.preOpPreparations = preOpPreparations_->toPlainText();
  form.recoveryProtocol = recoveryProtocol_->toPlainText();
  form.hospitalDays = hospitalDays_->text();
  return form;
}

bool ClinicalOrderComposer::validateForm() {
  bool passes = true;
  for (const CheckedField& field : checked_) {
    QString message;
    if (field.edit == search_) {
      if (!choices_.selectedItemId && !isKind(choices_.kind, order_kinds::procedure)) {
        message = composer_texts::searchRequired.pick(choices_.arabic);
      }
    } else if (text(field.edit).trimmed().isEmpty()) {
      message = composer_texts::fieldRequired.pick(choices_.arabic);
    }
    field.error->setText(message);
    field.error->setVisible(!message.isEmpty());
    passes = passes && message.isEmpty();
  }
  relayout();
  return passes;
}

void ClinicalOrderComposer::commitOrder() {
  if (choices_.submitting) return;
  hideOptions();
  if (!validateForm()) return;
  Q_EMIT commitRequested(state());
}

// --- catalogue search ----------------------------------------------------------

QCoro::Task<> ClinicalOrderComposer::runSearch(quint64 generation, QString text) {
  QPointer<ClinicalOrderComposer> self(this);
  ComposerCatalogSearch search = deps_.search;
  QString kind = choices_.kind;
  std::vector<Json> rows;
  bool answered = false;
  try {
    rows = co_await composerCatalogOptions(std::move(search), std::move(kind), std::move(text));
    answered = true;
  } catch (...) {
    logWarning(u"[ClinicalOrderComposer] Catalogue search failed"_s, std::current_exception());
  }
  // Only the latest text's answer counts; the sheet may be gone by now.
  if (!self || generation != searchGeneration_) co_return;
  answeredGeneration_ = generation;
  if (answered) showOptions(std::move(rows));
}

void ClinicalOrderComposer::showOptions(std::vector<Json> rows) {
  options_ = std::move(rows);
  optionList_->clear();
  for (const Json& row : options_) {
    auto* item = new QListWidgetItem(optionList_);
    QWidget* tile = catalogOptionTile(row, design_, choices_.arabic, optionList_);
    item->setSizeHint(QSize(0, tile->sizeHint().height() + 1));
    optionList_->setItemWidget(item, tile);
  }
  if (options_.empty()) {
    optionList_->hide();
  } else {
    optionList_->setCurrentRow(-1);
    placeOptions();
    optionList_->show();
    optionList_->raise();
  }
  Q_EMIT optionsUpdated();
}

bool ClinicalOrderComposer::optionsShown() const {
  return optionList_->isVisibleTo(const_cast<ClinicalOrderComposer*>(this));
}

void ClinicalOrderComposer::hideOptions() {
  optionList_->hide();
}

void ClinicalOrderComposer::placeOptions() {
  if (!search_) return;
  const QPoint below = search_->mapTo(this, QPoint(0, search_->height() + 2));
  int width = search_->width();
  if (window() != this) {
    width = std::min(width, static_cast<int>(window()->width() * kOptionsWidthFactor));
  }
  int rowsHeight = 0;
  for (int i = 0; i < optionList_->count(); ++i) {
    rowsHeight += optionList_->item(i)->sizeHint().height();
  }
  const int height = std::min(kOptionsMaxHeight, rowsHeight + 4);
  const int x = isRightToLeft() ? below.x() + search_->width() - width : below.x();
  optionList_->setGeometry(x, below.y(), width, height);
}

void ClinicalOrderComposer::pickOption(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= options_.size()) return;
  const Json row = options_[static_cast<std::size_t>(index)];
  applyCatalogPick(row);
}

void ClinicalOrderComposer::applyCatalogPick(const Json& row) {
  answeredGeneration_ = ++searchGeneration_;  // a search still out no longer fills the list
  hideOptions();
  const CatalogPick pick = catalogPickOf(row, choices_.kind, choices_.arabic);
  choices_.selectedItemId = pick.itemId;
  choices_.selectedItemName = pick.itemName;
  choices_.selectedItemDetail = pick.itemDetail;
  search_->setText(catalogPickFieldText(row, choices_.arabic));
  if (pick.dose) dose_->setText(*pick.dose);
  if (pick.notes) notes_->setPlainText(*pick.notes);
  if (pick.procedureFee) procedureFee_->setText(*pick.procedureFee);
  if (pick.preOpPreparations) preOpPreparations_->setPlainText(*pick.preOpPreparations);
  if (pick.recoveryProtocol) recoveryProtocol_->setPlainText(*pick.recoveryProtocol);
  if (pick.hospitalDays) hospitalDays_->setText(*pick.hospitalDays);
  searchError_->hide();
  refreshSelectionLine();
  if (pick.pharmacyLookupId) Q_EMIT medicationPicked(*pick.pharmacyLookupId);
}

void ClinicalOrderComposer::refreshSelectionLine() {
  const bool picked = choices_.selectedItemId || choices_.selectedItemName;
  selectionText_->setText(choices_.selectedItemName.value_or(QString()) + u' ' +
                          choices_.selectedItemDetail.value_or(QString()));
  selection_->setVisible(picked);
  relayout();
}

// --- sheet ---------------------------------------------------------------------

void ClinicalOrderComposer::relayout() {
  if (body_ && body_->widget()) body_->widget()->updateGeometry();
  updateGeometry();
  if (layout()) layout()->invalidate();
}

QSize ClinicalOrderComposer::sizeHint() const {
  const bool inWindow = window() != this;
  const int width = inWindow ? std::min(window()->width(), 640) : std::max(this->width(), 480);
  const QWidget* form = body_->widget();
  const int formHeight =
      form->hasHeightForWidth() ? form->heightForWidth(width) : form->sizeHint().height();
  int height = header_->sizeHint().height() + footer_->sizeHint().height() + formHeight + 2;
  if (inWindow) {
    height = std::min(height, static_cast<int>(window()->height() * kMaxHeightFactor));
  }
  return {width, height};
}

QSize ClinicalOrderComposer::minimumSizeHint() const {
  return {320, header_->sizeHint().height() + footer_->sizeHint().height() + 120};
}

void ClinicalOrderComposer::paintEvent(QPaintEvent* /*event*/) {
  // The sheet is transparent: the composer draws its own card, rounded at the top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kComposerCardRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kComposerCardRadius, area.top()));
  card.lineTo(area.right() - kComposerCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kComposerCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

void ClinicalOrderComposer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (optionsShown()) placeOptions();
}

void ClinicalOrderComposer::mousePressEvent(QMouseEvent* event) {
  hideOptions();
  QWidget::mousePressEvent(event);
}

bool ClinicalOrderComposer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress && optionsShown()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int count = optionList_->count();
    switch (key->key()) {
      case Qt::Key_Down:
        optionList_->setCurrentRow((optionList_->currentRow() + 1) % count);
        return true;
      case Qt::Key_Up:
        optionList_->setCurrentRow(optionList_->currentRow() <= 0 ? count - 1
                                                                  : optionList_->currentRow() - 1);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (optionList_->currentRow() >= 0) {
          pickOption(optionList_->currentRow());
          return true;
        }
        break;
      case Qt::Key_Escape: hideOptions(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* buildClinicalOrderComposer(const DialogArguments& arguments) {
  ComposerCatalogSearch search = [](QString kind, QString query) {
    return doctorDashboardProvider().notifier().searchCatalog(std::move(kind), std::move(query));
  };
  return new ClinicalOrderComposer({.search = std::move(search)}, arguments.text(u"kind"_s),
                                   arguments.integer(u"visitId"_s),
                                   arguments.flag(u"arabic"_s, true));
}

}  // namespace hc
