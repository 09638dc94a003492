/*
 * Times choosing a tool and validating the tool list in a path's tool section while the project
 * holds 100 or 1000 operations. Project offers its records through the static projectPathsHook,
 * and SectionModals hooks answer in place of the dialogs, so no user input enters the timing. The
 * hooks outlive a single benchmark, so each run sets them before its loop and clears them at the
 * end.
 */
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>


#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

Tool makeTool(int index)
{
    Tool t;
    t.setId(QStringLiteral("tool-%1").arg(index));
    t.setToolName(QStringLiteral("Tool %1").arg(index));
    t.setToolType(1);
    t.setDiameter(3 + index % 5);
    t.setToolNumber(index + 1);
    return t;
}

// `operations` records of three tools each, drawn from 60 distinct tools.
struct Project
{
    explicit Project(int operations)
    {
        for (int i = 0; i < operations; ++i) {
            records.push_back(Paths::createForType(PathType::kPocket2D));
            records.back()->setPathName(QStringLiteral("Op %1").arg(i));
            // Operation 0 takes tools 0 to 2 and operation 20 starts again at tool 0, so with 100
            // operations each tool is used five times, as separate copies with the same id.
            for (int k = 0; k < 3; ++k)
                records.back()->addTool(new Tool(makeTool((i * 3 + k) % 60)));
        }
        // The hook captures this, so a Project must stay where it was built; the destructor clears
        // the hook before the records go.
        PathToolWidget::projectPathsHook() = [this] {
            QList<Paths *> out;
            for (const auto &r : records)
                out.append(r.get());
            return out;
        };
    }
    ~Project() { PathToolWidget::projectPathsHook() = nullptr; }
    std::vector<std::unique_ptr<Paths>> records;
};

void BM_ChooseTool(benchmark::State &state)
{
    Project project(int(state.range(0)));
    Tool fresh = makeTool(1000);
    // Id tool-1000 matches none of the project's tools, which end at tool-59, and the number 0 is
    // one that makeTool gives to none of them.
    fresh.setToolNumber(0);
    SectionModals::chooseTool() = [&fresh](QWidget *, const Tool *, Tool &chosen) {
        chosen = fresh;
        return true;
    };
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.setTool(project.records.front()->getTools().first(), project.records.front().get());
    for (auto _ : state) {
        section.chooseTool();
        benchmark::DoNotOptimize(section.tools().first().getToolNumber());
    }
    SectionModals::reset();
}
BENCHMARK(BM_ChooseTool)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ValidateTools(benchmark::State &state)
{
    Project project(int(state.range(0)));
    // Answers yes at once, so a question raised during validation cannot stall the loop.
    SectionModals::question() = [](QWidget *, const QString &, const QString &) { return true; };
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    Paths *record = project.records.front().get();
    section.setToolList(record->getTools(), record);
    for (auto _ : state)
        benchmark::DoNotOptimize(section.validateTools(record));
    SectionModals::reset();
}
BENCHMARK(BM_ValidateTools)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
