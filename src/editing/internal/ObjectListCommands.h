#pragma once

// The object list's changes of the project as undoable steps of the work area's history:
// showing or hiding, renaming, adding a layer and reordering the layers. Each step holds the
// project it changes, which outlives the history.

#include <render/scene/commands/Command.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Graphics;
class ProjectManager;

namespace editing {

// The record of that id: a 3D model of the project, or a layer of the current design item.
Graphics *findGraphics(ProjectManager &project, int id, bool model);

// Runs after every redo and undo, so the list shows the project again.
using RefreshFn = std::function<void()>;

class ShowGraphicsCommand : public Command
{
public:
    ShowGraphicsCommand(ProjectManager &project, int id, bool model, bool shown, RefreshFn refresh);
    void redo() override;
    void undo() override;
    // Shows or hides the record's meshes as the record says.
    static void applyShown(const Graphics &record);

private:
    void set(bool shown);
    ProjectManager *m_project;
    int m_id;
    bool m_model;
    bool m_shown;
    RefreshFn m_refresh;
};

class RenameGraphicsCommand : public Command
{
public:
    RenameGraphicsCommand(ProjectManager &project, int id, bool model, QString oldName,
                          QString newName, RefreshFn refresh);
    void redo() override;
    void undo() override;

private:
    ProjectManager *m_project;
    int m_id;
    bool m_model;
    QString m_old, m_new;
    RefreshFn m_refresh;
};

// A new empty layer at the row of the current design item (-1: at the end).
class AddLayerCommand : public Command
{
public:
    AddLayerCommand(ProjectManager &project, int row, RefreshFn refresh);
    ~AddLayerCommand() override;
    void redo() override;
    void undo() override;
    int layerId() const { return m_id; }

private:
    ProjectManager *m_project;
    int m_row;
    int m_id = -1;
    QString m_name;
    // Held while undone; the design item owns it while it is in its list.
    std::unique_ptr<Graphics> m_undone;
    Graphics *m_live = nullptr;
    RefreshFn m_refresh;
};

// The current design item's layers in the order of these ids (the others after them).
class LayerOrderCommand : public Command
{
public:
    LayerOrderCommand(ProjectManager &project, QList<int> before, QList<int> after,
                      RefreshFn refresh);
    void redo() override;
    void undo() override;
    static void applyOrder(ProjectManager &project, const QList<int> &ids);

private:
    ProjectManager *m_project;
    QList<int> m_before, m_after;
    RefreshFn m_refresh;
};

} // namespace editing
