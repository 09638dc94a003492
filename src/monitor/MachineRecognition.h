#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <optional>

// What the workpiece recognition found in the two camera views, and the probe start points
// the 3D-probe wizard offers from it.

struct MachineRecognitionPixel
{
    double x = 0;
    double y = 0;
    bool valid = false;
};

struct MachineRecognitionRegionPoint
{
    QString name;
    MachineRecognitionPixel pixel[2];
    double machineX = 0;
    double machineY = 0;
    bool machineValid = false;
    std::optional<double> measuredZ;
};

struct MachineRecognitionRegion
{
    enum Shape { Rectangle = 0, Circle = 1 };

    int workpiece = 0;
    int feature = 0;
    QString category;
    int shape = Rectangle;
    std::optional<double> height;
    QString referenceSurface;
    QVector<MachineRecognitionRegionPoint> points;
    QVector<QPointF> outline[2];
    bool flag1 = false;
    // Set on a region the recognition could not confirm.
    bool unconfirmed = false;
    bool flag3 = false;
    QString reason;
};

struct MachineRecognitionRegions
{
    enum Status { Recognised = 0, NoWorkpiece = 1, SomeUnconfirmed = 2, Failed = 3 };

    int status = Failed;
    QString error;
    QImage image[2];
    std::optional<double> captureTableY[2];
    QVector<MachineRecognitionRegion> groove;
    QVector<MachineRecognitionRegion> protrusion;
    QVector<MachineRecognitionRegion> normal;
    QVector<MachineRecognitionRegion> unconfirmed;
};

struct MachineRecognitionPoint
{
    QPointF pixel;
    int code = 0;
    QString label;
    int workpiece = -1;
    int feature = -1;
    QString category;
    QString pointName;
    double machineX = 0;
    double machineY = 0;
    bool machineValid = false;
    std::optional<double> measuredZ;
    std::optional<double> cornerAverageZ;
    bool ownFlag = false;
    bool regionFlag1 = false;
    bool regionUnconfirmed = false;
    bool regionFlag3 = false;
    QString reason;
    QString referenceSurface;
    std::optional<double> height;
    bool rectangleCentre = false;

    // The start of the probe move to this point: beside a corner, 30 mm above its Z. False
    // with the reason in *error when the point has no verified machine X, Y and Z.
    bool machineTarget(QPointF *xy, double *z, QString *error) const;
};

struct MachineRecognitionOutline
{
    QVector<QPointF> points;
    bool unconfirmed = false;
};

struct MachineRecognitionResult
{
    int status = MachineRecognitionRegions::Failed;
    QImage image;
    int view = -1;
    std::optional<double> captureTableY;
    QList<MachineRecognitionPoint> points;
    QList<MachineRecognitionOutline> outlines;
    QString message;
    QString error;
};

// Probe types of the 3D-probe wizard that pick a recognised point.
enum MachineRecognitionProbeType {
    BossCorner = 3,
    PocketCorner = 4,
    BossCentre = 5,
    PocketCentre = 6,
};

MachineRecognitionResult buildRecognitionResult(const MachineRecognitionRegions &regions, int probeType);
