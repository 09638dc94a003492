// The entry points over in-memory library, project and selection: statuses and messages,
// the query they send, the answer handler and the failure texts.

#include "ToolrecFakes.h"

#include <toolrec/RecommendationReport.h>
#include <toolrec/internal/RulesCrypto.h>
#include <toolrec/internal/RulesLoading.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <toolrec/internal/ToolRecommendationHandler.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <toolrec/internal/ToolRuleEngine.h>

using namespace toolrec_test;

// The shared library holds four tools that differ in type, diameter, shank, duty and flute length,
// so each test can break one condition at a time. Tests that edit the library after a query must
// also raise its revision, or the cached tool list may answer.
class RecommendationApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One test replaces the 3D engine with an empty one. Engines are shared by the whole
        // process, so they are reset both before and after each test.
        ToolRecommendationAPI::resetEngines();
        ToolFilter::clearCache();
        fakes.library.tools = {makeTool("F6", 1, 6, 6, 1, 20), makeTool("F3n", 1, 3, 3.175, 0, 12),
                               makeTool("B2", 0, 2, 6, 1, 8), makeTool("X4", 1, 4, 4, 1, 20)};
    }
    void TearDown() override { ToolRecommendationAPI::resetEngines(); }

    // A request that succeeds as it stands; the failure tests change one field of it. The depth is
    // positive here and is turned negative when the query is built.
    RecommendationRequest roughing() const
    {
        RecommendationRequest r;
        r.name = QStringLiteral("Rough-1");
        r.stage = QStringLiteral("roughing");
        r.operation = QStringLiteral("3d_feature_roughing");
        r.machiningEndDepth = 5;
        r.meshIds = {QByteArrayLiteral("m1")};
        return r;
    }

    InstalledFakes fakes;
};

TEST_F(RecommendationApi, Roughing3DPicksTheRulesTool)
{
    const RecommendationResult r = ToolRecommendationAPI::recommend3D(roughing());
    ASSERT_EQ(r.status, 0) << r.error.message.toStdString();
    ASSERT_EQ(r.tools.size(), 1);
    EXPECT_EQ(r.tools[0].tool.getId(), "F6");
    // Candidates in the engine's order; X4's 4 mm shank fits no chuck.
    QStringList ids;
    for (const Tool &t : r.tools[0].candidates)
        ids << t.getId();
    // B2 passes the chuck filter but its type is refused for roughing. F3n stays in although its
    // duty is 0, because the request sets no material duty.
    EXPECT_EQ(ids.join(','), "F6,F3n");
    EXPECT_TRUE(r.isOk());
    EXPECT_FALSE(r.needsReport());
}

TEST_F(RecommendationApi, ChuckListAndChuckCodesGiveTheSameCandidates)
{
    const RecommendationResult byList = ToolRecommendationAPI::recommend3D(roughing());
    // The codes are consulted once the diameter list is empty. The cache is cleared too: if the
    // codes stand for the same diameters, the list stored by the first call could answer and the
    // codes would prove nothing about the filter.
    fakes.project.f.chuckDiameters.clear();
    fakes.project.f.chuckCodes = {1, 3, 9};
    ToolFilter::clearCache();
    const RecommendationResult byCodes = ToolRecommendationAPI::recommend3D(roughing());
    ASSERT_EQ(byCodes.status, 0);
    EXPECT_EQ(byCodes.tools[0].candidates.size(), byList.tools[0].candidates.size());
    // The project entry point reads the same chucks.
    const RecommendationResult project =
        ToolRecommendationAPI::recommendForProject("Rough", "roughing", QString());
    EXPECT_EQ(project.status, 0) << project.error.message.toStdString();
    // A project query asks for no separate roles, so its single tool carries an empty role.
    EXPECT_TRUE(project.tools[0].role.isEmpty());
}

TEST_F(RecommendationApi, InputChecksEndWithStatusFiveAndTheirMessages)
{
    struct Case
    {
        const char *name;
        std::function<void(InstalledFakes &, RecommendationRequest &)> change;
        const char *message;
        // A null reason means that the error must carry no reasons at all, not that the check is
        // skipped.
        const char *reason;
    };
    const Case cases[] = {
        {"no material", [](InstalledFakes &f, RecommendationRequest &) { f.project.f.materialId.clear(); },
         "Workpiece material is not set. Please configure material in project settings first.", nullptr},
        {"no chucks",
         [](InstalledFakes &f, RecommendationRequest &) {
             f.project.f.chuckDiameters.clear();
             f.project.f.chuckCodes.clear();
         },
         "Chuck diameter is not set. Please configure chuck diameter in project settings first.", nullptr},
        {"no depth", [](InstalledFakes &, RecommendationRequest &r) { r.machiningEndDepth = 0; },
         "Machining depth is invalid. Please verify the selected objects or faces.",
         "machiningEndDepth must be derived from max vertical face height."},
        {"no selection", [](InstalledFakes &, RecommendationRequest &r) { r.meshIds = {"gone"}; },
         "No valid machining objects selected. Please select objects for this toolpath first.",
         "No valid selection bounding box for 3D tool recommendation."},
    };
    // The first two cases clear project fields, so the facts are put back before each case;
    // otherwise the missing material would hide the later checks.
    const ProjectFacts kept = fakes.project.f;
    for (const Case &c : cases) {
        fakes.project.f = kept;
        RecommendationRequest r = roughing();
        c.change(fakes, r);
        const RecommendationResult out = ToolRecommendationAPI::recommend3D(r);
        EXPECT_EQ(out.status, 5) << c.name;
        EXPECT_EQ(out.error.message, QLatin1String(c.message)) << c.name;
        EXPECT_EQ(out.error.reasons, c.reason ? QStringList{c.reason} : QStringList()) << c.name;
        EXPECT_EQ(out.error.toolpathName, "Rough-1") << c.name;
        // The displayed text is exactly the name and the message. The last two cases do have a
        // reason, but it stays in the error's list and is not shown.
        EXPECT_EQ(out.error.displayText(), QStringLiteral("[Rough-1] ") + c.message) << c.name;
    }
    fakes.project.f = kept;
    // Finishing needs no depth.
    RecommendationRequest f = roughing();
    f.machiningEndDepth = 0;
    f.operation = QStringLiteral("3d_feature_finishing");
    f.stage = QStringLiteral("finishing");
    // Only status 5 is excluded: the test shows that a zero depth passes the input check, and
    // leaves open what the rules then find.
    EXPECT_NE(ToolRecommendationAPI::recommend3D(f).status, 5);
}

TEST_F(RecommendationApi, LibraryAndDutyFailures)
{
    RecommendationRequest r = roughing();
    // Asking for duty 1 leaves out F3n, whose duty is 0. The chuck filter did find a tool, so the
    // status is 1 with one tool counted and one rejected, unlike the empty library below, which
    // gives status 2.
    r.materialDuty = 1;
    fakes.library.tools = {makeTool("F3n", 1, 3, 3.175, 0, 12)};
    RecommendationResult out = ToolRecommendationAPI::recommend3D(r);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.error.libraryCount, 1);
    EXPECT_EQ(out.error.rejectedCount, 1);
    EXPECT_EQ(out.error.message, "No tools match the workpiece material type for this toolpath.");

    fakes.library.tools.clear();
    // The previous call has cached a list for these same chucks, and the cache notices a library
    // edit by its revision. Without the increment the old list would be used.
    fakes.library.rev++;
    out = ToolRecommendationAPI::recommend3D(roughing());
    EXPECT_EQ(out.status, 2);
    EXPECT_TRUE(out.error.message.startsWith("No tools found for the current chuck diameter"));

    // Every tool rejected by the rules: status 1 with the engine's reasons.
    fakes.library.tools = {makeTool("B2", 0, 2, 6, 1, 8)};
    fakes.library.rev++;
    out = ToolRecommendationAPI::recommend3D(roughing());
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.error.reasons, QStringList{"Tool type does not suit this operation"});
    EXPECT_EQ(out.error.rejectedCount, 1);
}

TEST_F(RecommendationApi, RefusalNamesTheFailedRuleWithItsFigure)
{
    // A 2.5 mm wide slot: the 6 mm tool is too wide, the 3 mm tool's 4 mm flute too short
    // for the 5 mm cut.
    fakes.selection.boxes[QByteArrayLiteral("m1")] = {{0, 0, 0}, {2.5, 40, 10}};
    fakes.library.tools = {makeTool("F6", 1, 6, 6, 1, 20), makeTool("F2s", 1, 2, 6, 1, 4)};
    const RecommendationResult out = ToolRecommendationAPI::recommend3D(roughing());
    ASSERT_EQ(out.status, 1);
    const QString text = out.error.displayText();
    // The fixed message stays first; each failed rule follows with the job's figure.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Rough-1] ") + out.error.message))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Rule not met: Tool larger than the selected area (smallest side of "
                              "the selection 2.5 mm)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Rule not met: Flute shorter than the cut depth (cut depth 5 mm)"))
        << text.toStdString();

    // A 2D pocket whose every tool is refused says so too.
    Recommendation2DRequest r2;
    r2.name = QStringLiteral("Pocket-1");
    r2.operation = QStringLiteral("2d_pocket");
    r2.endDepth = -5;
    r2.meshIds = {QByteArrayLiteral("m1")};
    // The type 2 tool fits the chuck and has 20 mm of flute for a 5 mm depth, so the refusal comes
    // from its type.
    fakes.library.tools = {makeTool("V1", 2, 3, 6, 1, 20)};
    fakes.library.rev++;
    const RecommendationResult out2 = ToolRecommendationAPI::recommend2D(r2);
    ASSERT_EQ(out2.status, 1) << out2.error.displayText().toStdString();
    EXPECT_TRUE(out2.error.displayText().contains("Rule not met: Tool type does not cut 2D shapes"))
        << out2.error.displayText().toStdString();
}

TEST_F(RecommendationApi, LibraryEditsAreSeenThroughTheCache)
{
    ToolRecommendationAPI::recommend3D(roughing());
    ToolRecommendationAPI::recommend3D(roughing());
    // Two equal requests cost one library query. After the edit and the new revision a second
    // query is made, and with F6 gone the next tool in the order, F3n, is chosen.
    EXPECT_EQ(fakes.library.chuckQueries, 1);
    fakes.library.tools.removeFirst();
    fakes.library.rev++;
    const RecommendationResult r = ToolRecommendationAPI::recommend3D(roughing());
    EXPECT_EQ(fakes.library.chuckQueries, 2);
    EXPECT_EQ(r.tools[0].tool.getId(), "F3n");
    // The key joins the material and the chuck diameters, each written with four decimals.
    EXPECT_EQ(ToolFilter::cacheKey("M", {3.175, 6}), "M|3.1750|6.0000");
}

TEST_F(RecommendationApi, AnOkAnswerNamingAnAbsentToolIsNoSuccess)
{
    // The library answers for chucks with a tool it cannot load by id.
    class Forgetful final : public RecommendationLibrary
    {
    public:
        bool loadToolById(const QString &, Tool &) override { return false; }
        QList<Tool> toolsForChucks(const QList<double> &, const QString &) override
        {
            return {makeTool("F6", 1, 6, 6, 1, 20)};
        }
    } forgetful;
    // The services now point at a local object, so the fixture's library is put back right after
    // the call, before any check. SetUp has emptied the cache, so the tool list must come from
    // this object.
    RecommendationServices::setLibrary(&forgetful);
    const RecommendationResult r = ToolRecommendationAPI::recommend3D(roughing());
    RecommendationServices::setLibrary(&fakes.library);
    EXPECT_EQ(r.status, 4);
    EXPECT_FALSE(r.isOk());
    EXPECT_TRUE(r.needsReport());
}

TEST_F(RecommendationApi, RulesThatDoNotLoadGiveStatusThree)
{
    // A refused installation returns false and leaves the engine in use untouched, which the
    // successful call below confirms.
    ASSERT_FALSE(ToolRecommendationAPI::installRules(QLatin1String(RulesLoading::kRules3D), "junk"));
    // The shipped rules stay in force after the refusal.
    EXPECT_EQ(ToolRecommendationAPI::recommend3D(roughing()).status, 0);
    // engineFor returns a reference, so this assignment replaces the shared engine with one that
    // has no rules. The next call does not load the rules again by itself; it ends with status 3
    // until resetEngines runs in TearDown.
    ToolRecommendationAPI::engineFor(QLatin1String(RulesLoading::kRules3D)) = ToolRuleEngine();
    const RecommendationResult r = ToolRecommendationAPI::recommend3D(roughing());
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.error.message, "Recommendation rules file is missing or invalid.");
}

TEST_F(RecommendationApi, TwoRolePocketKeepsTheFoundTool)
{
    fakes.project.f.materialName = QStringLiteral("Wood");
    // The library's one tool serves the main role and nothing is found for the second. The result
    // is still a success with a single entry, and the role on that entry tells the caller which of
    // the two was filled.
    fakes.library.tools = {makeTool("F6n", 1, 6, 6, 0, 20)};
    Recommendation2DRequest p;
    p.name = QStringLiteral("Pocket-1");
    p.twoRolePocket = true;
    p.endDepth = 3;
    p.minLineSpacing = 1.5f;
    p.meshIds = {QByteArrayLiteral("m1")};
    const RecommendationResult r = ToolRecommendationAPI::recommend2D(p);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.tools.size(), 1);
    EXPECT_EQ(r.tools[0].tool.getId(), "F6n");
    EXPECT_EQ(r.tools[0].role, "roughing_main_tool");

    // The query is built without running the engine. The request left its operation empty, so
    // "2d_pocket" is filled in from the two-role flag, and both roles are asked for even though
    // only one was answered above.
    const QJsonObject q = ToolRecommendationAPI::query2D(p);
    const QJsonObject tp = q.value("toolpaths").toArray()[0].toObject();
    EXPECT_EQ(tp.value("operation").toString(), "2d_pocket");
    EXPECT_EQ(tp.value("toolRoles").toArray().size(), 2);
    EXPECT_EQ(q.value("model").toObject().value("minLineSpacing").toDouble(), 1.5);
    RecommendationRequest r3 = roughing();
    EXPECT_EQ(ToolRecommendationAPI::query3D(r3).value("toolpaths").toArray()[0].toObject()
                  .value("machiningEndDepth").toDouble(), -5);
    fakes.project.f.materialMetalDuty = 1;
    // The long figure is 0.1 held as a float and widened to double; the comparison is exact, so a
    // plain 0.1 would not match.
    EXPECT_EQ(ToolRecommendationAPI::queryForProject("a", "b", {}).value("toolpaths").toArray()[0]
                  .toObject().value("zReserveThickness").toDouble(), 0.10000000149011612);
}

TEST(RecommendationHandler, AnswersAreReadAsWritten)
{
    // The handler looks up tool ids in the installed library, so the fakes must be in place before
    // the first parse and outlive the last.
    InstalledFakes fakes;
    fakes.library.tools = {makeTool("a", 1, 1, 6, 0), makeTool("b", 1, 2, 6, 0), makeTool("c", 1, 3, 6, 0)};
    ToolRecommendationHandler h;
    QSignalSpy loaded(&h, &ToolRecommendationHandler::recommendationLoaded);
    // An empty array is a valid answer and emits the signal, while an object at the top level or
    // broken JSON makes parse return false.
    EXPECT_TRUE(h.parse("[]"));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(h.parse("{}"));
    EXPECT_FALSE(h.parse("[oops"));
    // The first entry has no toolpath and no engine status and yields no result. The second is a
    // single answer whose depth comes from its toolpath, and the third wraps its answer in
    // roleResults. So three entries give two results.
    ASSERT_TRUE(h.parse(R"([
        {"recommendedTool": {"toolId": "a"}},
        {"toolpath": {"name": "T", "requiredCutDepth": 3.5}, "engineStatus": "ok",
         "recommendedTool": {"toolId": "b"},
         "candidates": [{"toolId": "b", "score": 90}, {"toolId": "zz", "score": 80},
                        {"toolId": "c", "score": 12.5}, {"toolId": "a", "score": 40}]},
        {"roleResults": [{"role": "r", "recommendedTool": null, "engineStatus": "all_rejected",
                          "rejectedCount": 3, "topRejectReasons": ["", "x"]}]}])"));
    const std::vector<RoleResult> results = h.roleResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].success);
    EXPECT_DOUBLE_EQ(results[0].recommendation.effectiveCutDepth, 3.5);
    // Engine order and fractional scores kept.
    ASSERT_EQ(results[0].recommendation.candidates.size(), 3u);
    EXPECT_EQ(results[0].recommendation.candidates[1].tool.getId(), "c");
    EXPECT_DOUBLE_EQ(results[0].recommendation.candidates[1].score, 12.5);
    EXPECT_FALSE(results[1].success);
    EXPECT_EQ(results[1].rejectedCount, 3);
    // The empty reason is left out of the list.
    EXPECT_EQ(results[1].topRejectReasons, QStringList{"x"});
    // Only the successful result counts as a recommendation, and an index past the end gives an
    // empty one instead of failing.
    EXPECT_EQ(h.recommendationCount(), 1);
    EXPECT_TRUE(h.recommendationAt(5).role.isEmpty());
}

TEST(RecommendationReport, TextsBoxesAndCollector)
{
    QStringList shown;
    // The warning goes to this callback instead of a message box, so the test can read the text.
    // The callback holds a reference to the local list and must be removed before the test
    // returns.
    setRecommendationWarning([&](QWidget *, const QString &title, const QString &text) {
        shown << title + "/" + text;
    });
    RecommendationResult ok;
    ok.status = 0;
    RecommendedTool found;
    found.tool = makeTool("a", 1, 1, 6, 0);
    ok.tools = {found};
    showRecommendationFailure(nullptr, ok, 1);
    EXPECT_TRUE(shown.isEmpty());

    RecommendationResult partial = ok;
    partial.error.toolpathName = "Pocket-1";
    partial.error.message.clear();
    // A role without a tool, added to a result of status 0, makes a partial success: isolated from
    // any failure code, it still raises a warning that lists the role. The message was cleared, so
    // the general sentence about missing roles appears.
    RecommendedTool missing;
    missing.role = "cleanup_small_tool";
    partial.tools.append(missing);
    showRecommendationFailure(nullptr, partial, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Tool Recommendation/[Pocket-1] Some tool roles failed to recommend a "
                        "matching tool.\nMissing roles: cleanup_small_tool");
    // The same partial result shows nothing with 2 or 3 as the last argument; only 1 opens the
    // warning.
    showRecommendationFailure(nullptr, partial, 2);
    showRecommendationFailure(nullptr, partial, 3);
    EXPECT_EQ(shown.size(), 1);

    // With no message the reason takes its place, and the bracketed name is written only when
    // there is one.
    RecommendationError reasonOnly;
    reasonOnly.message.clear();
    reasonOnly.reasons = QStringList{QStringLiteral("why")};
    reasonOnly.toolpathName = "T";
    EXPECT_EQ(reasonOnly.displayText(), "[T] why");
    reasonOnly.toolpathName.clear();
    EXPECT_EQ(reasonOnly.displayText(), "why");

    RecommendationErrorCollector collector;
    auto failed = [](int code, const char *name) {
        RecommendationResult r;
        r.status = code;
        r.error = RecommendationError(code, QLatin1String(name), "s");
        return r;
    };
    // Of five additions three are kept: the second A repeats the first, and D is passed with 2
    // rather than 1.
    collector.add(failed(3, "A"), 1);
    collector.add(failed(3, "A"), 1);
    collector.add(failed(3, "B"), 1);
    collector.add(failed(1, "C"), 1);
    collector.add(failed(1, "D"), 2);
    EXPECT_EQ(collector.errors.size(), 3);
    shown.clear();
    showRecommendationErrors(collector, nullptr, true);
    ASSERT_EQ(shown.size(), 1);
    // Failures of the same kind share one paragraph, with their names joined as [A, B]. The
    // paragraph for code 1 comes first although C was added after both.
    EXPECT_EQ(shown[0], "Tool Recommendation/[C] " + RecommendationError::messageForCode(1) +
                            "\n\n[A, B] Recommendation rules file is missing or invalid.");
    EXPECT_TRUE(collector.errors.isEmpty());
    collector.add(failed(3, "A"), 1);
    // With false as the last argument nothing is shown, yet the collector is still emptied, its
    // keys included.
    showRecommendationErrors(collector, nullptr, false);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(collector.keys.isEmpty());
    setRecommendationWarning({});
}

// A bar carved round its axis asks for its radius, more than the flutes a small collet holds.
// The rules then rank the held tools at the longest reach among them, and the shortfall names
// both figures; a depth the flutes reach, or no held tool at all, keeps the first answer.
TEST_F(RecommendationApi, ADepthBeyondEveryFluteProposesTheLongestReach)
{
    fakes.project.f.materialMetalDuty = 0;
    fakes.project.f.materialName = QStringLiteral("Wood");
    fakes.project.f.chuckDiameters = {3.175};
    // F6 is the only tool with 18 mm of flute, but its 6 mm shank does not fit the 3.175 mm
    // collet. Among the four that do fit, F3 reaches farthest with 9.525 mm, so that is the reach
    // expected for the 36 mm bar.
    fakes.library.tools = {makeTool("F6", 1, 6, 6, 0, 18), makeTool("F1", 1, 1, 3.175, 0, 3),
                           makeTool("F3", 1, 3.175, 3.175, 0, 9.525),
                           makeTool("B2", 0, 2, 3.175, 0, 6), makeTool("F2", 1, 2, 3.175, 0, 6)};
    struct Case
    {
        const char *name;
        float depth;
        bool held;
        int status;
        const char *tool;
        double shortDepth, reach;
    } cases[] = {
        {"a 36 mm bar", 18.0f, true, 0, "F3", 17.6, 9.525},
        {"a depth the flutes reach", 5.0f, true, 0, "F3", 0.0, 0.0},
        {"no tool the collet holds", 18.0f, false, 2, "", 0.0, 0.0},
    };
    for (const Case &c : cases) {
        fakes.project.f.requiredCutDepth = c.depth;
        // An 8 mm chuck matches neither the 6 mm nor the 3.175 mm shanks, which leaves no tool to
        // rank and gives status 2.
        fakes.project.f.chuckDiameters = {c.held ? 3.175 : 8.0};
        ToolFilter::clearCache();
        // Starting from -1 shows that the call writes both figures each time: the rows without a
        // shortfall expect 0, which the starting values would fail.
        ReachShortfall shortfall{-1.0, -1.0};
        const RecommendationResult r =
            ToolRecommendationAPI::recommendWithinReach("4-Axis Relief", "roughing", &shortfall);
        ASSERT_EQ(r.status, c.status) << c.name << " " << r.error.displayText().toStdString();
        EXPECT_NEAR(shortfall.depth, c.shortDepth, 1e-5) << c.name;
        EXPECT_NEAR(shortfall.reach, c.reach, 1e-9) << c.name;
        // The checks below index the first tool, which a failed result need not have.
        if (c.status != 0)
            continue;
        EXPECT_EQ(r.tools[0].tool.getId(), QLatin1String(c.tool)) << c.name;
        // Every tool offered is held by the collet, and none promises more than it reaches.
        for (const Tool &t : r.tools[0].candidates) {
            EXPECT_NEAR(t.getHandleDiameter(), 3.175, 1e-9) << c.name;
            // When the depth was cut back, every candidate must reach the reported figure, so the
            // 3 mm and 6 mm flutes may not be offered beside F3. A reach of 0 means no shortfall,
            // and there is nothing to compare.
            if (c.reach > 0.0)
                EXPECT_GE(t.getFluteLength(), c.reach - 1e-5) << c.name << " " << t.getId().toStdString();
        }
    }
    // The rules themselves still refuse the full depth.
    fakes.project.f.requiredCutDepth = 18.0f;
    fakes.project.f.chuckDiameters = {3.175};
    ToolFilter::clearCache();
    // Same depth and same collet as the first row, but through the plain project entry point: it
    // ends with status 1, so the fallback to the longest reach belongs to recommendWithinReach
    // alone.
    EXPECT_EQ(ToolRecommendationAPI::recommendForProject("4-Axis Relief", "roughing", QString()).status, 1);
}
