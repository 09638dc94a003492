/*
 * Turns a pair of GLSL sources into one linked program and reports failure as an exception
 * carrying the driver's log. The GL names are plain integers with no owner, so each throwing path
 * first deletes what has been created so far.
 */
#include "ProgramBuild.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dexel_program {

namespace {

GLuint compileStage(GLenum kind, const char *source, const char *compileFailed)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating null, so the string ends with one; max
        // keeps a byte to write to when the length is 0.
        std::string log(std::size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error(compileFailed + log);
    }
    return shader;
}

} // namespace

GLuint buildProgram(const char *vertexSource, const char *fragmentSource,
                    const char *compileFailed, const char *linkFailed)
{
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, compileFailed);
    GLuint fragment = 0;
    try {
        fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, compileFailed);
    } catch (...) {
        // The vertex stage already exists when the fragment stage fails, and nothing else would
        // delete it.
        glDeleteShader(vertex);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only flagged here and goes when the program does, so this suits a
    // failed link too.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(std::size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error(linkFailed + log);
    }
    return program;
}

} // namespace dexel_program
