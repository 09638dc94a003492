// Each refusal of a 2D milling job names its own cause: nothing chosen, no closed outline
// among the chosen objects, a value out of range (the value named), a missing tool. The same
// message for all of them leaves a new user guessing.
#include "ControllerFixture.h"

#include <project/PathType.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Geometry.h>

#include <QCoreApplication>
#include <QTranslator>

#include <functional>

namespace controllertest {
namespace {

// Each value is one defect that `answer` puts into an otherwise valid record, so a refusal can be
// traced to that defect alone. A new value needs its text in `causeName`, its defect in `answer`,
// a row in the expected table and, where a job type cannot have it, a condition in the skip rule.
enum class Cause
{
    NothingChosen,
    ChosenObjectsGone,
    OpenLineOnly,
    ToolMissing,
    ZeroStepDown,
    ZeroDiameter,
    FlatAngle,  // a V-bit of 180 degrees has no cone
    TipTooWide, // the V-bit's flat tip is wider than the outline
};

// The text goes into the test's trace, where it tells which turn of the two loops failed. The
// switch has no default, so a compiler can warn of an enumerator left out.
const char *causeName(Cause cause)
{
    switch (cause) {
    case Cause::NothingChosen:
        return "nothing chosen";
    case Cause::ChosenObjectsGone:
        return "chosen objects deleted";
    case Cause::OpenLineOnly:
        return "only an open line chosen";
    case Cause::ToolMissing:
        return "no tool";
    case Cause::ZeroStepDown:
        return "step down 0";
    case Cause::ZeroDiameter:
        return "tool diameter 0";
    case Cause::FlatAngle:
        return "V-bit of 180 degrees";
    case Cause::TipTooWide:
        return "tip wider than the outline";
    }
    return "";
}

// Makes a tool that no cause has spoiled yet: 3 mm wide, and for type 2 also a 90 degree angle
// with a tip of 0. The caller owns it and changes single values afterwards.
std::unique_ptr<Tool> toolOfType(int type)
{
    std::unique_ptr<Tool> tool = flatTool(3.0, 1, QStringLiteral("tool"));
    tool->setToolType(type);
    if (type == 2) {
        tool->setAngle(90.0);
        tool->setTipDiameter(0.0);
    }
    return tool;
}

class ControllerRefusalCauses : public ControllerTest
{
protected:
    // The answer of the job of that type for a record set up with the cause.
    std::int32_t answer(int type, Cause cause)
    {
        // Both outlines are added on every call, whatever the cause; only the ids in `chosen`
        // decide what the job gets to see.
        Mesh *closed = addOutline({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        Mesh *open = addOutline({{30, 0}, {40, 0}, {40, 5}});
        // The points come in pairs, one pair per segment. Three corners give three segments and so
        // 6 points; keeping the first 4 leaves (30,0)-(40,0) and (40,0)-(40,5), an open line.
        std::vector<glm::vec3> lines = open->geometry->position.values;
        lines.resize(4); // without the segment back to the start
        open->geometry->position.setData(lines);

        // The closed outline is the valid choice, kept for the causes that concern the tool.
        std::vector<std::string> chosen{closed->id};
        if (cause == Cause::NothingChosen)
            chosen.clear();
        else if (cause == Cause::ChosenObjectsGone)
            chosen = {"gone"};
        else if (cause == Cause::OpenLineOnly)
            chosen = {open->id};
        // Chamfer, V tool and V carve get the V-bit, type 2. The knife job gets type 1 like pocket
        // and contour.
        const int toolType =
            type == PathType::kChamfer2D || type == PathType::kVTool || type == PathType::kVCarve
                ? 2
                : 1;
        std::unique_ptr<Tool> tool;
        // With `ToolMissing` the pointer stays null, and `setUp` then leaves the record without a
        // tool.
        if (cause != Cause::ToolMissing) {
            tool = toolOfType(toolType);
            if (cause == Cause::ZeroStepDown)
                tool->setStepDown(0.0);
            if (cause == Cause::ZeroDiameter)
                tool->setDiameter(0.0);
            if (cause == Cause::FlatAngle) {
                // Angle and half angle are set separately, so both are given to agree: 180 degrees
                // in full is 90 to each side.
                tool->setAngle(180.0);
                tool->setHalfAngle(90.0);
            }
            // The outline is 10 mm wide.
            if (cause == Cause::TipTooWide) {
                // The diameter grows along with the tip: a 12 mm tip does not fit on a 3 mm bit,
                // but does on a 20 mm one. The tip being wider than the 10 mm outline is then the
                // only thing wrong.
                tool->setDiameter(20.0);
                tool->setTipDiameter(12.0);
            }
        }
        // Takes the base type, so each kind of record is filled alike. It hands the tool over with
        // `release`, which empties `tool`; a second call within the same `answer` would add none.
        const auto setUp = [&](Paths &record) {
            record.setPathName(QStringLiteral("op"));
            record.setSelectedMeshes(chosen);
            PathDepth depth;
            depth.setStartDepth(0.0);
            depth.setEndDepth(2.0);
            record.setDepth(depth);
            PathSafePosition safe;
            safe.setSafeZ(15.0);
            safe.setStartZ(5.0);
            record.setSafePosition(safe);
            if (tool)
                record.addTool(tool.release());
        };
        // Each job type needs its own record class. The record lives only inside its case, and
        // just the code leaves it.
        switch (type) {
        case PathType::kPocket2D: {
            // Made without outlines and tools, since `setUp` provides both.
            std::unique_ptr<Pocket2DPath> record = pocketOf({}, {});
            setUp(*record);
            return calculateOnJob(*record);
        }
        case PathType::kContour2D: {
            Contour2DPath record;
            setUp(record);
            return calculateOnJob(record);
        }
        case PathType::kChamfer2D: {
            Chamfer2DPath record;
            setUp(record);
            return calculateOnJob(record);
        }
        case PathType::kVTool: {
            VToolPath record;
            setUp(record);
            return calculateOnJob(record);
        }
        case PathType::kVCarve: {
            VCarvePath record;
            setUp(record);
            return calculateOnJob(record);
        }
        case PathType::kTangentialCut: {
            TangentialCutPath record;
            setUp(record);
            return calculateOnJob(record);
        }
        default:
            // `ADD_FAILURE` does not stop the test, but the 0 returned next does, as the caller
            // asserts that the code is not 0.
            ADD_FAILURE() << "no job for type " << type;
            return 0;
        }
    }
};

// Runs each job type with each cause that applies to it: 6 causes for pocket, contour and chamfer,
// 7 for the two carving types and 3 for the knife, 35 answers in all. The English messages are
// kept to be compared with the translated ones.
TEST_F(ControllerRefusalCauses, EachRefusalOfA2DJobNamesItsCause)
{
    struct Expected
    {
        Cause cause;
        // Matched as a part of the message and regardless of case, so the wording around it may
        // change.
        const char *mentions; // a phrase of the message
    };
    const Expected expected[] = {
        {Cause::NothingChosen, "No objects are chosen"},
        {Cause::ChosenObjectsGone, "No objects are chosen"},
        {Cause::OpenLineOnly, "closed"},
        {Cause::ToolMissing, "no tool selected"},
        {Cause::ZeroStepDown, "step down"},
        {Cause::ZeroDiameter, "tool diameter"},
        {Cause::FlatAngle, "angle"},
        {Cause::TipTooWide, "narrower than the V-bit's flat tip"},
    };
    struct Answer
    {
        int type;
        std::int32_t code;
        QString english;
    };
    std::vector<Answer> answers;
    const int types[] = {PathType::kPocket2D, PathType::kContour2D, PathType::kChamfer2D,
                         PathType::kVTool,    PathType::kVCarve,    PathType::kTangentialCut};
    for (const int type : types) {
        for (const Expected &e : expected) {
            // A V-bit carves and a knife cuts in one pass, with no step down to refuse; a
            // knife follows open lines as well, and its blade has no diameter.
            const bool knife = type == PathType::kTangentialCut;
            const bool onePass = knife || type == PathType::kVCarve || type == PathType::kVTool;
            // Chamfer is not counted here although it uses a V-bit, so the angle and tip causes
            // are skipped for it.
            const bool carving = type == PathType::kVCarve || type == PathType::kVTool;
            if ((e.cause == Cause::ZeroStepDown && onePass) ||
                (knife && (e.cause == Cause::OpenLineOnly || e.cause == Cause::ZeroDiameter)) ||
                (!carving && (e.cause == Cause::FlatAngle || e.cause == Cause::TipTooWide)))
                continue;
            SCOPED_TRACE(std::string("type ") + std::to_string(type) + ", " + causeName(e.cause));
            const std::int32_t code = answer(type, e.cause);
            ASSERT_NE(code, 0);
            const QString message = DesignAreaController::jobResultMessage(type, code);
            EXPECT_TRUE(message.contains(QLatin1String(e.mentions), Qt::CaseInsensitive))
                << "code " << code << ": " << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("No valid 2D meshes")))
                << message.toStdString();
            // Stored while this test has no translator installed; the comparison below relies on
            // that.
            answers.push_back({type, code, message});
        }
    }
    // Each of them in Chinese, through the page's tables.
    for (const char *language : {"zh_CN", "zh_TW"}) {
        // One translator per language, removed before the next is installed, so each message comes
        // from one table. A message missing from the table comes back in English and fails the
        // comparison.
        QTranslator translator;
        ASSERT_TRUE(
            translator.load(QStringLiteral(":/translations/FenrikStudio_%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        for (const Answer &a : answers)
            EXPECT_NE(DesignAreaController::jobResultMessage(a.type, a.code), a.english)
                << language << ": " << a.english.toStdString();
        QCoreApplication::removeTranslator(&translator);
    }
}

// A flat tip wider than a neck of the outline leaves the neck uncarved: the carving is made,
// and the user told why the neck stays, once.
TEST_F(ControllerRefusalCauses, CarvingTellsOfANeckNarrowerThanTheTip)
{
    // Two 10 mm squares joined by a neck 1 mm wide.
    Mesh *dumbbell = addOutline({{0, 0},
                                 {10, 0},
                                 {10, 4.5f},
                                 {14, 4.5f},
                                 {14, 0},
                                 {24, 0},
                                 {24, 10},
                                 {14, 10},
                                 {14, 5.5f},
                                 {10, 5.5f},
                                 {10, 10},
                                 {0, 10}});
    QStringList told;
    controller->warn = [&told](const QString &, const QString &text) { told << text; };
    // The neck runs from y 4.5 to 5.5. Tips of 0 and 0.8 fit into it; 1.4 does not, yet fits the
    // 10 mm squares, so the job still answers 0 and only warns.
    for (const double tip : {0.0, 0.8, 1.4}) {
        SCOPED_TRACE("tip " + std::to_string(tip));
        // Emptied for each tip, so that the count of 1 below covers this run alone.
        told.clear();
        VToolPath record;
        record.setPathName(QStringLiteral("carve"));
        record.setSelectedMeshes({dumbbell->id});
        PathDepth depth;
        depth.setEndDepth(2.0);
        record.setDepth(depth);
        std::unique_ptr<Tool> bit = toolOfType(2);
        bit->setTipDiameter(tip);
        record.addTool(bit.release());
        ASSERT_EQ(calculateOnJob(record), 0);
        if (tip < 1.0) {
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
        } else {
            // An assertion rather than an expectation, because `front` must not be called on an
            // empty list.
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.front().contains(QLatin1String("narrower than the V-bit's flat tip")))
                << told.front().toStdString();
        }
    }
}

} // namespace
} // namespace controllertest
