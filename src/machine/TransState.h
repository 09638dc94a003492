#pragma once

#include <QMetaType>

// Outcome of one packet file transfer. A plain integer-sized enumeration: it
// travels through queued transfer-finished signals as the meta type "TransState".
enum TransState : int {
    DOWNLOAD_SUCCESS = 0,
    DOWNLOAD_SAME_MD5 = 1,
    DOWNLOAD_ALARM = 2,
    DOWNLOAD_CANCELED_BY_USER = 3,
    DOWNLOAD_CANCELED_BY_MACHINE = 4,
    DOWNLOAD_FAILED = 5,
    UPLOAD_SUCCESS = 6,
    UPLOAD_CANCELED_BY_USER = 7,
    UPLOAD_FAILED = 8,
    UPLOAD_ALARM = 9,
    UPLOAD_CANCELED_BY_MACHINE = 10,
    LOCAL_FILE_ERROR = 11,
    TRANSFER_ERROR = 12,
    DOWNLOAD_OPEN_FAILED = 13,
};

Q_DECLARE_METATYPE(TransState)
