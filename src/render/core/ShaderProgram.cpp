/*
 * Compiles and links GLSL programs and sets their uniforms, attributes and textures. Sources given
 * to create() or createShared() are stored, and buildPending() compiles them as soon as a context
 * is ready, or again when the current context is a different one. Shared records with equal
 * sources in one context take a single GL program from a counted map. Callers go through use()
 * first: it builds if necessary, makes the program current for the setters and restarts texture
 * unit numbering.
 */
#include "ShaderProgram.h"

#include "internal/Gl.h"
#include "internal/Log.h"
#include "internal/NormalMatrix.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::glReady;

namespace {

// Includes the terminating zero; a longer driver log is cut off.
constexpr GLsizei kInfoLogBytes = 512;

// The default case stands for the geometry stage, the only other type that compile() passes.
const char *stageHeader(GLenum type)
{
    switch (type) {
    case GL_VERTEX_SHADER:
        return "Vertex shader compilation failed:";
    case GL_FRAGMENT_SHADER:
        return "Fragment shader compilation failed:";
    default:
        return "Geometry shader compilation failed:";
    }
}

// Counts builds attempted with a context, including failed ones. A shared record that finds its
// program in the map does not raise it.
std::size_t compiledCount = 0;

// A linked program and the number of records whose sharedKey points at its map entry. The entry
// goes when that number returns to 0.
struct SharedProgram
{
    GLuint program = 0;
    std::size_t users = 0;
};

// Keyed by context serial and the sources. Only touched with a context current, so on the
// GUI thread. Never destroyed: materials held in statics let go of theirs at exit.
std::map<std::string, SharedProgram> &sharedPrograms()
{
    static auto *programs = new std::map<std::string, SharedProgram>;
    return *programs;
}

// The zero characters keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise give
// the same key. The context comes first because program names mean nothing outside their own
// context.
std::string sharedProgramKey(std::uint64_t context, const std::string &vertex,
                             const std::string &fragment, const std::string &geometry)
{
    std::string key = std::to_string(context);
    for (const std::string *part : {&vertex, &fragment, &geometry}) {
        key += '\0';
        key += *part;
    }
    return key;
}

} // namespace

ShaderProgram::ShaderProgram() = default;

ShaderProgram::~ShaderProgram()
{
    releaseProgram();
}

// Gives up this record's hold on its program. A shared program is freed only by its last user.
// When others remain, the function returns with the old name still in program, so a caller that
// keeps the record must assign program again, as loadFromFiles() and buildPending() do.
void ShaderProgram::releaseProgram()
{
    if (sharedKey) {
        auto &programs = sharedPrograms();
        const auto found = programs.find(*sharedKey);
        // Cleared before the erase below, which destroys the string it points to.
        sharedKey = nullptr;
        if (found == programs.end() || --found->second.users > 0)
            return;
        programs.erase(found);
    }
    if (program != 0 && program != 0xFFFFFFFFu)
        fenrik::render::internal::releaseGlObject(ownerContext,
                                                  fenrik::render::internal::GlObject::Program,
                                                  program);
    program = 0;
}

// Never returns null, and the caller owns the record. A failed build shows through isValid(), not
// through the return value.
ShaderProgram *ShaderProgram::create(const std::string &vertexSource,
                                     const std::string &fragmentSource,
                                     const std::string &geometrySource)
{
    auto *record = new ShaderProgram;
    record->pendingVertex = vertexSource;
    record->pendingFragment = fragmentSource;
    record->pendingGeometry = geometrySource;
    record->pending = true;
    record->program = 0;
    if (glReady())
        record->buildPending();
    return record;
}

// Like create(), but records with identical sources in one context share a GL program, and with it
// the uniform values. A user must therefore set the uniforms it depends on after use() rather than
// count on values from its last draw.
ShaderProgram *ShaderProgram::createShared(const std::string &vertexSource,
                                           const std::string &fragmentSource,
                                           const std::string &geometrySource)
{
    auto *record = new ShaderProgram;
    record->pendingVertex = vertexSource;
    record->pendingFragment = fragmentSource;
    record->pendingGeometry = geometrySource;
    record->pending = true;
    // Has to be set before buildPending(), which would otherwise compile a private program.
    record->sharing = true;
    record->program = 0;
    if (glReady())
        record->buildPending();
    return record;
}

std::size_t ShaderProgram::compiledPrograms()
{
    return compiledCount;
}

// Replaces whatever the record held. Needs a current context, since a failed load is not repeated
// later.
bool ShaderProgram::loadFromFiles(const std::string &vertexPath, const std::string &fragmentPath)
{
    releaseProgram();
    // With both flags off, buildPending() leaves the loaded program alone instead of building from
    // sources given to create().
    pending = false;
    keepsSources = false;
    program = compileFiles(vertexPath, fragmentPath);
    ownerContext = currentGlContext();
    return program != 0;
}

// Cheap to call repeatedly: it returns at once when there is nothing to build. Without a context
// the record stays pending.
void ShaderProgram::buildPending()
{
    if (!glReady())
        return;
    // A record built in another context (a material held in a static, a second main window)
    // names a program of that context, which here is missing or another one altogether: it
    // is built again for this one.
    if (!pending && keepsSources && ownerContext != currentGlContext()) {
        // Must run while ownerContext still names the old context, as the release is made against
        // that one.
        releaseProgram();
        pending = true;
    }
    if (!pending)
        return;
    // Cleared before compiling, so sources that fail are not compiled again on every use(); the
    // record stays invalid in this context.
    pending = false;
    ownerContext = currentGlContext();
    if (sharing) {
        const std::string key =
            sharedProgramKey(ownerContext, pendingVertex, pendingFragment, pendingGeometry);
        auto &programs = sharedPrograms();
        auto found = programs.find(key);
        if (found == programs.end()) {
            const GLuint built = compile(pendingVertex, pendingFragment, pendingGeometry);
            // A program that did not build is not kept: the next record tries again.
            if (built != 0)
                found = programs.emplace(key, SharedProgram{built, 0}).first;
            program = built;
        }
        if (found != programs.end()) {
            // A new entry starts with 0 users, so the first record brings it to 1 and a second one
            // to 2. A failed build never gets here and leaves sharedKey null.
            ++found->second.users;
            program = found->second.program;
            // A std::map does not move its elements, so this pointer holds while other programs
            // come and go. The count taken above keeps the entry itself alive.
            sharedKey = &found->first;
        }
    } else {
        program = compile(pendingVertex, pendingFragment, pendingGeometry);
    }
    // Set after failures too, which gives the sources another try when the context changes.
    keepsSources = true;
}

// Returns a linked program, or 0 with the reason logged when sources, stages or linking fail.
// Without a ready context it returns 0 silently. An empty source means the stage is absent.
unsigned int ShaderProgram::compile(const std::string &vertexSource,
                                    const std::string &fragmentSource,
                                    const std::string &geometrySource)
{
    if (vertexSource.empty() && fragmentSource.empty() && geometrySource.empty()) {
        qCWarning(lcRender, "invalid shader source");
        return 0;
    }
    if (!glReady())
        return 0;
    ++compiledCount;
    const std::pair<GLenum, const std::string *> stages[] = {
        {GL_VERTEX_SHADER, &vertexSource},
        {GL_FRAGMENT_SHADER, &fragmentSource},
        {GL_GEOMETRY_SHADER, &geometrySource}};
    GLuint shaders[3] = {0, 0, 0};
    int created = 0;
    bool compiled = true;
    for (const auto &[type, source] : stages) {
        if (source->empty())
            continue;
        const GLuint shader = glCreateShader(type);
        const char *text = source->c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        // A failed stage does not end the loop, so errors in the remaining stages are logged in
        // the same run.
        if (status != GL_TRUE) {
            char log[kInfoLogBytes] = {};
            glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
            qCWarning(lcRender, "%s\n%s", stageHeader(type), log);
            compiled = false;
        }
        shaders[created++] = shader;
    }
    const GLuint program = glCreateProgram();
    for (int i = 0; i < created; ++i)
        glAttachShader(program, shaders[i]);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    // Vertex and fragment stages are required, geometry is optional. A vertex source alone
    // attaches 1 shader where 2 are expected and is refused before linking.
    const int expected = geometrySource.empty() ? 2 : 3;
    bool complete = true;
    if (attached != expected) {
        qCWarning(lcRender, "failed to attach");
        complete = false;
    }
    GLint linked = GL_FALSE;
    if (compiled && complete) {
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char log[kInfoLogBytes] = {};
            glGetProgramInfoLog(program, kInfoLogBytes, nullptr, log);
            qCWarning(lcRender, "Shader program link failed:\n%s", log);
        }
    }
    // Deleting an attached shader only marks it; GL frees it when the program it is attached to is
    // deleted.
    for (int i = 0; i < created; ++i)
        glDeleteShader(shaders[i]);
    // A program that did not build would draw nothing useful while looking
    // fine to its user: hand out no name at all.
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// An existing file that cannot be read yields empty text, which compile() then refuses as a
// missing stage. The error_code overload of exists() reports trouble as false instead of throwing.
unsigned int ShaderProgram::compileFiles(const std::string &vertexPath,
                                         const std::string &fragmentPath)
{
    const std::filesystem::path vertexFile(vertexPath);
    const std::filesystem::path fragmentFile(fragmentPath);
    std::error_code error;
    if (!std::filesystem::exists(vertexFile, error)) {
        qCWarning(lcRender, "[VS SHADER]Failed to open shader file. [%s].", vertexPath.c_str());
        return 0;
    }
    const std::string vertexText = readShaderFile(vertexFile);
    if (!std::filesystem::exists(fragmentFile, error)) {
        qCWarning(lcRender, "[PS SHADER]Failed to open shader file. [%s].",
                  fragmentPath.c_str());
        return 0;
    }
    return compile(vertexText, readShaderFile(fragmentFile), std::string());
}

// Not a plain query: it may compile. Without a context an unbuilt record is still pending and
// counts as invalid.
bool ShaderProgram::isValid()
{
    buildPending();
    return !pending && program != 0 && program != 0xFFFFFFFFu;
}

void ShaderProgram::use()
{
    buildPending();
    // Units are handed out afresh for each use(), so textures must be set again after it.
    nextTextureUnit = 0;
    if (!glReady())
        return;
    // Binding 0 for an invalid program keeps the previously used one from drawing in its place.
    glUseProgram(isValid() ? program : 0);
}

// Gives -1 for an unusable program or an unknown name. GL ignores uniform writes to -1, so the
// setters need no check of their own.
int ShaderProgram::uniformLocation(const char *name) const
{
    if (program == 0 || program == 0xFFFFFFFFu)
        return -1;
    return glGetUniformLocation(program, name);
}

// Feeds a named attribute from a buffer in the bound vertex array; stride and offset are in bytes.
// The buffer is bound first because glVertexAttribPointer records the current one, and it stays
// bound even when the attribute is not found.
void ShaderProgram::bindAttributeBuffer(const char *name, unsigned int buffer, int components,
                                        unsigned int type, bool normalised, int stride,
                                        std::size_t offset)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (program == 0 || program == 0xFFFFFFFFu)
        return;
    const GLint location = glGetAttribLocation(program, name);
    if (location < 0)
        return;
    const auto index = static_cast<GLuint>(location);
    glEnableVertexAttribArray(index);
    glVertexAttribDivisor(index, 0);
    glVertexAttribPointer(index, components, type, normalised ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void *>(offset));
}

// Returns true whether or not the uniform exists, as do the setters below. The write goes to the
// current program, so use() must come first.
bool ShaderProgram::setFloat(const char *name, float value)
{
    glUniform1f(uniformLocation(name), value);
    return true;
}

bool ShaderProgram::setInt(const char *name, int value)
{
    glUniform1i(uniformLocation(name), value);
    return true;
}

bool ShaderProgram::setVec2(const char *name, const glm::vec2 &value)
{
    glUniform2fv(uniformLocation(name), 1, glm::value_ptr(value));
    return true;
}

bool ShaderProgram::setVec3(const char *name, const glm::vec3 &value)
{
    glUniform3fv(uniformLocation(name), 1, glm::value_ptr(value));
    return true;
}

// count is in vectors, not floats. The array needs at least one element because values[0] is
// accessed even for a count of 0.
bool ShaderProgram::setVec3Array(const char *name, const glm::vec3 *values, int count)
{
    glUniform3fv(uniformLocation(name), count, glm::value_ptr(values[0]));
    return true;
}

bool ShaderProgram::setMat3(const char *name, const glm::mat3 &value)
{
    glUniformMatrix3fv(uniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
    return true;
}

// No transposing: glm stores matrices by column, as GL expects.
bool ShaderProgram::setMat4(const char *name, const glm::mat4 &value)
{
    glUniformMatrix4fv(uniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
    return true;
}

void ShaderProgram::setModel(const glm::mat4 &model)
{
    setMat4("model", model);
    // Looked up once: every draw passes here.
    const int location = uniformLocation("normal_matrix");
    // Shaders without normal_matrix are spared its computation.
    if (location >= 0) {
        const glm::mat3 normal = fenrik::render::internal::normalMatrix(model);
        glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(normal));
    }
}

// Binds a 2D texture to the next free unit, counted from 0 since use(), and points the sampler
// there. Each call takes a unit, even for a name already set, and leaves that unit active.
void ShaderProgram::setTexture(const char *name, unsigned int texture)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nextTextureUnit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(uniformLocation(name), nextTextureUnit);
    ++nextTextureUnit;
}

// The source must not carry its own #version, since GLSL allows the directive only at the start.
std::string glslVersionHeader(const std::string &source)
{
    return "#version 330 \n" + source;
}

// Binary mode keeps the bytes as they are on disk. An unopenable file and an empty one both give
// an empty string.
std::string readShaderFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
