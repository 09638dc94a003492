#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Auth0Manager;
class GridLayoutManager;
class ProjectManager;
class QEvent;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QThread;

// The start page: sign-in, create and open buttons and a short navigation
// list on the left, the recent projects as a grid of cards on the right.
// It owns no project data; it reports what the user asked for through its
// signals. GUI thread only.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    // project: whose recent list the page shows, which outlives the page. Uses the
    // process-wide Auth0Manager.
    explicit HomeWidget(ProjectManager &project, QWidget *parent = nullptr);
    // `authManager` is not owned and must outlive the page.
    HomeWidget(ProjectManager &project, Auth0Manager *authManager, QWidget *parent = nullptr);
    ~HomeWidget() override;

    // What the network check found.
    enum class NetworkState
    {
        Offline,
        NotActivated,
        Usable
    };
    using NetworkProbe = std::function<NetworkState()>;
    // Replaces the system's network check for every page (tests); an empty
    // probe restores it.
    static void setNetworkProbe(NetworkProbe probe);
    // The first-show steps run once per process; tests rearm them.
    static void resetFirstShow();
    // Makes ":/home.qss" and the page's images reachable (the library is
    // static). Safe to call repeatedly; the constructor calls it too.
    static void registerResources();

    // Rebuilds the recent project cards from the recent list.
    void refreshRecentFiles();

    // Attaches a library sync thread and its worker; the page ends them in
    // stopSyncThread(). Not owned until stopped.
    void setSyncThread(QThread *thread, QObject *worker);
    void stopSyncThread();

signals:
    void sigOpenPrjFilePath(const QString &openFilePath);
    void sigNewProject();
    void sigOpenProject();
    // The service named the user who just signed in (their profile is stored).
    void sigSignedIn();

public slots:
    void sltUpdateUserInfo(const QString &userName, const QString &userId = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void sltStackedCurrentRowChanged(int index);
    void sltUpdateAllDataBase();
    void sltSyncDataBaseFinished(bool success, const QString &message);
    void sltSyncThreadError(const QString &error);
    void on_btnTxtClear_clicked();
    void on_btnTxtMainCreatePrj_clicked();
    void on_btnTxtOpenProject_clicked();
    void on_btnTxtLoginOrRegister_clicked();

private:
    struct Ui;

    void setupUi();
    void retranslateUi();
    void initUserInfo();
    void selectNavigationEntry(QWidget *widget);
    void markSelectedEntry(QWidget *widget);
    void __initRecenFile();
    // A null `image` shows the placeholder and loads the archive's thumbnail.
    void creatorRecentFile(const QImage &image, const QString &filePath, const QString &timeText);
    // Reads the thumbnail in the thread pool and shows it on `thumb` when it
    // arrives; the placeholder stays when there is none.
    void loadThumbnail(QPushButton *thumb, const QString &filePath);
    void openRecentCard(const QString &filePath, QWidget *card);
    void requestLogin();
    // Shows the warning box and returns false unless the network is usable.
    bool checkNetworkOrWarn();
    void setListStyle(bool hasCards);

    std::unique_ptr<Ui> ui;
    ProjectManager &m_project;
    QPointer<Auth0Manager> m_pAuth;
    int m_nCardWidth = 310;
    int m_nCardHeight = 270;
    GridLayoutManager *m_pGridManager = nullptr;
    QWidget *m_pSelectedEntry = nullptr;
    QThread *m_pSyncThread = nullptr;
    QPointer<QObject> m_pSyncWorker;
};
