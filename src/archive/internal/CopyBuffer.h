#pragma once

// The buffer file data moves through when archives are written or extracted.

#include <QIODevice>
#include <QtGlobal>

#include <memory>

namespace ZipIo {

// File data moves through one buffer of this size per operation.
constexpr qint64 kBufferSize = 4 * 1024 * 1024;
// A write or create error with less room than this left on the volume is taken for a full
// disk: the next buffer would not have fitted.
constexpr qint64 kFullDiskSlack = kBufferSize;

enum class CopyResult
{
    Ok,
    ReadFailed,
    WriteFailed
};

// The copy buffer of one operation, left uninitialised: zeroing 4 MiB for
// every call would cost more than copying a typical project member.
class CopyBuffer
{
public:
    CopyBuffer() : m_data(new char[kBufferSize]) {}
    char *data() const { return m_data.get(); }
    qint64 size() const { return kBufferSize; }

private:
    std::unique_ptr<char[]> m_data;
};

// Streams `in` into `out` until `in` reports its end. Every read and write
// result is checked: a short write or a read error is never taken for the end.
inline CopyResult copyStream(QIODevice &in, QIODevice &out, CopyBuffer &buffer)
{
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            return CopyResult::ReadFailed;
        if (got == 0)
            return CopyResult::Ok;
        if (out.write(buffer.data(), got) != got)
            return CopyResult::WriteFailed;
    }
}

} // namespace ZipIo
