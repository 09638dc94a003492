/*
 * Chooses the strategy for a scheme type, supplies the base behaviour the strategies share, and
 * fills path records with tools. prepareRecord readies a record, registerPath adds it to the
 * output and notes where it came from, and failedOrDone hands the batch on or frees it whole once
 * m_lastError is set. The free functions below copy tools into records, each copy going through
 * schemeToolForRecord. renumberTools then works across a whole list of records, so that equal
 * tools share a number.
 */
#include "SchemeStrategy.h"

#include "internal/CNC2DStrategy.h"
#include "internal/CNC3DStrategy.h"
#include "internal/CustomStrategies.h"
#include "internal/LaserStrategy.h"
#include "internal/ReliefStrategies.h"
#include "CNC3DSchemeServices.h"
#include "internal/Log.h"

#include <project/MachineInfo.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathTabs.h>
#include <project/operation/ToolNumbering.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <cmath>
#include <map>

SchemeStrategy::~SchemeStrategy() = default;

SchemeStrategy::SchemeStrategy(ProjectManager &project) : m_project(project) {}

// Never null: a type without a case gets DefaultSchemeStrategy. The strategy keeps a reference to
// `project`, which must outlive it.
std::unique_ptr<SchemeStrategy> SchemeStrategy::createStrategy(int schemeType,
                                                               ProjectManager &project)
{
    switch (schemeType) {
    case Scheme2DCNC:
        return std::make_unique<CNC2DStrategy>(project);
    case Scheme2DLaser:
        return std::make_unique<LaserStrategy>(project);
    case Scheme3DRelief:
        return std::make_unique<Relief3DStrategy>(project);
    case Scheme4DRelief:
        return std::make_unique<Relief4DStrategy>(project);
    case Scheme3DCNC:
        return std::make_unique<CNC3DStrategy>(project);
    case SchemePCB:
        return std::make_unique<PCBStrategy>(project);
    case SchemeCustom3D:
        return std::make_unique<Custom3DStrategy>(project);
    case SchemeCustom4D:
        return std::make_unique<Custom4DStrategy>(project);
    default:
        return std::make_unique<DefaultSchemeStrategy>(project);
    }
}

// The base hooks from here to abortGeneration do no work. The two prepare steps answer true so a
// run can go on, while storesPathsItself and commitPaths answer false because the base stores
// nothing.
bool SchemeStrategy::prepareGeneration(ISchemeContext *, DesignAreaController *)
{
    return true;
}

bool SchemeStrategy::storesPathsItself() const
{
    return false;
}

bool SchemeStrategy::preparePath(Paths *, DesignAreaController *)
{
    return true;
}

bool SchemeStrategy::commitPaths(const QList<Paths *> &, DesignAreaController *)
{
    return false;
}

void SchemeStrategy::abortGeneration(ISchemeContext *, DesignAreaController *) {}

void SchemeStrategy::clearPathOrigins()
{
    m_origins.clear();
}

// The origin is keyed by the record's address, so an entry means something only while that record
// lives. A null path is ignored and leaves neither a list entry nor an origin.
void SchemeStrategy::registerPath(QList<Paths *> &out, Paths *path, int stepType, bool variant,
                                  int entryIndex, bool mayFindNothing)
{
    if (!path)
        return;
    out.append(path);
    m_origins.insert(path, PathOrigin{stepType, variant, entryIndex, mayFindNothing});
}

// False has two meanings: the path was not registered, and `origin` is untouched, or it was
// registered with a negative entryIndex, and `origin` is filled in all the same. An entryIndex of
// 0 counts as valid.
bool SchemeStrategy::pathOrigin(const Paths *path, PathOrigin &origin) const
{
    const auto it = m_origins.constFind(path);
    if (it == m_origins.constEnd())
        return false;
    origin = it.value();
    return origin.entryIndex >= 0;
}

ProjectData &SchemeStrategy::project() const
{
    return m_project.projectData();
}

bool SchemeStrategy::setUpGuidedTopScheme(ISchemeContext *context, const QList<QString> &modelFiles)
{
    project().b4DType = false;
    project().bCurSchemeWidget = true;
    if (!context)
        return false;
    context->editCoordinate(true, false, 0);
    context->importModelFiles(modelFiles);
    return true;
}

// On failure m_lastError is set, which later makes failedOrDone discard the whole batch, not just
// this record.
bool SchemeStrategy::prepareRecord(Paths &record)
{
    const QString file = Paths::defaultParamFileName(record.getType());
    if (!record.loadDefaultParams()) {
        m_lastError =
            QCoreApplication::translate("SchemeStrategy", "Cannot read the default parameters: %1")
                .arg(file);
        qCWarning(lcScheme) << "Default parameters missing or unreadable:" << file;
        return false;
    }
    // Done after the load, so neither tools nor an id from the defaults survive. Records made from
    // the same defaults still get ids of their own.
    record.clearTools();
    record.setId(QUuid::createUuid().toString().toStdString());
    return true;
}

// One failure voids the batch: all records are deleted and the list is emptied, so no caller is
// left with freed pointers. The error text stays set for whoever reports it.
QList<Paths *> SchemeStrategy::failedOrDone(QList<Paths *> &out)
{
    if (m_lastError.isEmpty())
        return out;
    // The origins name records about to be freed.
    m_origins.clear();
    qDeleteAll(out);
    out.clear();
    return out;
}

// Judges by the name alone, without opening the file. The suffix is what follows the last dot, in
// any letter case: "Photo.PNG" becomes ".png" and matches, while a name with no dot becomes "."
// and does not.
bool isImageFile(const QString &path)
{
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String(".png") || suffix == QLatin1String(".jpg") ||
           suffix == QLatin1String(".jpeg") || suffix == QLatin1String(".bmp");
}

bool isVectorFile(const QString &path)
{
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String(".svg") || suffix == QLatin1String(".dxf");
}

// False means the tool is to be left out, and `tool` should then not be used. A stored tool over
// the machine's limits is lowered, not refused.
bool schemeToolForRecord(const MachineInfo &machine, const Tool &stored, Tool &tool)
{
    // Project files may come from someone else and their tools reach the machine's G-code:
    // the library's own copy wins, else the stored values are held to what the machine takes.
    if (findLibraryTool(stored.getId(), tool))
        return true;
    tool = stored;
    const QString id = stored.getId().left(kMaxLibraryToolIdLength);
    // A NaN compares false with everything, so the test for <= 0.0 would let it through without
    // isfinite.
    if (!std::isfinite(stored.getDiameter()) || stored.getDiameter() <= 0.0) {
        qCWarning(lcScheme) << "Stored tool left out, its diameter is not positive:" << id;
        return false;
    }
    // A maximum of 0 or less means no cap. Otherwise, with a maximum of 3000, a feed of 5000
    // becomes 3000 and 1200 stays. The cast drops any fraction, so the result does not exceed the
    // maximum.
    const auto feedCap = [&](int feed) {
        return machine.maxFeedRate > 0.0 && feed > machine.maxFeedRate
                   ? static_cast<int>(machine.maxFeedRate)
                   : feed;
    };
    if (feedCap(stored.getFeedrate()) != stored.getFeedrate() ||
        feedCap(stored.getPlungeFeedrate()) != stored.getPlungeFeedrate()) {
        qCWarning(lcScheme) << "Stored tool's feed held to the machine's" << machine.maxFeedRate
                            << "mm/min:" << id;
        tool.setFeedrate(feedCap(stored.getFeedrate()));
        tool.setPlungeFeedrate(feedCap(stored.getPlungeFeedrate()));
    }
    if (machine.maxRPM > 0.0 && stored.getSpindleSpeed() > machine.maxRPM) {
        qCWarning(lcScheme) << "Stored tool's spindle speed held to the machine's" << machine.maxRPM
                            << "rpm:" << id;
        tool.setSpindleSpeed(static_cast<int>(machine.maxRPM));
    }
    return true;
}

namespace {

// Each record gets a Tool of its own, so renumbering it later leaves the source list unchanged. A
// refused tool adds nothing.
void addCheckedCopy(const MachineInfo &machine, Paths *path, const Tool &stored)
{
    Tool tool;
    if (schemeToolForRecord(machine, stored, tool))
        path->addTool(new Tool(tool));
}

} // namespace

// Adds to the tools already there and skips those without a name. replaceToolsFromList is the
// variant that clears first.
void addNamedToolCopies(const MachineInfo &machine, Paths *path, const QList<Tool> &tools)
{
    if (!path)
        return;
    for (const Tool &tool : tools) {
        if (!tool.getToolName().isEmpty())
            addCheckedCopy(machine, path, tool);
    }
}

void replaceToolsFromList(const MachineInfo &machine, Paths *path, const QList<Tool> &tools)
{
    if (!path)
        return;
    path->clearTools();
    addNamedToolCopies(machine, path, tools);
}

// A named selection becomes the only tool; an unnamed one means no choice was made, and all named
// tools of the list are taken. The list is not tried when a named selection is refused.
void setSchemeTool(const MachineInfo &machine, Paths *path, const Tool &selected,
                   const QList<Tool> &tools)
{
    if (!path)
        return;
    path->clearTools();
    if (!selected.getToolName().isEmpty())
        addCheckedCopy(machine, path, selected);
    else
        addNamedToolCopies(machine, path, tools);
}

// Numbers start at 1 and follow first appearance across all records. If the first record holds
// tools X and Y and the second Y and Z, they get 1, 2 and 2, 3. A tool without an identity key
// keeps its number and uses none up.
void renumberTools(const QList<Paths *> &paths)
{
    std::map<QString, int> numbers;
    int next = 1;
    for (Paths *path : paths) {
        if (!path)
            continue;
        for (Tool *tool : path->getTools()) {
            const QString key = toolIdentityKeyOrEmpty(tool);
            if (key.isEmpty())
                continue;
            auto found = numbers.find(key);
            if (found == numbers.end())
                found = numbers.emplace(key, next++).first;
            tool->setToolNumber(found->second);
        }
        // Rewritten after this record's tools have their numbers. Everything up to the first ']'
        // is replaced: for "[1]Pocket" the part kept is "Pocket". A name without ']' is left
        // alone.
        const QString name = path->getPathName();
        const int close = name.indexOf(QLatin1Char(']'));
        if (close >= 0)
            path->setPathName(path->formatToolNumbers() + name.mid(close + 1));
    }
}

bool isMetalMaterial(const ProjectData &project)
{
    return project.stStockInfo.material.metalDuty != 0;
}

// Stores the step in millimetres and the matching percentage together. The percentage is taken of
// the diameter, or of the tip diameter for type 3, or of twice the corner radius for type 7: a
// step of 1.5 on a diameter of 6 gives 25. When that size is not positive, the percentage is left
// as it was.
void setStepOverMM(Tool &tool, double stepMM)
{
    tool.setStepOverMM(stepMM);
    double divisor = tool.getDiameter();
    if (tool.getToolType() == 3)
        divisor = tool.getTipDiameter();
    else if (tool.getToolType() == 7)
        divisor = 2.0 * tool.getCornerRadius();
    if (divisor > 0.0)
        tool.setStepOver(100.0 * stepMM / divisor);
}
