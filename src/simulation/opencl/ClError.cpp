/*
 * Turns a failing OpenCL status into an exception whose text names the step and whose status keeps
 * the code.
 */
#include "opencl/ClError.h"

namespace simulation {

OpenClError::OpenClError(const std::string &step, cl_int status)
    : std::runtime_error("OpenCL error at " + step + ", code=" + std::to_string(status)),
      m_status(status)
{
}

void checkOpenClError(cl_int status, const char *step)
{
    if (status != CL_SUCCESS)
        throw OpenClError(step, status);
}

} // namespace simulation
