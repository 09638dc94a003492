// libFuzzer target for rule files: any bytes, as an envelope and as the rule set inside
// one, must be refused or evaluated without crashing, and a refused file must leave the
// rules in force untouched.

#include <toolrec/internal/RulesCrypto.h>
#include <toolrec/internal/ToolRuleEngine.h>

#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    ToolRuleEngine engine;
    const QJsonObject kept{{QStringLiteral("id"), QStringLiteral("kept")}};
    engine.setRuleSet(kept);
    if (!engine.loadRulesBlob(bytes) && engine.ruleSet() != kept)
        std::abort(); // a refused file replaced the rules in force

    // The same bytes as the JSON of a rule set, packed the way the build packs it.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const QByteArray blob = RulesCrypto::encrypt(bytes);
    ToolRuleEngine packed;
    if (!packed.loadRulesBlob(blob))
        return 0;
    Tool tool;
    tool.setId(QStringLiteral("t"));
    const QJsonObject request = QJsonDocument::fromJson(
        R"({"material": {"name": "steel"}, "model": {"length": 10, "width": 5, "minCornerRadius": 1},
            "toolpaths": [{"stage": "roughing", "machiningEndDepth": -2},
                          {"toolRoles": [{"role": "a"}, 3]}]})").object();
    const QByteArray out = packed.recommend(request, {tool, Tool()});
    if (!QJsonDocument::fromJson(out).isArray())
        std::abort(); // the answer must always be a JSON array
    return 0;
}
