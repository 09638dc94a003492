/*
 * Keeps a generated four-axis program next to the JSON of the tools it was made with, and compares
 * that JSON with the current tools each time the program is asked for. ensureFourAxisTools()
 * brings the path to three stage tools, setGeneratedProgram() then stores a result and its
 * snapshot together, and programForCurrentTools() decides whether it still applies. Both JSON
 * writers put the base record first and add the same three keys. duplicate() leaves the generated
 * data behind, while completeClone() carries it over.
 */
#include "operation/RotationV4DPath.h"

#include "Tool.h"
#include "internal/ProjectKeys.h"
#include "internal/RecordId.h"
#include "internal/RecordJson.h"
#include "internal/RecordJsonWriter.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace {

constexpr int kStageCount = 3;

// The stage tools a new four-axis job starts with, named in the window's language as the
// starter library names its tools.
struct StageTool
{
    // Untranslated source text. makeStageTool() translates it when the tool is built, so the
    // context in QT_TRANSLATE_NOOP has to match the one passed to translate(), or the lookup finds
    // nothing.
    const char *name;
    int number;
    int type;
    double tipDiameter;
    double angle;
    double halfAngle;
};

// Rows become tools in this order. halfAngle is stored beside angle and not computed from it, so
// change both together (30 and 15 in the last row).
const StageTool kStageTools[kStageCount] = {
    {QT_TRANSLATE_NOOP("RotationV4DPath", "Rough"), 1, 1, 3.175, 0.0, 0.0},
    {QT_TRANSLATE_NOOP("RotationV4DPath", "Middle"), 2, 1, 3.175, 0.0, 0.0},
    {QT_TRANSLATE_NOOP("RotationV4DPath", "Finish"), 3, 7, 0.2, 30.0, 15.0}, // tapered ball nose
};

constexpr double kStageDiameter = 3.175;
constexpr double kStageLength = 200.0; // stickout, shoulder and flute
constexpr int kStageFeedrate = 800;
constexpr int kStagePlungeFeedrate = 200;
constexpr int kStageSpindleSpeed = 12000;
constexpr double kStageStepDown = 0.5;
constexpr double kStageStepOver = 10.0;
constexpr double kStageStepOverMM = 0.2;

Tool makeStageTool(const Tool &stencil, const StageTool &stage)
{
    Tool tool(stencil);
    // The copy brings the stencil's id along. Without a fresh one the three stages would share one
    // identity key in the tool numbering and count as a single tool.
    tool.setId(newRecordId());
    tool.setToolName(QCoreApplication::translate("RotationV4DPath", stage.name));
    tool.setToolNumber(stage.number);
    tool.setToolType(stage.type);
    tool.setDiameter(kStageDiameter);
    tool.setHandleDiameter(kStageDiameter);
    tool.setTipDiameter(stage.tipDiameter);
    tool.setAngle(stage.angle);
    tool.setHalfAngle(stage.halfAngle);
    tool.setCornerRadius(0.0);
    tool.setStickoutLength(kStageLength);
    tool.setShoulderLength(kStageLength);
    tool.setFluteLength(kStageLength);
    tool.setFeedrate(kStageFeedrate);
    tool.setPlungeFeedrate(kStagePlungeFeedrate);
    tool.setSpindleSpeed(kStageSpindleSpeed);
    tool.setCoolant(0);
    tool.setStepDown(kStageStepDown);
    tool.setStepOver(kStageStepOver);
    tool.setStepOverMM(kStageStepOverMM);
    return tool;
}

QJsonArray toolsToJson(const QList<Tool *> &tools)
{
    QJsonArray array;
    // A null tool becomes an empty object instead of being skipped, so array positions match list
    // positions and a tool turning null also shows up as a difference.
    for (const Tool *tool : tools)
        array.append(tool ? tool->toJson() : QJsonObject());
    return array;
}

} // namespace

// Depth and safe position keep the base record's zeros, which is also what
// their readers give for an empty object.
RotationV4DPath::RotationV4DPath() : Paths(PathType::kRotation4D) {}

RotationV4DPath::RotationV4DPath(ToBeRead read) : Paths(PathType::kRotation4D, read) {}

RotationV4DPath::RotationV4DPath(const RotationV4DPath &other) : Paths(other)
{
    // The program, snapshot and error are not named in the initializer list, so they start out
    // empty in the copy; the state taken over with the base record is reset to go with that.
    setPathState(0);
}

RotationV4DPath::~RotationV4DPath() = default;

QJsonObject RotationV4DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    obj.insert(ProjectKeys::rotationV4D, true);
    obj.insert(ProjectKeys::rotationV4DProgram, QString::fromStdString(rotationV4DProgram));
    obj.insert(ProjectKeys::rotationV4DTools, rotationV4DTools);
    return obj;
}

void RotationV4DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    out.insert(ProjectKeys::rotationV4D, true);
    out.insert(ProjectKeys::rotationV4DProgram, QString::fromStdString(rotationV4DProgram));
    out.insert(ProjectKeys::rotationV4DTools, rotationV4DTools);
}

QStringList RotationV4DPath::generatedKeys() const
{
    // The "rotationV4D" flag is left out because it is a constant marker, not a result of
    // generation.
    return {ProjectKeys::rotationV4DProgram, ProjectKeys::rotationV4DTools};
}

template <typename JsonObject> void RotationV4DPath::readJson(const JsonObject &obj)
{
    Paths::fromJson(obj);
    // Has to follow the base read, so that a type found in the object cannot replace this one.
    setType(PathType::kRotation4D);
    rotationV4DProgram = obj.value(ProjectKeys::rotationV4DProgram).toString().toStdString();
    rotationV4DTools = obj.value(ProjectKeys::rotationV4DTools).toArray();
}

void RotationV4DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void RotationV4DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

void RotationV4DPath::completeClone(const Paths &source)
{
    Paths::completeClone(source);
    // The cast is unchecked: source must be a RotationV4DPath.
    const auto &other = static_cast<const RotationV4DPath &>(source);
    rotationV4DProgram = other.rotationV4DProgram;
    rotationV4DTools = other.rotationV4DTools;
    strLastError = other.strLastError;
}

std::unique_ptr<Paths> RotationV4DPath::duplicate() const
{
    return std::unique_ptr<Paths>(new RotationV4DPath(*this));
}

void RotationV4DPath::ensureFourAxisTools()
{
    const QList<Tool *> current = getTools();
    // Only the count is tested. Any three tools are kept as they are, while a list of two or four
    // is replaced as a whole.
    if (current.size() == kStageCount)
        return;

    // Taken by value before clearTools(), because the list holds pointers and the stage tools are
    // built after it has been emptied.
    const Tool stencil = (!current.isEmpty() && current.first()) ? *current.first() : Tool();
    clearTools();
    for (const StageTool &stage : kStageTools)
        addTool(new Tool(makeStageTool(stencil, stage)));
    // The old snapshot can stay: with the program empty, programForCurrentTools() returns empty
    // text whether or not the tools match.
    rotationV4DProgram.clear();
}

std::string RotationV4DPath::programForCurrentTools() const
{
    // Compares whole arrays, so order and every value the tools serialize count: swapping two
    // different tools hides the program, and swapping them back makes it available again.
    if (toolsToJson(getTools()) == rotationV4DTools)
        return rotationV4DProgram;
    return std::string();
}

void RotationV4DPath::setGeneratedProgram(std::string program)
{
    rotationV4DProgram = std::move(program);
    // Reads the tools as they are now, so they must not change between generating the program and
    // this call.
    rotationV4DTools = toolsToJson(getTools());
    strLastError.clear();
}
