// What rules test: the evaluation context of a request and operation, the candidate
// record of each library tool with its label, and the job summary of every answer.

#include "internal/ToolRuleEngine.h"

#include "internal/JsonRead.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Gives nothing for a missing key, a null or a number written as text, so callers can tell an
// absent figure from a real 0.
std::optional<double> numberAt(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

double numberOrZero(const QJsonValue &v)
{
    return toolrec::asNumber(v);
}

// Writes the largest and smallest numeric side into the object. With length 80, width 50 and no
// height it adds maxSide 80 and minSide 50; with no numeric side it adds neither key. Zero and
// negative sides count here, unlike in the maxXY and minXY of enrichModel.
void addSideFacts(QJsonObject &o)
{
    std::optional<double> lo, hi;
    for (const char *key : {"length", "width", "height"}) {
        if (const auto v = numberAt(o, key)) {
            lo = lo ? std::min(*lo, *v) : *v;
            hi = hi ? std::max(*hi, *v) : *v;
        }
    }
    // lo and hi are set in the same pass, so testing one covers both.
    if (hi) {
        o.insert(QStringLiteral("maxSide"), *hi);
        o.insert(QStringLiteral("minSide"), *lo);
    }
}

// Zero and negative dimensions become JSON null while the key stays in the record.
QJsonValue positiveOrNull(double v)
{
    return v > 0 ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

struct Category
{
    const char *code;
    const char *label;
};

// Type 4 and any number not listed end up as unknown. The codes are compared as text in
// toolRecords ("engraving") and toolLabel ("engraving", "ball_nose"), so a renamed code must
// change there too. The labels are UTF-8 and need fromUtf8; the codes are plain ASCII.
Category categoryOf(int toolType)
{
    switch (toolType) {
    case 0: return {"ball_nose", "球刀"};
    case 1: return {"flat_end", "平底刀"};
    case 2: return {"chamfer", "倒角刀"};
    case 3: return {"engraving", "雕刻刀"};
    case 5: return {"drill", "钻头"};
    case 6: return {"thread", "螺纹刀"};
    case 7: return {"ball_nose_engraving", "球头雕刻刀"};
    default: return {"unknown", "未知刀具"};
    }
}

// Serves both a tool's duty and the job's material class. The empty string that materialClass
// returns for an unrecognised material gets the same text as "unknown".
QString dutyName(const QString &cls)
{
    if (cls == QLatin1String("metal"))
        return QStringLiteral("金属");
    if (cls == QLatin1String("non_metal"))
        return QStringLiteral("非金属");
    return QStringLiteral("未知材质");
}

} // namespace

// Returns "metal", "non_metal" or an empty string when the material is not recognised. Only the
// first non-empty text among the four keys is judged: with category "other" and name "6061" the
// result is empty, because the name is never reached.
QString ToolRuleEngine::materialClass(const QJsonObject &material)
{
    QString text;
    for (const char *key : {"category", "type", "materialCategory", "name"}) {
        const QJsonValue v = material.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty()) {
            text = v.toString();
            break;
        }
    }
    text = text.trimmed().toLower();
    // Folds spelling variants together before the lookups, so "Non-Metal" and "non metal" both
    // become "non_metal".
    text.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (text.isEmpty())
        return {};
    static const QStringList kMetal{QStringLiteral("metal"), QStringLiteral("metallic"),
                                    QStringLiteral("金属")};
    static const QStringList kNonMetal{QStringLiteral("non_metal"), QStringLiteral("nonmetal"),
                                       QStringLiteral("non_metallic"), QStringLiteral("非金属")};
    // The class names are matched whole, not as substrings, because "non_metal" itself contains
    // "metal".
    if (kMetal.contains(text))
        return QStringLiteral("metal");
    if (kNonMetal.contains(text))
        return QStringLiteral("non_metal");
    // Material names are matched as substrings, so "AL-6061-T6" counts as metal. Metal words are
    // tried first, so a text with both kinds, such as "steel-filled resin", is metal.
    for (const char *w : {"aluminum", "aluminium", "steel", "copper", "brass", "bronze", "iron",
                          "titanium", "6061", "7075"})
        if (text.contains(QLatin1String(w)))
            return QStringLiteral("metal");
    for (const char *w : {"wood", "acrylic", "plastic", "resin", "wax", "foam", "pcb", "mdf"})
        if (text.contains(QLatin1String(w)))
            return QStringLiteral("non_metal");
    return {};
}

QJsonObject ToolRuleEngine::enrichBlank(QJsonObject blank)
{
    addSideFacts(blank);
    return blank;
}

// Adds derived sizes that rules can compare tools with. Without boundingBoxX, minLineSpacing or
// minCornerRadius the model only gets its side facts, and maxXY and minXY are not set.
QJsonObject ToolRuleEngine::enrichModel(QJsonObject model)
{
    addSideFacts(model);
    const bool hasBoxX = model.contains(QLatin1String("boundingBoxX"));
    if (!hasBoxX && !model.contains(QLatin1String("minLineSpacing")) &&
        !model.contains(QLatin1String("minCornerRadius")))
        return model;
    // Each axis falls back on its own: boundingBoxX 120 with no boundingBoxY and width 40 gives
    // maxXY 120 and minXY 40.
    const double x = hasBoxX ? numberOrZero(model.value(QLatin1String("boundingBoxX")))
                             : numberOrZero(model.value(QLatin1String("length")));
    const double y = model.contains(QLatin1String("boundingBoxY"))
                         ? numberOrZero(model.value(QLatin1String("boundingBoxY")))
                         : numberOrZero(model.value(QLatin1String("width")));
    std::optional<double> lo, hi;
    // A non-positive extent is skipped so that it can't become minXY. With x 120 and y 0, both
    // maxXY and minXY are 120.
    for (double v : {x, y})
        if (v > 0) {
            lo = lo ? std::min(*lo, v) : v;
            hi = hi ? std::max(*hi, v) : v;
        }
    if (hi) {
        model.insert(QStringLiteral("maxXY"), *hi);
        model.insert(QStringLiteral("minXY"), *lo);
    }
    const auto radius = numberAt(model, "minCornerRadius");
    // The three diameters only fill gaps: a radius of 1.5 gives 3.0 for each one the request left
    // out, and a value it did send stays.
    if (radius)
        for (const char *key :
             {"minCornerDiameter", "roughingMaxToolDiameter", "finishingMaxBallDiameter"})
            if (!model.contains(QLatin1String(key)))
                model.insert(QLatin1String(key), 2.0 * *radius);
    const auto spacing = numberAt(model, "minLineSpacing");
    if (spacing || radius) {
        // The narrowest feature is the smaller of the line spacing and twice the corner radius, or
        // whichever one is known. Spacing 2.0 and radius 1.5 give min(2.0, 3.0) = 2.0. Unlike the
        // diameters above, this replaces a minFeatureWidth sent in the request.
        double w = spacing ? *spacing : 2.0 * *radius;
        if (spacing && radius)
            w = std::min(*spacing, 2.0 * *radius);
        model.insert(QStringLiteral("minFeatureWidth"), w);
    }
    return model;
}

// Builds the object in which the "$." paths of rule conditions are looked up: the request with
// enriched material, blank and model, plus a strategy object made from the one operation. The
// toolpaths are taken out, so a rule sees the operation under test only through strategy.
QJsonObject ToolRuleEngine::buildContext(const QJsonObject &request, const QJsonObject &operation)
{
    QJsonObject context = request;
    context.remove(QStringLiteral("toolpaths"));
    if (request.contains(QLatin1String("material"))) {
        QJsonObject material = request.value(QLatin1String("material")).toObject();
        const QString cls = materialClass(material);
        // A recognised class replaces the category text, so rules can compare with "metal" or
        // "non_metal". An unrecognised material keeps the category it came with.
        if (!cls.isEmpty())
            material.insert(QStringLiteral("category"), cls);
        context.insert(QStringLiteral("material"), material);
    }
    context.insert(QStringLiteral("blank"),
                   enrichBlank(request.value(QLatin1String("blank")).toObject()));
    const QJsonObject model = enrichModel(request.value(QLatin1String("model")).toObject());
    context.insert(QStringLiteral("model"), model);

    // The depth comes from the first source whose key is present: machiningEndDepth, then
    // requiredCutDepth, then the model height. The end depth loses its sign, so -12 and 12 both
    // ask for 12.
    double required;
    if (operation.contains(QLatin1String("machiningEndDepth")))
        required = std::abs(numberOrZero(operation.value(QLatin1String("machiningEndDepth"))));
    else if (operation.contains(QLatin1String("requiredCutDepth")))
        required = numberOrZero(operation.value(QLatin1String("requiredCutDepth")));
    else
        required = numberOrZero(model.value(QLatin1String("height")));
    const double reserve = numberOrZero(operation.value(QLatin1String("zReserveThickness")));
    QJsonObject strategy;
    strategy.insert(QStringLiteral("requiredCutDepth"), required);
    strategy.insert(QStringLiteral("zReserveThickness"), reserve);
    // A reserve thicker than the cut gives 0 instead of a negative depth: 12 less 0.5 is 11.5,
    // while 12 less 15 is 0.
    strategy.insert(QStringLiteral("effectiveCutDepth"), std::max(0.0, required - reserve));
    // The operation's other fields go into strategy under their own names. The depth inputs are
    // skipped because their raw values would overwrite the figures worked out above; the list of
    // roles isn't copied either.
    for (auto it = operation.begin(); it != operation.end(); ++it) {
        const QString &k = it.key();
        if (k == QLatin1String("toolRoles") || k == QLatin1String("requiredCutDepth") ||
            k == QLatin1String("zReserveThickness") || k == QLatin1String("machiningEndDepth"))
            continue;
        strategy.insert(k, it.value());
    }
    context.insert(QStringLiteral("strategy"), strategy);
    return context;
}

QString ToolRuleEngine::formatNumber(double value)
{
    QString s = QString::number(value, 'f', 3);
    // The text always has a decimal point at this stage, which stops the loop before it reaches
    // the integer digits: "100.000" becomes "100." and then "100".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // Small negative values round to "-0.000" and would otherwise show as "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Makes one record per tool in the order of the list. evaluateRuleSet refers to tools by their
// index in this array, so no tool may be skipped here.
QJsonArray ToolRuleEngine::toolRecords(const QList<Tool> &tools)
{
    QJsonArray out;
    for (const Tool &t : tools) {
        const Category cat = categoryOf(t.getToolType());
        // Only 1 and 0 are known duties; any other number becomes "unknown" and is not taken for
        // non-metal.
        const QString duty = t.getMetalDuty() == 1   ? QStringLiteral("metal")
                             : t.getMetalDuty() == 0 ? QStringLiteral("non_metal")
                                                     : QStringLiteral("unknown");
        QJsonObject r;
        r.insert(QStringLiteral("id"), t.getId());
        r.insert(QStringLiteral("rawName"), t.getToolName());
        r.insert(QStringLiteral("categoryName"), QLatin1String(cat.code));
        r.insert(QStringLiteral("categoryDisplayName"), QString::fromUtf8(cat.label));
        r.insert(QStringLiteral("materialDuty"), duty);
        r.insert(QStringLiteral("materialDutyName"), dutyName(duty));
        r.insert(QStringLiteral("cutterCategoryId"), QString::number(t.getToolType()));
        // cutterDiameter keeps the raw number even when it is 0, while maxDiameter below turns
        // that into null. cutterDiameterValue carries the handle diameter, which toolLabel prints
        // as 柄径.
        r.insert(QStringLiteral("cutterDiameter"), t.getDiameter());
        r.insert(QStringLiteral("cutterDiameterValue"), t.getHandleDiameter());
        r.insert(QStringLiteral("maxDiameter"), positiveOrNull(t.getDiameter()));
        r.insert(QStringLiteral("tipDiameter"), positiveOrNull(t.getTipDiameter()));
        const bool engraving = QLatin1String(cat.code) == QLatin1String("engraving");
        // An engraving tool is always measured at its tip: diameter 6 with tip 0.2 cuts at 0.2.
        // Other tools use the tip only when they have no positive diameter, so diameter 0 with tip
        // 3 gives 3.
        const bool useTip = engraving || (t.getDiameter() <= 0 && t.getTipDiameter() > 0);
        r.insert(QStringLiteral("cuttingDiameter"), useTip ? t.getTipDiameter() : t.getDiameter());
        r.insert(QStringLiteral("stickoutLength"), positiveOrNull(t.getStickoutLength()));
        r.insert(QStringLiteral("shoulderLength"), positiveOrNull(t.getShoulderLength()));
        r.insert(QStringLiteral("fluteLength"), positiveOrNull(t.getFluteLength()));
        r.insert(QStringLiteral("cornerRadius"), positiveOrNull(t.getCornerRadius()));
        r.insert(QStringLiteral("angle"), positiveOrNull(t.getAngle()));
        r.insert(QStringLiteral("halfAngle"), positiveOrNull(t.getHalfAngle()));
        // The label is composed from the fields of r, so it must come after all of them are
        // inserted.
        const QString label = toolLabel(r);
        r.insert(QStringLiteral("displayName"), label);
        r.insert(QStringLiteral("name"), label);
        out.append(r);
    }
    return out;
}

// Joins the parts of a record into one line and leaves out figures that are not positive. A metal
// flat end mill with handle 6, diameter 6 and flute 20 reads "金属 / 平底刀 / 柄径6mm / 刃径6mm / 刃长20mm".
QString ToolRuleEngine::toolLabel(const QJsonObject &r)
{
    auto num = [&](const char *key) { return numberOrZero(r.value(QLatin1String(key))); };
    auto length = [](const char *word, double v) {
        return QString::fromUtf8(word) + formatNumber(v) + QStringLiteral("mm");
    };
    QStringList parts{r.value(QLatin1String("materialDutyName")).toString(),
                      r.value(QLatin1String("categoryDisplayName")).toString()};
    if (num("cutterDiameterValue") > 0)
        parts << length("柄径", num("cutterDiameterValue"));
    const QString cat = r.value(QLatin1String("categoryName")).toString();
    if (cat == QLatin1String("engraving")) {
        if (num("tipDiameter") > 0)
            parts << length("刀尖", num("tipDiameter"));
        // Without a full angle, the half angle is doubled: 15 is shown as 30°.
        const double a = num("angle") > 0 ? num("angle") : 2.0 * num("halfAngle");
        if (a > 0)
            parts << QString::fromUtf8("角度%1°").arg(formatNumber(a));
    } else {
        if (num("cuttingDiameter") > 0)
            parts << length("刃径", num("cuttingDiameter"));
        // The comparison is with the whole code, so "ball_nose_engraving" tools get no radius
        // part.
        if (cat == QLatin1String("ball_nose") && num("cornerRadius") > 0)
            parts << length("R", num("cornerRadius"));
    }
    if (num("fluteLength") > 0)
        parts << length("刃长", num("fluteLength"));
    return parts.join(QStringLiteral(" / "));
}

// Copies only the sides that are present, but the spec text always has three figures: 80, 50.5 and
// 10 give "80x50.5x10mm".
QJsonObject ToolRuleEngine::dimensionSummary(const QJsonObject &object)
{
    QJsonObject out;
    QStringList dims;
    for (const char *key : {"length", "width", "height"}) {
        if (object.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), object.value(QLatin1String(key)));
        // Runs for a missing side too, so dims has the three entries that the spec text indexes.
        dims << formatNumber(numberOrZero(object.value(QLatin1String(key))));
    }
    out.insert(QStringLiteral("spec"), QStringLiteral("%1x%2x%3mm").arg(dims[0], dims[1], dims[2]));
    return out;
}

// Works from the raw request and classifies the material again with materialClass, so it shows the
// same class the rules were given. An unrecognised material gets a null category here, whereas
// buildContext leaves the original text.
QJsonObject ToolRuleEngine::jobSummary(const QJsonObject &request)
{
    const QJsonObject material = request.value(QLatin1String("material")).toObject();
    const QString cls = materialClass(material);
    QJsonObject m;
    if (material.contains(QLatin1String("name")))
        m.insert(QStringLiteral("name"), material.value(QLatin1String("name")));
    m.insert(QStringLiteral("category"), cls.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cls));
    m.insert(QStringLiteral("categoryName"), dutyName(cls));
    QJsonObject job;
    job.insert(QStringLiteral("material"), m);
    job.insert(QStringLiteral("blank"), dimensionSummary(request.value(QLatin1String("blank")).toObject()));
    job.insert(QStringLiteral("model"), dimensionSummary(request.value(QLatin1String("model")).toObject()));
    return job;
}
