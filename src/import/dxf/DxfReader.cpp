#include "internal/DxfReader.h"

#include "internal/Arc.h"
#include "internal/Circle.h"
#include "internal/LineList.h"
#include "internal/DxfLog.h"
#include "internal/DxfJoin.h"
#include "internal/DxfPrecheck.h"
#include "internal/DxfTextFont.h"

#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Arc.h>
#include <dime/entities/Block.h>
#include <dime/entities/Circle.h>
#include <dime/entities/Ellipse.h>
#include <dime/entities/Insert.h>
#include <dime/entities/LWPolyline.h>
#include <dime/entities/Line.h>
#include <dime/entities/Polyline.h>
#include <dime/entities/Solid.h>
#include <dime/entities/Spline.h>
#include <dime/entities/Text.h>
#include <dime/entities/Vertex.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>

#include <QFile>
#include <QString>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>

namespace dxfwrap {

namespace {

// Entities converted between two progress calls.
constexpr int kEntitiesPerProgress = 256;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

glm::dvec3 toDvec(const dimeVec3f &v)
{
    return glm::dvec3(v.x, v.y, v.z);
}

bool isFiniteValue(double v)
{
    return std::isfinite(v);
}

bool finitePoint(const glm::dvec3 &v)
{
    return isFiniteValue(v.x) && isFiniteValue(v.y) && isFiniteValue(v.z);
}

bool finite2(const glm::vec2 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

std::string layerOf(const dimeEntity *e)
{
    const char *name = e->getLayerName();
    return name ? std::string(name) : std::string();
}

// Every point of a converted object is finite, or the object is dropped:
// NaN and infinity would reach the meshes' integer segment counts.
bool isFinite(const Geometry2D &g)
{
    switch (g.type) {
    case Geometry2D::TypeLineList:
        for (const glm::vec2 &p : static_cast<const LineList &>(g).points) {
            if (!finite2(p))
                return false;
        }
        return true;
    case Geometry2D::TypeArc: {
        const auto &a = static_cast<const Arc &>(g);
        for (const glm::vec2 &p : a.points) {
            if (!finite2(p))
                return false;
        }
        return finite2(a.center) && std::isfinite(a.radius);
    }
    case Geometry2D::TypeCircle: {
        const auto &c = static_cast<const Circle &>(g);
        return finite2(c.center) && std::isfinite(c.radius);
    }
    default:
        return true;
    }
}

std::size_t pointCountOf(const Geometry2D &g)
{
    switch (g.type) {
    case Geometry2D::TypeLineList:
        return static_cast<const LineList &>(g).points.size();
    case Geometry2D::TypeArc:
        return static_cast<const Arc &>(g).points.size();
    default:
        return 1;
    }
}

// Kinds the reader converts somewhere: the rest are named as not drawn.
bool isReadKind(int typeId)
{
    switch (typeId) {
    case dimeBase::dimeLineType:
    case dimeBase::dimeArcType:
    case dimeBase::dimeCircleType:
    case dimeBase::dimeEllipseType:
    case dimeBase::dimePolylineType:
    case dimeBase::dimeLWPolylineType:
    case dimeBase::dimeSplineType:
    case dimeBase::dimeSolidType:
    case dimeBase::dimeInsertType:
        return true;
    default:
        return false;
    }
}

// The DXF name of an entity the reader leaves out, or empty when leaving it
// out loses nothing drawn or is reported elsewhere.
std::string notDrawnName(const dimeEntity *e)
{
    if (isReadKind(e->typeId()))
        return {};
    const char *name = e->getEntityName();
    std::string kind = name ? name : "";
    // Viewports frame paper space and draw nothing of their own; names
    // ending in '_' are entities the precheck disabled, already counted.
    if (kind.empty() || kind == "VIEWPORT" || kind.back() == '_')
        return {};
    return kind;
}

} // namespace

bool isDefaultExtrusion(const glm::dvec3 &e)
{
    return std::fabs(e.x) < 1e-6 && std::fabs(e.y) < 1e-6 && std::fabs(e.z - 1.0) < 1e-6;
}

OcsAxes ocsAxes(const glm::dvec3 &extrusion)
{
    OcsAxes axes;
    const double length = glm::length(extrusion);
    axes.n = length > 0.0 ? extrusion / length : glm::dvec3(0.0);
    const glm::dvec3 &n = axes.n;
    if (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
        axes.ax = glm::cross(glm::dvec3(0.0, 1.0, 0.0), n);
    else
        axes.ax = glm::cross(glm::dvec3(0.0, 0.0, 1.0), n);
    axes.ay = glm::cross(n, axes.ax);
    const double lx = glm::length(axes.ax);
    const double ly = glm::length(axes.ay);
    if (lx > 0.0)
        axes.ax /= lx;
    if (ly > 0.0)
        axes.ay /= ly;
    return axes;
}

DxfReader::DxfReader(const std::wstring &path, Progress progress)
    : onProgress(std::move(progress))
{
    const QString name = QString::fromStdWString(path);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDxf) << "cannot open" << name << file.errorString();
        return;
    }
    if (file.size() > kMaxDxfFileBytes) {
        report.tooLarge = true;
        qCWarning(lcDxf) << "refused" << name << "of" << file.size() << "bytes";
        return;
    }
    const QByteArray bytes = file.readAll();
    readBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    logReport(name.toStdString());
}

DxfReader::DxfReader(const char *data, std::size_t size)
{
    readBytes(data, size);
}

DxfReader::~DxfReader() = default;

void DxfReader::readBytes(const char *data, std::size_t size)
{
    if (!data || size == 0)
        return;
    if (static_cast<unsigned long long>(size) > static_cast<unsigned long long>(kMaxDxfFileBytes)) {
        report.tooLarge = true;
        return;
    }
    // dime trusts the array counts of a drawing; entities whose counts lie
    // are renamed away first. Binary drawings cannot be checked that way.
    DxfPrecheck checked = precheckDxf(data, size);
    if (checked.binary) {
        report.binary = true;
        return;
    }
    if (checked.unreadable)
        return;
    report.refused += checked.disabled;
    // dime reads from a stream; the bytes were bounded above.
    FILE *stream = fmemopen(checked.bytes.data(), checked.bytes.size(), "rb");
    if (!stream)
        return;
    {
        dimeInput input;
        // dime frees what its memory handler gave out with the model; without
        // one it leaks the vertex arrays of every LWPOLYLINE.
        dimeModel model(true);
        if (onProgress)
            input.setCallback(&DxfReader::dimeProgress, this);
        if (input.setFileHandle(stream) && model.read(&input) && keepGoing(1.0)) {
            report.read = true;
            readModel(model);
        }
    }
    std::fclose(stream);
    if (report.stopped || report.tooManyPlacements) {
        geometries.clear();
        blocks.clear();
        report.read = report.tooManyPlacements;
        return;
    }
    joinPass();
}

bool DxfReader::keepGoing(double fraction)
{
    if (report.stopped)
        return false;
    if (onProgress && !onProgress(fraction))
        report.stopped = true;
    return !report.stopped;
}

int DxfReader::dimeProgress(float fraction, void *reader)
{
    // dime gives up reading when the callback answers 0.
    return static_cast<DxfReader *>(reader)->keepGoing(static_cast<double>(fraction)) ? 1 : 0;
}

void DxfReader::addToBlock(BlockItem item)
{
    blocks[currentBlock].push_back(std::move(item));
}

bool DxfReader::budgetLeft(std::size_t points) const
{
    return objectCount < kMaxDxfObjects &&
           pointCount + static_cast<long long>(points) <= kMaxDxfPoints;
}

void DxfReader::output(std::unique_ptr<Geometry2D> g, bool inBlock)
{
    if (!g)
        return;
    if (!isFinite(*g)) {
        refuse();
        return;
    }
    const std::size_t points = pointCountOf(*g);
    if (!budgetLeft(points)) {
        report.limitReached = true;
        return;
    }
    pointCount += static_cast<long long>(points);
    ++objectCount;
    if (!inBlock) {
        geometries.push_back(std::move(g));
        return;
    }
    switch (g->type) {
    case Geometry2D::TypeLineList:
        addToBlock(std::unique_ptr<LineList>(static_cast<LineList *>(g.release())));
        break;
    case Geometry2D::TypeArc:
        addToBlock(std::unique_ptr<Arc>(static_cast<Arc *>(g.release())));
        break;
    case Geometry2D::TypeCircle:
        addToBlock(std::unique_ptr<Circle>(static_cast<Circle *>(g.release())));
        break;
    default:
        break;
    }
}

void DxfReader::readModel(dimeModel &model)
{
    for (int s = 0; s < model.getNumSections(); ++s) {
        dimeSection *section = model.getSection(s);
        if (!section)
            continue;
        if (section->typeId() == dimeBase::dimeBlocksSectionType) {
            auto *blocksSection = static_cast<dimeBlocksSection *>(section);
            for (int b = 0; b < blocksSection->getNumBlocks(); ++b) {
                dimeBlock *block = blocksSection->getBlock(b);
                if (!block)
                    continue;
                currentBlock = block->getName() ? block->getName() : "";
                for (int i = 0; i < block->getNumEntities(); ++i) {
                    if (i % kEntitiesPerProgress == 0 && !keepGoing(1.0))
                        return;
                    const dimeEntity *entity = block->getEntity(i);
                    if (!entity)
                        continue;
                    dispatch(entity, true);
                    // TEXT is outlined in the drawing itself, not in blocks.
                    const std::string skipped = entity->typeId() == dimeBase::dimeTextType
                                                    ? std::string("TEXT")
                                                    : notDrawnName(entity);
                    if (!skipped.empty())
                        ++blockNotDrawn[currentBlock][skipped];
                    if (entity->typeId() == dimeBase::dimeInsertType)
                        readInsert(static_cast<const dimeInsert *>(entity), true);
                }
            }
        } else if (section->typeId() == dimeBase::dimeEntitiesSectionType) {
            auto *entities = static_cast<dimeEntitiesSection *>(section);
            for (int i = 0; i < entities->getNumEntities(); ++i) {
                if (i % kEntitiesPerProgress == 0 && !keepGoing(1.0))
                    return;
                const dimeEntity *entity = entities->getEntity(i);
                if (!entity)
                    continue;
                if (entity->typeId() == dimeBase::dimeTextType)
                    readText(static_cast<const dimeText *>(entity));
                dispatch(entity, false);
                if (entity->typeId() != dimeBase::dimeTextType) {
                    const std::string skipped = notDrawnName(entity);
                    if (!skipped.empty())
                        ++report.notDrawn[skipped];
                }
                if (entity->typeId() == dimeBase::dimeInsertType)
                    readInsert(static_cast<const dimeInsert *>(entity), false);
                if (report.tooManyPlacements)
                    return;
            }
        }
    }
}

void DxfReader::dispatch(const dimeEntity *entity, bool inBlock)
{
    switch (entity->typeId()) {
    case dimeBase::dimeLineType:
        readLine(static_cast<const dimeLine *>(entity), inBlock);
        break;
    case dimeBase::dimeArcType:
        readArc(static_cast<const dimeArc *>(entity), inBlock);
        break;
    case dimeBase::dimeCircleType:
        readCircle(static_cast<const dimeCircle *>(entity), inBlock);
        break;
    case dimeBase::dimeEllipseType:
        readEllipse(static_cast<const dimeEllipse *>(entity), inBlock);
        break;
    case dimeBase::dimePolylineType:
        readPolyline(static_cast<const dimePolyline *>(entity), inBlock);
        break;
    case dimeBase::dimeLWPolylineType:
        readLwPolyline(static_cast<const dimeLWPolyline *>(entity), inBlock);
        break;
    case dimeBase::dimeSplineType:
        readSpline(static_cast<const dimeSpline *>(entity), inBlock);
        break;
    case dimeBase::dimeSolidType:
        readSolid(static_cast<const dimeSolid *>(entity), inBlock);
        break;
    default:
        break;
    }
}

void DxfReader::readLine(const dimeLine *e, bool inBlock)
{
    const dimeVec3f &a = e->getCoords(0);
    const dimeVec3f &b = e->getCoords(1);
    output(std::make_unique<LineList>(
               std::vector<glm::vec2>{glm::vec2(static_cast<float>(a.x), static_cast<float>(a.y)),
                                      glm::vec2(static_cast<float>(b.x), static_cast<float>(b.y))},
               layerOf(e)),
           inBlock);
}

void DxfReader::readArc(const dimeArc *e, bool inBlock)
{
    const double radius = e->getRadius();
    if (!(radius > 0.0))
        return;
    dimeVec3f c;
    e->getCenter(c);
    glm::dvec3 centre = toDvec(c);
    const glm::dvec3 extrusion = toDvec(e->getExtrusionDir());
    const double startDeg = e->getStartAngle();
    const double endDeg = e->getEndAngle();
    if (!isFiniteValue(radius) || !isFiniteValue(startDeg) || !isFiniteValue(endDeg) ||
        !finitePoint(centre) || !finitePoint(extrusion)) {
        refuse();
        return;
    }
    // Double throughout: in single precision an arc from 10 to 9.99999
    // degrees has equal ends and no sweep instead of nearly a full turn.
    double a0 = startDeg * kPi / 180.0;
    double a1 = endDeg * kPi / 180.0;
    glm::dvec3 s(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0), centre.z);
    glm::dvec3 en(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1), centre.z);
    if (!isDefaultExtrusion(extrusion)) {
        const OcsAxes axes = ocsAxes(extrusion);
        centre = axes.map(centre);
        s = axes.map(s);
        en = axes.map(en);
    }
    if (extrusion.z < 0.0) {
        std::swap(s, en);
        const double start = kPi - a1;
        const double end = kPi - a0;
        a0 = start;
        a1 = end;
    }
    const Circle part(glm::vec2(centre.x, centre.y), static_cast<float>(radius), extrusion.z > 0.0,
                      layerOf(e));
    double end = a1;
    if (a0 > a1)
        end = a1 + kTwoPi;
    output(std::make_unique<Arc>(part, glm::vec2(s.x, s.y), glm::vec2(en.x, en.y), a0, end,
                                 layerOf(e)),
           inBlock);
}

void DxfReader::readCircle(const dimeCircle *e, bool inBlock)
{
    glm::dvec3 centre = toDvec(e->getCenter());
    const glm::dvec3 extrusion = toDvec(e->getExtrusionDir());
    if (!isDefaultExtrusion(extrusion))
        centre = ocsAxes(extrusion).map(centre);
    output(std::make_unique<Circle>(glm::vec2(centre.x, centre.y),
                                    static_cast<float>(e->getRadius()), layerOf(e)),
           inBlock);
}

void DxfReader::readEllipse(const dimeEllipse *e, bool inBlock)
{
    double s = e->getStartParam();
    double en = e->getEndParam();
    const glm::dvec3 centre = toDvec(e->getCenter());
    const glm::dvec3 major = toDvec(e->getMajorAxisEndpoint());
    const double ratio = e->getMinorMajorRatio();
    const glm::dvec3 extrusion = toDvec(e->getExtrusionDir());
    // Non-finite parameters would never end the sampling loop below.
    if (!isFiniteValue(s) || !isFiniteValue(en) || !isFiniteValue(ratio) || !finitePoint(centre) ||
        !finitePoint(major) || !isFiniteValue(extrusion.z)) {
        refuse();
        return;
    }
    if (extrusion.z < 0.0) {
        const double start = kTwoPi - en;
        en = kTwoPi - s;
        s = start;
    }
    if (en < s)
        en += kTwoPi;
    // More than one turn only traces the same ellipse again, and parameters
    // far from zero lose their fraction of a turn.
    if (en - s > kTwoPi)
        en = s + kTwoPi;
    if (std::fabs(s) > 1e6) {
        const double sweep = en - s;
        s = std::fmod(s, kTwoPi);
        en = s + sweep;
    }
    const double a = std::hypot(major.x, major.y);
    const double phi = std::atan2(major.y, major.x);
    const double b = a * ratio;
    const auto sf = static_cast<double>(static_cast<float>(s));
    const auto ef = static_cast<double>(static_cast<float>(en));
    // The ellipse is its circle of the larger half axis squeezed along the other, which moves
    // no two points farther apart: chords even in the parameter that keep to that circle
    // within the chord tolerance keep to the ellipse, as the drawing's circles and arcs do.
    const long long chords =
        std::max(1LL, arcSegmentCount(std::max(std::fabs(a), std::fabs(b)), ef - sf));
    if (!budgetLeft(static_cast<std::size_t>(chords) + 1)) {
        report.limitReached = true;
        return;
    }
    auto at = [&](double theta) {
        return glm::vec2(
            centre.x + a * std::cos(theta) * std::cos(phi) - b * std::sin(theta) * std::sin(phi),
            centre.y + a * std::cos(theta) * std::sin(phi) + b * std::sin(theta) * std::cos(phi));
    };
    std::vector<glm::vec2> points;
    points.reserve(static_cast<std::size_t>(chords) + 1);
    for (long long i = 0; i < chords; ++i)
        points.push_back(at(sf + (ef - sf) * static_cast<double>(i) / static_cast<double>(chords)));
    points.push_back(at(ef));
    output(std::make_unique<LineList>(points, layerOf(e)), inBlock);
}

void DxfReader::readPolyline(const dimePolyline *e, bool inBlock)
{
    if (e->getFlags() & 8)
        return;
    const glm::dvec3 extrusion = toDvec(e->getExtrusionDir());
    const bool map = !isDefaultExtrusion(extrusion);
    const OcsAxes axes = ocsAxes(extrusion);
    auto *polyline = const_cast<dimePolyline *>(e);
    std::vector<glm::vec2> points;
    const int count = polyline->getNumCoordVertices();
    if (!budgetLeft(static_cast<std::size_t>(std::max(count, 0)))) {
        report.limitReached = true;
        return;
    }
    points.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
    for (int i = 0; i < count; ++i) {
        const dimeVertex *v = polyline->getCoordVertex(i);
        if (!v)
            continue;
        glm::dvec3 p = toDvec(v->getCoords());
        p.z = 0.0;
        if (map)
            p = axes.map(p);
        points.emplace_back(p.x, p.y);
    }
    if ((e->getFlags() & 1) && !points.empty() && points.back() != points.front())
        points.push_back(points.front());
    if (!points.empty())
        output(std::make_unique<LineList>(points, layerOf(e)), inBlock);
}

void DxfReader::readSolid(const dimeSolid *e, bool inBlock)
{
    const dimeVec3f &c1 = e->getVertex(0);
    const dimeVec3f &c2 = e->getVertex(1);
    const dimeVec3f &c3 = e->getVertex(2);
    const dimeVec3f &c4 = e->getVertex(3);
    const auto flat = [](const dimeVec3f &v) {
        return glm::vec2(static_cast<float>(v.x), static_cast<float>(v.y));
    };
    std::vector<glm::vec2> points;
    if (c3.x != c4.x || c3.y != c4.y || c3.z != c4.z)
        points = {flat(c1), flat(c2), flat(c4), flat(c3), flat(c1)};
    else
        points = {flat(c1), flat(c2), flat(c3), flat(c1)};
    output(std::make_unique<LineList>(points, layerOf(e)), inBlock);
}

void DxfReader::joinPass()
{
    report.joinLimited = !joinTouchingPieces(geometries, kMaxJoinAttempts);
}

void DxfReader::logReport(const std::string &source) const
{
    const QString name = QString::fromStdString(source);
    if (report.tooManyPlacements)
        qCWarning(lcDxf).noquote() << name << ": block insertions would place more than"
                                   << kMaxDxfObjects << "objects; the drawing was refused";
    else if (report.limitReached)
        qCWarning(lcDxf).noquote()
            << name << ": drawing too large, only the first" << objectCount << "objects were read";
    if (report.binary)
        qCWarning(lcDxf).noquote() << name << ": binary DXF drawings are not read";
    if (report.joinLimited)
        qCWarning(lcDxf).noquote() << name << ": too many pieces meet; some were not chained";
    if (report.refused > 0)
        qCWarning(lcDxf).noquote()
            << name << ":" << report.refused << "entities with invalid values were skipped";
    if (report.recursiveInserts > 0)
        qCWarning(lcDxf).noquote() << name << ":" << report.recursiveInserts
                                   << "block insertions nest in themselves or too deep; skipped";
    if (report.scaledInserts > 0)
        qCWarning(lcDxf).noquote() << name << ":" << report.scaledInserts
                                   << "block insertions are scaled; blocks are placed at their "
                                      "drawn size";
    if (report.textsWithoutFont > 0)
        qCWarning(lcDxf).noquote()
            << name << ":" << report.textsWithoutFont << "texts were skipped: no font was found";
    for (const auto &[kind, count] : report.notDrawn)
        qCWarning(lcDxf).noquote()
            << name << ":" << count << kind.c_str() << "entities are not drawn";
    if (report.weightedSplines > 0)
        qCWarning(lcDxf).noquote() << name << ":" << report.weightedSplines
                                   << "splines have weights; they are drawn without them";
}

} // namespace dxfwrap
