#pragma once

// Log texts and limits that more than one of the byte streams use.
namespace Machine::Internal {

// Written by the serial port and by the stream over it.
constexpr char kMsgSerialClosed[] = "Serial port closed";
constexpr char kMsgSerialRemoved[] = "Serial device removed: ";

// How long a stream's destructor waits for its I/O thread to quit.
constexpr unsigned long kStreamThreadQuitMs = 3000;

// The whole-file transfers of the streams that run their own engine.
namespace TransferTexts {
inline constexpr char kMsgUploadNoFile[] = "Cannot open file for upload: ";
inline constexpr char kMsgUploadStart[] = "Starting upload: ";
inline constexpr char kMsgUploadDone[] = "Upload completed successfully: ";
inline constexpr char kMsgUploadFailed[] = "Upload failed: ";
inline constexpr char kMsgDownloadNoFile[] = "Cannot create file for download: ";
inline constexpr char kMsgDownloadStart[] = "Starting download: ";
inline constexpr char kMsgDownloadDone[] = "Download completed successfully: ";
inline constexpr char kMsgDownloadSame[] = "This File has been downloaded before!";
inline constexpr char kMsgDownloadFailed[] = "Download failed: ";
// A download is written beside the target and moved over it once whole.
inline constexpr char kPartialSuffix[] = ".download";
inline constexpr double kTransferTimeout = 5.0;
inline constexpr int kReceiveFileRetries = 50;
inline constexpr double kReceiveFileRetryDelay = 0.1;
} // namespace TransferTexts

} // namespace Machine::Internal
