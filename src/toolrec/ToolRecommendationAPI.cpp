/*
 * Answers tool requests by building a JSON query, running it through a rule engine with a list of
 * library tools and turning the engine's answer into a result with a status. Engines are shared in
 * a static map, one per rules path, and stay there until they are reset. The 3D and 2D entry
 * points describe the selected meshes and use the cached tool list; the project entry points
 * describe the whole model and ask the library directly. Input is checked before the engine runs,
 * so a failure names the first missing thing: 5 for unusable input, 3 for rules that are not
 * loaded, 4 for an answer that cannot be used, 1 or 2 for a search without a tool.
 */
#include "ToolRecommendationAPI.h"

#include "RecommendationServices.h"
#include "internal/RulesLoading.h"
#include "ToolFilter.h"
#include "internal/ToolRecommendationHandler.h"
#include "internal/ToolRuleEngine.h"
#include "internal/ToolrecTexts.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace ToolrecText;

namespace {

std::map<QString, std::unique_ptr<ToolRuleEngine>> &engines()
{
    static std::map<QString, std::unique_ptr<ToolRuleEngine>> e;
    return e;
}

// Stock of any shape other than 1 is described by the box around its diameter: length 100 and
// diameter 40 give 100 x 40 x 40.
QJsonObject blankObject(const ProjectFacts &f)
{
    QJsonObject blank;
    blank.insert(QStringLiteral("length"), f.stockLength);
    const bool block = f.stockShape == 1;
    blank.insert(QStringLiteral("width"), block ? f.stockWidth : f.stockDiameter);
    blank.insert(QStringLiteral("height"), block ? f.stockHeight : f.stockDiameter);
    return blank;
}

// The four keys of every query; one toolpath per query.
QJsonObject assembleQuery(const QString &materialName, const ProjectFacts &facts,
                          const QJsonObject &model, const QJsonObject &toolpath)
{
    QJsonObject material;
    material.insert(QStringLiteral("name"), materialName);
    QJsonObject q;
    q.insert(QStringLiteral("material"), material);
    q.insert(QStringLiteral("blank"), blankObject(facts));
    q.insert(QStringLiteral("model"), model);
    q.insert(QStringLiteral("toolpaths"), QJsonArray{toolpath});
    return q;
}

QJsonObject extentModel(const SelectionExtent &e)
{
    QJsonObject model;
    // The empty object is a signal: the query builders add no further model keys to it, and
    // recommend3D reads it as a missing selection.
    if (!e.valid)
        return model;
    model.insert(QStringLiteral("length"), e.length);
    model.insert(QStringLiteral("width"), e.width);
    model.insert(QStringLiteral("height"), e.height);
    model.insert(QStringLiteral("boundingBoxX"), e.length);
    model.insert(QStringLiteral("boundingBoxY"), e.width);
    return model;
}

RecommendedTool fromRole(const RoleResult &r, bool keepKeys = true)
{
    RecommendedTool t;
    t.tool = r.recommendation.recommendedTool;
    for (const RecommendationCandidate &c : r.recommendation.candidates)
        t.candidates.append(c.tool);
    // The project entry points pass false, which leaves role and operation at their defaults.
    if (keepKeys) {
        t.role = r.recommendation.role;
        t.operation = r.recommendation.operation;
    }
    return t;
}

// Takes the result by value and overwrites only these error fields, so the toolpath name and stage
// that the caller filled in beforehand survive.
RecommendationResult fail(RecommendationResult result, int status, const char *message,
                          const QStringList &reasons = {}, int libraryCount = 0,
                          int rejectedCount = 0)
{
    result.status = status;
    result.error.code = status;
    result.error.message = api(message);
    result.error.reasons = reasons;
    result.error.libraryCount = libraryCount;
    result.error.rejectedCount = rejectedCount;
    return result;
}

RecommendationResult missingProjectFields(RecommendationResult result, const QString &materialId)
{
    // The material is tested first, so when both are missing the message is about the material.
    return fail(std::move(result), 5, materialId.isEmpty() ? kMaterialNotSet : kChuckNotSet);
}

// Runs the engine and reads its answer; false when the answer gave no role result.
bool runEngine(ToolRuleEngine &engine, const QJsonObject &query, const QList<Tool> &tools,
               std::vector<RoleResult> &results)
{
    // The results are written only after a successful parse. An answer that parses but holds no
    // role also returns false, which is why callers may use front() after a true.
    ToolRecommendationHandler handler;
    if (!handler.parse(engine.recommend(query, tools)))
        return false;
    results = handler.roleResults();
    return !results.empty();
}

// The outcome of the first role result, for the entry points that ask for one tool.
RecommendationResult firstRoleOutcome(RecommendationResult result, const RoleResult &first,
                                      const QString &name, const QString &stage, bool keepKeys)
{
    if (first.success) {
        result.status = 0;
        result.tools = {fromRole(first, keepKeys)};
        return result;
    }
    int status = ToolRecommendationAPI::statusFromEngine(first.engineStatus, first.libraryCount);
    // "ok" without a tool: the recommended id is not in the library; that is no success.
    if (status == 0)
        status = 4;
    result.status = status;
    // Names from the engine's answer win; the request's own name and stage fill the gaps.
    const QString tpName = first.recommendation.toolpathName.isEmpty() ? name
                                                                       : first.recommendation.toolpathName;
    const QString tpStage = first.recommendation.stage.isEmpty() ? stage : first.recommendation.stage;
    result.error = RecommendationError(status, tpName, tpStage, first.libraryCount,
                                       first.rejectedCount, first.topRejectReasons);
    // The assignment above replaced the whole error object, so the rejections have to be added
    // after it.
    result.error.rejections = first.topRejections;
    return result;
}

} // namespace

bool meshesBoundingBox(const QList<QByteArray> &ids, double min[3], double max[3])
{
    const RecommendationSelection *sel = RecommendationServices::selection();
    if (!sel)
        return false;
    // Starts with an inverted box. If the selection reports success without writing any bounds,
    // min stays 1 and max stays -1, and the final comparison turns that into a failure. Without a
    // selection service the arrays are left untouched.
    for (int k = 0; k < 3; ++k) {
        min[k] = 1.0;
        max[k] = -1.0;
    }
    if (!sel->meshesBoundingBox(ids, min, max))
        return false;
    // Equal bounds pass, so a flat selection still has a box.
    return min[0] <= max[0] && min[1] <= max[1] && min[2] <= max[2];
}

SelectionExtent selectionExtent(const QList<QByteArray> &ids)
{
    double min[3], max[3];
    SelectionExtent e;
    if (!meshesBoundingBox(ids, min, max))
        return e;
    e.length = std::abs(max[0] - min[0]);
    e.width = std::abs(max[1] - min[1]);
    e.height = std::abs(max[2] - min[2]);
    // Height may be 0, as for a flat contour, but length and width must both be positive.
    e.valid = e.length > 0 && e.width > 0;
    return e;
}

int ToolRecommendationAPI::statusFromEngine(const QString &engineStatus, int libraryCount)
{
    // The count is tested before the text, so an "ok" that comes with an empty library is still
    // reported as 2. Any status other than "ok" and "empty_library" ends as 1.
    if (libraryCount <= 0 || engineStatus == QLatin1String("empty_library"))
        return 2;
    if (engineStatus == QLatin1String("ok"))
        return 0;
    return 1;
}

// An engine whose rules failed to load stays in the map too, so callers have to test isLoaded()
// after each lookup. The reference holds until resetEngines() destroys the engines.
ToolRuleEngine &ToolRecommendationAPI::engineFor(const QString &rulesPath)
{
    auto &e = engines();
    auto it = e.find(rulesPath);
    if (it == e.end())
        it = e.emplace(rulesPath, std::make_unique<ToolRuleEngine>(rulesPath)).first;
    return *it->second;
}

void ToolRecommendationAPI::resetEngines()
{
    engines().clear();
}

// Loads the blob into the shared engine for this path, so later requests with the same path use
// the installed rules. The error text is written only on failure.
bool ToolRecommendationAPI::installRules(const QString &rulesPath, const QByteArray &blob,
                                         QString *error)
{
    ToolRuleEngine &engine = engineFor(rulesPath);
    if (engine.loadRulesBlob(blob))
        return true;
    if (error)
        *error = engine.lastLoadError();
    return false;
}

QJsonObject ToolRecommendationAPI::query3D(const RecommendationRequest &r)
{
    const ProjectFacts facts = RecommendationServices::project()->facts();
    QJsonObject model = extentModel(selectionExtent(r.machiningObjectIds()));
    // A negative radius means unknown and leaves the key out. The test for an empty model matters
    // as well: a radius alone would make the model look filled and get past the selection check in
    // recommend3D.
    if (!model.isEmpty() && r.minCornerRadius >= 0)
        model.insert(QStringLiteral("minCornerRadius"), double(r.minCornerRadius));
    QJsonObject tp;
    tp.insert(QStringLiteral("name"), r.name);
    tp.insert(QStringLiteral("stage"), r.stage);
    tp.insert(QStringLiteral("operation"), r.operation);
    // The request holds the depth as a positive number and the query expects it negative: 12 is
    // sent as -12. query2D passes its end depth on unchanged.
    tp.insert(QStringLiteral("machiningEndDepth"), -r.machiningEndDepth);
    tp.insert(QStringLiteral("zReserveThickness"), r.zReserveThickness);
    if (!r.contourMode.isEmpty())
        tp.insert(QStringLiteral("contourMode"), r.contourMode);
    return assembleQuery(r.materialName, facts, model, tp);
}

QJsonObject ToolRecommendationAPI::query2D(const Recommendation2DRequest &r)
{
    const ProjectFacts facts = RecommendationServices::project()->facts();
    QJsonObject model = extentModel(selectionExtent(r.meshIds));
    if (!model.isEmpty() && r.minCornerRadius >= 0)
        model.insert(QStringLiteral("minCornerRadius"), double(r.minCornerRadius));
    if (!model.isEmpty() && r.minLineSpacing >= 0)
        model.insert(QStringLiteral("minLineSpacing"), double(r.minLineSpacing));
    QJsonObject tp;
    tp.insert(QStringLiteral("name"), r.name);
    tp.insert(QStringLiteral("machiningEndDepth"), r.endDepth);
    tp.insert(QStringLiteral("zReserveThickness"), 0);
    // A two-role pocket asks for both tools in a single query. The two roles share the end depth
    // and differ in name and operation, and the request's own operation is ignored in this case.
    if (r.twoRolePocket) {
        tp.insert(QStringLiteral("operation"), QStringLiteral("2d_pocket"));
        auto role = [&](const char *name, const char *op) {
            QJsonObject o;
            o.insert(QStringLiteral("role"), QLatin1String(name));
            o.insert(QStringLiteral("operation"), QLatin1String(op));
            o.insert(QStringLiteral("machiningEndDepth"), r.endDepth);
            o.insert(QStringLiteral("zReserveThickness"), 0);
            return o;
        };
        tp.insert(QStringLiteral("toolRoles"),
                  QJsonArray{role("roughing_main_tool", "2d_pocket_roughing"),
                             role("cleanup_small_tool", "2d_pocket_cleanup")});
    } else if (!r.operation.isEmpty()) {
        tp.insert(QStringLiteral("operation"), r.operation);
    }
    return assembleQuery(r.materialName, facts, model, tp);
}

QJsonObject ToolRecommendationAPI::queryForProject(const QString &name, const QString &stage,
                                                   const QString &operation)
{
    // Model size and depth come from the project facts, so this query works without a selection.
    const ProjectFacts f = RecommendationServices::project()->facts();
    QJsonObject model;
    model.insert(QStringLiteral("length"), double(f.modelLength));
    model.insert(QStringLiteral("width"), double(f.modelWidth));
    model.insert(QStringLiteral("height"), double(f.modelHeight));
    QJsonObject tp;
    tp.insert(QStringLiteral("name"), name);
    tp.insert(QStringLiteral("stage"), stage);
    // The reserve that follows is 0.1 for metal duty 1 and 0.4 otherwise. recommendWithinReach
    // repeats the same expression to work back from a flute length, so the two must be changed
    // together.
    tp.insert(QStringLiteral("requiredCutDepth"), double(f.requiredCutDepth));
    // Single precision on purpose: the stored project values are floats.
    tp.insert(QStringLiteral("zReserveThickness"),
              double(f.materialMetalDuty == 1 ? 0.1f : 0.4f));
    if (!operation.isEmpty())
        tp.insert(QStringLiteral("operation"), operation);
    return assembleQuery(f.materialName, f, model, tp);
}

RecommendationResult ToolRecommendationAPI::recommend3D(const RecommendationRequest &request)
{
    RecommendationResult result;
    result.error.toolpathName = request.name;
    result.error.stage = request.stage;
    // Works on a copy, since completeFromProject() changes the request; the checks below therefore
    // see the completed values.
    RecommendationRequest r = request;
    r.completeFromProject();
    if (r.materialId.isEmpty() || r.chuckDiameters.isEmpty())
        return missingProjectFields(result, r.materialId);
    // Finishing a feature is the one operation that may go without a positive depth.
    if (r.machiningEndDepth <= 0 && r.operation != QLatin1String("3d_feature_finishing"))
        return fail(result, 5, kDepthInvalid, {QLatin1String(kReasonDepth)});
    const QJsonObject query = query3D(r);
    if (query.value(QLatin1String("model")).toObject().isEmpty())
        return fail(result, 5, kNoSelection, {QLatin1String(kReasonNoBox3D)});
    ToolRuleEngine &engine = engineFor(QLatin1String(RulesLoading::kRules3D));
    if (!engine.isLoaded())
        return fail(result, 3, kRulesMissing);

    QList<Tool> tools = ToolFilter::libraryToolsFor(r.materialId, r.chuckDiameters);
    // Counted before the duty filter, so that the failure below can report the full library size,
    // with all of its tools as rejected.
    const int n = tools.size();
    // Only the values 0 and 1 filter the list; with any other duty the tools all go to the engine.
    if (r.materialDuty == 0 || r.materialDuty == 1) {
        QList<Tool> kept;
        for (const Tool &t : tools)
            if (t.getMetalDuty() == int(r.materialDuty))
                kept.append(t);
        tools = kept;
        // A list that was empty from the start is not a duty mismatch, so it goes on to the engine
        // and is reported from there.
        if (tools.isEmpty() && n > 0)
            return fail(result, 1, kNoDutyMatch, {QLatin1String(kReasonNoDuty)}, n, n);
    }
    std::vector<RoleResult> roles;
    if (!runEngine(engine, query, tools, roles))
        return fail(result, 4, kParseFailed, {}, tools.size());
    return firstRoleOutcome(result, roles.front(), r.name, r.stage, true);
}

RecommendationResult ToolRecommendationAPI::recommend2D(const Recommendation2DRequest &request)
{
    RecommendationResult result;
    result.error.toolpathName = request.name;
    Recommendation2DRequest r = request;
    r.completeFromProject();
    if (r.materialId.isEmpty() || r.chuckDiameters.isEmpty())
        return missingProjectFields(result, r.materialId);
    // Tested on the extent itself, before the query is built, so the query further down has a
    // filled model.
    if (!selectionExtent(r.meshIds).valid)
        return fail(result, 5, kNoSelection, {QLatin1String(kReasonNoBox2D)});
    ToolRuleEngine &engine = engineFor(QLatin1String(RulesLoading::kRules2D));
    if (!engine.isLoaded())
        return fail(result, 3, kRulesMissing);
    const QJsonObject query = query2D(r);
    const QList<Tool> tools = ToolFilter::libraryToolsFor(r.materialId, r.chuckDiameters);
    const int n = tools.size();
    std::vector<RoleResult> roles;
    if (!runEngine(engine, query, tools, roles))
        return fail(result, 4, kParseFailed, {}, n);

    QStringList reasons;
    QList<RuleRejection> rejections;
    int rejected = 0;
    // Collects the outcome of every role, including those that found no tool. Reasons and
    // rejections are merged without repeats, but the counts are added up, so the sum can exceed
    // the library size: two roles that refuse 7 and 6 of 10 tools give 13.
    for (const RoleResult &role : roles) {
        result.tools.append(fromRole(role));
        for (const QString &why : role.topRejectReasons)
            if (!reasons.contains(why))
                reasons.append(why);
        for (const RuleRejection &rejection : role.topRejections)
            if (std::none_of(rejections.begin(), rejections.end(),
                             [&](const RuleRejection &k) { return k.reason == rejection.reason; }))
                rejections.append(rejection);
        rejected += role.rejectedCount;
    }
    // It is a failure only when the merged result holds no tool at all; one successful role is
    // enough to go on.
    if (!result.hasTool()) {
        const RoleResult &first = roles.front();
        result.status = statusFromEngine(first.engineStatus, n);
        // As in firstRoleOutcome, an engine status of "ok" without a usable tool becomes 4, so
        // that a failure cannot carry the success code.
        if (result.status == 0)
            result.status = 4;
        const QString name = first.recommendation.toolpathName.isEmpty()
                                 ? r.name
                                 : first.recommendation.toolpathName;
        result.error = RecommendationError(result.status, name, QString(), n, rejected, reasons);
        result.error.rejections = rejections;
        return result;
    }
    if (r.twoRolePocket) {
        // Tools are tidied before the first one is kept, so that an entry without identification
        // is not the one that remains.
        result.dropUnidentifiedTools();
        result.keepFirstTool();
    }
    result.status = 0;
    return result;
}

RecommendationResult ToolRecommendationAPI::recommendForProject(const QString &name,
                                                                const QString &stage,
                                                                const QString &operation)
{
    // A negative depth tells projectOutcome to keep the project's own cut depth.
    return projectOutcome(name, stage, operation, -1.0);
}

RecommendationResult ToolRecommendationAPI::recommendWithinReach(const QString &name,
                                                                 const QString &stage,
                                                                 ReachShortfall *shortfall)
{
    // Cleared up front, so after any early return the caller reads an empty shortfall and not
    // values from a previous call.
    if (shortfall)
        *shortfall = ReachShortfall{};
    const RecommendationResult first = projectOutcome(name, stage, QString(), -1.0);
    // Only a search that found no matching tool is tried again; success and the other failures
    // would not change with a smaller depth.
    if (first.status != 1)
        return first;
    const ProjectFacts facts = RecommendationServices::project()->facts();
    RecommendationLibrary *library = RecommendationServices::library();
    if (!library)
        return first;
    const QList<Tool> tools =
        library->toolsForChucks(RecommendationServices::projectChuckDiameters(facts),
                                facts.materialId);
    // The longest flute among tools with a positive diameter and a finite flute length. The engine
    // has not judged these tools, so the second search can still fail.
    double reach = 0.0;
    for (const Tool &t : tools)
        if (t.getDiameter() > 0.0 && std::isfinite(t.getFluteLength()))
            reach = std::max(reach, t.getFluteLength());
    // With a required depth of 30 and duty 1 the reserve is 0.1 and the depth 29.9. If the longest
    // flute is 22, the second search asks for about 22.099999, which less the reserve falls just
    // under 22.
    const double reserve = double(facts.materialMetalDuty == 1 ? 0.1f : 0.4f);
    const double depth = std::max(0.0, double(facts.requiredCutDepth) - reserve);
    // If the flutes already reach the depth, the first refusal had another cause and a shallower
    // search would hide it.
    if (reach <= 0.0 || reach >= depth)
        return first;
    // The same rules at the depth the longest flutes reach; a hair under it so that rounding
    // of the reserve does not refuse that very tool.
    RecommendationResult within = projectOutcome(name, stage, QString(), reach + reserve - 1e-6);
    // When the shallower search fails too, the original failure is returned, since it describes
    // the depth that was really asked for. The shortfall is filled only together with a shallower
    // success.
    if (!within.isOk())
        return first;
    if (shortfall) {
        shortfall->depth = depth;
        shortfall->reach = reach;
    }
    return within;
}

RecommendationResult ToolRecommendationAPI::projectOutcome(const QString &name,
                                                           const QString &stage,
                                                           const QString &operation,
                                                           double cutDepth)
{
    RecommendationResult result;
    result.error.toolpathName = name;
    result.error.stage = stage;
    const ProjectFacts facts = RecommendationServices::project()->facts();
    // The same chuck answer as the other entry points: list first, then codes.
    const QList<double> chucks = RecommendationServices::projectChuckDiameters(facts);
    if (facts.materialId.isEmpty() || chucks.isEmpty())
        return fail(result, 5, kProjectIncomplete);
    ToolRuleEngine &engine = engineFor(QLatin1String(RulesLoading::kRulesAll));
    if (!engine.isLoaded())
        return fail(result, 3, kRulesMissing);
    QJsonObject query = queryForProject(name, stage, operation);
    // QJson values are copies, so the changed toolpath has to be put back into the array and the
    // array back into the query; otherwise the new depth would be lost. A depth of 0 counts as an
    // override.
    if (cutDepth >= 0.0) {
        QJsonArray paths = query.value(QLatin1String("toolpaths")).toArray();
        QJsonObject tp = paths.at(0).toObject();
        tp.insert(QStringLiteral("requiredCutDepth"), cutDepth);
        paths.replace(0, tp);
        query.insert(QStringLiteral("toolpaths"), paths);
    }
    // Without a library the engine still runs, with an empty tool list, so the outcome is worded
    // by the usual path.
    RecommendationLibrary *library = RecommendationServices::library();
    const QList<Tool> tools = library ? library->toolsForChucks(chucks, facts.materialId)
                                      : QList<Tool>();
    std::vector<RoleResult> roles;
    if (!runEngine(engine, query, tools, roles))
        return fail(result, 4, kParseFailed, {}, tools.size());
    RecommendationResult out = firstRoleOutcome(result, roles.front(), name, stage, false);
    return out;
}

// Reduces the outcome to its tools: any failure gives an empty list and its reason is dropped.
// Callers that need to explain a failure should use recommendForProject.
QList<RecommendedTool> ToolRecommendationAPI::recommendedToolsForProject(const QString &name,
                                                                         const QString &stage)
{
    const RecommendationResult r = recommendForProject(name, stage, QString());
    return r.status == 0 && r.hasTool() ? r.tools : QList<RecommendedTool>();
}
