#include "GcodeExport.h"

#include "../text/GcodeError.h"
#include "../header/GcodeHeaderWriter.h"
#include "../internal/GcodeKeys.h"
#include "../writer/GcodeWriter.h"

#include <platform/Job.h>
#include <project/PathType.h>
#include <toolpath/laser/LaserPathGenerator.h>

#include <cstdio>


namespace gcode {

using toolpath::PathGenParams;

namespace {

std::string fmtNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The picture as the writer reads it: mirrored top to bottom, so that its last line is written
// first, at the plane's second corner. An image whose pixels do not fill its size is refused.
toolpath::RasterImageView mirroredView(const ExportImage *image, std::size_t operation)
{
    toolpath::RasterImageView view;
    if (!image || image->width <= 0 || image->height <= 0)
        return view;
    const auto width = std::size_t(image->width);
    const auto height = std::size_t(image->height);
    const auto pixelBytes = std::size_t(image->bytesPerPixel);
    const auto lineBytes = std::size_t(image->bytesPerLine);
    if (image->bytesPerPixel < 3 || image->bytesPerLine < 0 || lineBytes < width * pixelBytes ||
        image->pixels.size() < (height - 1) * lineBytes + width * pixelBytes)
        throw GcodeError("operation " + std::to_string(operation) +
                         ": laser image pixels do not fill its size");
    view.pixels = image->pixels.data() + (height - 1) * lineBytes;
    view.width = image->width;
    view.height = image->height;
    view.bytesPerLine = -image->bytesPerLine;
    view.bytesPerPixel = image->bytesPerPixel;
    return view;
}

std::string writeMesh(GcodeWriter &w, ExportWriter writer, const ExportToolpath &mesh,
                      const PathGenParams &p, bool last, std::size_t operation)
{
    switch (writer) {
    case ExportWriter::LaserRaster:
        return w.writeLaserRaster(mesh.planeCorners, p, mirroredView(mesh.image.get(), operation));
    case ExportWriter::MillingPath:
        return w.writeMillingPath(*mesh.path, p, last);
    case ExportWriter::FullPathArcs:
        return w.writeFullPathArcs(*mesh.path, p, last);
    case ExportWriter::FullPath:
        return w.writeFullPath(*mesh.path, p, last);
    case ExportWriter::ModalPath:
        return w.writeModalPath(*mesh.path, p, last);
    case ExportWriter::IndexedRotaryPath:
        return w.writeIndexedRotaryPath(*mesh.path, p, last);
    case ExportWriter::RotaryPath:
        return w.writeRotaryPath(*mesh.path, p);
    case ExportWriter::TangentialKnifePath:
        return w.writeTangentialKnifePath(*mesh.path, p, last);
    case ExportWriter::None:
        break;
    }
    return {};
}

PathGenParams millingParams(const ExportOperation &o, std::int32_t toolIndex, int mode)
{
    if (toolIndex < 0 || std::size_t(toolIndex) >= o.tools.size())
        throw GcodeError("operation \"" + o.name + "\" has no tool " + std::to_string(toolIndex) +
                         " for its toolpaths");
    PathGenParams p = makeToolParams(o.tools[std::size_t(toolIndex)]);
    p.startDepth = o.startDepth;
    p.endDepth = o.endDepth;
    p.finishStepDown = o.finishStepDown;
    p.safeZ = o.safeZ;
    p.startX = o.startX;
    p.startY = o.startY;
    p.startZ = o.startZ;
    p.forPreview = mode != 0;
    p.pathAngle = o.pathAngle;
    if (o.type == PathType::kContour2D) {
        p.rampDistance = o.rampDistance;
        p.rampAngle = o.rampAngle;
        p.tabHeight = o.tabHeight;
    }
    // Drilling of either kind writes its points as they are: the segment writer would take a
    // peck followed by its retract for a rapid and never drill the first level.
    p.writeRawPoints = o.type == PathType::kDrill2D || o.type == PathType::kDrill3D;
    if (o.type == PathType::kThread2D || o.type == PathType::kThread3D) {
        p.helicalArcs = true;
        p.threadPitch = o.threadPitch;
    }
    p.enableStartPosition = o.enableStartPosition;
    if (o.type == PathType::kRelief3D)
        p.finishing = o.finishing;
    return p;
}

} // namespace

PathGenParams makeToolParams(const ExportTool &tool)
{
    PathGenParams p;
    p.toolType = tool.type;
    p.toolRadius = static_cast<float>(tool.diameter * 0.5);
    p.toolAngle = static_cast<float>(tool.angle);
    p.cornerRadius = static_cast<float>(tool.cornerRadius);
    p.tipRadius = static_cast<float>(tool.tipDiameter * 0.5);
    p.toolHalfAngle = static_cast<float>(tool.halfAngle);
    p.toolNumber = tool.number;
    p.spindleSpeed = static_cast<float>(tool.spindleSpeed);
    p.feedRate = static_cast<float>(tool.feedRate);
    p.plungeFeedRate = static_cast<float>(tool.plungeFeedRate);
    p.stepDown = static_cast<float>(tool.stepDown);
    p.stepOver = tool.stepOver;
    p.coolant = tool.coolant;
    p.toolName = tool.name;
    return p;
}

ExportWriter chooseWriter(std::int32_t type, bool arcFitting, const ExportToolpath &mesh)
{
    if (type == PathType::kLaserImage)
        return mesh.planeCorners.empty() ? ExportWriter::None : ExportWriter::LaserRaster;
    if (!mesh.path)
        return ExportWriter::None;
    switch (type) {
    case PathType::kLaserVector:
        return arcFitting ? ExportWriter::FullPathArcs : ExportWriter::MillingPath;
    case PathType::kRelief3D:
    case PathType::kPocket3D:
        return arcFitting ? ExportWriter::FullPath : ExportWriter::ModalPath;
    case PathType::kRotation4D:
        return ExportWriter::IndexedRotaryPath;
    case PathType::kRotationRelief:
        return ExportWriter::RotaryPath;
    case PathType::kTangentialCut:
        return ExportWriter::TangentialKnifePath;
    default:
        if (!mesh.polylineMesh)
            return ExportWriter::None;
        return arcFitting ? ExportWriter::FullPathArcs : ExportWriter::MillingPath;
    }
}

PathGenParams exportParams(const ExportOperation &operation, std::int32_t toolIndex, int mode)
{
    if (operation.type == PathType::kLaserImage) {
        PathGenParams p = toolpath::LaserPathGenerator::imageParams(operation.imageSettings);
        p.pathAngle = operation.pathAngle;
        return p;
    }
    if (operation.type == PathType::kLaserVector) {
        PathGenParams p = toolpath::LaserPathGenerator::vectorParams(operation.vectorSettings);
        p.pathAngle = operation.pathAngle;
        return p;
    }
    return millingParams(operation, toolIndex, mode);
}

std::vector<RapidHeightProblem> rapidHeightProblems(const ExportProject &project,
                                                    const std::vector<ExportOperation> &operations)
{
    std::vector<RapidHeightProblem> problems;
    if (!project.stockTop)
        return problems;
    // A hundredth above the top is the least the writers can tell from it.
    const double lowest = *project.stockTop + 0.005;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const ExportOperation &o = operations[i];
        if (o.isLaser() || o.fourAxisJob || o.type == PathType::kRotationRelief ||
            o.type == PathType::kRotation4D)
            continue;
        if (!(double(o.safeZ) >= lowest))
            problems.push_back({i, RapidHeightProblem::Height::Clearance, double(o.safeZ)});
        if (!(double(o.startZ) >= lowest))
            problems.push_back({i, RapidHeightProblem::Height::Retract, double(o.startZ)});
    }
    return problems;
}

ExportResult exportProgram(const ExportProject &project,
                           const std::vector<ExportOperation> &operations,
                           const ExportOptions &options)
{
    auto cancelled = [&] { return options.job && options.job->cancelled(); };
    if (const std::optional<std::int32_t> shared = sharedToolNumber(operations))
        throw GcodeError("two different tools share the tool number " + std::to_string(*shared));
    // The rapids between cuts would cross the stock and the part at that height.
    const std::vector<RapidHeightProblem> low =
        options.mode == 0 && options.forMachine ? rapidHeightProblems(project, operations)
                          : std::vector<RapidHeightProblem>();
    if (!low.empty()) {
        const RapidHeightProblem &first = low.front();
        const bool clearance = first.height == RapidHeightProblem::Height::Clearance;
        throw GcodeError("operation \"" + operations[first.operation].name + "\": its " +
                         (clearance ? "clearance height (safeZ " : "retract height (startZ ") +
                         fmtNumber(first.value) + " mm) is not above the stock top (" +
                         fmtNumber(*project.stockTop) + " mm)");
    }
    ExportResult result;
    const std::string header = writeGcodeHeader(project, operations);
    const std::string thumbnail = thumbnailBlock(options.thumbnailPng);

    for (const ExportOperation &operation : operations) {
        if (!operation.fourAxisJob)
            continue;
        // The four-axis job keeps its whole program; it cannot share a program.
        if (operations.size() == 1 && !operation.fourAxisProgram.empty() &&
            operation.pathState == 1)
            result.text = header + "\n" + operation.fourAxisProgram + thumbnail;
        else
            result.status = ExportStatus::FourAxisNotAlone;
        return result;
    }

    // Progress goes by meshes: a board's few operations hold tens of thousands of them.
    std::size_t meshCount = 0;
    for (const ExportOperation &operation : operations)
        for (const auto &entry : operation.toolpaths)
            meshCount += entry.second.size();
    std::size_t meshesDone = 0;
    std::string out = header + "\nG90 G21\n";
    GcodeWriter state;
    state.gridSize = project.gridSize;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        if (cancelled())
            return {ExportStatus::Cancelled, {}};
        const ExportOperation &operation = operations[i];
        const int number = static_cast<int>(i + 1);
        out += std::string(GcodeKeys::kToolpathStartLine) +
               std::string(GcodeKeys::kFieldToolpathNumber) + "=" + std::to_string(number) + "\n";
        if (options.job && meshCount == 0)
            options.job->progress(double(i) / double(operations.size()));
        const bool lastOperation = i + 1 == operations.size();
        for (const auto &[toolIndex, meshes] : operation.toolpaths) {
            std::optional<toolpath::PathGenParams> params;
            for (std::size_t k = 0; k < meshes.size(); ++k) {
                if (cancelled())
                    return {ExportStatus::Cancelled, {}};
                if (options.job)
                    options.job->progress(double(meshesDone++) / double(meshCount));
                const ExportToolpath &mesh = meshes[k];
                const ExportWriter writer = chooseWriter(operation.type, project.arcFitting, mesh);
                if (writer == ExportWriter::None)
                    continue;
                // The last mesh of each tool of the last operation ends at the safe height.
                const bool last = lastOperation && k + 1 == meshes.size();
                if (!params)
                    params = exportParams(operation, toolIndex, options.mode);
                out += writeMesh(state, writer, mesh, *params, last, i + 1);
            }
        }
    }
    if (!operations.empty() && operations.back().isLaser())
        out += "M05\nM322\n";
    out += "M05\nG28\nM02\n";
    out += thumbnail;
    result.text = std::move(out);
    return result;
}

std::string thumbnailBlock(const QByteArray &png)
{
    if (png.isEmpty())
        return {};
    const QByteArray text = png.toBase64();
    std::string out(GcodeKeys::kThumbnailBegin);
    out += '\n';
    for (int at = 0; at < text.size(); at += GcodeKeys::kThumbnailLineLength) {
        out += ';';
        out += text.mid(at, GcodeKeys::kThumbnailLineLength).toStdString();
        out += '\n';
    }
    out += GcodeKeys::kThumbnailEnd;
    out += '\n';
    return out;
}

} // namespace gcode
