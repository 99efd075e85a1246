#pragma once
// The dark, full-window viewer of one radiology study ("/radiology/viewer/:id").
//
// A header (back, the patient's name over "<modality> Study", "AI Assistant"
// that opens and closes the reading assistant), the reading tool bar (cine
// when the study has more than one image, pan and zoom, magnify, laser,
// rotate, flip, invert and the window presets), and below them the
// thumbnail strip (more than one image), the image stage and, on a window
// wider than 900 px, the assistant as a 450 px side panel; on 900 px or
// less it is docked at the bottom at 80 % of the height, with a down-arrow
// that closes it.
//
// Everything of the study comes from imagingStudyProvider() of its id (or
// the notifier given): its loading, images, chat and errors. Each error is
// shown once in red for 4 s and then cleared. The viewer's own settings
// (image, tool, window, turns, mirror, cine, trail, panel) live as long as
// the screen. Cine and the laser trail's per-frame fading run on `clock`.

#include "core/clock.h"
#include "features/imaging/state/imaging_study_notifier.h"
#include "features/imaging/ui/imaging_viewer_tools.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class ImagingImageStage;
class ProfessorPanel;
class Router;

// A tool-bar button: padding 8, corner radius 8, icon 20; selected: light
// blue at 20 % behind a light-blue border with a light-blue icon; otherwise
// transparent with a white 54 % icon; an explicit icon colour wins.
class PacsToolButton : public QToolButton {
  Q_OBJECT
 public:
  PacsToolButton(const QString& objectName, const QString& icon, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setIconName(const QString& icon);
  void setIconColour(std::optional<QColor> colour);

 private:
  void restyle();

  QString icon_;
  bool selected_ = false;
  std::optional<QColor> iconColour_;
};

struct ImagingViewerOptions {
  Router* router = nullptr;                     // the back arrow pops it
  ImagingStudyNotifier* notifier = nullptr;     // none: imagingStudyProvider()
  Clock* clock = nullptr;                       // none: appClock()
  std::chrono::milliseconds cineInterval{100};  // one image per tick
  std::chrono::milliseconds frameInterval{16};  // the laser trail's frame
};

class ImagingViewerScreen : public QWidget {
  Q_OBJECT
 public:
  ImagingViewerScreen(qint64 studyId, ImagingViewerOptions options = {}, QWidget* parent = nullptr);
  ~ImagingViewerScreen() override;

  ImagingStudyNotifier& notifier() const { return *notifier_; }
  ImagingImageStage* stage() const { return stage_; }
  ProfessorPanel* professorPanel() const { return panel_; }

  int currentIndex() const { return currentIndex_; }
  PacsTool tool() const { return tool_; }
  const WindowSettings& windowSettings() const { return window_; }
  int quarterTurns() const { return quarterTurns_; }
  bool flipped() const { return flip_; }
  bool playing() const { return playing_; }
  bool assistantShown() const { return showAssistant_; }
  // Where the assistant panel is: none, at the side or at the bottom.
  enum class PanelPlace { none, side, bottom };
  PanelPlace panelPlace() const;

  // The actions of the tool bar, as its buttons run them.
  void toggleCine();
  void selectTool(PacsTool tool);
  void rotate();
  void toggleFlip();
  void toggleInvert();
  void applyWindowPreset(const QString& key);
  void showImage(int index);  // a thumbnail's tap: the image, and cine stops
  void toggleAssistant();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildViewerHeader();
  QWidget* buildViewerToolbar();
  QWidget* buildThumbnailStrip();
  void render(const ImagingStudyState& state);
  void renderThumbnails(const QStringList& images);
  void renderTools();
  void renderImage();
  void placePanel();
  void retranslate();
  void stopCine();

  QPointer<ImagingStudyNotifier> notifier_;
  QPointer<Router> router_;
  Clock& clock_;
  std::chrono::milliseconds cineInterval_;
  int currentIndex_ = 0;
  PacsTool tool_ = PacsTool::pan;
  WindowSettings window_;
  int quarterTurns_ = 0;
  bool flip_ = false;
  bool playing_ = false;
  bool showAssistant_ = false;
  ClockTimer* cineTimer_ = nullptr;
  ClockTimer* trailTicker_;
  QStringList images_;
  std::optional<QString> shownError_;  // the error on screen, shown once

  QStackedWidget* pages_;
  QWidget* content_;
  QToolButton* back_;
  QLabel* patient_;
  QLabel* modality_;
  QPushButton* assistant_;
  PacsToolButton* cine_;
  QWidget* cineSeparator_;
  PacsToolButton* pan_;
  PacsToolButton* magnify_;
  PacsToolButton* laser_;
  PacsToolButton* rotate_;
  PacsToolButton* flipButton_;
  PacsToolButton* invert_;
  QToolButton* presets_;
  QMenu* presetMenu_;
  QScrollArea* thumbnails_;
  QWidget* thumbnailList_;
  QVBoxLayout* thumbnailColumn_;
  QStringList shownThumbnails_;
  ImagingImageStage* stage_;
  QWidget* side_;
  QWidget* bottom_;
  ProfessorPanel* panel_;
};

}  // namespace hc
