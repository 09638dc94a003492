#pragma once

// What the recommendation reads from outside: the tool library, the project's settings and
// the boxes of selected meshes. The program installs the real ones, on the project its window
// works on, at start-up; tests install in-memory fakes. Installed objects are not owned. GUI
// thread.

#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

class RecommendationLibrary
{
public:
    virtual ~RecommendationLibrary();
    // The tool with that id, official tools first, with the library's cutting defaults;
    // false, `tool` unchanged, when there is none.
    virtual bool loadToolById(const QString &toolId, Tool &tool) = 0;
    // Every tool (official groups first, in group and tool order) whose shank fits one of
    // the chucks within 1e-4 mm and that carries cutting data for the material, with that
    // material's cutting data applied. Empty when either input is empty.
    virtual QList<Tool> toolsForChucks(const QList<double> &diameters,
                                       const QString &materialId) = 0;
    // Grows whenever the library's tools change; cached answers of older revisions are stale.
    virtual std::uint64_t revision() const { return 0; }
    // Copies of the library's official and custom groups, as stored.
    virtual QList<ToolGroup> officialGroups() { return {}; }
    virtual QList<ToolGroup> customGroups() { return {}; }
};

struct ProjectFacts
{
    QString materialId;
    QString materialName;     // the stock material's subcategory name
    int materialMetalDuty = 0;
    QList<double> chuckDiameters; // the project's chuck diameter list
    QVector<int> chuckCodes;      // its chuck codes, used when the list is empty
    int stockShape = 1;           // 1 block, otherwise round bar
    double stockLength = 0.0;
    double stockWidth = 0.0;
    double stockHeight = 0.0;
    double stockDiameter = 0.0;
    float modelLength = 0.0f;
    float modelWidth = 0.0f;
    float modelHeight = 0.0f;
    float requiredCutDepth = 0.0f;
};

class RecommendationProject
{
public:
    virtual ~RecommendationProject();
    virtual ProjectFacts facts() const = 0;
};

class ProjectData;

// The facts of a project's settings record, read at each call; not owned. Null: a project
// without settings (no material, no chucks).
class ProjectDataFacts final : public RecommendationProject
{
public:
    explicit ProjectDataFacts(const ProjectData *project);
    void setProject(const ProjectData *project) { m_project = project; }
    ProjectFacts facts() const override;

private:
    const ProjectData *m_project;
};

class RecommendationSelection
{
public:
    virtual ~RecommendationSelection();
    // The union of the world boxes of the meshes found among `ids`; false when none is
    // found or there is no scene.
    virtual bool meshesBoundingBox(const QList<QByteArray> &ids, double min[3],
                                   double max[3]) const = 0;
    // Depth of the meshes below the stock top; false when unknown or when they differ.
    virtual bool selectionDepth(const QList<QByteArray> &ids, double &depth) const
    {
        Q_UNUSED(ids);
        Q_UNUSED(depth);
        return false;
    }
    // How far the lowest point of the chosen faces (for finishing, the scene's selected faces
    // when there are any), else of the meshes, lies below the stock's top: what a tool's
    // flutes must reach to cut them. False when unknown.
    virtual bool reachDepth(const QMap<QByteArray, QList<std::int32_t>> &faces,
                            const QList<QByteArray> &meshIds, bool finishing, double &depth) const
    {
        Q_UNUSED(faces);
        Q_UNUSED(meshIds);
        Q_UNUSED(finishing);
        Q_UNUSED(depth);
        return false;
    }
    // Smallest inner corner radius above `lowerLimit`; -1 when none or unknown.
    virtual float minCornerRadius(const QList<QByteArray> &ids, double lowerLimit) const
    {
        Q_UNUSED(ids);
        Q_UNUSED(lowerLimit);
        return -1.0f;
    }
    // Height of the tallest vertical wall of the faces (or of the meshes when `faces` is
    // empty); false when none is found. `finishing` prefers the scene's selected faces.
    virtual bool verticalFaceHeight(const QMap<QByteArray, QList<std::int32_t>> &faces,
                                    const QList<QByteArray> &meshIds, bool finishing,
                                    double &height) const
    {
        Q_UNUSED(faces);
        Q_UNUSED(meshIds);
        Q_UNUSED(finishing);
        Q_UNUSED(height);
        return false;
    }
};

namespace RecommendationServices {

void setLibrary(RecommendationLibrary *library);
void setProject(RecommendationProject *project);
void setSelection(RecommendationSelection *selection);
// Null when none is installed, except project(), which falls back to a project without
// settings (no material, no chucks).
RecommendationLibrary *library();
RecommendationProject *project();
RecommendationSelection *selection();

// Chuck diameters of a project: its list, or the diameters of its codes when the list is
// empty. Every entry point uses this one answer.
QList<double> projectChuckDiameters(const ProjectFacts &facts);
// 0 3.0, 1 3.175, 2 4.0, 3 6.0, 4 6.35 mm; negative for other codes.
double chuckDiameterForCode(int code);

} // namespace RecommendationServices
