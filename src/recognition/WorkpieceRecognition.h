#pragma once

#include <monitor/MachineRecognition.h>

#include <QByteArray>
#include <QImage>
#include <QString>

// One camera-based workpiece recognition: two frames at the two calibrated table positions
// and the machine camera's two calibration documents, as files or as texts.

struct RecognitionCalibration
{
    int image_width_px = -1;
    int image_height_px = -1;
    double view_y_mm[2] = {0.0, 0.0};
};

struct MachineRecognitionInput
{
    int probe_type = 0;
    QImage frames[2];
    double capture_y_mm[2] = {0.0, 0.0};
    // Local copies of the machine's VCalInput.json and VCalResult.json (file mode) ...
    QString camera_file;
    QString calibration_file;
    // ... or the documents themselves (text mode).
    QByteArray camera_json;
    QByteArray calibration_json;

    // The gate of a run: true with *calibration filled when both documents are usable; the
    // rules are the detection library's own, so what passes here is what it reads.
    bool readCalibration(RecognitionCalibration *calibration, QString *error = nullptr) const;
};

// Never throws: a failure is the result's error text. Safe from any thread; the detector
// calls of concurrent runs are serialised.
MachineRecognitionResult runWorkpieceRecognition(const MachineRecognitionInput &input);

