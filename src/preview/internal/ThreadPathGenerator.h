#pragma once

// The thread-milling generators the application keeps beside its toolpath builder. Each runs
// its thread operation through a builder of its own, so its previews, their names and its time
// estimate are its own.

#include <cam/ThreadPathRequest.h>
#include "../ToolpathBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class Scene;

namespace preview {

// Called by the thread job builders in this order: setInputMeshes, setMeshNameMap (the
// operation's names), setRequest, generate, then getMeshNameMap and getProcessingTime into the
// operation. GUI thread; the scene (not owned) must outlive the generator.
template <typename Request> class ThreadPathGenerator
{
public:
    explicit ThreadPathGenerator(Scene *scene = nullptr);
    ~ThreadPathGenerator();
    ThreadPathGenerator(const ThreadPathGenerator &) = delete;
    ThreadPathGenerator &operator=(const ThreadPathGenerator &) = delete;

    void setInputMeshes(std::vector<Mesh *> meshes);
    void setMeshNameMap(const MeshNameMap &names);
    MeshNameMap getMeshNameMap() const;
    double getProcessingTime() const;
    void setRequest(const Request &request);
    // Removes the previews named in the map and mills the request's threads; returns a
    // ThreadResult. The request keeps what the run wrote into it.
    std::int32_t generate(Request &request);
    // The request of the last setRequest or generate.
    const Request &getRequest() const { return request; }
    // The closed line meshes in regions (groupContoursByNesting in world coordinates); each
    // group's meshes after its first take one colour of the group for display. The colours
    // come from a fixed seed, so the same meshes look the same in every session.
    std::vector<std::vector<Mesh *>> groupClosedMeshes(const std::vector<Mesh *> &meshes);
    // The builder that runs the threads (its contours, stop, hole features).
    ToolpathBuilder &builder() { return *toolpathBuilder; }

private:
    std::unique_ptr<ToolpathBuilder> toolpathBuilder;
    Request request;
};

using Thread2DPathGenerator = ThreadPathGenerator<toolpath::Thread2DPathRequest>;

extern template class ThreadPathGenerator<toolpath::Thread2DPathRequest>;

} // namespace preview
