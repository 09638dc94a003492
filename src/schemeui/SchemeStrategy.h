#pragma once

#include <project/ProjectData.h>
#include <project/operation/PathTabs.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class DesignAreaController;
struct MachineInfo;
class ProjectManager;
class Paths;
class QWidget;
class Tool;

// Where a generated operation record came from: the operation type of the
// scheme step, the step variant (true only for 3D finishing) and the entry's
// position in its scheme list (-1: none).
struct PathOrigin
{
    int stepType = 0;
    bool variant = false;
    int entryIndex = -1;
    // Made by the strategy for a share of the bodies that its tool may not reach (a hole
    // group's roughing): when it finds nothing to machine the run goes on without it.
    bool mayFindNothing = false;
};

// One scheme step a strategy asks the work area for.
struct SchemeStepConfig
{
    int schemeType = SchemeNone;
    int pathType = 0;
    bool variant = false; // path type 7: false roughing, true finishing
    std::vector<std::string> presetObjectIds;
    int presetCount = 0;
};

// What a strategy may ask of the work area. The work area implements it;
// tests use a fake.
class ISchemeContext
{
public:
    virtual ~ISchemeContext() = default;
    virtual void editCoordinate(bool showTop, bool fourAxis, int originCode) = 0;
    virtual void importModelFiles(const QStringList &files) = 0;
    virtual void chooseAllObjects(std::vector<std::string> &ids, int &count) = 0;
    virtual QWidget *addSchemeStep(const SchemeStepConfig &config) = 0;
    // The page stack takes ownership of `page`.
    virtual void addSchemePage(QWidget *page, bool connect) = 0;
    virtual void enterCustomMode(bool fourAxis) = 0;
    virtual void collectObjectIds(std::vector<std::string> &ids, int &count) = 0;
    virtual void leavePcbWorkflowPage() {}
    virtual void reenterPcbWorkflowPage() {}
    // Ids of the rotary support meshes (the project's type-4 graphics).
    virtual std::vector<std::string> supportMeshIds() { return {}; }
};

// What one project kind does in the guided workflow: set the work area up
// and turn the project's scheme lists into new operation records. One use
// per object; created by createStrategy and deleted by the caller.
class SchemeStrategy
{
public:
    // project: the open project whose scheme lists the strategy reads, which outlives it.
    explicit SchemeStrategy(ProjectManager &project);
    virtual ~SchemeStrategy();

    // A new strategy for the kind on the open project; codes without one give the default
    // strategy.
    static std::unique_ptr<SchemeStrategy> createStrategy(int schemeType, ProjectManager &project);

    virtual void restoreSchemeSteps(ISchemeContext *context) = 0;
    virtual void applyScheme(ISchemeContext *context, QList<QString> modelFiles) = 0;
    // New records, owned by the caller. Empty when the scheme yields nothing or
    // when a record could not be made (lastError() tells why).
    virtual QList<Paths *> buildPaths(ISchemeContext *context) = 0;
    virtual int schemeType() const = 0;

    virtual bool prepareGeneration(ISchemeContext *context, DesignAreaController *controller);
    virtual bool storesPathsItself() const;
    virtual bool preparePath(Paths *path, DesignAreaController *controller);
    virtual bool commitPaths(const QList<Paths *> &paths, DesignAreaController *controller);
    virtual void abortGeneration(ISchemeContext *context, DesignAreaController *controller);

    void clearPathOrigins();
    void registerPath(QList<Paths *> &out, Paths *path, int stepType, bool variant, int entryIndex,
                      bool mayFindNothing = false);
    // True when the record is known and came from an entry (index 0 or more);
    // `origin` is left alone for an unknown record.
    bool pathOrigin(const Paths *path, PathOrigin &origin) const;

    // Why the last buildPaths gave nothing although the scheme had entries.
    QString lastError() const { return m_lastError; }
    // What the user is to be told of the last buildPaths' records; empty: nothing.
    QString lastNotice() const { return m_lastNotice; }

protected:
    ProjectManager &manager() const { return m_project; }
    ProjectData &project() const;
    // The three-axis guided set-up: flags, top coordinate system at origin 0,
    // the import. False without a context (the flags are set all the same).
    bool setUpGuidedTopScheme(ISchemeContext *context, const QList<QString> &modelFiles);
    // A new record of the class with its default file loaded, its tools
    // cleared and a new id; null (and lastError set) when the default file
    // cannot be read, so that no record runs on zero feeds and depths.
    template <class Record> std::unique_ptr<Record> newRecord();
    // Deletes the records and returns an empty list once an error is known.
    QList<Paths *> failedOrDone(QList<Paths *> &out);

    QString m_lastError;
    QString m_lastNotice;

private:
    bool prepareRecord(Paths &record);
    ProjectManager &m_project;
    QHash<const Paths *, PathOrigin> m_origins;
};

template <class Record> std::unique_ptr<Record> SchemeStrategy::newRecord()
{
    auto record = std::make_unique<Record>();
    if (!prepareRecord(*record))
        return nullptr;
    return record;
}

// True for .png .jpg .jpeg .bmp, any letter case.
bool isImageFile(const QString &path);
// True for .svg .dxf, any letter case.
bool isVectorFile(const QString &path);
// The tool a record gets for a tool stored in the project: the library's copy of its id, else
// the stored one with feeds and spindle speed held to the limits of the project's `machine`;
// false (nothing to add) for a stored tool without a positive diameter.
bool schemeToolForRecord(const MachineInfo &machine, const Tool &stored, Tool &tool);
// Copies, as schemeToolForRecord gives them, of the named tools of the list, in order;
// nothing for a null record.
void addNamedToolCopies(const MachineInfo &machine, Paths *path, const QList<Tool> &tools);
void replaceToolsFromList(const MachineInfo &machine, Paths *path, const QList<Tool> &tools);
// One copy of the selected tool when it has a name, else the named tools of the list.
void setSchemeTool(const MachineInfo &machine, Paths *path, const Tool &selected,
                   const QList<Tool> &tools);
// Numbers the tools of the list 1, 2, 3 ... in order of first use (equal
// tools share a number) and rebuilds the "[T...]" labels in the names.
void renumberTools(const QList<Paths *> &paths);
// Whether the project material counts as metal; any non-zero duty is metal.
bool isMetalMaterial(const ProjectData &project);
// Step-over for a width `stepMM`: percent of the tool's effective diameter
// (tip for engraving, twice the corner radius for a tapered ball nose, else
// the diameter); the percent is left when that diameter is not positive.
void setStepOverMM(Tool &tool, double stepMM);
