/*
 * Builds the viewer's widget tree once and afterwards only updates it from two sources. Study data
 * comes from the notifier: each stateChanged runs render(), which fills the header, the
 * thumbnails, the stage and the assistant panel and reports errors. View settings (image index,
 * tool, window, turns, mirror, cine, panel) are members; an action changes the member first and
 * then calls renderTools(), renderImage(), renderThumbnails() or placePanel() to push it out. Cine
 * advances the same image index that thumbnails set, so both share one path to the stage. The
 * build functions must run before retranslate() and render(), which use the widgets they create.
 */
#include "features/imaging/ui/imaging_viewer_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/imaging_image_stage.h"
#include "features/imaging/ui/imaging_ui_texts.h"
#include "features/imaging/ui/professor_panel.h"
#include "shell/navigation/router.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace ui = imaging_ui_texts;

namespace {

// The translucent fills in the style sheets below write this colour out as rgba(56,189,248,...),
// since 0x38, 0xBD and 0xF8 are 56, 189 and 248. Change both together.
const QColor kViewerSky(0x38, 0xBD, 0xF8);
const QColor kViewerNavy(0x07, 0x1B, 0x36);
const QColor kViewerToolbar(0x00, 0x2B, 0x6B);
const QColor kViewerCobalt(0x00, 0x47, 0xAB);
const QColor kViewerPanel(0x00, 0x15, 0x33);
const QColor kViewerOrange(0xFF, 0x98, 0x00);
const QColor kViewerRed(0xF4, 0x43, 0x36);
const QColor kViewerLaserRed(0xFF, 0x52, 0x52);
// White at 138 of 255, about 54 % opacity.
const QColor kViewerDim(255, 255, 255, 138);
constexpr int kViewerSidePanelWidth = 450;
// The comparison is strict: a window of exactly 900 px still docks the panel at the bottom, 901 px
// puts it at the side.
constexpr int kViewerWideAbove = 900;

QWidget* viewerSeparator(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(u"viewerToolSeparator"_s);
  line->setFixedSize(1, 28);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(u"background: rgba(255,255,255,61);"_s);
  return line;
}

// The preset menu's entries: key and text.
struct ViewerPreset {
  // A pointer rather than a picked string, so the text is chosen when the menu is labelled and can
  // follow a change of language.
  const char16_t* key;
  const Bilingual* text;
};
// The order matters: the toolbar adds one menu action per entry, and retranslate() labels action i
// with entry i.
const ViewerPreset kViewerPresets[] = {{u"default", &ui::presetDefault},
                                       {u"soft", &ui::presetSoft},
                                       {u"bone", &ui::presetBone},
                                       {u"lung", &ui::presetLung}};

// A thumbnail's tap target; the image inside draws it.
class ViewerThumbnailTile : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  // QAbstractButton leaves paintEvent() pure virtual, so an override is needed even though the
  // tile draws nothing itself.
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

PacsToolButton::PacsToolButton(const QString& objectName, const QString& icon, QWidget* parent)
    : QToolButton(parent), icon_(icon) {
  setObjectName(objectName);
  setIconSize(QSize(20, 20));
  setFixedSize(36, 36);
  setCursor(Qt::PointingHandCursor);
  restyle();
}

// The early return avoids rebuilding the icon and the style sheet, because renderTools() calls
// this for every tool whenever one of them changes.
void PacsToolButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  restyle();
}

void PacsToolButton::setIconName(const QString& icon) {
  if (icon == icon_) return;
  icon_ = icon;
  restyle();
}

// An empty optional hands the colour back to the selected state.
void PacsToolButton::setIconColour(std::optional<QColor> colour) {
  iconColour_ = colour;
  restyle();
}

// Rebuilds icon and style sheet from the three fields, replacing the whole sheet; anything
// appended to it from outside is lost on the next call.
void PacsToolButton::restyle() {
  const QColor colour = iconColour_ ? *iconColour_ : selected_ ? kViewerSky : kViewerDim;
  setIcon(materialIcon(icon_, colour));
  // The unselected sheet keeps a transparent 1 px border, so the icon does not shift when the
  // button is selected.
  setStyleSheet(
      selected_ ? u"QToolButton { background: rgba(56,189,248,51); border: 1px solid %1;"
                  u" border-radius: 8px; padding: 8px; margin: 0 4px; }"_s.arg(kViewerSky.name())
                : u"QToolButton { background: transparent; border: 1px solid transparent;"
                  u" border-radius: 8px; padding: 8px; margin: 0 4px; }"_s);
  // Height is icon 20 + padding 2 x 8 + border 2 x 1 = 38; width adds the 4 px margin on both
  // sides, giving 46. Keep it in step with the style sheet above.
  setFixedSize(46, 38);
}

// A notifier in the options takes precedence, and studyId is then not used. The clock is held by
// reference, so one passed in the options must outlive the screen.
ImagingViewerScreen::ImagingViewerScreen(qint64 studyId, ImagingViewerOptions options,
                                         QWidget* parent)
    : QWidget(parent),
      notifier_(options.notifier ? options.notifier : &imagingStudyProvider().watch(studyId, this)),
      router_(options.router),
      clock_(options.clock ? *options.clock : appClock()),
      cineInterval_(options.cineInterval) {
  setObjectName(u"imagingViewerScreen"_s);
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so. The selector by object name keeps the black from spreading to the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#imagingViewerScreen { background: black; }"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  auto* loading = new QWidget(pages_);
  loading->setObjectName(u"viewerLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kViewerSky, 40, loading), 0, Qt::AlignCenter);
  // Added first, so loading is page 0 and the content page 1; render() switches by these numbers.
  pages_->addWidget(loading);

  content_ = new QWidget(pages_);
  content_->setObjectName(u"viewerContent"_s);
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  // The build functions parent their widgets to content_, so it has to exist by now.
  contentColumn->addWidget(buildViewerHeader());
  contentColumn->addWidget(buildViewerToolbar());
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(buildThumbnailStrip());
  stage_ = new ImagingImageStage(content_);
  body->addWidget(stage_, 1);
  side_ = new QWidget(content_);
  side_->setObjectName(u"viewerSidePanel"_s);
  side_->setAttribute(Qt::WA_StyledBackground);
  side_->setFixedWidth(kViewerSidePanelWidth);
  side_->setStyleSheet(
      u"#viewerSidePanel { background: %1; border-left: 1px solid"
      u" rgba(255,255,255,31); }"_s.arg(kViewerPanel.name()));
  auto* sideColumn = new QVBoxLayout(side_);
  // The 1 px left margin keeps the assistant from covering the panel's left border.
  sideColumn->setContentsMargins(1, 0, 0, 0);
  side_->hide();
  body->addWidget(side_);
  contentColumn->addLayout(body, 1);
  pages_->addWidget(content_);

  // Docked at the bottom on narrow windows, over the content.
  bottom_ = new QWidget(this);
  bottom_->setObjectName(u"viewerBottomPanel"_s);
  bottom_->setAttribute(Qt::WA_StyledBackground);
  bottom_->setStyleSheet(
      u"#viewerBottomPanel { background: %1; border-top-left-radius: 24px;"
      u" border-top-right-radius: 24px; }"_s.arg(kViewerPanel.name()));
  // The offset is negative so that the shadow falls upwards, onto the content the panel covers.
  auto* shadow = new QGraphicsDropShadowEffect(bottom_);
  shadow->setColor(QColor(0, 0, 0, 138));
  shadow->setOffset(0, -5);
  shadow->setBlurRadius(20);
  bottom_->setGraphicsEffect(shadow);
  auto* bottomColumn = new QVBoxLayout(bottom_);
  bottomColumn->setContentsMargins(0, 8, 0, 0);
  bottom_->hide();

  QPointer<ImagingStudyNotifier> notifier = notifier_;
  // The callback holds a guarded pointer instead of the screen, so a prompt sent after the
  // notifier is gone does nothing.
  panel_ = new ProfessorPanel(
      [notifier](const QString& prompt) {
        if (notifier) fireAndForget(notifier->askProfessor(prompt));
      },
      clock_, side_);
  sideColumn->addWidget(panel_);
  // Sets false instead of toggling, so a repeated close request cannot open the panel again.
  connect(panel_, &ProfessorPanel::closeRequested, this, [this] {
    showAssistant_ = false;
    renderTools();
    placePanel();
  });

  // Not tied to the laser tool: the ticker starts here and stops in the destructor, whichever tool
  // is chosen. It needs stage_ to exist already.
  trailTicker_ = new ClockTimer(clock_, options.frameInterval, true, this);
  connect(trailTicker_, &ClockTimer::timeout, stage_, &ImagingImageStage::decayTrail);
  trailTicker_->start();

  // The signal reports later changes only, so the current state is rendered by hand at the end.
  // renderTools() is called separately because render() reaches it only when the image list
  // differs from images_, which starts empty; a study without images would otherwise leave the
  // buttons unset.
  connect(notifier_, &ImagingStudyNotifier::stateChanged, this, &ImagingViewerScreen::render);
  followLanguage(this, [this] { retranslate(); });
  renderTools();
  render(notifier_->state());
}

// Both timers are children of the screen and are deleted by the base class, after the members
// their handlers use are gone; stopping them here prevents a tick in between.
ImagingViewerScreen::~ImagingViewerScreen() {
  stopCine();
  trailTicker_->stop();
}

QWidget* ImagingViewerScreen::buildViewerHeader() {
  auto* header = new QWidget(content_);
  header->setObjectName(u"viewerHeader"_s);
  header->setAttribute(Qt::WA_StyledBackground);
  header->setFixedHeight(60);
  header->setStyleSheet(u"#viewerHeader { background: %1; }"_s.arg(kViewerNavy.name()));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 0, 16, 0);
  row->setSpacing(8);
  back_ = new QToolButton(header);
  back_->setObjectName(u"viewerBackButton"_s);
  // In a right-to-left layout going back points to the right, which is the forward arrow's shape.
  back_->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  back_->setIconSize(QSize(24, 24));
  back_->setAutoRaise(true);
  back_->setCursor(Qt::PointingHandCursor);
  connect(back_, &QToolButton::clicked, this, [this] {
    // Without a router, or with nothing below this page to return to, the button does nothing.
    if (router_ && router_->canPop()) router_->pop();
  });
  row->addWidget(back_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  patient_ = new QLabel(header);
  patient_->setObjectName(u"viewerPatientName"_s);
  patient_->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(patient_, Qt::white);
  titles->addWidget(patient_);
  modality_ = new QLabel(header);
  modality_->setObjectName(u"viewerModality"_s);
  modality_->setFont(interfaceFont(12));
  setTextColor(modality_, kViewerDim);
  titles->addWidget(modality_);
  row->addLayout(titles, 1);
  assistant_ = new QPushButton(header);
  assistant_->setObjectName(u"viewerAssistantButton"_s);
  assistant_->setIcon(materialIcon(u"psychology", kViewerSky));
  assistant_->setIconSize(QSize(20, 20));
  assistant_->setCursor(Qt::PointingHandCursor);
  assistant_->setFont(interfaceFont(13, QFont::Bold));
  connect(assistant_, &QPushButton::clicked, this, &ImagingViewerScreen::toggleAssistant);
  row->addWidget(assistant_);
  return header;
}

// The row sits in a scroll area so that its buttons stay reachable on a narrow window. With a
// resizable widget the row also fills a wide one, where the final stretch keeps the buttons
// together at the start.
QWidget* ImagingViewerScreen::buildViewerToolbar() {
  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(u"viewerToolbar"_s);
  scroll->setFixedHeight(55);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setStyleSheet(
      u"#viewerToolbar, #viewerToolbarRow { background: %1; }"_s.arg(kViewerToolbar.name()));
  auto* bar = new QWidget;
  bar->setObjectName(u"viewerToolbarRow"_s);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);

  cine_ = new PacsToolButton(u"viewerCineButton"_s, u"play_arrow"_s, bar);
  connect(cine_, &QToolButton::clicked, this, &ImagingViewerScreen::toggleCine);
  row->addWidget(cine_);
  cineSeparator_ = viewerSeparator(bar);
  row->addWidget(cineSeparator_);
  pan_ = new PacsToolButton(u"viewerPanTool"_s, u"pan_tool"_s, bar);
  connect(pan_, &QToolButton::clicked, this, [this] { selectTool(PacsTool::pan); });
  row->addWidget(pan_);
  magnify_ = new PacsToolButton(u"viewerMagnifyTool"_s, u"search"_s, bar);
  connect(magnify_, &QToolButton::clicked, this, [this] { selectTool(PacsTool::magnify); });
  row->addWidget(magnify_);
  laser_ = new PacsToolButton(u"viewerLaserTool"_s, u"edit"_s, bar);
  connect(laser_, &QToolButton::clicked, this, [this] { selectTool(PacsTool::laser); });
  row->addWidget(laser_);
  row->addWidget(viewerSeparator(bar));
  rotate_ = new PacsToolButton(u"viewerRotateButton"_s, u"rotate_right"_s, bar);
  connect(rotate_, &QToolButton::clicked, this, &ImagingViewerScreen::rotate);
  row->addWidget(rotate_);
  flipButton_ = new PacsToolButton(u"viewerFlipButton"_s, u"flip"_s, bar);
  connect(flipButton_, &QToolButton::clicked, this, &ImagingViewerScreen::toggleFlip);
  row->addWidget(flipButton_);
  invert_ = new PacsToolButton(u"viewerInvertButton"_s, u"invert_colors"_s, bar);
  connect(invert_, &QToolButton::clicked, this, &ImagingViewerScreen::toggleInvert);
  row->addWidget(invert_);
  row->addWidget(viewerSeparator(bar));
  presets_ = new PacsToolButton(u"viewerPresetButton"_s, u"tune"_s, bar);
  presets_->setPopupMode(QToolButton::InstantPopup);
  // Appended to the sheet restyle() set in the constructor, to hide the menu arrow. A later
  // restyle() of this button would drop it; none follows, as nothing here changes its icon, colour
  // or selection.
  presets_->setStyleSheet(presets_->styleSheet() +
                          u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
  presetMenu_ = new QMenu(presets_);
  presetMenu_->setObjectName(u"viewerPresetMenu"_s);
  presetMenu_->setStyleSheet(
      u"QMenu { background: %1; color: white; border: none; }"
      u"QMenu::item { min-height: 48px; padding: 0 24px; }"
      u"QMenu::item:selected { background: rgba(255,255,255,31); }"_s.arg(kViewerCobalt.name()));
  presetMenu_->setFont(interfaceFont(14));
  for (const ViewerPreset& preset : kViewerPresets) {
    QAction* action = presetMenu_->addAction(QString());
    // Each action's handler captures its own copy of the key.
    const QString key = QString::fromUtf16(preset.key);
    action->setObjectName(u"viewerPreset_"_s + key);
    action->setData(key);
    connect(action, &QAction::triggered, this, [this, key] { applyWindowPreset(key); });
  }
  presets_->setMenu(presetMenu_);
  row->addWidget(presets_);
  row->addStretch(1);
  scroll->setWidget(bar);
  return scroll;
}

QWidget* ImagingViewerScreen::buildThumbnailStrip() {
  thumbnails_ = new QScrollArea(content_);
  thumbnails_->setObjectName(u"viewerThumbnails"_s);
  thumbnails_->setFixedWidth(100);
  thumbnails_->setFrameShape(QFrame::NoFrame);
  thumbnails_->setWidgetResizable(true);
  thumbnails_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  thumbnails_->setStyleSheet(
      u"#viewerThumbnails, #viewerThumbnailList { background: %1; }"_s.arg(kViewerNavy.name()));
  thumbnailList_ = new QWidget;
  thumbnailList_->setObjectName(u"viewerThumbnailList"_s);
  thumbnailColumn_ = new QVBoxLayout(thumbnailList_);
  thumbnailColumn_->setContentsMargins(0, 0, 0, 0);
  thumbnailColumn_->setSpacing(0);
  // This stretch is the column's one permanent item: renderThumbnails() inserts tiles before it
  // and clears the column down to it. It keeps a short list at the top.
  thumbnailColumn_->addStretch(1);
  thumbnails_->setWidget(thumbnailList_);
  thumbnails_->hide();
  return thumbnails_;
}

// Sets the fixed texts itself and leaves those that depend on the study, such as the name, the
// modality line and their alignment, to render().
void ImagingViewerScreen::retranslate() {
  back_->setToolTip(ui::pick(ui::back));
  back_->setAccessibleName(ui::pick(ui::back));
  assistant_->setText(ui::pick(ui::aiAssistant));
  const std::pair<QToolButton*, const Bilingual*> tips[] = {
      {cine_, &ui::cine},       {pan_, &ui::panTool},          {magnify_, &ui::magnifyTool},
      {laser_, &ui::laserTool}, {rotate_, &ui::rotate},        {flipButton_, &ui::flip},
      {invert_, &ui::invert},   {presets_, &ui::windowPresets}};
  for (const auto& [button, text] : tips) {
    button->setToolTip(ui::pick(*text));
    button->setAccessibleName(ui::pick(*text));
  }
  const QList<QAction*> actions = presetMenu_->actions();
  for (int i = 0; i < actions.size(); ++i) actions[i]->setText(ui::pick(*kViewerPresets[i].text));
  if (notifier_) render(notifier_->state());
}

// Runs on every change of the study's state and on a change of language, so it has to be
// repeatable: costly or one-time work is guarded by comparing with images_ and shownError_.
void ImagingViewerScreen::render(const ImagingStudyState& state) {
  pages_->setCurrentIndex(state.isLoading ? 0 : 1);
  // Without a study an empty object stands in, so the lookups below take their fallbacks instead
  // of needing a separate branch.
  const Json study = state.study.value_or(Json::object());
  const QString name = textOr(study, "patient_name");
  patient_->setText(name.isEmpty() ? ui::pick(ui::unknownPatient) : name);
  patient_->setAlignment(ui::startAlignment());
  modality_->setAlignment(ui::startAlignment());
  const QString modality = textOr(study, "modality");
  // In English "CT" gives "CT Study" and a missing modality gives "IMG Study".
  modality_->setText(ui::pick(ui::studyOf).arg(modality.isEmpty() ? u"IMG"_s : modality));
  if (state.images != images_) {
    // The new list is stored first because the steps after it read images_. An index past the end
    // returns to 0: at index 4, a list of three images shows the first, while index 2 is kept.
    // Cine stops before renderTools(), so the button shows the play icon again.
    images_ = state.images;
    if (currentIndex_ >= images_.size()) currentIndex_ = 0;
    if (images_.size() <= 1) stopCine();
    renderThumbnails(images_);
    renderTools();
  }
  renderImage();
  // The second argument is three quarters of the screen's width, 900 for a width of 1200;
  // placePanel() passes the same after a resize.
  panel_->render(state, width() * 3 / 4);
  if (!state.error) {
    // Forgetting the shown error once the state has none lets the same text be shown again when it
    // next occurs.
    shownError_.reset();
  } else if (state.error != shownError_) {
    // Remembered before anything else, so that further renders with the same error, before it is
    // cleared, do not repeat the message.
    shownError_ = state.error;
    showMessage(this, AppMessage{*state.error, kViewerRed, std::chrono::milliseconds(4000)});
    // Cleared once this change has reached every listener.
    QPointer<ImagingStudyNotifier> notifier = notifier_;
    // Queued because clearing at once would change the notifier's state from within its own change
    // signal. The notifier may be gone by the time the call runs, hence the guarded pointer.
    QMetaObject::invokeMethod(
        this,
        [notifier] {
          if (notifier) notifier->clearError();
        },
        Qt::QueuedConnection);
  }
}

// Two steps: tiles are rebuilt only when the list differs from the one last built, then the
// borders are set on every call. Cine calls this at each tick, so a plain change of index must not
// reload the thumbnails.
void ImagingViewerScreen::renderThumbnails(const QStringList& images) {
  thumbnails_->setVisible(images.size() > 1);
  if (images != shownThumbnails_) {
    while (thumbnailColumn_->count() > 1) {
      // takeAt() hands over the layout item but leaves the widget a child of the list, so both
      // have to be deleted.
      QLayoutItem* item = thumbnailColumn_->takeAt(0);
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    for (int i = 0; i < images.size(); ++i) {
      auto* tile = new ViewerThumbnailTile(thumbnailList_);
      tile->setObjectName(u"viewerThumbnail"_s);
      tile->setProperty("index", i);
      tile->setFixedSize(96, 96);
      tile->setCursor(Qt::PointingHandCursor);
      auto* image = new AvatarImage(QSize(80, 80), 8, u"image"_s, tile);
      image->setObjectName(u"viewerThumbnailImage"_s);
      // Lets clicks pass through the picture to the tile, which carries the handler.
      image->setAttribute(Qt::WA_TransparentForMouseEvents);
      // Centres the 80 px picture in the 96 px tile: (96 - 80) / 2 = 8.
      image->move(8, 8);
      image->setFallbackColours(kViewerDim, QColor(255, 255, 255, 20));
      image->showSource(images[i]);
      // The captured index stays right because any change of the list rebuilds the tiles.
      connect(tile, &QAbstractButton::clicked, this, [this, i] { showImage(i); });
      thumbnailColumn_->insertWidget(i, tile, 0, Qt::AlignHCenter);
    }
    shownThumbnails_ = images;
  }
  // Searched by base class and object name, as the tile class has no Q_OBJECT and cannot be told
  // apart by type.
  const QList<QAbstractButton*> tiles =
      thumbnailList_->findChildren<QAbstractButton*>(u"viewerThumbnail"_s);
  for (QAbstractButton* tile : tiles) {
    if (auto* image = tile->findChild<AvatarImage*>()) {
      const bool current = tile->property("index").toInt() == currentIndex_;
      image->setBorder(current ? kViewerSky : QColor(255, 255, 255, 31), 2);
    }
  }
}

// Reads everything from the members and changes none of them, so it must be called after the
// change it is to show.
void ImagingViewerScreen::renderTools() {
  const bool several = images_.size() > 1;
  cine_->setVisible(several);
  cine_->setIconName(playing_ ? u"pause"_s : u"play_arrow"_s);
  cine_->setIconColour(playing_ ? kViewerRed : kViewerOrange);
  pan_->setSelected(tool_ == PacsTool::pan);
  magnify_->setSelected(tool_ == PacsTool::magnify);
  laser_->setSelected(tool_ == PacsTool::laser);
  // The laser always gets an explicit colour, because its selected icon is red instead of the
  // light blue that restyle() would choose.
  laser_->setIconColour(tool_ == PacsTool::laser ? kViewerLaserRed : kViewerDim);
  invert_->setSelected(window_.invert);
  assistant_->setStyleSheet(
      u"QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 14px;"
      u" background: %2; }"_s.arg(kViewerSky.name(),
                                  showAssistant_ ? u"rgba(56,189,248,51)"_s : u"transparent"_s));
}

// Sends the complete view to the stage each time, so callers need not know which part changed.
// With no images, value() yields an empty address, which the stage shows as having no images.
void ImagingViewerScreen::renderImage() {
  stage_->showAddress(images_.value(currentIndex_));
  stage_->setWindow(window_);
  stage_->setOrientation(quarterTurns_, flip_);
  stage_->setTool(tool_);
  stage_->setOverlay(currentIndex_, static_cast<int>(images_.size()));
}

void ImagingViewerScreen::toggleCine() {
  if (playing_) {
    stopCine();
  } else if (!images_.isEmpty()) {
    playing_ = true;
    // Created on the first play and then reused; creating it on each play would connect the
    // handler again.
    if (!cineTimer_) {
      cineTimer_ = new ClockTimer(clock_, cineInterval_, true, this);
      connect(cineTimer_, &ClockTimer::timeout, this, [this] {
        if (images_.isEmpty()) return;
        // Wraps at the end: with three images the index goes 0, 1, 2, 0. The check above keeps an
        // empty list from dividing by zero.
        currentIndex_ = (currentIndex_ + 1) % static_cast<int>(images_.size());
        renderThumbnails(images_);
        renderImage();
      });
    }
    cineTimer_->start();
  }
  renderTools();
}

// May be called when cine never ran, as the timer is then still null. It does not redraw the
// button; callers follow it with renderTools().
void ImagingViewerScreen::stopCine() {
  playing_ = false;
  if (cineTimer_) cineTimer_->stop();
}

void ImagingViewerScreen::selectTool(PacsTool tool) {
  tool_ = tool;
  renderTools();
  renderImage();
}

void ImagingViewerScreen::rotate() {
  // The count is not reduced to 0..3: a fifth press passes 5 to the stage.
  ++quarterTurns_;
  renderImage();
}

void ImagingViewerScreen::toggleFlip() {
  flip_ = !flip_;
  renderImage();
}

void ImagingViewerScreen::toggleInvert() {
  window_.invert = !window_.invert;
  renderTools();
  renderImage();
}

void ImagingViewerScreen::applyWindowPreset(const QString& key) {
  // The hc:: prefix is needed because this method's own name hides the free function. The settings
  // are replaced as a whole, the invert flag included, so the invert button has to be redrawn too.
  window_ = hc::applyWindowPreset(key);
  renderTools();
  renderImage();
}

void ImagingViewerScreen::showImage(int index) {
  // An index outside the list is ignored before anything changes, so cine goes on running in that
  // case.
  if (index < 0 || index >= images_.size()) return;
  currentIndex_ = index;
  stopCine();
  renderTools();
  renderThumbnails(images_);
  renderImage();
}

void ImagingViewerScreen::toggleAssistant() {
  showAssistant_ = !showAssistant_;
  renderTools();
  placePanel();
}

ImagingViewerScreen::PanelPlace ImagingViewerScreen::panelPlace() const {
  if (!showAssistant_) return PanelPlace::none;
  return width() > kViewerWideAbove ? PanelPlace::side : PanelPlace::bottom;
}

// One panel moves between two hosts, so the conversation view is the same object in both places.
// It is called on every toggle and resize, since either can change the place.
void ImagingViewerScreen::placePanel() {
  const PanelPlace place = panelPlace();
  // A closed panel also goes to the side host, where it is hidden along with it.
  QWidget* host = place == PanelPlace::bottom ? bottom_ : side_;
  if (panel_->parentWidget() != host) {
    // Adding the panel to the other layout changes its parent, and a widget is hidden by that, so
    // it is shown again.
    host->layout()->addWidget(panel_);
    panel_->show();
  }
  panel_->setDocked(place == PanelPlace::bottom);
  side_->setVisible(place == PanelPlace::side);
  bottom_->setVisible(place == PanelPlace::bottom);
  if (place == PanelPlace::bottom) {
    // The bottom host is in no layout, so its geometry is set by hand: at a height of 700 it is
    // 560 high and starts at y = 140. Raising it keeps it above the content.
    const int h = height() * 8 / 10;
    bottom_->setGeometry(0, height() - h, width(), h);
    bottom_->raise();
  }
  if (notifier_) panel_->render(notifier_->state(), width() * 3 / 4);
}

void ImagingViewerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePanel();
}

}  // namespace hc
