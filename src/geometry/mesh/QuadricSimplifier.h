#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class JobContext;

// Largest OBJ or mz3 file (after gzip) the simplifier's readers take, in bytes. Its tables
// cost about twenty times the bytes of the shortest vertex or face line.
constexpr std::size_t kMaxSimplifierFileBytes = std::size_t(256) << 20;

// Symmetric 4 x 4 error quadric of the edge-collapse simplifier, as its ten distinct entries:
// row 1 m0 m1 m2 m3, row 2 m1 m4 m5 m6, row 3 m2 m5 m7 m8, row 4 m3 m6 m8 m9.
struct Quadric
{
    std::array<double, 10> m{};

    Quadric() = default;
    // The squared distance to the plane a x + b y + c z + d = 0 (a unit normal (a, b, c)).
    static Quadric plane(double a, double b, double c, double d);

    // The quadric's value at (x, y, z): the summed squared plane distances there.
    double evaluate(double x, double y, double z) const;
    // Determinant of the 3 x 3 matrix of entries m[a11] ... m[a33], row by row.
    double determinant3(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32,
                        int a33) const;

    Quadric &operator+=(const Quadric &other);
    friend Quadric operator+(Quadric a, const Quadric &b) { return a += b; }
};

// One vertex of the simplifier's tables. Only the position is meaningful once an entry
// returns; the other fields are its working state.
struct SimplifierVertex
{
    glm::dvec3 position{0.0};
    std::size_t firstRef = 0;  // first entry of its triangles in the reference table
    std::int32_t refCount = 0; // corners of live triangles at this vertex
    Quadric quadric;           // sum of the plane quadrics of its triangles
    std::int32_t border = 0;   // 1 on an open boundary
};

// One triangle of the simplifier's tables.
struct SimplifierTriangle
{
    // attributes bit: the triangle carries texture coordinates.
    static constexpr std::int32_t kHasUvs = 4;

    std::array<std::int32_t, 3> vertices{};
    // Collapse errors of the edges 0-1, 1-2 and 2-0, then the smallest of the three.
    std::array<double, 4> errors{};
    std::int32_t deleted = 0;
    std::int32_t dirty = 0;
    std::int32_t attributes = 0;
    glm::dvec3 normal{0.0};
    std::array<glm::dvec3, 3> uvs{}; // (u, v, w) per corner; files keep u and v
    std::int32_t material = -1;      // index into materialNames, -1 for none
};

// A corner of a triangle, as listed for the vertex at that corner.
struct TriangleRef
{
    std::int32_t triangle = 0;
    std::int32_t corner = 0;
};

// Reduces a triangle mesh by edge collapses ranked by quadric error metrics (Garland and
// Heckbert): collapses below an error threshold that grows pass by pass, until a target
// triangle count is reached or the passes run out. Each object owns its tables, so separate
// objects may simplify at the same time on different threads; one object is used by one
// thread at a time.
//
// The caller fills `vertices` (positions) and `triangles` (corners, and attributes, texture
// coordinates and material where it has them), runs an entry, and reads both tables back:
// every entry leaves them compacted (no deleted triangle, no unused vertex, indices
// renumbered). The OBJ and mz3 functions read and write the same tables.
class QuadricSimplifier
{
public:
    std::vector<SimplifierVertex> vertices;
    std::vector<SimplifierTriangle> triangles;
    std::vector<std::string> materialNames;
    std::string materialLibrary;

    // Collapses edges until at most `target` triangles are left or 100 passes have run; the
    // threshold of pass k is 1e-9 (k + 3)^aggressiveness (squared model units). Fewer
    // collapses than asked is no failure: compare triangles.size() with the target. verbose
    // logs the progress every fifth pass. job, when given, gets progress and may cancel
    // (JobCancelled passes through; the tables are then half done, fit only to be dropped).
    // Throws GeometryError when a corner names no vertex or the tables are too large for
    // 32-bit indices.
    void simplify(std::int32_t target, double aggressiveness, bool verbose,
                  JobContext *job = nullptr);
    // Collapses only edges whose error is below the double epsilon, until a pass finds none.
    void simplify_lossless(bool verbose, JobContext *job = nullptr);

    // Wavefront OBJ text: "v", "vt", "f" (v, v//, v//n, v/t/n or v/t corners, the first three
    // of each face), "usemtl" and "mtllib". Replaces the vertex and triangle tables; material
    // names of this read are appended to materialNames. Face indices may be negative (counted
    // back from the vertices read so far). On false the tables are empty and error, when
    // given, holds the English reason with the line number.
    bool read_obj(const std::string &path, bool readUvs, std::string *error = nullptr);
    bool parseObj(const char *data, std::size_t size, bool readUvs, std::string *error = nullptr);
    // mz3 binary mesh, plain or gzip-compressed. Counts and indices are checked against the
    // bytes present before anything is sized by them. On false the tables are empty.
    bool read_mz3(const std::string &path, std::string *error = nullptr);
    bool parseMz3(const char *data, std::size_t size, std::string *error = nullptr);
    // Writers: the live triangles and every vertex, replacing `path` only once the new file
    // is complete (owner read and write only). Numbers are written without the locale. On
    // false the old file is untouched and error holds the reason.
    bool write_obj(const std::string &path, std::string *error = nullptr) const;
    bool write_mz3(const std::string &path, std::string *error = nullptr) const;
    // The bytes the writers put in the file; false (and error) when the tables cannot be
    // written, such as an mz3 without any live triangle.
    bool objText(std::string &out, std::string *error = nullptr) const;
    bool mz3Bytes(std::string &out, std::string *error = nullptr) const;

    // Skips leading white space of `text` and cuts trailing white space in place; returns
    // the start of what is left.
    static char *strip_blanks(char *text);

    // Barycentric coordinates (u, v, w) of p in the triangle a, b, c; not finite for a
    // triangle without area.
    static glm::dvec3 barycentric(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                                  const glm::dvec3 &c);
    // u t0 + v t1 + w t2 for the weights (u, v, w).
    static glm::dvec3 interpolate(const glm::dvec3 &weights, const glm::dvec3 &t0,
                                  const glm::dvec3 &t1, const glm::dvec3 &t2);

private:
    void checkTables() const;
    void rebuild_references(int pass);
    void compact();
    double collapse_error(std::int32_t i1, std::int32_t i2, glm::dvec3 &target) const;
    bool collapse_flips(const glm::dvec3 &target, std::int32_t i0, std::int32_t i1,
                        std::vector<std::int32_t> &marks) const;
    void reattach_triangles(std::int32_t i0, std::int32_t walked,
                            const std::vector<std::int32_t> &marks, std::int64_t &deleted);
    void interpolate_uvs(std::int32_t walked, const glm::dvec3 &target,
                         const std::vector<std::int32_t> &marks);
    void updateErrors(SimplifierTriangle &t) const;
    bool tryCollapse(std::size_t t, double threshold, std::int64_t &deleted);

    std::vector<TriangleRef> m_references;
    std::vector<std::int32_t> m_marks0;
    std::vector<std::int32_t> m_marks1;
};
