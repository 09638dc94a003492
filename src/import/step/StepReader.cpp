/*
 * Reads STEP text through OpenCASCADE and turns its shapes into triangles, boundary lines and face
 * records. The file functions first pass openStepFile, then readStepText bounds the size and
 * nesting of the text before the parser sees it and hands the loaded reader to a callback. For
 * mesh data that callback runs convertStepReader: transfer, mesh, collect, analyse, in that order,
 * since each step uses the result of the one before. Failures return false with a reason in why,
 * while a cancel leaves as a JobCancelled exception. Face numbers come from one face map, which
 * the vertices and the face records share.
 */
#include "StepReader.h"

#include "internal/StepNesting.h"
#include "internal/BrepFaceAnalysis.h"

#include <platform/Job.h>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

using StepClock = std::chrono::steady_clock;

// Dividing nanoseconds keeps the fraction of a millisecond: 1,500,000 ns gives 1.5.
double stepMsSince(StepClock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(StepClock::now() - start)
                   .count()) /
           1000000.0;
}

// Shares of a STEP read in its file's work: the text is read up to the
// first, transferred and meshed up to the second and converted up to the
// last.
constexpr double kStepRead = 0.2;
constexpr double kStepMeshed = 0.65;
constexpr double kStepConverted = 0.7;

// Faces and edges between two looks at the cancel flag.
constexpr int kStepCancelStride = 64;

// OpenCASCADE's progress of the transfer and the meshing, and its way to be
// told to stop: both return early once UserBreak answers true.
class StepProgress : public Message_ProgressIndicator
{
public:
    explicit StepProgress(JobContext &context) : job(context) {}

    // Answering true just makes OpenCASCADE return early with partial results; the stepCheck after
    // each stage turns that into JobCancelled.
    Standard_Boolean UserBreak() override { return job.cancelled(); }
    // Called under the indicator's lock, also from the mesher's threads.
    void Show(const Message_ProgressScope &, const Standard_Boolean) override
    {
        // Maps OpenCASCADE's position from 0..1 onto the span between the two shares: halfway
        // gives 0.2 + 0.45 * 0.5 = 0.425.
        job.progress(kStepRead + (kStepMeshed - kStepRead) * GetPosition());
    }

private:
    JobContext &job;
};

// Throws JobCancelled once the job is cancelled; without a context the read cannot be cancelled
// and this does nothing.
void stepCheck(JobContext *context)
{
    if (context)
        context->throwIfCancelled();
}

// Returns false in every case, so a caller can record the reason and leave in one return
// statement; why may be null.
bool stepFail(StepReadFailure *why, StepReadFailure reason)
{
    if (why)
        *why = reason;
    return false;
}

glm::vec3 toVec3(const gp_Pnt &p)
{
    return glm::vec3(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                     static_cast<float>(p.Z()));
}

// Faces in face-map order; every vertex carries its face's 1-based number.
bool collectStepFaces(const TopTools_IndexedMapOfShape &faceMap, StepMeshData &faces,
                      JobContext *context)
{
    // OpenCASCADE maps, nodes and triangles all count from 1, while the indices written here count
    // from 0.
    for (int u = 1; u <= faceMap.Extent(); ++u) {
        if (u % kStepCancelStride == 0)
            stepCheck(context);
        const TopoDS_Face &face = TopoDS::Face(faceMap(u));
        TopLoc_Location location;
        // The mesher left its triangles on the face itself. A face without any is skipped but
        // keeps its number, so the ids on the vertices can have gaps.
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        // Offset of this face's first vertex in the shared arrays: with base 4, the triangle (1,
        // 2, 3) becomes (4, 5, 6).
        const auto base = static_cast<std::uint32_t>(faces.positions.size());
        const int nodes = triangulation->NbNodes();
        // Added as long long so the sum cannot wrap, and checked before this face is appended.
        if (static_cast<long long>(base) + nodes > kMaxStepVertices)
            return false;
        // Nodes are stored in the face's local frame; the location brings them into the frame of
        // the whole shape.
        const bool moved = !location.IsIdentity();
        const gp_Trsf transform = location.Transformation();
        for (int i = 1; i <= nodes; ++i) {
            gp_Pnt p = triangulation->Node(i);
            if (moved)
                p.Transform(transform);
            faces.positions.push_back(toVec3(p));
            // A float holds whole numbers exactly up to 16,777,216, so face numbers up to there
            // survive the conversion.
            faces.faceIds.push_back(static_cast<float>(u));
            // Keeps normals and uvs as long as positions. computeStepNormals fills the normals
            // later; the uvs stay zero.
            faces.normals.emplace_back(0.0f);
            faces.uvs.emplace_back(0.0f);
        }
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a = 0, b = 0, c = 0;
            triangulation->Triangle(t).Get(a, b, c);
            // A reversed face points the other way than its surface: swap two
            // corners so the winding follows the face, not the surface.
            if (reversed)
                std::swap(b, c);
            faces.indices.insert(faces.indices.end(), {base + static_cast<std::uint32_t>(a - 1),
                                                       base + static_cast<std::uint32_t>(b - 1),
                                                       base + static_cast<std::uint32_t>(c - 1)});
        }
    }
    return true;
}

// Faces share no vertices, so this smooths within a face and keeps the edges
// between faces sharp.
void computeStepNormals(StepMeshData &faces)
{
    std::vector<glm::vec3> &normals = faces.normals;
    // The sums below must start from zero.
    std::fill(normals.begin(), normals.end(), glm::vec3(0.0f));
    const auto &p = faces.positions;
    for (std::size_t k = 0; k + 2 < faces.indices.size(); k += 3) {
        const std::uint32_t i0 = faces.indices[k], i1 = faces.indices[k + 1],
                            i2 = faces.indices[k + 2];
        // The direction follows the corner order, so the swap for reversed faces in
        // collectStepFaces also turns their normals round.
        const glm::vec3 n = glm::cross(p[i1] - p[i0], p[i2] - p[i0]);
        const float l = glm::length(n);
        if (l <= 0.0f)
            continue; // a zero-area triangle has no direction to give
        // Each triangle adds a unit vector, so large and small ones weigh the same: (1,0,0) and
        // (0,1,0) end as about (0.71, 0.71, 0).
        normals[i0] += n / l;
        normals[i1] += n / l;
        normals[i2] += n / l;
    }
    for (glm::vec3 &n : normals) {
        const float l = glm::length(n);
        // A vertex with no usable triangle, or whose normals cancel out, gets +Z rather than a
        // division by zero.
        n = l > 0.0f ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
    }
}

// Each segment gets two vertices of its own, even where its ends touch another edge.
void appendStepSegment(StepMeshData &edges, const glm::vec3 &a, const glm::vec3 &b)
{
    const auto base = static_cast<std::uint32_t>(edges.positions.size());
    edges.positions.push_back(a);
    edges.positions.push_back(b);
    edges.indices.push_back(base);
    edges.indices.push_back(base + 1);
}

// Boundary lines: curves as 100 samples, straight and curveless edges from
// vertex to vertex.
void collectStepEdges(const TopTools_IndexedMapOfShape &edgeMap, StepMeshData &edges,
                      JobContext *context)
{
    constexpr int kSamples = 100;
    // An edge shared by two faces is in the map once, so its line is drawn once.
    for (int e = 1; e <= edgeMap.Extent(); ++e) {
        if (e % kStepCancelStride == 0)
            stepCheck(context);
        const TopoDS_Edge &edge = TopoDS::Edge(edgeMap(e));
        TopLoc_Location location;
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
        // A line needs just its two ends, and an infinite parameter range cannot be divided into
        // samples; both take the vertex path below.
        const bool sampled = !curve.IsNull() && Handle(Geom_Line)::DownCast(curve).IsNull() &&
                             !Precision::IsInfinite(first) && !Precision::IsInfinite(last);
        if (sampled) {
            const bool moved = !location.IsIdentity();
            const gp_Trsf transform = location.Transformation();
            std::uint32_t previous = 0;
            for (int k = 0; k < kSamples; ++k) {
                // Dividing by 99 puts k = 0 on first and k = 99 on last, so both ends are hit. The
                // product is already a double when divided, so no fraction is lost.
                gp_Pnt p = curve->Value(first + (last - first) * k / (kSamples - 1));
                if (moved)
                    p.Transform(transform);
                const auto index = static_cast<std::uint32_t>(edges.positions.size());
                edges.positions.push_back(toVec3(p));
                // The first sample has no predecessor: 100 points make 99 segments and 198
                // indices, with inner points shared by two segments.
                if (k > 0) {
                    edges.indices.push_back(previous);
                    edges.indices.push_back(index);
                }
                previous = index;
            }
            continue;
        }
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(edge, v1, v2);
        // An edge open at one end has no second point to draw to.
        if (v1.IsNull() || v2.IsNull())
            continue;
        // BRep_Tool::Pnt already places the vertex in the shape's frame; the
        // curve's location must not be applied a second time.
        appendStepSegment(edges, toVec3(BRep_Tool::Pnt(v1)), toVec3(BRep_Tool::Pnt(v2)));
    }
}

// Everything after the read: transfer, mesh and convert.
bool convertStepReader(STEPControl_Reader &reader, StepMeshData &faces, StepMeshData &edges,
                       StepReadFailure *why, JobContext *context)
{
    stepCheck(context);
    if (context)
        context->progress(kStepRead);
    // Declared before the scope so that it is destroyed after it; the scope reports to the
    // indicator until it closes. Without a context it stays null and an empty range reports
    // nothing.
    Handle(StepProgress) indicator;
    if (context)
        indicator = new StepProgress(*context);
    // Two equal steps: the first goes to the transfer, the second to the mesher.
    Message_ProgressScope steps(indicator.IsNull() ? Message_ProgressRange() : indicator->Start(),
                                "STEP", 2);
    const int roots = reader.NbRootsForTransfer();
    std::cout << "STEP roots: " << roots << std::endl;
    if (roots <= 0) {
        std::cerr << "No transferable roots in STEP file." << std::endl;
        return stepFail(why, StepReadFailure::NoRoots);
    }
    const int transferred = reader.TransferRoots(steps.Next());
    // A transfer cut short by a stop holds only some of the shapes.
    stepCheck(context);
    std::cout << "Transferred roots: " << transferred << std::endl;
    if (transferred <= 0) {
        std::cerr << "Failed to transfer STEP roots." << std::endl;
        reader.PrintCheckTransfer(Standard_True, IFSelect_ItemsByEntity);
        return stepFail(why, StepReadFailure::TransferFailed);
    }
    // A partial transfer is accepted: with 3 of 5 roots the import goes on with those 3.
    if (transferred != roots)
        std::cerr << "Warning: only " << transferred << " / " << roots << " roots were transferred."
                  << std::endl;
    // Several transferred roots come back as one compound, so the code below handles a single
    // shape either way.
    const TopoDS_Shape shape = reader.OneShape();
    if (shape.IsNull()) {
        std::cerr << "Transferred shape is null." << std::endl;
        return stepFail(why, StepReadFailure::NoGeometry);
    }
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    // Must come before Get, which throws on a void box.
    if (box.IsVoid()) {
        std::cerr << "Transferred shape has no geometry." << std::endl;
        return stepFail(why, StepReadFailure::NoGeometry);
    }
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The longest side decides: a box of 20 x 5 x 120 gives 120 and so a deflection of 0.1.
    const double deflection = stepLinearDeflection(std::max({x1 - x0, y1 - y0, z1 - z0}));

    const auto meshStart = StepClock::now();
    IMeshTools_Parameters parameters;
    parameters.Deflection = deflection;
    // With Relative set, the deflection is a factor of the edge's size rather than a length in
    // model units. Angle is in radians, about 5.7 degrees.
    parameters.Relative = Standard_True;
    parameters.Angle = 0.1;
    parameters.InParallel = Standard_True;
    // The constructor does the meshing and stores the triangles in the shape's faces. With
    // InParallel set, StepProgress can be called from several threads meanwhile.
    BRepMesh_IncrementalMesh mesher(shape, parameters, steps.Next());
    std::cout << "move:" << stepMsSince(meshStart) << "ms" << std::endl;
    // A cancelled mesher leaves faces without triangles, which must not pass for a finished model.
    stepCheck(context);
    if (context)
        context->progress(kStepMeshed);

    // The position in faceMap is the face number, so the same map must serve collectStepFaces and
    // analyzeBrepFaces.
    TopTools_IndexedMapOfShape faceMap, edgeMap;
    TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
    TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);

    auto start = StepClock::now();
    if (!collectStepFaces(faceMap, faces, context)) {
        std::cerr << "STEP model has too many vertices." << std::endl;
        return stepFail(why, StepReadFailure::TooLarge);
    }
    std::cout << " loop A :" << stepMsSince(start) << "ms" << std::endl;
    start = StepClock::now();
    // Needs the complete positions and indices of collectStepFaces.
    computeStepNormals(faces);
    std::cout << " loop B :" << stepMsSince(start) << "ms" << std::endl;
    start = StepClock::now();
    collectStepEdges(edgeMap, edges, context);
    std::cout << " loop C :" << stepMsSince(start) << "ms" << std::endl;
    start = StepClock::now();
    // Runs once after the last edge; padding between edges would shift the index pairs that
    // follow.
    padEdgeIndices(edges.indices);
    std::cout << " loop D :" << stepMsSince(start) << "ms" << std::endl;

    stepCheck(context);
    // The callback lets a cancel end the analysis by an exception from inside it.
    BrepFaceAnalysis analysis =
        analyzeBrepFaces(faceMap, edgeMap, nullptr, [context] { stepCheck(context); });
    if (context)
        context->progress(kStepConverted);
    faces.faceRecords = std::move(analysis.records);
    faces.faceAdjacency = std::move(analysis.adjacency);
    if (why)
        *why = StepReadFailure::None;
    return true;
}

} // namespace

// Steps up with the size of the model. The limits themselves belong to the finer step: exactly 100
// gives 0.05, and 100.1 gives 0.1.
double stepLinearDeflection(double largestExtent)
{
    if (largestExtent > 1000.0)
        return 0.5;
    if (largestExtent > 100.0)
        return 0.1;
    if (largestExtent > 10.0)
        return 0.05;
    return 0.01;
}

// Repeats the last index until the count divides by three: {0, 1, 2, 3} becomes {0, 1, 2, 3, 3,
// 3}, whose extra segment has no length. An empty list stays empty, as back() needs an element.
void padEdgeIndices(std::vector<std::uint32_t> &indices)
{
    if (indices.empty())
        return;
    while (indices.size() % 3 != 0)
        indices.push_back(indices.back());
}

namespace {

// Reads the bounded, nesting-checked STEP text into a reader and hands it to use.
bool readStepText(std::istream &in, const std::string &name, StepReadFailure *why,
                  JobContext *context, const std::function<bool(STEPControl_Reader &)> &use)
{
    // Bound what OpenCASCADE will hold before it reads anything.
    const std::streampos here = in.tellg();
    // A stream that cannot tell its position, such as a pipe, is not seekable; the read loop then
    // enforces the size limit alone.
    const bool seekable = here != std::streampos(-1) && in.seekg(0, std::ios::end);
    if (seekable) {
        // Counts from the current position, not the start, so a stream that was partly read is
        // measured by what remains.
        const std::streamoff left = in.tellg() - here;
        in.seekg(here);
        if (!in) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::Unreadable);
        }
        if (left <= 0) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::Empty);
        }
        if (left > kMaxStepFileBytes) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::TooLarge);
        }
    }
    // Clears the fail bit a refused tellg or seekg leaves behind, which would stop the reads
    // below.
    in.clear();
    stepCheck(context);
    // The parser recurses once per nesting level: measure it first. A stream
    // that cannot go back is kept in memory for the parser.
    StepNestingScan scan;
    std::string kept;
    std::unique_ptr<std::istringstream> keptStream;
    {
        constexpr std::size_t kChunk = 1 << 16;
        std::unique_ptr<char[]> chunk(new char[kChunk]);
        long long total = 0;
        // The last read usually falls short and fails, yet its bytes count: 100,000 bytes arrive
        // as 65,536 and then 34,464, and the next read gets 0 and ends the loop.
        while (in.read(chunk.get(), static_cast<std::streamsize>(kChunk)) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            total += static_cast<long long>(got);
            // Counted again here because an unseekable stream gave no size beforehand; it also
            // caps what kept can hold.
            if (total > kMaxStepFileBytes) {
                std::cerr << "Error reading STEP file." << std::endl;
                return stepFail(why, StepReadFailure::TooLarge);
            }
            if (!scan.feed(chunk.get(), got)) {
                std::cerr << "Error reading STEP file: lists nested deeper than "
                          << kMaxStepNesting << " levels." << std::endl;
                return stepFail(why, StepReadFailure::TooDeep);
            }
            if (!seekable)
                kept.append(chunk.get(), got);
            stepCheck(context);
        }
        // Reaching the end sets just the eof and fail bits; bad means the read itself broke, so
        // the text may be incomplete.
        if (in.bad()) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::Unreadable);
        }
        if (total == 0) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::Empty);
        }
    }
    // The loop ended with the fail bit set, and seekg would fail until it is cleared.
    in.clear();
    if (seekable && !in.seekg(here)) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::Unreadable);
    }
    if (!seekable)
        keptStream = std::make_unique<std::istringstream>(std::move(kept));
    std::istream &text = keptStream ? *keptStream : in;
    try {
        // The reader lives just for this block, so use must take what it needs from it before
        // returning.
        STEPControl_Reader reader;
        if (reader.ReadStream(name.c_str(), text) != IFSelect_RetDone) {
            std::cerr << "Error reading STEP file." << std::endl;
            return stepFail(why, StepReadFailure::NotStep);
        }
        // Called inside the try so that exceptions from the transfer, the mesher and the
        // conversion also become a reason in why.
        return use(reader);
    } catch (const JobCancelled &) {
        // Has to come first: the handlers below would otherwise report a cancel as a damaged file.
        throw;
    } catch (const Standard_Failure &failure) {
        // Damaged files can make the transfer or the mesher give up midway.
        std::cerr << "Error reading STEP file: " << failure.GetMessageString() << std::endl;
        return stepFail(why, StepReadFailure::TransferFailed);
    } catch (const std::exception &e) {
        std::cerr << "Error reading STEP file: " << e.what() << std::endl;
        return stepFail(why, StepReadFailure::NotStep);
    } catch (...) {
        // Whatever else OpenCASCADE throws on a file refuses that file.
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::NotStep);
    }
}

// Opens a plain STEP file within the size bound.
bool openStepFile(const std::string &utf8Path, std::ifstream &in, StepReadFailure *why)
{
    // The path is UTF-8, which u8path converts to the platform's own encoding.
    const std::filesystem::path path = std::filesystem::u8path(utf8Path);
    std::error_code ec;
    // Devices and pipes never end; only a plain file is read.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::Unreadable);
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the size is used: on error file_size returns the largest value, which turns
    // into -1 as a long long and would slip past the limit below.
    if (ec) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::Unreadable);
    }
    if (size == 0) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::Empty);
    }
    if (static_cast<long long>(size) > kMaxStepFileBytes) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::TooLarge);
    }
    // Binary mode keeps line ends untranslated, so stream positions and byte counts match the
    // file.
    in.open(path, std::ios::binary);
    if (!in) {
        std::cerr << "Error reading STEP file." << std::endl;
        return stepFail(why, StepReadFailure::Unreadable);
    }
    return true;
}

} // namespace

bool readStepStream(std::istream &in, const std::string &name, StepMeshData &faces,
                    StepMeshData &edges, StepReadFailure *why, JobContext *context)
{
    return readStepText(in, name, why, context, [&](STEPControl_Reader &reader) {
        // Filled locally and moved out on success, so a failure or cancel halfway leaves the
        // caller's records as they were.
        StepMeshData readFaces, readEdges;
        readEdges.primitive = MeshPrimitive::Lines;
        if (!convertStepReader(reader, readFaces, readEdges, why, context))
            return false;
        faces = std::move(readFaces);
        edges = std::move(readEdges);
        return true;
    });
}

bool readStepFile(const std::string &utf8Path, StepMeshData &faces, StepMeshData &edges,
                  StepReadFailure *why, JobContext *context)
{
    std::ifstream in;
    if (!openStepFile(utf8Path, in, why))
        return false;
    return readStepStream(in, utf8Path, faces, edges, why, context);
}

// Passes the same size and nesting checks as a mesh read but stops at the shape: nothing is meshed
// here, and with no context there is neither progress nor cancel.
bool readStepShape(const std::string &utf8Path, TopoDS_Shape &shape, StepReadFailure *why)
{
    std::ifstream in;
    if (!openStepFile(utf8Path, in, why))
        return false;
    return readStepText(in, utf8Path, why, nullptr, [&](STEPControl_Reader &reader) {
        // A file without roots also lands here, as TransferFailed rather than the NoRoots of
        // convertStepReader.
        if (reader.TransferRoots() <= 0)
            return stepFail(why, StepReadFailure::TransferFailed);
        const TopoDS_Shape read = reader.OneShape();
        if (read.IsNull())
            return stepFail(why, StepReadFailure::NoGeometry);
        // Assigned last, so shape keeps its old value on failure.
        shape = read;
        if (why)
            *why = StepReadFailure::None;
        return true;
    });
}

// Runs the full read, meshing included, and keeps just the face data. The outputs are written
// after it succeeds.
bool readStepFaceRecords(const std::string &utf8Path, std::vector<FaceRecord> &records,
                         std::vector<std::vector<std::int32_t>> &neighbours,
                         std::int32_t &numberedFaces, StepReadFailure *why, JobContext *context)
{
    StepMeshData faces, edges;
    if (!readStepFile(utf8Path, faces, edges, why, context))
        return false;
    // The highest number on a vertex. Faces without triangles at the end of the map are not
    // counted, so this can be below the number of records: 5 faces with the last one unmeshed give
    // 4.
    float highest = 0.0f;
    for (const float id : faces.faceIds)
        highest = std::max(highest, id);
    numberedFaces = static_cast<std::int32_t>(highest);
    records = std::move(faces.faceRecords);
    neighbours = std::move(faces.faceAdjacency);
    return true;
}
