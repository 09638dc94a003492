// The in-program simulator's exports: the boxes drawn of its columns, whose facets all face
// out of their box, the stock's closed surface and its first intervals' as admesh reads them,
// the greyscale and raw images of the column tops, and the CPU ray caster.
#include "../../stocksim/GeneratedPrograms.h"
#include "MeshChecks.h"

#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelVolumeExport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace DexelNS;

struct StlFacet
{
    float normal[3];
    float v[3][3];
};

std::vector<StlFacet> readStl(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GE(bytes.size(), 84);
    EXPECT_TRUE(bytes.startsWith("STL generated from cpp"));
    const std::uint32_t count = qFromLittleEndian<std::uint32_t>(bytes.constData() + 80);
    EXPECT_EQ(std::uint64_t(bytes.size()), 84 + 50ull * count);
    std::vector<StlFacet> facets(count);
    for (std::uint32_t t = 0; t < count; ++t)
        std::memcpy(&facets[t], bytes.constData() + 84 + 50 * t, 48);
    return facets;
}

SurfaceMesh meshOf(const VolumeBoxes &surface)
{
    SurfaceMesh mesh;
    mesh.vertices = surface.vertices;
    for (std::size_t t = 0; t + 2 < surface.indices.size(); t += 3)
        mesh.triangles.push_back({std::int32_t(surface.indices[t]),
                                  std::int32_t(surface.indices[t + 1]),
                                  std::int32_t(surface.indices[t + 2])});
    return mesh;
}

// Every triangle of every box faces away from the box's centre.
void expectOutward(const VolumeBoxes &boxes)
{
    ASSERT_EQ(boxes.vertices.size() % 8, 0u);
    for (std::size_t t = 0; t + 2 < boxes.indices.size(); t += 3) {
        const std::uint32_t base = boxes.indices[t] / 8 * 8;
        glm::vec3 centre(0.0f);
        for (std::uint32_t k = 0; k < 8; ++k)
            centre += glm::make_vec3(boxes.vertices[base + k].data()) / 8.0f;
        const glm::vec3 a = glm::make_vec3(boxes.vertices[boxes.indices[t]].data());
        const glm::vec3 b = glm::make_vec3(boxes.vertices[boxes.indices[t + 1]].data());
        const glm::vec3 c = glm::make_vec3(boxes.vertices[boxes.indices[t + 2]].data());
        EXPECT_EQ(boxes.indices[t + 1] / 8 * 8, base);
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0.0f)
            << "triangle " << t / 3;
    }
}

// The facets as written, each with its own three corners.
SurfaceMesh meshOf(const std::vector<StlFacet> &facets)
{
    SurfaceMesh mesh;
    for (const StlFacet &f : facets) {
        const auto base = std::int32_t(mesh.vertices.size());
        for (const auto &v : f.v)
            mesh.vertices.push_back({v[0], v[1], v[2]});
        mesh.triangles.push_back({base, base + 1, base + 2});
    }
    return mesh;
}

TEST(DexelVolumeExport, StlBoxesFaceOutward)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CompressedVolume tall(2, 1, 50);
    ASSERT_EQ(volumeBoxes(tall, false).indices.size(), 3u * 24u);
    expectOutward(volumeBoxes(tall, false));
    const QString top = folder.filePath(QStringLiteral("top.stl"));
    ASSERT_TRUE(writeStlTop(tall, top));
    float hi[3] = {0, 0, 0};
    for (const StlFacet &f : readStl(top))
        for (const auto &v : f.v)
            for (int a = 0; a < 3; ++a)
                hi[a] = std::max(hi[a], v[a]);
    EXPECT_FLOAT_EQ(hi[0], 0.2f);
    EXPECT_FLOAT_EQ(hi[1], 0.1f);
    EXPECT_FLOAT_EQ(hi[2], 5.0f);

    // One millimetre or less: only the caps.
    CompressedVolume flat(2, 1, 8);
    EXPECT_EQ(volumeBoxes(flat, false).indices.size(), 3u * 8u);

    // Every interval of a split column is a box of its own.
    tall.columns[0] = DexelColumn{};
    tall.columns[0].append(0, 10);
    tall.columns[0].append(20, 50);
    EXPECT_EQ(volumeBoxes(tall, true).indices.size(), 3u * 36u);
    expectOutward(volumeBoxes(tall, true));
    // The stock itself is one closed surface round the two columns and the gap between.
    const QString all = folder.filePath(QStringLiteral("all.stl"));
    ASSERT_TRUE(writeStlAll(tall, all));
    const std::vector<StlFacet> surface = readStl(all);
    EXPECT_EQ(surface.size(), volumeSurface(tall).indices.size() / 3);
    EXPECT_EQ(closedMeshFault(meshOf(volumeSurface(tall))), "");
    EXPECT_NEAR(enclosedVolume(meshOf(volumeSurface(tall))), 0.1 * 0.1 * (4.0 + 5.0), 1e-5);
    // The file's normals are those of its triangles.
    for (const StlFacet &f : surface) {
        const glm::vec3 a = glm::make_vec3(f.v[0]);
        const glm::vec3 n =
            glm::normalize(glm::cross(glm::make_vec3(f.v[1]) - a, glm::make_vec3(f.v[2]) - a));
        EXPECT_NEAR(glm::dot(n, glm::make_vec3(f.normal)), 1.0f, 1e-5f);
    }
}

// The first intervals of columns in a checkerboard of heights, whose tall ones touch their
// diagonal neighbours along an edge, one starting above the bottom, one split (its upper piece
// left out) and one empty, are written as one closed 2-manifold: two facets on every edge, no
// handle where columns touch, admesh repairs nothing, and the volume is the first intervals'.
TEST(DexelVolumeExport, FirstIntervalsExportAsAClosedManifoldThatAdmeshLeavesAlone)
{
    CompressedVolume v(4, 3, 50);
    const float heights[3][4] = {{40, 12, 40, 12}, {12, 40, 12, 40}, {40, 12, 40, 0}};
    double material = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            DexelColumn &c = *v.column(i, j);
            c.clear();
            const float bottom = i == 2 && j == 0 ? 5.0f : 0.0f;
            if (heights[j][i] > 0)
                c.append(bottom, heights[j][i]);
            if (i == 1 && j == 2)
                c.append(20, 45);
            material += double(c.count > 0 ? heights[j][i] - bottom : 0.0f);
        }
    material *= 0.001;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString stl = folder.filePath(QStringLiteral("top.stl"));
    ASSERT_TRUE(writeStlTop(v, stl));
    const SurfaceMesh mesh = meshOf(readStl(stl));
    EXPECT_EQ(closedMeshFault(mesh), "");
    const EdgeCounts counts = edgeCounts(mesh);
    EXPECT_EQ(counts.mostFacesOnAnEdge, 2u);
    EXPECT_EQ(counts.edgesOfTwoFaces, counts.edges);
    EXPECT_EQ(2 * counts.edges, 3 * counts.faces);
    // One piece without handles: the columns touching along edges are kept apart.
    EXPECT_EQ(
        std::int64_t(counts.vertices) - std::int64_t(counts.edges) + std::int64_t(counts.faces), 2);
    // Side faces are drawn in by at most 0.00004 mm at the 17 inner cell sides, 0.5 mm^2 each
    // at most: what they hold is all the volume may lack.
    const double drawnIn = 17 * 0.5 * 4e-5;
    const double written = stlFileVolume(stl);
    EXPECT_LE(written, material + 1e-9);
    EXPECT_GE(written, material - drawnIn);
    if (QStandardPaths::findExecutable(QStringLiteral("admesh")).isEmpty())
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps)";
    const std::map<std::string, double> report = admeshReport(stl);
    ASSERT_EQ(report.count("Number of facets"), 1u);
    EXPECT_EQ(report.at("Number of facets"), double(counts.faces));
    EXPECT_EQ(admeshRepairs(report), "");
    // admesh sums the volume in single precision.
    EXPECT_NEAR(report.at("Volume"), written, 1e-3 * material);
}

TEST(DexelVolumeExport, TopImagesAndFailures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CompressedVolume v(3, 2, 50);
    const QString base = folder.filePath(QStringLiteral("tops"));
    ASSERT_TRUE(writeTopImage(v, base));
    QFile tga(base + QStringLiteral(".tga"));
    ASSERT_TRUE(tga.open(QIODevice::ReadOnly));
    const QByteArray image = tga.readAll();
    ASSERT_EQ(image.size(), 18 + 3 * 2 * 4);
    EXPECT_EQ(std::uint8_t(image[2]), 2);
    EXPECT_EQ(std::uint8_t(image[16]), 32);
    EXPECT_EQ(std::uint8_t(image[17]), 0x28);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(std::uint8_t(image[18 + 4 * p]), 127);
        EXPECT_EQ(std::uint8_t(image[18 + 4 * p + 3]), 255);
    }
    ASSERT_TRUE(writeTopRaw(v, base));
    EXPECT_EQ(QFile(base + QStringLiteral(".raw")).size(), 24);

    QString error;
    EXPECT_FALSE(writeStlTop(v, folder.filePath(QStringLiteral("missing/top.stl")), &error));
    EXPECT_FALSE(error.isEmpty());
}

struct Program
{
    const char *name;
    std::function<std::string()> text;
};

class SimulatedStock : public testing::TestWithParam<Program>
{
};

// The simulated stock of a pocket and of a 3D finishing raster, whose columns stand beside
// and diagonal to higher ones all over, is written as a closed 2-manifold: each edge in two
// facets running opposite ways, which admesh leaves as it is, enclosing the columns' material.
TEST_P(SimulatedStock, ExportsAsAClosedManifoldThatAdmeshLeavesAlone)
{
    DexelSimulator sim;
    sim.load(GetParam().text(), true);
    sim.stepOnce(int(sim.moves().size()));
    // First as an export takes the stock, its columns kept as their tops alone where they
    // are; then whole: both write the same file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const DexelSimulator::FrameStock stock = sim.stock();
    const QString keptStl = folder.filePath(QStringLiteral("kept.stl"));
    const QString keptTops = folder.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(writeStlAll(*stock.columns, keptStl, nullptr, stock.floors));
    ASSERT_TRUE(writeTopRaw(*stock.columns, keptTops, nullptr, stock.floors));
    const CompressedVolume &v = *sim.volume();
    const QString wholeTops = folder.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(writeTopRaw(v, wholeTops));
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(bytesOf(keptTops + QStringLiteral(".raw")) ==
                bytesOf(wholeTops + QStringLiteral(".raw")))
        << "the tops read as heights unlike the columns'";
    double material = 0;
    for (const DexelColumn &c : v.columns)
        for (int k = 0; k < c.count; ++k)
            material += double(c.intervals[std::size_t(k)][1] - c.intervals[std::size_t(k)][0]);
    material *= 0.001;
    const SurfaceMesh mesh = meshOf(volumeSurface(v));
    EXPECT_EQ(closedMeshFault(mesh), "");
    EXPECT_NEAR(enclosedVolume(mesh), material, 1e-4 * material);

    const QString stl = folder.filePath(QStringLiteral("stock.stl"));
    ASSERT_TRUE(writeStlAll(v, stl));
    EXPECT_NEAR(stlFileVolume(stl), material, 1e-4 * material);
    EXPECT_FALSE(bytesOf(stl).isEmpty());
    EXPECT_TRUE(bytesOf(keptStl) == bytesOf(stl)) << "the surface read as heights unlike the columns'";
    if (QStandardPaths::findExecutable(QStringLiteral("admesh")).isEmpty())
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps)";
    const std::map<std::string, double> report = admeshReport(stl);
    ASSERT_EQ(report.count("Number of facets"), 1u);
    EXPECT_EQ(report.at("Number of facets"), double(mesh.triangles.size()));
    EXPECT_EQ(admeshRepairs(report), "");
    // admesh sums the volume in single precision.
    EXPECT_NEAR(report.at("Volume"), material, 1e-3 * material);
}

INSTANTIATE_TEST_SUITE_P(ExportedPrograms, SimulatedStock,
                         testing::Values(Program{"pocket", stocksimtest::pocketProgram},
                                         Program{"finishing", stocksimtest::finishingProgram}),
                         [](const testing::TestParamInfo<Program> &param) {
                             return std::string(param.param.name);
                         });

TEST(DexelVolumeExport, CpuRaysFromAboveMeetTheTop)
{
    CompressedVolume v(10, 10, 50);
    const glm::mat4 view =
        glm::lookAt(glm::vec3(5, 5, 100), glm::vec3(5, 5, 0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::ortho(-8.0f, 8.0f, -8.0f, 8.0f, 1.0f, 500.0f);
    const int n = 16;
    std::vector<float> depth(n * n, -1.0f);
    renderCpu(v, glm::value_ptr(view), glm::value_ptr(projection), depth.data(), n, n);
    // Pixel (8, 8) looks at the grid's middle, the corner pixel past its edge.
    EXPECT_NEAR(depth[8 * n + 8], 50.0f, 1.0f);
    EXPECT_EQ(depth[0], 0.0f);
}

} // namespace
