#pragma once

#include "DiagramRenderer.h"
#include "DiagramState.h"

#include <machine/CNCStatus.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <vector>

class QPainter;

// Top view of the machine bed in machine mm (Y up): the work area with its two corner
// anchors, or the rotary module; the stock, work origin, Z-probe point, the area the loaded
// job covers and where it would land at another origin, the levelling grid, the warning
// strip, a legend and a size label. Over that the loaded program's moves at the work
// origin (the done part in another colour) and the tool. Display only; GUI thread.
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

    static const QColor kBedColour;
    static const QColor kPendingColour;
    static const QColor kDoneColour;
    static const QColor kToolColour;
    // Work origins up to this far outside the work area still count as on the bed.
    static constexpr double kInsideMargin = 120;
    static constexpr double kRotaryHeadBodyWidth = 42;

    explicit MachineDiagramWidget(QWidget *parent = nullptr);
    ~MachineDiagramWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Reads the machine status, its configuration and the loaded program's extents.
    void updateFromStatus();
    void updateWorkOrigin(const CNCStatus &status);
    void setTrackMachineOrigin(bool track);
    void setRotaryMode(bool rotary);
    void setOutlineVariant(int variant);
    void setSecondAnchorVisible(bool visible);
    void setActiveAnchor(int anchor);
    void setWorkOrigin(const QPointF &point, bool requested);
    void setWorkOriginVisible(bool visible);
    // Draws the job's area at this origin instead of at the work origin.
    void setPlacementPoint(const QPointF &point);
    void clearPlacementPoint();
    void setToolpathAreaVisible(bool visible);
    // The job's bounds at the work origin, dashed.
    void setTargetAreaVisible(bool visible);
    void setScanMargin(bool emphasised);
    void setStock(const StockOverlay &stock);
    void setStockRelative(const StockOverlay &stock);
    void clearStockOverlay();
    void setZProbePoint(const QPointF &point, bool requested);
    void setZProbeVisible(bool visible);
    void setZProbeFollowsJob();
    void setAutoLevelVisible(bool visible);
    void setAutoLevelGrid(int columns, int rows);
    void setLegendVisible(bool visible);
    void setLegendMode(int mode);
    void setSizeLabelVisible(bool visible);
    double rotaryAxisY() const;
    double rotaryHeadX() const;
    // The band along the far edge of the work area that one model must keep clear of.
    static QRectF warningStripRect(const MachineGeometry &config, int model);

    const DiagramState &diagramState() const { return state; }

    // Overrides the work area until the next configuration arrives; an empty or non-finite
    // area is ignored.
    void setTravelArea(const QRectF &area);
    void setToolPosition(const QPointF &machine);
    // machine position - work position.
    void setWorkOffset(const QPointF &offset);
    // Moves in work coordinates with their source lines; bounds in work coordinates.
    void setProgram(std::vector<Segment> segments, const QRectF &bounds);
    void clearProgram();
    // Moves up to this source line count as done.
    void setProgressLine(int line);

    QRectF travelArea() const { return state.workArea; }
    int progressLine() const { return doneLine; }
    // Widget pixel of a machine point for the current size.
    QPointF toPixel(const QPointF &machine) const;

    // Draws the diagram into any painter of that size.
    void render(QPainter &painter, const QSize &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyConfig(const MachineGeometry &config, bool rotary);
    void layoutRotary();
    bool inside(const QPointF &point) const;
    void recomputeJobAreas();
    void recomputeZProbe();
    void recomputeVisibility();
    void followOrigin(const QPointF &origin);

    QTransform machineToPixel(const QSize &size) const;
    // The whole program pending, and the done moves over a clear image; both kept for one
    // transform and offset, the done layer extended as the progress grows.
    void refreshLayers(const QSize &size, const QTransform &t) const;
    void drawSegments(QPainter &painter, const QTransform &t, std::size_t from, std::size_t to) const;

    mutable DiagramRenderer renderer;
    DiagramState state;
    MachineGeometry config;
    QString modelText;
    int modelEnum = -1;
    int variantWord = 0;
    int requestedVariant = 2;

    bool trackOrigin = true;
    bool originRequested = false;
    bool toolpathRequested = false;
    bool stockRequested = false;
    bool originInside = true;
    bool zProbeRequested = false;
    bool zProbeFollowsJob = true;
    bool jobBoundsValid = false;
    QRectF jobBounds;
    bool placementActive = false;
    QPointF placementPoint;
    bool stockIsRelative = false;
    QRectF relativeStock;
    QRectF absoluteStock;

    QPointF tool;
    QPointF offset;
    std::vector<Segment> program;
    QRectF programBounds;
    int doneLine = 0;

    mutable QImage baseLayer;
    mutable QImage doneLayer;
    mutable QPointF layerOffset;
    mutable QTransform layerTransform;
    // Segments already drawn into the done layer.
    mutable std::size_t layerDone = 0;
    mutable bool layersValid = false;
};
