#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class Paths;
class PathDepthWidget;
class PathSafePositionWidget;
class PathStrategyWidget;
class PathTitleWidget;
class PathToolWidget;
class QPushButton;
class VToolPath;

// The parameters of a V-tool operation (type 16): the title row and the depth, safe position,
// tool and strategy sections, with Calculate and Close. Records belong to the project; a
// record the dialog made itself stays its own until a receiver takes it on Calculate.
// GUI thread only; connect sigApplyPath directly, its answer decides what follows.
class VToolPathWgt : public QDialog
{
    Q_OBJECT

public:
    explicit VToolPathWgt(QWidget *parent = nullptr);
    ~VToolPathWgt() override;

    void initTitle();
    Paths *pathInfo() const;
    // A record of another class, or null, is ignored.
    void setPathInfo(Paths *record);
    int pathType() const { return 16; }

    PathTitleWidget *titleSection() const { return m_title; }
    PathDepthWidget *depthSection() const { return m_depth; }
    PathSafePositionWidget *safeSection() const { return m_safe; }
    PathToolWidget *toolSection() const { return m_tool; }
    PathStrategyWidget *strategySection() const { return m_strategy; }

    // The actions, also for tests.
    void calculate();
    void closeDialog();

signals:
    // 0: the receiver took the record.
    std::int32_t sigApplyPath(Paths *pPathInfo);
    void sigBackToPathList(Paths *pPathInfo);
    void sigChangePathName(std::string strId, QString strName);

protected:
    void changeEvent(QEvent *event) override;

private:
    void loadPath(VToolPath *record);
    void sltReturnPathList();
    void sltPathNameChanged(const QString &title);
    void retranslate();

    PathTitleWidget *m_title = nullptr;
    PathDepthWidget *m_depth = nullptr;
    PathSafePositionWidget *m_safe = nullptr;
    PathToolWidget *m_tool = nullptr;
    PathStrategyWidget *m_strategy = nullptr;
    QPushButton *m_calculate = nullptr;
    QPushButton *m_cancel = nullptr;
    VToolPath *m_record = nullptr;
    std::unique_ptr<VToolPath> m_ownRecord;
};
