#pragma once

#include <library/ExchangeStore.h>
#include <library/ToolDefaults.h>

#include <project/Tool.h>
#include <project/ToolGroup.h>

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CollapsingButtonRow;
class ProjectManager;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The tool library window and the process's one source of library tools. The
// main window opens it as library editor, tool choosers open it with the Select
// button shown and read the chosen tool after exec(); the rest of the program
// only calls the lookups. GUI thread only.
class CutterLibWgt : public QDialog
{
    Q_OBJECT

public:
    // The one dialog of the process, built (with both group lists read from the
    // library database) at the first call; it works on the project given to
    // setInstanceProject.
    static CutterLibWgt *instance();
    // The project of the process's dialog, made or still to be made; not owned.
    static void setInstanceProject(ProjectManager *project);

    explicit CutterLibWgt(QWidget *parent = nullptr);
    ~CutterLibWgt() override;

    // The project whose stock material the lookups and the chooser take cutting values for
    // and whose chucks the chooser's matching tools fit; not owned. None: no material and no
    // chucks.
    void setProject(ProjectManager *project) { m_project = project; }

    // Shows and enables, or hides and disables, the Select button.
    void setChooseButtonVisible(bool visible);
    void setEditPanelVisible(bool visible) { setChooseButtonVisible(visible); }

    // Drops cutting data of materials gone from the catalogue and renames the
    // rest, in the group lists, the shown tools, the clipboard and the chosen tool.
    void refreshMaterialNames();
    void refreshMaterials() { refreshMaterialNames(); }

    // Lookups. Tools come out with the project's material cutting values.
    // On false `tool` is left as passed in.
    bool loadToolById(const QString &toolId, Tool &tool);
    // Tools whose shank diameter is exactly one of `diameters` and which have
    // cutting data for `materialId`; official tools first.
    QList<Tool> toolsByDiameters(const QList<double> &diameters, const QString &materialId);
    QList<Tool> toolsForChucks(const QList<double> &diameters, const QString &materialId)
    {
        return toolsByDiameters(diameters, materialId);
    }
    QList<ToolGroup> officialGroups() const;
    QList<ToolGroup> customGroups() const;

    // Chooser results, as the last Select or Close left them.
    bool isToolChosen() const { return m_chosen; }
    Tool chosenTool() const { return m_chosenTool; }
    QList<Tool> matchingTools() const { return m_matchingTools; }

    // Preselects a tool's group, row and cutting-data row for a chooser.
    void selectTool(const QString &toolId, const QString &materialPropertyId);

    // Reads both group lists again from the database and rebuilds the tree
    // (after an official update, a sync or an import).
    void reloadGroups();

    // Rebuilds the tree in its "All" form: the official groups under one root.
    // `data` is not used.
    void receiveData(const QString &data);

    static QString toolTypeName(const QString &type);
    static QString coolantName(int coolant);
    void showToolInfo(Tool tool);

    // Seam for the modal prompt of Select; tests replace it.
    using PromptFn = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    void setPromptForTest(PromptFn prompt) { m_prompt = std::move(prompt); }
    void setWarningForTest(PromptFn warning) { m_warning = std::move(warning); }
    // Seam for the delete confirmation: true to go on.
    using ConfirmFn = std::function<bool(const QString &title, const QString &text)>;
    void setConfirmForTest(ConfirmFn confirm) { m_confirm = std::move(confirm); }
    // Seams for the modal file and text input dialogs: an empty answer cancels.
    using AskFn = std::function<QString(const QString &caption, const QString &preset)>;
    void setSaveFileForTest(AskFn ask) { m_askSaveFile = std::move(ask); }
    void setOpenFileForTest(AskFn ask) { m_askOpenFile = std::move(ask); }
    void setTextInputForTest(AskFn ask) { m_askText = std::move(ask); }
    // Seam for running the tool edit dialog: true when the user accepted.
    using EditFn = std::function<bool(Tool &tool)>;
    void setEditToolForTest(EditFn edit) { m_editTool = std::move(edit); }
    // Seam for running the group tree's context menu.
    void setMenuForTest(std::function<void(QMenu *)> show) { m_showMenu = std::move(show); }

signals:
    void sigDataBaseChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private slots:
    void on_pushButton_cancel_clicked();
    void on_btnTxtMainChoose_clicked();
    void on_btnBrdrCopyTool_clicked();
    void on_btnBrdrDuplicateTool_clicked();
    void on_btnBrdrPasteTool_clicked();
    void on_btnBrdrDeleteTool_clicked();
    void on_btnBrdrAddTool_clicked();
    void on_btnBrdrEditTool_clicked();
    void on_treeWidget_itemSelectionChanged();
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void on_tableWidget_tool_itemSelectionChanged();
    void on_action_new_tools_triggered();
    void on_action_rename_tools_triggered();
    void on_action_copy_tools_triggered();
    void on_action_delete_tools_triggered();
    void on_action_export_tools_triggered();
    void on_action_import_tools_triggered();
    void on_action_new_tools_top_triggered();
    void on_action_import_tools_top_triggered();
    void on_action_delete_all_tools_triggered();
    void on_action_export_all_tools_triggered();

private:
    void buildForm();
    void retranslate();
    void buildGroupTree();
    void buildAllTree();
    void placeGroups(QTreeWidgetItem *rootItem, const QList<ToolGroup> &groups);
    QTreeWidgetItem *addGroupItem(QTreeWidgetItem *parent, const ToolGroup &group);
    static QTreeWidgetItem *findGroupItem(QTreeWidgetItem *start, const QString &groupId);
    int rootIndexOf(QTreeWidgetItem *item) const;
    void fillToolTable(QTreeWidgetItem *item, int kind);
    void appendToolRow(const Tool &tool, const QString &groupName);
    void fillMaterialTable(const Tool &tool);
    void setGroupButtons(QTreeWidgetItem *current, int root);
    void updateToolButtons();
    void disableToolButtons();
    std::optional<CutterProperties> selectedEntry(const Tool &tool) const;

    QTreeWidget *treeWidget = nullptr;
    QTableWidget *tableWidget_tool = nullptr;
    QTableWidget *tableWidget_material = nullptr;
    QTableWidget *tableWidget_tool_infomation = nullptr;
    QLabel *label_tool_magazine = nullptr;
    QLabel *label_tool_materials = nullptr;
    QLabel *label_tool_information = nullptr;
    QLabel *label_tool = nullptr;
    QToolButton *btnBrdrNewGroup = nullptr;
    QToolButton *btnBrdrCopyGroup = nullptr;
    QToolButton *btnBrdrDeleteGroup = nullptr;
    QToolButton *btnBrdrExportGroup = nullptr;
    QToolButton *btnBrdrImportGroup = nullptr;
    // The tool buttons above the table: texts while they fit, icons alone when narrow.
    CollapsingButtonRow *m_pToolButtonRow = nullptr;
    QPushButton *btnBrdrAddTool = nullptr;
    QPushButton *btnBrdrEditTool = nullptr;
    QPushButton *btnBrdrDuplicateTool = nullptr;
    QPushButton *btnBrdrCopyTool = nullptr;
    QPushButton *btnBrdrPasteTool = nullptr;
    QPushButton *btnBrdrDeleteTool = nullptr;
    QPushButton *btnTxtMainChoose = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QAction *action_new_tools = nullptr;
    QAction *action_rename_tools = nullptr;
    QAction *action_copy_tools = nullptr;
    QAction *action_delete_tools = nullptr;
    QAction *action_import_tools = nullptr;
    QAction *action_export_tools = nullptr;
    QAction *action_new_tools_top = nullptr;
    QAction *action_import_tools_top = nullptr;
    QAction *action_export_all_tools = nullptr;
    QAction *action_delete_all_tools = nullptr;
    bool m_allForm = false;
    ProjectManager *m_project = nullptr;
    QString projectMaterialId() const;

    Tool m_clipboardTool;
    bool m_clipboardFull = false;
    int m_currentRoot = 0;
    bool m_changed = false;
    QList<Tool> m_displayedTools;
    bool m_chosen = false;
    Tool m_chosenTool;
    QList<Tool> m_matchingTools;
    PromptFn m_prompt;
    PromptFn m_warning;
    ConfirmFn m_confirm;
    AskFn m_askSaveFile;
    AskFn m_askOpenFile;
    AskFn m_askText;
    EditFn m_editTool;
    std::function<void(QMenu *)> m_showMenu;
    void warn(const QString &text);
    QTreeWidgetItem *currentCustomItem() const;
    void collectSubtree(QTreeWidgetItem *item, QList<ExchangeStore::GroupRef> &out) const;
    void reloadAndSelect(const QString &groupId);
    bool addCustomTool(const Tool &tool);
};
