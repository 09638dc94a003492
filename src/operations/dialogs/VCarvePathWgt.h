#pragma once

#include "../BasePathWgt.h"

#include <project/Tool.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ProjectManager;
class LockerButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class VCarvePath;

// The parameter dialog of the V-carve operation (VCarvePath records): the V-bit of the carving
// pass with its depth and safe position, and the clearance tools that clear the flat areas with
// their strategy and ramp. Unlike the other dialogs it builds its own form of six foldable
// sections. Calculate writes the form into the record being edited, hands it to the work area
// with sigApplyPath and keeps the values as the next V-carve's defaults. GUI thread only.
class VCarvePathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit VCarvePathWgt(ProjectManager &project, QWidget *parent = nullptr);
    ~VCarvePathWgt() override;

    // Resets the form to its defaults, then folds or unfolds every section.
    void initTitle() override;
    // The record being edited; before one arrived, the defaults record.
    Paths *pathInfo() const override;
    // A VCarvePath is loaded with its name and becomes the record Calculate writes; any other
    // record is ignored.
    void setPathInfo(Paths *record) override;
    int pathType() const override;

    // Fills the form from a record; withName also fills the name field. A record without a
    // tool keeps the form's carving tool.
    void loadPath(VCarvePath *record, bool withName);
    // mode 1: the record at index of the design item of that id becomes the one Calculate
    // writes, loaded with its name. Mode 0: Calculate adds a new record to the current design
    // item.
    void setEditTarget(int mode, int designItemId, int index);
    // Toggles every section as its fold button does, then shows or hides the start position.
    void toggleAllSections();

    // The working state, for the page and its tests.
    const Tool &mainTool() const { return m_mainTool; }
    const QList<Tool> &clearanceTools() const { return m_clearTools; }
    QTreeWidget *toolTree() const { return m_tree; }

signals:
    void sendData(QString);

private slots:
    void receiveToolClearn(Tool tool);
    void receiveTool(Tool tool);
    void on_pushButton_fold_depth_clicked();
    void on_pushButton_fold_height_clicked();
    void on_checkBox_flat_depth_stateChanged(int state);
    void on_pushButton_fold_tool_clicked();
    void on_pushButton_clicked();
    void on_checkBox_use_clearance_tools_stateChanged(int state);
    void on_pushButton_add_tool_clicked();
    void on_pushButton_delete_clicked();
    void on_toolButton_move_up_clicked();
    void on_toolButton_move_down_clicked();
    void on_pushButton_fold_direction_clicked();
    void on_radioButton_offset_clicked();
    void on_radioButton_parallel_clicked();
    void on_radioButton_conventional_clicked();
    void on_radioButton_climb_clicked();
    void on_pushButton_fold_ramping_clearn_clicked();
    void on_checkBox_ramping_clearn_stateChanged(int state);
    void on_radioButton_fixed_clearn_clicked();
    void on_radioButton_auto_clearn_clicked();
    void on_btnMainCalculate_clicked();
    void on_pushButton_cancel_clicked();
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemSelectionChanged();
    void on_pushButton_fold_tool_clearn_clicked();
    void on_lineEdit_step_over_clearn_textChanged(const QString &text);
    void on_lineEdit_step_down_clearn_textChanged(const QString &text);
    void on_lineEdit_feedrate_clearn_textChanged(const QString &text);
    void on_lineEdit_plunge_feedrate_clearn_textChanged(const QString &text);
    void on_lineEdit_spindle_speed_clearn_textChanged(const QString &text);
    void on_lineEdit_tool_number_clearn_textChanged(const QString &text);
    void on_checkBox_stateChanged(int state);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Section
    {
        LockerButton *button = nullptr;
        QLabel *summary = nullptr;
        QWidget *content = nullptr;
        std::function<QString()> summaryText;
    };
    struct Form;

    void buildForm();
    void retranslate();
    void installValidators();
    void toggleSection(Section &section);
    void setMoveButtons();
    void showCurrentClearanceTool();
    void setChild(int child, const QString &text);
    QTreeWidgetItem *addTreeItem(const Tool &tool, double stepOverMM);
    void showRampingRows(bool shown);
    void showStartPosition(bool shown);
    // The record Calculate writes: the one edited, or a new one in the current design item;
    // null (the user told) without a design item.
    VCarvePath *calculateTarget();
    void writeRecord(VCarvePath &record) const;

    QString depthSummary() const;
    QString heightSummary() const;
    QString toolSummary() const;
    QString clearanceToolSummary() const;
    QString strategySummary() const;
    QString rampingSummary() const;

    std::unique_ptr<Form> m_form;
    Section m_depth;
    Section m_height;
    Section m_tool;
    Section m_clearTool;
    Section m_strategy;
    Section m_ramping;

    Tool m_mainTool;
    QList<Tool> m_clearTools;
    QTreeWidget *m_tree = nullptr;
    int m_editMode = 0;
    int m_editItemId = 0;
    int m_editIndex = 0;
    QString m_keptPathId;
    bool m_moving = false;
    // True while the program fills the clearance fields: only the user's typing goes into the
    // current tool's values.
    bool m_filling = false;
    std::unique_ptr<VCarvePath> m_ownRecord;
    // The record being edited; owned by its design item.
    VCarvePath *m_target = nullptr;
};
