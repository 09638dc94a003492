/*
 * Runs FileTransferManager against a fake machine in the same process, mostly over loopback TCP
 * and once over a pty pair, and checks the bytes, file modes and messages a transfer leaves
 * behind. A test puts files and faults into the fake, starts a transfer and calls finish(), which
 * runs until transferFinished has been recorded by the fixture. The machine's file type is kept in
 * the process-wide CNCStateManager and affects whether content is packed, so it is set before the
 * start. Three places matter for local files: the destination asked for, the mirror under the
 * application data folder, and the temporary folder, which must be empty after every fixture test.
 * The mirror path rules are also tested alone, without a machine.
 */
#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"
#include "fake/PtyPair.h"
#include "fake/TransferHarness.h"

#include <machine/CNCStateManager.h>
#include <machine/FileTransferManager.h>
#include <machine/SerialPortStream.h>
#include <machine/WIFIStream.h>

#include <lzpack/LzpackContainer.h>

#include <support/CaseName.h>
#include <support/FileModes.h>
#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

using fenrik::test::TempAppData;
using fenrik::test::waitUntil;

// An upper bound for one transfer, not a delay: the wait ends as soon as the report is in. It has
// to cover the 5 MiB upload over the serial line too.
constexpr int kTransferLimitMs = 120000;

// G-code text that compresses about as well as real programs, the same on every run.
QByteArray gcodeOfSize(int size)
{
    // The last line usually runs past the size, so 64 spare bytes are reserved and the end is cut
    // off: the result has exactly the size asked for but may stop in the middle of a line.
    QByteArray text;
    text.reserve(size + 64);
    // A linear congruential generator with a fixed seed. Unsigned 32-bit arithmetic wraps by
    // definition, so the sequence is the same everywhere. The first step gives 3554416254, which
    // makes X 162.54 and Y 94.38.
    quint32 state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "G1 X" + QByteArray::number(int(state % 20000) / 100.0, 'f', 2) + " Y" +
                QByteArray::number(int((state >> 8) % 15000) / 100.0, 'f', 2) + " F1200\n";
    }
    text.truncate(size);
    return text;
}

// Builds the container in memory with the library, so the download tests have packed content
// without first running the packer program or an upload.
QByteArray packed(const QByteArray &content)
{
    const auto bytes = lzpack::writeContainer(
        reinterpret_cast<const std::uint8_t *>(content.constData()), std::size_t(content.size()));
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The type goes in as a line of text, the way the machine's answer would, and not through a
// setter. It stays in the singleton until the next call, which is why SetUp sets it for every
// test.
void setMachineFileType(const char *type)
{
    CNCStateManager::instance().onNormalInfo(QByteArray("ftype = ") + type);
}

// A transfer manager against the fake machine on loopback TCP, with its own application data
// and temporary folders (so every file a transfer leaves behind shows) and the real lzpack.
class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tempDir.isValid() && workDir.isValid());
        // Qt and child programs take their temporary folder from TMPDIR. The fixture's own folders
        // were made before this line, so they lie elsewhere and what appears in tempDir comes from
        // the test's run.
        env.set("TMPDIR", QFile::encodeName(tempDir.path()));
        setMachineFileType("lz");
        transfers.setLzpackProgram(fenrik::test::builtFile(FENRIK_LZPACK));
        // The context object belongs to the test's thread, so the handlers run there, whichever
        // thread emits the signal, and the lists need no lock.
        QObject::connect(&transfers, &FileTransferManager::transferFinished, &context,
                         [this](TransState state, const QString &message, bool) {
                             results.append(state);
                             messages.append(message);
                             // Noted inside the handler: looked at later, the manager would be
                             // idle anyway, and a report sent while it still counted as running
                             // would go unseen.
                             idleWhenReported.append(!transfers.isRunning());
                         });
        QObject::connect(&transfers, &FileTransferManager::sigCompressFileFinished, &context,
                         [this](int blocks) { compressedBlocks.append(blocks); });
    }

    void TearDown() override
    {
        // A test that failed early may leave a transfer running. It is cancelled and waited for
        // before the folder is looked at, otherwise a file just being cleaned up would count as
        // left behind.
        transfers.cancelTransfer();
        transfers.waitForFinished();
        EXPECT_TRUE(QDir(tempDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(tempDir.path()).entryList(QDir::Files).join(' ').toStdString();
    }

    bool openTcp()
    {
        const quint16 port = machine.listenTcp();
        return port != 0 && wifi.open("127.0.0.1:" + std::to_string(port));
    }

    // Waits for the one report of the transfer just started.
    TransState finish()
    {
        // The count is taken after the transfer was started, so finish() relies on the report
        // coming through the event loop and not from inside the start call. It must be called once
        // for each started transfer, before the next one starts.
        const int before = results.size();
        EXPECT_TRUE(waitUntil([&] { return results.size() > before; }, kTransferLimitMs));
        EXPECT_FALSE(transfers.isRunning());
        // TRANSFER_ERROR stands for a report that did not come at all; the failed wait has then
        // been recorded already.
        return results.isEmpty() ? TRANSFER_ERROR : results.last();
    }

    QString work(const QString &name) const { return QDir(workDir.path()).filePath(name); }
    // The expected place is spelled out here and not asked of localMirrorDir(), so a mistake there
    // cannot hide itself. For "parts/job.nc" it is GCodes/parts/job.nc under the application data
    // folder.
    QString mirror(const QString &relative) const
    {
        return appData.appDataDir() + QStringLiteral("/GCodes/") + relative;
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // The parent folders are made first, so tests can write straight into mirror folders that
        // do not exist yet. A failed assertion below ends this function but not the test that
        // called it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives a marker text, so a missing file is not mistaken for
        // an empty one in a comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Files beside path that a transfer may have left: its side file or unpacked copy.
    static QStringList leftovers(const QString &path)
    {
        // The pattern asks for a dot after the full name: for b.nc it finds b.nc.lz or any other
        // b.nc.something, but not b.nc itself.
        const QFileInfo info(path);
        return QDir(info.absolutePath())
            .entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }

    fenrik::test::ScopedEnvironment env;
    TempAppData appData;
    QTemporaryDir tempDir;
    QTemporaryDir workDir;
    QObject context;
    FakeMachine machine;
    WIFIStream wifi;
    // Declared after the stream, the fake and the context, so it is destroyed before them and does
    // not outlive the link it works on.
    FileTransferManager transfers;
    QList<TransState> results;
    QStringList messages;
    QList<bool> idleWhenReported;
    QList<int> compressedBlocks;
};

TEST_F(FileTransferTest, LargeProgramIsUploadedCompressedAndUnpackedByteIdentical)
{
    ASSERT_TRUE(openTcp());
    // 5 MiB makes many blocks and packets, so the packer's progress and the transfer both run over
    // more than one step.
    const QByteArray content = gcodeOfSize(5 * 1024 * 1024);
    write(work("job.nc"), content);
    ASSERT_TRUE(
        transfers.startUpload(&wifi, work("job.nc"), "/sd/gcodes/parts/job.nc.lz", 10, 3.0));
    // No events have been handled since the first start, so that transfer is still running and a
    // second one must be turned away without disturbing it.
    EXPECT_FALSE(transfers.startUpload(&wifi, work("job.nc"), "/sd/gcodes/x.nc", 10, 3.0));
    ASSERT_EQ(finish(), UPLOAD_SUCCESS) << messages.last().toStdString();
    EXPECT_TRUE(idleWhenReported.last());
    EXPECT_EQ(transfers.fileMode(), FileTransferManager::CompressedUpload);
    // 5 MiB are 1280 blocks of 4096 bytes, 256 to each MiB. The list holds one entry, so the end
    // of packing was reported once.
    EXPECT_EQ(compressedBlocks, QList<int>{5 * 256});
    // The fake unpacked the container itself and checked the program's MD5 against it.
    const QByteArray stored = machine.file("/sd/gcodes/parts/job.nc");
    // Compared as a truth value, so a failure prints the size and not megabytes of program.
    EXPECT_TRUE(stored == content) << stored.size();
    EXPECT_FALSE(machine.hasFile("/sd/gcodes/parts/job.nc.lz")) << "the container was kept";
    // The mirror holds the program as it was before packing, under the name without .lz, and
    // readable by its owner alone.
    EXPECT_TRUE(read(mirror("parts/job.nc")) == content);
    EXPECT_EQ(fenrik::test::modeOf(mirror("parts/job.nc")), 0600u);
    EXPECT_TRUE(messages.last().startsWith("File uploaded successfully: "));
}

TEST_F(FileTransferTest, SmallFilesAndFirmwareImagesGoUncompressed)
{
    ASSERT_TRUE(openTcp());
    // The first two sizes sit on either side of the limit: 4096 bytes still go plain, 4097 are
    // packed. The firmware image is well over it and must go plain all the same.
    const struct
    {
        const char *local;
        const char *remote;
        int size;
        FileTransferManager::FileMode mode;
    } cases[] = {
        {"small.nc", "/sd/gcodes/small.nc", 4096, FileTransferManager::SmallUpload},
        {"over.nc", "/sd/gcodes/over.nc.lz", 4097, FileTransferManager::CompressedUpload},
        {"firmware.bin", "/sd/firmware.bin", 10000, FileTransferManager::FirmwareImage},
    };
    for (const auto &c : cases) {
        // The list gathers over the whole test, so it is emptied for each case.
        compressedBlocks.clear();
        const QByteArray content = c.mode == FileTransferManager::FirmwareImage
                                       ? QByteArray(c.size, '\x5a')
                                       : gcodeOfSize(c.size);
        write(work(c.local), content);
        ASSERT_TRUE(transfers.startUpload(&wifi, work(c.local), c.remote, 10, 3.0));
        ASSERT_EQ(finish(), UPLOAD_SUCCESS) << c.local;
        EXPECT_EQ(transfers.fileMode(), c.mode) << c.local;
        // The truth value counts as 1 or 0: one report of finished packing for the compressed case
        // and none for the others.
        EXPECT_EQ(compressedBlocks.size(), c.mode == FileTransferManager::CompressedUpload)
            << c.local;
        QString remote = QString::fromLatin1(c.remote);
        // The fake stores a container's content under the name without its ending, so over.nc.lz
        // is looked up as over.nc.
        if (remote.endsWith(".lz"))
            remote.chop(3);
        EXPECT_TRUE(machine.file(remote) == content) << c.local;
    }
    EXPECT_EQ(read(mirror("small.nc")), gcodeOfSize(4096));
    // A firmware image is no program: no mirror copy anywhere.
    EXPECT_FALSE(QFileInfo::exists(appData.appDataDir() + "/GCodes/firmware.bin"));
    EXPECT_FALSE(QFileInfo::exists(appData.appDataDir() + "/firmware.bin"));
}

TEST_F(FileTransferTest, BytesHeldInMemoryGoUncompressedAndUnmirrored)
{
    ASSERT_TRUE(openTcp());
    // The bytes are well over the 4096 at which a file would be packed, and the machine's type is
    // lz: they go plain because they come from memory.
    const QByteArray image = gcodeOfSize(30000);
    ASSERT_TRUE(transfers.startUploadData(&wifi, image, "/sd/gcodes/mem.nc", 10, 3.0));
    ASSERT_EQ(finish(), UPLOAD_SUCCESS);
    EXPECT_TRUE(messages.last().startsWith("File uploaded successfully, bin fileData"));
    EXPECT_TRUE(machine.file("/sd/gcodes/mem.nc") == image);
    EXPECT_TRUE(compressedBlocks.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mirror("mem.nc")));
}

TEST_F(FileTransferTest, UnchangedDownloadIsSkippedByMd5)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    const QByteArray content = gcodeOfSize(20000);
    machine.addFile("/sd/gcodes/a.nc", content);
    // The destination already has the machine's bytes, so the transfer has to end on the
    // comparison and leave neither a changed file nor a side file.
    write(work("a.nc"), content);
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/a.nc", work("a.nc"), {}, 5, 5.0));
    EXPECT_EQ(finish(), DOWNLOAD_SAME_MD5);
    EXPECT_TRUE(messages.last().startsWith("The file MD5 comparison is successful."));
    EXPECT_TRUE(leftovers(work("a.nc")).isEmpty());
    EXPECT_EQ(read(work("a.nc")), content);
}

TEST_F(FileTransferTest, CompressedDownloadArrivesUnpacked)
{
    ASSERT_TRUE(openTcp());
    const QByteArray content = gcodeOfSize(300000);
    // The machine has the file only as a container, while the destination is named without .lz:
    // what arrives has to be unpacked on the way there.
    machine.addFile("/sd/gcodes/b.nc.lz", packed(content));
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/b.nc.lz", work("b.nc"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS) << messages.last().toStdString();
    EXPECT_TRUE(read(work("b.nc")) == content);
    EXPECT_TRUE(leftovers(work("b.nc")).isEmpty())
        << leftovers(work("b.nc")).join(' ').toStdString();
}

TEST_F(FileTransferTest, OnlyANamedWholeContainerIsUnpacked)
{
    ASSERT_TRUE(openTcp());
    const QByteArray container = packed(gcodeOfSize(9000));
    // Starts with two zero bytes like every container, but the machine does not name it one.
    machine.addFile("/sd/gcodes/data.bin", container);
    ASSERT_TRUE(
        transfers.startDownload(&wifi, "/sd/gcodes/data.bin", work("data.bin"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS);
    EXPECT_TRUE(read(work("data.bin")) == container);

    // Named as one, but cut short: kept as it came rather than failing to unpack.
    const QByteArray cut = container.left(container.size() - 5);
    machine.addFile("/sd/gcodes/cut.nc.lz", cut);
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/cut.nc.lz", work("cut.nc"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS);
    EXPECT_TRUE(read(work("cut.nc")) == cut);
    // The check goes by the content and not the name: the cut file fails it and the whole
    // container in data.bin passes. The download above needs both this and the machine's .lz name
    // before it unpacks.
    EXPECT_FALSE(FileTransferManager::isLzpackContainer(work("cut.nc")));
    EXPECT_TRUE(FileTransferManager::isLzpackContainer(work("data.bin")));
}

TEST_F(FileTransferTest, SmallStaleMirrorCopyDoesNotStopUnpacking)
{
    ASSERT_TRUE(openTcp());
    const QByteArray content = gcodeOfSize(50000);
    // Three bytes that are no container. If the choice to unpack were made from this old copy, the
    // packed bytes would be stored as they came.
    write(mirror("c.nc.lz"), "old");
    machine.addFile("/sd/gcodes/c.nc.lz", packed(content));
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/c.nc.lz", work("c.nc"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS);
    EXPECT_EQ(transfers.fileMode(), FileTransferManager::MirroredSmallDownload);
    // The small mirror copy is the destination; what arrived decides that it is unpacked.
    EXPECT_TRUE(read(mirror("c.nc.lz")) == content);
    // The mirror copy took the place of the destination the caller named, so nothing is written
    // there.
    EXPECT_FALSE(QFileInfo::exists(work("c.nc")));
}

TEST_F(FileTransferTest, RemoteNameIsSentEscaped)
{
    ASSERT_TRUE(openTcp());
    // The fake has no such file, so the transfer ends at the request; what matters is how the name
    // went out. A space becomes byte 1 and the exclamation mark byte 4.
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/my file!.nc", work("m.nc"), {}, 5, 5.0));
    EXPECT_EQ(finish(), DOWNLOAD_OPEN_FAILED);
    // The literal is split because f is a hexadecimal digit: written in one piece, \x01f would be
    // read as a single escape.
    EXPECT_TRUE(messages.last().endsWith("]\nError: failed to open file [/sd/gcodes/my\x01"
                                         "file\x04.nc]"))
        << messages.last().toStdString();
    // The message is put together on this side, so the frames the fake received are searched as
    // well to prove what was really sent.
    bool seen = false;
    for (const FakeMachine::Frame &f : machine.receivedFrames())
        seen |= f.command == quint8(PT::FILE_COMMAND) &&
                f.payload == QByteArray("download /sd/gcodes/my\x01"
                                        "file\x04.nc");
    EXPECT_TRUE(seen);
}

// One way for the machine to spoil a download: the fault, the packet type and sequence number it
// strikes at, and the state the manager has to report for it.
struct FaultCase
{
    const char *name;
    Fault fault;
    PT command;
    qint32 sequence;
    TransState expected;
};

class DownloadFault : public FileTransferTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(DownloadFault, FailsAndKeepsTheGoodCopy)
{
    const FaultCase &c = GetParam();
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    // Packets of 1024 bytes make 20 of the 20000 byte file, so faults at packets 2, 3 and 5 fall
    // in the middle, after some data has been received.
    machine.setTransferPacketSize(1024);
    machine.addFile("/sd/gcodes/d.nc", gcodeOfSize(20000));
    machine.addTransferFault({c.fault, c.command, c.sequence});
    // The old copy differs from the machine's file, so the download is not skipped. It must
    // survive, which means that received data may not go straight into the destination.
    write(work("d.nc"), "good copy");
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/d.nc", work("d.nc"), {}, 2, 0.3));
    EXPECT_EQ(finish(), c.expected) << messages.last().toStdString();
    EXPECT_EQ(read(work("d.nc")), "good copy");
    EXPECT_TRUE(leftovers(work("d.nc")).isEmpty())
        << leftovers(work("d.nc")).join(' ').toStdString();
}

// Only the machine's own cancel has a state to itself. A lost link, a wrong MD5 and a machine that
// falls silent are all reported as DOWNLOAD_FAILED.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFault,
    ::testing::Values(
        FaultCase{"DisconnectMidTransfer", Fault::Disconnect, PT::FILE_DATA, 3, DOWNLOAD_FAILED},
        FaultCase{"WrongMd5", Fault::BadMd5, PT::FILE_MD5, FakeTransferPeer::ANY_SEQUENCE,
                  DOWNLOAD_FAILED},
        FaultCase{"TruncatedData", Fault::GoSilent, PT::FILE_DATA, 5, DOWNLOAD_FAILED},
        FaultCase{"MachineCancels", Fault::MachineCancel, PT::FILE_DATA, 2,
                  DOWNLOAD_CANCELED_BY_MACHINE}),
    [](const ::testing::TestParamInfo<FaultCase> &param) {
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(FileTransferTest, DestinationThatCannotBeCreatedFailsBeforeAnyData)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    machine.addFile("/sd/gcodes/e.nc", "data");
    // The parent folders are left out on purpose: the manager has to fail on them and not make
    // folders along a path the caller named.
    const QString destination = work("no/such/folder/e.nc");
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/e.nc", destination, {}, 5, 5.0));
    EXPECT_EQ(finish(), LOCAL_FILE_ERROR);
    EXPECT_EQ(messages.last(), "Failed to create file: " + destination);
}

TEST_F(FileTransferTest, CancelledDownloadKeepsTheGoodCopy)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    machine.setTransferPacketSize(1024);
    machine.addFile("/sd/gcodes/f.nc", gcodeOfSize(200000));
    write(work("f.nc"), "good copy");
    // The cancel comes from the first progress report, when data is already flowing. The file
    // takes 196 packets of 1024 bytes, so most of it is still to come. Later reports may call it
    // again, which must do no harm.
    QObject::connect(&transfers, &FileTransferManager::transferProgress, &context,
                     [this] { transfers.cancelTransfer(); });
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/f.nc", work("f.nc"), {}, 5, 5.0));
    EXPECT_EQ(finish(), DOWNLOAD_CANCELED_BY_USER);
    EXPECT_EQ(messages.last(), "Download failed, Studio canceled the download!");
    EXPECT_EQ(read(work("f.nc")), "good copy");
    EXPECT_TRUE(leftovers(work("f.nc")).isEmpty());
}

TEST_F(FileTransferTest, DisconnectMidUploadFailsAndKeepsTheMirrorCopy)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    // An upload also renews the mirror copy. Since this one fails at data packet 3, the old copy
    // has to stay: the mirror may change only once the machine has the whole file.
    write(mirror("u.nc"), "good copy");
    write(work("u.nc"), gcodeOfSize(40000));
    machine.addTransferFault({Fault::Disconnect, PT::FILE_DATA, 3});
    ASSERT_TRUE(transfers.startUpload(&wifi, work("u.nc"), "/sd/gcodes/u.nc", 10, 3.0));
    EXPECT_EQ(finish(), UPLOAD_FAILED);
    EXPECT_EQ(read(mirror("u.nc")), "good copy");
    EXPECT_FALSE(machine.hasFile("/sd/gcodes/u.nc"));
}

TEST_F(FileTransferTest, FullDiskFailsTheDownloadAndKeepsTheGoodCopy)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    machine.addFile("/sd/gcodes/big.nc", gcodeOfSize(400000));
    write(work("big.nc"), "good copy");
    // A disk that takes no more than 64 KiB per file: writes beyond fail instead of killing.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    // Only the soft limit is lowered. The hard limit stays, as a process without privileges could
    // not raise it again afterwards.
    full.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // The result is kept and asserted further down: the limit holds for the whole process, and an
    // assertion here would return from the test with it still in force.
    const bool started =
        transfers.startDownload(&wifi, "/sd/gcodes/big.nc", work("big.nc"), {}, 5, 5.0);
    const TransState state = started ? finish() : TRANSFER_ERROR;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(started);
    EXPECT_EQ(state, TRANSFER_ERROR);
    EXPECT_TRUE(messages.last().startsWith("Failed to save downloaded data: "))
        << messages.last().toStdString();
    EXPECT_EQ(read(work("big.nc")), "good copy");
    EXPECT_TRUE(leftovers(work("big.nc")).isEmpty());
}

TEST_F(FileTransferTest, CancelDuringCompressionRemovesTheTemporaryFile)
{
    ASSERT_TRUE(openTcp());
    const QString tool = work("slow-lzpack");
    write(tool, "#!/bin/sh\nprev=''\nfor a in \"$@\"; do [ \"$prev\" = --progress-file ] && "
                "printf 10.00 > \"$a\"; prev=\"$a\"; done\nexec sleep 60\n");
    // write() makes a plain file; without the execute bit the script could not be started.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    transfers.setLzpackProgram(tool);
    QObject::connect(&transfers, &FileTransferManager::uploadCompressionProgress, &context,
                     [this](int percent) {
                         // Waiting for the script's own 10 percent makes sure that the packer is
                         // running when the cancel arrives. TearDown then checks that its
                         // temporary file is gone.
                         if (percent == 10)
                             transfers.cancelTransfer();
                     });
    write(work("c.nc"), gcodeOfSize(100000));
    ASSERT_TRUE(transfers.startUpload(&wifi, work("c.nc"), "/sd/gcodes/c.nc.lz", 10, 3.0));
    EXPECT_EQ(finish(), UPLOAD_CANCELED_BY_USER);
    EXPECT_EQ(messages.last(), "Upload Exception: Compression canceled.");
    // Packing comes before the first frame, so a cancel at this stage must leave the machine
    // without any word of the upload.
    EXPECT_TRUE(machine.receivedFrames().isEmpty());
}

// Each failed upload's message tells the page why, on the road the failure takes: the page
// words the reason for the user from it.
TEST_F(FileTransferTest, AFailedUploadsMessageTellsItsReason)
{
    using Failure = FileTransferManager::UploadFailure;
    ASSERT_TRUE(openTcp());
    const QString failing = work("failing-lzpack");
    // The script fails the way a packer does, with a message on standard error and a non-zero exit
    // code, as opposed to one that cannot be started at all.
    write(failing, "#!/bin/sh\necho 'Error: Cannot write output file' >&2\nexit 1\n");
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        const char *remote;
        Failure reason;
    } cases[] = {
        {"packer missing", [&] { transfers.setLzpackProgram(work("no-lzpack")); },
         "/sd/gcodes/a.nc.lz", Failure::PackerNotStarted},
        {"packer fails", [&] { transfers.setLzpackProgram(failing); }, "/sd/gcodes/b.nc.lz",
         Failure::PackingFailed},
        {"link lost mid transfer",
         [&] {
             // The raw type keeps this upload away from the packer, which is still the failing
             // script from the case before. The case has to stay last, because its fault cuts the
             // link the other cases use.
             setMachineFileType("raw");
             machine.addTransferFault({Fault::Disconnect, PT::FILE_DATA, 3});
         },
         "/sd/gcodes/c.nc", Failure::TransferFailed},
    };
    for (const auto &c : cases) {
        c.arrange();
        write(work("job.nc"), gcodeOfSize(40000));
        ASSERT_TRUE(transfers.startUpload(&wifi, work("job.nc"), c.remote, 10, 3.0)) << c.name;
        EXPECT_EQ(finish(), UPLOAD_FAILED) << c.name;
        // The reason is read back from the text of the message alone, so the wording of the
        // messages and uploadFailureOf() have to be changed together. Text it does not know gives
        // Other.
        EXPECT_EQ(FileTransferManager::uploadFailureOf(messages.last()), c.reason)
            << c.name << ": " << messages.last().toStdString();
    }
    EXPECT_EQ(FileTransferManager::uploadFailureOf(QStringLiteral("anything else")), Failure::Other);
}

struct MirrorCase
{
    const char *name;
    const char *remote;
    const char *folder; // under the application data folder; empty: no mirror
};

// localMirrorDir() is static and needs no machine or manager, just an application data folder for
// its results.
class MirrorFolder : public ::testing::TestWithParam<MirrorCase>
{
protected:
    TempAppData appData;
};

TEST_P(MirrorFolder, OnlyTheTwoTreesAndNothingThatLeavesThem)
{
    const MirrorCase &c = GetParam();
    const QString folder = FileTransferManager::localMirrorDir(QString::fromUtf8(c.remote));
    if (*c.folder == '\0') {
        EXPECT_TRUE(folder.isEmpty()) << folder.toStdString();
    } else {
        EXPECT_EQ(folder, appData.appDataDir() + QString::fromUtf8(c.folder));
        // The folder is not only named but made: it exists afterwards, so a caller can write into
        // it at once.
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
}

// gcodesX shows that the tree's name must match as a whole part, not as the beginning of one. Any
// "..", empty part, missing file name, backslash or control byte leads to no mirror instead of a
// repaired path. The control byte literal is split because \x01b would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Paths, MirrorFolder,
    ::testing::Values(MirrorCase{"Program", "/sd/gcodes/a.nc", "/GCodes/"},
                      MirrorCase{"SubFolder", "/sd/gcodes/parts/a.nc", "/GCodes/parts/"},
                      MirrorCase{"Video", "/sd/videos/v.mp4", "/Videos/"},
                      MirrorCase{"OtherTree", "/etc/cron.d/job", ""},
                      MirrorCase{"SimilarPrefix", "/sd/gcodesX/a.nc", ""},
                      MirrorCase{"ClimbsOut", "/sd/gcodes/../../../x/a.nc", ""},
                      MirrorCase{"EmptyPart", "/sd/gcodes//a.nc", ""},
                      MirrorCase{"NoFileName", "/sd/gcodes/sub/", ""},
                      MirrorCase{"Backslash", "/sd/gcodes/a\\..\\b.nc", ""},
                      MirrorCase{"ControlByte",
                                 "/sd/gcodes/a\x01"
                                 "b/c.nc",
                                 ""}),
    [](const ::testing::TestParamInfo<MirrorCase> &param) {
        return fenrik::test::caseName(param.param.name);
    });

TEST(MirrorFolderLink, LinkPlantedInTheMirrorIsNotFollowed)
{
    TempAppData appData;
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(appData.appDataDir() + "/GCodes"));
    ASSERT_TRUE(QFile::link(outside.path(), appData.appDataDir() + "/GCodes/evil"));
    EXPECT_TRUE(FileTransferManager::localMirrorDir("/sd/gcodes/evil/a.nc").isEmpty());
    // With a folder behind the link, making the missing "sub" would already write outside, which
    // the last check would show.
    EXPECT_TRUE(FileTransferManager::localMirrorDir("/sd/gcodes/evil/sub/a.nc").isEmpty());
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Something planted in the mirror, together with the file type the machine reports, since a packed
// download must refuse it just like a plain one.
struct PlantCase
{
    const char *name;
    const char *machineType;
    // Makes something other than a regular file at `path`; `outside` is a file elsewhere.
    bool (*plant)(const QString &path, const QString &outside);
};

class PlantedMirrorEntry : public FileTransferTest, public ::testing::WithParamInterface<PlantCase>
{
};

// Someone who could write into the mirror folder plants an entry under the program's name:
// the download must neither write through it nor replace it.
TEST_P(PlantedMirrorEntry, IsRefusedAndNothingElsewhereIsWritten)
{
    const PlantCase &c = GetParam();
    ASSERT_TRUE(openTcp());
    setMachineFileType(c.machineType);
    machine.addFile("/sd/gcodes/p.nc", gcodeOfSize(20000));
    const QString outside = work("outside/victim");
    // QFile::link() makes no folders, so the mirror folder must exist before anything can be
    // planted in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mirror("p.nc")).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()));
    ASSERT_TRUE(c.plant(mirror("p.nc"), outside));
    const QFileInfo before(mirror("p.nc"));

    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/p.nc", work("p.nc"), {}, 5, 5.0));
    EXPECT_EQ(finish(), LOCAL_FILE_ERROR) << messages.last().toStdString();
    EXPECT_EQ(messages.last(), "The download was refused: " + mirror("p.nc") +
                                   " is a link or not a regular file.");
    // Which of the two holds depends on the case: the file a link points at keeps its text, and
    // where there was no file none may have been created.
    EXPECT_TRUE(read(outside) == "victim" || read(outside) == "<missing>");
    const QFileInfo after(mirror("p.nc"));
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    // A refusal is final: the manager must not fall back to the destination the caller named.
    EXPECT_FALSE(QFileInfo::exists(work("p.nc")));
    EXPECT_TRUE(leftovers(mirror("p.nc")).isEmpty())
        << leftovers(mirror("p.nc")).join(' ').toStdString();
    // The entry is checked before the request goes out, so a refused download costs the machine
    // nothing.
    for (const FakeMachine::Frame &f : machine.receivedFrames())
        EXPECT_NE(f.command, quint8(PT::FILE_COMMAND)) << "asked the machine for the file";
}

// The write must report all 6 bytes of the text. They reach the disk when the QFile is destroyed
// on return, before the download starts.
bool linkToAFile(const QString &path, const QString &outside)
{
    QFile file(outside);
    return file.open(QIODevice::WriteOnly) && file.write("victim") == 6 &&
           QFile::link(outside, path);
}

// The target is not created, so the link dangles. QFileInfo::exists() follows links and calls such
// a path missing, yet opening it for writing would create the file outside.
bool linkToNowhere(const QString &path, const QString &outside)
{
    return QFile::link(outside, path);
}

bool folder(const QString &path, const QString &)
{
    return QDir().mkpath(path);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedMirrorEntry,
    ::testing::Values(PlantCase{"LinkToAFile", "raw", linkToAFile},
                      PlantCase{"LinkToAFileCompressed", "lz", linkToAFile},
                      PlantCase{"LinkToNowhere", "raw", linkToNowhere},
                      PlantCase{"LinkToNowhereCompressed", "lz", linkToNowhere},
                      PlantCase{"Folder", "raw", folder}),
    [](const ::testing::TestParamInfo<PlantCase> &param) {
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(FileTransferTest, DownloadReplacesARegularMirrorCopyOwnerOnly)
{
    ASSERT_TRUE(openTcp());
    setMachineFileType("raw");
    const QByteArray content = gcodeOfSize(20000);
    machine.addFile("/sd/gcodes/r.nc", content);
    write(mirror("r.nc"), "old copy");
    // The old copy is made readable for everyone, so the 0600 found afterwards must come from the
    // download and cannot be carried over from it.
    QFile::setPermissions(mirror("r.nc"), QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(transfers.startDownload(&wifi, "/sd/gcodes/r.nc", work("r.nc"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS) << messages.last().toStdString();
    // A regular mirror copy exists, so it is the destination here, although the call named a path
    // in the work folder.
    EXPECT_TRUE(read(mirror("r.nc")) == content);
    EXPECT_EQ(fenrik::test::modeOf(mirror("r.nc")), mode_t(0600));
    EXPECT_TRUE(leftovers(mirror("r.nc")).isEmpty());
}

TEST_F(FileTransferTest, DownloadOfAPathOutsideTheTreesWritesOnlyWhereAsked)
{
    ASSERT_TRUE(openTcp());
    // One path in two roles: it is the name of a file on the fake machine and at the same time a
    // real file on this disk with other content.
    const QString target = work("etc/passwd");
    write(target, "precious");
    machine.addFile(target, "x");
    // The machine's path names a local file: it must not become the destination.
    ASSERT_TRUE(transfers.startDownload(&wifi, target, work("copy"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS);
    EXPECT_EQ(read(work("copy")), "x");
    EXPECT_EQ(read(target), "precious");
}

// The same compressed upload over a serial line (a pty pair), with the engine's pacing
// shortened: the 128-byte packets of a serial link would otherwise take hours.
TEST_F(FileTransferTest, LargeProgramIsUploadedCompressedOverASerialLine)
{
    if (!PtyPair::socatAvailable())
        GTEST_SKIP() << "socat is not installed";
    PtyPair pty;
    ASSERT_TRUE(pty.start());
    // The fake sits on its end before the program opens the other, so nothing sent on opening goes
    // unanswered.
    ASSERT_TRUE(machine.openSerial(pty.machineEnd()));
    SerialPortStream serial;
    // A pty rejects modem-line requests: the reset pulse goes nowhere.
    serial.setDataTerminalReadyFunction([](QSerialPort &, bool) { return true; });
    ASSERT_TRUE(serial.open(pty.programEnd().toStdString()));
    // Only the pauses are set to zero; the other timings keep their defaults. They are handed over
    // before the start, so the upload already runs with them.
    XMODEM::Timing fast;
    fast.packetPause = std::chrono::milliseconds(0);
    fast.firstRequestPause = std::chrono::milliseconds(0);
    transfers.setEngineTiming(fast);

    const QByteArray content = gcodeOfSize(5 * 1024 * 1024);
    write(work("serial.nc"), content);
    ASSERT_TRUE(
        transfers.startUpload(&serial, work("serial.nc"), "/sd/gcodes/serial.nc.lz", 10, 3.0));
    ASSERT_EQ(finish(), UPLOAD_SUCCESS) << messages.last().toStdString();
    EXPECT_TRUE(machine.file("/sd/gcodes/serial.nc") == content);

    // The way back uses a smaller piece of the same program and checks that a container arriving
    // over the serial line is unpacked too.
    machine.addFile("/sd/gcodes/back.nc.lz", packed(content.left(200000)));
    ASSERT_TRUE(
        transfers.startDownload(&serial, "/sd/gcodes/back.nc.lz", work("back.nc"), {}, 5, 5.0));
    ASSERT_EQ(finish(), DOWNLOAD_SUCCESS) << messages.last().toStdString();
    EXPECT_TRUE(read(work("back.nc")) == content.left(200000));
    // The port is closed while the pty pair is still running, since it is the pair's end that the
    // stream has open.
    serial.close();
}

} // namespace
