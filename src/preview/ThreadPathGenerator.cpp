/*
 * Wraps a ToolpathBuilder for one type of thread request: input meshes and mesh names go straight
 * to the builder, a run goes through runThreadRequest, and names and processing time are read back
 * from the builder. Grouping closed meshes works apart from the builder and recolours meshes it is
 * given.
 */
#include "internal/ThreadPathGenerator.h"

#include <render/scene/MeshColor.h>

#include <glm/vec3.hpp>

#include <random>

namespace preview {

namespace {

std::int32_t runThreadRequest(ToolpathBuilder &builder, toolpath::Thread2DPathRequest &request)
{
    return builder.generateThread2D(request);
}

} // namespace

template <typename Request>
ThreadPathGenerator<Request>::ThreadPathGenerator(Scene *scene)
    : toolpathBuilder(std::make_unique<ToolpathBuilder>(scene))
{
}

template <typename Request> ThreadPathGenerator<Request>::~ThreadPathGenerator() = default;

template <typename Request>
void ThreadPathGenerator<Request>::setInputMeshes(std::vector<Mesh *> meshes)
{
    toolpathBuilder->setInputMeshes(std::move(meshes));
}

template <typename Request>
void ThreadPathGenerator<Request>::setMeshNameMap(const MeshNameMap &names)
{
    toolpathBuilder->setMeshNameMap(names);
}

template <typename Request> MeshNameMap ThreadPathGenerator<Request>::getMeshNameMap() const
{
    return toolpathBuilder->getMeshNameMap();
}

template <typename Request> double ThreadPathGenerator<Request>::getProcessingTime() const
{
    return toolpathBuilder->getProcessingTime();
}

template <typename Request> void ThreadPathGenerator<Request>::setRequest(const Request &r)
{
    request = r;
}

template <typename Request> std::int32_t ThreadPathGenerator<Request>::generate(Request &r)
{
    const std::int32_t result = runThreadRequest(*toolpathBuilder, r);
    // Copied after the run, so the stored request holds anything the builder changed in r.
    request = r;
    return result;
}

template <typename Request>
std::vector<std::vector<Mesh *>>
ThreadPathGenerator<Request>::groupClosedMeshes(const std::vector<Mesh *> &meshes)
{
    std::vector<std::vector<Mesh *>> groups = groupContoursByNestingWorld(meshes);
    // The fixed seed gives the same groups in the same order the same colours on every call.
    std::mt19937 colours(0x7e3ad);
    std::uniform_real_distribution<float> component(0.0f, 1.0f);
    for (const std::vector<Mesh *> &group : groups) {
        glm::vec3 colour;
        colour.r = component(colours);
        colour.g = component(colours);
        colour.b = component(colours);
        // The first mesh of a group keeps its colour; a group of one still uses up three draws.
        for (std::size_t i = 1; i < group.size(); ++i)
            applyColor(group[i], colour * 0.85f, false);
    }
    return groups;
}

// The members are defined in this source file, so another request type needs its own instantiation
// and a matching runThreadRequest overload.
template class ThreadPathGenerator<toolpath::Thread2DPathRequest>;

} // namespace preview
