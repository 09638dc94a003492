#include "internal/ObjMeshReader.h"

#include <geometry/mesh/MeshFileBounds.h>

#include <array>
#include <cmath>
#include <fstream>
#include <istream>
#include <streambuf>
#include <system_error>
#include <stdexcept>
#include <vector>

namespace fouraxis::radial {

namespace {

std::string atLine(const char *what, std::size_t line)
{
    return std::string(what) + std::to_string(line);
}

// The face's triangles by ear clipping in its own plane, from the corner after the first on: a
// convex face gives the fan around its first corner, a concave one no triangle outside it. A
// face with no ear left (folded or degenerate) fans the rest.
std::vector<std::array<int, 3>> triangulateFace(const std::vector<std::array<float, 3>> &vertices,
                                                const std::vector<int> &face)
{
    std::vector<std::array<int, 3>> out;
    const std::size_t n = face.size();
    double normal[3] = {0, 0, 0}; // Newell's
    for (std::size_t i = 0; i < n; ++i) {
        const auto &a = vertices[std::size_t(face[i])], &b = vertices[std::size_t(face[(i + 1) % n])];
        normal[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        normal[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        normal[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    int drop = 2;
    if (std::fabs(normal[0]) > std::fabs(normal[1]) && std::fabs(normal[0]) > std::fabs(normal[2]))
        drop = 0;
    else if (std::fabs(normal[1]) > std::fabs(normal[2]))
        drop = 1;
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    const double sign = normal[drop] < 0 ? -1.0 : 1.0;
    const auto at = [&](int k) {
        const auto &p = vertices[std::size_t(k)];
        return std::array<double, 2>{double(p[std::size_t(u)]), sign * double(p[std::size_t(v)])};
    };
    const auto cross = [](const std::array<double, 2> &o, const std::array<double, 2> &a,
                          const std::array<double, 2> &b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<int> ring = face;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        std::size_t ear = m;
        for (std::size_t k = 1; k <= m && ear == m; ++k) {
            const std::size_t i = k % m;
            const auto a = at(ring[(i + m - 1) % m]), b = at(ring[i]), c = at(ring[(i + 1) % m]);
            if (!(cross(a, b, c) > 0))
                continue;
            bool empty = true;
            for (std::size_t j = 0; j < m && empty; ++j) {
                if (j == i || j == (i + 1) % m || j == (i + m - 1) % m)
                    continue;
                const auto p = at(ring[j]);
                empty = !(cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0);
            }
            if (empty)
                ear = i;
        }
        if (ear == m)
            break;
        out.push_back({ring[(ear + m - 1) % m], ring[ear], ring[(ear + 1) % m]});
        ring.erase(ring.begin() + std::ptrdiff_t(ear));
    }
    for (std::size_t j = 1; j + 1 < ring.size(); ++j)
        out.push_back({ring[0], ring[j], ring[j + 1]});
    return out;
}

// Reads one line; false at the end of the file. The file's size was bounded before.
bool readLine(std::istream &in, std::string &line, std::size_t number)
{
    if (std::getline(in, line))
        return true;
    if (in.bad())
        throw std::runtime_error(atLine("Unable to read OBJ file at line ", number));
    return false;
}

// The words of a line read where it lies: a line may be as long as the file, and a copy of
// it would double what it holds.
class LineWords : public std::streambuf
{
public:
    explicit LineWords(std::string &line)
    {
        setg(line.data(), line.data(), line.data() + line.size());
    }
};

} // namespace

int parseObjVertexIndex(const std::string &token, std::size_t vertexCount)
{
    const std::string text = token.substr(0, token.find('/'));
    if (text.empty())
        throw std::runtime_error("OBJ face contains an empty vertex index");
    const int v = std::stoi(text);
    if (v == 0)
        throw std::runtime_error("OBJ vertex indices are one-based; index zero is invalid");
    if (v < 0)
        return int(static_cast<long long>(vertexCount) + v);
    return v - 1;
}

PlannerMesh readObjMesh(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to open OBJ file: " + path.string());
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        throw std::runtime_error("Unable to read OBJ file: " + path.string());
    if (size > std::uintmax_t(kMaxModelFileBytes))
        throw std::runtime_error("OBJ file is too large: " + path.string());
    PlannerMesh mesh;
    std::string line;
    std::vector<int> face;
    for (std::size_t number = 1; readLine(in, line, number); ++number) {
        if (line.size() < 2)
            continue;
        LineWords buffer(line);
        std::istream words(&buffer);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            std::array<float, 3> p{};
            if (!(words >> p[0] >> p[1] >> p[2]) || !std::isfinite(p[0]) ||
                !std::isfinite(p[1]) || !std::isfinite(p[2]))
                throw std::runtime_error(atLine("Invalid vertex at OBJ line ", number));
            if (mesh.vertices.size() >= std::size_t(kMaxModelVertices))
                throw std::runtime_error(atLine("OBJ has too many vertices at line ", number));
            mesh.vertices.push_back(p);
        } else if (keyword == "f") {
            face.clear();
            std::string token;
            while (words >> token) {
                int index = 0;
                try {
                    index = parseObjVertexIndex(token, mesh.vertices.size());
                } catch (const std::out_of_range &e) {
                    throw std::out_of_range(std::string(e.what()) + " at OBJ line " +
                                            std::to_string(number));
                } catch (const std::invalid_argument &e) {
                    throw std::invalid_argument(std::string(e.what()) + " at OBJ line " +
                                                std::to_string(number));
                } catch (const std::runtime_error &e) {
                    throw std::runtime_error(std::string(e.what()) + " at OBJ line " +
                                             std::to_string(number));
                }
                if (index < 0 || std::size_t(index) >= mesh.vertices.size())
                    throw std::runtime_error(
                        atLine("OBJ face index is out of range at line ", number));
                face.push_back(index);
            }
            if (face.size() < 3)
                continue;
            if (face.size() > kObjMaxFaceCorners)
                throw std::runtime_error(atLine("OBJ face has too many corners at line ", number));
            if (mesh.triangles.size() + face.size() - 2 > kObjMaxTriangles)
                throw std::runtime_error(atLine("OBJ has too many triangles at line ", number));
            for (const auto &corners : triangulateFace(mesh.vertices, face)) {
                MeshTriangle t;
                t.corners = {mesh.vertices[std::size_t(corners[0])],
                             mesh.vertices[std::size_t(corners[1])],
                             mesh.vertices[std::size_t(corners[2])]};
                mesh.triangles.push_back(t);
            }
        }
    }
    if (mesh.vertices.empty() || mesh.triangles.empty())
        throw std::runtime_error("OBJ contains no usable triangles: " + path.string());
    return mesh;
}

} // namespace fouraxis::radial
