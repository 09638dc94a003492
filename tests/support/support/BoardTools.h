#pragma once

// The board tools of a new library as the board tests and benchmarks build them (header only:
// its users link the project area, the support library does not).

#include <pcb/PcbToolRules.h>
#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QList>
#include <QString>

namespace fenrik::test {

inline Tool boardTool(const QString &id, int type, double diameter, int number)
{
    Tool tool;
    tool.setId(id);
    tool.setToolName(id);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    tool.setDrillDiameter(type == 5 ? diameter : 0.0);
    tool.setToolNumber(number);
    return tool;
}

// Drills of the board's smaller sizes (0.3 to 1 mm) and the three corn mills.
inline QList<ToolGroup> boardDrillsAndCorn()
{
    ToolGroup drills;
    drills.setName(QStringLiteral("Drills"));
    QList<Tool> list;
    int number = 1;
    for (double d : {0.3, 0.4, 0.6, 0.7, 0.8, 0.9, 1.0})
        list << boardTool(QStringLiteral("drill-%1").arg(d), 5, d, number++);
    drills.setTools(list);
    ToolGroup corn;
    corn.setName(QStringLiteral("Corn Bits"));
    corn.setTools({boardTool("corn-0.6", 1, 0.6, 20), boardTool("corn-1.0", 1, 1.0, 21),
                   boardTool("corn-1.5", 1, 1.5, 22)});
    return {drills, corn};
}

// An engraving bit that isolates a 0.1 mm gap, as the copper analysis recommends: its half
// angle half its angle, as every engraving bit of the starter library has it. The Tool's
// default half angle of 30 made the rings keep a wider radius than the bit cuts.
inline Tool boardEngravingBit()
{
    Tool vbit;
    vbit.setId(QStringLiteral("E-1"));
    vbit.setToolName(QStringLiteral("Engraving 0.1 20"));
    vbit.setToolType(PcbToolType::Engraving);
    vbit.setToolNumber(30);
    vbit.setDiameter(3.175);
    vbit.setTipDiameter(0.1);
    vbit.setAngle(20.0);
    vbit.setHalfAngle(10.0);
    return vbit;
}

inline ToolGroup engravingGroup(const Tool &bit)
{
    ToolGroup engraving;
    engraving.setName(QStringLiteral("Engraving Bits"));
    engraving.setTools({bit});
    return engraving;
}

} // namespace fenrik::test
