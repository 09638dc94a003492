#pragma once

#include <project/Graphics.h>

#include <QColor>
#include <QListWidget>
#include <QMetaType>

class QMenu;

Q_DECLARE_METATYPE(Graphics *)

// The object list's rows: one per Graphics record (a 3D model or a 2D layer), with a state
// icon, an in-place name, a visibility box and a colour swatch, and a row menu of its kind.
// The list never changes the project: it reports row operations as messages and its other
// signals, and the host applies them and refills it. Records belong to the project; the list
// keeps their pointers only. GUI thread only.
class CustomListWidget : public QListWidget
{
    Q_OBJECT

public:
    enum ItemType
    {
        ModelItem = 2,
        LayerItem = 3,
    };
    Q_ENUM(ItemType)

    enum MenuMessageType
    {
        LayerActivate = 100,
        LayerShow = 101,
        LayerHide = 102,
        LayerRename = 103,
        LayerDelete = 104,
        LayerInsert = 105,
        LayerSelect = 106,
        LayerDeselect = 107,
        ModelShow = 200,
        ModelHide = 201,
        ModelRename = 202,
        ModelDelete = 203,
        ModelSelect = 204,
        ModelDeselect = 205,
        ModelClone = 206,
        ModelTraceContour = 207,
    };
    Q_ENUM(MenuMessageType)

    // Item data of a row.
    static constexpr int kKindRole = Qt::UserRole;
    static constexpr int kIdRole = Qt::UserRole + 1;
    static constexpr int kNameRole = Qt::UserRole + 2;
    static constexpr int kColorRole = Qt::UserRole + 4;
    static constexpr int kActiveRole = Qt::UserRole + 5;
    static constexpr int kShownRole = Qt::UserRole + 6;
    static constexpr int kRecordRole = Qt::UserRole + 10;

    explicit CustomListWidget(QWidget *parent = nullptr);
    ~CustomListWidget() override;

    void addModelItem(Graphics *record);
    // A negative row or one beyond the end appends.
    void addLayerItem(Graphics *record, int row);
    void removeAllItems();
    void setChooseMode(bool on);
    bool isChooseMode() const { return m_chooseMode; }
    void setActiveLayer(int graphicsId);

    QMenu *layerMenu() const { return m_layerMenu; }
    QMenu *modelMenu() const { return m_modelMenu; }
    // Enables the actions of the row menu for the current selection, as a right-click does.
    QMenu *prepareMenuFor(QListWidgetItem *item);
    // Moves row source to the drop index target as a drop from this list does; false when
    // ignored.
    bool moveRow(int source, int target);

signals:
    void itemChecked(QListWidgetItem *item, bool checked, CustomListWidget::ItemType type);
    void itemColorChanged(QListWidgetItem *item, QColor color);
    void sigSendLayersMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                       QListWidgetItem *item, QString msg = QString());
    void sigSend3DMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                   QListWidgetItem *item, QString msg = QString());
    void sizeChanged();
    void itemsRemoved();
    void sig2DGraphicsListUpdated(QList<Graphics *> graphicsList);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    void changeEvent(QEvent *event) override;

private slots:
    void onItemDoubleClicked(QListWidgetItem *item);
    void onCheckedChanged(bool checked);
    void onColorButtonClicked();
    void sltChooseLayer2DItem();
    void sltDeselectLayer2DItem();
    void sltActivate2DItem();
    void sltShow2DItem();
    void sltHide2DItem();
    void sltRename2DItem();
    void sltDelete2DItem();
    void sltInsertNewLayer2DItem();
    void sltChoose3DItem();
    void sltDeselect3DItem();
    void sltShow3DItem();
    void sltHide3DItem();
    void sltRename3DItem();
    void sltDelete3DItem();
    void slClonModel3DItem();
    void sltTrackOutline3DItem();

private:
    QListWidgetItem *createRow(Graphics *record, int index, ItemType kind);
    void applyRowLook(QListWidgetItem *item, bool shown);
    void fitHeight();
    void send(MenuMessageType type, QListWidgetItem *item);
    void sendForFirstSelected(MenuMessageType type);
    void showOrHideSelected(bool shown, MenuMessageType type);
    void renameRow(QListWidgetItem *item, const QString &oldName, const QString &newName);
    void removeRow(QListWidgetItem *item);
    void deleteSelected(bool layers);
    QListWidgetItem *rowOfWidget(const QWidget *child) const;
    void retranslate();

    QMenu *m_layerMenu = nullptr;
    QMenu *m_modelMenu = nullptr;
    int m_maxHeight = 700;
    int m_rowPitch = 36;
    bool m_chooseMode = false;
};
