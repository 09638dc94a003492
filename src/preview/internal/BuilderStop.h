#pragma once

// A preview build as a job context: Stop as the hub asks for it, and as the builder does when
// it lends its own flag. Progress reaches the hub by the build's own road, unless a run that
// counts its own steps overrides progress. GUI thread.

#include <platform/Job.h>
#include <render/scene/Sigs.h>

#include <atomic>

namespace preview {

class BuilderStop : public JobContext
{
public:
    explicit BuilderStop(const std::atomic<bool> *builderStop = nullptr) : m_stop(builderStop) {}
    bool cancelled() const override
    {
        return (m_stop && *m_stop) || Sigs::instance()->calculationStopRequested;
    }
    bool stopRequested() const override { return cancelled(); }
    void progress(double, const QString &) override {}

private:
    const std::atomic<bool> *m_stop;
};

} // namespace preview
