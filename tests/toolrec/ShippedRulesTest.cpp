// Our three rule sets against a table of jobs: for each operation, material and measured
// feature the ranked tools and scores are the ones the rules give. Every rule is pinned:
// taking any one rule out changes the outcome of at least one row of its set.

#include "ToolrecFakes.h"

#include <toolrec/internal/RulesLoading.h>
#include <toolrec/internal/ToolRuleEngine.h>

#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

using toolrec_test::makeTool;

namespace {

// Works on its own copy, so a tool can be given a flute length of 0 inside a library's initializer
// list.
Tool withFlute(Tool t, double flute)
{
    t.setFluteLength(flute);
    return t;
}

// Shank 6 everywhere: the chuck filter comes before the rules and is tested elsewhere.
QList<Tool> library3D()
{
    // Order matters, since equal scores are listed in library order. The set mixes cutter sizes,
    // metal and non-metal duty, flute lengths from 4 to 20 and several categories; Z, with a
    // cutter diameter of 0, is in no expected answer.
    return {makeTool("Z", 1, 0, 6, 1, 20), makeTool("F6", 1, 6, 6, 1, 20),
            makeTool("F3n", 1, 3, 6, 0, 12), makeTool("F1", 1, 1, 6, 1, 4),
            makeTool("B2", 0, 2, 6, 1, 8),  makeTool("D3", 5, 3, 6, 1, 20)};
}

QList<Tool> library2D()
{
    // Duties are swapped against the 3D library: F3 is the one metal tool here. E has no flute
    // length, yet it is still expected in the cleanup role of the pocket row.
    return {makeTool("Z", 1, 0, 6, 0, 20), makeTool("F6n", 1, 6, 6, 0, 20),
            makeTool("F3", 1, 3, 6, 1, 12), makeTool("F1n", 1, 1, 6, 0, 4),
            withFlute(makeTool("E", 3, 6, 6, 0), 0), makeTool("C6", 2, 6, 6, 0)};
}

QList<Tool> libraryProject()
{
    return {makeTool("Z", 1, 0, 6, 1), makeTool("F3", 1, 3, 6, 1, 12),
            makeTool("B1n", 0, 1, 6, 0, 4), withFlute(makeTool("E", 3, 6, 6, 0), 0),
            makeTool("C6", 2, 6, 6, 0, 12)};
}

// The library is a function pointer, so its tools are built on each call and not while the table
// is initialised. The rules path also selects which rows belong to a set in the second test.
struct Row
{
    const char *name;
    const char *rules;
    QList<Tool> (*library)();
    const char *request;
    const char *expected; // "id:score,..." per result, roles joined by " | "
};

// Two readings of the table. With 1.25 mm corners the model's corner diameter is 2 x 1.25 = 2.5,
// which B2 and F1 stay under and F3n does not. In relief roughing E and C6 both score 65 and keep
// their library order. Rows are tied to the rules' scores, so changing a score in a rule set means
// updating the rows it touches.
const Row kRows[] = {
    {"3d roughing in aluminium", RulesLoading::kRules3D, library3D,
     R"({"material": {"name": "Aluminium 6061"}, "blank": {"length": 100, "width": 80, "height": 20},
         "model": {"length": 60, "width": 40, "height": 10, "boundingBoxX": 60, "boundingBoxY": 40},
         "toolpaths": [{"name": "R", "stage": "roughing", "operation": "3d_feature_roughing",
                        "machiningEndDepth": -5, "zReserveThickness": 0}]})",
     "F6:85,F3n:30"},
    {"3d finishing in MDF with 1.25 mm corners", RulesLoading::kRules3D, library3D,
     R"({"material": {"name": "MDF"}, "model": {"length": 30, "width": 20, "height": 5,
         "boundingBoxX": 30, "boundingBoxY": 20, "minCornerRadius": 1.25},
         "toolpaths": [{"name": "F", "stage": "finishing", "operation": "3d_feature_finishing",
                        "machiningEndDepth": 0, "zReserveThickness": 0}]})",
     "B2:75,F1:50"},
    {"hole milling a 2.5 mm hole in steel", RulesLoading::kRules3D, library3D,
     R"({"material": {"name": "Mild steel"}, "model": {"length": 2.5, "width": 2.5, "height": 3,
         "boundingBoxX": 2.5, "boundingBoxY": 2.5},
         "toolpaths": [{"name": "H", "stage": "contour", "operation": "3d_feature_hole_milling",
                        "machiningEndDepth": -3, "zReserveThickness": 0}]})",
     "F1:80"},
    {"2d contour in wood", RulesLoading::kRules2D, library2D,
     R"({"material": {"name": "Wood"}, "model": {"length": 50, "width": 50, "boundingBoxX": 50, "boundingBoxY": 50},
         "toolpaths": [{"name": "C", "operation": "2d_contour", "machiningEndDepth": 5, "zReserveThickness": 0}]})",
     "F6n:75,F3:60"},
    {"2d two-role pocket with 1.5 mm gaps", RulesLoading::kRules2D, library2D,
     R"({"material": {"name": "Wood"}, "model": {"length": 50, "width": 50, "boundingBoxX": 50,
         "boundingBoxY": 50, "minLineSpacing": 1.5},
         "toolpaths": [{"name": "P", "operation": "2d_pocket", "machiningEndDepth": 3, "zReserveThickness": 0,
           "toolRoles": [{"role": "roughing_main_tool", "operation": "2d_pocket_roughing", "machiningEndDepth": 3, "zReserveThickness": 0},
                         {"role": "cleanup_small_tool", "operation": "2d_pocket_cleanup", "machiningEndDepth": 3, "zReserveThickness": 0}]}]})",
     "F6n:85,F3:70,F1n:65 | F1n:85,E:85"},
    {"relief roughing in wood", RulesLoading::kRulesAll, libraryProject,
     R"({"material": {"name": "Wood"}, "model": {"length": 90, "width": 70, "height": 15},
         "toolpaths": [{"name": "R", "stage": "roughing", "requiredCutDepth": 5, "zReserveThickness": 0.4}]})",
     "F3:70,E:65,C6:65"},
    {"3d chamfer", RulesLoading::kRulesAll, libraryProject,
     R"({"material": {"name": "Wood"}, "toolpaths": [{"name": "C", "stage": "chamfer",
         "operation": "3d_chamfer", "requiredCutDepth": 5, "zReserveThickness": 0.4}]})",
     "C6:65"},
    {"relief finishing in wood", RulesLoading::kRulesAll, libraryProject,
     R"({"material": {"name": "Wood"}, "toolpaths": [{"name": "F", "stage": "finishing",
         "requiredCutDepth": 5, "zReserveThickness": 0.4}]})",
     "B1n:85,E:85,C6:65,F3:50"},
};

QString ranked(const QJsonObject &result)
{
    QStringList parts;
    for (const QJsonValue &c : result.value(QLatin1String("candidates")).toArray())
        parts << QStringLiteral("%1:%2").arg(c.toObject().value(QLatin1String("toolId")).toString(),
                                             ToolRuleEngine::formatNumber(
                                                 c.toObject().value(QLatin1String("score")).toDouble()));
    // With no candidates the engine status takes the place of the list, so a row whose tools are
    // all refused shows why in the failure text.
    return parts.isEmpty() ? result.value(QLatin1String("engineStatus")).toString()
                           : parts.join(QLatin1Char(','));
}

QString outcome(ToolRuleEngine &engine, const Row &row)
{
    const QJsonObject request = QJsonDocument::fromJson(row.request).object();
    // Malformed JSON parses to an empty object without any error, and a typo in a row would then
    // look like a wrong answer from the engine.
    EXPECT_FALSE(request.isEmpty()) << row.name;
    QStringList results;
    for (const QJsonValue &v : QJsonDocument::fromJson(engine.recommend(request, row.library())).array()) {
        const QJsonObject r = v.toObject();
        // A toolpath with roles has its candidates one level down, so each role adds its own part
        // in role order. The pocket row therefore gives two parts for one toolpath.
        if (r.contains(QLatin1String("roleResults")))
            for (const QJsonValue &role : r.value(QLatin1String("roleResults")).toArray())
                results << ranked(role.toObject());
        else
            results << ranked(r);
    }
    return results.join(QStringLiteral(" | "));
}

} // namespace

TEST(ShippedRules, JobsGetTheToolsTheRulesGive)
{
    for (const Row &row : kRows) {
        ToolRuleEngine engine{QLatin1String(row.rules)};
        // Without its rules an engine can't give a meaningful ranking, so the test stops here and
        // does not report a mismatch for every row.
        ASSERT_TRUE(engine.isLoaded()) << row.rules;
        EXPECT_EQ(outcome(engine, row), QLatin1String(row.expected)) << row.name;
    }
}

// Works by removal: each rule is taken out in turn, the reduced set is run over the rows of its
// own set, and at least one outcome must differ from the table. A rule added to a set therefore
// needs a row that depends on it.
TEST(ShippedRules, EveryRuleChangesSomeRow)
{
    for (const char *rules : {RulesLoading::kRules3D, RulesLoading::kRules2D, RulesLoading::kRulesAll}) {
        const QJsonObject set = ToolRuleEngine{QLatin1String(rules)}.ruleSet();
        for (const char *list : {"preFilterRules", "scoreRules"}) {
            const QJsonArray all = set.value(QLatin1String(list)).toArray();
            for (int k = 0; k < all.size(); ++k) {
                // A fresh copy for each index, so exactly one rule is missing at a time and k
                // keeps pointing at the right entry of the full list.
                QJsonArray without = all;
                without.removeAt(k);
                QJsonObject reduced = set;
                reduced.insert(QLatin1String(list), without);
                ToolRuleEngine engine;
                ASSERT_TRUE(engine.setRuleSet(reduced));
                // Rows of the other sets are skipped below. Run against the wrong rules they would
                // differ anyway, and the check would pass without proving anything.
                bool changed = false;
                for (const Row &row : kRows)
                    if (qstrcmp(row.rules, rules) == 0 &&
                        outcome(engine, row) != QLatin1String(row.expected))
                        changed = true;
                EXPECT_TRUE(changed) << rules << " "
                                     << all[k].toObject().value("id").toString().toStdString()
                                     << " is pinned by no row";
            }
        }
    }
}
