#include "platform/kit/Glyphs.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>
#include <unordered_map>

// Outside any namespace: Q_INIT_RESOURCE names a global function. The library is static, so
// its resource is registered on first use rather than by a static initialiser.
static void InitGlyphResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(glyphs);
    return true;
  }();
  (void)registered;
}

namespace kit {

namespace {

// The names the windows use; the resource file of each is its name in lower case.
const char* const kGlyphs[] = {
    // buttons dressed at window start-up
    "ZPFIELD", "NOTAS", "NOTASB", "Fecha", "ZPQUERY", "ZsDivPol", "ZsHora", "QBE", "ZNivel",
    // audit-date filter and saved queries
    "FECHA1", "EJECFILTRO",
    // menu bitmaps
    "copiar", "pegar", "cortar", "tinyqbe", "lista", "presentacion", "confprint", "printer",
    "ayuda", "excel", "TZAccessExport", "correo", "reportes", "graficas", "word", "sumatoria",
    "calculadora",
    // navigator buttons
    "DBN_FIRST", "DBN_PRIOR", "DBN_NEXT", "DBN_LAST", "DBN_INSERT", "DBN_DELETE", "DBN_EDIT",
    "DBN_POST", "DBN_CANCEL"};

const char* const kCursors[] = {"AYUDA"};

// Where the hot spot of each cursor is, in its 32-pixel drawing.
const QHash<QString, QPoint>& CursorHotSpots() {
  static const QHash<QString, QPoint> spots{{QStringLiteral("ayuda"), QPoint(1, 1)}};
  return spots;
}

// The resource file of `name`; empty for a name that is not a plain resource name.
QString ResourcePath(const char* folder, const QString& name) {
  InitGlyphResources();
  for (QChar c : name)
    if (!c.isLetterOrNumber() && c != u'_') return {};
  return QStringLiteral(":/%1/%2.svg").arg(QLatin1String(folder), name.toLower());
}

// One renderer per image (null for a name without one), kept until the process ends and
// then freed with the cache.
QSvgRenderer* Renderer(const QString& path) {
  static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> renderers;
  auto it = renderers.find(path);
  if (it != renderers.end()) return it->second.get();
  std::unique_ptr<QSvgRenderer> renderer;
  if (QFile::exists(path)) {
    renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid()) renderer.reset();
  }
  return renderers.emplace(path, std::move(renderer)).first->second.get();
}

QPixmap Render(QSvgRenderer& renderer, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

// Draws the SVG at whatever size the icon is asked for; the disabled form is the
// style's greyed copy of the drawing.
class GlyphEngine : public QIconEngine {
 public:
  explicit GlyphEngine(QString path) : path_(std::move(path)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QSvgRenderer* renderer = Renderer(path_);
    if (!renderer || size.isEmpty()) return {};
    QPixmap pixmap = Render(*renderer, size);
    if (mode == QIcon::Disabled) {
      QImage grey = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
          const int g = 128 + qGray(line[x]) / 2;
          line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
      }
      return QPixmap::fromImage(grey);
    }
    return pixmap;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new GlyphEngine(path_); }
  QString key() const override { return QStringLiteral("kit-glyph"); }

 private:
  QString path_;
};

QStringList Names(const char* const* begin, const char* const* end) {
  QStringList names;
  for (auto it = begin; it != end; ++it) names << QString::fromLatin1(*it);
  return names;
}

}  // namespace

QIcon GlyphIcon(const QString& name) {
  if (!HasGlyph(name)) return {};
  return QIcon(new GlyphEngine(ResourcePath("glyphs", name)));
}

QPixmap GlyphPixmap(const QString& name, int size) {
  QSvgRenderer* renderer = Renderer(ResourcePath("glyphs", name));
  if (!renderer || size <= 0) return {};
  return Render(*renderer, QSize(size, size));
}

bool HasGlyph(const QString& name) {
  return !name.isEmpty() && Renderer(ResourcePath("glyphs", name)) != nullptr;
}

QStringList GlyphNames() { return Names(std::begin(kGlyphs), std::end(kGlyphs)); }

QCursor GlyphCursor(const QString& name) {
  QSvgRenderer* renderer = Renderer(ResourcePath("cursors", name));
  if (!renderer) return QCursor(Qt::ArrowCursor);
  const QPoint spot = CursorHotSpots().value(name.toLower(), QPoint(0, 0));
  return QCursor(Render(*renderer, QSize(32, 32)), spot.x(), spot.y());
}

bool HasGlyphCursor(const QString& name) {
  return !name.isEmpty() && Renderer(ResourcePath("cursors", name)) != nullptr;
}

QStringList GlyphCursorNames() { return Names(std::begin(kCursors), std::end(kCursors)); }

}  // namespace kit
