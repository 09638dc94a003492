#pragma once

#include "CustomListWidget.h"

#include <widgets/BaseRoundedWgt.h>

#include <QColor>
#include <QList>

class Graphics;
class MenuTitleWdg;
class ProjectManager;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QStackedWidget;

// The object list of the work area's left menu: the project's 3D models and the current design
// item's 2D layers on two tabs, each a CustomListWidget with a show-all box. It turns what the
// lists report into requests carrying graphic ids, which the work area carries out on the
// project and the scene; it keeps no model of its own. GUI thread only.
class ObjectDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    // project: the open project the lists show, which outlives the dialog.
    explicit ObjectDlg(ProjectManager &project, QWidget *parent = nullptr);
    ~ObjectDlg() override;

    void refreshLists();
    void refreshAndShowModels();
    // 0 models, 1 layers; other values do nothing.
    void showPage(int index);
    void setListsChooseMode(bool on);
    void markActiveLayer();
    void insertLayerRow(Graphics *graphic, int row);
    void appendModelRow(Graphics *graphic);
    void clearLayerRows();
    void clearAllRows();
    int layerCount() const;
    // 1 for the layers tab (drawings, pictures), 0 for the models tab (models, boards), -1.
    static int fileKind(const QString &path);
    CustomListWidget *currentList() const;
    CustomListWidget *modelList() const { return m_models; }
    CustomListWidget *layerList() const { return m_layers; }
    QCheckBox *modelsBox() const { return m_modelsBox; }
    QCheckBox *layersBox() const { return m_layersBox; }
    QPushButton *addLayerButton() const { return m_addLayer; }
    // The layer ids in the order before the last reorder.
    QList<int> orderBeforeLastMove() const { return m_orderBefore; }

signals:
    void sigActiveLayer(int ngraphicId);
    void sigDeleteLayerOrModel(int ngraphicId, bool bModel = false);
    void sigSelectLayerOrModel(QList<int> graphicIds, bool bModel = false);
    void sigUnselectLayerOrModel(QList<int> graphicIds, bool bModel = false);
    void sigRenameLayerOrModel(int ngraphicId, QString newName, bool bModel = false);
    void sigCloneModel(int nmodelId);
    void sigTrace3DModelContour(int nmodelId);
    void sigcloseBtnCheckable(QString dlgName);
    void sigAddNewLayer(int index = -1);
    void sigObjectIsShow(int nGraphicsId, bool bShow, bool b3DModel);
    void sigObjectColorChanged(int nGraphicsId, QColor color, bool b3DModel);
    void sigUpdateLayersOrder();

public slots:
    void sltCloseWindow();

private slots:
    void on_btnAddLayer_clicked();
    void onCheckBoxObjectLayersToggled(bool checked);
    void onLayerItemChecked(QListWidgetItem *item, bool checked, int type);
    void onCheckBoxObjectMoelToggled(bool checked);
    void onModelItemChecked(QListWidgetItem *item, bool checked, int type);
    void sltGetLayersMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                      QListWidgetItem *item, QString msg);
    void sltGetModelMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                     QListWidgetItem *item, QString msg);
    void sltItemColorChanged(QListWidgetItem *item, QColor color);
    void sltUpdate2DLayerGraphicsList(QList<Graphics *> graphicsList);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void switchPage(int index);
    void adjustHeight();
    void setAllShown(CustomListWidget *list, QCheckBox *box, bool checked, bool models);
    void syncShowAll(CustomListWidget *list, QCheckBox *box, bool models);
    void rowShown(QListWidgetItem *item, bool checked, bool models);
    void selectRows(const CustomListWidget *list, bool select, bool models);
    void retranslate();

    ProjectManager &m_project;
    MenuTitleWdg *m_title = nullptr;
    QWidget *m_tabBar = nullptr;
    QPushButton *m_modelTab = nullptr;
    QPushButton *m_layerTab = nullptr;
    QCheckBox *m_modelsBox = nullptr;
    QCheckBox *m_layersBox = nullptr;
    QPushButton *m_addLayer = nullptr;
    QStackedWidget *m_pages = nullptr;
    CustomListWidget *m_models = nullptr;
    CustomListWidget *m_layers = nullptr;
    QButtonGroup *m_tabs = nullptr;
    int m_minModelHeight = 0;
    int m_minLayerHeight = 0;
    QList<int> m_orderBefore;
};
