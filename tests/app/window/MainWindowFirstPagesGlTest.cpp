// The pages a new user opens first, in the program's look, name no picture the program lacks:
// the start page, the work area of every kind of project, the edit dialogs, and the machine
// page with its device popup, add-device dialog and address dialog.

#include "StarterWindowTest.h"

#include <support/LogCapture.h>
#include <support/MissingResources.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace fenrik::test {
namespace {

class MainWindowFirstPages : public StarterWindowTest
{
protected:
    // Paints `widget` as the screen would, so style sheet pictures are looked up.
    static void paint(QWidget *widget)
    {
        QCoreApplication::processEvents();
        widget->grab();
    }

    static void click(QWidget *widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }

    template <typename T>
    T *shown(QWidget *parent, const char *name)
    {
        T *found = nullptr;
        waitUntil([&] {
            found = parent->findChild<T *>(QLatin1String(name));
            return found && found->isVisible();
        });
        return found && found->isVisible() ? found : nullptr;
    }

    // From before the window is built: its dialogs look their pictures up as they are made.
    LogCapture capture;
};

TEST_P(MainWindowFirstPages, NameNoMissingPicture)
{
    paint(window);
    for (ModeSelectorType mode : {ModeVector2D, Mode3DModel, ModePCB, ModeLaser, ModeRelief3Axis,
                                  ModeRotary4Axis, ModeCustom3Axis, ModeCustom4Axis}) {
        SCOPED_TRACE(int(mode));
        {
            ModalDriver driver;
            ASSERT_TRUE(startProject(mode));
            if (auto *selector = window->findChild<ModeSelectorWidget *>())
                selector->hide();
            paint(window);
        }
        // The edit dialogs of the work area's tool menu.
        for (const char *name : {"CreateDlg", "RotateDlg"}) {
            if (auto *dialog = window->findChild<QWidget *>(QLatin1String(name)))
                dialog->grab();
        }
        ProjectManager::instance()->setProjectModified(false);
        window->confirmCloseProject();
    }

    // The add-device dialog is modal: it is the test's to close.
    OwnModalHandling own;
    click(child<QPushButton>("btnControl"));
    QWidget *control = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *page : window->findChildren<QWidget *>())
            if (page->inherits("ControlWidget") && page->isVisible())
                control = page;
        return control != nullptr;
    }));
    shoot(QStringLiteral("machine_page_first_look"));
    click(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    auto *devices = shown<QDialog>(control, "DevicesConnectDlg");
    ASSERT_TRUE(devices);
    paint(devices);
    click(devices->findChild<QPushButton *>(QStringLiteral("btnBrdrAddDevice")));
    auto *add = shown<QDialog>(control, "AddDeviceDlg");
    ASSERT_TRUE(add);
    paint(add);
    click(add->findChild<QPushButton *>(QStringLiteral("btnIPConnect")));
    auto *form = shown<QDialog>(add, "dialogAddressForm");
    ASSERT_TRUE(form);
    paint(form);
    saveScreenshot(form->grab(), QStringLiteral("address_dialog_first_look") +
                                     QLatin1String(GetParam().suffix));
    const QStringList unmade = missingSheetPictures({window, devices, add, form});
    EXPECT_TRUE(unmade.isEmpty()) << unmade.join(QLatin1Char('\n')).toStdString();
    click(form->findChild<QPushButton *>(QStringLiteral("btnCancel")));
    ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }));
    add->hide();

    const QStringList missing = missingResources(capture.text());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowFirstPages, ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
