// The B-rep face records of the installed real parts, to the bit, against the digests kept in
// tests/data/import/brep-face-records.txt: work meant only to make the analysis faster must
// leave every record as it was. After a change meant to alter the records, write the file
// afresh with
//   FENRIK_WRITE_RECORD_DIGESTS=<path> import_tests --gtest_filter='BrepRecordDigests.*'
// and say in the commit which records moved and why. And the face classifier the analysis
// builds once per face, against OpenCASCADE's exact classifier made afresh for each point.

#include "SolidParts.h"

#include <import/step/internal/AnalyticSurface.h>
#include <import/step/internal/BrepFaceAnalysis.h>

#include <support/TestData.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// FNV-1a over the bytes of each value: doubles and floats by their bits, so -0 and 0 differ.
class Digest
{
public:
    // Callers pass scalars and enums, whose bytes are all value. A struct with padding would
    // satisfy the assertion yet feed in bytes that no one set, so its digest could differ from run
    // to run.
    template <typename T> void add(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // The order of values counts as much as the values, because each byte is mixed in and then
        // multiplied through the whole state. The product wraps modulo 2^64, which unsigned
        // arithmetic defines.
        for (unsigned char b : bytes) {
            hash_ ^= b;
            hash_ *= 1099511628211ull;
        }
    }
    // For a vector, overload resolution prefers this plain function to the template, so the
    // components are hashed one after the other, three calls for three floats.
    void add(const glm::vec3 &v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const glm::dvec3 &v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// Fields go in one after another without names or separators, so the order below is part of the
// format of the kept file. Moving, adding or dropping a line, or changing the width of a field's
// type, alters the digests although no record changed, and the file must then be written afresh.
std::uint64_t recordDigest(const FaceRecord &r, const std::vector<std::int32_t> &neighbours)
{
    Digest d;
    d.add(r.faceId);
    // The count goes in ahead of the elements, so that the end of the list is itself part of the
    // digest and an element cannot pass for the field that follows.
    d.add(r.triangles.size());
    for (std::int32_t t : r.triangles)
        d.add(t);
    d.add(r.surfaceKind);
    d.add(r.blendMark);
    d.add(r.area);
    d.add(r.axis);
    d.add(r.centroid);
    d.add(r.axisPoint);
    d.add(r.radius);
    d.add(r.semiAngle);
    d.add(r.angularSpan);
    d.add(r.zMin);
    d.add(r.zMax);
    d.add(r.boxMin);
    d.add(r.boxMax);
    d.add(r.boxValid);
    d.add(r.height);
    d.add(r.axialMin);
    d.add(r.axialMax);
    d.add(r.holeGroup);
    d.add(r.patchId);
    d.add(r.holeRadius);
    d.add(r.holeDepth);
    d.add(r.isHoleFace);
    d.add(r.hasFlatBottom);
    d.add(r.majorRadius);
    d.add(r.blendSize);
    d.add(r.groupKind);
    d.add(r.groupWidth);
    d.add(r.widthPointA);
    d.add(r.widthPointB);
    d.add(r.widthVectors.size());
    for (const glm::dvec3 &v : r.widthVectors)
        d.add(v);
    d.add(r.hasGroupWidth);
    d.add(r.groupId);
    d.add(r.topShaded);
    d.add(r.shadingFaceId);
    d.add(r.facesInward);
    d.add(r.threadMark);
    d.add(r.threadGroup);
    d.add(neighbours.size());
    for (std::int32_t n : neighbours)
        d.add(n);
    return d.value();
}

// Per part (by file name): its face records' digests in face order.
using Digests = std::map<std::string, std::vector<std::uint64_t>>;

// A file that cannot be opened gives an empty map, which the test below turns into a failure
// unless it is writing. Digests ahead of the first "part" line belong to no part and are dropped.
Digests readDigests(const QString &path)
{
    Digests out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&file);
    // Points into the map's value. It stays valid while further parts are inserted, because
    // std::map does not move its nodes.
    std::vector<std::uint64_t> *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith(QLatin1String("part "))) {
            current = &out[line.mid(5).toStdString()];
            continue;
        }
        // A line that is not hexadecimal reads as 0 and still takes its place in the list, so it
        // shows up as a changed record instead of shifting the ones after it.
        if (current)
            current->push_back(line.toULongLong(nullptr, 16));
    }
    return out;
}

} // namespace

TEST(BrepRecordDigests, EveryInstalledPartKeepsItsRecordsToTheBit)
{
    const Digests kept =
        readDigests(fenrik::test::testDataPath(QStringLiteral("import/brep-face-records.txt")));
    const char *writeTo = std::getenv("FENRIK_WRITE_RECORD_DIGESTS");
    ASSERT_TRUE(writeTo || !kept.empty()) << "the kept digests are missing";
    QString written = QStringLiteral("# part <file name>, then one digest per face record\n");
    int compared = 0;
    for (const SolidPart &part : sharedSolidParts()) {
        const TopoDS_Shape &shape = part.shape;
        // Parts are keyed by file name without the folder, so the digests hold wherever the
        // packages put the part. Two parts of the same file name would share one entry.
        const std::string name =
            QFileInfo(QString::fromStdString(part.path)).fileName().toStdString();
        SCOPED_TRACE(name);
        TopTools_IndexedMapOfShape faces, edges;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        // Heights come from the triangulation when there is one, as in the reader.
        triangulateByFace(shape);
        const BrepFaceAnalysis analysis = analyzeBrepFaces(faces, edges);
        // Records and adjacency are parallel lists: the loop below reads both at the same k.
        ASSERT_EQ(analysis.records.size(), analysis.adjacency.size());
        std::vector<std::uint64_t> now;
        for (std::size_t k = 0; k < analysis.records.size(); ++k)
            now.push_back(recordDigest(analysis.records[k], analysis.adjacency[k]));
        written += QStringLiteral("part %1\n").arg(QString::fromStdString(name));
        // Sixteen hexadecimal digits padded with zeros, so 0x1f is written as 000000000000001f;
        // readDigests reads it back in base 16.
        for (std::uint64_t h : now)
            written += QStringLiteral("%1\n").arg(h, 16, 16, QLatin1Char('0'));
        const auto found = kept.find(name);
        // When writing, nothing is compared, since the kept file may lack this part or hold
        // outdated digests.
        if (writeTo)
            continue;
        ASSERT_NE(found, kept.end()) << "no digests kept for this part";
        // The lengths must agree before the loop below indexes both lists with k. A failed ASSERT
        // leaves the whole test, so the parts after this one are then not compared.
        ASSERT_EQ(now.size(), found->second.size());
        std::string moved;
        for (std::size_t k = 0; k < now.size(); ++k)
            if (now[k] != found->second[k])
                moved += " " + std::to_string(k + 1);
        EXPECT_TRUE(moved.empty()) << "records that changed (face ids):" << moved;
        ++compared;
    }
    // The file is opened only after every part has been analysed. An assertion that fails in the
    // loop returns before this point and leaves the old file as it was.
    if (writeTo) {
        QFile out(QString::fromLocal8Bit(writeTo));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        out.write(written.toUtf8());
        GTEST_SKIP() << "digests written to " << writeTo;
    }
    if (compared == 0)
        GTEST_SKIP() << "no sample part installed (packages occt-misc, freecad-common)";
}

// The faces the analysis classifies points on (those left freeform after the elementary
// kinds), at the analysis's 7 x 7 cell centres and at the cell corners, borders included,
// where trimming curves often run.
TEST(FacePointClassifier, AnswersAsTheExactClassifierOnEveryFreeformFace)
{
    int faceCount = 0, pointCount = 0;
    for (const SolidPart &part : sharedSolidParts()) {
        SCOPED_TRACE(part.path);
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
        for (int k = 1; k <= faces.Extent(); ++k) {
            const TopoDS_Face face = TopoDS::Face(faces(k));
            // Relies on the order of GeomAbs_SurfaceType: plane, cylinder, cone, sphere and torus
            // come first, the freeform kinds after them.
            if (BRepAdaptor_Surface(face).GetType() <= GeomAbs_Torus)
                continue;
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(face, u0, u1, v0, v1);
            // One infinite or NaN bound makes the sum non-finite, so a single test covers all
            // four.
            if (!std::isfinite(u0 + u1 + v0 + v1))
                continue;
            SCOPED_TRACE("face " + std::to_string(k));
            const FacePointClassifier classifier(face);
            ++faceCount;
            // Offset 0.5 gives the 49 cell centres, (i + 0.5) / 7. Offset 0 gives the 64 corners,
            // i / 7 from 0 to 1, the borders included: 113 points a face.
            for (const double offset : {0.5, 0.0})
                for (int i = 0; i < (offset > 0.0 ? 7 : 8); ++i)
                    for (int j = 0; j < (offset > 0.0 ? 7 : 8); ++j) {
                        const double u = u0 + (u1 - u0) * (i + offset) / 7.0;
                        const double v = v0 + (v1 - v0) * (j + offset) / 7.0;
                        bool exact = false, exactThrew = false;
                        try {
                            const TopAbs_State state =
                                BRepClass_FaceClassifier(face, gp_Pnt2d(u, v), 1e-7, Standard_False,
                                                         0.1)
                                    .State();
                            // A point on the boundary counts as inside, and the face's own
                            // classifier has to follow the same convention.
                            exact = state == TopAbs_IN || state == TopAbs_ON;
                        } catch (const Standard_Failure &) {
                            exactThrew = true;
                        }
                        // Where the exact classifier throws there is no answer to compare with, so
                        // the point is left out of the count too.
                        if (exactThrew)
                            continue;
                        ++pointCount;
                        EXPECT_EQ(classifier.contains(u, v), exact) << "at " << u << ", " << v;
                    }
        }
    }
    if (faceCount == 0)
        GTEST_SKIP() << "no sample part with freeform faces installed (packages occt-misc, "
                        "freecad-common)";
    std::cout << pointCount << " points on " << faceCount << " freeform faces\n";
}
