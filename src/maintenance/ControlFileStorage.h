#pragma once

#include "FileItem.h"
#include "ImagePreviewDlg.h"

#include <camera/TimelapsePreviewDlg.h>

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CheckBoxHeaderView;
class FileSystemItemDelegate;
class FileSystemModel;
class MachineController;
class QHBoxLayout;
class QItemSelection;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

// The File Storage page: one folder of the machine's SD card at a time (G-code and time-lapse
// folders), with a path bar, a name filter, check marks and the actions on its entries. It
// never talks to the machine: requests go out as signals to the control page, listings come
// back through refreshListing. GUI thread.
class ControlFileStorage : public QWidget
{
    Q_OBJECT

public:
    // Codes of the page's requests; the control page routes the machine's answer by them.
    enum ButtonType : int {
        Select = 0,
        Download = 1,
        Delete = 3,
        DeleteMultiple = 4,
        Upload = 5,
        Preview = 6,
    };
    Q_ENUM(ButtonType)

    static constexpr char kGCodeRoot[] = "/sd/gcodes/";
    static constexpr char kVideoRoot[] = "/sd/videos/";

    // Modal questions of the page; tests answer them instead of blocking.
    struct Modals
    {
        std::function<bool(QWidget *, const QString &title, const QString &text)> question;
        std::function<void(QWidget *, const QString &title, const QString &text)> inform;
        // False when the user cancelled.
        std::function<bool(QWidget *, const QString &title, const QString &label, QString &text)>
            askText;
        std::function<QString(QWidget *, const QString &title, const QString &folder)> openFile;
    };

    explicit ControlFileStorage(QWidget *parent = nullptr);
    ~ControlFileStorage() override;

    void setModals(Modals modals) { m_modals = std::move(modals); }
    void setMachineController(MachineController *controller) { m_pMachineControl = controller; }
    void showGcodeFiles();
    void showVideoFiles();
    void refreshListing(const std::string &reply);
    void refreshCurrentFolder();
    void clearSearch();
    void setPageEnabled(bool enabled);
    bool fileExists(const QString &folder, const QString &name) const;
    void addDeleteFailure(const QString &name);
    void deleteNextSelected();

    QString currentPath() const { return m_currentPath; }
    FileSystemModel *model() const { return m_pModel; }
    QTableView *tableView() const { return m_pTable; }
    QString statusText() const;
    bool tableShown() const;
    QStringList pathBarPaths() const;
    int deleteTotal() const { return m_deleteTotal; }
    ImagePreviewDlg *imagePreview() const { return m_pImagePreview; }
    // The time-lapse player of the last previewed video while it is open.
    TimelapsePreviewDlg *timelapsePreview() const { return m_pTimelapsePreview; }

    // Listing rows of name, size and time, as the machine sent them; companion folders dropped.
    static std::vector<QStringList> parseListing(const QString &reply);
    // The folder a reply lists, in the machine's form with a trailing "/", from the command the
    // machine repeats first; empty when it does not.
    static QString listingFolder(const QString &reply);
    static bool isListingEcho(const QStringList &fields);
    static FileItem makeItem(const QString &folder, const QStringList &row);
    static QString formatSize(qint64 bytes);
    static QString formatTime(const QString &field);
    // Blank, "?", "*", "!" and "~" in the machine's byte form.
    static QString escapeMachineName(const QString &name);
    // A folder name the machine can take: not empty, no "/", not "." or "..", no controls.
    static bool isAcceptableFolderName(const QString &name);

signals:
    void requestCmdLsGCodes(std::string cmd);
    void requestCmdDelGCodes(ButtonType btn, std::string cmd);
    void requestCmdMoveFileGCodes(std::string source, std::string destination);
    void requestCmdDownLoadFileGCodes(ButtonType btn, std::string cmd);
    void requestCmdNewFolder(std::string cmd);
    void requestUpload(ButtonType btn, QStringList filePaths, QString currentPath);
    void selectionHasItems(QVector<FileItem> selectedItems);
    void selectionStateChanged(bool hasSelection);
    void sigPreviewVideoRequested(QString path);

public slots:
    void sltNavigateToPath(const QString &path);
    void onHeaderClicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool browsingAllowed() const;
    void showStatus(const QString &text);
    void showFolder();
    void rebuildPathBar();
    void setBrowsingControlsEnabled(bool enabled);
    void updateActionButtons();
    void onTableSelectionChanged();
    void onTableViewDoubleClicked(const QModelIndex &index);
    void onDownloadButtonClicked(const QModelIndex &index);
    // Select and Download: the file at index goes to the control page with why.
    void requestFileDownload(const QModelIndex &index, ButtonType why);
    void onSelectButtonClicked(const QModelIndex &index);
    void onDeleteButtonClicked(const QModelIndex &index);
    void onPreviewButtonClicked(const QModelIndex &index);
    void onRenameButtonClicked(const QModelIndex &index);
    void on_btnBrdrDelete_clicked();
    void on_btnBrdrNewFolder_clicked();
    void on_pushButton_Upload_clicked();
    void retranslate();
    bool ask(const QString &title, const QString &text);
    void inform(const QString &title, const QString &text);

    QString m_currentPath = QString::fromLatin1(kGCodeRoot);
    int m_tab = 1;
    QMap<QString, std::vector<QStringList>> m_directoryData;
    // Listings asked for and not yet answered, oldest first: a reply belongs to the front one.
    QStringList m_pendingListings;
    QVector<FileItem> m_selectedItems;
    QStringList m_deleteFailures;
    int m_deleteTotal = 0;
    bool m_updatingSelection = false;
    QString m_statusKey;
    Modals m_modals;
    MachineController *m_pMachineControl = nullptr;

    QPushButton *m_pTabGCodes = nullptr;
    QPushButton *m_pTabVideos = nullptr;
    QLineEdit *m_pSearch = nullptr;
    QWidget *m_pPathBar = nullptr;
    QHBoxLayout *m_pathLayout = nullptr;
    QPushButton *m_pPreview = nullptr;
    QPushButton *m_pSelect = nullptr;
    QPushButton *m_pDownload = nullptr;
    QPushButton *m_pRename = nullptr;
    QPushButton *m_pDelete = nullptr;
    QPushButton *m_pNewFolder = nullptr;
    QPushButton *m_pUpload = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QTableView *m_pTable = nullptr;
    QLabel *m_pStatus = nullptr;
    FileSystemModel *m_pModel = nullptr;
    CheckBoxHeaderView *m_pHeader = nullptr;
    FileSystemItemDelegate *m_pDelegate = nullptr;
    QPointer<ImagePreviewDlg> m_pImagePreview;
    QPointer<TimelapsePreviewDlg> m_pTimelapsePreview;
};
