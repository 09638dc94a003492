#include "ControlWidget.h"

#include "internal/Log.h"

#include <widgets/MyMessageBox.h>

#include <QMessageBox>

namespace {

const char kConnectQuestion[] =
    QT_TRANSLATE_NOOP("ControlWidget",
                      "No machine is currently connected. Do you want to connect to a machine?");
const char kConnectTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Information");

} // namespace

ControlWidget::ControlWidget(QWidget *parent) : QWidget(parent) {}
ControlWidget::~ControlWidget() = default;

void ControlWidget::openGCodeFile(const QString &path)
{
    if (path.isEmpty())
        return;
    qCWarning(lcControl).noquote() << "No G-code loader yet; not opened:" << path;
}

void ControlWidget::sendToMachine(const QString &strGCodePath)
{
    qCDebug(lcControl).noquote() << "# strGCodePath : " + strGCodePath;
    MyMessageBox::question(this, tr(kConnectTitle), tr(kConnectQuestion),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
}

void ControlWidget::setSoftwareVersion(const QString &version)
{
    strSoftwareVersion = version;
}

void ControlWidget::setViewPaused(bool paused)
{
    Q_UNUSED(paused)
}

void ControlWidget::setCurrentPage(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    nCurrentPage = index;
}
