// Behaviour of the expandable group list: expanding and collapsing groups, the row widgets of
// material entries, adding, renaming and deleting entries, and the selection marks.

#include <widgets/ExpandableListWidget.h>
#include <widgets/internal/MaterialItemWidget.h>
#include <widgets/MyMessageBox.h>

#include <support/Gui.h>
#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using fenrik::test::flushDeletes;
using fenrik::test::waitUntil;

namespace {

using Roles = ExpandableListWidget;

QString nameOf(const QListWidgetItem *item)
{
    const QString name = item->data(Roles::NameRole).toString();
    return name.isEmpty() ? item->text() : name;
}

// The rows top-down: groups as their names, children indented by two spaces.
QStringList rows(const QListWidget &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem *item = list.item(i);
        const bool isChild = item->data(Roles::LevelRole).toInt() == 1;
        names << (isChild ? QStringLiteral("  ") : QString()) + nameOf(item);
    }
    return names;
}

QListWidgetItem *rowNamed(const QListWidget &list, const QString &name)
{
    for (int i = 0; i < list.count(); ++i) {
        if (nameOf(list.item(i)) == name)
            return list.item(i);
    }
    return nullptr;
}

MaterialItemWidget *widgetOf(const QListWidget &list, QListWidgetItem *item)
{
    return item ? qobject_cast<MaterialItemWidget *>(list.itemWidget(item)) : nullptr;
}

QPushButton *rowButton(const QListWidget &list, const QString &row, const char *name)
{
    MaterialItemWidget *widget = widgetOf(list, rowNamed(list, row));
    return widget ? widget->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

// Row widgets commit a rename only from their commit timer; with none running, no report of
// an edit is on its way.
bool anyCommitPending(const QListWidget &list)
{
    const QList<QTimer *> timers =
        list.findChildren<QTimer *>(QStringLiteral("MaterialItemWidgetCommitTimer"));
    return std::any_of(timers.begin(), timers.end(),
                       [](const QTimer *timer) { return timer->isActive(); });
}

bool shows(const QListWidget &list, const QString &row, const char *buttonName)
{
    QPushButton *b = rowButton(list, row, buttonName);
    return b && !b->isHidden();
}

QLineEdit *editOf(const QListWidget &list, const QString &row)
{
    MaterialItemWidget *widget = widgetOf(list, rowNamed(list, row));
    return widget ? widget->findChild<QLineEdit *>(QStringLiteral("lineEdit")) : nullptr;
}

// A click as the user makes it: press and release on the row, through the viewport.
void clickRow(QListWidget &list, QListWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    fenrik::test::click(list.viewport(), list.visualItemRect(item).center());
}

void clickRow(QListWidget &list, const QString &name)
{
    clickRow(list, rowNamed(list, name));
}

// Two material groups with entries, in an active window.
struct Library
{
    QWidget window;
    ExpandableListWidget *list = nullptr;

    explicit Library(bool itemWidgets = true)
    {
        window.setGeometry(100, 100, 280, 420);
        list = new ExpandableListWidget(&window);
        list->setGeometry(0, 0, 280, 420);
        list->setItemWidgetsEnabled(itemWidgets);
        list->addGroup(QStringLiteral("Aluminium"), QStringLiteral("g-al"));
        list->addGroup(QStringLiteral("Wood"), QStringLiteral("g-wood"));
        list->addChild(QStringLiteral("Aluminium"), QStringLiteral("6061"), QStringLiteral("m-1"),
                       true);
        list->addChild(QStringLiteral("Aluminium"), QStringLiteral("7075"), QStringLiteral("m-2"),
                       true);
        list->addChild(QStringLiteral("Aluminium"), QStringLiteral("My plate"),
                       QStringLiteral("m-3"), false);
        list->addChild(QStringLiteral("Wood"), QStringLiteral("Oak"), QStringLiteral("m-4"), false);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
};

// Answers the next modal message box with `code` (0: closes it).
void answerNextBox(int code)
{
    QTimer::singleShot(0, qApp, [code] {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no modal MyMessageBox is running";
            return;
        }
        if (code == 0)
            box->reject();
        else
            box->button(code)->click();
    });
}

} // namespace

TEST(ExpandableListWidget, ChildrenShowOnlyWhileTheirGroupIsExpanded)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    const QStringList collapsed{QStringLiteral("Aluminium"), QStringLiteral("Wood")};
    const QStringList expanded{QStringLiteral("Aluminium"), QStringLiteral("  6061"),
                               QStringLiteral("  7075"), QStringLiteral("  My plate"),
                               QStringLiteral("Wood")};
    EXPECT_EQ(rows(list), collapsed);

    clickRow(list, QStringLiteral("Aluminium"));
    EXPECT_EQ(rows(list), expanded);
    EXPECT_TRUE(rowNamed(list, QStringLiteral("Aluminium"))->data(Roles::ExpandedRole).toBool());

    clickRow(list, QStringLiteral("Aluminium"));
    EXPECT_EQ(rows(list), collapsed);
    EXPECT_FALSE(rowNamed(list, QStringLiteral("Aluminium"))->data(Roles::ExpandedRole).toBool());

    // The same children come back, in the order they were added.
    clickRow(list, QStringLiteral("Aluminium"));
    EXPECT_EQ(rows(list), expanded);
}

TEST(ExpandableListWidget, RowsCarryTheirDataAndEntryWidgets)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    clickRow(list, QStringLiteral("Aluminium"));

    QListWidgetItem *group = rowNamed(list, QStringLiteral("Aluminium"));
    EXPECT_TRUE(group->text().isEmpty());
    EXPECT_EQ(group->data(Roles::IdRole).toString(), QStringLiteral("g-al"));
    EXPECT_EQ(group->data(Roles::LevelRole).toInt(), 0);
    MaterialItemWidget *groupWidget = widgetOf(list, group);
    ASSERT_NE(groupWidget, nullptr);
    EXPECT_TRUE(groupWidget->findChild<QWidget *>(QStringLiteral("label_icon"))->isHidden());

    struct Case
    {
        const char *name;
        const char *id;
        bool official;
    };
    const Case cases[] = {{"6061", "m-1", true}, {"7075", "m-2", true}, {"My plate", "m-3", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidgetItem *child = rowNamed(list, QLatin1String(c.name));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->data(Roles::IdRole).toString(), QLatin1String(c.id));
        EXPECT_EQ(child->data(Roles::LevelRole).toInt(), 1);
        EXPECT_EQ(child->data(Roles::OfficialRole).toBool(), c.official);
        EXPECT_EQ(child->data(Roles::ParentIdRole).toString(), QStringLiteral("g-al"));
        MaterialItemWidget *widget = widgetOf(list, child);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(editOf(list, QLatin1String(c.name))->text(), QLatin1String(c.name));
        EXPECT_FALSE(widget->findChild<QWidget *>(QStringLiteral("label_icon"))->isHidden());
        // Rows fit their widgets instead of overlapping the next row.
        EXPECT_GE(list.visualItemRect(child).height(), widget->height());
    }
}

TEST(ExpandableListWidget, ChildOfAnUnknownGroupIsIgnored)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    list.addChild(QStringLiteral("Plastics"), QStringLiteral("POM"), QStringLiteral("m-9"), false);
    list.addChildText(QStringLiteral("Plastics"), QStringLiteral("PEEK"));
    for (const char *group : {"Aluminium", "Wood"}) {
        clickRow(list, QLatin1String(group));
    }
    EXPECT_EQ(rowNamed(list, QStringLiteral("POM")), nullptr);
    EXPECT_EQ(rowNamed(list, QStringLiteral("PEEK")), nullptr);
    EXPECT_EQ(list.count(), 6);
}

TEST(ExpandableListWidget, SameNamedGroupsFileChildrenUnderTheFirst)
{
    ExpandableListWidget list;
    list.addGroup(QStringLiteral("Steel"), QStringLiteral("g-1"));
    list.addGroup(QStringLiteral("Steel"), QStringLiteral("g-2"));
    list.addChild(QStringLiteral("Steel"), QStringLiteral("1045"), QStringLiteral("m-1"), false);
    list.expandGroup(1, false);
    EXPECT_EQ(list.count(), 2);
    list.expandGroup(0, false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->data(Roles::ParentIdRole).toString(), QStringLiteral("g-1"));
}

TEST(ExpandableListWidget, PlainTextGroupsWithoutRowWidgets)
{
    ExpandableListWidget list;
    list.resize(240, 300);
    list.addGroupText(QStringLiteral("End mills"));
    list.addGroupText(QStringLiteral("Drills"));
    list.addChildText(QStringLiteral("Drills"), QStringLiteral("Drill 3 mm"));
    list.addChildText(QStringLiteral("Drills"), QStringLiteral("Drill 5 mm"));
    list.show();
    QCoreApplication::processEvents();

    clickRow(list, QStringLiteral("Drills"));
    EXPECT_EQ(rows(list),
              (QStringList{QStringLiteral("End mills"), QStringLiteral("Drills"),
                           QStringLiteral("  Drill 3 mm"), QStringLiteral("  Drill 5 mm")}));
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.itemWidget(list.item(i)), nullptr) << i;

    // Clicking a plain child changes nothing.
    clickRow(list, QStringLiteral("Drill 5 mm"));
    EXPECT_EQ(list.count(), 4);
}

TEST(ExpandableListWidget, OnlyTheOpenGroupShowsItsAddButton)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    const QString al = QStringLiteral("Aluminium");
    const QString wood = QStringLiteral("Wood");

    clickRow(list, al);
    EXPECT_TRUE(shows(list, al, "btnAdd"));
    EXPECT_FALSE(shows(list, wood, "btnAdd"));

    clickRow(list, wood);
    EXPECT_FALSE(shows(list, al, "btnAdd"));
    EXPECT_TRUE(shows(list, wood, "btnAdd"));

    clickRow(list, wood);
    EXPECT_FALSE(shows(list, al, "btnAdd"));
    EXPECT_FALSE(shows(list, wood, "btnAdd"));
}

TEST(ExpandableListWidget, AddButtonOpensANewEntryForNaming)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    QSignalSpy edited(&list, &ExpandableListWidget::sigEditFinshed);
    clickRow(list, QStringLiteral("Aluminium"));

    rowButton(list, QStringLiteral("Aluminium"), "btnAdd")->click();

    const QString newName = QStringLiteral("NEW Aluminium");
    EXPECT_EQ(rows(list).mid(0, 5),
              (QStringList{QStringLiteral("Aluminium"), QStringLiteral("  6061"),
                           QStringLiteral("  7075"), QStringLiteral("  My plate"),
                           QStringLiteral("  ") + newName}));
    QListWidgetItem *added = rowNamed(list, newName);
    ASSERT_NE(added, nullptr);
    const QString id = added->data(Roles::IdRole).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_FALSE(added->data(Roles::OfficialRole).toBool());
    QLineEdit *edit = editOf(list, newName);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->hasFocus());

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Cast plate"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return edited.count() > 0; }));
    EXPECT_FALSE(anyCommitPending(list));

    ASSERT_EQ(edited.count(), 1);
    const QList<QVariant> args = edited.at(0);
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("g-al"));
    EXPECT_EQ(args.at(1).toString(), id);
    EXPECT_EQ(args.at(2).toString(), QStringLiteral("Cast plate"));
    EXPECT_TRUE(args.at(3).toBool());
    EXPECT_FALSE(args.at(4).toBool());
    EXPECT_EQ(added->data(Roles::NameRole).toString(), QStringLiteral("Cast plate"));
}

TEST(ExpandableListWidget, SecondAddOpensOnlyTheNewestEntry)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    QSignalSpy edited(&list, &ExpandableListWidget::sigEditFinshed);
    clickRow(list, QStringLiteral("Wood"));

    rowButton(list, QStringLiteral("Wood"), "btnAdd")->click();
    QLineEdit *first = editOf(list, QStringLiteral("NEW Wood"));
    ASSERT_NE(first, nullptr);
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Beech"));
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return edited.count() == 1; }));

    rowButton(list, QStringLiteral("Wood"), "btnAdd")->click();
    QLineEdit *second = editOf(list, QStringLiteral("NEW Wood"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(editOf(list, QStringLiteral("Beech"))->isReadOnly());
    EXPECT_FALSE(second->isReadOnly());
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return edited.count() >= 2; }));
    EXPECT_FALSE(anyCommitPending(list));

    // The earlier entry must not be reported again as a new one.
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(2).toString(), QStringLiteral("NEW Wood"));
    EXPECT_TRUE(edited.at(1).at(3).toBool());
    EXPECT_NE(edited.at(1).at(1), edited.at(0).at(1));
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("Aluminium"), QStringLiteral("Wood"),
                                       QStringLiteral("  Oak"), QStringLiteral("  Beech"),
                                       QStringLiteral("  NEW Wood")}));
}

TEST(ExpandableListWidget, RenamingAnEntryReportsItsGroupAndId)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    QSignalSpy edited(&list, &ExpandableListWidget::sigEditFinshed);
    clickRow(list, QStringLiteral("Wood"));
    clickRow(list, QStringLiteral("Oak"));
    ASSERT_TRUE(shows(list, QStringLiteral("Oak"), "btnEdit"));

    rowButton(list, QStringLiteral("Oak"), "btnEdit")->click();
    QLineEdit *edit = editOf(list, QStringLiteral("Oak"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Red oak"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return edited.count() > 0; }));

    const QList<QVariant> args = edited.at(0);
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("g-wood"));
    EXPECT_EQ(args.at(1).toString(), QStringLiteral("m-4"));
    EXPECT_EQ(args.at(2).toString(), QStringLiteral("Red oak"));
    EXPECT_FALSE(args.at(3).toBool());
    EXPECT_FALSE(args.at(4).toBool());

    // The new name survives collapsing, which rebuilds the row widgets.
    clickRow(list, QStringLiteral("Wood"));
    clickRow(list, QStringLiteral("Wood"));
    ASSERT_NE(editOf(list, QStringLiteral("Red oak")), nullptr);
    EXPECT_EQ(editOf(list, QStringLiteral("Red oak"))->text(), QStringLiteral("Red oak"));
}

TEST(ExpandableListWidget, DeletingAnEntryRemovesItForGood)
{
    struct Case
    {
        const char *name;
        int answer;
        bool deleted;
    };
    const Case cases[] = {{"Ok", QMessageBox::Ok, true},
                          {"Cancel", QMessageBox::Cancel, false},
                          {"closed", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Library lib;
        ExpandableListWidget &list = *lib.list;
        QSignalSpy deleted(&list, &ExpandableListWidget::sigDeleteMaterialItem);
        const QString al = QStringLiteral("Aluminium");
        const QString plate = QStringLiteral("My plate");
        clickRow(list, al);
        clickRow(list, plate);
        ASSERT_TRUE(shows(list, plate, "btnDelete"));

        answerNextBox(c.answer);
        rowButton(list, plate, "btnDelete")->click();
        flushDeletes();

        ASSERT_EQ(deleted.count(), c.deleted ? 1 : 0);
        if (c.deleted) {
            EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("m-3"));
            EXPECT_TRUE(deleted.at(0).at(1).toBool());
        }
        EXPECT_EQ(rowNamed(list, plate) != nullptr, !c.deleted);

        // The other entries still come and go with their group; the deleted one stays away.
        clickRow(list, al);
        EXPECT_EQ(rows(list), (QStringList{al, QStringLiteral("Wood")}));
        clickRow(list, al);
        QStringList expected{al, QStringLiteral("  6061"), QStringLiteral("  7075")};
        if (!c.deleted)
            expected << QStringLiteral("  ") + plate;
        expected << QStringLiteral("Wood");
        EXPECT_EQ(rows(list), expected);
    }
}

TEST(ExpandableListWidget, ClickedEntryShowsButtonsOnlyWhenItIsTheUsersOwn)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    const QString own = QStringLiteral("My plate");
    const QString official = QStringLiteral("7075");
    clickRow(list, QStringLiteral("Aluminium"));

    clickRow(list, own);
    EXPECT_TRUE(shows(list, own, "btnEdit"));
    EXPECT_TRUE(shows(list, own, "btnDelete"));

    clickRow(list, official);
    for (const QString &row : {own, official, QStringLiteral("6061")}) {
        SCOPED_TRACE(row.toStdString());
        EXPECT_FALSE(shows(list, row, "btnEdit"));
        EXPECT_FALSE(shows(list, row, "btnDelete"));
        EXPECT_FALSE(shows(list, row, "btnAdd"));
    }
}

TEST(ExpandableListWidget, SelectionMarksOnlyTheSelectedRow)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    const QString selectedStyle =
        QStringLiteral("border: none; background-color: rgb(255,255,255);");
    const QString plainStyle = QStringLiteral("border: none; background-color: transparent;");
    clickRow(list, QStringLiteral("Aluminium"));

    clickRow(list, QStringLiteral("7075"));
    EXPECT_EQ(editOf(list, QStringLiteral("7075"))->styleSheet(), selectedStyle);
    EXPECT_EQ(editOf(list, QStringLiteral("6061"))->styleSheet(), plainStyle);

    clickRow(list, QStringLiteral("6061"));
    EXPECT_EQ(editOf(list, QStringLiteral("6061"))->styleSheet(), selectedStyle);
    EXPECT_EQ(editOf(list, QStringLiteral("7075"))->styleSheet(), plainStyle);
    EXPECT_EQ(editOf(list, QStringLiteral("Aluminium"))->styleSheet(), plainStyle);
}

TEST(ExpandableListWidget, SelectChildOpensItsGroup)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    list.expandGroup(1, false);
    QListWidgetItem *oak = rowNamed(list, QStringLiteral("Oak"));
    list.collapseGroup(1);
    ASSERT_EQ(list.count(), 2);

    list.selectChild(oak);
    EXPECT_EQ(list.currentItem(), oak);
    EXPECT_TRUE(rowNamed(list, QStringLiteral("Wood"))->data(Roles::ExpandedRole).toBool());
    EXPECT_EQ(list.count(), 3);

    // Rows that are no children change nothing.
    QListWidgetItem stranger(QStringLiteral("stranger"));
    for (QListWidgetItem *notChild : {static_cast<QListWidgetItem *>(nullptr),
                                      rowNamed(list, QStringLiteral("Aluminium")), &stranger}) {
        list.selectChild(notChild);
        EXPECT_EQ(list.currentItem(), oak);
        EXPECT_EQ(list.count(), 3);
    }
}

TEST(ExpandableListWidget, GroupIndexesOutOfRangeAndUnexpandedCollapseAreHarmless)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    const QStringList before = rows(list);
    for (int index : {-1, 2, 99}) {
        list.expandGroup(index, true);
        list.collapseGroup(index);
    }
    list.collapseGroup(0);
    list.collapseGroup(1);
    EXPECT_EQ(rows(list), before);
}

TEST(ExpandableListWidget, ClearedGroupsTakeNoMoreChildren)
{
    Library lib;
    ExpandableListWidget &list = *lib.list;
    list.expandGroup(0, false);
    list.clear();
    list.clearGroups();

    list.addChild(QStringLiteral("Aluminium"), QStringLiteral("2024"), QStringLiteral("m-5"),
                  false);
    list.addGroup(QStringLiteral("Plastics"), QStringLiteral("g-pl"));
    list.addChild(QStringLiteral("Plastics"), QStringLiteral("POM"), QStringLiteral("m-6"), false);
    list.expandGroup(0, false);
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("Plastics"), QStringLiteral("  POM")}));
}
