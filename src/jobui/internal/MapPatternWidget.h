#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

struct MachineGeometry;

// Small top view of the bed for the run configuration: the anchors, the work origin (blue),
// the Z-probe point (red), the job area (green), the levelling grid and, for four-axis jobs,
// the rotary module with its axis line. Machine mm, Y up, anchored at the bottom-left corner.
// Display only; every change comes through the setters. GUI thread.
class MapPatternWidget : public QWidget
{
    Q_OBJECT

public:
    // Levelling points per direction; more would only stall painting.
    static constexpr int kMaxGridCount = 100;

    explicit MapPatternWidget(QWidget *parent = nullptr);

    // Ignored unless both sizes are positive; origin is the machine point at the bottom left.
    void setMapArea(double width, double height, QPointF origin);
    void setAnchorSize(double width, double length);
    void setAnchor1Position(QPointF pos);
    void setAnchor2Position(QPointF pos);
    void setAnchor2Visible(bool visible);
    void setSelectedAnchor(int anchor);
    void setBluePoint(QPointF machinePos);
    void setRedPoint(QPointF machinePos);
    void setRedPointVisible(bool visible);
    // An empty range clears the box-enabled flag and leaves a shown box as it was.
    void setMapRect(double xmin, double ymin, double xmax, double ymax);
    void refreshMapRect();
    void setBoxEnabled(bool enabled);
    void setRotaryMode(bool on);
    void setRotaryGeometry(const MachineGeometry &geometry);
    void setGridVisible(bool visible);
    void setGridSize(int columns, int rows);

    // Widget pixel of a machine point for the current size.
    QPointF toPixel(QPointF machine) const;
    QRectF shownBox() const { return boxShown ? box : QRectF(); }
    bool boxEnabled() const { return enabled; }
    // Whether a job box has been computed (drawn), whatever the margin display.
    bool hasMapRect() const { return boxShown; }
    QPointF bluePoint() const { return blue; }
    QPointF redPoint() const { return red; }
    QPointF anchor1Position() const { return anchor1; }
    QPointF anchor2Position() const { return anchor2; }
    QLineF axisLine() const;

signals:
    void bluePointChanged(QPointF machinePos);
    void redPointChanged(QPointF machinePos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOnAxis();
    QRectF mapRect(const QRectF &mm) const;

    double areaWidth = 300;
    double areaHeight = 300;
    QPointF areaOrigin;
    double anchorWidth = 15;
    double anchorLength = 100;
    bool anchor1Shown = false;
    bool anchor2Shown = false;
    QPointF anchor1;
    QPointF anchor2;
    bool redShown = true;
    QPointF blue{-15, -15};
    QPointF red{40, 40};
    int selectedAnchor = 1;
    bool enabled = false;
    QRectF jobArea;
    bool boxShown = false;
    QRectF box;
    bool gridShown = false;
    int gridColumns = 5;
    int gridRows = 5;
    bool rotary = false;
    QPointF axisStart;
    QPointF axisEnd;
    QRectF headBlock{0, 0, 20, 120};
    QRectF middleBlock{25, 35, 40, 50};
    QRectF moduleOutline{0, 0, 360, 120};
    QRectF tailBlock{280, 45, 80, 25};
};
