#pragma once

#include <QByteArray>
#include <QString>

// What the job page keeps of a loaded program's header: the stock, the corner of the stock
// the CAM origin sits on and the material. Filled by the panel from its header reader and its
// material list.
struct GCodeHeaderInfo
{
    QString materialUuid;
    double stockLength = 0;
    double stockWidth = 0;
    double stockHeight = 0;
    // 0..4, -1 when the header names none.
    int originCorner = -1;
    bool materialIsMetal = false;
    QByteArray materialImage;
};
