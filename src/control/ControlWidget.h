#pragma once

#include <QString>
#include <QWidget>

class GCodeGLWidget;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The machine control page. For now its G-code preview with the load's progress, the page
// index, the program version and the questions the main window relies on; the device pages
// and machine link come with the control page itself. GUI thread only.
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

    // Loads the program into the preview on a worker, with its progress and a Cancel below.
    void openGCodeFile(const QString &path);
    GCodeGLWidget *gcodeView() const { return m_pGcodeView; }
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void onLoadFinished(bool ok, bool cancelled, const QString &error);
    void retranslate();

    int nCurrentPage = PageDeviceControl;
    QString strSoftwareVersion;
    GCodeGLWidget *m_pGcodeView = nullptr;
    QLabel *m_pStatus = nullptr;
    QProgressBar *m_pProgress = nullptr;
    QPushButton *m_pCancel = nullptr;
    QCheckBox *m_pShowRapid = nullptr;
    // What the status line says, kept to say it again in another language.
    enum class Status { Empty, Loading, Loaded, Cancelled, Failed };
    Status m_emStatus = Status::Empty;
    QString m_strStatusFile;
    QString m_strStatusError;
};
