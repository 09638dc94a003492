// Face records of the largest installed sample part: the B-rep analysis beside a plain walk of
// OpenCASCADE's adaptor over the same faces (surface type, surface properties and box per
// face, the floor of any face analysis), and the records fitted from its triangulation beside
// a plane fit of every face's vertices (the floor of the mesh route).

#include "ImportBench.h"

#include <import/step/StepReader.h>
#include <import/step/StepTopShading.h>
#include <import/step/internal/BrepFaceAnalysis.h>

#include <geometry/features/MeshFaceFits.h>
#include <geometry/features/MeshFaceRecords.h>
#include <geometry/features/TopShading.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <glm/geometric.hpp>
#include <gp_Lin.hxx>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// Parts of occt-misc and freecad-common with many faces of every kind.
const char *const kCandidates[] = {
    "/usr/share/opencascade/data/occ/Motor-c.brep",
    "/usr/share/opencascade/data/occ/CrankArm.brep",
    "/usr/share/opencascade/data/occ/Pump_TopCover.brep",
    "/usr/share/opencascade/data/step/linkrods.step",
    "/usr/share/freecad/Mod/Idf/Idflibs/TSM_104_01_L_DV_A.stp",
};

// The maps number their entries from 1 in the order TopExp meets them, and a face's number there
// is also its id in mesh.faceIds. The maps must therefore stay as built from shape, or records,
// adjacency and mesh no longer speak of the same faces.
struct Part
{
    std::string path;
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces;
    TopTools_IndexedMapOfShape edges;
    MeshData mesh;
};

// The suffix test is case-sensitive, and any path not ending in ".brep" goes to the STEP reader.
// Callers must test the result with IsNull, since a file that cannot be read as STEP gives a null
// shape.
TopoDS_Shape readShape(const std::string &path)
{
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".brep") == 0) {
        TopoDS_Shape shape;
        BRep_Builder builder;
        BRepTools::Read(shape, path.c_str(), builder);
        return shape;
    }
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return {};
    // The roots have to be transferred before OneShape has anything to give; several roots come
    // back as one compound.
    reader.TransferRoots();
    return reader.OneShape();
}

// The triangulation as the STEP reader numbers it: face k's nodes carry id k.
MeshData faceNumberedMesh(const TopoDS_Shape &shape, const TopTools_IndexedMapOfShape &faces)
{
    // The deflection follows the longest side of the box, so a part of 10 x 40 x 25 is meshed with
    // stepLinearDeflection(40).
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The constructor does the meshing and stores the triangulations in the shape's own faces, so
    // the temporary can be dropped. The flags make the linear deflection relative to edge size and
    // run the work in parallel; 0.1 is the angular deflection in radians.
    BRepMesh_IncrementalMesh(shape, stepLinearDeflection(std::max({x1 - x0, y1 - y0, z1 - z0})),
                             Standard_True, 0.1, Standard_True);
    MeshData mesh;
    // A face without a triangulation is skipped but keeps its number, so if face 2 has none the
    // ids run 1, 3 and still match the map.
    for (int k = 1; k <= faces.Extent(); ++k) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t =
            BRep_Tool::Triangulation(TopoDS::Face(faces(k)), location);
        if (t.IsNull())
            continue;
        // Faces share no vertices, even along a common edge, so each vertex has exactly one face
        // id. OpenCASCADE counts nodes from 1 within a face: after a first face of 4 nodes, first
        // is 4 and node 1 of the next face becomes index 4.
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int i = 1; i <= t->NbNodes(); ++i) {
            // Nodes are stored in the face's local frame; without the location, faces of a moved
            // sub-shape would land in the wrong place.
            const gp_Pnt p = t->Node(i).Transformed(location.Transformation());
            mesh.positions.emplace_back(p.X(), p.Y(), p.Z());
            mesh.faceIds.push_back(static_cast<float>(k));
        }
        for (int i = 1; i <= t->NbTriangles(); ++i) {
            int a, b, c;
            t->Triangle(i).Get(a, b, c);
            for (int n : {a, b, c})
                mesh.indices.push_back(first + static_cast<std::uint32_t>(n - 1));
        }
    }
    return mesh;
}

// Gives null when no candidate is installed and readable. On equal face counts the earlier
// candidate stays.
std::shared_ptr<Part> largestPart()
{
    std::shared_ptr<Part> best;
    for (const char *path : kCandidates) {
        if (!std::filesystem::exists(path))
            continue;
        auto part = std::make_shared<Part>();
        part->path = path;
        part->shape = readShape(path);
        if (part->shape.IsNull())
            continue;
        TopExp::MapShapes(part->shape, TopAbs_FACE, part->faces);
        TopExp::MapShapes(part->shape, TopAbs_EDGE, part->edges);
        if (!best || part->faces.Extent() > best->faces.Extent())
            best = part;
    }
    // Only the winner is meshed, after the choice, so no time goes into triangulating parts that
    // are dropped.
    if (best)
        best->mesh = faceNumberedMesh(best->shape, best->faces);
    return best;
}

// The maps are built beforehand, so the time covers the analysis together with building and
// freeing its result.
void brepRecords(benchmark::State &state, const Part &part)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzeBrepFaces(part.faces, part.edges).records.data());
    state.counters["faces"] = part.faces.Extent();
}

void adaptorWalk(benchmark::State &state, const Part &part)
{
    for (auto _ : state) {
        // Every result goes into one sum handed to DoNotOptimize, so the compiler cannot drop the
        // work; the value itself means nothing.
        double sum = 0.0;
        for (int k = 1; k <= part.faces.Extent(); ++k) {
            const TopoDS_Face face = TopoDS::Face(part.faces(k));
            const BRepAdaptor_Surface adaptor(face);
            sum += static_cast<double>(adaptor.GetType());
            GProp_GProps props;
            BRepGProp::SurfaceProperties(face, props);
            sum += props.Mass();
            Bnd_Box box;
            // The faces were triangulated in largestPart, and Standard_True lets the box be taken
            // from that triangulation.
            BRepBndLib::Add(face, box, Standard_True);
            sum += box.IsVoid() ? 0.0 : 1.0;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void meshRecords(benchmark::State &state, const Part &part)
{
    for (auto _ : state) {
        // Both outputs are new in each iteration, so their allocation counts as part of the route.
        std::vector<FaceRecord> records;
        std::vector<std::vector<std::int32_t>> neighbours;
        if (!features::buildFaceRecordsFromMesh(part.mesh, part.faces.Extent(), records,
                                                neighbours)) {
            // A run marked as failed is left out of the reporter's times, so the pair then prints
            // no ratio.
            state.SkipWithError("the mesh route refused the triangulation");
            return;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["vertices"] = static_cast<double>(part.mesh.positions.size());
}

void planeFits(benchmark::State &state, const Part &part)
{
    for (auto _ : state) {
        // Float keys are exact for whole numbers up to 2^24, so no two faces fall together below
        // that count. A face enters the map only with its first vertex, hence the division by
        // vertices.size() never meets zero.
        std::map<float, std::vector<std::uint32_t>> byFace;
        for (std::size_t v = 0; v < part.mesh.positions.size(); ++v)
            byFace[part.mesh.faceIds[v]].push_back(static_cast<std::uint32_t>(v));
        double sum = 0.0;
        for (const auto &[id, vertices] : byFace) {
            glm::dvec3 mean(0.0);
            for (std::uint32_t v : vertices)
                mean += glm::dvec3(part.mesh.positions[v]);
            mean /= static_cast<double>(vertices.size());
            // The scatter matrix sums q * q^T over the offsets from the mean, and its eigenvector
            // of least eigenvalue is the normal of the least-squares plane. For vertices all at z
            // = 5, q.z is 0, the third row and column stay zero, and the normal lies along z.
            glm::dmat3 scatter(0.0);
            for (std::uint32_t v : vertices) {
                const glm::dvec3 q = glm::dvec3(part.mesh.positions[v]) - mean;
                scatter += glm::outerProduct(q, q);
            }
            glm::dvec3 normal;
            if (features::smallestEigenvector(scatter, normal))
                sum += normal.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The exact shading of a STEP part's faces (its file read and meshed again) beside
// OpenCASCADE's own whole-shape intersector on one vertical ray per face centroid.
void exactShading(benchmark::State &state, const Part &part, const std::vector<FaceRecord> &records,
                  const std::vector<std::vector<std::int32_t>> &neighbours)
{
    for (auto _ : state) {
        // The shading gets a fresh copy each time, so every iteration starts from the same
        // records; the copy is part of the measured time.
        std::vector<FaceRecord> copy = records;
        if (!computeTopShadingFromStep(part.path, copy, neighbours, features::UcsTransform(),
                                       nullptr, 1.0, 45.0)) {
            state.SkipWithError("the exact shading refused the file");
            return;
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["faces"] = static_cast<double>(records.size());
}

void shapeIntersector(benchmark::State &state, const Part &part,
                      const std::vector<FaceRecord> &records)
{
    for (auto _ : state) {
        // Loading is inside the loop, as the exact route beside it also starts from nothing in
        // each iteration.
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(part.shape, 1e-6);
        int hits = 0;
        for (const FaceRecord &r : records) {
            // The direction has unit length, so parameters are distances. Starting 0.05 above the
            // centroid and searching from 0.001 keeps a flat, level face from hitting itself: with
            // its centroid at z = 10, hits count from z = 10.051 upward.
            const gp_Lin ray(gp_Pnt(r.centroid.x, r.centroid.y, r.centroid.z + 0.05), gp::DZ());
            intersector.PerformNearest(ray, 0.001, 1e6);
            // IsDone comes first because NbPnt raises an exception on an intersector that has not
            // finished. A face adds at most one hit.
            hits += intersector.IsDone() && intersector.NbPnt() > 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

// Takes the records and adjacency of the B-rep analysis, which fit the mesh only because its face
// ids use the same numbering. The transform and the two numbers must equal those in exactShading
// for the two routes to be comparable.
void meshShading(benchmark::State &state, const Part &part, const std::vector<FaceRecord> &records,
                 const std::vector<std::vector<std::int32_t>> &neighbours)
{
    for (auto _ : state) {
        std::vector<FaceRecord> copy = records;
        if (!features::computeTopShadingFromMesh(part.mesh, copy, neighbours,
                                                 features::UcsTransform(), 1.0, 45.0)) {
            state.SkipWithError("the mesh shading refused the triangulation");
            return;
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["triangles"] = static_cast<double>(part.mesh.indices.size() / 3);
}

// Reading, meshing and the analysis happen here, before any timing starts. The benchmarks run
// after this function has returned, so their lambdas hold the parts by shared pointer.
void registerFaceRecords()
{
    const std::shared_ptr<Part> part = largestPart();
    if (!part)
        return;
    const std::string name = std::filesystem::path(part->path).filename().string();
    importbench::addPair(
        "brep-faces/" + name, [part](benchmark::State &s) { brepRecords(s, *part); },
        [part](benchmark::State &s) { adaptorWalk(s, *part); });
    importbench::addPair(
        "mesh-faces/" + name, [part](benchmark::State &s) { meshRecords(s, *part); },
        [part](benchmark::State &s) { planeFits(s, *part); });

    // Top shading needs a STEP file: the largest STEP candidate.
    std::shared_ptr<Part> step;
    for (const char *path : kCandidates) {
        const std::string p = path;
        // The length test comes first because size() - 5 would wrap round on a shorter string.
        // What is left after dropping ".brep" is taken as STEP, which covers both ".step" and
        // ".stp".
        if (p.size() < 5 || p.compare(p.size() - 5, 5, ".brep") == 0 || !std::filesystem::exists(p))
            continue;
        auto candidate = std::make_shared<Part>();
        candidate->path = p;
        candidate->shape = readShape(p);
        if (candidate->shape.IsNull())
            continue;
        TopExp::MapShapes(candidate->shape, TopAbs_FACE, candidate->faces);
        TopExp::MapShapes(candidate->shape, TopAbs_EDGE, candidate->edges);
        if (!step || candidate->faces.Extent() > step->faces.Extent())
            step = candidate;
    }
    if (!step)
        return;
    step->mesh = faceNumberedMesh(step->shape, step->faces);
    // Computed once and shared by both shading pairs, so the cost of the analysis is in none of
    // their times.
    const auto analysis =
        std::make_shared<BrepFaceAnalysis>(analyzeBrepFaces(step->faces, step->edges));
    const std::string stepName = std::filesystem::path(step->path).filename().string();
    importbench::addPair(
        "top-shading-exact/" + stepName,
        [step, analysis](benchmark::State &s) {
            exactShading(s, *step, analysis->records, analysis->adjacency);
        },
        [step, analysis](benchmark::State &s) { shapeIntersector(s, *step, analysis->records); });
    // Has the same baseline as the exact pair, so the two ratios can be compared with each other.
    importbench::addPair(
        "top-shading-mesh/" + stepName,
        [step, analysis](benchmark::State &s) {
            meshShading(s, *step, analysis->records, analysis->adjacency);
        },
        [step, analysis](benchmark::State &s) { shapeIntersector(s, *step, analysis->records); });
}

// With no extensions and no per-file function, the suite ignores files named on the command line.
// The initialiser runs before main, which later walks the list of suites.
const bool registered = importbench::addSuite({"face records", {}, registerFaceRecords, nullptr});

} // namespace
