/*
 * Turns connected moves into CSV text and back, and supplies the planar geometry used when paths
 * are joined. Writing builds the complete text in memory before the file is touched; reading loads
 * the text and then parses it row by row. Both directions depend on one fixed column order, so the
 * writer's loops and the reader's field indices must change together. The rapid flag has no
 * column: it is worked out again from the motion name on reading.
 */
#include "ConnectedPath.h"

#include <gcode/text/GcodeNumbers.h>
#include <platform/FileUtil.h>

#include <QString>

#include <cmath>
#include <stdexcept>

namespace fouraxis::middletool {

namespace {

constexpr const char *kCannotWritePath = "无法写入阶段4连接刀路";
constexpr const char *kCannotRead = "Cannot read connected middle path";
constexpr const char *kBadHeader = "Invalid connected middle path header";
constexpr const char *kBadRow = "Invalid connected middle path row";

} // namespace

bool isFeedMotion(const std::string &name)
{
    // A new feed name has to be added to this list, or rows that carry it are read back as rapid.
    // The plain short_retract and short_approach are absent, while their _feed forms are present.
    for (const char *feed :
         {motion::kCut, motion::kZigzagConnect, motion::kLayerConnect, motion::kDirectLayerConnect,
          motion::kShortTransfer, motion::kShortRetractFeed, motion::kShortApproachFeed})
        if (name == feed)
            return true;
    return false;
}

VisitEnds visitEnds(const MiddleConnectPath &path, bool reversed)
{
    // front and back need at least one segment, so an empty path must not be passed in.
    const MiddleConnectSegment &first = path.segments.front();
    const MiddleConnectSegment &last = path.segments.back();
    if (!reversed)
        return {first.start, first.direction, last.end, last.direction};
    // Reversing swaps the ends but does not negate the directions, which describe the tool and not
    // the travel. A path A to B to C, reversed, enters at C with the second segment's direction
    // and leaves at A with the first's.
    return {last.end, last.direction, first.start, first.direction};
}

Point3d normalizeXY(const Point3d &v)
{
    const double sq = v[0] * v[0] + v[1] * v[1];
    // The negated comparison also sends a NaN length to the fallback.
    if (!(sq > 1e-18))
        return {1, 0, 0};
    const double l = std::sqrt(sq);
    return {v[0] / l, v[1] / l, 0};
}

Point3d liftToCylinder(const Point3d &point, const Point3d &direction, double radius)
{
    const Point3d d = normalizeXY(direction);
    const double c = point[0] * d[0] + point[1] * d[1];
    // Solves |point + t d| = radius in x-y and takes the larger root. For point (3, 0), direction
    // (1, 0) and radius 5, c is 3, D is 9 + 25 - 9 = 25 and t is 2, giving (5, 0).
    const double D =
        std::max(0.0, c * c + radius * radius - (point[0] * point[0] + point[1] * point[1]));
    const double t = std::sqrt(D) - c;
    if (t >= 0)
        return {point[0] + t * d[0], point[1] + t * d[1], point[2]};
    const Point3d r = normalizeXY(point);
    return {r[0] * radius, r[1] * radius, point[2]};
}

double distance3(const Point3d &a, const Point3d &b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string connectedPathCsv(const std::vector<MiddleConnectedMove> &moves)
{
    std::string out(kConnectedPathHeader);
    out += '\n';
    out.reserve(out.size() + moves.size() * 120);
    // Numbers are made afresh from 0 in list order; the moves themselves carry none.
    std::uint64_t sequence = 0;
    for (const MiddleConnectedMove &m : moves) {
        out += std::to_string(sequence++);
        for (const std::int32_t id :
             {m.machiningRegionId, m.directionGroupId, m.sliceLayer, m.passId}) {
            out += ',';
            out += std::to_string(id);
        }
        out += ',';
        out += m.motion;
        for (const Point3d *p : {&m.start, &m.end, &m.direction})
            for (const double v : *p) {
                out += ',';
                out += gcode::fixedNumber(v, 6);
            }
        out += '\n';
    }
    return out;
}

void writeConnectedPathCsv(const std::vector<MiddleConnectedMove> &moves, const std::string &path)
{
    // A file cut short at a line boundary would read back as a shorter valid path: write it
    // whole or not at all.
    if (!writeFileWhole(QString::fromStdString(path),
                        QByteArray::fromStdString(connectedPathCsv(moves)), nullptr, kOwnerOnly))
        throw std::runtime_error(std::string(kCannotWritePath) + "：" + path);
}

std::vector<MiddleConnectedMove> parseConnectedPathCsv(const std::string &text)
{
    std::vector<MiddleConnectedMove> moves;
    forEachMiddleCsvRow(text, kConnectedPathHeader, kBadHeader,
                        [&moves](const std::vector<std::string> &f) {
                            // A row cut short would make a shorter path that still reads as
                            // valid: refuse it rather than skip it.
                            if (f.size() != 15)
                                throw std::runtime_error(kBadRow);
                            MiddleConnectedMove m;
                            m.machiningRegionId = csvInt32(f[1]);
                            m.directionGroupId = csvInt32(f[2]);
                            m.sliceLayer = csvInt32(f[3]);
                            m.passId = csvInt32(f[4]);
                            m.motion = f[5];
                            m.rapid = !isFeedMotion(m.motion);
                            for (std::size_t c = 0; c < 3; ++c) {
                                // Fields 6 to 8 hold the start, 9 to 11 the end and 12 to 14 the
                                // direction, so c = 1 reads y from 7, 10 and 13.
                                m.start[c] = csvDouble(f[6 + c]);
                                m.end[c] = csvDouble(f[9 + c]);
                                m.direction[c] = csvDouble(f[12 + c]);
                            }
                            moves.push_back(std::move(m));
                        });
    return moves;
}

std::vector<MiddleConnectedMove> readConnectedPathCsv(const std::string &path)
{
    return parseConnectedPathCsv(readMiddleCsvFile(path, kCannotRead));
}

} // namespace fouraxis::middletool
