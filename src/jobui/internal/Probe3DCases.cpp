/*
 * Holds the fixed data of the 3D probing wizard and works out which probe a machine uses and what
 * the tool confirmation asks. A card number leads through caseForCard to a table built on first
 * use; the manual tool setting case stands apart from that table. For the tool, toolCheckFor takes
 * the machine status, gets the probe number and the way of loading from probeToolFor, and compares
 * the number with the tool in the spindle. Texts leave here as source strings, so the code that
 * displays them has to translate them.
 */
#include "Probe3DCases.h"

#include <QtGlobal>

namespace jobui::probe3d {

namespace {

// QT_TRANSLATE_NOOP marks the text for extraction and yields the plain literal. The tables below
// are built once, so a translation made here would freeze the language of that moment.
const char *const kBossPreparation = QT_TRANSLATE_NOOP("Probe3DTaskManager", 
    "Move the probe above the red dot, about 5mm above the boss surface and about 5mm from the corner to be probed.");
const char *const kPocketCornerPreparation =
    QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the probe above the red dot, about 5mm above the workpiece surface. The red dot is located near "
        "the inner corner to be probed, keeping a safe distance from the pocket edge.");
const char *const kPocketCenterPreparation = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Probe is centered in the pocket, at least 2 mm below the pocket edge.");
const char *const kManualPreparation =
    QT_TRANSLATE_NOOP("Probe3DTaskManager", "Place the tool setter at the lower-left corner of the workpiece. Position the probe inside the tool "
        "setter near the corner to be probed, approximately 5 mm from each edge.");

const char *const kTopSurface = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Probe the top surface to set Z height");
const char *const kBossX = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the set distance along X− and X+, lower by the set distance, and probe both edges.");
const char *const kBossY = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the set distance along Y− and Y+, lower by the set distance, and probe both edges.");
// Differs from kBossY by one space. Qt finds translations by exact source text, so the two are
// separate entries, and editing either one detaches it from its translation.
const char *const kBossYAfterX =
    QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the set distance along Y− and Y+, lower by the set distance,and probe both edges.");
const char *const kPocketX = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the set distance along X− and X+,probe both edges.");
const char *const kPocketY = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move the set distance along Y− and Y+,probe both edges.");

QString picture(const char *name)
{
    return QStringLiteral(":/images/ControlImage/Probe3D_") + QLatin1String(name) + QStringLiteral(".gif");
}

// Both animations derive from the corner name: "TopLeft" gives FindBossCornerTopLeft and
// FindBossCornerTopLeftSequence. Captions and windows are parallel lists, so the second caption
// belongs to 2500 up to 6520 ms; a changed animation needs new windows that still join without a
// gap.
ProbeCase bossCorner(int mode, const char *corner)
{
    const QString name = QStringLiteral("FindBossCorner") + QLatin1String(corner);
    // The temporary byte arrays live until the end of the full expression, so the constData
    // pointers stay valid while picture() copies the characters.
    return {mode,
            picture(name.toLatin1().constData()),
            picture((name + QStringLiteral("Sequence")).toLatin1().constData()),
            kBossPreparation,
            {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Probe the top of the boss to set Z height"),
             QT_TRANSLATE_NOOP("Probe3DTaskManager",
                               "Move out along X by the set distance, lower to the set depth, then probe the edge"),
             QT_TRANSLATE_NOOP("Probe3DTaskManager", "Reset position, move out along Y by the set distance, lower "
                                                     "to the set depth, then probe the edge")},
            {{0, 2500}, {2500, 6520}, {6520, 12000}}};
}

// Both edges share one caption here, so there are two windows where a boss corner has three.
ProbeCase pocketCorner(int mode, const char *corner)
{
    const QString name = QStringLiteral("FindPocketCorner") + QLatin1String(corner);
    return {mode,
            picture(name.toLatin1().constData()),
            picture((name + QStringLiteral("Sequence")).toLatin1().constData()),
            kPocketCornerPreparation,
            {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Probe the top of the pocket to set Z height."),
             QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move along the X and Y axes by the set offsets, lower to "
                                                     "the set probing depth, and probe both edges.")},
            {{0, 2500}, {2500, 9530}}};
}

// Row order is the lookup key: index 0 belongs to card 7 and index 13 to card 20. Inserting or
// moving a row shifts the later cards onto other cases.
const QList<ProbeCase> &cases()
{
    static const QList<ProbeCase> table = [] {
        QList<ProbeCase> t;
        // Rows follow the cards (top-left, top-right, bottom-left, bottom-right), while the mode
        // numbers run 1, 2, 4, 3. Sorting by mode would swap the two bottom corners.
        t << bossCorner(1, "TopLeft") << bossCorner(2, "TopRight") << bossCorner(4, "BottomLeft")
          << bossCorner(3, "BottomRight");
        t << pocketCorner(1, "TopLeft") << pocketCorner(2, "TopRight") << pocketCorner(4, "BottomLeft")
          << pocketCorner(3, "BottomRight");
        const QString boss = picture("FindBossCenter");
        t << ProbeCase{5, boss, picture("FindBossCenterXSequence"), kBossPreparation, {kTopSurface, kBossX},
                       {{0, 2500}, {2500, 12530}}};
        t << ProbeCase{6, boss, picture("FindBossCenterYSequence"), kBossPreparation, {kTopSurface, kBossY},
                       {{0, 2500}, {2500, 11660}}};
        // Mode numbers repeat between groups: 4 is also a bottom-left corner, so a mode alone does
        // not identify a case.
        t << ProbeCase{4, boss, picture("FindBossCenterXYSequence"), kBossPreparation,
                       {kTopSurface, kBossX, kBossYAfterX}, {{0, 2500}, {2500, 12530}, {12530, 20920}}};
        const QString pocket = picture("FindPocketCenter");
        t << ProbeCase{2, pocket, picture("FindPocketCenterXSequence"), kPocketCenterPreparation, {kPocketX},
                       {{0, 7000}}};
        t << ProbeCase{3, pocket, picture("FindPocketCenterYSequence"), kPocketCenterPreparation, {kPocketY},
                       {{0, 8000}}};
        t << ProbeCase{1, pocket, picture("FindPocketCenterXYSequence"), kPocketCenterPreparation,
                       {kPocketX, kPocketY}, {{0, 6900}, {6900, 15000}}};
        return t;
    }();
    return table;
}

} // namespace

const ProbeCase *caseForCard(int card)
{
    if (card < kFirstPositionCard || card > kLastPositionCard)
        return nullptr;
    // Card 15 gives index 8, the boss centre along X with mode 5. The static table does not change
    // once built, so the pointer stays valid and the caller must not delete it.
    return &cases().at(card - kFirstPositionCard);
}

const ProbeCase &manualToolSettingCase()
{
    static const ProbeCase manual{
        0,
        picture("ManualToolSetting_BottomLeft"),
        picture("ManualToolSetting_BottomLeft_Sequence"),
        kManualPreparation,
        {QT_TRANSLATE_NOOP("Probe3DTaskManager",
                           "Probe the bottom surface of the tool setter to determine the Z-axis height."),
         QT_TRANSLATE_NOOP("Probe3DTaskManager", "Move along the X and Y axes by the specified offset distances, "
                                                 "then probe the two side edges.")},
        {{0, 1700}, {1700, 5200}}};
    return manual;
}

ProbeTool probeToolFor(int modelCode, bool variant)
{
    switch (static_cast<MachineModel>(modelCode)) {
    case MachineModel::Q5:
    case MachineModel::Q5Option8:
    case MachineModel::V3KATC:
        return {SpecialTool::Probe, false};
    case MachineModel::QV5:
        // The one model where the variant flag counts: set, the machine changes to the wired probe
        // itself; clear, the user loads it.
        return {SpecialTool::WiredProbe, !variant};
    case MachineModel::Q7:
    case MachineModel::Q7Pro:
    case MachineModel::V3K:
        return {SpecialTool::WiredProbe, true};
    default:
        return {SpecialTool::WiredProbe, true};
    }
}

ProbeTool probeToolFor(const CNCStatus &status)
{
    // Bit 0 of modelOptions is the variant flag and the other bits are ignored: options 3 count as
    // variant, options 2 do not.
    return probeToolFor(status.info.modelCode, (status.info.modelOptions & 1) != 0);
}

ToolCheck toolCheckFor(const CNCStatus &status)
{
    const ProbeTool probe = probeToolFor(status);
    const bool wired = probe.number == SpecialTool::WiredProbe;
    // This test comes first so that a probe already in the spindle asks for no change, even on a
    // machine loaded by hand; changeTo stays empty.
    if (status.tool.toolNumber == probe.number) {
        return {wired ? 14 : 12, QT_TRANSLATE_NOOP("Probe3DTaskManager", "Tool Confirmation"),
                QT_TRANSLATE_NOOP("Probe3DTaskManager", "Confirm && Continue"),
                QT_TRANSLATE_NOOP("Probe3DTaskManager",
                                  "Confirm that the current spindle tool is the 3D probe.Click the button below "
                                  "only after verification. If not, change to the 3D probe first."),
                ""};
    }
    // Every model loaded by hand uses the wired probe, which is why 13 and "d" can be fixed here.
    if (probe.manualLoading) {
        return {13, QT_TRANSLATE_NOOP("Probe3DTaskManager", "Info"),
                QT_TRANSLATE_NOOP("Probe3DTaskManager", "Replaced && Continue"),
                QT_TRANSLATE_NOOP("Probe3DTaskManager",
                                  "Please load the 3D probe first! \nThe 3D probing operation can only be performed "
                                  "after replacing the current tool with the 3D probe. \nYou can only view the "
                                  "probing parameters at this time."),
                "d"};
    }
    // A Q5 ends here with 11 and "e". A QV5 with the variant flag gets 13 and "d", the same values
    // as manual loading, but with the text announcing an automatic change.
    return {wired ? 13 : 11, QT_TRANSLATE_NOOP("Probe3DTaskManager", "Info"),
            QT_TRANSLATE_NOOP("Probe3DTaskManager", "Confirm && Continue"),
            QT_TRANSLATE_NOOP("Probe3DTaskManager",
                              "3D probe will be changed automatically! \nAfter clicking \"OK\", the system will "
                              "automatically execute the tool change procedure to replace the current tool with "
                              "the 3D probe. \nPlease confirm that the 3D probe is correctly positioned in the tool "
                              "holder before proceeding."),
            wired ? "d" : "e"};
}

} // namespace jobui::probe3d
