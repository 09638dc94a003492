#pragma once

#include <CL/cl.h>

#include <stdexcept>
#include <string>

namespace simulation {

// An OpenCL call that returned a failing status. The text names the step and the status, so a
// log line tells which call failed on which driver; callers catch it to fall back to the host.
class OpenClError : public std::runtime_error
{
public:
    OpenClError(const std::string &step, cl_int status);
    // An error whose whole text is given, for failures that are not one call's status (a
    // program that does not build, a switched-off runtime).
    static OpenClError withText(const std::string &text, cl_int status);
    cl_int status() const { return m_status; }

private:
    struct WholeText
    {
    };
    OpenClError(WholeText, const std::string &text, cl_int status);

    cl_int m_status;
};

// Throws OpenClError("OpenCL error at <step>, code=<status>") when status is not CL_SUCCESS.
void checkOpenClError(cl_int status, const char *step);

} // namespace simulation
