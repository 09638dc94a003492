/*
 * Works on tools and lists of tools without changing what it is given: each function returns a new
 * string, Tool or list. The functions don't call each other, and the one table they hold is
 * constant, so calls may come in any order.
 */
#include "internal/ToolListOps.h"

#include <QSet>

#include <array>

namespace ToolListOps {

// Codes 0 to 6 index the table, so the order of its entries is part of the contract: 2 gives
// "V_bit", while 7 or -1 gives a null QString.
QString toolTypeKey(int code)
{
    // Built once; a function-local static is safe to reach from several threads.
    static const std::array<QString, 7> keys = {
        QStringLiteral("Ball_Nose"), QStringLiteral("FlatEnd"),   QStringLiteral("V_bit"),
        QStringLiteral("Engraving"), QStringLiteral("Bull_Nose"), QStringLiteral("Drill"),
        QStringLiteral("Thread")};
    // The size is cast to int to keep the comparison signed; the negative test must precede the
    // cast to size_t below, which would turn -1 into a huge index.
    if (code < 0 || code >= int(keys.size()))
        return QString();
    return keys[std::size_t(code)];
}

// The caller owns the result. Whatever isn't set here keeps the value a default-constructed Tool
// has, so a new geometry field needs its own line.
std::unique_ptr<Tool> copyToolGeometry(const Tool &tool)
{
    auto copy = std::make_unique<Tool>();
    copy->setToolName(tool.getToolName());
    copy->setToolNumber(tool.getToolNumber());
    copy->setToolType(tool.getToolType());
    copy->setDiameter(tool.getDiameter());
    copy->setAngle(tool.getAngle());
    copy->setTipDiameter(tool.getTipDiameter());
    copy->setHalfAngle(tool.getHalfAngle());
    copy->setCornerRadius(tool.getCornerRadius());
    copy->setThreadSpecification(tool.getThreadSpecification());
    copy->setPitch(tool.getPitch());
    copy->setDrillDiameter(tool.getDrillDiameter());
    copy->setMaterialParams(tool.getMaterialParams());
    return copy;
}

// The first tool of each name wins and order is kept: names A, B, A give the first A, then B.
// Names are compared exactly, case included, and an empty name counts as one too.
QList<Tool> uniqueToolsByName(const QList<Tool> &tools)
{
    QList<Tool> unique;
    QSet<QString> seen;
    for (const Tool &tool : tools) {
        if (seen.contains(tool.getToolName()))
            continue;
        seen.insert(tool.getToolName());
        unique.append(tool);
    }
    return unique;
}

} // namespace ToolListOps
