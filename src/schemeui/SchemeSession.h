#pragma once

#include "SchemeStrategy.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CutterPathDesignArea;
class ProjectManager;
class SchemeStepWidget;
struct SchemeRunResult;

// The guided workflow of the open project on the work area: the strategy's
// scheme steps and, on request, the records its scheme lists make. One per
// work area, a child of it, replaced by each new project.
class SchemeSession : public QObject, public ISchemeContext
{
    Q_OBJECT

public:
    // Starts a new project of `kind` on the area: the kind and its stock
    // defaults are written by the area, then the kind's strategy sets the
    // area up and imports the files.
    static SchemeSession *startProject(ProjectManager &project, CutterPathDesignArea *area,
                                       SchemeType kind, const QList<QString> &modelFiles);
    // A guided project opened from a file that is still on its steps: its kind's steps
    // come back with the items its scheme lists hold, and the set-up page shows. Null (and
    // nothing changes) for a project past its steps or of a kind without steps.
    static SchemeSession *restoreProject(ProjectManager &project, CutterPathDesignArea *area);
    // The session of the area, or null.
    static SchemeSession *of(const CutterPathDesignArea *area);

    // The steps the strategy asked for, in order. Steps that start with all
    // objects receive them once the import has placed the models.
    const std::vector<SchemeStepConfig> &steps() const { return m_steps; }
    // The step pages on the side panel, in step order (steps with items only).
    QList<SchemeStepWidget *> stepPages() const;
    // Pages handed over whole (the rotary relief page); owned by the session.
    QList<QWidget *> pages() const;

    // The records the project's scheme lists make now, owned by the caller;
    // `origins` gets the scheme entry of each. Empty when there is nothing to
    // build or a record could not be made (`error` then says why).
    QList<Paths *> buildPaths(QList<PathOrigin> *origins = nullptr, QString *error = nullptr);

    // The kind the project was started or opened as.
    SchemeType kind() const { return m_kind; }
    // Whether some model or layer of the project names a mesh of the scene (a group counts
    // only with something in it).
    bool workspaceHoldsModel() const;
    // The size of the project's models and how deep below the stock top they reach
    // (-99999 when that cannot be told), as the strategies' depths need them; the models
    // become the selection. Run by the set-up page's Next.
    void recordModelInfo();
    // The steps of a kind that knows them only once its models are placed (3D milling: the
    // hole steps come with holes), on the first Next from the set-up page; no change after.
    void addStepsAfterSetUp();
    // The scheme run: the kind's strategy makes the records of the project's scheme lists
    // and the work area generates them; all generated, they are the face's operations and
    // the operations list shows. A failure is told, brings the step and item that made the
    // failing record forward and leaves the face as it was. The items' jobs run one after
    // another while the window takes events; done, if given, is told at the run's end whether
    // it succeeded (not when the session went meanwhile).
    void generateOperations(std::function<void(bool generated)> done = {});
    // Back from the operations list: the project is of the session's kind on its steps
    // again and the step it was left on shows, its items untouched.
    void returnToSteps();
    // The step page and item a record of that origin came from becomes the shown one.
    void showFailedItem(const PathOrigin &origin);

    // ISchemeContext
    void editCoordinate(bool showTop, bool fourAxis, int originCode) override;
    void importModelFiles(const QStringList &files) override;
    void chooseAllObjects(std::vector<std::string> &ids, int &count) override;
    QWidget *addSchemeStep(const SchemeStepConfig &config) override;
    void addSchemePage(QWidget *page, bool connect) override;
    void enterCustomMode(bool fourAxis) override;
    void collectObjectIds(std::vector<std::string> &ids, int &count) override;
    // A board's workflow gives back what it hid before a run, and shows its page anew after
    // a failed one.
    void leavePcbWorkflowPage() override;
    void reenterPcbWorkflowPage() override;

signals:
    // The steps changed (added, or their preset objects arrived).
    void stepsChanged();
    // An item of a step asks for its objects. The work area's choosing slot
    // (sltStartChooseObj) receives it when it has one.
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget, int emChooseType);

private:
    // project: the open project, which outlives the session.
    SchemeSession(ProjectManager &project, CutterPathDesignArea *area);
    void onModelsImported();
    // What the run's end leaves to the session: the failed item brought forward unless made
    // toolpaths were kept. Whether the run succeeded.
    bool schemeRunEnded(SchemeStrategy &strategy, const QList<PathOrigin> &origins,
                        const SchemeRunResult &result);
    void relayStartChooseObj(const std::vector<std::string> &ids, QWidget *widget, int type);
    // Calls the work area's slot of that signature where the page has one.
    template<typename... Args>
    void invokeOnArea(const char *signature, const char *name, Args... args);
    // Ids of every object of the project's models and layers, without repeats.
    std::vector<std::string> projectObjectIds() const;

    ProjectManager &m_project;
    QPointer<CutterPathDesignArea> m_area;
    // The kind the project was started as: it becomes a custom one once generated.
    SchemeType m_kind = SchemeNone;
    std::vector<SchemeStepConfig> m_steps;
    // The page of each step, null for steps without items.
    std::vector<QPointer<SchemeStepWidget>> m_stepPages;
    QList<QPointer<QWidget>> m_pages;
    bool m_presetPending = false;
};
