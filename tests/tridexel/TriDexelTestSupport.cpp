#include "TriDexelTestSupport.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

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
