#pragma once

#include <library/ToolDefaults.h>

#include <project/Tool.h>

#include <QDialog>
#include <QList>
#include <QString>

class ExpandableListWidget;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class UnitDoubleSpinBox;

// Creates or edits one library tool: its identity and geometry on the first
// page, its cutting data per material on the second. The caller keeps the
// Tool alive while the dialog runs and reads it back after Accepted.
class CutterEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CutterEditDlg(QWidget *parent = nullptr);
    ~CutterEditDlg() override;

    void setTool(Tool *tool);
    // Null after Cancel.
    Tool *getTool() const { return m_tool; }

    // The working cutting data, disabled entries included.
    QList<CutterProperties> workingList() const { return m_working; }

    // Seam for the modal "empty values" message.
    void setTipsForTest(std::function<void()> tips) { m_tips = std::move(tips); }
    // Seam for running the material list's context menu.
    void setMenuForTest(std::function<void(QMenu *)> show) { m_showMenu = std::move(show); }

signals:
    void sendData(const QString &text);

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_ok_released();
    void on_pushButton_cancel_released();
    void on_listWidget_itemSelectionChanged();
    void on_checkBoxEnable_clicked(bool checked);
    void on_pushButtonApply_clicked();
    void on_listWidget_customContextMenuRequested(const QPoint &pos);
    void on_action_enable_material_triggered();
    void on_action_disable_material_triggered();
    void on_rbnNonMetal_clicked();
    void on_rbnMetal_clicked();
    void on_comboBox_coolant_type_currentIndexChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void fillMaterials();
    void markRows();
    // Makes a material row current when none is: the first with cutting data, else the first.
    void chooseDefaultMaterial();
    void setCuttingFieldsEnabled(bool enabled);
    void showEntry(const CutterProperties &entry);
    int entryIndexFor(const QString &materialId) const;
    QListWidgetItem *currentMaterialRow() const;
    QString currentMaterialId() const;
    bool isMarked(const QListWidgetItem *row) const;
    void trackToolEdits();
    void trackCuttingEdits();
    void cuttingDataEdited();
    double effectiveDiameter() const;
    void updateStepOverMm();
    void updateStepOverPercent();
    void enableMaterial();
    void disableMaterial();

    Tool *m_tool = nullptr;
    QList<CutterProperties> m_working;
    bool m_materialShown = false;
    std::function<void()> m_tips;
    std::function<void(QMenu *)> m_showMenu;
    QList<QListWidgetItem *> m_materialRows;

    QLineEdit *lineEdit = nullptr;
    QLineEdit *lineEdit_tool_number = nullptr;
    QRadioButton *rbnNonMetal = nullptr;
    QRadioButton *rbnMetal = nullptr;
    QComboBox *comboBox = nullptr;
    QLabel *label_tool_image = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QList<QLabel *> m_geometryLabels;
    QList<UnitDoubleSpinBox *> m_geometry;
    ExpandableListWidget *listWidget = nullptr;
    QAction *action_enable_material = nullptr;
    QAction *action_disable_material = nullptr;
    QCheckBox *checkBoxEnable = nullptr;
    QComboBox *comboBox_coolant_type = nullptr;
    UnitDoubleSpinBox *lineEdit_step_down = nullptr;
    UnitDoubleSpinBox *lineEdit_step_over = nullptr;
    UnitDoubleSpinBox *lineEdit_step_over_mm = nullptr;
    UnitDoubleSpinBox *lineEdit_spindle_speed = nullptr;
    UnitDoubleSpinBox *lineEdit_feedrate = nullptr;
    UnitDoubleSpinBox *lineEdit_plunge_feedrate = nullptr;
    QPushButton *pushButtonApply = nullptr;
    QPushButton *pushButton_ok = nullptr;
    QPushButton *pushButton_cancel = nullptr;
};
