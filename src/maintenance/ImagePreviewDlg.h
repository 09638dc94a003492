#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class MachineController;
class QLabel;
enum TransState : int;

// Shows a picture from the machine's card: downloads it into the preview cache, shows it
// scaled to at most 60 % of the screen and removes the cached copy. GUI thread.
class ImagePreviewDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ImagePreviewDlg(QWidget *parent = nullptr);
    ~ImagePreviewDlg() override;

    void setMachineController(MachineController *controller);
    // remotePath in the machine's form; false when nothing could be started.
    bool loadRemoteImage(const QString &remotePath);
    QImage image() const { return m_image; }
    bool isWaiting() const { return !m_strCache.isEmpty(); }

    // "<AppData>/ImagePreview"; the only place the dialog writes to.
    static QString cacheRoot();
    // The cache file for a machine path: one plain name below the cache root, or empty when
    // the name would leave it.
    static QString cachePathFor(const QString &remotePath);

signals:
    void imageShown();

private:
    void onTransferFinished(TransState state, const QString &message, bool isUpload);

    MachineController *m_pMachineControl = nullptr;
    QLabel *m_pLabel = nullptr;
    QString m_strCache;
    QImage m_image;
};
