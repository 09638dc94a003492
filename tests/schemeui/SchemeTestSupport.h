#pragma once

#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/SchemeStrategy.h>
#include <toolrec/RecommendationTypes.h>

#include <support/TempAppData.h>

#include <project/ProjectManager.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <string>
#include <vector>

class SchemeItemFrame;
class QWidget;

namespace schemeui_test {

// Records what a strategy asks of the work area.
class FakeSchemeContext : public ISchemeContext
{
public:
    struct Coordinate
    {
        bool showTop;
        bool fourAxis;
        int origin;
    };

    void editCoordinate(bool showTop, bool fourAxis, int origin) override
    {
        calls << QStringLiteral("editCoordinate");
        coordinates.push_back({showTop, fourAxis, origin});
    }
    void importModelFiles(const QStringList &files) override
    {
        calls << QStringLiteral("importModelFiles");
        imported << files;
    }
    void chooseAllObjects(std::vector<std::string> &ids, int &count) override
    {
        calls << QStringLiteral("chooseAllObjects");
        ids = objects;
        count = static_cast<int>(objects.size());
    }
    QWidget *addSchemeStep(const SchemeStepConfig &config) override
    {
        calls << QStringLiteral("addSchemeStep");
        steps.push_back(config);
        return nullptr;
    }
    void addSchemePage(QWidget *page, bool connect) override;
    void enterCustomMode(bool fourAxis) override
    {
        calls << QStringLiteral("enterCustomMode");
        customFourAxis.push_back(fourAxis);
    }
    void collectObjectIds(std::vector<std::string> &ids, int &count) override
    {
        calls << QStringLiteral("collectObjectIds");
        ids = objects;
        count = static_cast<int>(objects.size());
    }
    void leavePcbWorkflowPage() override { calls << QStringLiteral("leavePcbWorkflowPage"); }
    void reenterPcbWorkflowPage() override { calls << QStringLiteral("reenterPcbWorkflowPage"); }
    std::vector<std::string> supportMeshIds() override { return supports; }

    QStringList calls;
    std::vector<Coordinate> coordinates;
    QStringList imported;
    std::vector<SchemeStepConfig> steps;
    QStringList pageNames;
    std::vector<bool> pageConnects;
    std::vector<bool> customFourAxis;
    std::vector<std::string> objects;
    std::vector<std::string> supports;
};

// A fresh project on an empty data folder: records start from the defaults shipped beside
// the test program, as on a new account.
class SchemeProjectFixture
{
public:
    SchemeProjectFixture();
    ~SchemeProjectFixture();
    ProjectData &project() { return ProjectManager::instance()->projectData(); }
    // The open project's default file of that name, unusable or holding params.
    void spoilDefaults(const QString &file) const;
    void setDefaults(const QString &file, const QJsonObject &params) const;

    fenrik::test::TempAppData appData;
};

// The shipped default parameter file of that name ("Contour2DPath.json").
QJsonObject shippedDefaults(const QString &file);

// A named tool with an id.
Tool namedTool(const QString &id, const QString &name, int type = 1, double diameter = 3.175);
// A successful recommendation of `tool`, offered as its only choice.
RecommendationResult offeredResult(const Tool &tool);

// A tool library holding the tools a test puts in.
class FakeToolLibrary : public CNC3DSchemeServices
{
public:
    bool loadLibraryTool(const QString &id, Tool &tool) override
    {
        for (const Tool &t : tools)
            if (t.getId() == id) {
                tool = t;
                return true;
            }
        return false;
    }
    QList<Tool> tools;
};

// Names of the records, in order.
QStringList pathNames(const QList<Paths *> &paths);

// Collapses and expands `item`, shown and laid out in a list: collapsed it is its header alone
// on this and the next layout pass; expanded it has at once the item and `body` heights it had
// before, with one height report each way.
void expectCollapseKeepsHeights(SchemeItemFrame *item, QWidget *body);

} // namespace schemeui_test
