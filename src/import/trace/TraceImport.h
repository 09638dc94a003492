#pragma once

#include "../ImportResult.h"

#include <QString>

class JobContext;

// A picture traced into an Outlines node named name: every outline and hole
// of traceImageContours, in that order, in picture pixels. None and the
// reason when tracing fails. Any thread; a cancel of the context before or
// after tracing ends it with JobCancelled (potrace itself cannot be stopped).
ImportResult traceOutlines(const QImage &image, float threshold, float alphaMax,
                           float optTolerance, JobContext &context,
                           const std::string &name = std::string());
