#pragma once

#include <QString>
#include <QWidget>

// The machine control page. For now an empty page that keeps the page index,
// the program version and the questions the main window relies on; the
// device pages, G-code display and machine link come with the control page
// itself. GUI thread only.
class ControlWidget : public QWidget
{
    Q_OBJECT

public:
    // Pages of the control page's own stack, in navigation order.
    enum Page : int {
        PageDeviceControl = 0,
        PageFileStorage = 1,
        PageEquipmentDiagnosis = 2,
        PageFirmwareUpdate = 3,
        PageParameterSettings = 4,
    };
    static constexpr int kPageCount = 5;

    explicit ControlWidget(QWidget *parent = nullptr);
    ~ControlWidget() override;

    // No G-code loader exists yet: the path is only logged.
    void openGCodeFile(const QString &path);
    // No machine link exists yet, so no machine is ever connected: asks
    // whether to connect (modal) and does nothing more with the answer.
    void sendToMachine(const QString &strGCodePath);
    void setSoftwareVersion(const QString &version);
    void setViewPaused(bool paused);

    int currentPage() const { return nCurrentPage; }
    QString softwareVersion() const { return strSoftwareVersion; }

signals:
    void sigControlFirmwareUpdate();
    void sigOpenProject(const QString &fileName);

public slots:
    // An index outside 0..4 is ignored.
    void setCurrentPage(int index);

private:
    int nCurrentPage = PageDeviceControl;
    QString strSoftwareVersion;
};
