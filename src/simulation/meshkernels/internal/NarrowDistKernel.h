#pragma once

// calcNarrowDist on an OpenCL device: a program of its own holding the one kernel, and the
// device objects of one analysis. Not thread-safe; one per call.

#include "../NarrowGap.h"

#include <memory>
#include <vector>

namespace simulation {

// The OpenCL C text of the program; records as NarrowGap.h lays them out.
const char *narrowDistKernelSource();

// Context, queue, program, kernel and buffers for one segment list, released on every path.
// Every failing OpenCL status, and a segment list whose result rows exceed the device's
// largest allocation, throws OpenClError.
class NarrowDistDevice
{
public:
    NarrowDistDevice(const std::vector<LineData_CL> &segments, float extent);
    ~NarrowDistDevice();
    NarrowDistDevice(const NarrowDistDevice &) = delete;
    NarrowDistDevice &operator=(const NarrowDistDevice &) = delete;

    // One run: staging holds kNarrowDistBatch samples, out receives kNarrowDistBatch rows of
    // one value per segment.
    void run(const Point_LineIndex_CL *staging, float *out);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace simulation
