#pragma once

#include "DiagramState.h"

#include <QColor>
#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// The millimetre-to-pixel mapping of one paint: the scene's bounds centred in the widget at
// a uniform scale, Y upwards. With a scale that is not positive every point maps to (0, 0).
struct DiagramMapping
{
    QRectF bounds;
    double scale = 0;
    double x0 = 0;
    double y0 = 0;

    QPointF map(const QPointF &mm) const;
    // Through two opposite corners, normalised; null when the scale is not positive.
    QRectF mapRect(const QRectF &mm) const;
};

// Paints a DiagramState with QPainter. GUI thread only; holds the palette and the stock
// images it loaded, failed loads included, for its lifetime.
class DiagramRenderer
{
public:
    static const QColor kPageBackground;
    static const QColor kPanel;
    static const QColor kWorkAreaFill;
    static const QColor kDot;
    static const QColor kAnchor;
    static const QColor kScrew;
    static const QColor kRotaryZoneFill;
    static const QColor kStockFill;
    static const QColor kStockOutline;
    static const QColor kToolpath;
    static const QColor kWorkOrigin;
    static const QColor kZProbe;
    static const QColor kAutoLevel;
    static const QColor kWarningFill;
    static const QColor kWarningOutline;
    static const QColor kWarningSwatch;
    static const QColor kLegendBox;
    static const QColor kText;
    static constexpr double kCornerRadius = 8;
    static constexpr double kDimOpacity = 0.36;

    // The painter's state is saved and restored around it.
    void paint(QPainter &painter, const QRectF &rect, const DiagramState &state);
    // The record's own image, else the cached image of its key, else a null image.
    QPixmap stockPixmap(const StockOverlay &stock);

    // Everything the diagram shows, united, grown by a margin, and mapped into rect.
    static DiagramMapping mapping(const DiagramState &state, const QRectF &rect);
    // Where the job's areas reach into the warning strip; no two alike.
    static std::vector<QRectF> warningAreas(const DiagramState &state);
    // The legend rows listed for this state, in drawing order (English).
    static std::vector<const char *> legendRows(const DiagramState &state);
    // A subset of SVG path data: M L H V C S Z, absolute and relative.
    static QPainterPath parseSvgPath(const char *data);

private:
    QHash<QString, QPixmap> stockImages;
};
