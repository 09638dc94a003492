// libFuzzer target for the recognition runner's gate over the two calibration documents a
// machine hands over: any bytes are read or refused with a text, never crash; what passes has
// a bounded image size and two capture positions at least 5 mm apart.
// Input: the "camera" document, a NUL byte, the "calibration result" document; without a
// NUL both documents are the whole input.

#include "FuzzQtApplication.h"

#include <recognition/WorkpieceRecognition.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int split = bytes.indexOf('\0');
    MachineRecognitionInput input;
    input.camera_json = split < 0 ? bytes : bytes.left(split);
    input.calibration_json = split < 0 ? bytes : bytes.mid(split + 1);
    RecognitionCalibration calibration;
    QString error;
    const bool accepted = input.readCalibration(&calibration, &error);
    if (accepted) {
        const qint64 pixels = qint64(calibration.image_width_px) * calibration.image_height_px;
        if (calibration.image_width_px <= 0 || calibration.image_height_px <= 0 || pixels > 20000000
            || !(std::abs(calibration.view_y_mm[1] - calibration.view_y_mm[0]) >= 5.0)) {
            std::fprintf(stderr, "accepted %dx%d with views %g and %g\n", calibration.image_width_px,
                         calibration.image_height_px, calibration.view_y_mm[0], calibration.view_y_mm[1]);
            std::abort();
        }
    } else if (error.isEmpty()) {
        std::fprintf(stderr, "refused without a text\n");
        std::abort();
    }
    return 0;
}
