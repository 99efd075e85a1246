/*
 * Draws Material icons as text: a ligature name or a codepoint becomes a string, and the icon font
 * turns that string into one glyph. QIcon painting and the pixmap functions both end in
 * paintGlyph(), with square pixmaps kept in the shared QPixmapCache. All of it depends on
 * materialIconFamily(), whose first call finds and registers the font and whose result is then
 * fixed for the process. Registering a font needs the application object, so create that before
 * the first call.
 */
#include "core/theme/material_icons.h"

#include "core/app_logger.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>

namespace hc {

namespace {

const QString kFontFile = QStringLiteral("MaterialIcons-Regular.ttf");
const QString kDebianPath = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QString findFontFile() {
  if (QFile::exists(kDebianPath)) return kDebianPath;
  QStringList roots = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
  for (const QString& data :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    roots << data + QStringLiteral("/fonts");
  }
  // The first match wins, so the font folders are searched before the "fonts" folders under the
  // data locations. A root that does not exist simply yields no entries.
  for (const QString& root : roots) {
    QDirIterator it(root, {kFontFile, QStringLiteral("MaterialIcons-Regular.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext()) return it.next();
  }
  return {};
}

void paintGlyph(QPainter& painter, const QRect& rect, const QString& glyph, const QColor& color) {
  const QString family = materialIconFamily();
  // Without the font the ligature name itself would be drawn as letters in a fallback font, so
  // nothing is painted instead. The empty-rectangle test also keeps the pixel size below above
  // zero, as QFont requires.
  if (family.isEmpty() || rect.isEmpty()) return;
  QFont font(family);
  font.setPixelSize(std::min(rect.width(), rect.height()));
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, glyph);
  painter.restore();
}

QPixmap glyphPixmap(const QString& glyph, const QColor& color, int size, qreal dpr);

class MaterialIconEngine final : public QIconEngine {
 public:
  MaterialIconEngine(QString glyph, QColor color) : glyph_(std::move(glyph)), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor c = color_;
    // Scales the colour's own alpha instead of replacing it: an opaque colour drops to 0.38, one
    // already at 0.5 to 0.19.
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38);
    paintGlyph(*painter, rect, glyph_, c);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // glyphPixmap() only makes squares, so other shapes are painted here, uncached, with the glyph
    // centred. paint() dims a disabled icon itself, so the mode is passed on and the colour is not
    // dimmed twice.
    if (size.width() != size.height()) {
      QPixmap pm(size * scale);
      pm.setDevicePixelRatio(scale);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      paint(&p, QRect(QPoint(0, 0), size), mode, QIcon::Off);
      return pm;
    }
    QColor c = color_;
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.38);
    return glyphPixmap(glyph_, c, size.width(), scale);
  }

  QIconEngine* clone() const override { return new MaterialIconEngine(glyph_, color_); }
  QString key() const override { return QStringLiteral("hc.material"); }

 private:
  QString glyph_;
  QColor color_;
};

QString codepointText(char32_t codepoint) {
  return QString::fromUcs4(&codepoint, 1);
}

// Kept in the pixmap cache: list rows paint the same few icons again and again.
QPixmap glyphPixmap(const QString& glyph, const QColor& color, int size, qreal dpr) {
  // Everything that changes the picture has to be in the key, or one icon would be returned for
  // another. Opaque white "wifi_off" at size 14 and ratio 2 gives
  // "hcGlyph/wifi_off/4294967295/14/2" and a 28 x 28 pixel image.
  const QString key =
      QStringLiteral("hcGlyph/%1/%2/%3/%4").arg(glyph).arg(color.rgba()).arg(size).arg(dpr);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintGlyph(p, QRect(0, 0, size, size), glyph, color);
  // Painting must end before the pixmap is shared with the cache and the caller.
  p.end();
  QPixmapCache::insert(key, pm);
  return pm;
}

}  // namespace

bool loadMaterialIconFont() {
  return !materialIconFamily().isEmpty();
}

QString materialIconFamily() {
  // The static initialiser runs once, so a failed search is remembered too: a font installed later
  // is only picked up after a restart.
  static const QString family = [] {
    const QString path = findFontFile();
    const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
      logWarning(QStringLiteral(
          "Material Icons font not found: install fonts-material-design-icons-iconfont"));
      return QString();
    }
    return families.first();
  }();
  return family;
}

QFont materialIconFont(int pixelSize) {
  QFont font(materialIconFamily());
  font.setPixelSize(pixelSize);
  return font;
}

QIcon materialIcon(QStringView name, const QColor& color) {
  // The QIcon takes ownership of the engine.
  return QIcon(new MaterialIconEngine(name.toString(), color));
}

QIcon materialIcon(char32_t codepoint, const QColor& color) {
  return QIcon(new MaterialIconEngine(codepointText(codepoint), color));
}

QPixmap materialIconPixmap(QStringView name, const QColor& color, int size, qreal dpr) {
  return glyphPixmap(name.toString(), color, size, dpr);
}

QPixmap materialIconPixmap(char32_t codepoint, const QColor& color, int size, qreal dpr) {
  return glyphPixmap(codepointText(codepoint), color, size, dpr);
}

}  // namespace hc
