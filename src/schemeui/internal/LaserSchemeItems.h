#pragma once

#include "../SchemeItemFrame.h"

#include <project/scheme/LaserImageScheme.h>
#include <project/scheme/LaserVectorScheme.h>

#include <QPointer>

class ProjectManager;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class UnitDoubleSpinBox;

// One laser image (picture engraving) operation of a laser scheme: the
// objects, laser speed and power.
class LaserImageSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    LaserImageSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                            const std::vector<std::string> &ids, QWidget *parent = nullptr);
    ~LaserImageSchemeItemWgt() override;

    LaserImageScheme schemeInfo() const;
    void setSchemeInfo(const LaserImageScheme &info);
    void initialise(const int &count, const std::vector<std::string> &ids, double speed,
                    double power);
    void updateHeight() override;

private:
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    UnitDoubleSpinBox *lineEdit_speed = nullptr;
    UnitDoubleSpinBox *lineEdit_power = nullptr;
};

// One laser vector operation of a laser scheme: the objects, laser speed and
// power, and the processing mode (line or fill).
class LaserVectorSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    LaserVectorSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                             const std::vector<std::string> &ids, QWidget *parent = nullptr);
    ~LaserVectorSchemeItemWgt() override;

    LaserVectorScheme schemeInfo() const;
    void setSchemeInfo(const LaserVectorScheme &info);
    void initialise(const int &count, const std::vector<std::string> &ids, double speed,
                    double power, bool autoSelect, int mode);
    void updateHeight() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void sltAutoSelectObj(bool autoSelectObj);

private:
    // Room for the settings under the header in the enclosing list; 300 outside one.
    int availableHeight() const;
    void scheduleUpdateHeight();

    QScrollArea *scrollArea = nullptr;
    QWidget *m_contents = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QCheckBox *chkSwitch_autoSelect = nullptr;
    UnitDoubleSpinBox *lineEdit_speed = nullptr;
    UnitDoubleSpinBox *lineEdit_power = nullptr;
    QLabel *label_img_line = nullptr;
    QLabel *label_img_pull = nullptr;
    QRadioButton *radioButton_line = nullptr;
    QRadioButton *radioButton_fill = nullptr;
    QButtonGroup *m_modes = nullptr;
    QPointer<QObject> m_viewport;
    bool m_autoSelect = false;
};
