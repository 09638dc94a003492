#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Read-only summary of the project set-up at the top of the operations list,
// with a button back to the set-up page. GUI thread only.
class ProjectBasicInfoLabelsWgt : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectBasicInfoLabelsWgt(QWidget *parent = nullptr);

    void setLabels(const QString &deviceModel, const QString &collets, const QString &material1,
                   const QString &material2, const QString &material3, const QString &size,
                   bool appendShape, const QString &shape);

signals:
    void sigProjectBasicInfoLabelsWgtBack();

public slots:
    void sltBtnProInfoLabelsUpFold(bool checked);

private slots:
    void on_btnImgProInfoLabelsSetUp_clicked();

private:
    QLabel *lblDeviecModel = nullptr;
    QLabel *lblSpinDiameter = nullptr;
    QLabel *lblStockMaterial1 = nullptr;
    QLabel *lblStockMaterial2 = nullptr;
    QLabel *lblStockMaterial3 = nullptr;
    QLabel *lblStockShapeView = nullptr;
    QLabel *lblStockShape = nullptr;
    QLabel *lblSize = nullptr;
    QList<QWidget *> m_hiddenRows;
};

// The summary texts of the project as the set-up left it: device, collets,
// the three material names, the size line and, for four-axis kinds, the shape.
void fillProjectLabels(ProjectManager &project, ProjectBasicInfoLabelsWgt *labels);
