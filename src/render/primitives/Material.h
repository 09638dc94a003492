#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string>

class Camera;
class Geometry;
class ShaderProgram;

// Base of every material of the 3D view: one GLSL program, colours and render
// flags. A mesh draws by bind (program, camera uniforms, colour), then
// setupVertexAttributes (geometry buffers to program inputs by name), then
// its own draw call. The program is built when a GL context is current, so a
// material can be made without one. GUI thread.
class Texture;
namespace fenrik::render::internal {
class DashDistances;
}

class Material
{
public:
    Material();
    Material(const Material &other);
    Material &operator=(const Material &) = delete;
    virtual ~Material();

    virtual void setupVertexAttributes(Geometry *geometry);
    virtual void buildProgram();
    // Negative states dim the colour, others restore the base colour.
    virtual void applyState(int state);
    // Clamps to [0, 1] (NaN gives 1); returns whether it is now transparent.
    virtual bool setOpacity(float value);
    virtual void setTransparent(bool on);
    virtual void bind(Camera *camera);
    virtual void setBaseColor(const glm::vec3 &c);
    virtual void setColor(const glm::vec3 &c);
    // A copy of the same class with a program of its own. Caller owns it.
    virtual Material *clone() const;

    // True when the program exists and built; a mesh skips its draw otherwise.
    bool programReady() const;

    glm::vec3 auxColor1{1.0f, 0.0f, 1.0f};
    glm::vec3 baseColor{1.0f, 1.0f, 1.0f};
    glm::vec3 dimColor{0.35f, 0.35f, 0.35f};
    // The hover and the active (selected) colour of the state-coloured materials.
    glm::vec3 auxColor2{0.608f, 0.788f, 0.988f};
    glm::vec3 auxColor3{0.471f, 0.722f, 0.996f};
    glm::vec3 color{1.0f, 1.0f, 1.0f};
    glm::vec3 auxColor4{0.2f, 0.2f, 0.2f};
    bool transparent = false;
    bool auxFlag = false;
    bool cullFrontFaces = false;
    bool wireframe = false;
    glm::vec3 auxVector{0.0f};
    bool useColor = true;
    float opacity = 1.0f;
    float auxScale = 1.0f;
    std::unique_ptr<ShaderProgram> shaderProgram;
    std::string name = "Material";

protected:
    // Builds shaderProgram from the vertex and fragment texts (a version line
    // is put in front) and an optional geometry text.
    void createProgram(const std::string &vertex, const std::string &fragment,
                       const std::string &geometry = std::string(), bool addVersion = true);
    // The same with one GL program for all materials of these sources (version line put in
    // front): for materials whose bind sets every uniform their shaders read.
    void createSharedProgram(const std::string &vertex, const std::string &fragment);
    // The view, projection, view_pos uniforms of the camera.
    void setCameraUniforms(Camera *camera);
    // Binds position, then normal, uv, ao, face_id and tangent when in use
    // (alwaysNormalUv: normal and uv whatever their flags), then the indices.
    void bindGeometryAttributes(Geometry *geometry, bool alwaysNormalUv);
    // Binds the geometry's per-vertex colours as "color" (3 floats).
    void bindColorAttribute(Geometry *geometry);
    // The uniforms shared by the textured, dash-capable materials: the diffuse colour (white
    // unless useColor), the texture when there is one, and the dash pattern when dotted.
    void setTextureAndDashUniforms(Camera *camera, const Texture *texture, bool dotted,
                                   float dashSize, float gapSize);
    // Binds the geometry, its screen-space dash distances when dotted, and its indices.
    void bindDashedGeometry(Geometry *geometry, bool dotted,
                            fenrik::render::internal::DashDistances &dashes, Camera *camera);
};

// Prints the missing-program warning; the caller then returns.
void warnProgramMissing();
