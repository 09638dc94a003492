/*
 * Answers the recommendation services from plain public members, so a test sets a field and the
 * next call returns it. InstalledFakes fills in a default project and one mesh box, then registers
 * its three members by address, which lets a test go on changing them afterwards. A test that
 * needs a real selection registers it after constructing the fakes, since their constructor sets
 * all three services.
 */
#pragma once

// In-memory stand-ins for the tool library, the open project and the selected meshes, and
// small builders of library tools.

#include <toolrec/RecommendationServices.h>

#include <QHash>

#include <cmath>
#include <map>

namespace toolrec_test {

// A flat end (type 1) of the given cutting and shank diameter.
inline Tool makeTool(const QString &id, int type, double diameter, double shank, int metalDuty,
                     double flute = 12.0)
{
    Tool t;
    t.setId(id);
    t.setToolName(id);
    t.setToolType(type);
    t.setDiameter(diameter);
    t.setHandleDiameter(shank);
    t.setMetalDuty(metalDuty);
    t.setFluteLength(flute);
    // Only type 3 gets a tip diameter; every other type gets 0.0.
    t.setTipDiameter(type == 3 ? 0.2 : 0.0);
    return t;
}

class FakeLibrary final : public RecommendationLibrary
{
public:
    // Order matters: lookups by id return the first match, and chuck queries keep this order.
    QList<Tool> tools;
    // Ids with cutting data for the material; empty means every tool.
    QHash<QString, QStringList> materialTools;
    // Counts every chuck query, including those that return early with nothing.
    int chuckQueries = 0;
    // Changing the tools does not advance this; a test that needs a new revision sets it itself.
    std::uint64_t rev = 1;

    // On a miss the caller's tool is left untouched.
    bool loadToolById(const QString &id, Tool &tool) override
    {
        for (const Tool &t : tools)
            if (t.getId() == id) {
                tool = t;
                return true;
            }
        return false;
    }

    QList<Tool> toolsForChucks(const QList<double> &diameters, const QString &materialId) override
    {
        ++chuckQueries;
        QList<Tool> out;
        if (diameters.isEmpty() || materialId.isEmpty())
            return out;
        for (const Tool &t : tools) {
            bool fits = false;
            // A 6.0 chuck takes a 6.00005 shank but not a 6.001 one. The flag keeps a tool that
            // fits two listed diameters from being added twice.
            for (double d : diameters)
                fits = fits || std::abs(d - t.getHandleDiameter()) <= 1e-4;
            // A material without an entry yields an empty list here, so it restricts nothing.
            const QStringList ids = materialTools.value(materialId);
            if (fits && (ids.isEmpty() || ids.contains(t.getId())))
                out.append(t);
        }
        return out;
    }

    std::uint64_t revision() const override { return rev; }

    QList<ToolGroup> official, custom;
    QList<ToolGroup> officialGroups() override { return official; }
    QList<ToolGroup> customGroups() override { return custom; }
};

class FakeProject final : public RecommendationProject
{
public:
    ProjectFacts f;
    ProjectFacts facts() const override { return f; }
};

// Only the bounding box depends on the ids passed in; the other answers ignore their arguments.
class FakeSelection final : public RecommendationSelection
{
public:
    struct Box
    {
        double min[3];
        double max[3];
    };
    std::map<QByteArray, Box> boxes;
    bool depthKnown = false;
    double depth = 0.0;
    float cornerRadius = -1.0f;
    bool faceHeightFound = false;
    double faceHeight = 0.0;
    bool reachKnown = false;
    double reach = 0.0;

    bool selectionDepth(const QList<QByteArray> &, double &out) const override
    {
        // Written even when the depth is reported unknown, so the return value alone tells whether
        // it counts.
        out = depth;
        return depthKnown;
    }
    bool reachDepth(const QMap<QByteArray, QList<std::int32_t>> &, const QList<QByteArray> &, bool,
                    double &out) const override
    {
        out = reach;
        return reachKnown;
    }
    float minCornerRadius(const QList<QByteArray> &, double) const override { return cornerRadius; }
    bool verticalFaceHeight(const QMap<QByteArray, QList<std::int32_t>> &, const QList<QByteArray> &,
                            bool, double &out) const override
    {
        out = faceHeight;
        return faceHeightFound;
    }

    // Joins the boxes of the known ids and skips the rest; when none is known, min and max stay
    // unwritten.
    bool meshesBoundingBox(const QList<QByteArray> &ids, double min[3],
                           double max[3]) const override
    {
        bool any = false;
        for (const QByteArray &id : ids) {
            auto it = boxes.find(id);
            if (it == boxes.end())
                continue;
            for (int k = 0; k < 3; ++k) {
                // The first box found is copied, because the caller's arrays may be uninitialised.
                // Joining x ranges 0 to 60 and -5 to 20 gives -5 to 60.
                min[k] = any ? std::min(min[k], it->second.min[k]) : it->second.min[k];
                max[k] = any ? std::max(max[k], it->second.max[k]) : it->second.max[k];
            }
            // Set only after all three axes, or y and z of the first box would be compared with
            // unset values.
            any = true;
        }
        return any;
    }
};

// Installs the three fakes for one test and removes them after it.
struct InstalledFakes
{
    FakeLibrary library;
    FakeProject project;
    FakeSelection selection;

    InstalledFakes()
    {
        project.f.materialId = QStringLiteral("mat-al");
        project.f.materialName = QStringLiteral("Aluminium 6061");
        project.f.materialMetalDuty = 1;
        // Tools need a 3.175 or 6.0 shank to be offered by the fake library.
        project.f.chuckDiameters = {3.175, 6.0};
        project.f.stockLength = 100;
        project.f.stockWidth = 80;
        project.f.stockHeight = 20;
        project.f.modelLength = 90;
        project.f.modelWidth = 70;
        project.f.modelHeight = 15;
        project.f.requiredCutDepth = 5;
        selection.boxes[QByteArrayLiteral("m1")] = {{0, 0, 0}, {60, 40, 10}};
        RecommendationServices::setLibrary(&library);
        RecommendationServices::setProject(&project);
        RecommendationServices::setSelection(&selection);
    }
    // Runs before the members are destroyed, so the services never keep pointers to dead fakes. It
    // also clears a selection registered in place of the fake.
    ~InstalledFakes()
    {
        RecommendationServices::setLibrary(nullptr);
        RecommendationServices::setProject(nullptr);
        RecommendationServices::setSelection(nullptr);
    }
};

} // namespace toolrec_test
