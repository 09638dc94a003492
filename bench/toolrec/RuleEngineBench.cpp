// The rule engine on a synthetic 2 000-tool library: 50 pre-filter and 50 score rules, and
// our shipped 3D rule set; the anchor does the shipped set's filtering in plain C++.

#include <toolrec/internal/RulesLoading.h>
#include <toolrec/internal/ToolRuleEngine.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Every field is computed from k, so each run gets the same 2000 tools in the same order, and
// results can be compared between runs.
QList<Tool> library()
{
    QList<Tool> tools;
    for (int k = 0; k < 2000; ++k) {
        Tool t;
        t.setId(QStringLiteral("t%1").arg(k));
        t.setToolType(k % 8);
        // Diameters run from 0.5 to 10.25 in steps of 0.25 and repeat every 40 tools. As 8 divides
        // 40, type and diameter are tied: type 1 only gets 0.75, 2.75, 4.75, 6.75 and 8.75.
        // Changing either cycle changes how many tools pass the filters.
        t.setDiameter(0.5 + (k % 40) * 0.25);
        t.setHandleDiameter(k % 2 ? 6.0 : 3.175);
        t.setFluteLength(4 + k % 30);
        t.setMetalDuty(k % 3 == 0);
        tools << t;
    }
    return tools;
}

QJsonObject request()
{
    // fromJson() reports a syntax error only through its result, so a typo here would give an
    // empty request and no message.
    return QJsonDocument::fromJson(R"({"material": {"name": "Aluminium 6061"},
        "blank": {"length": 100, "width": 80, "height": 20},
        "model": {"length": 60, "width": 40, "height": 10, "boundingBoxX": 60, "boundingBoxY": 40,
                  "minCornerRadius": 2},
        "toolpaths": [{"name": "R", "stage": "roughing", "operation": "3d_feature_roughing",
                       "machiningEndDepth": -5, "zReserveThickness": 0.1}]})")
        .object();
}

QJsonObject hundredRules()
{
    QJsonArray pre, score;
    for (int k = 0; k < 50; ++k) {
        // Each arg() fills the lowest marker left, so the order of the calls matters. For k = 0
        // the range is 100 to 200, above the library's longest flute of 33, so this condition
        // holds for every tool.
        pre.append(QJsonDocument::fromJson(
                       QStringLiteral(R"({"id": "p%1", "conditions": {"or": [
                           {"tool.cuttingDiameter": {"<=": "$.model.minXY"}},
                           {"tool.categoryName": {"in": ["flat_end", "ball_nose"]}}],
                           "tool.fluteLength": {"notBetween": [%2, %3]}}})")
                           .arg(k).arg(100 + k).arg(200 + k).toUtf8())
                       .object());
        // The thresholds climb from 0 to 9.8, close to the library's span of diameters, so tools
        // differ in how many of these rules they meet.
        score.append(QJsonDocument::fromJson(
                         QStringLiteral(R"({"id": "s%1", "score": 1, "conditions": {
                             "strategy.stage": "roughing", "tool.cuttingDiameter": {">=": %2}}})")
                             .arg(k).arg(k * 0.2).toUtf8())
                         .object());
    }
    QJsonObject rules;
    rules.insert("id", "bench");
    rules.insert("defaultScore", 10);
    rules.insert("preFilterRules", pre);
    rules.insert("scoreRules", score);
    rules.insert("ranking", QJsonObject{{"minScore", 0}, {"topN", 10}});
    return rules;
}

void BM_HundredRules2000Tools(benchmark::State &state)
{
    ToolRuleEngine engine;
    engine.setRuleSet(hundredRules());
    const QList<Tool> tools = library();
    const QJsonObject req = request();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.recommend(req, tools));
}
BENCHMARK(BM_HundredRules2000Tools)->Unit(benchmark::kMillisecond);

void BM_Shipped3DRules2000Tools(benchmark::State &state)
{
    ToolRuleEngine engine{QLatin1String(RulesLoading::kRules3D)};
    const QList<Tool> tools = library();
    const QJsonObject req = request();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.recommend(req, tools));
}
BENCHMARK(BM_Shipped3DRules2000Tools)->Unit(benchmark::kMillisecond);

// The shipped 3D set's roughing filter and scores written out by hand: the floor.
void BM_Anchor3DFilterInCpp(benchmark::State &state)
{
    const QList<Tool> tools = library();
    for (auto _ : state) {
        std::vector<std::pair<double, int>> ranked;
        for (int k = 0; k < tools.size(); ++k) {
            const Tool &t = tools[k];
            const double d = t.getDiameter();
            // Written as !(d > 0) so that a NaN diameter is dropped along with zero and negative
            // ones.
            if (!(d > 0) || t.getToolType() != 1 || t.getFluteLength() < 4.9 || d > 4 || d > 40)
                continue;
            // Tool 9 (type 1, diameter 2.75, metal duty) scores 50 + 15 = 65 and stays; tool 1
            // (diameter 0.75, no metal duty) gets 50 - 40 = 10 and falls below 30.
            double score = 50 + (d >= 3 ? 20 : 0) + (t.getMetalDuty() == 1 ? 15 : -40);
            if (score >= 30)
                ranked.emplace_back(score, k);
        }
        // Highest score first; the stable sort keeps equal scores in library order.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        benchmark::DoNotOptimize(ranked.data());
    }
}
BENCHMARK(BM_Anchor3DFilterInCpp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the benchmarks run, so that writing log messages in these categories does not add
    // to the times.
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
