#pragma once

#include <QMetaType>
#include <QString>
#include <QWidget>

class CustomFileDragWidget;
class ProjectManager;
class ProjectData;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class UnitDoubleSpinBox;
struct MaterialStockSize;
struct StockInfo;

// Stock shape codes of "StockShape".
enum StockShapeType : int
{
    StockRoundBar = 0,
    StockBlock = 1
};
Q_DECLARE_METATYPE(StockShapeType)

// The project set-up page: device model, spindle collets, stock material,
// shape and sizes, the model files to import, and the tailstock switch or
// the quick-align group by project kind. Keeps no values of its own:
// ProjectData is the single source, the library lists supply the choices.
// GUI thread only.
class ProjectBasicInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // project: the open project the form edits, which outlives the form.
    explicit ProjectBasicInfoWidget(ProjectManager &project, QWidget *parent = nullptr);
    ~ProjectBasicInfoWidget() override;

    // Completes missing library choices in the project and refills every
    // control from it; sigProjectDataModified once when it completed any.
    void loadProjectInfo();
    void applyPageLayout();
    void setSectionsExpanded(bool expanded);
    // Re-resolves the stock choices after the library changed (open project only).
    void refreshFromLibrary(bool emitSize);
    CustomFileDragWidget *fileDropArea() const { return addFileWgt; }

signals:
    void sigcloseBtnCheckable(const QString &dlgName);
    void sigStockSizeChanged(double dLength, double dWidth, double dHeight, double dDiameter,
                             StockShapeType emShapeType);
    void sigProjectDataModified();
    void sigSetAnchorMode(int nAnchorMode);
    void sig3DReliefSchemeAlign();
    void sigAutoscale();
    void sigFilterStrings(const QStringList &fileList);

public slots:
    void sltCloseWindow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_dspbLength_editingFinished();
    void on_dspbWidth_editingFinished();
    void on_dspbHeight_editingFinished();
    void on_dspbDiameter_editingFinished();
    void on_cmbShape_activated(int index);
    void on_btnImgSwap_clicked();
    void sltBtnBlankUpFold(bool checked);
    void sltBtnDeviceUpFold(bool checked);
    void sltCmbMachineIndexChanged(int index);
    void sltCmbMaterialIndexChanged(int index);
    void sltCmbMaterial_2IndexChanged(int index);
    void sltCmbMaterial_3IndexChanged(int index);
    void sltvecDiameterChanged(bool bChecked);
    void sltChkSwitchTailstockToggled(bool bChecked);
    void sltBtnAlignClicked();

private:
    ProjectData &project() const;
    void setupForm();
    void fillCategoryCombo(bool force);
    void fillMaterialCombo(const QString &categoryId);
    void fillSpecCombo(const QString &materialId);
    bool stockSizeFitsProject(const MaterialStockSize &size) const;
    // Whether the project's machine carries a spindle with collets (not a laser head).
    bool projectHasSpindle() const;
    // For a board project without a stock material: the library's FR4 board material, as a
    // board is milled from copper-clad FR4, not the library's first (wood); false without one.
    bool chooseBoardMaterial(StockInfo &stock) const;
    void applyStockShape(int shape);
    void updateShapeLayout(int shape);
    void emitStockSize();
    void showCategoryPicture();
    QList<QWidget *> blockedControls() const;
    void sizeEdited(double stored, double edited);

    ProjectManager &m_project;
    QLabel *lblProInfoSetup = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *widget_ProInfo = nullptr;
    QPushButton *btnDeviceUpFold = nullptr;
    QLabel *label_deviceInfo = nullptr;
    QWidget *widget_DeviceInfo = nullptr;
    QComboBox *cmbMachine = nullptr;
    QList<QCheckBox *> m_collets;
    // The collet caption and boxes: a laser head holds no collet, so laser projects hide them.
    QLabel *m_colletLabel = nullptr;
    QWidget *m_colletBoxes = nullptr;
    QPushButton *btnBlankUpFold = nullptr;
    QLabel *label_stockInfo = nullptr;
    QWidget *widgetWorkblank = nullptr;
    QComboBox *cmbMaterial = nullptr;
    QComboBox *cmbMaterial_2 = nullptr;
    QComboBox *cmbMaterial_3 = nullptr;
    QLabel *lblShape = nullptr;
    QComboBox *cmbShape = nullptr;
    QLabel *label_rough_image = nullptr;
    QLabel *lblRoughcast = nullptr;
    QLabel *lblLength = nullptr;
    QLabel *lblWidth = nullptr;
    QLabel *lblHeight = nullptr;
    QLabel *lblDiameter = nullptr;
    UnitDoubleSpinBox *dspbLength = nullptr;
    UnitDoubleSpinBox *dspbWidth = nullptr;
    UnitDoubleSpinBox *dspbHeight = nullptr;
    UnitDoubleSpinBox *dspbDiameter = nullptr;
    QWidget *widget_up_down = nullptr;
    QPushButton *btnImgSwap = nullptr;
    CustomFileDragWidget *addFileWgt = nullptr;
    QWidget *widget_tailstock = nullptr;
    QCheckBox *chkSwitch_tailstock = nullptr;
    QWidget *widget_align = nullptr;
    QRadioButton *rbTopCenter = nullptr;
    QRadioButton *rbCenter = nullptr;
    QRadioButton *rbBottomCenter = nullptr;
    QRadioButton *autoscaleButton = nullptr;
    QPushButton *btnAlign = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
};
