#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CusComboBox;
struct MaterialInfo;
class ExpandableListWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class UnitDoubleSpinBox;

// The material library: categories with their materials, each material's
// stock sizes, and the form that edits the user's own ones. Every
// change goes to the library database at once and the catalogue is reloaded.
// GUI thread only.
class MaterialLibDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MaterialLibDialog(QWidget *parent = nullptr);
    ~MaterialLibDialog() override;

    // Seams for the modal prompt and confirmation.
    void setPromptForTest(std::function<void(const QString &)> prompt) { m_prompt = std::move(prompt); }
    void setConfirmForTest(std::function<bool(const QString &)> confirm) { m_confirm = std::move(confirm); }

signals:
    void sigDataBaseChanged();

public slots:
    void sltAddOrUpdateMaterialObj(const QString &parentId, const QString &materialObjId,
                                   const QString &text, bool addFlag, bool bfenrikofficial = false);
    void sltDeleteMaterialItem(const QString &materialObjId, bool bmaterialObj);

protected:
    void done(int result) override;

private slots:
    void on_btnBrdrAdd_clicked();
    void on_btnBrdrEdit_released();
    void on_btnBrdrMaterDelete_released();
    void on_btnMainApply_clicked();
    void on_pushButton_cancel_clicked();
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_comboBox_shape_currentIndexChanged(int index);
    void on_listWidget_MaterialSpec_currentItemChanged(QListWidgetItem *current,
                                                       QListWidgetItem *previous);

private:
    void buildForm();
    void loadMaterialList();
    void showSpecs(const QString &materialId);
    void showCategoryPicture(const MaterialInfo &category);
    void refreshAddButton();
    void setEditMode(bool editing);
    void reloadCatalogue();
    bool currentMaterialIsOwn() const;
    // The selected row when it is a category; null otherwise.
    QListWidgetItem *currentCategoryRow() const;

    ExpandableListWidget *listWidget = nullptr;
    QListWidget *listWidget_MaterialSpec = nullptr;
    QLineEdit *lineEdit_name = nullptr;
    CusComboBox *comboBox_shape = nullptr;
    QLabel *label_rough_image = nullptr;
    QLabel *lblRoughcast = nullptr;
    QLabel *label_length = nullptr;
    QLabel *label_width = nullptr;
    QLabel *label_height = nullptr;
    QLabel *label_diameter = nullptr;
    UnitDoubleSpinBox *lineEdit_length = nullptr;
    UnitDoubleSpinBox *lineEdit_width = nullptr;
    UnitDoubleSpinBox *lineEdit_height = nullptr;
    UnitDoubleSpinBox *lineEdit_Diameter = nullptr;
    QPushButton *btnBrdrAdd = nullptr;
    QPushButton *btnBrdrEdit = nullptr;
    QPushButton *btnBrdrMaterDelete = nullptr;
    QPushButton *btnMainApply = nullptr;
    QPushButton *pushButton_cancel = nullptr;

    int addMode = 0;
    bool dataChanged = false;
    QString m_materialId; // the material whose stock sizes are listed
    std::function<void(const QString &)> m_prompt;
    std::function<bool(const QString &)> m_confirm;
};
