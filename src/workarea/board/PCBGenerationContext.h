#pragma once

// One generation run of a board: each operation is made on the machining coordinate of its
// board side, and at the end every operation belongs to the coordinate item of its side. The
// operations a previous run left on the items stay until the new ones are handed over, so a
// run that fails keeps them. GUI thread only.

#include <QHash>
#include <QList>
#include <QString>

class PcbSceneHost;
class Paths;
class ProjectManager;

class PcbGenerationContext
{
public:
    // project: the open project, which outlives the run.
    explicit PcbGenerationContext(ProjectManager &project) : m_project(&project) {}

    // The mapped layers put on their sides' coordinates and the shown one remembered; false,
    // with message, when that cannot be done.
    bool prepare(PcbSceneHost *controller, QString *message);
    // An operation of the run: its side (1 Top, 2 Bottom) and its process (layer type code:
    // 1 copper, 2 mask, 3 silkscreen, 4 drill, 6 outline).
    void registerOperation(const Paths *operation, int side, int layerType);
    // True, with side and process, for an operation of the run; 0 where unknown.
    bool classifyOperation(const Paths *operation, int &side, int &layerType) const;
    // Makes the operation's side coordinate the current one, before its toolpath is made.
    bool activateCoordinateForOperation(const Paths *operation, PcbSceneHost *controller,
                                        QString *message);
    // Hands each operation to its side's coordinate item, in place of what the item held, and
    // shows the coordinate the run started on when it got operations. Nothing changes on
    // failure.
    bool commitExecutionCoordinates(const QList<Paths *> &operations, PcbSceneHost *controller,
                                    QString *message);
    // A run that ends without a commit: the coordinate it started on is shown again.
    void finish(PcbSceneHost *controller);
    void reset();
    bool isActive() const { return m_active; }

private:
    ProjectManager *m_project;
    QHash<const Paths *, int> m_sideOf;
    QHash<const Paths *, int> m_layerTypeOf;
    int m_savedSideIndex = 0;
    bool m_active = false;
};
