#include "GcodeExport.h"

#include "../text/GcodeError.h"
#include "../header/GcodeHeaderWriter.h"
#include "../internal/GcodeKeys.h"
#include "../writer/GcodeWriter.h"
#include "../writer/internal/PointBlocks.h"

#include <platform/Job.h>
#include <project/PathType.h>
#include <toolpath/laser/LaserPathGenerator.h>

#include <geometry/mesh/ThreadPool.h>
#include <toolpath/fitting/OrderedWork.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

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

// A block written ahead holds meshes of at least detail::kBlockPoints toolpath points: a
// board's program is tens of thousands of small meshes.
using detail::kBlockPoints;
// The meshes before a block its helper writes first, to reach the state the writer most likely
// stands in there, and the most points they may hold beyond the one just before it, which is
// always written again unless it is as large as a block: a block after one is not written ahead.
constexpr std::size_t kLeadMeshes = 2;
constexpr std::size_t kLeadPoints = kBlockPoints / 4;

// One mesh of the program, in the order the program writes them.
struct MeshItem
{
    std::size_t operation = 0;
    const ExportToolpath *mesh = nullptr;
    ExportWriter writer = ExportWriter::None; // None: counted for progress, nothing written
    // The parameters of its operation's tool, or what making them threw: thrown where the
    // mesh is written, as the writer would have found it.
    std::shared_ptr<const PathGenParams> made;
    std::exception_ptr refused;
    bool last = false;
    std::size_t points = 0;

    const PathGenParams &params() const
    {
        if (refused)
            std::rethrow_exception(refused);
        return *made;
    }
};

std::vector<MeshItem> meshItems(const ExportProject &project,
                                const std::vector<ExportOperation> &operations, int mode)
{
    std::vector<MeshItem> items;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const ExportOperation &operation = operations[i];
        const bool lastOperation = i + 1 == operations.size();
        for (const auto &[toolIndex, meshes] : operation.toolpaths) {
            std::shared_ptr<const PathGenParams> made;
            std::exception_ptr refused;
            for (std::size_t k = 0; k < meshes.size(); ++k) {
                MeshItem item;
                item.operation = i;
                item.mesh = &meshes[k];
                item.writer = chooseWriter(operation.type, project.arcFitting, meshes[k]);
                if (item.writer != ExportWriter::None) {
                    if (!made && !refused) {
                        try {
                            made = std::make_shared<const PathGenParams>(
                                exportParams(operation, toolIndex, mode));
                        } catch (...) {
                            refused = std::current_exception();
                        }
                    }
                    item.made = made;
                    item.refused = refused;
                    // The last mesh of each tool of the last operation ends at the safe height.
                    item.last = lastOperation && k + 1 == meshes.size();
                    item.points = meshes[k].path ? meshes[k].path->positions.size() : 0;
                    if (item.writer == ExportWriter::LaserRaster && meshes[k].image)
                        item.points = std::size_t(std::max(0, meshes[k].image->width)) *
                                      std::size_t(std::max(0, meshes[k].image->height));
                }
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

std::size_t textEstimate(const std::vector<MeshItem> &items)
{
    // About a dozen characters a point, held to a gigabyte; a guess, only to spare the copies of
    // growing. Only the writers of a line a point count: a raster writes a line a run of pixels
    // and the arc writers one a fitted arc, so their points would reserve what is never written.
    std::size_t points = 0;
    for (const MeshItem &item : items)
        if (item.writer != ExportWriter::LaserRaster && item.writer != ExportWriter::FullPathArcs &&
            item.writer != ExportWriter::FullPath)
            points += item.points;
    return std::min<std::size_t>(points, std::size_t(1) << 26) * 12;
}

// Meshes [begin, end) of the program, written ahead unless alone: one mesh as large as a block
// is written in its turn, where the arc writers fit it on helper threads of their own.
struct MeshBlock
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool alone = false;
};

std::vector<MeshBlock> meshBlocks(const std::vector<MeshItem> &items, std::size_t blockPoints)
{
    std::vector<MeshBlock> blocks;
    std::size_t points = 0;
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j].points >= blockPoints) {
            blocks.push_back({j, j + 1, true});
            points = 0;
            continue;
        }
        if (blocks.empty() || blocks.back().alone || points >= blockPoints) {
            blocks.push_back({j, j, false});
            points = 0;
        }
        blocks.back().end = j + 1;
        points += items[j].points;
    }
    return blocks;
}

// A block as a helper wrote it: the state it began in, its text and where each mesh's ends.
struct BlockText
{
    std::size_t block = 0;
    bool written = false;
    GcodeWriter start;
    GcodeWriter end;
    std::string text;
    std::vector<std::size_t> ends;
};

void writeOperationStart(std::string &out, std::size_t operation)
{
    out += std::string(GcodeKeys::kToolpathStartLine) +
           std::string(GcodeKeys::kFieldToolpathNumber) + "=" + std::to_string(operation + 1) +
           "\n";
}

// Block b written from the first block's state for the first, else from the state the last
// meshes before it leave when written from that state. Not written when the export runs on one
// thread, the block or the mesh before it is written alone, or a mesh throws: its turn writes it
// (and finds the error).
BlockText writeAhead(const std::vector<MeshItem> &items, const std::vector<MeshBlock> &blocks,
                     std::size_t b, std::size_t blockPoints, const GcodeWriter &first,
                     bool helpers, const std::atomic<bool> &abandoned)
{
    BlockText made;
    made.block = b;
    const MeshBlock &block = blocks[b];
    if (!helpers || block.alone || abandoned)
        return made;
    try {
        GcodeWriter w = first;
        std::size_t lead = block.begin;
        std::size_t points = 0;
        for (std::size_t found = 0; lead > 0 && found < kLeadMeshes; --lead) {
            points += items[lead - 1].points;
            // The last mesh that writes is replayed whatever its size: a block guessed from the
            // program's opening state would never be taken.
            if (points > kLeadPoints && found > 0)
                break;
            // One as large as a block is written alone, its arcs fitted on threads of its own:
            // a helper writing it again alone would hold up the turn of this block.
            if (items[lead - 1].points >= blockPoints)
                return made;
            if (items[lead - 1].writer != ExportWriter::None)
                ++found;
        }
        for (std::size_t j = lead; j < block.begin; ++j)
            if (items[j].writer != ExportWriter::None)
                writeMesh(w, items[j].writer, *items[j].mesh, items[j].params(), items[j].last,
                          items[j].operation + 1);
        made.start = w;
        made.ends.reserve(block.end - block.begin);
        for (std::size_t j = block.begin; j < block.end; ++j) {
            if (abandoned)
                return made;
            const MeshItem &item = items[j];
            if (item.writer != ExportWriter::None)
                made.text += writeMesh(w, item.writer, *item.mesh, item.params(), item.last,
                                       item.operation + 1);
            made.ends.push_back(made.text.size());
        }
        made.end = w;
        made.written = true;
    } catch (...) {
        made.written = false;
    }
    return made;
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

ExportResult cancelledResult()
{
    ExportResult r;
    r.status = ExportStatus::Cancelled;
    return r;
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
    const auto askStop = [&] {
        if (options.job)
            options.job->throwIfCancelled();
    };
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
    const std::vector<MeshItem> items = meshItems(project, operations, options.mode);
    const std::size_t meshCount = items.size();
    GcodeWriter state;
    state.gridSize = project.gridSize;
    state.job = options.job;
    // A large mesh written in its turn fits and walks on as many threads as the blocks.
    state.fitThreads = options.threads;
    std::string out = header + "\nG90 G21\n";
    out.reserve(out.size() + textEstimate(items));

    // The blocks are written ahead on the shared workers from the state the writer most likely
    // stands in at their start; here, in order, each is taken only where that state is the
    // writer's own, bit for bit, and written again otherwise.
    const std::size_t blockPoints = options.blockPoints ? options.blockPoints : kBlockPoints;
    const std::vector<MeshBlock> blocks = meshBlocks(items, blockPoints);
    const unsigned threads = blocks.size() < 2 ? 1u
                             : options.threads ? options.threads
                                               : geometry::ThreadPool::sharedWorkers();
    std::size_t operationsStarted = 0;
    std::size_t meshesDone = 0;
    const auto takeBlock = [&](BlockText &made) {
        const MeshBlock &block = blocks[made.block];
        // The helpers fit on no threads of their own (the text is the same for any number) and
        // ask no job.
        GcodeWriter start = state;
        start.fitThreads = 1;
        start.job = nullptr;
        const bool taken = made.written && made.start.sameAs(start);
        if (taken)
            ++result.blocksTaken;
        else if (threads > 1 && !block.alone)
            ++result.blocksRewritten;
        std::size_t from = 0;
        for (std::size_t j = block.begin; j < block.end; ++j) {
            const MeshItem &item = items[j];
            while (operationsStarted <= item.operation) {
                askStop();
                writeOperationStart(out, operationsStarted);
                ++operationsStarted;
            }
            askStop();
            if (options.job)
                options.job->progress(double(meshesDone++) / double(meshCount));
            if (item.writer == ExportWriter::None)
                continue;
            if (taken) {
                const std::size_t to = made.ends[j - block.begin];
                out.append(made.text, from, to - from);
                from = to;
            } else {
                out += writeMesh(state, item.writer, *item.mesh, item.params(), item.last,
                                 item.operation + 1);
            }
        }
        if (taken) {
            const unsigned fitThreads = state.fitThreads;
            state = made.end;
            state.fitThreads = fitThreads;
            state.job = options.job;
        }
    };
    try {
        // A stop or an error drops the blocks in flight (they read ahead.dropped()).
        toolpath::OrderedWork<BlockText> ahead(threads, std::size_t(threads) * 2, takeBlock);
        GcodeWriter first = state;
        first.fitThreads = 1;
        first.job = nullptr;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            ahead.add([&, b, first] {
                return writeAhead(items, blocks, b, blockPoints, first, threads > 1,
                                  ahead.dropped());
            });
        }
        ahead.finish();
    } catch (const JobCancelled &) {
        return cancelledResult();
    }
    // Operations after the last mesh.
    for (; operationsStarted < operations.size(); ++operationsStarted) {
        if (options.job && options.job->cancelled())
            return cancelledResult();
        writeOperationStart(out, operationsStarted);
        if (options.job && meshCount == 0)
            options.job->progress(double(operationsStarted) / double(operations.size()));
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
