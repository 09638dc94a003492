/*
 * Words OpenCL failures as exceptions that keep their status, and lets checkOpenClError turn a
 * failing status into a throw.
 */
#include "opencl/ClError.h"

namespace simulation {

OpenClError::OpenClError(const std::string &step, cl_int status)
    : std::runtime_error("OpenCL error at " + step + ", code=" + std::to_string(status)),
      m_status(status)
{
}

OpenClError::OpenClError(WholeText, const std::string &text, cl_int status)
    : std::runtime_error(text), m_status(status)
{
}

OpenClError OpenClError::withText(const std::string &text, cl_int status)
{
    // The empty tag picks the private constructor, which adds nothing to the text.
    return OpenClError(WholeText{}, text, status);
}

void checkOpenClError(cl_int status, const char *step)
{
    if (status != CL_SUCCESS)
        throw OpenClError(step, status);
}

} // namespace simulation
