#pragma once

#include <QImage>

#include <string>

// The workbench's two picture tests of the image menu: the smooth contour detector and the
// bitmap tracer, each drawn onto a picture that the workbench shows in a window "contour".
// Any thread.
namespace workbench {

// The smooth contours of the picture, closed where their ends lie close, white on black.
QImage smoothContourPicture(const QImage &picture);
// The picture with the tracer's outlines (magenta) and holes (yellow) drawn over it, traced at
// threshold 128; a null image, with "trace failed" in the log, when tracing fails.
QImage tracedContourPicture(const QImage &picture);

// "test image contour": the fixture "test.png" of the workbench folder through the smooth
// contour detector, shown; a missing fixture is reported on standard error.
void runSmoothContourTest();
// "test potrace": asks for a picture (through the workbench's open dialog seam), traces and
// shows it. Opens its dialog from the event loop, not inside the frame.
void runTraceTest();

} // namespace workbench
