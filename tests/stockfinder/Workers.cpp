// The detections run on the workers the program gives them.
#include <stockfinder/Scene.h>

#include <gtest/gtest.h>

namespace {

class LimitedWorkers : public ::testing::Environment
{
    void SetUp() override { fenrik::sf::limitDetectionWorkers(); }
};

const ::testing::Environment *const kWorkers = ::testing::AddGlobalTestEnvironment(new LimitedWorkers);

} // namespace
