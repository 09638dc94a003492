#include "HeldProgressDialog.h"

#include <limits>

HeldProgressDialog::HeldProgressDialog(QWidget *parent)
    : QProgressDialog(parent)
{
    // Its timer would still call show(); far off, it seldom even runs.
    setMinimumDuration(std::numeric_limits<int>::max());
}

HeldProgressDialog::~HeldProgressDialog() = default;

void HeldProgressDialog::present()
{
    m_presenting = true;
    show();
    m_presenting = false;
}

void HeldProgressDialog::setVisible(bool visible)
{
    if (visible && !m_presenting && !isVisible())
        return;
    QProgressDialog::setVisible(visible);
}
