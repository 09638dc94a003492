/*
 * Runs the bitmap tracer on a picture and packs its contours as flat polylines, z = 0, into one
 * import node.
 */
#include "trace/TraceImport.h"

#include "trace/BitmapTracer.h"

#include <platform/Job.h>

#include <QCoreApplication>

#include <utility>

ImportResult traceOutlines(const QImage &image, float threshold, float alphaMax, float optTolerance,
                           JobContext &context, const std::string &name)
{
    ImportResult result;
    context.throwIfCancelled();
    BitmapTracer tracer;
    // The fraction is cut off: 127.9 becomes 127.
    tracer.setThreshold(static_cast<int>(threshold));
    tracer.setAlphaMax(alphaMax);
    tracer.setOptTolerance(optTolerance);
    // A cancel leaves the tracer as an exception thrown from this callback. Tracing fills 95 % of
    // the progress; the rest is for building the node.
    const bool traced = tracer.trace(image, [&context](double fraction) {
        context.throwIfCancelled();
        context.progress(0.95 * fraction);
    });
    // Catches a cancel that came after the last callback, before a failure is reported.
    context.throwIfCancelled();
    if (!traced) {
        result.error = QCoreApplication::translate("ModelLoader", "The picture cannot be traced.");
        return result;
    }
    ImportedNode node;
    node.kind = ImportedNode::Kind::Outlines;
    node.name = name;
    for (const QPolygonF &polygon : tracer.contours()) {
        std::vector<glm::vec3> points;
        points.reserve(static_cast<std::size_t>(polygon.size()));
        for (const QPointF &p : polygon)
            points.emplace_back(static_cast<float>(p.x()), static_cast<float>(p.y()), 0.0f);
        node.polylines.push_back(std::move(points));
    }
    context.progress(1.0);
    result.nodes.push_back(std::move(node));
    return result;
}
