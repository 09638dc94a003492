/*
 * Lets a test play the part of the scene for a choose-objects button by connecting lambdas to its
 * signals. On a single thread these run inside the emitting call, so the log follows the order of
 * emission. pick() hands over an unfinished selection, and a later end signal hands over the same
 * picks as finished.
 */
#pragma once

// A stand-in for the work area's choosing slots: it records every relayed signal of one
// outer button by name, keeps the button of the last start as the one picks go to, answers
// an end with its current picks and generates the configured contour lines.

#include <selection/ChooseObjBtnWgt.h>
#include <selection/internal/RecordFields.h>

#include <QPointer>
#include <QStringList>

#include <string>
#include <vector>

class RecordingWorkArea
{
public:
    // The button is the context of every connection, so the connections end with the button and
    // not with this object. The lambdas capture this object, which must therefore exist whenever
    // the button emits.
    explicit RecordingWorkArea(ChooseObjBtnWgt &button) : m_button(button)
    {
        QObject::connect(&button, &ChooseObjBtnWgt::sigStartChooseObj, &button,
                         [this](std::vector<std::string> ids, QWidget *w, int type) {
                             log << QStringLiteral("start %1").arg(type);
                             startIds = ids;
                             // May be an inner button whose start was relayed by the outer one.
                             // Any other widget gives null, and picks then reach no button.
                             current = qobject_cast<ChooseObjBtnWgt *>(w);
                         });
        // The final list arrives while the button is still emitting its end. The picks are kept,
        // so another end without a new pick() repeats them.
        QObject::connect(&button, &ChooseObjBtnWgt::sigEndChooseObj, &button, [this](bool c) {
            log << QStringLiteral("end %1").arg(c ? 1 : 0);
            if (current)
                current->setChooseObjList(picked, pickedCount, true);
        });
        QObject::connect(&button, &ChooseObjBtnWgt::sigClearChooseObjs, &button,
                         [this] { log << QStringLiteral("clear"); });
        // Writes to the record of the outer button, even when an inner button is the current one.
        QObject::connect(&button, &ChooseObjBtnWgt::sigGenerateContour, &button, [this] {
            log << QStringLiteral("generate");
            selection::ContourRecordFields(m_button.pathInfo()).setContourIds(generated);
        });
        QObject::connect(&button, &ChooseObjBtnWgt::sigClearContour, &button, [this] {
            log << QStringLiteral("clearContour");
            selection::ContourRecordFields(m_button.pathInfo()).setContourIds({});
        });
        QObject::connect(&button, &ChooseObjBtnWgt::sigCloseChooseDlg, &button,
                         [this] { log << QStringLiteral("closeDlg"); });
        QObject::connect(&button, &ChooseObjBtnWgt::sigEnableMenuList, &button,
                         [this](bool on) { log << QStringLiteral("menu %1").arg(on ? 1 : 0); });
        QObject::connect(&button, &ChooseObjBtnWgt::sigChooseResultCommitted, &button,
                         [this](std::vector<std::string> ids, int count) {
                             log << QStringLiteral("committed %1").arg(count);
                             committed = ids;
                         });
    }

    // The scene's selection changed while choosing.
    void pick(std::vector<std::string> ids, int count)
    {
        picked = std::move(ids);
        pickedCount = count;
        if (current)
            current->setChooseObjList(picked, pickedCount, false);
    }

    QStringList log;
    // Turns null when the button is destroyed, so late picks are skipped instead of reaching a
    // dead widget.
    QPointer<ChooseObjBtnWgt> current;
    std::vector<std::string> startIds;
    std::vector<std::string> picked;
    int pickedCount = 0;
    // Set by the test before contours are requested. Left empty, a generate request stores an
    // empty list.
    std::vector<std::string> generated;
    std::vector<std::string> committed;

private:
    ChooseObjBtnWgt &m_button;
};
