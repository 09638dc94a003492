#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QMap>

class Paths;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The dialog in which the user checks which generated toolpaths of the project go into one
// program, grouped by stock surface, and then exports, previews or sends them. Export and
// Preview accept it; Send to Machine closes it and signals the checked toolpaths itself.
// Toolpaths that were not generated are listed but cannot be checked. Records belong to the
// project. GUI thread only.
class ExportPathsWidget : public QDialog
{
    Q_OBJECT

public:
    explicit ExportPathsWidget(QWidget *parent = nullptr);
    ~ExportPathsWidget() override;

    // Empties the checked toolpaths; the surfaces and the tree stay.
    void clearExportState();
    // Surface (0 top, 1 bottom, 2 front, 3 back) to its toolpaths in machining order.
    void setPathsBySurface(const QMap<int, QList<Paths *>> &paths);
    // Refills the tree; with selectReady and nothing checked yet, the ready toolpaths of the
    // first surface that has any start checked. An empty map leaves the tree alone.
    void rebuildPathTree(bool selectReady);
    void setPreviewMode(bool preview);
    bool isPreviewMode() const { return m_preview; }
    QList<Paths *> checkedPaths() const { return m_checked; }
    QTreeWidget *pathTree() const { return m_tree; }

signals:
    void sigSendToMachine(QList<Paths *> lstPathInfo);
    // Tool numbers, and with them toolpath names, changed.
    void sigUpdatePathListInfo();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_btnTxtExport_clicked();
    void on_pushButton_cancel_clicked();
    void on_btnMainSendToMachine_clicked();
    void on_treeWidget_Paths_itemChanged(QTreeWidgetItem *item, int column);
    void on_treeWidget_Paths_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_chkSwitchArcFitting_stateChanged(int state);

private:
    void retranslate();
    void applyMode();
    void setChildrenCheckState(QTreeWidgetItem *surface, Qt::CheckState state);
    void updateParentCheckState(QTreeWidgetItem *surface);
    void refreshCheckedPaths();
    void expandAndRefresh();

    QLabel *m_title = nullptr;
    QTreeWidget *m_tree = nullptr;
    QCheckBox *m_arcFitting = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_cancel = nullptr;
    QMap<int, QList<Paths *>> m_bySurface;
    QList<Paths *> m_checked;
    bool m_preview = false;
    bool m_updatingChecks = false;
    QTreeWidgetItem *m_lastChecked = nullptr;
    QElapsedTimer m_sinceCheck;
};
