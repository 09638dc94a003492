// The in-program simulator's exports: box STL files whose facets all face out of their box,
// the greyscale and raw images of the column tops, and the CPU ray caster.
#include <simulation/dexel/DexelVolumeExport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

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

TEST(DexelVolumeExport, StlBoxesFaceOutward)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CompressedVolume tall(2, 1, 50);
    const QString top = folder.filePath(QStringLiteral("top.stl"));
    ASSERT_TRUE(writeStlTop(tall, top));
    const std::vector<StlFacet> facets = readStl(top);
    ASSERT_EQ(facets.size(), 24u);
    expectOutward(volumeBoxes(tall, false));
    float hi[3] = {0, 0, 0};
    for (const StlFacet &f : facets)
        for (const auto &v : f.v)
            for (int a = 0; a < 3; ++a)
                hi[a] = std::max(hi[a], v[a]);
    EXPECT_FLOAT_EQ(hi[0], 0.2f);
    EXPECT_FLOAT_EQ(hi[1], 0.1f);
    EXPECT_FLOAT_EQ(hi[2], 5.0f);

    // One millimetre or less: only the caps.
    CompressedVolume flat(2, 1, 8);
    ASSERT_TRUE(writeStlTop(flat, top));
    EXPECT_EQ(readStl(top).size(), 8u);

    // Every interval of a split column is a box of its own.
    tall.columns[0] = DexelColumn{};
    tall.columns[0].append(0, 10);
    tall.columns[0].append(20, 50);
    const QString all = folder.filePath(QStringLiteral("all.stl"));
    ASSERT_TRUE(writeStlAll(tall, all));
    const std::vector<StlFacet> boxes = readStl(all);
    EXPECT_EQ(boxes.size(), 36u);
    expectOutward(volumeBoxes(tall, true));
    // The file's normals are those of its triangles.
    for (const StlFacet &f : boxes) {
        const glm::vec3 a = glm::make_vec3(f.v[0]);
        const glm::vec3 n =
            glm::normalize(glm::cross(glm::make_vec3(f.v[1]) - a, glm::make_vec3(f.v[2]) - a));
        EXPECT_NEAR(glm::dot(n, glm::make_vec3(f.normal)), 1.0f, 1e-5f);
    }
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
