/*
 * Turns a ReceptionState into the queue page and turns clicks back into requests.
 * FrontDeskQueueTab builds its fixed parts once, in the constructor; each render() then fills the
 * figures, the chips and the row list in one language. The list asks makeCard for cards as it
 * needs them and has QueueCard::bind fill them. A click on a card travels as a signal to
 * runQueueRowAction, a click on a chip to ReceptionNotifier::selectDoctorFilter. Neither path
 * touches the chips or cards directly: what the page shows follows from the next state given to
 * render().
 */
#include "features/reception/ui/front_desk_queue_tab.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/ui/queue_row_actions.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/ui/band_figure.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/round_icon_action.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kQueueDeskBlue(0x00, 0x88, 0xFE);
const QColor kQueueGreen(0x16, 0xC6, 0x0C);
const QColor kQueueRed(0xD6, 0x3B, 0x3B);
const QColor kQueueAmber(0xFF, 0xC1, 0x07);
const QColor kQueueAmberText(0xFF, 0x6F, 0x00);
// Pale tones, because these two figures stand on the blue band and not on a card.
const QColor kQueueWaitingFigure(0xFE, 0xF0, 0x8A);
const QColor kQueueSessionFigure(0x86, 0xEF, 0xAC);

const Bilingual kQueueTotal{u"إجمالي اليوم"_s, u"Total Today"_s};
// This text and the next serve twice, as labels on the band and on the status pill of a card, so
// new wording shows in both places.
const Bilingual kQueueWaiting{u"ينتظر"_s, u"Waiting"_s};
const Bilingual kQueueInSession{u"في العيادة"_s, u"In Session"_s};
const Bilingual kQueueAllDoctors{u"جميع الأطباء"_s, u"All Doctors"_s};
const Bilingual kQueueEmpty{u"لا يوجد مرضى مسجلين حالياً."_s, u"No patients in the active queue."_s};
const Bilingual kQueueCheckIn{u"حضور"_s, u"Check-In"_s};
const Bilingual kQueueCall{u"اتصال"_s, u"Call"_s};
const Bilingual kQueueChat{u"مراسلة"_s, u"Chat"_s};
const Bilingual kQueueActions{u"إجراءات المريض"_s, u"Patient actions"_s};
// Shown in Arabic in both languages.
const Bilingual kQueueAllergyPrefix{u"حساسية: "_s, u"Allergy: "_s};

// The pixmap is drawn for the parent's device pixel ratio at the time of the call, so `parent`
// must not be null. The label is fixed to the icon's logical size and does not stretch in a row.
QLabel* queueIconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(materialIconPixmap(icon, colour, size, parent->devicePixelRatioF()));
  label->setFixedSize(size, size);
  return label;
}

// The object name is more than a label for the menu button: makeCard looks "queueMenu" up by it to
// anchor the actions menu. Tool tips depend on the language and are set in QueueCard::bind.
RoundIconAction* queueRoundButton(const QString& objectName, const QString& icon,
                                  const QColor& colour, QWidget* parent) {
  auto* button = new RoundIconAction(icon, colour, {}, parent);
  button->setObjectName(objectName);
  button->setRadius(15);
  return button;
}

// A strip on a rounded, tinted background (the allergy line of a card).
class TintedStrip final : public QWidget {
 public:
  TintedStrip(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen only the fill is drawn; the default pen would add a dark outline around the
    // tint.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }

 private:
  QColor fill_;
};

// A figure of the band: the number over its label.
QWidget* queueFigure(const QString& objectName, const QColor& colour, QLabel** value,
                     QLabel** label, QWidget* parent) {
  // The label gets the figure's own colour at 80 % opacity, so the number stands out from it on
  // any band colour.
  QColor dim = colour;
  dim.setAlphaF(0.8f);
  // bandFigure hands the two labels back through the out-pointers, and `*value` is used right
  // after, so neither pointer may be null. The figure reads 0 until the first render().
  QWidget* box = bandFigure({objectName, colour, dim, 26, 13}, value, label, parent);
  (*value)->setText(u"0"_s);
  return box;
}

}  // namespace

// Compares the trimmed text exactly and looks at nothing else: " N/A " is refused, while "n/a" or
// any other text passes. The digits themselves are not checked.
bool isDialablePhone(const QString& phone) {
  const QString trimmed = phone.trimmed();
  return !trimmed.isEmpty() && trimmed != u"N/A"_s && trimmed != u"MASKED"_s;
}

// --- DoctorFilterChip --------------------------------------------------------

DoctorFilterChip::DoctorFilterChip(const QString& label, const std::optional<Json>& doctor,
                                   QWidget* parent)
    : QFrame(parent) {
  // The name must be set before setSelected() runs at the end of this constructor, because the
  // style sheet there selects the chip by it. All doctor chips share one name, which does no harm
  // as each carries its own sheet.
  setObjectName(doctor ? u"doctorChip"_s : u"allDoctorsChip"_s);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  // A picture sits close to the rounded edge (4 px); a chip without one gives its text the same 14
  // px on both sides.
  row->setContentsMargins(doctor ? 4 : 14, 4, 14, 4);
  row->setSpacing(6);
  if (doctor) {
    avatar_ = new AvatarImage(24, AvatarImage::Shape::circle, u"medical_services"_s, this);
    avatar_->setObjectName(u"doctorChipAvatar"_s);
    avatar_->setFallbackColours(kQueueDeskBlue, QColor(0xE0, 0xF2, 0xFE));
    // A picture that is missing or only blanks becomes "no source", so the avatar is not asked to
    // load an empty address.
    const QString picture = textOr(*doctor, "profile_picture").trimmed();
    avatar_->showSource(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture));
    row->addWidget(avatar_);
  }
  label_ = new QLabel(label, this);
  label_->setObjectName(u"doctorChipLabel"_s);
  label_->setFont(interfaceFont(13, QFont::DemiBold));
  row->addWidget(label_);
  setAccessibleName(label);
  // Gives the new chip its colours; until this call it has no style sheet at all.
  setSelected(false);
}

QString DoctorFilterChip::text() const {
  return label_->text();
}

// Rebuilds the whole style sheet from the current theme. The focus rule comes on top of the plain
// one and differs by state: on the blue chip a blue ring would not show, so a selected chip is
// ringed in the text colour and the others in blue.
void DoctorFilterChip::setSelected(bool selected) {
  selected_ = selected;
  const Theme& theme = currentTheme();
  setStyleSheet(selected ? u"#%1 { background: %2; border: 1px solid %2; border-radius: 16px; }"
                           u"#%1:focus { border: 2px solid %3; }"_s.arg(
                               objectName(), kQueueDeskBlue.name(), theme.colors.onSurface.name())
                         : u"#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }"
                           u"#%1:focus { border: 2px solid %4; }"_s.arg(
                               objectName(), theme.colors.surface.name(),
                               theme.colors.faintOutline.name(), kQueueDeskBlue.name()));
  setTextColor(label_, selected ? Qt::white : theme.colors.onSurface);
}

// Counts as a click only when the left button is let go inside the chip, so a press can be called
// off by dragging away before the release.
void DoctorFilterChip::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
}

// Key_Return is the main key and Key_Enter the one on the keypad, so both are tested. Handled keys
// stop here; the rest go to the base class, which lets them travel on to the parent.
void DoctorFilterChip::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    Q_EMIT clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

// --- QueueCard -----------------------------------------------------------------

QueueCard::QueueCard(QWidget* parent) : AppCard(nullptr, parent) {
  // Builds the parts that any row may need, including those that exclude each other. Texts,
  // visibility and status colours are left to bind(), which runs again whenever the card changes
  // rows.
  setObjectName(u"queueCard"_s);
  const Theme& theme = currentTheme();
  setBorderRadius(CornerRadii{16, 16, 16, 16});
  setMargin(QMargins(2, 2, 2, 2));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  badge_ = new PillLabel(content);
  badge_->setObjectName(u"queueBadge"_s);
  badge_->setContentsMargins(0, 0, 0, 0);
  badge_->setFont(figuresFont(14, QFont::Bold));
  // A minimum and not a fixed size: short numbers get a square badge, longer ones may widen it.
  badge_->setMinimumSize(42, 42);
  top->addWidget(badge_, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  name_ = new QLabel(content);
  name_->setObjectName(u"queuePatientName"_s);
  applyTextStyle(name_, TextRole::titleMedium);
  names->addWidget(name_);
  doctor_ = new QLabel(content);
  doctor_->setObjectName(u"queueDoctorLine"_s);
  applyTextStyle(doctor_, TextRole::bodySmall, ColorRole::subdued);
  names->addWidget(doctor_);
  top->addLayout(names, 1);
  menu_ = queueRoundButton(u"queueMenu"_s, u"more_vert"_s, theme.colors.subdued, content);
  // The card does not act on clicks itself. It passes them on as its own signals, and makeCard
  // connects those to the row actions.
  connect(menu_, &QAbstractButton::clicked, this, &QueueCard::menuRequested);
  top->addWidget(menu_, 0, Qt::AlignTop);
  column->addLayout(top);

  allergy_ = new TintedStrip(withOpacity(kQueueRed, 0.1), content);
  allergy_->setObjectName(u"queueAllergy"_s);
  auto* line = new QHBoxLayout(allergy_);
  line->setContentsMargins(8, 3, 8, 3);
  line->setSpacing(4);
  line->addWidget(queueIconLabel(u"warning"_s, kQueueRed, 14, allergy_));
  allergyText_ = new QLabel(allergy_);
  allergyText_->setObjectName(u"queueAllergyText"_s);
  allergyText_->setFont(interfaceFont(12, QFont::Bold));
  setTextColor(allergyText_, kQueueRed);
  line->addWidget(allergyText_, 1);
  // The stretch after the strip takes the spare width, so the tint ends with the text and does not
  // run across the whole card.
  auto* holder = new QHBoxLayout;
  holder->addWidget(allergy_);
  holder->addStretch(1);
  column->addLayout(holder);

  auto* rule = new QFrame(content);
  rule->setFrameShape(QFrame::HLine);
  // A plain QFrame line is painted in the palette's WindowText colour, so that role is changed to
  // tint the rule.
  QPalette ruleColours = rule->palette();
  ruleColours.setColor(QPalette::WindowText, theme.colors.faintOutline);
  rule->setPalette(ruleColours);
  column->addWidget(rule);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  // Number, call and chat share one box, so bind() can hide all three at once for a row without a
  // usable phone.
  phoneBox_ = new QWidget(content);
  phoneBox_->setObjectName(u"queuePhoneBox"_s);
  auto* phoneRow = new QHBoxLayout(phoneBox_);
  phoneRow->setContentsMargins(0, 0, 0, 0);
  phoneRow->setSpacing(6);
  phoneRow->addWidget(queueIconLabel(u"phone"_s, theme.colors.subdued, 16, phoneBox_));
  phone_ = new QLabel(phoneBox_);
  phone_->setObjectName(u"queuePhone"_s);
  QFont mono(u"monospace"_s);
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(13);
  mono.setBold(true);
  phone_->setFont(mono);
  // An explicit direction is not replaced by the one inherited from the page, so the number stays
  // left to right when the interface is Arabic.
  phone_->setLayoutDirection(Qt::LeftToRight);
  phoneRow->addWidget(phone_);
  call_ = queueRoundButton(u"queueCall"_s, u"call"_s, kQueueGreen, phoneBox_);
  connect(call_, &QAbstractButton::clicked, this, &QueueCard::callRequested);
  phoneRow->addWidget(call_);
  chat_ = queueRoundButton(u"queueChat"_s, u"chat"_s, kQueueDeskBlue, phoneBox_);
  connect(chat_, &QAbstractButton::clicked, this, &QueueCard::chatRequested);
  phoneRow->addWidget(chat_);
  bottom->addWidget(phoneBox_);
  bottom->addStretch(1);
  checkIn_ = new TintedButton(kQueueGreen, content);
  checkIn_->setObjectName(u"queueCheckIn"_s);
  checkIn_->setIcon(materialIcon(u"login"_s, Qt::white));
  checkIn_->setFont(interfaceFont(13, QFont::Bold));
  connect(checkIn_, &QPushButton::clicked, this, &QueueCard::checkInRequested);
  bottom->addWidget(checkIn_);
  // The pill and the check-in button share the end of this row; bind() shows exactly one of them.
  pill_ = new PillLabel(content);
  pill_->setObjectName(u"queueStatusPill"_s);
  pill_->setFont(interfaceFont(12, QFont::Bold));
  pill_->setContentsMargins(12, 4, 12, 4);
  pill_->setRadius(10);
  bottom->addWidget(pill_);
  column->addLayout(bottom);
  setChild(content);
}

// Cards are reused, so every part must be set or hidden here for each row. A branch that leaves
// something out would let the previous row's colours or texts show through. The row is stored as
// well, since makeCard reads it back through row() when a button is clicked.
void QueueCard::bind(const QueueEntry& row, bool arabic) {
  row_ = row;
  const Theme& theme = currentTheme();
  const QString code = arabic ? u"ar"_s : u"en"_s;
  const bool withDoctor = row.status == appointment_status::withDoctor;
  if (withDoctor) {
    setBorder(kQueueGreen, 2.0);
  } else {
    setBorder(theme.colors.faintOutline, 1.0);
  }
  badge_->setText(u"#"_s + QString::number(row.queueNumber));
  if (withDoctor) {
    badge_->setColours(Qt::white, kQueueGreen);
  } else {
    badge_->setColours(theme.colors.primary, withOpacity(theme.colors.primary, 0.12));
  }
  // The text is cut at a fixed 420 px, measured in the label's own font and not by the card's real
  // width. The tool tip keeps the full name. The font has to be set before this, as the
  // constructor does.
  name_->setText(name_->fontMetrics().elidedText(row.patient.fullName, Qt::ElideRight, 420));
  name_->setToolTip(row.patient.fullName);
  // The time slot is isolated as left-to-right text, so its digits keep their order and do not mix
  // with an Arabic name on the same line.
  const QString doctorLine =
      doctorTitleName(row.doctorName, code) + u" • "_s + leftToRightIsolated(row.timeSlot);
  doctor_->setText(doctor_->fontMetrics().elidedText(doctorLine, Qt::ElideRight, 420));
  doctor_->setToolTip(doctorLine);
  // Under the name, whatever the direction of the names in it.
  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  name_->setAlignment(start);
  doctor_->setAlignment(start);
  menu_->setToolTip(kQueueActions.pick(code));
  menu_->setAccessibleName(kQueueActions.pick(code));

  const bool allergic = !row.patient.allergies.trimmed().isEmpty();
  // Allergies made up of blanks count as none. A hidden strip keeps the text of an earlier row,
  // which is replaced below as soon as an allergic patient is bound.
  allergy_->setVisible(allergic);
  if (allergic) {
    const QString allergyText = kQueueAllergyPrefix.pick(code) + isolated(row.patient.allergies);
    // The limit is lower than for the name because the strip also holds a 14 px icon, a 4 px gap
    // and 8 px margins on both sides: 380 + 34 = 414, still within the 420 used above.
    allergyText_->setText(allergyText_->fontMetrics().elidedText(allergyText, Qt::ElideRight, 380));
    allergyText_->setToolTip(allergyText);
  }

  const bool dialable = isDialablePhone(row.patient.phone);
  phoneBox_->setVisible(dialable);
  // The number is cleared as well as hidden, so a placeholder such as "MASKED" never reaches the
  // label.
  phone_->setText(dialable ? row.patient.phone : QString());
  call_->setToolTip(kQueueCall.pick(code));
  chat_->setToolTip(kQueueChat.pick(code));

  // Only a scheduled visit can be checked in. The status picks one of three looks: scheduled shows
  // the button, with the doctor the green pill, and any other status falls through to the amber
  // "Waiting" pill.
  const bool scheduled = row.status == appointment_status::scheduled;
  checkIn_->setVisible(scheduled);
  checkIn_->setText(kQueueCheckIn.pick(code));
  pill_->setVisible(!scheduled);
  if (withDoctor) {
    pill_->setText(kQueueInSession.pick(code));
    pill_->setColours(kQueueGreen, withOpacity(kQueueGreen, 0.12), kQueueGreen);
  } else {
    pill_->setText(kQueueWaiting.pick(code));
    pill_->setColours(kQueueAmberText, withOpacity(kQueueAmber, 0.15), kQueueAmber);
  }
}

// --- FrontDeskQueueTab ------------------------------------------------------------

FrontDeskQueueTab::FrontDeskQueueTab(ReceptionNotifier& notifier, QWidget* parent)
    : QWidget(parent),
      notifier_(&notifier),
      rows_([](const QueueEntry& row) { return u"%1/%2"_s.arg(row.id).arg(row.appointmentId); }) {
  // The row list above is keyed by both ids with a slash between them: 12 and 34 give "12/34",
  // while 1 and 234 give "1/234". Joined without the slash, the two pairs would be the same key.
  setObjectName(u"queueTab"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"queueScroll"_s);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // The wide bottom margin lets the last card scroll clear of the floating quick-actions button,
  // 52 px high, which FrontDeskScreen lays over its pages.
  column->setContentsMargins(0, 0, 0, 96);
  column->setSpacing(12);

  auto* band = new QWidget(page);
  band->setObjectName(u"queueBand"_s);
  band->setAttribute(Qt::WA_StyledBackground);
  band->setStyleSheet(u"#queueBand { background: %1; }"_s.arg(kQueueDeskBlue.name()));
  auto* figures = new QHBoxLayout(band);
  figures->setContentsMargins(16, 14, 16, 16);
  figures->addWidget(queueFigure(u"queueTotalCount"_s, Qt::white, &totalValue_, &totalLabel_, band),
                     1);
  figures->addWidget(queueFigure(u"queueWaitingCount"_s, kQueueWaitingFigure, &waitingValue_,
                                 &waitingLabel_, band),
                     1);
  figures->addWidget(queueFigure(u"queueSessionCount"_s, kQueueSessionFigure, &sessionValue_,
                                 &sessionLabel_, band),
                     1);
  column->addWidget(band);

  auto* chipStrip = new QWidget;
  chipStrip->setObjectName(u"doctorChipStrip"_s);
  chipRow_ = new QHBoxLayout(chipStrip);
  chipRow_->setContentsMargins(16, 0, 16, 0);
  chipRow_->setSpacing(8);
  // This stretch stays the last item of the row and packs the chips at its start. renderChips
  // inserts by index in front of it.
  chipRow_->addStretch(1);
  auto* chipScroll = new QScrollArea(page);
  chipScroll->setObjectName(u"doctorChips"_s);
  chipScroll->setWidget(chipStrip);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(52);
  column->addWidget(chipScroll);

  cards_ = new LazyListView(page);
  cards_->setObjectName(u"queueCards"_s);
  cards_->setPadding(QMargins(16, 0, 16, 0));
  cards_->setSpacing(12);
  // The cast holds because makeCard is the one source of widgets for this list. The language is
  // read when a card is bound, not when the callback is made, so renderCards must store it before
  // it changes the rows.
  cards_->setModel(
      &rows_, [this] { return makeCard(); },
      [this](QWidget* card, int index) {
        static_cast<QueueCard*>(card)->bind(rows_.at(index), isArabicCode(listedLanguage_));
      });
  column->addWidget(cards_);

  empty_ = new QWidget(page);
  empty_->setObjectName(u"queueEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(16, 48, 16, 16);
  auto* emptyIcon = new QLabel(empty_);
  emptyIcon->setAlignment(Qt::AlignCenter);
  emptyIcon->setPixmap(
      materialIconPixmap(u"people", currentTheme().colors.subdued, 80, devicePixelRatioF()));
  emptyColumn->addWidget(emptyIcon);
  emptyText_ = new QLabel(empty_);
  emptyText_->setObjectName(u"queueEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyColumn->addWidget(emptyText_);
  column->addWidget(empty_);
  column->addStretch(1);
  // The page is handed over after its layout is in place, as QScrollArea::setWidget requires.
  scroll_->setWidget(page);

  // The tab reaches the screen through this wrapper: `scroll_` is given to it, and only the
  // wrapper goes into the outer layout. The task holds a QPointer, so a pull after the notifier is
  // gone ends at once. Otherwise it lasts until refreshAll has finished.
  pull_ = new PullToRefresh(
      scroll_,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->refreshAll();
      },
      this);
  pull_->setIndicatorColor(kQueueDeskBlue);
  outer->addWidget(pull_);
}

// Returns the cards that exist at the moment. As the list builds them on scrolling, there can be
// fewer than there are rows in the queue.
std::vector<QueueCard*> FrontDeskQueueTab::cards() const {
  std::vector<QueueCard*> found;
  for (QWidget* card : cards_->rowWidgets()) found.push_back(static_cast<QueueCard*>(card));
  return found;
}

QueueCard* FrontDeskQueueTab::makeCard() {
  auto* card = new QueueCard;
  const auto run = [this, card](QueueRowAction action) {
    // The row is read at the click, since the card may show another one than when it was made. It
    // is copied because the action can lead to a new state, and that binds the card again while
    // the action still needs its row.
    const QueueEntry row = card->row();
    // The menu opens at the card's menu button; should no child have that name, the card itself
    // serves as the anchor.
    QWidget* button = card->findChild<QWidget*>(u"queueMenu"_s);
    runQueueRowAction(this, action, row,
                      {.desk = notifier_.data(), .anchor = button ? button : card});
  };
  connect(card, &QueueCard::menuRequested, this, [run] { run(QueueRowAction::menu); });
  connect(card, &QueueCard::checkInRequested, this, [run] { run(QueueRowAction::checkIn); });
  connect(card, &QueueCard::callRequested, this, [run] { run(QueueRowAction::call); });
  connect(card, &QueueCard::chatRequested, this, [run] { run(QueueRowAction::chat); });
  return card;
}

// The language is read once and passed down, so figures, chips and cards of one pass agree. The
// total is taken from the state and not added up from the two lists.
void FrontDeskQueueTab::render(const ReceptionState& state) {
  const QString code = currentLanguageCode();
  totalValue_->setText(QString::number(state.total));
  waitingValue_->setText(QString::number(state.waiting.size()));
  sessionValue_->setText(QString::number(state.current.size()));
  totalLabel_->setText(kQueueTotal.pick(code));
  waitingLabel_->setText(kQueueWaiting.pick(code));
  sessionLabel_->setText(kQueueInSession.pick(code));
  emptyText_->setText(kQueueEmpty.pick(code));
  renderChips(state, code);
  renderCards(state, code);
}

void FrontDeskQueueTab::renderChips(const ReceptionState& state, const QString& code) {
  // Chips are rebuilt only when the doctors or the language change; on other renders they stay,
  // and with them the keyboard focus. `chipsBuilt_` forces the first build whatever the comparison
  // says, because chips_.front() below needs at least one chip.
  if (!chipsBuilt_ || state.doctors != chipDoctors_ || code != chipLanguage_) {
    chipsBuilt_ = true;
    chipDoctors_ = state.doctors;
    chipLanguage_ = code;
    // Deleting a chip also takes it out of the layout, so the stretch moves back to index 0 and
    // the insertions below start from a clean row.
    for (DoctorFilterChip* chip : chips_) delete chip;
    chips_.clear();
    // The "All Doctors" chip is index 0, which shifts the rest by one: chips_[i] belongs to
    // chipDoctors_[i - 1]. With two doctors the chips are 0 to 2 and the stretch is item 3.
    chips_.push_back(new DoctorFilterChip(kQueueAllDoctors.pick(code), std::nullopt));
    for (const Json& doctor : chipDoctors_) {
      chips_.push_back(
          new DoctorFilterChip(doctorTitleName(textOr(doctor, "full_name"), code), doctor));
    }
    for (std::size_t i = 0; i < chips_.size(); ++i) {
      chipRow_->insertWidget(static_cast<int>(i), chips_[i]);
      // The handler carries the index and not the doctor. That works because chips and
      // chipDoctors_ are replaced together.
      connect(chips_[i], &DoctorFilterChip::clicked, this, [this, i] { chipClicked(i); });
    }
  }
  chips_.front()->setSelected(!state.selectedDoctorId.has_value());
  for (std::size_t i = 1; i < chips_.size(); ++i) {
    const std::optional<long long> id = readWholeNumber(member(chipDoctors_[i - 1], "id"));
    // A doctor whose id cannot be read as a whole number is never marked, even when no filter is
    // set.
    chips_[i]->setSelected(id && state.selectedDoctorId == *id);
  }
}

// Asks for a new filter and leaves the chip's look alone; the mark moves when renderChips gets the
// new state. Clicking "All Doctors" with no filter set does nothing, which saves a needless
// request.
void FrontDeskQueueTab::chipClicked(std::size_t index) {
  if (!notifier_ || index >= chips_.size()) return;
  if (index == 0) {
    if (!notifier_->state().selectedDoctorId) return;
    fireAndForget(notifier_->selectDoctorFilter(std::nullopt));
    return;
  }
  const std::optional<long long> id = readWholeNumber(member(chipDoctors_[index - 1], "id"));
  if (!id) return;
  // A second click on the chosen doctor clears the filter. With doctor 7 chosen, clicking 7 asks
  // for no filter and clicking 9 asks for 9.
  const bool chosen = notifier_->state().selectedDoctorId == *id;
  fireAndForget(notifier_->selectDoctorFilter(chosen ? std::nullopt : std::optional<qint64>(*id)));
}

void FrontDeskQueueTab::renderCards(const ReceptionState& state, const QString& code) {
  std::vector<QueueEntry> rows = state.current;
  rows.insert(rows.end(), state.waiting.begin(), state.waiting.end());
  empty_->setVisible(rows.empty());
  cards_->setVisible(!rows.empty());
  // Has to be worked out before the next line overwrites the old language. A change of language
  // leaves the row data equal, so setRows alone would give the cards no reason to be bound again;
  // rebindAll makes up for that.
  const bool relabel = code != listedLanguage_;
  listedLanguage_ = code;
  rows_.setRows(std::move(rows));
  if (relabel) cards_->rebindAll();
}

}  // namespace hc
