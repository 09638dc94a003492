/*
 * Holds the page's wording as plain English source strings that still have to be translated where
 * they are shown. QT_TRANSLATE_NOOP marks a literal for Qt's lupdate tool and expands to that same
 * literal, so a constant used directly appears in English. The lookup at run time takes the
 * context and the exact source text as its key, so both must match what the macro names here.
 * Markers such as %1 are filled in after the translation, since a text that is already filled in
 * would no longer match its key.
 */
#pragma once

#include <QtGlobal>

// The control page's user texts, translated in the context "ControlWidget".
namespace ControlTexts {

// The array can be constexpr because the macro leaves a bare literal; a call of tr() here would
// run once at start-up and miss a later change of language. Changing even one character of the
// text makes a new key, and existing translations no longer apply until they are updated.
inline constexpr char kConnectQuestion[] =
    QT_TRANSLATE_NOOP("ControlWidget",
                      "No machine is currently connected. Do you want to connect to a machine?");
inline constexpr char kReplaceQuestion[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "An NC file is already loaded in the current interface. Are you sure you want to open a new NC file?");
// Differs from kInformationTitle in its capital letter alone. Lookup is case-sensitive, so the two
// are separate entries and each needs its own translation.
inline constexpr char kConnectTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Information");
inline constexpr char kOtaUpgrading[] = QT_TRANSLATE_NOOP("ControlWidget", "Upgrading");
inline constexpr char kOtaTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Firmware Upgrade");
inline constexpr char kOtaMainBoard[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Upgrading main board firmware...");
inline constexpr char kOtaMotionBoard[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Upgrading motion control board firmware...");
inline constexpr char kOtaFailedTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Firmware Upgrade Failed");
inline constexpr char kOtaFailedText[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Firmware upgrade failed. Please try again.");
inline constexpr char kOtaSuccessTitle[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Firmware Upgrade Success");
// Tells the user to power the machine off by hand, so it fits an upgrade that takes effect after a
// restart.
inline constexpr char kOtaSuccessText[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "Firmware upgrade success. Please power off and restart the machine.");
inline constexpr char kCommandRefused[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine did not take the command.");
inline constexpr char kNoFile[] = QT_TRANSLATE_NOOP("ControlWidget", "No G-code file open.");
inline constexpr char kLoading[] = QT_TRANSLATE_NOOP("ControlWidget", "Loading %1...");
// With "part.nc", 1200 and 5 this reads "part.nc: 1200 lines, about 5 min". The name is free text
// and may contain a marker itself: with chained arg() calls, a file "a%2.nc" would get the line
// count put into its name, while the overload taking several strings at once replaces all markers
// in one pass.
inline constexpr char kLoaded[] = QT_TRANSLATE_NOOP("ControlWidget", "%1: %2 lines, about %3 min");
inline constexpr char kCancelled[] = QT_TRANSLATE_NOOP("ControlWidget", "Loading %1 was cancelled.");
// %1 is the file and %2 the reason. A translation may put them in another order, because arg()
// goes by the marker's number and not by its position.
inline constexpr char kFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Cannot open %1: %2");
inline constexpr char kCancel[] = QT_TRANSLATE_NOOP("ControlWidget", "Cancel");
inline constexpr char kShowRapid[] = QT_TRANSLATE_NOOP("ControlWidget", "Show rapid moves");

inline constexpr char kFormTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Form");
inline constexpr char kDeviceControl[] = QT_TRANSLATE_NOOP("ControlWidget", "Device Control");
inline constexpr char kFileStorage[] = QT_TRANSLATE_NOOP("ControlWidget", "File Storage");
inline constexpr char kEquipmentDiagnosis[] = QT_TRANSLATE_NOOP("ControlWidget", "Equipment Diagnosis");
inline constexpr char kFirmwareUpdate[] = QT_TRANSLATE_NOOP("ControlWidget", "Firmware Update");
inline constexpr char kParameterSettings[] = QT_TRANSLATE_NOOP("ControlWidget", "Parameter Settings");
inline constexpr char kNoDevice[] = QT_TRANSLATE_NOOP("ControlWidget", "No Device");
inline constexpr char kRenameDevice[] = QT_TRANSLATE_NOOP("ControlWidget", "Rename the machine");
inline constexpr char kDisconnectDevice[] = QT_TRANSLATE_NOOP("ControlWidget", "Disconnect");

// The dots are part of the key, so this and kConnectingTitle are translated separately.
inline constexpr char kConnecting[] = QT_TRANSLATE_NOOP("ControlWidget", "Connecting...");
inline constexpr char kConnectingTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Connecting");
inline constexpr char kConnectFailedShort[] = QT_TRANSLATE_NOOP("ControlWidget", "Connect Failed!");
inline constexpr char kReconnecting[] = QT_TRANSLATE_NOOP("ControlWidget", "Reconnecting...");
// Fits the state badge; the tool tip says it whole.
inline constexpr char kNoReply[] = QT_TRANSLATE_NOOP("ControlWidget", "No reply");
// Promises that nothing is started while the machine is silent, so the code that shows it has to
// hold back starts until an answer comes.
inline constexpr char kNoReplyTip[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine has stopped answering. Nothing is started until it answers again.");
inline constexpr char kReconnectFailedShort[] = QT_TRANSLATE_NOOP("ControlWidget", "Reconnect Failed.");
inline constexpr char kConnectionFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Connection Failed");
// Speaks of an IP address and the network, so it suits a machine reached over the network;
// kDeviceDisconnectedText speaks of the cable instead.
inline constexpr char kConnectFailedText[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "Failed to connect to the device. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try again.");
// Mentions multiple attempts, so it belongs after the retries have run out and not after a first
// failed connection.
inline constexpr char kReconnectFailedText[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "Failed to reconnect to the device after multiple attempts. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try connecting again.");
inline constexpr char kDeviceDisconnected[] = QT_TRANSLATE_NOOP("ControlWidget", "Device Disconnected");
inline constexpr char kDeviceDisconnectedText[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The device has been disconnected because it is no longer available. Please check the cable and the device power, then connect again.");
// Says that reconnecting is under way, so it is true just where a retry follows the loss of the
// link.
inline constexpr char kLinkLostReconnecting[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The connection to the machine was lost. Reconnecting...");
inline constexpr char kTransferFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Transfer Failed");
inline constexpr char kTransferFailedText[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The connection to the machine was lost during the file transfer.");
inline constexpr char kInitFailedTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Initialization Failed");
// The line breaks are part of the key and shape the message: the error stands on its own line, and
// the question follows after a blank one.
inline constexpr char kInitFailedText[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Failed to initialize machine.\nError: %1\n\nRetry?");

inline constexpr char kProgressing[] = QT_TRANSLATE_NOOP("ControlWidget", "Progressing...");
inline constexpr char kCheckingFile[] = QT_TRANSLATE_NOOP("ControlWidget", "Checking file...");
inline constexpr char kCompressingFile[] = QT_TRANSLATE_NOOP("ControlWidget", "Compressing file...");
inline constexpr char kUploadingFile[] = QT_TRANSLATE_NOOP("ControlWidget", "Uploading file...");
inline constexpr char kDownloadingFile[] = QT_TRANSLATE_NOOP("ControlWidget", "Downloading file...");
inline constexpr char kCanceling[] = QT_TRANSLATE_NOOP("ControlWidget", "Canceling...");
inline constexpr char kRemoteDecompressing[] = QT_TRANSLATE_NOOP("ControlWidget", "RemoteDecompressing...");
inline constexpr char kDecompressingOnDevice[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Decompressing on device...");
inline constexpr char kFinishedDecompress[] = QT_TRANSLATE_NOOP("ControlWidget", "finished decompress");
inline constexpr char kUploadFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Upload Failed");
inline constexpr char kConnectFirst[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Please connect to the machine before uploading.");
inline constexpr char kFileMissing[] = QT_TRANSLATE_NOOP("ControlWidget", "The selected file does not exist.");
inline constexpr char kUploadNotStarted[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Could not start the file upload.");
inline constexpr char kInformationTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "information");
// %1 is the alarm's description. When there is none, kTransferAlarmUnnamed avoids a sentence that
// ends in a bare colon; kConnectAlarm and kConnectAlarmUnnamed form the same kind of pair.
inline constexpr char kTransferAlarm[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The machine raised an alarm, so the file transfer was stopped: %1");
inline constexpr char kTransferAlarmUnnamed[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine raised an alarm, so the file transfer was stopped.");
inline constexpr char kConnectAlarm[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The machine raised an alarm while its settings were read, so it was not connected: %1");
inline constexpr char kConnectAlarmUnnamed[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The machine raised an alarm while its settings were read, so it was not connected.");
// This and kMachineCanceled differ in who ended the upload, so the caller has to know which side
// cancelled before choosing one.
inline constexpr char kStudioCanceled[] = QT_TRANSLATE_NOOP("ControlWidget", "Studio canceled the upload!");
inline constexpr char kMachineCanceled[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine canceled the upload!");
inline constexpr char kMachineDisconnected[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine was disconnected.");
// A program the machine holds, read back and compared with the one checked before its run.
inline constexpr char kRunNotStarted[] = QT_TRANSLATE_NOOP("ControlWidget", "Program not started");
inline constexpr char kStoredNotReadBack[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The program could not be read back from the machine's card to be checked, so it was not started.");
// The compiler joins the adjacent literals into one string, and that joined string is the key. The
// space before the closing quote keeps "back" and "to" apart; without it they would run together.
inline constexpr char kStoredNameUnmapped[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The file the machine names (%1) could not be matched to a file on its card, so it cannot be read back "
    "to be checked and is not started from here.");
// Says the program has been loaded again, so the reload has to come before this text is shown. It
// also names the Run button by its label, and a change of that label has to be repeated here.
inline constexpr char kStoredChangedReloaded[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The program on the machine's card is not the one checked before the run, so it was not started. "
    "It has been loaded again: press Run once more to check it and start it.");
// The counterpart of kStoredChangedReloaded for a program that the next press of Run sends anew,
// so it mentions no reload.
inline constexpr char kStoredChangedResend[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The program on the machine's card is not the one checked before the run, so it was not started. "
    "Press Run again to send the checked program.");
// A program sent from a file of the user's, compared with the one checked before its run.
inline constexpr char kSentNotChecked[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The program file is not the one checked before the run, so it was not started. "
    "Load it again to check it and start it.");
// Here the copy could not be made at all, whereas kSentNotChecked reports a file that was read but
// differs from the checked one.
inline constexpr char kSentNotCopied[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The program file could not be read and copied to be sent as checked, so it was not started.");
inline constexpr char kCopyingProgram[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Copying the program to send it as checked...");
inline constexpr char kRunCopyStopped[] = QT_TRANSLATE_NOOP(
    "ControlWidget", "The run was stopped while the program was copied, so nothing was sent.");
// %1 takes a whole sentence with its own full stop, which is why none follows the marker. With
// kSourceUnreadable it reads "The upload failed: The file could not be read. Your local file is
// unchanged." A reason without a full stop would run into the last sentence.
inline constexpr char kUploadFailedNotice[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The upload failed: %1 Your local file is unchanged.");
// Why an upload failed, in the notice above.
inline constexpr char kPackerNotStarted[] = QT_TRANSLATE_NOOP(
    "ControlWidget",
    "The lzpack program that compresses files for the machine could not be started. Reinstall FenrikStudio to restore it.");
// Written as a complete sentence, as a reason set into kUploadFailedNotice must be.
inline constexpr char kPackingFailed[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The file could not be compressed for the machine.");
inline constexpr char kSourceUnreadable[] = QT_TRANSLATE_NOOP("ControlWidget", "The file could not be read.");
inline constexpr char kCommandNotSent[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The upload request could not be sent to the machine.");
inline constexpr char kTransferBrokeOff[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The transfer to the machine broke off.");
inline constexpr char kNotSent[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The file could not be sent to the machine.");
inline constexpr char kJobStarted[] = QT_TRANSLATE_NOOP("ControlWidget", "Job %1 started.");

inline constexpr char kConnectionChanged[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The machine connection changed. Please try uploading again.");
inline constexpr char kNoUploadFolder[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Could not create the upload directory.");
inline constexpr char kNoRenamedCopy[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Could not create the renamed file.");
inline constexpr char kKeepExtension[] = QT_TRANSLATE_NOOP("ControlWidget", "Keep the original extension.");
inline constexpr char kEnterName[] = QT_TRANSLATE_NOOP("ControlWidget", "Enter a file name.");
inline constexpr char kInvalidCharacters[] = QT_TRANSLATE_NOOP("ControlWidget", "Invalid characters");
inline constexpr char kNameTooLong[] = QT_TRANSLATE_NOOP("ControlWidget", "Name too long");
inline constexpr char kNoHan[] = QT_TRANSLATE_NOOP("ControlWidget", "Chinese characters not allowed");

inline constexpr char kWarningTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Warning");
inline constexpr char kNameEmpty[] = QT_TRANSLATE_NOOP("ControlWidget", "The name is not empty!");
inline constexpr char kRenameSuccess[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Rename success. Restart device and FenrikStudio required.");
inline constexpr char kRenameNotSent[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The new name was not sent: the machine is not connected.");
// A command for the machine and not a text for the user, so it stays outside the macro: lupdate
// does not collect it and it must be sent untranslated. With the name "Mill1" it becomes
// "config-set sd wifi.machine_name Mill1".
inline constexpr char kRenameCommand[] = "config-set sd wifi.machine_name %1";

inline constexpr char kAlarmTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Alarm");
inline constexpr char kOk[] = QT_TRANSLATE_NOOP("ControlWidget", "OK");
inline constexpr char kMachineAlarm[] = QT_TRANSLATE_NOOP("ControlWidget", "Machine Alarm");
// With the reason "Hard limit" this shows "Machine Halted!" and, on the next line, "Reason: Hard
// limit".
inline constexpr char kMachineHalted[] = QT_TRANSLATE_NOOP("ControlWidget", "Machine Halted!\nReason: %1");
// Keeps the number visible for a code that has no text: code 42 gives "Unknown Error (42)".
inline constexpr char kUnknownError[] = QT_TRANSLATE_NOOP("ControlWidget", "Unknown Error (%1)");
inline constexpr char kUnlock[] = QT_TRANSLATE_NOOP("ControlWidget", "Unlock");
inline constexpr char kReset[] = QT_TRANSLATE_NOOP("ControlWidget", "Reset");
inline constexpr char kIgnore[] = QT_TRANSLATE_NOOP("ControlWidget", "Ignore");
inline constexpr char kConfirm[] = QT_TRANSLATE_NOOP("ControlWidget", "Confirm");
inline constexpr char kMachineSleep[] = QT_TRANSLATE_NOOP("ControlWidget", "Machine Sleep");
// Quotes the label held in kReset. A translation has to use the same word in both, or the user is
// told to press a button that cannot be found.
inline constexpr char kSleepText[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Machine is in Sleep Mode.\nPress Reset to wake up.");
inline constexpr char kToolChangeTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Tool Change Required");
// Refers to the button labelled by kConfirm in the same way, so the two translations have to
// agree.
inline constexpr char kToolChangeText[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Please change to: %1\nThen press Confirm to continue.");
inline constexpr char kProbe[] = QT_TRANSLATE_NOOP("ControlWidget", "Probe");
inline constexpr char kLaser[] = QT_TRANSLATE_NOOP("ControlWidget", "Laser");
inline constexpr char k3DProbe[] = QT_TRANSLATE_NOOP("ControlWidget", "3D Probe");
// Tool 3 gives "Tool 3"; the number comes in through the marker, so one entry serves every tool
// number.
inline constexpr char kToolNumber[] = QT_TRANSLATE_NOOP("ControlWidget", "Tool %1");

// Downloads of machine files.
inline constexpr char kDownloadCaption[] = QT_TRANSLATE_NOOP("ControlWidget", "DownLoad File");
// Has the form of a Qt file dialog filter, where the part in parentheses is the pattern the dialog
// applies. A translation may change the words but has to keep "(*.*)".
inline constexpr char kAllFilesFilter[] = QT_TRANSLATE_NOOP("ControlWidget", "All files (*.*)");
inline constexpr char kDownloadCancelled[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Cancel the DownLoad Option!");
inline constexpr char kSelectLoaded[] = QT_TRANSLATE_NOOP("ControlWidget", "Select file has been loaded!");
inline constexpr char kDownloaded[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The file has been successfully downloaded!");
inline constexpr char kDownloadFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Download Failed");
inline constexpr char kSaveCopyFailed[] =
    QT_TRANSLATE_NOOP("ControlWidget", "The downloaded file could not be saved there.");
inline constexpr char kOpenRemoteQuestion[] =
    QT_TRANSLATE_NOOP("ControlWidget", "Do you want to download and open the remote file?");

// The rename form's texts, in the context "RenameWidget".
inline constexpr char kRenameContext[] = "RenameWidget";
inline constexpr char kRenameTitle[] = QT_TRANSLATE_NOOP("RenameWidget", "Rename");
// The same word as kCancel but under another context, so it is a separate entry; looked up under
// "ControlWidget" it would get that context's translation.
inline constexpr char kRenameCancel[] = QT_TRANSLATE_NOOP("RenameWidget", "Cancel");
inline constexpr char kRenameOk[] = QT_TRANSLATE_NOOP("RenameWidget", "OK");

} // namespace ControlTexts
