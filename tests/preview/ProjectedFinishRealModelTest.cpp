// 3D finishing of real models through the height-map generator: an STL relief and a STEP part
// from the system's OpenCASCADE sample data (skipped when not installed), every path point
// checked against the tests' independent drop-cutter.

#include "DropCutterOracle.h"
#include "ProjectedFinishChecks.h"

#include <import/mesh/StlReader.h>
#include <import/step/StepReader.h>
#include <toolpath/heightmap/FBVH.h>

#include <gcode/text/PathMove.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace realmodelfinish {

using namespace fbvh;

std::vector<float> triangleVertices(const MeshData &mesh)
{
    std::vector<float> out;
    out.reserve(mesh.indices.size() * 3);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            const glm::vec3 &p = mesh.positions[mesh.indices[i + k]];
            out.insert(out.end(), {p.x, p.y, p.z});
        }
    return out;
}

// Rows across the middle of the part's XY box, as segment pairs.
std::vector<std::vector<glm::dvec2>> rowsAcross(const std::vector<float> &vertices, int count)
{
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        x0 = std::min(x0, double(vertices[i]));
        x1 = std::max(x1, double(vertices[i]));
        y0 = std::min(y0, double(vertices[i + 1]));
        y1 = std::max(y1, double(vertices[i + 1]));
    }
    std::vector<glm::dvec2> rows;
    for (int r = 0; r < count; ++r) {
        const double y = y0 + (y1 - y0) * (r + 1) / (count + 1);
        rows.push_back({x0 - 2.0, y});
        rows.push_back({x1 + 2.0, y});
    }
    return {rows};
}

// The tool over every point rests on the part as the brute force finds it: on its exact
// contact within 1e-3 mm and cutting into the part nowhere, at sharp edges, beside the
// part's outline (where the tool overhangs its flank) and over rough facets alike. A corner
// where the pass steps off a wall (a point above its neighbour, which rests) keeps the
// wall's height over the lower side instead.
void expectFinishRestsOnPart(const std::vector<float> &part, const std::string &name)
{
    SCOPED_TRACE(name);
    const droporacle::DropCutter oracle(part);
    for (const projectedchecks::EmissionTool &tool : projectedchecks::emissionTools(0.1f)) {
        SCOPED_TRACE(tool.name);
        FBVH generator;
        generator.cellSize = 0.1f;
        generator.toolDiameter = float(2.0 * tool.oracle.radius);
        generator.bottomZ = -1000.0f;
        generator.safeHeight = 0.0f; // below the parts: the drop must still see them
        tool.build(generator);
        generator.setPartBvh(fbvh::makeDropHierarchy(part));
        generator.emitPaths({}, {}, rowsAcross(part, 3), true, false, true);
        const std::vector<glm::vec4> &out = generator.pathPoints;
        ASSERT_GT(out.size(), 30u);
        for (std::size_t k = 0; k < out.size(); ++k) {
            const glm::vec4 &p = out[k];
            // The nearest other point before or after (the thinning may repeat a point).
            const auto under = [&](std::ptrdiff_t n, std::ptrdiff_t by) {
                while (n >= 0 && n < std::ptrdiff_t(out.size()) && out[std::size_t(n)] == p)
                    n += by;
                if (n < 0 || n >= std::ptrdiff_t(out.size()))
                    return false;
                const glm::vec4 &q = out[std::size_t(n)];
                return q.x == p.x && q.y == p.y && q.z < p.z;
            };
            const auto at = std::ptrdiff_t(k);
            if (!under(at + 1, 1) && !under(at - 1, -1))
                ASSERT_TRUE(
                    droporacle::restsOnPart(oracle, tool.oracle, p, 1e-3, generator.bottomZ));
            ASSERT_TRUE(droporacle::noGouge(oracle, tool.oracle, p, 1e-4));
        }
    }
}

TEST(ProjectedFinishRealModel, StlReliefOfAHead)
{
    QFile file("/usr/share/opencascade/data/stl/head.stl");
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "OpenCASCADE's sample data is not installed";
    const QByteArray bytes = file.readAll();
    MeshData mesh;
    ASSERT_EQ(readStl(bytes.constData(), std::size_t(bytes.size()), mesh), StlReadFailure::None);
    // A scanned face of small rough facets.
    expectFinishRestsOnPart(triangleVertices(mesh), "head.stl");
}

TEST(ProjectedFinishRealModel, StepScrew)
{
    const std::string path = "/usr/share/opencascade/data/step/screw.step";
    if (!QFile::exists(QString::fromStdString(path)))
        GTEST_SKIP() << "OpenCASCADE's sample data is not installed";
    MeshData faces, edges;
    ASSERT_TRUE(readStepFile(path, faces, edges));
    // A machined part: flat and round faces.
    expectFinishRestsOnPart(triangleVertices(faces), "screw.step");
}

} // namespace realmodelfinish
