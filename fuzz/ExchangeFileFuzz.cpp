// libFuzzer target for tool exchange files: any bytes must be read or refused
// without crashing or allocating beyond the input, and whatever is read must
// write back into a file that reads again to the same contents.

#include <library/ExchangeFile.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const auto contents = ExchangeFile::read(bytes);
    if (!contents)
        return 0;
    const QByteArray again = ExchangeFile::write(*contents);
    const auto reread = ExchangeFile::read(again);
    if (!reread || reread->groups.size() != contents->groups.size() ||
        reread->materials != contents->materials || ExchangeFile::write(*reread) != again)
        std::abort();
    return 0;
}
