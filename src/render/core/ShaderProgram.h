#pragma once

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

// A linked GLSL program of the 3D view, fed with uniforms by name (locations
// are looked up at every set; a name the program lacks is ignored).
//
// Sources are compiled at creation when a GL context is current, otherwise
// at the first use(), so materials can be built by code without a context.
// A stage that fails to compile or a program that fails to link is reported
// on the log and leaves the record invalid (program 0): it draws nothing
// instead of drawing garbage. The GL program is deleted with the record.
// GUI thread, with the view's context current for every GL call.
class ShaderProgram
{
public:
    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram &) = delete;
    ShaderProgram &operator=(const ShaderProgram &) = delete;

    // An empty source omits that stage.
    static ShaderProgram *create(const std::string &vertexSource,
                                 const std::string &fragmentSource,
                                 const std::string &geometrySource = std::string());
    // Like create, but the records of the same sources in one context use one GL program,
    // built once: a scene of many meshes of a kind compiles its shaders once, not per mesh.
    // Only for users that set every uniform they read at each bind, since the uniform values
    // are shared too.
    static ShaderProgram *createShared(const std::string &vertexSource,
                                       const std::string &fragmentSource,
                                       const std::string &geometrySource = std::string());
    // The GL programs compiled and linked so far (shared ones count once), for checks of
    // what a load costs.
    static std::size_t compiledPrograms();
    // False when either file is missing or the program does not build.
    bool loadFromFiles(const std::string &vertexPath, const std::string &fragmentPath);

    // Compiles and links; the program name, or 0 on any failure (reported).
    static unsigned int compile(const std::string &vertexSource,
                                const std::string &fragmentSource,
                                const std::string &geometrySource);
    static unsigned int compileFiles(const std::string &vertexPath,
                                     const std::string &fragmentPath);

    // Builds a pending program (again when this context is not the one it was built in),
    // then glUseProgram; restarts texture units at 0.
    void use();
    // True when the program built (compiling a pending one first).
    bool isValid();

    void bindAttributeBuffer(const char *name, unsigned int buffer, int components,
                             unsigned int type, bool normalised, int stride,
                             std::size_t offset);
    bool setFloat(const char *name, float value);
    bool setInt(const char *name, int value);
    bool setVec2(const char *name, const glm::vec2 &value);
    bool setVec3(const char *name, const glm::vec3 &value);
    bool setVec3Array(const char *name, const glm::vec3 *values, int count);
    bool setMat3(const char *name, const glm::mat3 &value);
    bool setMat4(const char *name, const glm::mat4 &value);
    // "model", and "normal_matrix" (the inverse transpose of its 3x3 part) for programs that
    // read it: worked out once per draw instead of at every vertex.
    void setModel(const glm::mat4 &model);
    // Binds a 2D texture on the next texture unit and points the sampler at it.
    void setTexture(const char *name, unsigned int texture);
    int uniformLocation(const char *name) const;

    // GL program name: 0 when missing or broken, all ones before any load.
    // Whether the record uses the program of its sources shared within its context.
    bool shared() const { return sharing; }
    unsigned int program = 0xFFFFFFFFu;
    int nextTextureUnit = 0;

private:
    void buildPending();
    void releaseProgram();

    bool pending = false;
    bool sharing = false;
    // The key of this record's entry among the shared programs, when it uses one.
    const std::string *sharedKey = nullptr;
    // The sources, kept once built so that another context can build them again.
    std::string pendingVertex;
    std::string pendingFragment;
    std::string pendingGeometry;
    bool keepsSources = false;
    std::uint64_t ownerContext = 0;
};

// "#version 330 \n" followed by the source.
std::string glslVersionHeader(const std::string &source);
// The whole file, bytes unchanged; empty when it cannot be opened.
std::string readShaderFile(const std::filesystem::path &path);
