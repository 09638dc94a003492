// The rule engine on hand-made rule sets: the condition language's edge rows, candidate
// records and labels, scoring, ranking and the per-role answers.

#include "ToolrecFakes.h"

#include <toolrec/internal/CompiledConditions.h>
#include <toolrec/internal/ToolRuleEngine.h>

#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using toolrec_test::makeTool;

namespace {

// A syntax error gives an empty object, and an empty condition holds, so a typo in a condition
// reads as true and not as a failure.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// QJsonDocument parses just an object or an array at the top level, so a bare value is wrapped in
// an array and taken out again.
QJsonValue val(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// Parses the engine's JSON bytes back, one array element per toolpath.
QJsonArray answer(ToolRuleEngine &engine, const QJsonObject &request, const QList<Tool> &tools)
{
    return QJsonDocument::fromJson(engine.recommend(request, tools)).array();
}

// The engine evaluates rules compiled against the context without the candidate; the
// answer must be the interpreter's on the full scope.
bool compiledHolds(const QJsonValue &conditions, const QJsonObject &scope)
{
    QJsonObject context = scope;
    // The candidate is taken out before compiling, as in the engine, so a condition on the tool
    // can't be settled from the context by mistake.
    context.remove(QStringLiteral("tool"));
    const QJsonObject record = scope.value(QStringLiteral("tool")).toObject();
    CompiledConditions::Fields fields;
    // Compiling comes before fields.read: it fills in which candidate fields the conditions refer
    // to, and read then fetches those from the record.
    const CompiledConditions compiled = CompiledConditions::compile(conditions, context, fields);
    return compiled.evaluate(CompiledConditions::Candidate(context, record, fields.read(record)));
}

} // namespace

TEST(RuleConditions, EdgeRowsHoldOrFailAsWritten)
{
    // angle is present but null, which is different from a missing key. big is 1e-7 away from a
    // million and tiny is 5e-10 away from zero, both to probe how exact "=" is.
    const QJsonObject scope = obj(R"({
        "tool": {"categoryName": "flat_end", "angle": null, "cuttingDiameter": 3,
                 "big": 1000000.0000001, "tiny": 5e-10, "name": "ball_nose", "tags": ["a", "b"]},
        "model": {"minFeatureWidth": 2.5},
        "other": {}
    })");
    struct Row
    {
        const char *conditions;
        bool holds;
    };
    // A missing field satisfies the negative operators except notBetween. A null field counts as
    // existing. "=" has a tolerance but ">" has none, so 5e-10 is both equal to 0 and greater than
    // 0. Ranges include both ends, and a range with one bound fails for between and notBetween
    // alike. "==" is not an operator and fails. Empty groups follow logic: or fails and and holds,
    // with nor and nand as their opposites.
    const Row rows[] = {
        {R"({"tool.categoryName": "flat_end"})", true},
        {R"({"other.categoryName": "flat_end"})", false},
        {R"({"tool.angle": {"exists": true}})", true},
        {R"({"tool.angle": {"isNull": true}})", true},
        {R"({"tool.missing": {"notExists": true}})", true},
        {R"({"tool.missing": {"exists": false}})", true},
        {R"({"tool.missing": {"exists": "false"}})", true},
        {R"({"tool.cuttingDiameter": {"<=": "$.model.minFeatureWidth"}})", false},
        {R"({"tool.cuttingDiameter": {">": "$.model.minFeatureWidth"}})", true},
        {R"({"tool.cuttingDiameter": {"<=": "$.other.minFeatureWidth"}})", false},
        {R"({"tool.missing": {"!=": 3}})", true},
        {R"({"tool.missing": {"notIn": [1, 2]}})", true},
        {R"({"tool.missing": {"notContains": "x"}})", true},
        {R"({"tool.missing": {"notBetween": [1, 2]}})", false},
        {R"({"tool.big": {"=": 1000000}})", true},
        {R"({"tool.tiny": {"=": 0}})", true},
        {R"({"tool.tiny": {">": 0}})", true},
        {R"({"tool.cuttingDiameter": {"between": [1, 3]}})", true},
        {R"({"tool.cuttingDiameter": {"between": [3, 5]}})", true},
        {R"({"tool.cuttingDiameter": {"between": [3]}})", false},
        {R"({"tool.cuttingDiameter": {"notBetween": [3]}})", false},
        {R"({"tool.name": {"contains": "Ball"}})", false},
        {R"({"tool.name": {"contains": "ball"}})", true},
        {R"({"tool.tags": {"containsAny": ["c", "b"]}})", true},
        {R"({"tool.tags": {"containsAny": []}})", false},
        {R"({"tool.tags": {"containsAll": ["a", "b"]}})", true},
        {R"({"tool.tags": {"containsAll": []}})", true},
        {R"({"tool.cuttingDiameter": {"in": [2, 3]}})", true},
        {R"({"tool.cuttingDiameter": {"==": 3}})", false},
        {R"({"or": []})", false},
        {R"({"and": []})", true},
        {R"({"nor": []})", true},
        {R"({"nand": []})", false},
        {R"({"xor": [{}, {}]})", false},
        {R"({"xor": [{}, {"tool.x": 1}]})", true},
        {R"({"not": {"tool.categoryName": "flat_end"}})", false},
        {R"({"not": 5})", false},
        {R"({})", true},
    };
    for (const Row &r : rows) {
        // Both evaluators are held to the written answer, not merely to each other, so a mistake
        // they share still shows.
        EXPECT_EQ(ToolRuleEngine::evaluateConditions(obj(r.conditions), scope), r.holds)
            << r.conditions;
        EXPECT_EQ(compiledHolds(obj(r.conditions), scope), r.holds) << r.conditions;
    }
    // A condition that is not an object holds, which is also why {"not": 5} in the table fails.
    EXPECT_TRUE(ToolRuleEngine::evaluateConditions(val("7"), scope));
    EXPECT_TRUE(compiledHolds(val("7"), scope));
}

TEST(RuleConditions, CompiledRulesReadTheCandidateWhereverItIsReferenced)
{
    // The same conditions over two candidates: what reads the tool must not be settled at
    // compile time, what reads only the context may be.
    const QJsonObject context = obj(R"({
        "model": {"minXY": 2.5, "names": ["flat_end"]},
        "tool": {"cuttingDiameter": 100, "categoryName": "context_tool"}})");
    // The context has a tool of its own with a diameter of 100. It is a decoy: every read of the
    // tool must come from these records, and an answer based on 100 would be wrong for both.
    const QJsonObject small = obj(R"({"cuttingDiameter": 2, "categoryName": "flat_end",
                                      "fluteLength": 8, "alias": "flat_end", "nested": {"d": 2}})");
    // Chosen to split the rows: 6 is above minXY 2.5 where 2 is below it, the alias differs from
    // the category, and fluteLength is null, not missing.
    const QJsonObject large = obj(R"({"cuttingDiameter": 6, "categoryName": "ball_nose",
                                      "fluteLength": null, "alias": "x", "nested": {"d": 7}})");
    // References to the tool appear on the left, on the right, inside a list and inside an object
    // literal, and are mixed with parts that the context alone decides. In the last row toolbox
    // merely shares a prefix with tool, while "tool." with nothing after the dot still counts as a
    // candidate read.
    const char *const rows[] = {
        R"({"tool.cuttingDiameter": {"<=": "$.model.minXY"}})",
        R"({"model.minXY": {">=": "$.tool.cuttingDiameter"}})",
        R"({"tool.categoryName": "$.tool.alias"})",
        R"({"tool.categoryName": {"in": ["$.tool.alias", "ball_nose_engraving"]}})",
        R"({"tool.categoryName": {"in": "$.model.names"}})",
        R"({"tool.nested.d": {"between": [1, "$.model.minXY"]}})",
        R"({"tool.nested": {"=": {"d": "$.tool.cuttingDiameter"}}})",
        R"({"tool": {"exists": true}, "tool.fluteLength": {"notNull": true}})",
        R"({"or": [{"model.minXY": {">": 3}}, {"tool.cuttingDiameter": {"<": 3}}]})",
        R"({"and": [{"model.minXY": 2.5}, {"not": {"tool.categoryName": "ball_nose"}}]})",
        R"({"xor": [{"model.minXY": 2.5}, {"tool.cuttingDiameter": 6}]})",
        R"({"nand": [{"model.minXY": 2.5}, {"tool.cuttingDiameter": 2}]})",
        R"({"nor": [{"model.minXY": 1}, {"tool.fluteLength": {"exists": true}}]})",
        R"({"model.minXY": 2.5, "tool.categoryName": {"notIn": ["ball_nose"]}})",
        R"({"toolbox.x": {"notExists": true}, "tool.": {"exists": false}})",
    };
    for (const char *row : rows) {
        for (const QJsonObject &record : {small, large}) {
            QJsonObject scope = context;
            // Replaces the context's own tool, because insert overwrites an existing key. The
            // interpreter thus sees the record alone.
            scope.insert(QStringLiteral("tool"), record);
            CompiledConditions::Fields fields;
            const CompiledConditions compiled =
                CompiledConditions::compile(obj(row), context, fields);
            // None of the rows may be folded to a constant, even where one part is already
            // decided, such as minXY > 3 inside the or.
            EXPECT_FALSE(compiled.isConstant()) << row;
            // The context handed over here still contains the decoy tool, so the compiled form has
            // to prefer the record's values over it.
            EXPECT_EQ(compiled.evaluate(
                          CompiledConditions::Candidate(context, record, fields.read(record))),
                      ToolRuleEngine::evaluateConditions(obj(row), scope))
                << row << " " << record.value("categoryName").toString().toStdString();
        }
    }
    // Two candidates tell these rows apart, so a row answering alike for both was settled.
    for (const char *row : {rows[0], rows[2], rows[3], rows[6], rows[8]}) {
        QJsonObject a = context, b = context;
        a.insert(QStringLiteral("tool"), small);
        b.insert(QStringLiteral("tool"), large);
        // Row 6 shows that a reference inside an object literal is resolved: nested.d is 2 with a
        // diameter of 2 for the small tool, and 7 against 6 for the large one. Left as plain text,
        // it would match neither.
        EXPECT_NE(ToolRuleEngine::evaluateConditions(obj(row), a),
                  ToolRuleEngine::evaluateConditions(obj(row), b))
            << row;
    }
    CompiledConditions::Fields fields;
    // 2.5 > 2 involves no candidate, so compiling settles it once for all tools.
    EXPECT_TRUE(CompiledConditions::compile(obj(R"({"model.minXY": {">": 2}})"), context, fields)
                    .isConstant());
}

TEST(RuleConditions, NestingBeyondTheBoundFailsInsteadOfRecursing)
{
    // Every level is an and around a condition that holds, so plain recursion would answer true. A
    // false result can therefore come from the depth bound alone.
    QByteArray deep = "{}";
    for (int k = 0; k < 500; ++k)
        deep = "{\"and\":[" + deep + "]}";
    EXPECT_FALSE(ToolRuleEngine::evaluateConditions(QJsonDocument::fromJson(deep).object(), {}));
    EXPECT_FALSE(compiledHolds(QJsonDocument::fromJson(deep).object(), {}));
    // The control case: ten levels of the same shape stay within the bound and hold.
    QByteArray shallow = "{}";
    for (int k = 0; k < 10; ++k)
        shallow = "{\"and\":[" + shallow + "]}";
    EXPECT_TRUE(ToolRuleEngine::evaluateConditions(QJsonDocument::fromJson(shallow).object(), {}));
    EXPECT_TRUE(compiledHolds(QJsonDocument::fromJson(shallow).object(), {}));
    // Pins the exact edge: kMaxConditionDepth levels still hold and one more fails. Both
    // evaluators must count levels the same way, or a rule near the bound would change its answer
    // once compiled.
    for (int levels :
         {ToolRuleEngine::kMaxConditionDepth, ToolRuleEngine::kMaxConditionDepth + 1}) {
        QByteArray edge = "{}";
        for (int k = 0; k < levels; ++k)
            edge = "{\"or\":[" + edge + "]}";
        const QJsonObject c = QJsonDocument::fromJson(edge).object();
        EXPECT_EQ(compiledHolds(c, {}), ToolRuleEngine::evaluateConditions(c, {})) << levels;
        EXPECT_EQ(compiledHolds(c, {}), levels == ToolRuleEngine::kMaxConditionDepth);
    }
}

TEST(RuleContext, MaterialClassesAndFacts)
{
    // The class is found inside a longer name, whatever follows the material word. A name that
    // matches nothing gives an empty string, not a default class.
    EXPECT_EQ(ToolRuleEngine::materialClass(obj(R"({"name": "Aluminium-6061 T6"})")), "metal");
    EXPECT_EQ(ToolRuleEngine::materialClass(obj(R"({"name": "MDF board"})")), "non_metal");
    EXPECT_EQ(ToolRuleEngine::materialClass(obj(R"({"name": "Granite"})")), "");
    // An explicit category wins over the name, so plastic stock called steel is still non-metal.
    EXPECT_EQ(ToolRuleEngine::materialClass(obj(R"({"category": "Plastic", "name": "steel"})")),
              "non_metal");
    // The empty class turns into a JSON null in the summary, while the readable name gets a
    // placeholder label.
    const QJsonObject job = ToolRuleEngine::jobSummary(obj(R"({"material": {"name": "Granite"}})"));
    EXPECT_TRUE(job.value("material").toObject().value("category").isNull());
    EXPECT_EQ(job.value("material").toObject().value("categoryName").toString(), "未知材质");

    const QJsonObject blank = ToolRuleEngine::enrichBlank(obj(R"({"length": 100, "width": 50})"));
    EXPECT_EQ(blank.value("maxSide").toDouble(), 100);
    EXPECT_EQ(blank.value("minSide").toDouble(), 50);
    // A number written as a string is not converted, and the derived side is left out rather than
    // set to 0.
    EXPECT_FALSE(ToolRuleEngine::enrichBlank(obj(R"({"length": "100"})")).contains("maxSide"));

    // A bounding box side of 0 counts as not measured, so both extremes come from the 80. The
    // length of 120 is not mixed in while a box side is present.
    const QJsonObject m1 = ToolRuleEngine::enrichModel(
        obj(R"({"boundingBoxX": 80, "boundingBoxY": 0, "length": 120})"));
    EXPECT_EQ(m1.value("maxXY").toDouble(), 80);
    EXPECT_EQ(m1.value("minXY").toDouble(), 80);
    // The corner diameter is twice the radius, 2 x 1.5 = 3, and this also limits the roughing
    // tool. The feature width is 2, the smaller of that 3 and the line spacing.
    const QJsonObject m2 =
        ToolRuleEngine::enrichModel(obj(R"({"minCornerRadius": 1.5, "minLineSpacing": 2})"));
    EXPECT_EQ(m2.value("minCornerDiameter").toDouble(), 3);
    EXPECT_EQ(m2.value("roughingMaxToolDiameter").toDouble(), 3);
    EXPECT_EQ(m2.value("minFeatureWidth").toDouble(), 2);

    // Depth is turned positive, so -4 gives 4, and the reserve is then taken off: 4 - 0.4 = 3.6.
    const QJsonObject c1 = ToolRuleEngine::buildContext(
        {}, obj(R"({"machiningEndDepth": -4, "zReserveThickness": 0.4, "name": "A"})"));
    EXPECT_DOUBLE_EQ(c1.value("strategy").toObject().value("requiredCutDepth").toDouble(), 4);
    EXPECT_DOUBLE_EQ(c1.value("strategy").toObject().value("effectiveCutDepth").toDouble(), 3.6);
    EXPECT_EQ(c1.value("strategy").toObject().value("name").toString(), "A");
    // A reserve of 5 is larger than the depth of 4. The difference would be -1, and it is held at
    // 0.
    const QJsonObject c2 = ToolRuleEngine::buildContext(
        {}, obj(R"({"machiningEndDepth": -4, "zReserveThickness": 5})"));
    EXPECT_EQ(c2.value("strategy").toObject().value("effectiveCutDepth").toDouble(), 0);
}

TEST(RuleContext, CandidateRecordsAndLabels)
{
    Tool flat = makeTool("f", 1, 3, 6, 1, 12);
    // Shank and flute are 0, so the label leaves them out. With angle at 0 the full angle comes
    // from the half angle, 2 x 15 = 30. The tip of 0.2 is taken as the cutting diameter although
    // the cutter measures 6.
    Tool engr = makeTool("e", 3, 6, 0, 0, 0);
    engr.setTipDiameter(0.2);
    engr.setAngle(0);
    engr.setHalfAngle(15);
    // Category 4 and duty 2 have no name of their own and become "unknown". With a cutter of 0 the
    // cutting diameter falls back to the 0.5 tip, and maxDiameter is null while cutterDiameter
    // keeps its 0.
    Tool odd = makeTool("o", 4, 0, 3, 2);
    odd.setTipDiameter(0.5);
    const QJsonArray records = ToolRuleEngine::toolRecords({flat, engr, odd});
    EXPECT_EQ(records[0].toObject().value("name").toString(),
              QString::fromUtf8("金属 / 平底刀 / 柄径6mm / 刃径3mm / 刃长12mm"));
    EXPECT_EQ(records[1].toObject().value("name").toString(),
              QString::fromUtf8("非金属 / 雕刻刀 / 刀尖0.2mm / 角度30°"));
    EXPECT_DOUBLE_EQ(records[1].toObject().value("cuttingDiameter").toDouble(), 0.2);
    const QJsonObject o = records[2].toObject();
    EXPECT_EQ(o.value("categoryName").toString(), "unknown");
    EXPECT_EQ(o.value("materialDuty").toString(), "unknown");
    EXPECT_DOUBLE_EQ(o.value("cuttingDiameter").toDouble(), 0.5);
    EXPECT_TRUE(o.value("maxDiameter").isNull());
    EXPECT_EQ(o.value("cutterDiameter").toDouble(), 0);
    // Three decimals at most, with trailing zeros dropped: 2.00049 rounds to 2.000 and prints as
    // 2. The labels and the score texts of the shipped rule tests rely on this form.
    for (auto [v, text] : {std::pair<double, const char *>{12, "12"},
                           {3.175, "3.175"},
                           {0.5, "0.5"},
                           {0, "0"},
                           {2.00049, "2"}})
        EXPECT_EQ(ToolRuleEngine::formatNumber(v), QLatin1String(text));
}

TEST(RuleEngine, PreFilterScoreAndRanking)
{
    ToolRuleEngine engine;
    // p1 has no conditions and so lets every tool through. p3 has no onFail, which makes the
    // engine use its default reason.
    ASSERT_TRUE(engine.setRuleSet(obj(R"({
        "id": "r", "defaultScore": 10,
        "preFilterRules": [
            {"id": "p1"},
            {"id": "p2", "conditions": {"tool.cutterDiameter": {"<": 5}}, "onFail": {"reason": "too big"}},
            {"id": "p3", "conditions": {"tool.cutterDiameter": {"<": 1}}}
        ],
        "scoreRules": [
            {"id": "s1", "score": 5, "reason": "always"},
            {"id": "s2", "conditions": {"tool.cutterDiameter": {">=": 2}}, "score": -3}
        ]
    })")));
    const QJsonArray a = answer(engine, obj(R"({"toolpaths": [{"name": "T"}]})"),
                                {makeTool("big", 1, 6, 6, 0), makeTool("mid", 1, 3, 6, 0)});
    ASSERT_EQ(a.size(), 1);
    const QJsonObject r = a[0].toObject();
    // "mid" fails p3 (third rule) only after passing p2; "big" stops at p2.
    EXPECT_EQ(r.value("rejectedCount").toInt(), 2);
    // all_rejected tells a library whose tools were refused from one that has no tools, which gets
    // its own status.
    EXPECT_EQ(r.value("engineStatus").toString(), "all_rejected");
    EXPECT_EQ(r.value("topRejectReasons").toArray(),
              QJsonArray({"too big", "Rejected by pre-filter rule"}));

    ToolRuleEngine scoring;
    // No pre-filter here, so the 3 mm tool reaches scoring: 10 + 5 - 3 = 12. A rule that lowers
    // the score counts as matched like any other.
    scoring.setRuleSet(obj(R"({"id": "r", "defaultScore": 10, "scoreRules": [
            {"id": "s1", "score": 5}, {"id": "s2", "conditions": {"tool.cutterDiameter": {">=": 2}}, "score": -3}]})"));
    const QJsonObject s =
        answer(scoring, obj(R"({"toolpaths": [{}]})"), {makeTool("mid", 1, 3, 6, 0)})[0].toObject();
    const QJsonObject best = s.value("recommendedTool").toObject();
    EXPECT_EQ(best.value("score").toDouble(), 12);
    EXPECT_EQ(best.value("matchedRules").toArray(), QJsonArray({"s1", "s2"}));
}

TEST(RuleEngine, RankingEdgeRows)
{
    // The input runs from low to high score. Any row that still answers in that order for a
    // descending ranking has not been sorted.
    const QJsonArray accepted = QJsonDocument::fromJson(R"([
        {"toolId": "a", "score": 11.99}, {"toolId": "b", "score": 12}, {"toolId": "c", "score": 30}])")
                                    .array();
    auto ids = [](const QJsonArray &ranked) {
        QStringList out;
        for (const QJsonValue &v : ranked)
            out << v.toObject().value("toolId").toString();
        return out.join(',');
    };
    struct Row
    {
        const char *ranking;
        const char *ids;
    };
    // The default is descending. minScore includes its own value, so 12 stays and 11.99 goes. topN
    // cuts for whole numbers from 0 up, and a negative or fractional value means no cut. Sorting
    // by a field that no entry has keeps the input order, even though descending is the default.
    const Row rows[] = {
        {R"({})", "c,b,a"},
        {R"({"minScore": 12})", "c,b"},
        {R"({"order": "DESC"})", "c,b,a"},
        {R"({"order": "asc"})", "a,b,c"},
        {R"({"order": "ascending"})", "a,b,c"},
        {R"({"topN": 0})", ""},
        {R"({"topN": -1})", "c,b,a"},
        {R"({"topN": 2.5})", "c,b,a"},
        {R"({"topN": 2})", "c,b"},
        {R"({"topN": 3})", "c,b,a"},
        {R"({"sortBy": "missing"})", "a,b,c"},
    };
    for (const Row &r : rows) {
        QJsonObject rules;
        rules.insert("ranking", obj(r.ranking));
        EXPECT_EQ(ids(ToolRuleEngine::rankCandidates(rules, accepted)), QLatin1String(r.ids))
            << r.ranking;
    }
}

TEST(RuleEngine, TiesKeepLibraryOrderOnEveryRun)
{
    ToolRuleEngine engine;
    // No score rules, so all twenty tools end up with the default score of 1 and the order depends
    // on how ties are handled.
    engine.setRuleSet(obj(R"({"id": "r", "defaultScore": 1})"));
    QList<Tool> tools;
    for (int k = 0; k < 20; ++k)
        tools << makeTool(QStringLiteral("t%1").arg(k), 1, 1 + k % 3, 6, 0);
    const QByteArray first = engine.recommend(obj(R"({"toolpaths": [{}]})"), tools);
    // Compares the raw bytes, so key order and number formatting have to repeat as well as the
    // ranking.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(engine.recommend(obj(R"({"toolpaths": [{}]})"), tools), first);
    const QJsonArray c =
        QJsonDocument::fromJson(first).array()[0].toObject().value("candidates").toArray();
    // The ids are compared by position, which also shows that no tool is dropped when the set has
    // no ranking block.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(c[k].toObject().value("toolId").toString(), QStringLiteral("t%1").arg(k));
}

TEST(RuleEngine, RolesGiveOneResultEachAndObjectRolesCountAsNone)
{
    ToolRuleEngine engine;
    // The rule needs the role's own name and the operation of the toolpath around it, so it can
    // match for role a and not for b.
    engine.setRuleSet(obj(R"({"id": "r", "scoreRules": [
        {"id": "main", "conditions": {"strategy.role": "a", "strategy.parentOperation": "op"}, "score": 1}],
        "ranking": {"minScore": 0}})"));
    // Role b sets no depth itself. It takes -3 from its toolpath and its own reserve of 1, which
    // gives the effective depth 3 - 1 = 2 checked below.
    const QJsonArray a = answer(engine, obj(R"({"toolpaths": [
        {"operation": "op", "machiningEndDepth": -3, "toolRoles": [{"role": "a"}, {"role": "b", "zReserveThickness": 1}]},
        {"operation": "op", "toolRoles": {"role": "a"}}]})"),
                                {makeTool("x", 1, 3, 6, 0)});
    ASSERT_EQ(a.size(), 2);
    const QJsonObject roles = a[0].toObject();
    // With roles, candidates are found under each role result and not on the toolpath, so a reader
    // has to look for roleResults first.
    EXPECT_FALSE(roles.contains("candidates"));
    ASSERT_EQ(roles.value("roleResults").toArray().size(), 2);
    EXPECT_EQ(roles.value("recommendedTools").toArray().size(), 2);
    const QJsonObject second = roles.value("roleResults").toArray()[1].toObject();
    EXPECT_EQ(second.value("role").toString(), "b");
    EXPECT_DOUBLE_EQ(second.value("effectiveCutDepth").toDouble(), 2);
    EXPECT_EQ(roles.value("roleResults")
                  .toArray()[0]
                  .toObject()
                  .value("recommendedTool")
                  .toObject()
                  .value("matchedRules")
                  .toArray(),
              QJsonArray({"main"}));
    // toolRoles given as an object is ignored, and the toolpath is answered like one without
    // roles.
    EXPECT_TRUE(a[1].toObject().contains("candidates"));

    const QJsonObject empty = answer(engine, obj(R"({"toolpaths": [{}]})"), {})[0].toObject();
    EXPECT_EQ(empty.value("engineStatus").toString(), "empty_library");
    EXPECT_EQ(empty.value("libraryCount").toInt(), 0);
}

TEST(RuleEngine, RankedAnswerIsTheInterpretersOnEveryCandidate)
{
    // Rules that mix candidate and context reads, over tools that split them every way: the
    // engine's scores and rejections must be those of the conditions read on the full scope.
    QJsonArray pre, score;
    for (int k = 0; k < 6; ++k) {
        // The flute bands run from 20-22 to 25-27 and overlap, so together the six rules refuse
        // every length from 20 to 27. A tool has to pass all six.
        pre.append(obj(QStringLiteral(R"({"id": "p%1", "conditions": {"or": [
            {"tool.cuttingDiameter": {"<=": "$.model.minXY"}},
            {"tool.categoryName": {"in": ["flat_end", "ball_nose"]}}],
            "tool.fluteLength": {"notBetween": [%2, %3]}}})")
                           .arg(k)
                           .arg(20 + k)
                           .arg(22 + k)
                           .toUtf8()
                           .constData()));
        // The thresholds climb by 0.75 and the scores by 1, so larger cutters collect more. A
        // cutting diameter of 3 meets s0 to s4, whose last threshold is 4 x 0.75 = 3: 0.5 + 1.5 +
        // 2.5 + 3.5 + 4.5 = 12.5, or 13.5 with the default score.
        score.append(obj(QStringLiteral(R"({"id": "s%1", "score": %2, "reason": "r%1",
            "conditions": {"strategy.stage": "roughing", "tool.cuttingDiameter": {">=": %3}}})")
                             .arg(k)
                             .arg(0.5 + k)
                             .arg(k * 0.75)
                             .toUtf8()
                             .constData()));
    }
    QJsonObject rules{{"id", "diff"},
                      {"defaultScore", 1},
                      {"preFilterRules", pre},
                      {"scoreRules", score},
                      {"ranking", QJsonObject{{"minScore", 0}}}};
    const QJsonObject request = obj(R"({"material": {"name": "Aluminium 6061"},
        "blank": {"length": 100, "width": 80, "height": 20},
        "model": {"length": 60, "width": 40, "height": 10, "minCornerRadius": 2},
        "toolpaths": [{"name": "R", "stage": "roughing", "operation": "3d_feature_roughing"}]})");
    QList<Tool> tools;
    // Category, diameter and flute length repeat with periods 8, 13 and 9, which share no factor,
    // so they combine in many ways. Flutes run from 18 to 26, and just 18 and 19 escape the bands,
    // which leaves ten of the forty tools at most.
    for (int k = 0; k < 40; ++k) {
        Tool t = makeTool(QStringLiteral("t%1").arg(k), k % 8, 0.5 + (k % 13) * 0.5, 6.0, 0);
        t.setFluteLength(18 + k % 9);
        tools << t;
    }
    ToolRuleEngine engine;
    ASSERT_TRUE(engine.setRuleSet(rules));
    const QJsonObject got = answer(engine, request, tools).at(0).toObject();

    // From here the expected answer is worked out by hand: the same context, the full scope for
    // each tool, and the interpreter in place of the compiled rules.
    const QJsonObject context = ToolRuleEngine::buildContext(
        request, request.value("toolpaths").toArray().at(0).toObject());
    QMap<QString, double> expected;
    int rejected = 0;
    for (const QJsonValue &r : ToolRuleEngine::toolRecords(tools)) {
        QJsonObject scope = context;
        scope.insert("tool", r);
        bool passes = true;
        // Each tool counts as rejected once, however many rules it fails, to match the engine's
        // rejectedCount.
        for (const QJsonValue &p : pre)
            passes = passes &&
                     ToolRuleEngine::evaluateConditions(p.toObject().value("conditions"), scope);
        if (!passes) {
            ++rejected;
            continue;
        }
        // Starts at the set's defaultScore and adds every rule that holds, so the two numbers have
        // to be changed together.
        double sum = 1;
        for (const QJsonValue &sr : score)
            if (ToolRuleEngine::evaluateConditions(sr.toObject().value("conditions"), scope))
                sum += sr.toObject().value("score").toDouble();
        expected.insert(r.toObject().value("id").toString(), sum);
    }
    // Guards against an empty comparison: if the rules refused everything or nothing, the checks
    // below would prove little.
    ASSERT_GT(rejected, 0);
    ASSERT_GT(expected.size(), 0);
    EXPECT_EQ(got.value("rejectedCount").toInt(), rejected);
    const QJsonArray candidates = got.value("candidates").toArray();
    ASSERT_EQ(candidates.size(), expected.size());
    QSet<double> distinct;
    // Ranked through the engine as the ranking of the full entries would rank them.
    QList<QPair<QString, double>> inLibraryOrder;
    // Rebuilt from the records because QMap sorts by key, which puts t10 before t2, while ties
    // must follow library order.
    for (const QJsonValue &r : ToolRuleEngine::toolRecords(tools)) {
        const QString id = r.toObject().value("id").toString();
        if (expected.contains(id))
            inLibraryOrder.append({id, expected.value(id)});
    }
    // Each case is written twice, as JSON for the engine and as plain values for the expected
    // side. -1e9 stands for no minimum score and -1 for no cut.
    struct Ranking
    {
        const char *json;
        bool ascending;
        bool byScore;
        double minScore;
        int topN;
    } rankings[] = {{R"({})", false, true, -1e9, -1},
                    {R"({"minScore": 3, "topN": 4})", false, true, 3, 4},
                    {R"({"order": "asc", "topN": 5})", true, true, -1e9, 5},
                    {R"({"sortBy": "toolName", "topN": 6})", false, false, -1e9, 6}};
    for (const Ranking &rk : rankings) {
        QList<QPair<QString, double>> want;
        for (const auto &e : inLibraryOrder)
            if (e.second >= rk.minScore)
                want.append(e);
        // A stable sort keeps library order among equal scores. For toolName nothing is sorted: a
        // text field leaves the engine's order as it was.
        if (rk.byScore)
            std::stable_sort(want.begin(), want.end(), [&](const auto &a, const auto &b) {
                return rk.ascending ? a.second < b.second : a.second > b.second;
            });
        // The cut comes after filtering and sorting. Done earlier, it would keep the first tools
        // of the library and not the best ones.
        if (rk.topN >= 0 && rk.topN < want.size())
            want = want.mid(0, rk.topN);
        QStringList wantIds, gotIds;
        for (const auto &e : want)
            wantIds << e.first;
        QJsonObject ranked = rules;
        ranked.insert("ranking", obj(rk.json));
        ToolRuleEngine other;
        ASSERT_TRUE(other.setRuleSet(ranked));
        for (const QJsonValue &c :
             answer(other, request, tools).at(0).toObject().value("candidates").toArray())
            gotIds << c.toObject().value("toolId").toString();
        EXPECT_EQ(gotIds, wantIds) << rk.json;
    }
    for (const QJsonValue &c : candidates) {
        const QString id = c.toObject().value("toolId").toString();
        // The sizes were already found equal, so finding each id among the expected ones shows
        // that no accepted tool was swapped for a refused one.
        ASSERT_TRUE(expected.contains(id)) << id.toStdString();
        EXPECT_DOUBLE_EQ(c.toObject().value("score").toDouble(), expected.value(id))
            << id.toStdString();
        distinct.insert(expected.value(id));
    }
    // At least three different scores, so the ranking checks above had something to order and did
    // not pass on ties alone.
    EXPECT_GT(distinct.size(), 2);
}
