#pragma once

#include <machine/CNCStatus.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace jobui::probe3d {

// The position cards of the wizard's position step.
constexpr int kFirstPositionCard = 7;
constexpr int kLastPositionCard = 20;

// One probing case: the mode number the machine's cycle takes, the two animations, the
// preparation text and the sequence captions with their time windows (ms, start inclusive,
// end exclusive). Texts are untranslated sources of the "Probe3DTaskManager" context.
struct ProbeCase
{
    int mode = 0;
    QString positionAnimation;
    QString sequenceAnimation;
    const char *preparation = nullptr;
    QList<const char *> captions;
    QList<QPair<int, int>> windows;
};

// The case of a position card, or nullptr outside kFirstPositionCard..kLastPositionCard.
const ProbeCase *caseForCard(int card);
const ProbeCase &manualToolSettingCase();

// Tool numbers the wizard checks the spindle against, and how the probe gets there.
struct ProbeTool
{
    qint32 number = SpecialTool::WiredProbe;
    // The user loads the probe by hand: the machine cannot change to it on its own.
    bool manualLoading = true;
};

// By model code and the model's variant flag. Models without a row of their own (not yet
// reported, or an unknown reply) load by hand: no tool change is sent on a guess.
ProbeTool probeToolFor(int modelCode, bool variant);
ProbeTool probeToolFor(const CNCStatus &status);

// What the tool confirmation asks, and what its confirm means.
struct ToolCheck
{
    int doneCode = 0;
    const char *title = nullptr;
    const char *button = nullptr;
    const char *text = nullptr;
    // The tool text sent on confirm ("d" or "e"), empty for none.
    const char *changeTo = "";
};

ToolCheck toolCheckFor(const CNCStatus &status);

} // namespace jobui::probe3d
