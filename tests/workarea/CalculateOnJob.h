#pragma once

// Calculating a record as the window's Calculate does: on the controller's operation job,
// waiting for its end.

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/Paths.h>
#include <toolpath/fitting/PathGenParams.h>

#include <support/Wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace controllertest {

// The job's answer, or the refusal that kept it from starting.
inline std::int32_t calculateOnJob(DesignAreaController &controller, Paths &record)
{
    std::optional<std::int32_t> answer;
    const std::int32_t started =
        controller.jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; });
    if (started != DesignAreaController::kJobStarted)
        return started;
    // A guard against a hang only: the job ends by itself.
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 600000));
    return answer.value_or(toolpath::kGenerationFailed);
}

// The page's Calculate of the record, waited for until the job's end: its answer, or the
// refusal that kept the job from starting.
inline std::int32_t calculateInArea(CutterPathDesignArea &area, Paths *record)
{
    std::optional<std::int32_t> answer;
    const QMetaObject::Connection ended =
        QObject::connect(&area, &CutterPathDesignArea::sigPathCalculated,
                         [&answer](const std::string &, std::int32_t a) { answer = a; });
    const std::int32_t started = area.sltApplyPath(record);
    if (started == DesignAreaController::kJobStarted) {
        // A guard against a hang only: the job ends by itself.
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 600000));
    }
    QObject::disconnect(ended);
    if (started != DesignAreaController::kJobStarted)
        return started;
    return answer.value_or(toolpath::kGenerationFailed);
}

// The page's generateToolpath of the record, waited for until the job's end: its answer, or
// the refusal that kept the job from starting.
inline std::int32_t generateInArea(CutterPathDesignArea &area, Paths *record)
{
    // Shared: a job that outlives a failed wait still has somewhere to answer.
    const auto answer = std::make_shared<std::optional<std::int32_t>>();
    const std::int32_t started =
        area.generateToolpath(record, [answer](std::int32_t a) { *answer = a; });
    if (started != DesignAreaController::kJobStarted)
        return started;
    // A guard against a hang only: the job ends by itself.
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer->has_value(); }, 600000));
    return answer->value_or(toolpath::kGenerationFailed);
}

// The page's scheme run of the records, waited for until it has ended.
inline SchemeRunResult runSchemeInArea(CutterPathDesignArea &area, const QList<Paths *> &records,
                                       const SchemeRunHooks &hooks)
{
    const auto result = std::make_shared<std::optional<SchemeRunResult>>();
    area.generateSchemePaths(records, hooks,
                             [result](const SchemeRunResult &r) { *result = r; });
    // A guard against a hang only: the items' jobs end by themselves.
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return result->has_value(); }, 600000));
    if (result->has_value())
        return **result;
    SchemeRunResult failed;
    failed.answer = toolpath::kGenerationFailed;
    return failed;
}

// The page's regeneration of an opened project, waited for until it has ended: how many
// operations it made again.
inline int renewInArea(CutterPathDesignArea &area)
{
    const auto renewed = std::make_shared<std::optional<int>>();
    area.renewOpenedToolpaths([renewed](int count) { *renewed = count; });
    // A guard against a hang only: the jobs end by themselves.
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return renewed->has_value(); }, 600000));
    return renewed->value_or(-1);
}

} // namespace controllertest
