/*
 * Answers the hole and tool questions of the scheme items from plain maps and preset results, and
 * records what was asked. The hole queries translate face ids through one table, so faces of the
 * same group act as one hole. The fixture installs these fakes when it is built and puts the
 * previous services back when it ends.
 */
#include "HoleItemTestSupport.h"

#include <algorithm>
#include <set>

namespace schemeui_test {

std::vector<ChosenHoleGroup> FakeHoleAdvisor::holeGroups(const FaceSelectionMap &faces)
{
    // Keyed by exact size, with a set of groups so that faces of one hole count once. Faces 1, 2
    // and 3 give (6, 10) and (6, 12) with one hole each; faces missing from the table are skipped.
    std::map<std::pair<double, double>, std::set<int>> bySize;
    for (const auto &[mesh, ids] : faces)
        for (int id : ids)
            if (auto it = holes.find(id); it != holes.end())
                bySize[{it->second.diameter, it->second.depth}].insert(it->second.group);
    std::vector<ChosenHoleGroup> groups;
    for (const auto &[size, members] : bySize)
        groups.push_back({size.first, size.second, true, static_cast<int>(members.size())});
    return groups;
}

std::vector<ChosenHoleKey> FakeHoleAdvisor::holeKeys(const FaceSelectionMap &faces)
{
    std::vector<ChosenHoleKey> keys;
    for (const auto &[mesh, ids] : faces)
        for (int id : ids)
            if (auto it = holes.find(id); it != holes.end())
                keys.push_back({mesh, it->second.group});
    // unique() removes only neighbouring duplicates, hence the sort.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

FaceSelectionMap FakeHoleAdvisor::withoutHoles(const FaceSelectionMap &faces,
                                               const std::vector<ChosenHoleKey> &keys)
{
    FaceSelectionMap out;
    for (const auto &[mesh, ids] : faces) {
        std::vector<int> kept;
        for (int id : ids) {
            auto it = holes.find(id);
            // Compares by hole and not by face, so one key removes all faces of its group on that
            // mesh.
            const bool held =
                it != holes.end() &&
                std::find(keys.begin(), keys.end(), ChosenHoleKey{mesh, it->second.group}) !=
                    keys.end();
            if (!held)
                kept.push_back(id);
        }
        // A mesh left without faces gets no entry, so callers can test the result with empty().
        if (!kept.empty())
            out[mesh] = kept;
    }
    return out;
}

int FakeHoleAdvisor::countChosenFeatures(const FaceSelectionMap &faces)
{
    std::set<std::pair<std::string, int>> features;
    for (const auto &[mesh, ids] : faces)
        for (int id : ids) {
            auto it = holes.find(id);
            // Holes become negative numbers, which keeps them apart from the ids of plain faces:
            // faces 1 and 2 both give -2, an unknown face 9 stays 9, two features in all.
            features.insert({mesh, it != holes.end() ? -it->second.group - 1 : id});
        }
    return static_cast<int>(features.size());
}

ToolAdvice FakeHoleAdvisor::recommendDrillTool(const DrillToolQuery &query)
{
    drillQueries.push_back(query);
    ToolAdvice advice;
    // Exact match, no nearest size: 4.2 against 3 and 6 ends in status 1 with a reason.
    if (drills.contains(query.diameter)) {
        const Tool drill = namedTool(QStringLiteral("{drill-%1}").arg(query.diameter),
                                     QStringLiteral("Drill %1").arg(query.diameter), 5,
                                     query.diameter);
        const Tool other = namedTool(QStringLiteral("{drill-%1-b}").arg(query.diameter),
                                     QStringLiteral("Drill %1 B").arg(query.diameter), 5,
                                     query.diameter);
        advice.entries = {{drill, {drill, other}}};
        return advice;
    }
    advice.status = 1;
    advice.reason = QStringLiteral("No drill of %1 mm.").arg(query.diameter);
    return advice;
}

RecommendationResult FakeHoleAdvisor::recommendHoleMillingTool(RecommendationRequest &request)
{
    millingRequests.push_back(request);
    return milling;
}

RecommendationResult FakeHoleAdvisor::recommendThreadTool(const ThreadToolRequest &request)
{
    threadRequests.push_back(request);
    return thread;
}

RecommendationResult FakeHoleAdvisor::recommendPilotDrill(const ThreadToolRequest &request)
{
    pilotRequests.push_back(request);
    return pilot;
}

void FakeHoleAdvisor::reportResult(QWidget *, const RecommendationResult &result, int notifyMode)
{
    // Modes 2 and 3 suppress the box.
    if (notifyMode != 2 && notifyMode != 3 && result.needsReport())
        boxes << result.error.displayText();
}

HoleItemFixture::HoleItemFixture()
    : advisor(std::make_shared<FakeHoleAdvisor>()), library(std::make_shared<FakeToolLibrary>())
{
    // install() returns what was active before, kept for the destructor to restore.
    m_previousAdvisor = SchemeToolAdvisor::install(advisor);
    m_previousServices = CNC3DSchemeServices::install(library);
}

HoleItemFixture::~HoleItemFixture()
{
    SchemeToolAdvisor::install(m_previousAdvisor);
    CNC3DSchemeServices::install(m_previousServices);
}

} // namespace schemeui_test
