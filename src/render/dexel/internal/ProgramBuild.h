#pragma once

#include "../../internal/Gl.h"

namespace dexel_program {

// Compiles both stages and links them, deleting the stage objects. A stage that does not
// compile throws std::runtime_error with compileFailed followed by its log, a link failure
// with linkFailed followed by the link log; nothing is left behind either way.
GLuint buildProgram(const char *vertexSource, const char *fragmentSource,
                    const char *compileFailed, const char *linkFailed);

} // namespace dexel_program
