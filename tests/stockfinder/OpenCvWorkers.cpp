// OpenCV's workers for the whole program: a few, not one per core. Between the library's calls
// its idle workers spin before they sleep, so each of the many short calls kept every core busy,
// in every shard at once; the tests that compare thread counts need only more than one.

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace {

constexpr int kTestWorkers = 4;

class FewOpenCvWorkers : public ::testing::Environment
{
public:
    void SetUp() override { cv::setNumThreads(std::min(kTestWorkers, cv::getNumThreads())); }
};

::testing::Environment *const kFewOpenCvWorkers =
    ::testing::AddGlobalTestEnvironment(new FewOpenCvWorkers);

} // namespace
