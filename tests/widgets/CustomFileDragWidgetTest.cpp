// Behaviour of the file drop area: extension filtering per file type, drops (order, remote
// addresses, odd names), the remembered last file in config.ini, drag-enter acceptance, dialog
// filters, and the file dialog opened by a click.

#include <widgets/CustomFileDragWidget.h>

#include "WidgetsTestSupport.h"

#include <support/Gui.h>
#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives CustomFileDragWidget with synthetic drag, drop and mouse events and checks what it emits,
// what it writes to config.ini and how it sets up its file dialog. The fixture supplies an
// application data folder, a folder for test files and the widget, and its helpers read and write
// the remembered path through their own QSettings objects. Drops run as an enter followed by a
// drop, with the extension filter applied at the drop. Dialog tests register a handler before they
// press, since the dialog is dealt with during the press. The filter texts and suffix lists are
// static and are tested without a widget.
const QString kKey = QStringLiteral("Project/previousOpenModel");

// Expected filter for the types without a family of their own, 5 and -1, and the first entry for
// type 0. It has no *.gd1 or *.zip, which only the type 3 filter offers.
const QString kShortAllFiles = QStringLiteral(
    "All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl "
    "*.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 "
    "*.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)");

// Stores one list per sigFilterStrings emission, so the size of the vector counts signals and each
// element holds the files of one signal. A drop of several files must therefore give one element,
// not several.
struct Recorder
{
    std::vector<QStringList> lists;
    QMetaObject::Connection connection;
    explicit Recorder(CustomFileDragWidget &area)
    {
        connection = QObject::connect(&area, &CustomFileDragWidget::sigFilterStrings, &area,
                                      [this](const QStringList &files) { lists.push_back(files); });
    }
    // The lambda captures this object, so it is disconnected before the vector goes away; the area
    // outlives the recorder in these tests.
    ~Recorder() { QObject::disconnect(connection); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
};

class CustomFileDragWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(files.isValid()); }

    QString configPath() const { return appData.appDataDir() + QStringLiteral("/config.ini"); }

    QString remembered() const
    {
        // A new QSettings object is opened for each read, so the answer comes from what the widget
        // stored under the key and not from state held by the fixture.
        QSettings settings(configPath(), QSettings::IniFormat);
        // QSettings in Qt 5 reads and writes INI text as Latin-1 with escapes unless a codec is
        // set. Reader and writer have to agree on it for names with other characters to come back
        // unchanged.
        settings.setIniCodec("UTF-8");
        return settings.value(kKey).toString();
    }

    void remember(const QString &path) const
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        // The value reaches the file when the local QSettings object is destroyed at the end of
        // this function, so the widget can find it afterwards.
        settings.setValue(kKey, path);
    }

    // Creates an (empty) file in the temporary folder and returns its path.
    QString file(const QString &name) const
    {
        // The name may contain a subfolder, but that folder has to exist already, since opening a
        // file does not create it.
        const QString path = files.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("x");
        return path;
    }

    // A drop reaches only the widget that accepted the drag's entry, as on the desktop.
    void drop(const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &enter);
        // A failed ASSERT leaves only this helper, not the calling test. The drop is then not
        // sent, and the caller's check on the recorded lists shows the failure.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &event);
    }

    void dropPaths(const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        drop(urls);
    }

    // Declared before the area, so the data folder is set up before the widget is constructed and
    // removed only after the widget is gone.
    fenrik::test::TempAppData appData;
    QTemporaryDir files;
    CustomFileDragWidget area;
};

void press(QWidget *target, Qt::MouseButton button)
{
    // Only a press is sent, with no release, because the press by itself opens the dialog.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Only the text after the last dot counts, in any case: bracket.stl.zip is refused for type 2 but
// taken for type 3, which lists zip. A name without a dot, such as stl, or with nothing after it,
// such as bracket., has no usable extension. Types 5 and -1 accept no file at all, although their
// dialog filter lists many.
TEST_F(CustomFileDragWidgetTest, AcceptsExtensionsOfTheFileTypeInAnyCase)
{
    struct Case
    {
        int type;
        const char *name;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {2, "bracket.STL", true},     {2, "bracket.Step", true}, {2, "bracket.jpeg", false},
        {0, "photo.jpeg", true},      {1, "photo.jpeg", true},   {1, "logo.SVG", true},
        {1, "bracket.stl", false},    {0, "job.gcode", true},    {0, "board.gd1", false},
        {3, "board.GTL", true},       {3, "board.gd1", true},    {3, "fab.zip", true},
        {3, "board.gml", false},      {3, "board.gcode", false}, {4, "part.stp", true},
        {4, "part.stl", false},       {5, "bracket.stl", false}, {-1, "photo.png", false},
        {2, "Makefile", false},       {2, "bracket.", false},    {2, "bracket.stl.zip", false},
        {3, "bracket.stl.zip", true}, {2, "stl", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name);
        area.setFileType(c.type);
        // The file is never created, so the decision rests on the name alone.
        const QString path = files.filePath(QLatin1String(c.name));
        EXPECT_EQ(area.isAcceptedFile(path), c.accepted);

        // A new recorder for each row keeps the reports of earlier rows out of the count.
        Recorder recorder(area);
        dropPaths({path});
        if (c.accepted) {
            ASSERT_EQ(recorder.lists.size(), 1u);
            EXPECT_EQ(recorder.lists.front(), QStringList{path});
        } else {
            // The drag itself was accepted, as the helper asserts; the refusal comes only at the
            // drop and shows as silence, not as an empty list.
            EXPECT_TRUE(recorder.lists.empty());
        }
    }
}

TEST_F(CustomFileDragWidgetTest, MixedDropEmitsAcceptedInOrderAndRemembersTheLast)
{
    area.setFileType(2);
    Recorder recorder(area);
    const QString first = file(QStringLiteral("a.stl"));
    const QString refused = file(QStringLiteral("notes.txt"));
    const QString second = file(QStringLiteral("b.OBJ"));
    const QString refusedLast = file(QStringLiteral("photo.png"));
    // Five addresses, two accepted: notes.txt and photo.png fail the type 2 filter, and the web
    // address is left out although its name ends in .stl. The refused photo.png comes last on
    // purpose, so remembering the last dropped file instead of the last accepted one would fail.
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(refused),
          QUrl(QStringLiteral("https://example.invalid/remote.stl")), QUrl::fromLocalFile(second),
          QUrl::fromLocalFile(refusedLast)});

    ASSERT_EQ(recorder.lists.size(), 1u);
    EXPECT_EQ(recorder.lists.front(), (QStringList{first, second}));
    EXPECT_EQ(remembered(), second);
}

TEST_F(CustomFileDragWidgetTest, RefusedDropEmitsNothingAndKeepsTheRememberedPath)
{
    const QString earlier = file(QStringLiteral("earlier.stl"));
    // Something is stored first so that a refused drop which cleared or replaced the entry would
    // be noticed.
    remember(earlier);
    area.setFileType(2);
    Recorder recorder(area);
    dropPaths({file(QStringLiteral("notes.txt")), file(QStringLiteral("photo.png"))});
    drop({QUrl(QStringLiteral("https://example.invalid/remote.stl"))});
    EXPECT_TRUE(recorder.lists.empty());
    EXPECT_EQ(remembered(), earlier);
}

TEST_F(CustomFileDragWidgetTest, OddFileNamesStayPlainPaths)
{
    area.setFileType(0);
    Recorder recorder(area);
    // The names hold characters with a meaning in shells, URLs and INI files. A # could be cut off
    // as a URL fragment, a % read as an escape, and a semicolon or quote could upset the stored
    // value, so both the emitted list and the remembered path are compared in full.
    const QStringList names = {
        QStringLiteral("my model; rm -rf ~.stl"),
        QStringLiteral("100% $(whoami) `id`.dxf"),
        QStringLiteral("\u96f6\u4ef6 #1 & 2.STEP"),
        QStringLiteral("quote'\"name.svg"),
    };
    QStringList paths;
    for (const QString &name : names)
        paths << file(name);
    dropPaths(paths);
    ASSERT_EQ(recorder.lists.size(), 1u);
    EXPECT_EQ(recorder.lists.front(), paths);
    EXPECT_EQ(remembered(), paths.last());
    // The files must still be there after the drop: taking a path must not move, rename or delete
    // anything.
    for (const QString &path : paths)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(CustomFileDragWidgetTest, FirstRememberedFileCreatesTheSettingsFile)
{
    // Confirms the starting point, as the test means nothing if the settings file already exists.
    ASSERT_FALSE(QFile::exists(configPath()));
    area.setFileType(4);
    const QString part = file(QStringLiteral("part.step"));
    dropPaths({part});
    EXPECT_TRUE(QFile::exists(configPath()));
    EXPECT_EQ(remembered(), part);
}

TEST_F(CustomFileDragWidgetTest, DragEnterTakesOnlyUrls)
{
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool accepted;
    };
    // Entry is judged by the kind of data, not by its content: a web address is let in here and
    // sorted out only at the drop. Plain text is refused even when it spells a file path.
    const std::vector<Case> cases = {
        {"file url", [](QMimeData &m) { m.setUrls({QUrl::fromLocalFile("/tmp/a.stl")}); }, true},
        {"web url", [](QMimeData &m) { m.setUrls({QUrl("https://example.invalid/a")}); }, true},
        {"plain text", [](QMimeData &m) { m.setText(QStringLiteral("/tmp/a.stl")); }, false},
        {"nothing", [](QMimeData &) {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        c.fill(mime);
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &event);
        EXPECT_EQ(event.isAccepted(), c.accepted);
        if (c.accepted) {
            // The drag offers both copy and move. The area must settle on copy, so that the source
            // application does not treat the files as moved and remove them.
            EXPECT_EQ(event.dropAction(), Qt::CopyAction);
            // The accepting widget stays the application's drop target until the drag leaves;
            // left as that, it would receive the next test's drag events after it is gone.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(&area, &leave);
        }
    }
}

TEST(CustomFileDragWidget, DialogFiltersPerType)
{
    const QString pcb = QStringLiteral(
        "PCB / Gerber / Drill / ZIP (*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top "
        "*.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 "
        "*.xln *.drl *.pcb *.wt5 *.txt *.rou *.gd1 *.gg1 *.gdd *.zip)");
    struct Case
    {
        int type;
        QString filter;
    };
    const std::vector<Case> cases = {
        {1, QStringLiteral("Image, Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)")},
        {2, QStringLiteral("CAD(*.stl *.step *.stp *.obj)")},
        {3, pcb},
        {4, QStringLiteral("STEP(*.step *.stp)")},
        {5, kShortAllFiles},
        {-1, kShortAllFiles},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(CustomFileDragWidget::dialogFilter(c.type), c.filter);
    }
    // The 34 suffixes are the ones in the pcb filter above, so a suffix added to that type changes
    // both expectations.
    EXPECT_EQ(CustomFileDragWidget::acceptedSuffixes(3).size(), 34);
    // An empty list here is why type 5 accepts nothing, even though its dialog filter falls back
    // to the full list.
    EXPECT_TRUE(CustomFileDragWidget::acceptedSuffixes(5).isEmpty());

    // Type 0 offers every kind first, then one filter per family.
    const QStringList type0 = CustomFileDragWidget::dialogFilter(0).split(QStringLiteral(";;"));
    ASSERT_EQ(type0.size(), 6);
    EXPECT_EQ(type0.front(), kShortAllFiles);
    EXPECT_EQ(type0.at(1), QStringLiteral("Image(*.jpg *.jpeg *.bmp *.png)"));
    EXPECT_EQ(type0.at(2), QStringLiteral("CAD(*.stl *.step *.stp *.obj)"));
    EXPECT_EQ(type0.at(3), QStringLiteral("DXF(*.dxf)"));
    EXPECT_EQ(type0.at(4), QStringLiteral("SVG(*.svg)"));
    EXPECT_TRUE(type0.at(5).startsWith(QStringLiteral("Gerber(*.gbr *.gdl")));
    EXPECT_TRUE(type0.at(5).endsWith(QStringLiteral("*.rou *.gml *.gcode)")));
}

TEST_F(CustomFileDragWidgetTest, ClickOpensTheDialogAtTheRememberedFileWithTheTypeFilter)
{
    // The helper that creates files does not create folders, so this one has to come first.
    QDir(files.path()).mkpath(QStringLiteral("models"));
    const QString last = file(QStringLiteral("models/last.stl"));
    remember(last);
    area.setFileType(3);
    // The start folder is set to another place to show that the remembered file takes precedence
    // over it. That file is an .stl, which type 3 does not accept, and its folder is used all the
    // same.
    area.setStartFolder(QStringLiteral("/somewhere/else"));
    Recorder recorder(area);

    QString title;
    QString directory;
    QStringList filters;
    // Registered before the press, because the checks below run as soon as the press returns and
    // need the values copied here. The dialog is rejected inside the handler so that the press can
    // return at all.
    widgetstest::whenDialogOpens<QFileDialog>(&area, [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    // The right button is used here and the left one in the other dialog tests, so both are shown
    // to open it.
    press(&area, Qt::RightButton);

    EXPECT_EQ(title, QStringLiteral("Select File"));
    EXPECT_EQ(directory, QFileInfo(last).absolutePath());
    EXPECT_EQ(filters, QStringList{CustomFileDragWidget::dialogFilter(3)});
    // Cancelled: nothing reported, nothing remembered anew.
    EXPECT_TRUE(recorder.lists.empty());
    EXPECT_EQ(remembered(), last);
}

// A new account remembers no model: the dialog opened in the process's working folder,
// wherever the program happened to be started from.
TEST_F(CustomFileDragWidgetTest, DialogOnANewAccountOpensInTheDocumentsFolder)
{
    fenrik::test::ScopedEnvironment environment;
    const QString home = files.path() + QStringLiteral("/home");
    // The folder has to exist, since a file dialog does not settle in a missing directory.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(files.path() + QStringLiteral("/started-here"));
    // On Unix Qt derives the home folder from HOME, so the documents folder now lies inside the
    // temporary folder and not in the account running the tests.
    environment.set("HOME", QFile::encodeName(home));
    const QString working = QDir::currentPath();
    // The working folder is made different from the documents folder, or the two possible results
    // could not be told apart.
    QDir::setCurrent(files.path() + QStringLiteral("/started-here"));
    // Puts the working folder back when the test body ends, also after a failed assertion, and so
    // before the fixture deletes the temporary folder that contains it.
    const auto back = qScopeGuard([&] { QDir::setCurrent(working); });

    QString directory;
    widgetstest::whenDialogOpens<QFileDialog>(&area, [&](QFileDialog *dialog) {
        directory = dialog->directory().absolutePath();
        dialog->reject();
    });
    press(&area, Qt::LeftButton);
    EXPECT_EQ(directory, home + QStringLiteral("/Documents"));
}

TEST_F(CustomFileDragWidgetTest, FilesChosenInTheDialogAreFilteredAndRemembered)
{
    // Type 5 has no accepted suffixes, so only its filter text is looked at and the dialog is
    // cancelled.
    area.setFileType(5);
    QStringList filters;
    widgetstest::whenDialogOpens<QFileDialog>(&area, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    press(&area, Qt::LeftButton);
    EXPECT_EQ(filters, QStringList{kShortAllFiles});

    area.setFileType(1);
    // Created after the cancelled dialog, so the single list expected below can come only from the
    // accepted one.
    Recorder recorder(area);
    const QString chosen = file(QStringLiteral("logo.svg"));
    widgetstest::whenDialogOpens<QFileDialog>(&area, [&](QFileDialog *dialog) {
        // The dialog ignores a selection made while its file name field has the focus, which
        // it may or may not have by now.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(chosen);
        // QFileDialog hides its override; the dialog's public slot reaches it.
        static_cast<QDialog *>(dialog)->accept();
        // If the dialog refused the file it would stay open and the press would not return. The
        // failure is recorded and the dialog rejected, so the test ends instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog did not take " << chosen.toStdString();
            dialog->reject();
        }
    });
    press(&area, Qt::LeftButton);
    // A file picked in the dialog takes the same route as a dropped one: a single emission with
    // its path, which is then remembered.
    ASSERT_EQ(recorder.lists.size(), 1u);
    EXPECT_EQ(recorder.lists.front(), QStringList{chosen});
    EXPECT_EQ(remembered(), chosen);
}

// Saves a picture for a person to look at; the image itself is not compared, only a few properties
// of the widget are.
TEST(CustomFileDragWidget, RendersForReview)
{
    QWidget host;
    host.setStyleSheet(QStringLiteral("QWidget { background: #E5E7EB; }"));
    host.resize(240, 120);
    auto *area = new CustomFileDragWidget(&host);
    // Leaves 20 pixels of the grey host visible on each side, 240 - 200 and 120 - 80 split in two,
    // so the edges of the area can be seen in the saved picture.
    area->setGeometry(20, 20, 200, 80);
    EXPECT_TRUE(area->acceptDrops());
    EXPECT_EQ(area->windowTitle(), QStringLiteral("Select File"));
    EXPECT_EQ(area->contentsMargins(), QMargins(0, 0, 0, 0));
    host.show();
    QApplication::processEvents();
    fenrik::test::savePng(&host, QStringLiteral("CustomFileDragWidget.png"));
}

} // namespace
