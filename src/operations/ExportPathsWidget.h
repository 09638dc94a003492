#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QMap>

#include <QStringList>

#include <string>

class BorderDelegate;
class Paths;
class ProjectManager;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ToolNumberEditWidget;

// The dialog in which the user checks which generated toolpaths of the project go into one
// program, grouped by stock surface, reviews and sets the machine tool numbers of their tools,
// and then exports, previews or sends them. Export and Preview accept it; Send to Machine closes
// it and signals the checked toolpaths itself. Toolpaths that were not generated are listed but
// cannot be checked. A tool number belongs to a tool key and is written into every record of the
// project. Records belong to the project: the dialog names them by their ids and finds them in
// the project at each use, so one the project has freed is never handed out, even after the
// dialog closed. GUI thread only.
class ExportPathsWidget : public QDialog
{
    Q_OBJECT

public:
    // project: the open project whose toolpaths are exported, which outlives the dialog.
    explicit ExportPathsWidget(ProjectManager &project, QWidget *parent = nullptr);
    ~ExportPathsWidget() override;

    // Empties the checked toolpaths; the surfaces and the tree stay.
    void clearExportState();
    // Surface (0 top, 1 bottom, 2 front, 3 back) to its toolpaths in machining order.
    void setPathsBySurface(const QMap<int, QList<Paths *>> &paths);
    // The record of this id is no longer checked (its operation was deleted).
    void forgetRecord(const std::string &id);
    // Refills the tree; with selectReady and nothing checked yet, the ready toolpaths of the
    // first surface that has any start checked. An empty map leaves the tree alone.
    void rebuildPathTree(bool selectReady);
    void setPreviewMode(bool preview);
    bool isPreviewMode() const { return m_preview; }
    // The checked toolpaths the project still holds, in the tree's order.
    QList<Paths *> checkedPaths() const;
    QTreeWidget *pathTree() const { return m_tree; }
    QTableWidget *toolTable() const { return m_table; }
    // The checked toolpaths of the most recently made dialog; empty when there is none.
    static QList<Paths *> liveCheckedPaths();

    // The tool table: one row per tool of every checked toolpath.
    void refreshToolRows();
    // Gives the row's tool the number across the project, after asking where it would clash or
    // change several toolpaths; false when the row does not exist or the user declined.
    bool applyToolNumber(int row, int number);
    // Two rows of different tools show the same number.
    bool hasToolNumberConflict() const;
    void setHoveredRow(int row);
    void refreshRowStyle(int row);
    void layoutEditors();
    int hoveredRow() const { return m_hoveredRow; }
    ToolNumberEditWidget *toolEditorAt(int row) const;
    QStringList toolNumbers() const { return m_toolNumbers; }
    QStringList toolKeys() const { return m_toolKeys; }
    QMenu *toolNumberMenu() const { return m_toolNumMenu; }

signals:
    void sigSendToMachine(QList<Paths *> lstPathInfo);
    // Tool numbers, and with them toolpath names, changed.
    void sigUpdatePathListInfo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_btnTxtExport_clicked();
    void on_pushButton_cancel_clicked();
    void on_btnMainSendToMachine_clicked();
    void on_treeWidget_Paths_itemChanged(QTreeWidgetItem *item, int column);
    void on_treeWidget_Paths_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_chkSwitchArcFitting_stateChanged(int state);
    void on_treeWidget_Paths_itemClicked(QTreeWidgetItem *, int) {}
    void on_treeWidget_Paths_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *) {}

    void on_actionBatchAssign_triggered();
    void on_actionAutoAssign_triggered();
    void onShowToolNumMenu();
    void updateHeaderWidth();
    void onEditWidgetMouseEntered(int row);
    void onEditWidgetMouseLeft(int row);
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                           int previousColumn);
    void on_tableWidget_cellChanged(int, int) {}
    void on_tableWidget_cellEntered(int, int) {}
    void on_tableWidget_cellDoubleClicked(int, int) {}
    void on_tableWidget_cellPressed(int, int) {}

private:
    void retranslate();
    void applyMode();
    void setChildrenCheckState(QTreeWidgetItem *surface, Qt::CheckState state);
    void updateParentCheckState(QTreeWidgetItem *surface);
    void refreshCheckedPaths();
    void expandAndRefresh();
    void setupToolTable();
    void retranslateToolTable();
    void fillToolTable();
    void onRowValueChanged(int row, int value);
    // Applies the numbers, marks the project modified and rebuilds rows and tree.
    void applyAssignments(const QMap<QString, int> &numbers);
    // False when the user cancelled the export or send.
    bool checkToolNumbersBeforeLeaving();
    void resizeNeighbourSection(int column, int oldWidth, int newWidth);

    ProjectManager &m_project;
    QLabel *m_title = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_setToolNumber = nullptr;
    QAction *m_batchAssign = nullptr;
    QAction *m_autoAssign = nullptr;
    QMenu *m_toolNumMenu = nullptr;
    BorderDelegate *m_delegate = nullptr;
    QStringList m_pathNames, m_toolNames, m_toolTypeNames, m_toolNumbers, m_toolKeys;
    QList<int> m_toolTypes;
    int m_hoveredRow = -1;
    bool m_resizingColumns = false;
    QTreeWidget *m_tree = nullptr;
    QCheckBox *m_arcFitting = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_cancel = nullptr;
    // The project's record of an id, null once it is gone.
    Paths *recordOf(const std::string &id) const;

    // Record ids: surface to its toolpaths, and the checked ones.
    QMap<int, QList<std::string>> m_bySurface;
    QList<std::string> m_checked;
    bool m_preview = false;
    bool m_updatingChecks = false;
    QTreeWidgetItem *m_lastChecked = nullptr;
    QElapsedTimer m_sinceCheck;
};
