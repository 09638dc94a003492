#pragma once

#include <memory>
#include <vector>

class Camera;
class FrameBuffer;
class Mesh;
class MeshOutlineMaterial;
class ShaderProgram;

// The soft orange halo around the selected meshes: a half-resolution mask,
// spread sideways, then upwards while blended onto the bound target, outside
// the meshes' own silhouette only, clipped to the selection's screen area.
// GL thread with the view's context current.
class SelectionOutlinePass
{
public:
    SelectionOutlinePass() = default;
    ~SelectionOutlinePass();
    SelectionOutlinePass(const SelectionOutlinePass &) = delete;
    SelectionOutlinePass &operator=(const SelectionOutlinePass &) = delete;

    void render(Camera *camera, MeshOutlineMaterial *material, const std::vector<Mesh *> &meshes);
    void ensureTargets(int width, int height);
    void ensurePrograms();
    void ensureQuad();
    void drawQuad();

    std::unique_ptr<FrameBuffer> maskTarget;
    std::unique_ptr<FrameBuffer> spreadTarget;
    std::unique_ptr<ShaderProgram> spreadProgram;
    std::unique_ptr<ShaderProgram> compositeProgram;
    unsigned int quadVao = 0;
    unsigned int quadVbo = 0;
};
