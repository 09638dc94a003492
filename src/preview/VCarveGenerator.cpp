#include "VCarveGenerator.h"

#include "ToolpathMesh.h"

#include <geometry/Box3.h>
#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/vcarve/ContourGroups.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QString>
#include <QThread>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcVCarve, "fenrik.preview.vcarve")

// Outline ends further apart than this (in x or y) leave the outline open: it is not carved.
constexpr float kClosureTolerance = 0.1f;
// How often the GUI thread serves its events while a group is carved.
constexpr int kServeMs = 20;
constexpr std::chrono::milliseconds kServeInterval(kServeMs);
// The engine takes outlines simplified this far (mm); the ends of each path stay. Little
// enough that the depth, the distance over tan(half angle), moves by less than 0.01 mm even at
// 60 degrees; OpenCASCADE's bisecting locus fails on outlines that fine, so its are coarser.
constexpr double kSimplifyEpsilon = 0.002;
constexpr double kOcctSimplifyEpsilon = 0.01;

const PathGenParams *lastVBit(const std::vector<PathGenParams> &params)
{
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->toolType == kVBitToolType)
            return &*it;
    return nullptr;
}

void appendSegment(Toolpath &path, const glm::vec3 &a, const glm::vec3 &b, MoveKind kind)
{
    const std::int32_t flag = kind == MoveKind::Cut ? 0 : 1;
    path.append(a, kind);
    path.append(b, kind);
    path.retractBefore.push_back(flag);
    path.retractBefore.push_back(flag);
}

} // namespace

VCarveEngine defaultVCarveEngine()
{
    VCarveEngine engine;
    engine.group = [](const Clip::PathsD &outlines) { return groupContours(outlines); };
    engine.carve = [](const Clip::PathsD &group, const VCarveLimits &limits,
                      const std::vector<PathGenParams> &records, const MedialAxisOptions &medial,
                      const ChainOrderOptions &chains) {
        return carveGroup(group, limits, records, medial, chains);
    };
    return engine;
}

VCarveGenerator::VCarveGenerator(Scene *scene) : m_scene(scene), m_engine(defaultVCarveEngine())
{
}

VCarveGenerator::~VCarveGenerator()
{
    reapWorkers();
}

void VCarveGenerator::setTargetMeshes(std::vector<Mesh *> meshes)
{
    m_targets = std::move(meshes);
}

void VCarveGenerator::setMeshIdMap(const MeshNameMap &map)
{
    if (&map != &m_meshIds)
        m_meshIds = map;
}

void VCarveGenerator::setParams(const std::vector<PathGenParams> &params)
{
    if (&params != &m_params)
        m_params = params;
}

void VCarveGenerator::setMedialAxisMethod(std::uint32_t method)
{
    m_medialMethod = method;
}

void VCarveGenerator::setEngine(VCarveEngine engine)
{
    m_engine = std::move(engine);
}

MeshNameMap VCarveGenerator::run(std::int32_t &result)
{
    m_lastError.clear();
    m_tipFit = TipFit::Everywhere;
    Sigs *hub = Sigs::instance();
    hub->calculationStopRequested = false;
    const auto endRun = qScopeGuard([hub] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            hub->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcVCarve) << "ending a V-carve run failed:" << e.what();
        }
    });
    try {
        const Clip::PathsD outlines = extractOutlines();
        if (outlines.empty()) {
            m_lastError = "no closed outline in the axis frame";
            result = kNoMachinableRegion;
        } else {
            result = buildPreviewMeshes(outlines);
        }
    } catch (const VCarveStopped &) {
        m_lastError = "stopped by the user";
        qCInfo(lcVCarve) << "V-carve stopped by the user";
        result = kGenerationStopped;
    } catch (const std::invalid_argument &e) {
        m_lastError = e.what();
        qCWarning(lcVCarve) << "V-carve refused its values:" << e.what();
        result = kInvalidRequest;
    } catch (const std::exception &e) {
        m_lastError = e.what();
        qCWarning(lcVCarve) << "V-carve failed:" << e.what();
        result = kGenerationFailed;
    }
    return m_meshIds;
}

Clip::PathsD VCarveGenerator::extractOutlines() const
{
    AxisNodeMesh *node = m_scene ? m_scene->currentAxisNode() : nullptr;
    if (!node)
        return {};
    const glm::mat4 frame = glm::inverse(node->worldMatrix);
    Clip::PathsD outlines;
    for (Mesh *mesh : m_targets) {
        if (!mesh || mesh->kind != MeshKind::Shape || !mesh->geometry)
            continue;
        const glm::mat4 toWork = frame * mesh->worldMatrix;
        Box3 bounds;
        const std::vector<glm::dvec2> points = lineMeshPoints(*mesh, &toWork, bounds);
        if (points.size() <= 2)
            continue;
        const glm::dvec2 gap = points.front() - points.back();
        if (std::fabs(static_cast<float>(gap.x)) > kClosureTolerance ||
            std::fabs(static_cast<float>(gap.y)) > kClosureTolerance)
            continue;
        const Clip::PathD path = Utility::polylineToPath(points);
        // Every path of the union stays: a self-touching outline splits into lobes and holes,
        // which the grouping nests again.
        Clip::ClipperD clipper(2);
        clipper.AddSubject({path});
        Clip::PathsD united;
        clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united);
        for (Clip::PathD &p : united)
            outlines.push_back(std::move(p));
    }
    return outlines;
}

std::int32_t VCarveGenerator::buildPreviewMeshes(const Clip::PathsD &outlines)
{
    if (!lastVBit(m_params)) {
        m_lastError = "no V-bit among the tools";
        return kNoMachinableRegion;
    }
    AxisNodeMesh *node = m_scene ? m_scene->currentAxisNode() : nullptr;
    if (!node) {
        m_lastError = "no current axis node";
        return kNoMachinableRegion;
    }
    const std::vector<VCarveLayer> layers = generatePasses(outlines);

    std::map<std::uint32_t, std::vector<VCarvePolyline>> byTool;
    for (const VCarveLayer &layer : layers)
        for (const VCarvePolyline &polyline : layer.polylines)
            byTool[polyline.toolIndex].push_back(polyline);

    // Everything is built before anything is placed: a stopped or failed run leaves no half
    // preview behind.
    double total = 0.0;
    std::vector<std::pair<std::int32_t, std::unique_ptr<Mesh>>> meshes;
    for (const auto &[tool, polylines] : byTool) {
        checkStop();
        if (tool >= m_params.size())
            throw std::out_of_range("V-carve polyline names tool " + std::to_string(tool) +
                                    " of " + std::to_string(m_params.size()));
        total += estimateTime(polylines, m_params[tool]);
        Toolpath path = previewPath(polylines);
        if (path.empty())
            continue;
        meshes.emplace_back(static_cast<std::int32_t>(tool),
                            preview::makeToolpathMesh(std::make_shared<Toolpath>(std::move(path))));
    }
    checkStop();
    for (auto &[tool, mesh] : meshes) {
        const std::string id = mesh->id;
        if (!m_scene->attachToAxisNode(mesh.get()))
            node->add(mesh.get());
        mesh.release();
        m_meshIds[tool].push_back(id);
    }
    m_totalTime = total;
    return kGenerationDone;
}

std::vector<VCarveLayer> VCarveGenerator::generatePasses(const Clip::PathsD &outlines)
{
    const Clip::PathsD simplified = simplifiedOutlines(outlines, m_medialMethod);
    if (simplified.empty())
        return {};
    MedialAxisOptions medial = vcarveMedialAxisOptions();
    medial.medial_axis_method = m_medialMethod;
    const ChainOrderOptions chains = vcarveChainOrderOptions();
    const PathGenParams *vbit = lastVBit(m_params);
    if (!vbit)
        throw std::invalid_argument("V-carve needs a V-bit among its tools");
    const VCarveLimits limits = vcarveLimits(*vbit);

    const std::vector<Clip::PathsD> groups = m_engine.group(simplified);

    Sigs *hub = Sigs::instance();
    hub->progressStarted(QStringLiteral("1/1"), static_cast<std::int32_t>(groups.size()) + 4);
    std::int32_t progressStep = 1;
    hub->progressStep(progressStep);
    hub->progressVisible(true);

    std::map<std::int64_t, std::vector<VCarveLayer>> byIndex;
    std::size_t tipless = 0;
    for (const Clip::PathsD &group : groups) {
        checkStop();
        const TipFit fit = toolpath::tipFit(group, limits.radius_offset);
        tipless += fit == TipFit::Nowhere ? 1 : 0;
        if (fit != TipFit::Everywhere)
            m_tipFit = TipFit::NotEverywhere;
        for (VCarveLayer &layer : carveWhileServing(group, limits, medial, chains))
            byIndex[layer.index].push_back(std::move(layer));
        hub->progressStep(++progressStep);
    }
    if (!groups.empty() && tipless == groups.size())
        m_tipFit = TipFit::Nowhere;
    checkStop();
    std::vector<VCarveLayer> ordered;
    for (auto &entry : byIndex)
        for (VCarveLayer &layer : entry.second)
            ordered.push_back(std::move(layer));
    return ordered;
}

Clip::PathsD VCarveGenerator::simplifiedOutlines(const Clip::PathsD &outlines,
                                                 std::uint32_t medialMethod)
{
    return Clip::SimplifyPaths(outlines,
                               medialMethod == 1 ? kOcctSimplifyEpsilon : kSimplifyEpsilon, false);
}

double VCarveGenerator::estimateTime(const std::vector<VCarvePolyline> &polylines,
                                     const PathGenParams &record)
{
    if (polylines.empty())
        return 0.0;
    // Distances in single precision, like the points they come from.
    const float safeZ = record.safeZ;
    const float startZ = record.startZ;
    const float step = record.stepDown;
    double rapid = 0.0;
    double feed = 0.0;
    double plunge = 0.0;
    const VCarvePolyline *previous = nullptr;
    for (const VCarvePolyline &polyline : polylines) {
        if (polyline.points.empty())
            continue;
        const glm::vec3 &first = polyline.points.front();
        if (!previous) {
            rapid += std::fabs(startZ - safeZ);
            if (record.enableStartPosition) {
                rapid += glm::length(glm::vec2(first.x - record.startX, first.y - record.startY));
                plunge += std::fabs(first.z - startZ);
            } else {
                feed += std::fabs(first.z - startZ);
            }
        } else {
            const glm::vec3 &last = previous->points.back();
            rapid += glm::length(glm::vec2(first.x - last.x, first.y - last.y)) +
                     std::fabs(startZ - first.z) + std::fabs(first.z + 2.0f * step - startZ);
            feed += 2.0f * step;
        }
        for (std::size_t i = 1; i < polyline.points.size(); ++i)
            feed += glm::length(polyline.points[i] - polyline.points[i - 1]);
        previous = &polyline;
    }
    return rapid / record.maxFeedRate * 60.0 + feed / record.feedRate * 60.0 +
           plunge / record.plungeFeedRate * 60.0;
}

Toolpath VCarveGenerator::previewPath(const std::vector<VCarvePolyline> &polylines)
{
    Toolpath path;
    bool drawn = false;
    glm::vec3 end(0.0f);
    for (const VCarvePolyline &polyline : polylines) {
        const std::vector<glm::vec3> &p = polyline.points;
        if (p.size() < 2)
            continue;
        if (drawn && p.front() != end)
            appendSegment(path, end, p.front(), MoveKind::Rapid);
        for (std::size_t i = 1; i < p.size(); ++i)
            appendSegment(path, p[i - 1], p[i], MoveKind::Cut);
        if (polyline.closed && p.back() != p.front())
            appendSegment(path, p.back(), p.front(), MoveKind::Cut);
        end = polyline.closed ? p.front() : p.back();
        drawn = true;
    }
    return path;
}

std::vector<VCarveLayer> VCarveGenerator::carveWhileServing(const Clip::PathsD &group,
                                                            const VCarveLimits &limits,
                                                            const MedialAxisOptions &medial,
                                                            const ChainOrderOptions &chains)
{
    reapWorkers();
    // The worker owns copies of everything it reads, so a stopped run may leave it behind.
    auto task = std::make_shared<std::packaged_task<std::vector<VCarveLayer>()>>(
        [carve = m_engine.carve, group, limits, params = m_params, medial, chains] {
            return carve(group, limits, params, medial, chains);
        });
    std::future<std::vector<VCarveLayer>> result = task->get_future();
    std::thread worker([task] { (*task)(); });
    // The window keeps serving while a large group is carved, so Stop is seen inside it.
    while (result.wait_for(kServeInterval) != std::future_status::ready) {
        if (QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, kServeMs);
        if (Sigs::instance()->calculationStopRequested) {
            m_abandoned.push_back(std::move(worker));
            throw VCarveStopped{};
        }
    }
    worker.join();
    return result.get();
}

void VCarveGenerator::reapWorkers()
{
    for (std::thread &worker : m_abandoned)
        worker.join();
    m_abandoned.clear();
}

void VCarveGenerator::checkStop() const
{
    if (Sigs::instance()->calculationStopRequested)
        throw VCarveStopped{};
}

} // namespace toolpath
