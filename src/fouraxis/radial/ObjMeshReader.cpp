/*
 * Turns the v and f lines of an OBJ text file into a vertex list and triangles that hold their own
 * corner values. Lines are read one at a time under a length bound, and face indices are resolved
 * at once against the vertices read so far, so a face can refer only to vertices above it. Errors
 * leave as exceptions, never as a partial mesh.
 */
#include "ObjMeshReader.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fouraxis::radial {

namespace {

std::string atLine(const char *what, std::size_t line)
{
    return std::string(what) + std::to_string(line);
}

// Reads one line up to the bound; false at the end of the file.
bool readBoundedLine(std::istream &in, std::string &line, std::size_t number)
{
    line.clear();
    char c;
    // Tells an empty line from the end of the file; a last line without a newline still counts as
    // a line.
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n')
            return true;
        // Tested before the character is added, so a line of exactly kObjMaxLineBytes passes and
        // one more byte throws.
        if (line.size() >= kObjMaxLineBytes)
            throw std::runtime_error(atLine("OBJ line is too long at line ", number));
        line.push_back(c);
    }
    // get() stops both at the end and on a read error; without this test a failed read would pass
    // for a shorter file.
    if (in.bad())
        throw std::runtime_error(atLine("Unable to read OBJ file at line ", number));
    return any;
}

} // namespace

// With 8 vertices read, "3/1/2" gives 2, "-1" gives 7 and "-9" gives -1, which readObjMesh
// rejects. std::stoi throws when the text starts with no number or the number does not fit an int.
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
    PlannerMesh mesh;
    std::string line;
    std::vector<int> face;
    for (std::size_t number = 1; readBoundedLine(in, line, number); ++number) {
        // This also skips the lone carriage return that a blank line with CRLF endings leaves
        // behind.
        if (line.size() < 2)
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            std::array<float, 3> p{};
            if (!(words >> p[0] >> p[1] >> p[2]) || !std::isfinite(p[0]) ||
                !std::isfinite(p[1]) || !std::isfinite(p[2]))
                throw std::runtime_error(atLine("Invalid vertex at OBJ line ", number));
            if (mesh.vertices.size() >= kObjMaxVertices)
                throw std::runtime_error(atLine("OBJ has too many vertices at line ", number));
            mesh.vertices.push_back(p);
        } else if (keyword == "f") {
            face.clear();
            std::string token;
            while (words >> token) {
                int index = 0;
                // Each type is thrown again as itself, so callers can still tell them apart while
                // the message gains the line number.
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
            // A face of 5 corners adds 3 triangles; the skip of faces under 3 corners keeps the
            // subtraction from wrapping.
            if (mesh.triangles.size() + face.size() - 2 > kObjMaxTriangles)
                throw std::runtime_error(atLine("OBJ has too many triangles at line ", number));
            for (std::size_t j = 1; j + 1 < face.size(); ++j) {
                MeshTriangle t;
                t.corners = {mesh.vertices[std::size_t(face[0])],
                             mesh.vertices[std::size_t(face[j])],
                             mesh.vertices[std::size_t(face[j + 1])]};
                mesh.triangles.push_back(t);
            }
        }
    }
    if (mesh.vertices.empty() || mesh.triangles.empty())
        throw std::runtime_error("OBJ contains no usable triangles: " + path.string());
    return mesh;
}

} // namespace fouraxis::radial
