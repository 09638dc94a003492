#pragma once

// What the device-against-twin tests share: the skip without a device and the bit-for-bit
// comparison of results.

#include <compute/opencl/ClRuntime.h>

#include <gtest/gtest.h>

#include <cstring>

#define SKIP_WITHOUT_OPENCL()                                                                      \
    if (!simulation::openClAvailable())                                                            \
    GTEST_SKIP() << "no OpenCL platform with a GPU or CPU device (or FENRIK_OPENCL=off)"

namespace fenrik::test {

inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace fenrik::test
