#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDragEnterEvent;
class QDropEvent;
class QMouseEvent;

// An area that takes files dropped from the desktop or, when clicked, chosen in a file dialog.
// It keeps only the files whose extension belongs to its file type, reports them with
// sigFilterStrings and remembers the last one under "Project/previousOpenModel" in the per-user
// config.ini, where the dialog opens next time. Dropped names are only ever used as paths.
// GUI thread only.
//
// File types: 0 every importable kind, 1 images and vectors, 2 CAD meshes, 3 PCB data,
// 4 STEP; any other type accepts nothing.
class CustomFileDragWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CustomFileDragWidget(QWidget *parent = nullptr);
    ~CustomFileDragWidget() override;

    void setFileType(int type);
    int fileType() const { return m_nFileType; }
    // Overwritten by the remembered path each time the dialog opens.
    void setStartFolder(const QString &folder);

    // Settings key of the last model file taken, shared with the work area's model import so
    // every model dialog opens where the user last took a model from.
    static constexpr char kPreviousOpenModelKey[] = "Project/previousOpenModel";

    // Lower-case extensions without the dot; empty for an unknown type.
    static QStringList acceptedSuffixes(int type);
    // The translated file dialog filter of the type.
    static QString dialogFilter(int type);
    // Whether the path's extension, in lower case, belongs to the current file type.
    bool isAcceptedFile(const QString &path) const;

    // The file question of a click: the chosen files, or none; unset: the file dialog.
    // Tests answer it instead.
    std::function<QStringList(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter)>
        chooseFiles;

public slots:
    // Asks for files of the type, starting where the last model was taken, and takes the
    // chosen ones as a drop of them.
    void selectFiles();

signals:
    void sigFilterStrings(const QStringList &fileList);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void filterFiles(const QStringList &paths);

    QStringList m_lstAcceptedFiles;
    int m_nFileType = 0;
    QString m_strStartFolder;
};
