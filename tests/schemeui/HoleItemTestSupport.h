#pragma once

#include "SchemeTestSupport.h"

#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/SchemeToolAdvisor.h>

#include <QStringList>

#include <map>
#include <memory>

namespace schemeui_test {

// Solids whose faces are holes: face id -> hole (group, diameter, depth) on mesh "solid",
// the faces the user picks in the view, and the answers of the recommendation. Boxes the
// user would see are recorded as "title|text" (warnings) or the report's text.
class FakeHoleAdvisor : public SchemeToolAdvisor
{
public:
    struct Hole
    {
        int group;
        double diameter;
        double depth;
    };

    FaceSelectionMap sceneFaceSelection() override { return picked; }
    std::vector<ChosenHoleGroup> holeGroups(const FaceSelectionMap &faces) override;
    std::vector<ChosenHoleKey> holeKeys(const FaceSelectionMap &faces) override;
    FaceSelectionMap withoutHoles(const FaceSelectionMap &faces,
                                  const std::vector<ChosenHoleKey> &keys) override;
    int countChosenFeatures(const FaceSelectionMap &faces) override;
    void startHoleChoice(const FaceSelectionMap &faces, int, bool, bool,
                         const std::vector<ChosenHoleKey> &excluded) override
    {
        shownFaces = faces;
        excludedAtStart = excluded;
    }

    ToolAdvice recommendDrillTool(const DrillToolQuery &query) override;
    RecommendationResult recommendHoleMillingTool(RecommendationRequest &request) override;
    RecommendationResult recommendThreadTool(const ThreadToolRequest &request) override;
    RecommendationResult recommendPilotDrill(const ThreadToolRequest &request) override;
    void reportResult(QWidget *, const RecommendationResult &result, int notifyMode) override;
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    std::map<int, Hole> holes; // by face id
    FaceSelectionMap picked;
    FaceSelectionMap shownFaces;
    std::vector<ChosenHoleKey> excludedAtStart;
    // Drill diameters the library holds; hole-milling, thread and pilot answers.
    QList<double> drills{3.0, 6.0};
    RecommendationResult milling;
    RecommendationResult thread;
    RecommendationResult pilot;
    std::vector<DrillToolQuery> drillQueries;
    std::vector<RecommendationRequest> millingRequests;
    std::vector<ThreadToolRequest> threadRequests;
    std::vector<ThreadToolRequest> pilotRequests;
    QStringList boxes;
};

// Installs both fakes for the life of the fixture, on a fresh project.
class HoleItemFixture
{
public:
    HoleItemFixture();
    ~HoleItemFixture();

    SchemeProjectFixture project;
    std::shared_ptr<FakeHoleAdvisor> advisor;
    std::shared_ptr<FakeToolLibrary> library;

private:
    std::shared_ptr<SchemeToolAdvisor> m_previousAdvisor;
    std::shared_ptr<CNC3DSchemeServices> m_previousServices;
};

} // namespace schemeui_test
