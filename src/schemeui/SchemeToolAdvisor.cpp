/*
 * Holds the one shared advisor that scheme items ask for tools, and gives the default answers of
 * its virtual methods. instance() hands out the object kept in installed(), and install() swaps
 * it. The recommendation methods pass their request on to the rule functions, except
 * recommendDrillTool, which answers by itself that it has nothing to offer. Failures reach the
 * user through message boxes. progressStep and progressDone share a single dialog, which the first
 * step creates and progressDone removes.
 */
#include "SchemeToolAdvisor.h"

#include <geometry/features/FaceChoice.h>
#include <toolrec/LibraryToolQueries.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrec/RecommendationReport.h>
#include <toolrec/ReliefFinishingToolStrategy.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <widgets/MyMessageBox.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>

namespace {

// Returns a reference to the shared pointer itself, not to the advisor, so that install() can
// replace what it holds. The default advisor is made on first use.
std::shared_ptr<SchemeToolAdvisor> &installed()
{
    static std::shared_ptr<SchemeToolAdvisor> advisor = std::make_shared<SchemeToolAdvisor>();
    return advisor;
}

} // namespace

SchemeToolAdvisor::~SchemeToolAdvisor() = default;

// The reference stays good only while the advisor stays alive. After install() the old object
// lives on only through the pointer that install() returned or another owner's copy, so fetch the
// instance again rather than storing it.
SchemeToolAdvisor &SchemeToolAdvisor::instance()
{
    return *installed();
}

std::shared_ptr<SchemeToolAdvisor>
SchemeToolAdvisor::install(std::shared_ptr<SchemeToolAdvisor> advisor)
{
    // Copied before the slot is overwritten, so the old advisor survives the swap and a caller can
    // put it back later by installing it again.
    std::shared_ptr<SchemeToolAdvisor> previous = installed();
    installed() = advisor ? std::move(advisor) : std::make_shared<SchemeToolAdvisor>();
    return previous;
}

ToolAdvice SchemeToolAdvisor::recommendDrillTool(const DrillToolQuery &)
{
    ToolAdvice advice;
    // Neither 0 (success) nor 1 (no suitable tool), and the entries stay empty, so a caller that
    // tests for success gets no tool from the default.
    advice.status = 2;
    return advice;
}

void SchemeToolAdvisor::reportRecommendation(QWidget *parent, const ToolAdvice &advice,
                                             int notifyMode)
{
    // Success needs no message, and modes 2 and 3 are silent. Mode 0 with status 1 goes on to the
    // box.
    if (notifyMode == 2 || notifyMode == 3 || advice.status == 0)
        return;
    // The text is the first one found: the reason, then the first of the reasons, then a general
    // sentence. With an empty reason and the reasons "a" and "b" the box shows "a".
    QString text = advice.reason;
    if (text.isEmpty() && !advice.reasons.isEmpty())
        text = advice.reasons.first();
    if (text.isEmpty())
        text = QCoreApplication::translate("SchemeToolAdvisor", "Tool recommendation failed.");
    MyMessageBox::warning(parent,
                          QCoreApplication::translate("SchemeToolAdvisor", "Tool Recommendation"),
                          text.trimmed());
}

void SchemeToolAdvisor::warn(QWidget *parent, const QString &title, const QString &text)
{
    MyMessageBox::warning(parent, title, text);
}

namespace {

// One box at a time: a recommendation runs on the GUI thread and refuses to start twice.
QPointer<QProgressDialog> &recommendationProgress()
{
    // A QPointer turns null by itself when the dialog is destroyed, for example along with its
    // parent window, so the next progressStep makes a new box instead of using a dead one.
    static QPointer<QProgressDialog> box;
    return box;
}

} // namespace

void SchemeToolAdvisor::progressStep(QWidget *owner, int value)
{
    QPointer<QProgressDialog> &box = recommendationProgress();
    if (!box) {
        box = new QProgressDialog(owner ? owner->window() : nullptr);
        box->setWindowFlags(Qt::Window);
        box->setWindowModality(Qt::WindowModal);
        box->setModal(true);
        // Without the button the box offers no cancelling; the code here has no path that would
        // stop a running recommendation.
        box->setCancelButton(nullptr);
        box->setWindowTitle(QCoreApplication::translate("SchemeToolAdvisor", "Calculating..."));
        box->setLabelText(
            QCoreApplication::translate("SchemeToolAdvisor", "Calculation Processing..."));
        box->setRange(0, 100);
        box->setMinimumDuration(0);
        box->setMinimumWidth(420);
        // By default the dialog resets and hides on reaching its maximum. With both settings off a
        // step of value 100 leaves it on screen, and only progressDone closes it.
        box->setAutoClose(false);
        box->setAutoReset(false);
    }
    box->setValue(value);
    box->show();
    // The recommendation blocks the GUI thread, so the box is painted at once instead of waiting
    // for the event loop.
    box->repaint();
    // User input stays queued, but timers still fire here. Code started from a timer has to allow
    // for a recommendation that is already running.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SchemeToolAdvisor::progressDone(QWidget *)
{
    QPointer<QProgressDialog> &box = recommendationProgress();
    if (box) {
        box->setValue(100);
        box->close();
        // Deletion waits for the event loop, while the pointer is cleared right away so that the
        // next recommendation starts with a box of its own.
        box->deleteLater();
        box = nullptr;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

RecommendationResult
SchemeToolAdvisor::recommendPocket2DTools(const Recommendation2DRequest &request)
{
    return OperationToolChoice::recommendPocket2D(request);
}

RecommendationResult SchemeToolAdvisor::recommendPocket3DMainTool(RecommendationRequest &request)
{
    return OperationToolChoice::recommendPocket3D(request);
}

RecommendationResult SchemeToolAdvisor::recommendContour3DTool(RecommendationRequest &request)
{
    return OperationToolChoice::recommendContour3D(request);
}

RecommendationResult SchemeToolAdvisor::recommendChamfer2DTool(const ChamferToolRequest &request)
{
    return OperationToolChoice::recommendChamfer2D(request);
}

QList<Tool> SchemeToolAdvisor::libraryToolsOfType(int toolType)
{
    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    return ::libraryToolsOfType(toolType);
}

RecommendationResult
SchemeToolAdvisor::recommendContour2DTools(const Recommendation2DRequest &request)
{
    return OperationToolChoice::recommendContour2D(request);
}

RecommendationResult SchemeToolAdvisor::recommendThreadTool(const ThreadToolRequest &request)
{
    return ThreadToolChoice::recommendThreadTool(request);
}

RecommendationResult SchemeToolAdvisor::recommendPilotDrill(const ThreadToolRequest &request)
{
    return ThreadToolChoice::recommendPilotDrill(request);
}

RecommendationResult SchemeToolAdvisor::recommendMillingOpener(const Recommendation2DRequest &pocket,
                                                               const ThreadToolRequest &request)
{
    // Works in two stages: the 2D rules choose a tool as for a pocket, then that result is
    // narrowed by the thread request.
    return ThreadToolChoice::restrictMillingOpeningTool(
        OperationToolChoice::recommendThreadOpening2D(pocket), request);
}

RecommendationResult SchemeToolAdvisor::recommendForToolpath(const QString &name,
                                                            const QString &stage)
{
    return ToolRecommendationAPI::recommendForProject(name, stage, QString());
}

QList<RecommendedTool> SchemeToolAdvisor::reliefFinishingChoices()
{
    return ReliefFinishingToolStrategy().recommendFinishingTools();
}

void SchemeToolAdvisor::reportResult(QWidget *parent, const RecommendationResult &result,
                                     int notifyMode)
{
    showRecommendationFailure(parent, result, unsigned(notifyMode));
}

int SchemeToolAdvisor::countChosenFeatures(const FaceSelectionMap &faces)
{
    int count = 0;
    for (const auto &[mesh, ids] : faces) {
        // Entries without a mesh name are skipped, and ids count once per mesh when positive: 3,
        // 3, 0, -1 and 7 give 2. The same id on two meshes counts twice.
        if (!mesh.empty())
            count += static_cast<int>(features::distinctPositiveIds(ids).size());
    }
    return count;
}

RecommendationResult SchemeToolAdvisor::recommendHoleMillingTool(RecommendationRequest &request)
{
    return OperationToolChoice::recommendHoleMilling3D(request);
}

Tool emptyTool()
{
    Tool tool;
    tool.setId(QString());
    tool.setToolName(QString());
    return tool;
}

// Only the name decides; a tool with an id but no name counts as unnamed.
bool isNamedTool(const Tool &tool)
{
    return !tool.getToolName().isEmpty();
}
