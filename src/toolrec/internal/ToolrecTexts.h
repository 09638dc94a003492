/*
 * Holds the message texts as plain English source strings, marked for the translation tool but not
 * translated here. QT_TRANSLATE_NOOP leaves the literal as it is, so a text gets its language only
 * when it is looked up at run time under the same context. Messages for the user fall into two
 * general contexts, refusal reasons of rules have a third, and the input-check reasons carry no
 * mark. Texts with %1 are templates: look them up first and fill in the value afterwards, because
 * the table is keyed by the text with its placeholder.
 */
#pragma once

#include <QtGlobal>

// User messages of the recommendation, each in its translation context. Reason texts stay
// English and untranslated: they are details for the log and the expert.
namespace ToolrecText {

// Must be spelled exactly like the literal in the macros below. The extraction tool reads the
// macro arguments from the source and cannot follow a constant, so the name stands in both places
// and a change to one has to be made in the other.
inline constexpr char kApiContext[] = "ToolRecommendationAPI";
inline constexpr char kGeneralContext[] = "QObject";

// The text is its own lookup key, line break included. Changing a single character here orphans
// the existing translations, and users see the English until the tables are updated.
inline const char *const kNoneSatisfy = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "Tools are available, but none satisfy the recommendation rules for this toolpath.\nTry "
    "adjusting the stock blank size, model dimensions, or machining-related parameters, then "
    "run tool recommendation again.");
inline const char *const kNoToolsForChuck = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "No tools found for the current chuck diameter and workpiece material. \nPlease check "
    "project settings or add tools in the tool library.");
inline const char *const kRulesMissing =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "Recommendation rules file is missing or invalid.");
inline const char *const kParseFailed =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "Failed to parse tool recommendation result.");
inline const char *const kProjectIncomplete = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "Project information is incomplete. Please set chuck diameter and workpiece material first.");
inline const char *const kFailed =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "Tool recommendation failed.");
inline const char *const kMaterialNotSet = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "Workpiece material is not set. Please configure material in project settings first.");
inline const char *const kChuckNotSet = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "Chuck diameter is not set. Please configure chuck diameter in project settings first.");
inline const char *const kDepthInvalid = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "Machining depth is invalid. Please verify the selected objects or faces.");
inline const char *const kNoSelection = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI",
    "No valid machining objects selected. Please select objects for this toolpath first.");
inline const char *const kNoDutyMatch = QT_TRANSLATE_NOOP(
    "ToolRecommendationAPI", "No tools match the workpiece material type for this toolpath.");

inline const char *const kSomeRolesFailed =
    QT_TRANSLATE_NOOP("QObject", "Some tool roles failed to recommend a matching tool.");
// Starts with a line break so that it can be appended to another message; %1 takes the role names.
inline const char *const kMissingRoles = QT_TRANSLATE_NOOP("QObject", "\nMissing roles: %1");
// Same wording as kFailed but another context, hence a separate table entry: a translation of one
// does not serve the other.
inline const char *const kGeneralFailed = QT_TRANSLATE_NOOP("QObject", "Tool recommendation failed.");
inline const char *const kBoxTitle = QT_TRANSLATE_NOOP("QObject", "Tool Recommendation");

inline const char *const kNoHoleSelected = QT_TRANSLATE_NOOP(
    "QObject", "No hole object selected, automatic tool recommendation is not available! Please "
               "re-select the object or manually select a tool.");

// A rule the tools failed, named with the job's figures it compared with.
inline const char *const kRuleNotMet = QT_TRANSLATE_NOOP("ToolRecommendationAPI", "Rule not met: %1");
// The figure texts start in lower case because they are fragments for use inside a longer message.
// With 7.5 as the argument, kFigureDepth reads "cut depth 7.5 mm".
inline const char *const kFigureMinXY =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "smallest side of the selection %1 mm");
inline const char *const kFigureCorner =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "smallest inner corner %1 mm");
inline const char *const kFigureDepth = QT_TRANSLATE_NOOP("ToolRecommendationAPI", "cut depth %1 mm");
inline const char *const kFigureGap = QT_TRANSLATE_NOOP("ToolRecommendationAPI", "narrowest gap %1 mm");
inline const char *const kFigureMinScore =
    QT_TRANSLATE_NOOP("ToolRecommendationAPI", "minimum score %1");

inline const char *const kDetailSmallestHole =
    QT_TRANSLATE_NOOP("QObject", "Smallest selected hole: %1 mm");
inline const char *const kDetailDepth = QT_TRANSLATE_NOOP("QObject", "Machining depth: %1 mm");

// The refusal reasons of the shipped rule sets, so the tables carry them; a reason of other
// rules is shown as the rules wrote it.
inline constexpr char kRuleReasonContext[] = "ToolRuleReasons";
// An entry works only while it equals the reason in the rule set character for character, since
// that reason is the lookup key. When a shipped rule's reason is added or reworded, change it here
// as well; otherwise it appears in English.
inline const char *const kShippedRuleReasons[] = {
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Tool has no cutting diameter"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Tool type does not suit this operation"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Flute shorter than the cut depth"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Tool larger than the smallest inner corner"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Tool larger than the selected area"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Tool type does not cut 2D shapes"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Cleanup tool wider than the narrowest gap"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Chamfer needs a chamfer tool"),
    QT_TRANSLATE_NOOP("ToolRuleReasons", "Below the minimum score"),
};

// Reasons of the input checks.
inline constexpr char kReasonDepth[] = "machiningEndDepth must be derived from max vertical face height.";
// Unmarked on purpose: like the other kReason texts it stays English, so looking it up in a table
// would just return it unchanged.
inline constexpr char kReasonNoBox3D[] = "No valid selection bounding box for 3D tool recommendation.";
inline constexpr char kReasonNoBox2D[] = "No valid selection bounding box for 2D tool recommendation.";
inline constexpr char kReasonNoDuty[] = "No tools match the required workpiece material duty.";

// Pass the source text of a constant marked with the matching context, not a text whose %1 is
// already filled in.
QString api(const char *text);
QString general(const char *text);

} // namespace ToolrecText
