// The answers of the operation jobs and the message the user reads for each.
#include "OperationAnswers.h"

#include "internal/Log.h"

#include <cam/PassRules.h>
#include <cam/Relief3DGenerator.h>
#include <cam/RotaryReliefGenerator.h>
#include <cam/TangentialCutGenerator.h>
#include <cam/ThreadPathRequest.h>
#include <preview/ToolpathBuilder.h>
#include <project/PathType.h>
#include <slicer/AreaSlicer.h>
#include <project/Paths.h>

#include <QCoreApplication>

#include <initializer_list>
#include <utility>

namespace {

// The messages are the work area page's texts (its translation context).
constexpr const char *kContext = "CutterPathDesignArea";

// QT_TRANSLATE_NOOP only marks the literal for the translation tools and leaves the source text
// here; jobResultMessage translates it when a message is asked for, so the language in use at that
// moment counts. The text is also the lookup key: once its wording changes, existing translations
// no longer match and the source text is shown. The macro takes the context as a literal, which
// has to stay equal to kContext.
constexpr const char *kRamping = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The ramping parameters are not set correctly and the tool path "
                            "cannot be generated. Please modify them and then calculate again!");
// In this unnamed namespace the bare name means the text. Inside the member functions of
// OperationAnswers it would mean the enumerator kNoTool, a code, because class scope is searched
// first.
constexpr const char *kNoTool = QT_TRANSLATE_NOOP("CutterPathDesignArea", "no tool selected");
constexpr const char *kWrongTool =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Incorrect tool type!");
constexpr const char *kBadAngle = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The tool's angle cannot cut a chamfer. Please choose a tool whose "
                            "angle lies between 0 and 180 degrees.");
constexpr const char *kNo2DMeshes =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "No valid 2D meshes are selected");
constexpr const char *kNo2DHoles =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "No valid 2D holes are selected");
// Open outlines have two texts. This one serves the 2D and 3D contour and pocket tables;
// kNotClosedArea serves the laser vector table and both reliefs. They name different tool paths,
// so pick by the operation and not by the code, which is often -2 for both.
constexpr const char *kNotClosedContour =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "There is a non-closed graphic in the selected "
                                              "graphic, and the vector contour tool path cannot "
                                              "be generated!");
constexpr const char *kNo3DSurfaces =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "No 3D surfaces has been selected!");
constexpr const char *kToolOverDrill =
    QT_TRANSLATE_NOOP("CutterPathDesignArea",
                      "The selected screwdriver diameter is large than the pre-drill diameter.");
constexpr const char *kDrillOverThread = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The thread diameter is less than the pre-drill diameter.");
constexpr const char *kDepthReversed = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The selected surface is wrong, start depth large than end depth.");
constexpr const char *kOffsetInvalid = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The offset setting is incorrect.Please adjust and try again.");
constexpr const char *kLayerCount =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "A thread cut in layers needs at least one layer.");
constexpr const char *kShapesIntersectCutting = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "the shapes intersect and cannot generate a cutting path!");
// Both laser tables use this for -6, so it has to fit images as well as vectors.
constexpr const char *kNoLaserPath =
    QT_TRANSLATE_NOOP("CutterPathDesignArea",
                      "No laser path can be made from the selected objects with these settings.");
// Answers -6 where the job works from a contour made beforehand, as in contour3D and chamfer3D.
// Jobs such as drill3D and pocket3D answer the same code with kNo3DSurfaces.
constexpr const char *kNoContour = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "no contour be selected. please generate contour at first.");
constexpr const char *kContourIntersect = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "the shapes intersect and cannot generate contour path!");
// Several codes end in this general text, among them an invalid thread request and a missing
// height map generator. The user can't tell them apart, so log or inspect the code itself to find
// the cause.
constexpr const char *kFailed = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "The tool path calculation failed. Please check the parameters and try again.");
constexpr const char *kStopped =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The tool path calculation was stopped.");

constexpr const char *kNotClosedArea =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "There is a non-closed graphic in the selected "
                                              "graphic, and the area clearing tool path cannot "
                                              "be generated!");
// Serves a further tool that found nothing left to cut as well as the tools refused by the rotary
// and 3D reliefs, so the wording must hold for a pocket and for a relief.
constexpr const char *kToolCombination = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "Tool path calculation failed. Please adjust the tool combination "
                            "and recalculate.");
constexpr const char *kValuesInvalid = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The depth, step or tool values cannot make a tool path. Please "
                            "modify them and then calculate again!");
// Shared by several codes of pocket3D and by relief3D, which is why it speaks of models and
// settings and not of a pocket.
constexpr const char *kNothingToPocket = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "No part of the selected models can be machined with these settings.");

// The names ending in Text are the messages; the same names without it are codes of
// OperationAnswers, here -40. A table row holds both, the code first.
constexpr const char *kNoObjectChosenText = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "No objects are chosen for this operation, or the chosen ones were "
                            "deleted. Choose the objects to machine, then calculate again.");
constexpr const char *kNoClosedOutlineText = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "None of the chosen objects is a closed outline: this operation "
                            "machines inside closed 2D outlines.");
constexpr const char *kNoVBitText = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "No V-bit is among the tools: choose a V-bit to carve with.");
constexpr const char *kNothingToCut2D =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The chosen shapes leave nothing to cut with this "
                                              "tool and these settings.");
constexpr const char *kNoKnifeOutline = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "None of the chosen objects is a 2D outline the knife can follow.");

using Table = std::initializer_list<std::pair<std::int32_t, const char *>>;
using RequestValue = preview::ToolpathBuilder::RequestValue;

// Turns a refused value into a code below the base: an enumerator numbered 3 gives -60 - 3 = -63.
// The codes from -60 down therefore belong to these refusals, and another answer placed there
// could be read as one. The constant order of RequestValue matters only through this sum, as the
// table below builds its keys with the same function.
constexpr std::int32_t refusalOf(RequestValue value)
{
    return OperationAnswers::kValueRefusedBase - static_cast<std::int32_t>(value);
}

// The answers every 2D milling job may give besides its own: what was chosen, and the value
// of a request the passes refuse, named.
const Table &sharedMessages()
{
    // Built once, on the first call. A new RequestValue needs a row here, or its refusal reaches
    // the user as an empty message. Rows are searched from the top and the first match wins, so a
    // duplicate code further down would not be seen.
    static const Table shared = {
        {OperationAnswers::kNoObjectChosen, kNoObjectChosenText},
        {OperationAnswers::kNoClosedOutline, kNoClosedOutlineText},
        {OperationAnswers::kNoVBit, kNoVBitText},
        {OperationAnswers::kFurtherToolIdle, kToolCombination},
        {OperationAnswers::kTipWiderThanShapes,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The chosen outlines are all narrower than the V-bit's flat tip: the "
                           "tip cannot go down anywhere without cutting into their walls. "
                           "Choose a bit with a smaller tip.")},
        {refusalOf(RequestValue::Depths),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The depths are out of range: the end depth must not lie above the "
                           "start depth. Please correct them and calculate again.")},
        {refusalOf(RequestValue::StepDown),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The tool's step down is out of range: it must be above 0, and not so "
                           "small that the depth takes too many passes. Please correct it and "
                           "calculate again.")},
        {refusalOf(RequestValue::FinishStep),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The finishing step down is out of range: it must not be negative. "
                           "Please correct it and calculate again.")},
        {refusalOf(RequestValue::ToolDiameter),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The tool diameter is out of range: it must be above 0. Please correct "
                           "the tool and calculate again.")},
        {refusalOf(RequestValue::ToolShape),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The tool's angle or tip diameter is out of range. Please correct the "
                           "tool and calculate again.")},
        {refusalOf(RequestValue::Offset),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The offset is out of range. Please correct it and calculate again.")},
        {refusalOf(RequestValue::StepOver),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The stepover is out of range: it must be above 0 and at most 100% "
                           "of the tool diameter, or strips are left uncut between the passes. "
                           "Please correct it and calculate again.")},
        {refusalOf(RequestValue::StartPosition),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The start position is out of range. Please correct it and calculate "
                           "again.")},
        {refusalOf(RequestValue::Ramp),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The ramp is out of range: its angle must lie between 0 and 90 degrees "
                           "and its height must not be negative. Please correct it and calculate "
                           "again.")},
        {refusalOf(RequestValue::Retract),
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The retract height is out of range: it must lift the drill out of the "
                           "hole. Please correct it and calculate again.")},
        {refusalOf(RequestValue::Other), kValuesInvalid},
    };
    // The reference stays valid after the return because the table is static, as is the array
    // behind it.
    return shared;
}

// Every answer a builder of the type gives besides 0; the generator's own failures and a stop
// come with each.
Table messagesOf(int pathType)
{
    // The tables in this function are static because a Table is an initializer_list, which refers
    // to its array without owning it. Returning one copies just that reference; with a plain local
    // table the caller would read an array that is already gone. The bare numbers have no fixed
    // meaning across operations: -1 is intersecting shapes here but an unusable picture in
    // laserImage.
    static const Table pocket2D = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "The shapes intersect and cannot generate contour path!")},
        {-2, kNotClosedContour},
        {-3, kRamping},
        {-5, kNoTool},
        {-6, kNothingToCut2D},
        {-7, kFailed},
        {-8, kStopped},
    };
    // Has no rows for -1 to -4, so such a code finds no text here and the search goes on in the
    // shared messages.
    static const Table drill2D = {
        {-5, kNoTool},
        {-6, kNo2DHoles},
        {-7, kFailed},
        {-8, kStopped},
    };
    // Separates two cases: -6 when there are no surfaces to work on, and kNoHoleChosen when faces
    // were chosen but none is the wall of a hole. The second tells the user what to choose
    // instead.
    static const Table drill3D = {
        {-5, kNoTool},
        {-6, kNo3DSurfaces},
        {toolpath::kNoHoleChosen,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "None of the chosen faces is the wall of a hole: fillets and other "
                           "faces are not drilled. Choose the walls of the holes to drill.")},
        {-7, kFailed},
        {-8, kStopped},
    };
    // A wrong kind of tool (-4) and a tool whose angle cannot cut a chamfer have separate rows,
    // since the user has to change the tool in the first case and may only need to correct its
    // angle in the second.
    static const Table chamfer2D = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "the shapes intersect and cannot generate Chamfer2D path!")},
        {-2, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "There is a non-closed graphic in the selected graphic, and the "
                               "vector Chamfer2D tool path cannot be generated!")},
        {-4, kWrongTool},
        {-5, kNoTool},
        {-6, kNo2DMeshes},
        {-7, kFailed},
        {-8, kStopped},
        {OperationAnswers::kToolAngleInvalid, kBadAngle},
    };
    // Has the same codes as chamfer2D, but the texts name the 3D path and -6 asks for a contour to
    // be generated first instead of for 2D meshes. A code added to one table probably belongs in
    // the other too.
    static const Table chamfer3D = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "the shapes intersect and cannot generate Chamfer3D path!")},
        {-2, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "There is a non-closed graphic in the selected graphic, and the "
                               "vector Chamfer3D tool path cannot be generated!")},
        {-4, kWrongTool},
        {-5, kNoTool},
        {-6, kNoContour},
        {-7, kFailed},
        {-8, kStopped},
        {OperationAnswers::kToolAngleInvalid, kBadAngle},
    };
    // The thread generator reports failure and stop with named codes, so this table has no rows
    // for a bare -7 or -8. The checks on sizes each have a row: tool against pre-drill, pre-drill
    // against thread, and hole against tool.
    static const Table thread2D = {
        {-5, kNoTool},
        {-6, kNo2DHoles},
        {toolpath::kThreadToolOverDrill, kToolOverDrill},
        {toolpath::kThreadDrillOverThread, kDrillOverThread},
        {toolpath::kThreadHoleUnderTool,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The selected circle radius is less than the tool size.")},
        {toolpath::kThreadDepthReversed, kDepthReversed},
        {toolpath::kThreadOffsetInvalid, kOffsetInvalid},
        {toolpath::kThreadInvalidRequest, kFailed},
        {toolpath::kThreadGenerationFailed, kFailed},
        {toolpath::kThreadGenerationStopped, kStopped},
        {OperationAnswers::kLayerCountInvalid, kLayerCount},
    };
    // Differs from vCarve by one row: there is no -3 here, so a ramping answer has no text of this
    // operation's own.
    static const Table vTool = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "No closed 2D outline is selected, or no V-bit is among the "
                               "tools: nothing can be carved.")},
        {-5, kNoTool},
        {-6, kNothingToCut2D},
        {-7, kFailed},
        {-8, kStopped},
    };
    // The text for -1 covers two causes at once, a missing outline and a missing V-bit. The shared
    // codes kNoClosedOutline and kNoVBit name them separately.
    static const Table vCarve = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "No closed 2D outline is selected, or no V-bit is among the "
                               "tools: nothing can be carved.")},
        {-3, kRamping},
        {-5, kNoTool},
        {-6, kNothingToCut2D},
        {-7, kFailed},
        {-8, kStopped},
    };
    // Holds the same codes as pocket2D; just the text for -1 differs, and by its capital letter
    // alone. The two are separate translation keys.
    static const Table contour2D = {
        {-1, kContourIntersect}, {-2, kNotClosedContour}, {-3, kRamping}, {-5, kNoTool},
        {-6, kNothingToCut2D},   {-7, kFailed},           {-8, kStopped},
    };
    // Mirrors thread2D with texts about surfaces in place of circles, and adds two rows that only
    // make sense for 3D: no solids, and faces that are not cylindrical.
    static const Table thread3D = {
        {-5, kNoTool},
        {-6, QT_TRANSLATE_NOOP("CutterPathDesignArea", "no valid 3D surfaces are selected")},
        {toolpath::kThreadToolOverDrill, kToolOverDrill},
        {toolpath::kThreadDrillOverThread, kDrillOverThread},
        {toolpath::kThreadHoleUnderTool,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The selected surface radius is less than the tool size.")},
        {toolpath::kThreadNoSolids, kNo3DSurfaces},
        {toolpath::kThreadDepthReversed, kDepthReversed},
        {toolpath::kThreadFacesNotCylindrical,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The selected surface is wrong, please select cylindrical sidewall")},
        {toolpath::kThreadOffsetInvalid, kOffsetInvalid},
        {toolpath::kThreadInvalidRequest, kFailed},
        {toolpath::kThreadGenerationFailed, kFailed},
        {toolpath::kThreadGenerationStopped, kStopped},
        {OperationAnswers::kLayerCountInvalid, kLayerCount},
    };
    // There is no row for -5, a missing tool, in either laser table.
    static const Table laserImage = {
        {-1, QT_TRANSLATE_NOOP("CutterPathDesignArea",
                               "A selected image cannot be engraved: it has no picture, or none "
                               "at this line interval.")},
        {-6, kNoLaserPath},
        {-7, kFailed},
        {-8, kStopped},
    };
    // Uses the area clearing text for -2, unlike contour2D, which answers the same code with the
    // contour text.
    static const Table laserVector = {
        {-1, kShapesIntersectCutting},
        {-2, kNotClosedArea},
        {-6, kNoLaserPath},
        {-7, kFailed},
        {-8, kStopped},
    };
    // Besides the common codes it has kStartBelowEnd, the answer for depths in the wrong order.
    // Its text is written for this operation, while the 2D jobs get the depth refusal of the
    // shared messages.
    static const Table contour3D = {
        {-1, kContourIntersect},
        {-2, kNotClosedContour},
        {-3, kRamping},
        {-5, kNoTool},
        {-6, kNoContour},
        {-7, kFailed},
        {-8, kStopped},
        {OperationAnswers::kStartBelowEnd,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "Invalid selection: Start depth must be less than end depth.")},
    };
    // Mixes the slicer's named codes with bare numbers, so a change to an AreaSlicer value must
    // not land on -3, -5 or -6: the row nearer the top would then hide the other. Three slicer
    // codes share kNothingToPocket because the user's remedy is the same, a change of settings or
    // models.
    static const Table pocket3D = {
        {AreaSlicer::kNothingToMachine, kContourIntersect},
        {AreaSlicer::kOpenSection, kNotClosedContour},
        {-3, kRamping},
        {-5, kNoTool},
        {-6, kNo3DSurfaces},
        {AreaSlicer::kNoSection, kNothingToPocket},
        {AreaSlicer::kNoPasses, kNothingToPocket},
        {AreaSlicer::kRegionAboveStart,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The selected surface lies above the start depth and cannot be "
                           "machined.")},
        {AreaSlicer::kEveryRegionSkipped, kNothingToPocket},
        {AreaSlicer::kNoHeightMapGenerator, kFailed},
        {AreaSlicer::kPocketFailed, kFailed},
        {AreaSlicer::kPocketStopped, kStopped},
        {OperationAnswers::kPocket3DRequestInvalid, kValuesInvalid},
    };
    // The knife job has its own text for nothing to cut, as it follows 2D outlines. Failure and
    // stop come as the generator's named codes.
    static const Table tangentialCut = {
        {-5, kNoTool},
        {toolpath::kTangentialNothingToCut, kNoKnifeOutline},
        {toolpath::kTangentialCutFailed, kFailed},
        {toolpath::kTangentialCutStopped, kStopped},
    };
    // Refused request values have a code of their own here, -24, with the same text as pocket3D's
    // -23. The refused tool has a named code too and leads to the text on tool combinations.
    static const Table rotationRelief = {
        {-1, kShapesIntersectCutting},
        {-2, kNotClosedArea},
        {-3, kRamping},
        {toolpath::kRotaryToolRefused, kToolCombination},
        {-6, kNo3DSurfaces},
        {-7, kFailed},
        {-8, kStopped},
        {OperationAnswers::kRotaryReliefRequestInvalid, kValuesInvalid},
    };
    // Nothing generated (-6) and kReliefNothingMade give the same text. The two rest machining
    // rows are kept apart from it because they mean different things: in one the earlier toolpaths
    // left nothing for this tool, in the other what they left could not be worked out.
    static const Table relief3D = {
        {-1, kShapesIntersectCutting},
        {-2, kNotClosedArea},
        {-3, kRamping},
        {cam::kReliefToolRefused, kToolCombination},
        {OperationAnswers::kNothingGenerated, kNothingToPocket},
        {toolpath::kGenerationFailed, kFailed},
        {toolpath::kGenerationStopped, kStopped},
        {cam::kReliefNothingMade, kNothingToPocket},
        {cam::kReliefRestNothingLeft,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The source toolpaths leave no material this tool can remove, so no "
                           "rest machining tool path was made.")},
        {cam::kReliefRestFailed,
         QT_TRANSLATE_NOOP("CutterPathDesignArea",
                           "The material left by the rest machining's toolpaths could not be "
                           "simulated, so no rest machining tool path was made.")},
    };
    // A new operation needs both a table above and a case here. Without the case it falls to the
    // default and gets an empty table, so that the shared messages are all it can report: -41
    // would still have a text, its own codes would not.
    switch (pathType) {
    case PathType::kTangentialCut:
        return tangentialCut;
    case PathType::kRotationRelief:
        return rotationRelief;
    case PathType::kRelief3D:
        return relief3D;
    case PathType::kPocket3D:
        return pocket3D;
    case PathType::kPocket2D:
        return pocket2D;
    case PathType::kLaserImage:
        return laserImage;
    case PathType::kLaserVector:
        return laserVector;
    case PathType::kContour3D:
        return contour3D;
    case PathType::kContour2D:
        return contour2D;
    case PathType::kDrill2D:
        return drill2D;
    case PathType::kDrill3D:
        return drill3D;
    case PathType::kVTool:
        return vTool;
    case PathType::kVCarve:
        return vCarve;
    case PathType::kThread3D:
        return thread3D;
    case PathType::kThread2D:
        return thread2D;
    case PathType::kChamfer2D:
        return chamfer2D;
    case PathType::kChamfer3D:
        return chamfer3D;
    default:
        return {};
    }
}

} // namespace

// Searches the operation's own table first and the shared one after it, and translates the first
// text whose code matches. The order lets an operation word a code in its own way even if the
// shared table holds it too.
QString OperationAnswers::jobResultMessage(int pathType, std::int32_t code)
{
    // The Table returned here is a temporary, but the range-for keeps it alive until the loop
    // ends, and its array is static.
    for (const auto &[answer, text] : messagesOf(pathType))
        if (answer == code)
            return QCoreApplication::translate(kContext, text);
    // Only the jobs that check for them give these; any other job gives none of them.
    for (const auto &[answer, text] : sharedMessages())
        if (answer == code)
            return QCoreApplication::translate(kContext, text);
    // An empty text means there is nothing to report under this code, not that the job succeeded:
    // an unlisted failure code ends here as well as 0.
    return {};
}

// Names the reason for a refusal that has already happened. It has no answer for acceptable
// requests, so it must not be used as a check: even an empty list or a list of good requests gives
// the code for Other. carveToolRefusal and stepOverRefusal, by contrast, return 0 when they find
// nothing.
std::int32_t OperationAnswers::valueRefusal(const std::vector<toolpath::PathGenParams> &requests)
{
    for (const toolpath::PathGenParams &request : requests) {
        // The builder itself says which value it can't use, so the message follows the builder's
        // own rules and no second copy of them is kept here.
        const RequestValue value = preview::ToolpathBuilder::unusableValue(request);
        if (value != RequestValue::None)
            return refusalOf(value);
    }
    // Reached when the builder names no value in any request; the user then reads the general
    // kValuesInvalid text.
    return refusalOf(RequestValue::Other);
}

// Goes through the requests in order and reports the first one at fault, so with several bad tools
// the user corrects them one after another. An empty list gives 0; a missing tool has to be caught
// elsewhere.
std::int32_t
OperationAnswers::carveToolRefusal(const std::vector<toolpath::PathGenParams> &requests)
{
    for (const toolpath::PathGenParams &p : requests) {
        // Comes before the tip check, which compares with this radius. Written as a negated
        // comparison so that NaN is refused too, as every comparison with NaN is false;
        // "toolRadius <= 0" would let it through.
        if (!(p.toolRadius > 0.0f))
            return refusalOf(RequestValue::ToolDiameter);
        // With a radius of 3, an angle of 60 and a tip radius of 0.5 the bit passes. An angle of
        // 180 is refused, a tip radius of 3 is just allowed and 3.2 is refused. A V-bit's stepover
        // is not looked at here, since the stepover test belongs to the other branch.
        if (p.toolType == toolpath::kVBitToolType) {
            // No cone without an angle strictly between 0 and 180 degrees; a tip is no wider
            // than the bit.
            if (!(p.toolAngle > 0.0f && p.toolAngle < 180.0f) ||
                !(p.tipRadius >= 0.0f && p.tipRadius <= p.toolRadius))
                return refusalOf(RequestValue::ToolShape);
        } else if (!cam::stepOverWithinTool(p.stepOver)) {
            // The clearing tool's rings step by its diameter's percent.
            return refusalOf(RequestValue::StepOver);
        }
    }
    return 0;
}

// Tests the stepover alone, for V-bits as for other tools, and leaves radius and shape to other
// checks. The rule itself is in cam::stepOverPastPassTool, which gets the whole request and not
// just the percentage.
std::int32_t
OperationAnswers::stepOverRefusal(const std::vector<toolpath::PathGenParams> &requests)
{
    for (const toolpath::PathGenParams &p : requests)
        if (cam::stepOverPastPassTool(p))
            return refusalOf(RequestValue::StepOver);
    // No request was refused, which is also the answer for an empty list.
    return 0;
}
