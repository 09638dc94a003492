/*
 * Shows a step text and a Stop button while a flow runs elsewhere. Pressing Stop just records the
 * request, which the flow reads through stopRequested(); the dialog neither closes itself nor
 * halts anything.
 */
#include "internal/MachineRecognitionPreparation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MachineRecognitionPreparationDialog::MachineRecognitionPreparationDialog(const QString &title, const QString &step,
                                                                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("machineRecognitionPreparationDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(step, this);
    m_label->setObjectName(QStringLiteral("labelPreparationStep"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label, 1);
    // The class has no Q_OBJECT, so the translation context is named explicitly.
    m_stop = new QPushButton(QCoreApplication::translate("ControlWidgetDisplayPanel", "Stop"), this);
    m_stop->setObjectName(QStringLiteral("btnTxtStopPreparation"));
    // Without this, Enter could press Stop by accident.
    m_stop->setAutoDefault(false);
    layout->addWidget(m_stop, 0, Qt::AlignHCenter);
    // The flag is never reset, so a request stays set for the life of the dialog.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
}

MachineRecognitionPreparationDialog::~MachineRecognitionPreparationDialog() = default;

void MachineRecognitionPreparationDialog::setStep(const QString &text)
{
    m_label->setText(text);
}

QString MachineRecognitionPreparationDialog::step() const
{
    return m_label->text();
}

void MachineRecognitionPreparationDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject() and hide the window while the flow is still
    // running.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MachineRecognitionPreparationDialog::closeEvent(QCloseEvent *event)
{
    // This also refuses close() called from code, so the flow has to end the dialog another way.
    event->ignore();
}
