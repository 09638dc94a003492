// The spatial-split hierarchy over real parts read from installed STL files
// answers box and ray queries as every triangle does.

#include <import/mesh/StlFile.h>

#include <geometry/SplitBvh.h>

#include <support/BvhOracle.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

// A sample that is missing is passed over, but one that is present and cannot be loaded ends the
// test as a failure.
TEST(SplitBvhParts, AnswersQueriesOnInstalledPartsLikeBruteForce)
{
    const QDir samples(QStringLiteral("/usr/share/opencascade/data/stl"));
    int built = 0;
    for (const char *name : {"bearing.stl", "propeller.stl", "shape.stl"}) {
        const QString path = samples.filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            continue;
        SCOPED_TRACE(name);
        MeshData mesh;
        ASSERT_EQ(loadStl(path, mesh), StlReadFailure::None);
        std::vector<bvhoracle::Triangle> triangles;
        // The k + 2 bound reads whole triples only and stays valid for an empty list: with 7
        // indices k takes 0 and 3.
        for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3)
            triangles.push_back({mesh.positions[mesh.indices[k]],
                                 mesh.positions[mesh.indices[k + 1]],
                                 mesh.positions[mesh.indices[k + 2]]});
        SplitBvh bvh;
        bvhoracle::expectQueriesMatchBruteForce(bvh, triangles, 100, 5);
        ++built;
    }
    // Without this, a machine with no samples would report a pass although nothing was compared.
    if (built == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}
