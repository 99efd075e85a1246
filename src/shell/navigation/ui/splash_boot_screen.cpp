/*
 * Draws the start-up page and runs the boot steps behind it, then hands over to the target route,
 * or to the login route when a step throws. A queued call starts one coroutine, which sets a
 * bilingual status and a progress value, awaits key loading and storage pre-warming, and pauses
 * between stages. Each status reaches the bar and the cross-fading label, which animate on their
 * own timers. The coroutine can outlive the page, so it works from copies and guarded pointers and
 * navigates only while the page is still the one shown. Registration supplies that test for each
 * page it builds.
 */
#include "shell/navigation/ui/splash_boot_screen.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/edition_profile.h"
#include "core/error_reporter.h"
#include "core/first_frame_hold.h"
#include "core/i18n/locale_notifier.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router_provider.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/widgets/ui/screen_painters.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <array>
#include <chrono>

namespace hc {

using namespace std::chrono_literals;

namespace {

// Built on the first call, so it can be set from any start-up code without depending on
// initialisation order.
FacilityHydrationHooks& hydrationHooks() {
  static FacilityHydrationHooks hooks;
  return hooks;
}

// The segment ends at (1, 1) because an easing curve has to arrive at full progress; the two given
// points only bend the way there.
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
  return curve;
}

const QEasingCurve& easeOutCubic() {
  static const QEasingCurve curve = cubic(0.215, 0.61, 0.355, 1.0);
  return curve;
}
// The second control point lies above 1, so the curve overshoots before settling at 1. Callers
// that cannot take a value above 1 must clamp it.
const QEasingCurve& easeOutBack() {
  static const QEasingCurve curve = cubic(0.175, 0.885, 0.32, 1.275);
  return curve;
}
const QEasingCurve& easeInOutQuad() {
  static const QEasingCurve curve = cubic(0.445, 0.05, 0.55, 0.95);
  return curve;
}
const QEasingCurve& easeInOut() {
  static const QEasingCurve curve = cubic(0.42, 0.0, 0.58, 1.0);
  return curve;
}

// The hydration handles its own failures; one that still escapes is logged
// here rather than treated as a fault of the whole application.
QCoro::Task<> startHydration(std::function<QCoro::Task<>()> hydrate) {
  // `hydrate` is taken by value so that the callable lives in this coroutine's frame for as long
  // as the hydration is suspended, even after the caller's own copy is gone.
  std::exception_ptr failure;
  try {
    co_await hydrate();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(QStringLiteral("Facility hydration failed"), failure);
}

// `t` is not clamped, so an overshooting curve carries through: lerp(0.82, 1.0, 1.05) gives 1.009.
double lerp(double from, double to, double t) {
  return from + (to - from) * t;
}

// A controller: a running time fraction 0..1, played once, repeated forwards,
// or repeated forwards and backwards; `owner` is redrawn on every tick.
QVariantAnimation* controller(QWidget* owner, int durationMs, int loops, bool reverse) {
  // `durationMs` is the time for one direction. A reversing controller runs from 0 to 2 in twice
  // that time, and fraction() folds the second half back: 2400 ms gives a 4800 ms cycle. A loop
  // count of -1 repeats without end. The caller has to start the animation; `owner` is its parent
  // and deletes it.
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(0.0);
  animation->setEndValue(reverse ? 2.0 : 1.0);
  animation->setDuration(reverse ? 2 * durationMs : durationMs);
  animation->setLoopCount(loops);
  QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                   [owner](const QVariant&) { owner->update(); });
  return animation;
}

// The fraction of a controller: 0..1, mirrored in its second half when it
// runs back and forth.
double fraction(const QVariantAnimation* animation) {
  // A value of 1.25 is a quarter of the way back and gives 0.75. Controllers that do not reverse
  // stay at or below 1 and pass through unchanged.
  const double t = animation->currentValue().toDouble();
  return t > 1.0 ? 2.0 - t : t;
}

}  // namespace

// The logo on its card inside two pulsing rings, faded and scaled in and
// floating gently.
class LogoBlock : public QWidget {
 public:
  explicit LogoBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashLogo"));
    // Leaves room for the outer ring at its widest: a radius of 92.16 px plus 4.4 px of float
    // stays inside the 100 px half-width.
    setFixedSize(200, 200);
    const auto& profile = EditionProfile::current();
    // The pixmap is null when the asset cannot be loaded; paintEvent then draws an icon instead.
    logo_ = QPixmap(QStringLiteral(":/") + profile.logoAsset);
    // The entrance plays once, while the other two loop without end. Their full cycles, 4800 and
    // 5600 ms, differ, so the pulse and the float do not move in lockstep.
    entrance_ = controller(this, 900, 1, false);
    pulse_ = controller(this, 2400, -1, true);
    float_ = controller(this, 2800, -1, true);
    entrance_->start();
    pulse_->start();
    float_->start();
  }

  bool hasLogoImage() const { return !logo_.isNull(); }
  double entranceFraction() const { return fraction(entrance_); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Theme& theme = currentTheme();
    const auto& profile = EditionProfile::current();
    const QColor primary = QColor::fromRgb(profile.primaryColor);
    const double entrance = fraction(entrance_);
    const double pulse = easeInOutQuad().valueForProgress(fraction(pulse_));
    const double floating = easeInOutQuad().valueForProgress(fraction(float_));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(easeOutCubic().valueForProgress(entrance), 0.0, 1.0));
    // The float is a share of the height: 0.022 of 200 px moves the block 4.4 px up and down.
    const QPointF centre(width() / 2.0, height() / 2.0 + lerp(-0.022, 0.022, floating) * height());
    const double scale = lerp(0.82, 1.0, easeOutBack().valueForProgress(entrance));
    // With the origin at the centre, the scale grows the block from its middle and everything
    // below is drawn around (0, 0). Translating first keeps the float offset itself unscaled.
    painter.translate(centre);
    painter.scale(scale, scale);

    const double card = 96.0;
    // Radii, not diameters: the outer ring runs from 68.4 to 92.16 px and the inner one from 65.28
    // to 69.85 px. The card's rounded corners reach about 58 px from the centre, so both rings
    // stay clear of it.
    const double outer = card * 0.75 * lerp(0.95, 1.28, pulse);
    const double inner = card * 0.68 * lerp(1.0, 1.07, pulse);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(primary, 0.18), 1.5));
    painter.drawEllipse(QPointF(0, 0), outer, outer);
    painter.setPen(QPen(withOpacity(primary, 0.35), 2.0));
    painter.drawEllipse(QPointF(0, 0), inner, inner);

    const QRectF cardRect(-card / 2, -card / 2, card, card);
    painter.setPen(QPen(theme.colors.faintOutline, 1.0));
    painter.setBrush(theme.colors.surface);
    painter.drawRoundedRect(cardRect, 24, 24);
    const QRectF content = cardRect.adjusted(14, 14, -14, -14);
    if (!logo_.isNull()) {
      // Fits the logo into the 68 px square without distortion: a 200 by 100 image becomes 68 by
      // 34, then is centred.
      const QSizeF fitted = QSizeF(logo_.size()).scaled(content.size(), Qt::KeepAspectRatio);
      QRectF target(QPointF(0, 0), fitted);
      target.moveCenter(content.center());
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawPixmap(target, logo_, QRectF(logo_.rect()));
    } else {
      const int side = static_cast<int>(content.width());
      const QPixmap icon = materialIconPixmap(u"local_hospital", primary, side);
      painter.drawPixmap(content.topLeft(), icon);
    }
  }

 private:
  QPixmap logo_;
  QVariantAnimation* entrance_;
  QVariantAnimation* pulse_;
  QVariantAnimation* float_;
};

// A track filled from the edition's primary to its secondary colour, with a
// shimmer band running over it; new values are reached over 380 ms.
class ProgressTrack : public QWidget {
 public:
  // The first value is shown at once, without a move. `shown_` is what is on screen, which lags
  // behind the latest target while `move_` runs.
  explicit ProgressTrack(double value, QWidget* parent) : QWidget(parent), shown_(value) {
    setObjectName(QStringLiteral("splashProgress"));
    setFixedHeight(8);
    setMinimumWidth(220);
    shimmer_ = controller(this, 1600, -1, false);
    shimmer_->start();
    // Not started here: its start and end values are set by each animateTo call.
    move_ = new QVariantAnimation(this);
    move_->setDuration(380);
    move_->setEasingCurve(easeOutCubic());
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      shown_ = v.toDouble();
      update();
    });
  }

  double shownValue() const { return shown_; }

  // Starts from the value on screen, so a target that arrives mid-move causes no jump. At 0.30 on
  // the way to 0.46, a call with 0.72 runs from 0.30 to 0.72 over a fresh 380 ms.
  void animateTo(double value) {
    move_->stop();
    move_->setStartValue(shown_);
    move_->setEndValue(value);
    move_->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Theme& theme = currentTheme();
    const auto& profile = EditionProfile::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.colors.onSurface, 0.08));
    painter.drawRoundedRect(track, radius, radius);

    QPainterPath filled;
    QRectF fill = track;
    fill.setWidth(track.width() * std::clamp(shown_, 0.0, 1.0));
    // In right-to-left layouts the fill grows from the right edge, and the gradient below is
    // turned round with it, so the primary colour stays at the starting end.
    if (isRightToLeft()) fill.moveRight(track.right());
    filled.addRoundedRect(fill, radius, radius);
    QLinearGradient gradient(isRightToLeft() ? fill.topRight() : fill.topLeft(),
                             isRightToLeft() ? fill.topLeft() : fill.topRight());
    gradient.setColorAt(0, QColor::fromRgb(profile.primaryColor));
    gradient.setColorAt(1, QColor::fromRgb(profile.secondaryColor));
    painter.fillPath(filled, gradient);

    // The band: a third of the track wide, from -1 to 2 track widths.
    const double offset = lerp(-1.0, 2.0, easeInOut().valueForProgress(fraction(shimmer_)));
    // The band is centred on the offset. It is visible only between offsets of about -0.17 and
    // 1.17, so the jump from the end of one loop to the start of the next happens out of sight.
    const double bandWidth = track.width() / 3;
    const double x = track.left() + offset * track.width() - bandWidth / 2;
    QLinearGradient band(QPointF(x, 0), QPointF(x + bandWidth, 0));
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 90));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    // Keeps the shimmer on the filled part; the empty rest of the track stays plain.
    painter.setClipPath(filled);
    painter.fillRect(QRectF(x, track.top(), bandWidth, track.height()), band);
  }

 private:
  double shown_;
  QVariantAnimation* shimmer_;
  QVariantAnimation* move_;
};

// A label whose text changes by fading through in 250 ms: the old text
// fades out over the first half, then the new one fades in, so the two never
// stand on top of each other.
class CrossFadeLabel : public QLabel {
 public:
  explicit CrossFadeLabel(QWidget* parent) : QLabel(parent) {
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(250);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { update(); });
  }

  void crossFadeTo(const QString& text) {
    // An unchanged text must not restart the fade, or the line would blink for nothing.
    if (text == this->text()) return;
    // Mid-fade, the text on screen is what fades out.
    previous_ = shownText();
    // Has to follow the capture of `previous_`, because shownText() reads text() and would
    // otherwise return the new text as the old one.
    setText(text);
    fade_->stop();
    fade_->start();
  }

  // Tests: stops the fade at `progress` (0 to 1).
  void holdFadeAt(double progress) {
    // The held value takes precedence in progress() from here on, so a later crossFadeTo changes
    // the texts but the drawn stage stays at `progress`.
    fade_->stop();
    held_ = std::clamp(progress, 0.0, 1.0);
    update();
  }

  // The text drawn now, and its opacity.
  QString shownText() const {
    return progress() < 0.5 && !previous_.isEmpty() ? previous_ : text();
  }
  double shownOpacity() const {
    // Opacity falls to 0 at the midpoint and rises again: 0.25 gives the old text at 0.5, and 0.75
    // gives the new text at 0.5. With no previous text, the new one uses the whole duration to
    // fade in.
    const double t = progress();
    if (previous_.isEmpty()) return t;
    return t < 0.5 ? 1.0 - 2 * t : 2 * t - 1.0;
  }

 protected:
  // Replaces QLabel's own painting, which would draw text() at full opacity and know nothing of
  // the outgoing text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int flags = static_cast<int>(alignment()) | Qt::TextWordWrap;
    painter.setPen(palette().color(foregroundRole()));
    painter.setOpacity(shownOpacity());
    painter.drawText(contentsRect(), flags, shownText());
  }

 private:
  // A fade that is not running counts as complete, so a label that has never faded, or has
  // finished, shows its current text at full opacity.
  double progress() const {
    if (held_) return *held_;
    return fade_->state() == QAbstractAnimation::Running ? fade_->currentValue().toDouble() : 1.0;
  }

  QString previous_;
  QVariantAnimation* fade_;
  std::optional<double> held_;
};

// Takes effect for pre-warming that starts later: prewarmStorage works on its own copy of the
// hooks, so a run already under way keeps the ones it was given.
void setFacilityHydrationHooks(FacilityHydrationHooks hooks) {
  hydrationHooks() = std::move(hooks);
}

const FacilityHydrationHooks& facilityHydrationHooks() {
  return hydrationHooks();
}

// Failures in the awaited steps are logged and not passed on, so a caller that awaits this
// continues either way. `storage` is held by reference and must outlive the coroutine, while the
// hooks are copied into its frame.
QCoro::Task<> prewarmStorage(EncryptedStorage& storage, FacilityHydrationHooks hydration) {
  std::exception_ptr failure;
  try {
    co_await storage.createBoxCipher();
    // After a normal start all three are open. Should one be missing, it is
    // opened by the storage's own step for it, so that it keeps its folder and
    // key: the edition boxes first, then the boxes mounted under the master key.
    for (const std::string_view name :
         {core_boxes::syncQueueRecords, core_boxes::emrOfflineCache, core_boxes::userProfiles}) {
      if (storage.zorel().isBoxOpen(name)) continue;
      if (!storage.isOpened()) co_await storage.openEncryptedStorage();
      // Asked again because the step above may just have opened this box; the core boxes are
      // mounted only if it is still closed.
      if (!storage.zorel().isBoxOpen(name)) co_await storage.mountCoreBoxes();
    }
    if (!hydration.isSet()) {
      logInfo(QStringLiteral("Facility hydration is not available in this build; skipped."));
    } else {
      const bool hydrated = co_await hydration.isFacilityHydrated();
      // Without a session hook the user counts as signed in, so hydration starts whenever the
      // facility is not hydrated yet. With the hook, a missing session leaves hydration for later.
      // An already hydrated facility skips the session question altogether.
      bool signedIn = true;
      if (!hydrated && hydration.hasSession) signedIn = co_await hydration.hasSession();
      if (!hydrated && !signedIn) {
        logInfo(QStringLiteral("Facility hydration waits for the first sign-in."));
      } else if (!hydrated) {
        // Not awaited, so the boot goes on while hydration runs. The function is copied into
        // startHydration, which also catches what it throws.
        fireAndForget(startHydration(hydration.hydrateFacility));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    logWarning(QStringLiteral("Pre-warm storage non-fatal check: ") + errorTextQ(failure));
}

SplashBootScreen::SplashBootScreen(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("splashBootScreen"));
  status_ = {QStringLiteral("جاري إقلاع المنظومة السحابية وتأمين التشفير..."),
             QStringLiteral("Booting cloud system & securing cryptographic layer...")};

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The scroll area and its content must be see-through, or they would cover the dot grid and the
  // glows drawn by this page's paintEvent.
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* column = new QWidget();
  column->setObjectName(QStringLiteral("splashColumn"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);
  // Together with the stretch at the end of the column this centres the content vertically; in a
  // window too low for it, the page scrolls instead.
  layout->addStretch(1);

  logo_ = new LogoBlock(column);
  layout->addWidget(logo_, 0, Qt::AlignHCenter);

  texts_ = new QWidget(column);
  auto* textLayout = new QVBoxLayout(texts_);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->setSpacing(6);
  name_ = new QLabel(texts_);
  name_->setObjectName(QStringLiteral("splashEditionName"));
  name_->setAlignment(Qt::AlignCenter);
  titleLine_ = new QLabel(texts_);
  titleLine_->setObjectName(QStringLiteral("splashEditionTitle"));
  titleLine_->setAlignment(Qt::AlignCenter);
  titleLine_->setWordWrap(true);
  textLayout->addWidget(name_);
  textLayout->addWidget(titleLine_);
  auto* textFade = new QGraphicsOpacityEffect(texts_);
  // Starts invisible so that the texts do not flash at full opacity before the first tick of the
  // entrance.
  textFade->setOpacity(0.0);
  texts_->setGraphicsEffect(textFade);
  auto* textEntrance = controller(texts_, 900, 1, false);
  connect(textEntrance, &QVariantAnimation::valueChanged, textFade, [textFade](const QVariant& v) {
    textFade->setOpacity(std::clamp(easeOutCubic().valueForProgress(v.toDouble()), 0.0, 1.0));
  });
  textEntrance->start();
  layout->addWidget(texts_);

  auto* progressBlock = new QWidget(column);
  auto* progressLayout = new QVBoxLayout(progressBlock);
  progressLayout->setContentsMargins(0, 8, 0, 0);
  progressLayout->setSpacing(10);
  bar_ = new ProgressTrack(progress_, progressBlock);
  bar_->setObjectName(QStringLiteral("splashProgress"));
  bar_->setMaximumWidth(420);
  // The status line may run wider than the bar: a long status stays on one
  // line where the window allows.
  statusLine_ = new CrossFadeLabel(progressBlock);
  statusLine_->setObjectName(QStringLiteral("splashStatus"));
  statusLine_->setAlignment(Qt::AlignCenter);
  statusLine_->setWordWrap(true);
  statusLine_->setMinimumHeight(40);
  statusLine_->setMaximumWidth(720);
  // Each centred, as wide as the page allows up to its maximum.
  for (QWidget* part : {static_cast<QWidget*>(bar_), static_cast<QWidget*>(statusLine_)}) {
    // The part's stretch of 100 against 1 on each side gives it nearly the whole row until its
    // maximum stops it. In a 1000 px row the bar stays at 420 px and the rest is split evenly on
    // both sides.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(part, 100);
    row->addStretch(1);
    progressLayout->addLayout(row);
  }
  layout->addWidget(progressBlock);

  auto* badge = new QFrame(column);
  badge->setObjectName(QStringLiteral("splashBadge"));
  auto* badgeLayout = new QHBoxLayout(badge);
  badgeLayout->setContentsMargins(14, 6, 14, 6);
  badgeLayout->setSpacing(8);
  badgeIcon_ = new QLabel(badge);
  badgeText_ = new QLabel(badge);
  badgeText_->setObjectName(QStringLiteral("splashBadgeText"));
  badgeLayout->addWidget(badgeIcon_);
  badgeLayout->addWidget(badgeText_);
  layout->addWidget(badge, 0, Qt::AlignHCenter);
  layout->addStretch(1);

  scroll->setWidget(column);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  // Language and theme changes take the same path, because retranslate() also writes theme colours
  // into style sheets and redraws the badge icon.
  followLanguage(this, [this] { retranslate(); });
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { retranslate(); });

  // The steps start once the page has been built and laid out.
  QMetaObject::invokeMethod(
      this, [this] { start(); }, Qt::QueuedConnection);
}

SplashBootScreen::~SplashBootScreen() = default;

// The value drawn now, which during a move differs from the target last passed to setStatus.
double SplashBootScreen::shownProgress() const {
  return bar_->shownValue();
}

// Both languages are kept in `status_`, so a language change during a step can show the same
// status again in the other language.
void SplashBootScreen::setStatus(Bilingual status, double progress) {
  status_ = std::move(status);
  progress_ = progress;
  bar_->animateTo(progress_);
  statusLine_->crossFadeTo(status_.pick(currentLanguageCode()));
  update();
}

QString SplashBootScreen::shownStatusText() const {
  return statusLine_->shownText();
}

void SplashBootScreen::holdStatusFadeAt(double progress) {
  statusLine_->holdFadeAt(progress);
}

void SplashBootScreen::retranslate() {
  const auto& profile = EditionProfile::current();
  const Theme& theme = currentTheme();
  const bool arabic = isArabicUi();
  const QColor primary = QColor::fromRgb(profile.primaryColor);
  name_->setText(arabic ? profile.nameAr : profile.nameEn);
  applyTextStyle(name_, TextRole::headlineSmall);
  // At most four lines, ended with an ellipsis.
  const QString title = arabic ? profile.titleAr : profile.titleEn;
  const QFontMetrics metrics(titleLine_->font());
  QString shown = title;
  // Before the first layout the label's width says nothing useful, so at least 320 px is assumed
  // for measuring.
  const int width = std::max(titleLine_->width(), 320);
  if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, title).height() >
      4 * metrics.lineSpacing()) {
    // Drops one character at a time until the text and its ellipsis fit. With a line spacing of 20
    // px, the wrapped height may be at most 80 px. The check for an empty string guarantees that
    // the loop ends.
    while (!shown.isEmpty() && metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                                    shown + QStringLiteral("…"))
                                       .height() > 4 * metrics.lineSpacing())
      shown.chop(1);
    shown += QStringLiteral("…");
  }
  titleLine_->setText(shown);
  titleLine_->setToolTip(title);
  titleLine_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.subdued.name()));

  // Set directly rather than cross-faded, so a language change swaps the status at once.
  statusLine_->setText(status_.pick(arabic));
  statusLine_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.subdued.name()));

  const QString key = profile.editionKey.toUpper();
  badgeText_->setText(arabic ? key + QStringLiteral(" • مشفر بالكامل (E2E) • معتمد دون اتصال")
                             : key + QStringLiteral(" • E2E Encrypted • Offline-First Certified"));
  QFont badgeFont(arabic ? QStringLiteral("Cairo") : QStringLiteral("monospace"));
  badgeFont.setPixelSize(11);
  badgeFont.setStyleHint(arabic ? QFont::SansSerif : QFont::Monospace);
  badgeText_->setFont(badgeFont);
  badgeText_->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
  badgeIcon_->setPixmap(materialIconPixmap(u"shield", primary, 14));
  // No member holds the badge, so it is found by the object name given in the constructor. The
  // same name in the selector keeps the border and background off the labels inside it; all three
  // places must agree. The colours are written with their alpha, which the plain name() would
  // drop.
  findChild<QFrame*>(QStringLiteral("splashBadge"))
      ->setStyleSheet(QStringLiteral("#splashBadge { border: 1px solid %1; border-radius: 14px; "
                                     "background: %2; }")
                          .arg(withOpacity(primary, 0.35).name(QColor::HexArgb),
                               withOpacity(primary, 0.08).name(QColor::HexArgb)));
  update();
}

void SplashBootScreen::paintEvent(QPaintEvent*) {
  const Theme& theme = currentTheme();
  const auto& profile = EditionProfile::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), theme.colors.background);
  DotGridPainter(withOpacity(theme.colors.onSurface, 0.07)).paint(painter, QSizeF(size()));
  // The glow fades to nothing at 45 % of the longer side. Beyond that radius the gradient stays
  // transparent, so filling the whole page is harmless. At 1000 by 600 the radius is 450 px and
  // the centres are (200, 108) and (820, 510).
  const auto glow = [&](QPointF centre, QColor color) {
    const double radius = std::max(width(), height()) * 0.45;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, withOpacity(color, 0.16));
    gradient.setColorAt(1, withOpacity(color, 0.0));
    painter.fillRect(rect(), gradient);
  };
  glow(QPointF(width() * 0.2, height() * 0.18), QColor::fromRgb(profile.primaryColor));
  glow(QPointF(width() * 0.82, height() * 0.85), QColor::fromRgb(profile.accentColor));
}

// Without a router there is nowhere to go, so the answer is no. Without an `isShown` test the page
// counts as shown.
bool SplashBootScreen::isShownNow() const {
  if (!options_.router) return false;
  return options_.isShown ? options_.isShown() : true;
}

void SplashBootScreen::start() {
  // The boot steps run at most once per page, however often this is called.
  if (started_) return;
  started_ = true;
  fireAndForget(runBootSteps());
}

QCoro::Task<> SplashBootScreen::runBootSteps() {
  // Becomes null when the page is deleted, so it has to be checked after each wait before the page
  // is touched.
  QPointer<SplashBootScreen> self(this);
  // The page may be removed while the steps run: everything they need after
  // the first wait is kept here.
  SplashBootWork work = options_.work;
  // Each step left unset gets its real implementation, so a caller can replace one and keep the
  // other.
  if (!work.loadMasterKey)
    work.loadMasterKey = []() -> QCoro::Task<> {
      co_await encryptedStorage().loadMasterEncryptionKey();
    };
  if (!work.prewarmStorage)
    work.prewarmStorage = [] {
      return prewarmStorage(encryptedStorage(), facilityHydrationHooks());
    };
  Clock& clock = work.clock ? *work.clock : appClock();
  const QString target = options_.target;
  QPointer<Router> router = options_.router;
  const auto& profile = EditionProfile::current();
  // Does nothing once the page is gone; the steps themselves still run to the end.
  const auto set = [&self](Bilingual status, double progress) {
    if (self) self->setStatus(std::move(status), progress);
  };

  std::exception_ptr failure;
  std::string stackTrace;
  try {
    set({QStringLiteral("التحقق من التشفير العتادي وقواعد البيانات المحلية..."),
         QStringLiteral("Validating hardware keystore & encrypted storage engines...")},
        0.22);
    // Comes before pre-warming, which may have to mount boxes under the master key. An exception
    // here ends the sequence and leads to the login route, whereas the default pre-warming logs
    // its own failures and returns.
    co_await work.loadMasterKey();
    co_await sleepFor(clock, 180ms);

    set({QStringLiteral("تهيئة بيئة العمل السريرية: ") + profile.nameAr + QStringLiteral("..."),
         QStringLiteral("Initializing clinical workspace: ") + profile.nameEn +
             QStringLiteral("...")},
        0.46);
    co_await work.prewarmStorage();
    co_await sleepFor(clock, 200ms);

    set({QStringLiteral("مزامنة كتالوج الفحوصات والتعرفة الطبية الموحدة..."),
         QStringLiteral("Synchronizing medical chargemaster & formulary catalogs...")},
        0.72);
    // The waits up to here are shorter than the bar's 380 ms move, so when the work is quick the
    // bar is sent to its next value before it has settled.
    co_await sleepFor(clock, 220ms);

    set({QStringLiteral("فحص تشفير الجلسة والاعتمادات السريرية..."),
         QStringLiteral("Verifying cryptographic session tokens & user credentials...")},
        0.90);
    co_await sleepFor(clock, 180ms);

    set({QStringLiteral("اكتملت التهيئة بنجاح! جاري إطلاق المنظومة..."),
         QStringLiteral("Boot pipeline complete! Launching hospital station...")},
        1.0);
    // Slightly longer than the 250 ms text fade, so the final status can appear fully before the
    // page is left. The five waits add up to 1040 ms, the least time the sequence takes.
    co_await sleepFor(clock, 260ms);

    // If the user has already moved to another page, a finished boot must not pull them away.
    // isShownNow() also fails without a router, so the navigation below is reached only when one
    // was set.
    if (!self || !self->isShownNow()) co_return;
    FirstFrameHold::instance().release();
    router->go(target);
  } catch (...) {
    // The exception and the trace are captured inside the handler, where the exception is still
    // current; reporting and navigation follow outside it.
    failure = std::current_exception();
    stackTrace = currentStackTrace();
  }
  if (!failure) co_return;
  // Not awaited, so a slow report does not delay the way to the login page.
  fireAndForget(reportError(QStringLiteral("Initialization pipeline execution failure"), failure,
                            std::move(stackTrace)));
  FirstFrameHold::instance().release();
  // The same test as on success: the login route opens only if this page is still showing.
  if (self && self->isShownNow()) router->go(QStringLiteral("/login"));
}

void registerSplashBootScreen(ScreenRegistry& registry, RouterProvider& provider,
                              SplashBootWork work) {
  QPointer<RouterProvider> owner(&provider);
  registry.add(QStringLiteral("SplashBootScreen"), [owner, work](const ScreenContext& context) {
    SplashBootScreen::Options options;
    options.router = &context.router;
    options.work = work;
    // The key identifies this one page entry, so another entry with the same screen does not pass
    // for it.
    const quint64 key = context.page.key;
    QPointer<Router> router(&context.router);
    // Runs long after the builder has returned, so it captures guarded pointers and the key
    // instead of `context`. The page counts as shown only while the provider still uses this
    // router and the router's current page has this key.
    options.isShown = [owner, router, key] {
      return owner && router && owner->isCurrent(router) && router->currentPage().key == key;
    };
    return new SplashBootScreen(std::move(options));
  });
}

}  // namespace hc
