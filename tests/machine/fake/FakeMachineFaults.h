#pragma once

#include "FakeTransferPeer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Faults a fake machine can show on its link, as its command line names them
// (--fault NAME[=VALUE]); tests set the same fields directly.
struct FakeMachineFaults
{
    bool dropStatus = false;     // drop-status: status queries go unanswered
    int slowReplyMs = 0;         // slow-reply=MS: every frame out leaves MS ms late
    int corruptEvery = 0;        // corrupt-frame[=N]: every Nth frame out has a bad CRC (N 10)
    QByteArray refuseUpload;     // refuse-upload[=TEXT]: uploads are cancelled with TEXT
    int alarmAtLine = 0;         // alarm-at=LINE: a running program halts there in alarm
    bool silent = false;         // silent: frames are taken, nothing is answered
    int dropAfterFrames = 0;     // drop-after=N: the link drops after N frames in
    bool noise = false;          // noise: garbage bytes before every reply
    // transfer=FAULT:PACKET[:SEQUENCE[:TIMES]]: a fault of the file transfer, FAULT one of
    // drop-frame, corrupt-crc, go-silent, disconnect, ask-resend, bad-md5, alarm,
    // machine-cancel, noise-before, status-before; PACKET one of md5, view, data, end, cancel,
    // retry, query (the transfer packets); SEQUENCE a data packet number.
    QList<FakeTransferPeer::FaultRule> transfer;

    // Adds the fault `spec` names; false with a reason when it names none.
    bool add(const QString &spec, QString *error);
    // One line per fault for --help.
    static QStringList help();
};
