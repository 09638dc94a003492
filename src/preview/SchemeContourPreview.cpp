#include "SchemeContourPreview.h"

#include <render/primitives/Mesh.h>

#include <QTimer>

#include <unordered_set>

namespace SchemeContourPreview {

namespace {

std::int64_t g_generation = 0;

void runIfCurrent(std::int64_t scheduled, std::function<void()> step, bool again)
{
    // No context object: no widget's lifetime cancels the step, only the generation does.
    QTimer::singleShot(0, [scheduled, step = std::move(step), again] {
        if (g_generation != scheduled)
            return;
        step();
        if (again)
            runIfCurrent(scheduled, step, false);
    });
}

} // namespace

Mesh *bodyRootOf(Mesh *mesh)
{
    if (!mesh || !mesh->parent)
        return mesh;
    Mesh *node = mesh;
    while (node->parent && node->parent->parent)
        node = node->parent;
    return node;
}

std::vector<std::vector<Mesh *>> groupMeshesByBody(const std::vector<Mesh *> &meshes)
{
    std::vector<std::vector<Mesh *>> groups;
    std::vector<Mesh *> keys;
    std::unordered_set<Mesh *> seen;
    for (Mesh *mesh : meshes) {
        if (!mesh || !seen.insert(mesh).second)
            continue;
        Mesh *key = bodyRootOf(mesh);
        std::size_t k = 0;
        while (k < keys.size() && keys[k] != key)
            ++k;
        if (k == keys.size()) {
            keys.push_back(key);
            groups.emplace_back();
        }
        groups[k].push_back(mesh);
    }
    return groups;
}

RingChoice outerRingsByNesting(const std::vector<int> &parents, int ringCount)
{
    RingChoice out;
    if (int(parents.size()) != ringCount) {
        out.fallback = true;
        return out;
    }
    for (int i = 0; i < ringCount; ++i) {
        int depth = 0;
        int at = parents[std::size_t(i)];
        while (at >= 0) {
            if (at >= ringCount || depth + 1 >= ringCount) {
                return RingChoice{true, {}, {}};
            }
            ++depth;
            at = parents[std::size_t(at)];
        }
        (depth % 2 ? out.holes : out.kept).push_back(i);
    }
    if (out.kept.empty())
        return RingChoice{true, {}, {}};
    return out;
}

std::int64_t generation()
{
    return g_generation;
}

void advanceGeneration()
{
    ++g_generation;
}

void scheduleSelection(const std::function<void()> &step, bool twice)
{
    runIfCurrent(g_generation, step, twice);
}

} // namespace SchemeContourPreview
