#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

class QPainter;

// Top view of the machine bed: the travel area with its grid, the loaded program's moves
// placed at the current work origin (the done part in another colour), the program's
// extents and the tool position. Machine coordinates in mm; Y grows upwards.
class MachineDiagramWidget : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QPointF from;
        QPointF to;
        int line = 0;
        bool rapid = false;
    };

    static constexpr double kGridStep = 10.0;
    // No more grid lines than this per direction, however large the bed.
    static constexpr int kMaxGridLines = 200;
    static const QColor kBedColour;
    static const QColor kPendingColour;
    static const QColor kDoneColour;
    static const QColor kToolColour;

    explicit MachineDiagramWidget(QWidget *parent = nullptr);

    // An empty or non-finite area is ignored.
    void setTravelArea(const QRectF &area);
    void setToolPosition(const QPointF &machine);
    // machine position - work position.
    void setWorkOffset(const QPointF &offset);
    // Moves in work coordinates with their source lines; bounds in work coordinates.
    void setProgram(std::vector<Segment> segments, const QRectF &bounds);
    void clearProgram();
    // Moves up to this source line count as done.
    void setProgressLine(int line);

    QRectF travelArea() const { return area; }
    int progressLine() const { return doneLine; }
    // Widget pixel of a machine point for the current size.
    QPointF toPixel(const QPointF &machine) const;

    // Draws the diagram into any painter of that size.
    void render(QPainter &painter, const QSize &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTransform machineToPixel(const QSize &size) const;
    // The bed with the whole program pending, and the done moves over a clear image; both
    // kept for one size and offset, the done layer extended as the progress grows.
    void refreshLayers(const QSize &size) const;
    void drawSegments(QPainter &painter, const QTransform &t, std::size_t from, std::size_t to) const;

    QRectF area{0, 0, 340, 240};
    QPointF tool;
    QPointF offset;
    std::vector<Segment> program;
    QRectF programBounds;
    int doneLine = 0;

    mutable QImage baseLayer;
    mutable QImage doneLayer;
    mutable QPointF layerOffset;
    mutable QRectF layerArea;
    // Segments already drawn into the done layer.
    mutable std::size_t layerDone = 0;
    mutable bool layersValid = false;
};
