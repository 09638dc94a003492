#include "DrawnOutlines.h"

#include <import/dxf/DxfImport.h>
#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <QString>

#include <cmath>

namespace pipelinetest {

const char *const kDrawings[8] = {"/usr/share/librecad/library/misc/t-part.dxf",
                                  "/usr/share/librecad/library/misc/a3.dxf",
                                  "/usr/share/librecad/library/sheets/A4V.dxf",
                                  "/usr/share/librecad/library/block/block10.dxf",
                                  "/usr/share/librecad/library/block/block21.dxf",
                                  "/usr/share/librecad/library/kinetics/kin124.dxf",
                                  "/usr/share/librecad/library/algoritm/alg1.dxf",
                                  "/usr/share/librecad/library/algoritm/alg22.dxf"};

double ringArea(const Ring &ring)
{
    double twice = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        twice += ring[i - 1].x * ring[i].y - ring[i].x * ring[i - 1].y;
    return std::abs(twice) / 2;
}

void collectOutlines(const std::vector<ImportedNode> &nodes, std::vector<Ring> &out)
{
    const double pi = std::acos(-1.0);
    for (const ImportedNode &node : nodes) {
        if (node.kind == ImportedNode::Kind::Polyline && !node.polylines.empty()) {
            const auto &line = node.polylines[0];
            if (line.size() >= 4 && glm::distance(line.front(), line.back()) < 1e-3f) {
                Ring ring;
                for (const glm::vec3 &p : line)
                    ring.emplace_back(p.x, p.y);
                out.push_back(ring);
            }
        } else if (node.kind == ImportedNode::Kind::Circle && node.segments >= 8) {
            Ring ring;
            for (int i = 0; i <= node.segments; ++i) {
                const double a = 2 * pi * (i % node.segments) / node.segments;
                ring.emplace_back(node.centre.x + node.radius * std::cos(a),
                                  node.centre.y + node.radius * std::sin(a));
            }
            out.push_back(ring);
        }
        collectOutlines(node.children, out);
    }
}

std::vector<Ring> drawingOutlines(const char *path)
{
    InlineJobContext context;
    const ImportResult drawing = readDxfDrawing(QString::fromUtf8(path).toStdWString(), context);
    std::vector<Ring> outlines;
    collectOutlines(drawing.nodes, outlines);
    return outlines;
}

} // namespace pipelinetest
