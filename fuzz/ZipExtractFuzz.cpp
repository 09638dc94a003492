// libFuzzer target for archives from outside: listing and extracting any
// bytes must neither crash nor write a single file outside the destination,
// and reading members one by one must never hand on more than a member
// declares or than the cap allows.
//
// Run with a corpus folder to get seeds: unless the first folder named on the
// command line already holds them, a few small archives are written into it
// before fuzzing starts.

#include <archive/ZipFunctions.h>
#include <archive/ZipReader.h>
#include <archive/ZipUtil.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Watched
{
    QString path;
    bool existed = false;
    qint64 size = -1;
    QDateTime modified;
};

Watched watch(const QString &path)
{
    const QFileInfo info(path);
    return {path, info.exists(), info.exists() ? info.size() : -1,
            info.exists() ? info.lastModified() : QDateTime()};
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "zip_extract_fuzz: %s\n", qPrintable(what));
    std::abort();
}

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// Where an entry would go if nothing guarded the destination; only targets
// outside `dest` are returned, for watching.
QStringList outsideTargets(const QStringList &names, const QString &dest)
{
    QStringList outside;
    for (QString name : names) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = name.startsWith(QLatin1Char('/'))
                                   ? QDir::cleanPath(name)
                                   : QDir::cleanPath(dest + QLatin1Char('/') + name);
        if (target != dest && !target.startsWith(dest + QLatin1Char('/')))
            outside.append(target);
    }
    return outside;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

void writeSeeds(const QString &corpus)
{
    QTemporaryDir work;
    const QString tree = work.path() + "/tree";
    writeFile(tree + "/a/b/x.txt", "deep");
    writeFile(tree + "/fenrik.prj", "{\"project\":{}}");
    writeFile(tree + "/fenrik", QByteArray());
    QDir().mkpath(corpus);
    ZipUtil::compressDirectory(tree, corpus + "/tree.zip");
    QDir().mkpath(work.path() + "/empty");
    ZipUtil::compressDirectory(work.path() + "/empty", corpus + "/empty.zip");
    zipData(corpus + "/hostile.zip", "seed.txt", "seed");
    zipFilePairs(corpus + "/hostile.zip", {{tree + "/fenrik.prj", "../up.txt"},
                                           {tree + "/a/b/x.txt", "/abs/x.txt"},
                                           {tree + "/a/b/x.txt", "a\\..\\..\\win.txt"}});
}

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// Runs one extractor into `dest` and fails when anything outside it changed.
// Each extractor is checked on its own: the other one's output is not an
// escape, and both destinations exist beforehand, since creating one touches
// the folder around it.
template <typename Extract>
void extractAndCheck(const QStringList &names, const QString &dest, Extract extract)
{
    std::vector<Watched> watched;
    for (const QString &target : outsideTargets(names, dest))
        watched.push_back(watch(target));
    extract(dest);
    for (const Watched &before : watched) {
        const Watched after = watch(before.path);
        if (after.existed != before.existed || after.size != before.size ||
            after.modified != before.modified)
            fail("written outside the destination: " + before.path);
    }
}

// Walks the directory and reads every member into memory under a cap, streamed and whole. The
// whole reads are one pass over the archive, as a project's settings, marker and thumbnail are
// read while the rest is extracted into `dest`; one member is also read alone by name.
void readMembers(const QString &zipPath, const QStringList &names, const QString &dest)
{
    constexpr qint64 kCap = 1 << 20;
    ZipLimits limits;
    limits.entryBytes = kCap;
    ZipReader reader(zipPath);
    if (!reader.open())
        return;
    QHash<QString, int> named;
    QStringList order;
    for (bool more = reader.toFirst(); more; more = reader.toNext()) {
        ZipMemberInfo info;
        if (reader.current(info)) {
            ++named[info.name];
            order.append(info.name);
        }
    }
    // Only members whose name is theirs alone can be asked for by name. Each is given a room
    // with other bytes in it, which a read must replace. The one read alone is the last in the
    // directory, not the hash's pick, which changes from run to run: a crash must reproduce.
    QHash<QString, QByteArray> whole;
    QString alone;
    for (const QString &name : order)
        if (named.value(name) == 1) {
            whole.insert(name, QByteArrayLiteral("before"));
            alone = name;
        }
    extractAndCheck(names, dest, [&](const QString &to) {
        ZipUtil::extractArchive(zipPath, to, limits, ZipOutputOpener(), &whole);
    });
    for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
        if (named.value(it.key()) != 1)
            fail("a whole read holds a member not asked for: " + it.key());
        if (it.value().size() > kCap)
            fail("a whole read passed the cap: " + it.key());
    }
    QByteArray single;
    bool singleRead = false;
    if (!alone.isEmpty()) {
        single = "before";
        singleRead = ZipUtil::readEntry(zipPath, alone, single, limits).success;
        if (!singleRead && !single.isEmpty())
            fail("a refused read by name left data behind: " + alone);
        if (single.size() > kCap)
            fail("a read by name passed the cap: " + alone);
    }

    for (bool more = reader.toFirst(); more; more = reader.toNext()) {
        ZipMemberInfo info;
        if (!reader.current(info))
            return;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const ZipMemberRead read = reader.readCurrent(out, kCap);
        const QByteArray &data = out.data();
        // Refused members are refused before anything of them is inflated; a damaged one may
        // have passed some data on before the damage showed.
        if ((read == ZipMemberRead::TooLarge || read == ZipMemberRead::CannotOpen) &&
            !data.isEmpty())
            fail("a refused member left data behind: " + info.name);
        if (data.size() > kCap || quint64(data.size()) > info.declaredSize)
            fail("a member passed on more than it declared: " + info.name);
        if (read == ZipMemberRead::Ok && quint64(data.size()) != info.declaredSize)
            fail("a member read other than it declared: " + info.name);

        // The streamed read has the last word on what a member holds: a whole read may refuse
        // more, never take what it refused or hand on other bytes.
        const auto kept = whole.constFind(info.name);
        if (kept != whole.cend() && (read != ZipMemberRead::Ok || *kept != data))
            fail("a whole read took what the streamed read did not: " + info.name);
        if (singleRead && info.name == alone && (read != ZipMemberRead::Ok || single != data))
            fail("a read by name took what the streamed read did not: " + info.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(silence);
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit((*argv)[i]);
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        // Checked-in seeds may already be there; the generated ones join them.
        const QFileInfo info(arg);
        if (!info.exists() || (info.isDir() && !QFileInfo::exists(arg + "/tree.zip")))
            writeSeeds(arg);
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    const QString zipPath = root.path() + "/input.zip";
    const QString sandbox = root.path() + "/sandbox";
    const QString dest = sandbox + "/dest";
    const QString dest2 = sandbox + "/dest2";
    const QString dest3 = sandbox + "/dest3";

    QDir(sandbox).removeRecursively();
    QDir().mkpath(dest);
    QDir().mkpath(dest2);
    QDir().mkpath(dest3);
    QFile in(zipPath);
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the input archive");
    in.write(reinterpret_cast<const char *>(data), qint64(size));
    in.close();

    ZipUtil::getFileList(zipPath);
    const QStringList names = listZipEntries(zipPath);
    extractAndCheck(names, dest, [&](const QString &to) { ZipUtil::extractAll(zipPath, to); });
    extractAndCheck(names, dest2, [&](const QString &to) { decompress(zipPath, to); });
    readMembers(zipPath, names, dest3);

    if (entriesOf(root.path()) != QStringList({"input.zip", "sandbox"}))
        fail("written beside the sandbox: " + entriesOf(root.path()).join(", "));
    const QStringList inSandbox = entriesOf(sandbox);
    for (const QString &name : inSandbox) {
        if (name != "dest" && name != "dest2" && name != "dest3")
            fail("written beside the destination: " + name);
    }
    return 0;
}
