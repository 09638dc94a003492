#include "CutterLibWgt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CutterLibWgt::CutterLibWgt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CutterLibWgt"));
    setWindowTitle(tr("Tool Library"));
    resize(1116, 627);
    setMinimumSize(1000, 500);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnTxtMainChoose = new QPushButton(tr("Select"), this);
    btnTxtMainChoose->setObjectName(QStringLiteral("btnTxtMainChoose"));
    btnTxtMainChoose->setMinimumSize(80, 32);
    btnTxtMainChoose->setEnabled(false);
    buttons->addWidget(btnTxtMainChoose);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButton_cancel"));
    close->setMinimumSize(80, 32);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

CutterLibWgt::~CutterLibWgt() = default;

void CutterLibWgt::setEditPanelVisible(bool visible)
{
    btnTxtMainChoose->setVisible(visible);
    btnTxtMainChoose->setEnabled(visible);
}

void CutterLibWgt::refreshMaterials() {}
