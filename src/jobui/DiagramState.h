#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

// The stock drawn on the bed diagram, in mm: absolute machine coordinates, or relative to
// the work origin when given to MachineDiagramWidget::setStockRelative.
struct StockOverlay
{
    bool visible = false;
    // 1 ellipse, anything else rectangle.
    int shape = 0;
    QRectF rect;
    // Name of a stock image resource; empty for none.
    QString imageKey;
    // An explicit image; wins over the key.
    QPixmap pixmap;
    // Repeat the image over the outline instead of one scaled copy.
    bool tiled = false;
    // Fill without an image; invalid means the palette's stock colour.
    QColor fillColor;
    // What the stock is, for whoever lists it: the job page puts the material's identifier in
    // the first; the second is free for a caller's own text. Not drawn.
    QString label;
    QString secondLabel;
};

// Everything the bed diagram draws, in machine mm (X right, Y up). Flags written by
// MachineDiagramWidget; DiagramRenderer only reads them.
struct DiagramState
{
    bool rotaryMode = false;
    // Pixels along the bottom edge that the owner draws into (the program legend).
    int bottomInset = 0;

    bool workAreaPresent = false;
    QRectF workArea;
    QRectF warningStrip;
    bool anchorsVisible = true;
    QPointF anchor1;
    QPointF anchor2;
    bool secondAnchorVisible = true;
    double anchorWidth = 15;
    double anchorLength = 100;
    // 0 none, 1 or 2: the other anchor is dimmed.
    int activeAnchor = 1;

    bool rotaryPictureVisible = false;
    int outlineVariant = 2;
    QRectF rotaryZone;
    QRectF pictureBox;
    bool longBody = false;

    StockOverlay stock;

    bool workOriginVisible = false;
    QPointF workOrigin;
    bool zProbeVisible = false;
    QPointF zProbePoint;

    bool toolpathAreaVisible = false;
    QRectF toolpathRect;
    bool scanMargin = false;
    bool targetRequested = false;
    QRectF targetRect;

    // Probing points per direction; more would only stall painting.
    static constexpr int kMaxAutoLevelCount = 100;
    bool autoLevelVisible = false;
    int autoLevelColumns = 5;
    int autoLevelRows = 5;

    bool legendVisible = true;
    // 1 list every entry, 2 the target area as well, 0 only entries of visible items.
    int legendMode = 0;
    bool sizeLabelVisible = true;
};
