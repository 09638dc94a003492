#pragma once

#include "../ImportResult.h"

#include <QString>

class JobContext;

// A picture traced into an Outlines node named name: every outline and hole
// of traceImageContours, in that order, in picture pixels. None and the
// reason when tracing fails. Any thread; progress goes to the context, and a
// cancel of it, also while tracing, ends it with JobCancelled.
ImportResult traceOutlines(const QImage &image, float threshold, float alphaMax,
                           float optTolerance, JobContext &context,
                           const std::string &name = std::string());
