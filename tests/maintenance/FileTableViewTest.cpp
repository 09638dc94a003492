// The file table's header box and the row buttons, clicked on a real view.
#include <maintenance/internal/CheckBoxHeaderView.h>
#include <maintenance/internal/FileSystemItemDelegate.h>
#include <maintenance/FileSystemModel.h>
#include <widgets/WidgetResources.h>

#include <QLineEdit>
#include "FileTableTestSupport.h"

#include <QSignalSpy>
#include <QTableView>
#include <QDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using fenrik::test::fileEntry;

class FileTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        header = new CheckBoxHeaderView(Qt::Horizontal, &view);
        delegate = new FileSystemItemDelegate(&view);
        view.setHorizontalHeader(header);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.setColumnWidth(0, 700);
        view.resize(1000, 400);
        model.setItems({fileEntry(QStringLiteral("folder"), Directory), fileEntry(QStringLiteral("part.nc"), GCode),
                        fileEntry(QStringLiteral("clip.avi"), Video)});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The page keeps the header box in step with the marks.
        QObject::connect(header, &CheckBoxHeaderView::checkBoxClicked, &model, [this](bool on) {
            on ? model.checkAll() : model.uncheckAll();
        });
    }

    QPoint buttonPoint(int row, int button) const
    {
        const QRect cell = view.visualRect(model.index(row, 0));
        return FileSystemItemDelegate::buttonRect(cell, button).center();
    }

    // A checked row that is the only selected one shows its buttons.
    void selectOnly(int row)
    {
        model.uncheckAll();
        model.setRowChecked(row, true);
        delegate->selectedCount = 1;
    }

    FileSystemModel model;
    QTableView view;
    CheckBoxHeaderView *header = nullptr;
    FileSystemItemDelegate *delegate = nullptr;
};

TEST_F(FileTable, HeaderBoxChecksEveryRowFromAPartialSelectionAndNeverSorts)
{
    model.setRowChecked(1, true);
    header->setChecked(model.isAllChecked());
    QSignalSpy clicked(header, &CheckBoxHeaderView::checkBoxClicked);
    QSignalSpy sections(header, &QHeaderView::sectionClicked);
    const QPoint box = header->checkBoxRect().center();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    EXPECT_TRUE(model.isAllChecked());
    EXPECT_EQ(sections.count(), 0);

    // Pressed on the box, released elsewhere: nothing changes and nothing sorts.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, box);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, box + QPoint(120, 0));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(header->isChecked());
    EXPECT_EQ(sections.count(), 0);

    // In single selection the box is gone and a click there is a section click.
    header->setSingleSelectionMode(true);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(sections.count(), 1);
}

TEST_F(FileTable, RowButtonsFireOnlyOnTheOneCheckedRowAndWhereTheyWerePressed)
{
    QSignalSpy select(delegate, &FileSystemItemDelegate::selectButtonClicked);
    QSignalSpy preview(delegate, &FileSystemItemDelegate::previewButtonClicked);
    QSignalSpy download(delegate, &FileSystemItemDelegate::downloadButtonClicked);
    QSignalSpy rename(delegate, &FileSystemItemDelegate::renameButtonClicked);
    QSignalSpy remove(delegate, &FileSystemItemDelegate::deleteButtonClicked);
    QWidget *port = view.viewport();
    // Rows sort directories first: folder, clip.avi, part.nc.
    const int folder = model.indexOfItem(fileEntry(QStringLiteral("folder"), Directory)).row();
    const int clip = model.indexOfItem(fileEntry(QStringLiteral("clip.avi"), Video)).row();
    const int part = model.indexOfItem(fileEntry(QStringLiteral("part.nc"), GCode)).row();

    selectOnly(part);
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::SelectButton));
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::DownloadButton));
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(download.count(), 1);
    // Pressed on rename, released on delete: neither.
    QTest::mousePress(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::RenameButton));
    QTest::mouseRelease(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::DeleteButton));
    EXPECT_EQ(rename.count(), 0);
    EXPECT_EQ(remove.count(), 0);

    // Pictures and videos preview instead of being selected as the job.
    selectOnly(clip);
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(clip, FileSystemItemDelegate::SelectButton));
    EXPECT_EQ(preview.count(), 1);
    EXPECT_EQ(select.count(), 1);

    // A folder has rename and delete only.
    selectOnly(folder);
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(folder, FileSystemItemDelegate::DownloadButton));
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(folder, FileSystemItemDelegate::DeleteButton));
    EXPECT_EQ(download.count(), 1);
    EXPECT_EQ(remove.count(), 1);

    // With two rows selected a checked row shows no buttons, and its clicks do nothing.
    selectOnly(part);
    delegate->selectedCount = 2;
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::DeleteButton));
    EXPECT_EQ(remove.count(), 1);

    // On an unchecked row the press goes on to the view, which selects the row.
    model.uncheckAll();
    delegate->selectedCount = 1;
    view.clearSelection();
    QTest::mouseClick(port, Qt::LeftButton, {}, buttonPoint(part, FileSystemItemDelegate::RenameButton));
    EXPECT_EQ(rename.count(), 0);
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(part, 0)));
}

TEST_F(FileTable, RenameEditorIsBoundedAndGrowsWithItsText)
{
    const QModelIndex cell = model.index(0, 0);
    view.edit(cell);
    auto *editor = view.findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->maxLength(), FileSystemItemDelegate::kEditorMaxLength);
    EXPECT_EQ(editor->height(), FileSystemItemDelegate::kEditorHeight);
    EXPECT_EQ(editor->text(), QStringLiteral("folder"));
    const QRect visual = view.visualRect(cell);
    const int before = editor->width();
    editor->setText(QStringLiteral("a much longer folder name"));
    EXPECT_GT(editor->width(), before);
    EXPECT_EQ(editor->width(),
              editor->fontMetrics().horizontalAdvance(editor->text()) + 50);
    // Never past 10 pixels before the select button.
    editor->setText(QString(48, QLatin1Char('W')));
    EXPECT_LE(editor->geometry().right(), visual.right() - 201 - 10);
    QTest::keyClick(editor, Qt::Key_Escape);
}

// The table with a checked row in both languages; with FENRIK_SCREENSHOT_DIR set the
// pictures are written there.
TEST_F(FileTable, PicturesInEnglishAndChinese)
{
    const int part = model.indexOfItem(fileEntry(QStringLiteral("part.nc"), GCode)).row();
    selectOnly(part);
    delegate->setHoverRow(model.index(0, 0));
    registerWidgetResources();
    for (const char *language : {"en", "zh_CN"}) {
        QTranslator translator;
        if (QLatin1String(language) != QLatin1String("en")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        header->viewport()->update();
        const QImage shot = view.grab().toImage();
        // The checked row is painted with its own background.
        const QRect row = view.visualRect(model.index(part, 1));
        EXPECT_EQ(shot.pixelColor(row.center() + QPoint(0, view.horizontalHeader()->height() + 1)),
                  QColor(246, 246, 246));
        const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(dir + QStringLiteral("/file_table_%1.png").arg(QLatin1String(language)));
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
