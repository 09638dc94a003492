// Outer shells of STEP parts read from files: the shell's faces never face
// down, its slices hold the part's own slices, one face group per shell the
// file has, and the ray hierarchy selects what testing every triangle does.
// Installed sample parts are used when present.

#include "../geometry/StepSolidFixture.h"

#include <import/step/StepReader.h>

#include <geometry/mesh/StepOuterShell.h>
#include <geometry/mesh/step/StepFaceRays.h>
#include <geometry/mesh/step/StepFaceSplit.h>
#include <geometry/mesh/step/StepOuterFaces.h>
#include <geometry/mesh/step/StepShellGroups.h>

#include <support/TestData.h>

#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Part
{
    std::string path;
    MeshData faces;
};

// The plate from the test data is listed unconditionally, so the loops over these paths run at
// least once; the installed ones are added only if they exist.
std::vector<std::string> partPaths()
{
    std::vector<std::string> paths{
        fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step")).toStdString()};
    for (const char *installed : {"/usr/share/opencascade/data/step/screw.step",
                                  "/usr/share/freecad/Mod/Idf/Idflibs/1210_SMD.stp",
                                  "/usr/share/freecad-daily/Mod/Idf/Idflibs/1210_SMD.stp"})
        if (QFileInfo::exists(QString::fromUtf8(installed)))
            paths.emplace_back(installed);
    return paths;
}

Part readPart(const std::string &path)
{
    Part part{path, {}};
    MeshData edges;
    // ASSERT needs a void function, so a failed read is recorded here and the part is still
    // returned; the tests then go on with whatever faces it holds.
    EXPECT_TRUE(readStepFile(path, part.faces, edges)) << path;
    return part;
}

// Shells of the file as OpenCASCADE maps them.
int occtShellCount(const std::string &path)
{
    STEPControl_Reader reader;
    // 0 also answers for a file that cannot be read, which the calling test notices through
    // readPart.
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return 0;
    reader.TransferRoots();
    TopTools_IndexedMapOfShape shells;
    TopExp::MapShapes(reader.OneShape(), TopAbs_SHELL, shells);
    return shells.Extent();
}

// The entry points into the part, so the part has to outlive the list; a temporary passed here
// would leave a dangling pointer.
std::vector<SliceMesh> solidList(const Part &part)
{
    return {{&part.faces, glm::mat4(1.0f), StepSolidKind}};
}

} // namespace

TEST(StepOuterShellFile, ShellFacesNeverFaceDown)
{
    for (const std::string &path : partPaths()) {
        const Part part = readPart(path);
        std::vector<StepFaceRecord> faces;
        splitStepMeshesIntoFaces(solidList(part), faces);
        ASSERT_FALSE(faces.empty()) << path;
        const auto selected = selectOuterShellFaces(groupFacesIntoShells(faces));
        ASSERT_FALSE(selected.empty()) << path;
        for (const StepFaceRecord &r : selected) {
            if (r.faceIds.empty())
                continue; // the skirt, vertical by construction
            // For a unit normal, z = -0.3 lies about 17 degrees below the horizontal, so walls and
            // slightly undercut facets pass while a face looking straight down, z = -1, fails.
            // Vertex normals are held to the same bound, since they can differ from the face's
            // own.
            EXPECT_GE(faceNormal(r).z, -0.3f) << path;
            for (const glm::vec3 &n : r.normals)
                EXPECT_GE(n.z, -0.3f) << path;
        }
    }
}

TEST(StepOuterShellFile, FindsOneFaceGroupPerShell)
{
    for (const std::string &path : partPaths()) {
        const Part part = readPart(path);
        std::vector<StepFaceRecord> faces;
        splitStepMeshesIntoFaces(solidList(part), faces);
        EXPECT_EQ(static_cast<int>(connectedFaceGroups(faces).size()), occtShellCount(path))
            << path;
    }
}

TEST(StepOuterShellFile, ShellSlicesHoldThePartsSlices)
{
    for (const std::string &path : partPaths()) {
        const Part part = readPart(path);
        const MeshData shell = buildStepOuterShell(solidList(part));
        ASSERT_FALSE(shell.positions.empty()) << path;
        // The reversed start values make the first vertex set both ends.
        float lo = 1e30f, hi = -1e30f;
        for (const glm::vec3 &p : part.faces.positions) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        // Far below the facet size; the shell is built from the part's own
        // triangles.
        const double tol = 1e-3 * (hi - lo) + 1e-3;
        // Nine heights inside the part. The 0.0037 shift keeps them off exact tenths, where a flat
        // face could lie in the cutting plane: for a part from 0 to 10 the cuts run from 1.037 to
        // 9.037.
        for (int k = 1; k < 10; ++k) {
            const float z = lo + (hi - lo) * (static_cast<float>(k) / 10.0f + 0.0037f);
            EXPECT_EQ(uncoveredCutPoints(part.faces, shell, z, tol), 0u) << path << " at " << z;
        }
    }
}

TEST(StepOuterShellFile, HierarchySelectsAsTestingEveryTriangle)
{
    for (const std::string &path : partPaths()) {
        const Part part = readPart(path);
        std::vector<StepFaceRecord> faces;
        splitStepMeshesIntoFaces(solidList(part), faces);
        const auto grouped = groupFacesIntoShells(faces);
        // Both calls get the same groups and differ in the last flag alone.
        const auto fast = selectOuterShellFaces(grouped, nullptr, false);
        const auto plain = selectOuterShellFaces(grouped, nullptr, true);
        ASSERT_EQ(fast.size(), plain.size()) << path;
        // Faces are compared by index and their coordinates for exact equality, so the two ways
        // must agree on order as well as on choice. The size check above keeps the index in range.
        for (std::size_t k = 0; k < fast.size(); ++k)
            EXPECT_EQ(fast[k].positions, plain[k].positions) << path;
    }
}
