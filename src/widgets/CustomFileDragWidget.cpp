/*
 * Collects file paths from a drop or from a file dialog and passes on those whose extension fits
 * the current file type. Both ways end in filterFiles, which replaces the list of accepted files,
 * stores the last one in the settings and then emits the signal. The file type selects both the
 * suffixes used for checking and the filter shown in the dialog. Checking looks at names only and
 * opens none of the files.
 */
#include "CustomFileDragWidget.h"

#include "internal/Log.h"

#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>

#include <initializer_list>
#include <memory>

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP marks, or dialogFilter finds no translation and
// shows the English text.
const char *const kContext = "CustomFileDragWidget";

const char *const kSelectFileText = QT_TRANSLATE_NOOP("CustomFileDragWidget", "Select File");

// The whole text is the translation key, so any edit to it needs the translations updated as well.
// Two semicolons separate the entries of the dialog's filter list.
const char *const kFilterAllTypes = QT_TRANSLATE_NOOP(
    "CustomFileDragWidget",
    "All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl "
    "*.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 "
    "*.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode);;"
    "Image(*.jpg *.jpeg *.bmp *.png);;CAD(*.stl *.step *.stp *.obj);;DXF(*.dxf);;SVG(*.svg);;"
    "Gerber(*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko "
    "*.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt "
    "*.rou *.gml *.gcode)");
const char *const kFilterImageVector = QT_TRANSLATE_NOOP(
    "CustomFileDragWidget", "Image, Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)");
const char *const kFilterCad =
    QT_TRANSLATE_NOOP("CustomFileDragWidget", "CAD(*.stl *.step *.stp *.obj)");
// dialogFilter fills in %1 after translation, so a translated text has to keep it.
const char *const kFilterPcb =
    QT_TRANSLATE_NOOP("CustomFileDragWidget", "PCB / Gerber / Drill / ZIP (%1)");
const char *const kFilterStep = QT_TRANSLATE_NOOP("CustomFileDragWidget", "STEP(*.step *.stp)");
const char *const kFilterAllFiles = QT_TRANSLATE_NOOP(
    "CustomFileDragWidget",
    "All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl "
    "*.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 "
    "*.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)");

QStringList suffixList(std::initializer_list<const char *> suffixes)
{
    QStringList list;
    for (const char *suffix : suffixes)
        list << QLatin1String(suffix);
    return list;
}

// Each use opens its own QSettings, and going through here gives reading and writing the same file
// and codec.
std::unique_ptr<QSettings> openConfig()
{
    auto settings = std::make_unique<QSettings>(AppDataPaths::configIni(), QSettings::IniFormat);
    // Has to come before the first read or write, so that paths with non-ASCII characters are read
    // back as they were written.
    settings->setIniCodec("UTF-8");
    return settings;
}

} // namespace

CustomFileDragWidget::CustomFileDragWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr(kSelectFileText));
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
    setContentsMargins(0, 0, 0, 0);
}

CustomFileDragWidget::~CustomFileDragWidget() = default;

// Takes effect at the next check or dialog; files accepted earlier are not filtered again.
void CustomFileDragWidget::setFileType(int type)
{
    m_nFileType = type;
}

void CustomFileDragWidget::setStartFolder(const QString &folder)
{
    m_strStartFolder = folder;
}

QStringList CustomFileDragWidget::acceptedSuffixes(int type)
{
    // Entries must be lower case, since callers lower the path's suffix and then compare exactly.
    // Type 3 also supplies the dialog patterns; the other lists are repeated in the filter texts
    // above, so a new extension must be added in both places.
    switch (type) {
    case 0:
        return suffixList({"dxf", "svg", "jpg", "jpeg", "bmp", "png",  "stl", "step", "stp",
                           "obj", "gbr", "gdl", "gtl",  "pho", "gpt",  "gpb", "gbl",  "gbp",
                           "grb", "top", "bot", "gm2",  "gbo", "gko",  "art", "cmp",  "sol",
                           "gm3", "gbs", "gts", "gto",  "gtp", "gm1",  "gm4", "xln",  "drl",
                           "pcb", "wt5", "txt", "rou",  "gml", "gcode"});
    case 1:
        return suffixList({"dxf", "svg", "jpg", "jpeg", "bmp", "png"});
    case 2:
        return suffixList({"stl", "step", "stp", "obj"});
    case 3:
        return suffixList({"gbr", "gdl", "gtl", "pho", "gpt", "gpb", "gbl", "gbp", "grb",
                           "top", "bot", "gm2", "gbo", "gko", "art", "cmp", "sol", "gm3",
                           "gbs", "gts", "gto", "gtp", "gm1", "gm4", "xln", "drl", "pcb",
                           "wt5", "txt", "rou", "gd1", "gg1", "gdd", "zip"});
    case 4:
        return suffixList({"step", "stp"});
    default:
        return {};
    }
}

QString CustomFileDragWidget::dialogFilter(int type)
{
    switch (type) {
    case 0:
        return QCoreApplication::translate(kContext, kFilterAllTypes);
    case 1:
        return QCoreApplication::translate(kContext, kFilterImageVector);
    case 2:
        return QCoreApplication::translate(kContext, kFilterCad);
    case 3: {
        QStringList patterns;
        // Turns each suffix into a pattern, so gbr becomes *.gbr, and the patterns are joined with
        // spaces as the dialog expects.
        for (const QString &suffix : acceptedSuffixes(3))
            patterns << QStringLiteral("*.") + suffix;
        return QCoreApplication::translate(kContext, kFilterPcb)
            .arg(patterns.join(QLatin1Char(' ')));
    }
    case 4:
        return QCoreApplication::translate(kContext, kFilterStep);
    default:
        return QCoreApplication::translate(kContext, kFilterAllFiles);
    }
}

bool CustomFileDragWidget::isAcceptedFile(const QString &path) const
{
    // The suffix is what follows the last dot: board.v2.GBR gives gbr. The file does not have to
    // exist.
    return acceptedSuffixes(m_nFileType).contains(QFileInfo(path).suffix().toLower());
}

void CustomFileDragWidget::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    selectFiles();
}

void CustomFileDragWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting here is what allows a drop to follow. Suffixes are not checked yet, so files of
    // another type are dropped from the list only in filterFiles.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CustomFileDragWidget::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    QStringList paths;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        // Only local files: a dropped web address or other scheme is never fetched or opened.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // With no local file among the URLs the list is empty; filterFiles then clears the previous
    // result and emits nothing.
    filterFiles(paths);
}

void CustomFileDragWidget::selectFiles()
{
    // Read again on each call, so a path stored meanwhile through another settings object is
    // picked up.
    m_strStartFolder = openConfig()->value(QLatin1String(kPreviousOpenModelKey)).toString();
    const QString start = DialogFolders::startPath(m_strStartFolder);
    const QStringList chosen =
        chooseFiles ? chooseFiles(this, tr(kSelectFileText), start, dialogFilter(m_nFileType))
                    : QFileDialog::getOpenFileNames(this, tr(kSelectFileText), start,
                                                    dialogFilter(m_nFileType));
    // A cancelled dialog returns an empty list, so no signal is sent and the remembered path
    // stays.
    filterFiles(chosen);
}

void CustomFileDragWidget::filterFiles(const QStringList &paths)
{
    // The list holds the latest selection only. For type 1, the paths a.dxf, b.txt and c.svg leave
    // a.dxf and c.svg, and c.svg is remembered.
    m_lstAcceptedFiles.clear();
    const QStringList suffixes = acceptedSuffixes(m_nFileType);
    for (const QString &path : paths) {
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            m_lstAcceptedFiles << path;
    }
    if (m_lstAcceptedFiles.isEmpty())
        return;

    const std::unique_ptr<QSettings> settings = openConfig();
    // Stores the absolute path including the file name, not just its folder.
    settings->setValue(QLatin1String(kPreviousOpenModelKey),
                       QDir(m_lstAcceptedFiles.constLast()).absolutePath());
    // Writes at once, so that status below reports a write error and other settings objects can
    // read the new value.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        qCWarning(lcWidgets) << "CustomFileDragWidget: cannot remember the last file in"
                             << settings->fileName();
    // Sent even when saving failed, since that affects only where the next dialog starts.
    emit sigFilterStrings(m_lstAcceptedFiles);
}
