#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QObject;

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

Q_DECLARE_METATYPE(MachineRecognitionPoint)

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
    // The record of the run (names and bytes of its files), kept until the user exports it.
    QString diagnosticsRunId;
    QList<QPair<QString, QByteArray>> diagnosticFiles;
};

// Probe types of the 3D-probe wizard that pick a recognised point.
enum MachineRecognitionProbeType {
    BossCorner = 3,
    PocketCorner = 4,
    BossCentre = 5,
    PocketCentre = 6,
};

// The position name of a point code ("Top-Left", "X Axis", ...), translated; empty for an
// unknown code.
QString recognitionPointLabel(int code);
// Whether a point code belongs to a probe type (boss corner 0-3, pocket corner 4-7, boss centre
// 8-10, pocket centre 11-13); no other probe type takes any.
bool recognitionPointAdmitted(int probeType, int code);

MachineRecognitionResult buildRecognitionResult(const MachineRecognitionRegions &regions, int probeType);

struct RecognitionCalibration
{
    int image_width_px = -1;
    int image_height_px = -1;
    double view_y_mm[2] = {0.0, 0.0};
};

struct MachineRecognitionInput
{
    int probe_type = -1;
    QImage frames[2];
    double capture_y_mm[2] = {-70.0, -100.0};
    // Local copies of the machine's VCalInput.json and VCalResult.json (file mode) ...
    QString camera_file;
    QString calibration_file;
    // ... or the documents themselves (text mode).
    QByteArray camera_json;
    QByteArray calibration_json;

    // The gate of a run, defined by the recognition runner: true with *calibration filled when
    // both documents are usable; the rules are the detection library's own.
    bool readCalibration(RecognitionCalibration *calibration, QString *error = nullptr) const;
};

// What the panel needs of the recognition runner, given by the page that builds the panel so
// that the panel does not depend on the detection library. Either may be empty: the panel
// then reports recognition as unavailable.
struct MachineRecognitionEngine
{
    std::function<bool(const MachineRecognitionInput &, RecognitionCalibration *, QString *)> validateCalibration;
    // Runs on a pool thread with its own copy of the input.
    std::function<MachineRecognitionResult(const MachineRecognitionInput &)> run;
    // Writes a run's record under a folder the user chose; *savedFolder gets the run's folder.
    std::function<bool(const QString &runId, const QList<QPair<QString, QByteArray>> &files,
                       const QString &chosenFolder, QString *savedFolder, QString *error)>
        exportDiagnostics;
};

// The side of the 3D-probe wizard that the panel's recognition talks to: it asks through its
// signals sigPrepareMachineRecognition(int) and sigRequestMachineRecognition(int, QImage,
// QImage) and takes the frames and the result back here.
class MachineRecognitionWizard
{
public:
    virtual ~MachineRecognitionWizard() = default;
    // The object whose destruction ends deliveries; it carries the two signals, if any.
    virtual QObject *recognitionObject() = 0;
    // Number of the current request: a result of an older one is dropped.
    virtual quint64 requestId() const = 0;
    virtual double firstY() const = 0;
    virtual double secondY() const = 0;
    virtual void setMachineRecognitionFrames(const QImage &firstFrame, const QImage &secondFrame, double firstY,
                                             double secondY)
        = 0;
    virtual void setMachineRecognitionResult(const QImage &image, const QList<MachineRecognitionPoint> &points,
                                             const QString &message,
                                             const QList<MachineRecognitionOutline> &outlines)
        = 0;
    virtual void setMachineRecognitionFailed(const QString &errorText) = 0;
    // The move to the chosen point has ended; a wizard that asked for none ignores it.
    virtual void machineRecognitionPointMoveFinished(bool reached) { (void)reached; }
};
