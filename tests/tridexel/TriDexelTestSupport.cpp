#include "TriDexelTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tridexel::test {

std::string closedMeshProblem(const TriDexelMesh &mesh)
{
    using Key = std::tuple<float, float, float>;
    std::map<std::pair<Key, Key>, int> edges;
    const auto key = [&](std::uint32_t i) {
        const TriDexelVertex &v = mesh.vertices.at(i);
        return Key{v.x, v.y, v.z};
    };
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const Key a = key(mesh.indices[t + std::size_t(e)]);
            const Key b = key(mesh.indices[t + std::size_t((e + 1) % 3)]);
            if (a == b)
                continue;
            edges[{a, b}] += 1;
        }
    }
    for (const auto &[edge, n] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        const int m = back == edges.end() ? 0 : back->second;
        if (n != m)
            return "an edge is used " + std::to_string(n) + " times one way and " +
                   std::to_string(m) + " the other";
    }
    return {};
}

std::size_t edgesNotOfTwoFaces(const TriDexelMesh &mesh)
{
    using Point = std::array<float, 3>;
    std::vector<std::pair<Point, Point>> edges;
    edges.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (std::size_t e = 0; e < 3; ++e) {
            const TriDexelVertex &a = mesh.vertices.at(mesh.indices[t + e]);
            const TriDexelVertex &b = mesh.vertices.at(mesh.indices[t + (e + 1) % 3]);
            edges.push_back(std::minmax(Point{a.x, a.y, a.z}, Point{b.x, b.y, b.z}));
        }
    std::sort(edges.begin(), edges.end());
    std::size_t wrong = 0;
    for (auto run = edges.begin(); run != edges.end();) {
        const auto runEnd = std::upper_bound(run, edges.end(), *run);
        wrong += runEnd - run != 2 ? 1 : 0;
        run = runEnd;
    }
    return wrong;
}

std::optional<std::string> admeshRepairs(const TriDexelMesh &mesh)
{
    char folder[] = "/tmp/tridexel-admesh-XXXXXX";
    if (!mkdtemp(folder))
        return std::nullopt;
    const std::filesystem::path dir(folder);
    const std::filesystem::path stl = dir / "stock.stl";
    const std::filesystem::path report = dir / "report.txt";
    {
        std::ofstream out(stl, std::ios::binary);
        const char header[80] = {};
        out.write(header, sizeof header);
        const auto count = std::uint32_t(mesh.indices.size() / 3);
        out.write(reinterpret_cast<const char *>(&count), 4);
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            float facet[12] = {};
            for (std::size_t k = 0; k < 3; ++k) {
                const TriDexelVertex &v = mesh.vertices.at(mesh.indices[t + k]);
                facet[3 + 3 * k] = v.x;
                facet[4 + 3 * k] = v.y;
                facet[5 + 3 * k] = v.z;
            }
            out.write(reinterpret_cast<const char *>(facet), sizeof facet);
            const std::uint16_t attributes = 0;
            out.write(reinterpret_cast<const char *>(&attributes), 2);
        }
    }
    // The folder's name is ours (mkdtemp), so it is safe in the command.
    const std::string command =
        "admesh '" + stl.string() + "' > '" + report.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::optional<std::string> found;
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream in(report);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::map<std::string, double> values;
        const std::regex entry(R"(([A-Za-z][A-Za-z0-9 ]*[A-Za-z0-9])\s*:\s*(-?[0-9.]+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
             it != std::sregex_iterator(); ++it)
            values.emplace((*it)[1].str(), std::stod((*it)[2].str()));
        if (values.count("Number of facets")) {
            found = std::string();
            for (const char *label :
                 {"Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                  "Backwards edges", "Degenerate facets", "Total disconnected facets"}) {
                const auto it = values.find(label);
                if (it != values.end() && it->second != 0.0)
                    *found += (found->empty() ? "" : ", ") + std::string(label) + " " +
                              std::to_string(it->second);
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return found;
}

double meshVolume(const TriDexelMesh &mesh)
{
    double v = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const TriDexelVertex &a = mesh.vertices[mesh.indices[t]];
        const TriDexelVertex &b = mesh.vertices[mesh.indices[t + 1]];
        const TriDexelVertex &c = mesh.vertices[mesh.indices[t + 2]];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
              double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

} // namespace tridexel::test
