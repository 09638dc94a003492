// Block codec speed and ratio on independent 4096-byte blocks, with liblz4 (default and HC) on
// the same blocks in the same run as the anchor, and the lzpack program end to end on 50 MB.
//
// Counters: "MB" is uncompressed megabytes (10^6 bytes), shown per second; "ratio_%" is the
// compressed size as a percentage of the uncompressed size (smaller is better).

#include <lzpack/LzpackContainer.h>
#include <lzpack/QlzCompressor.h>
#include <lzpack/QlzDecoder.h>
#include <lzpack/QlzFormat.h>

#include <QuietChild.h>
#include <XorShift.h>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>


#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Split into 4096-byte blocks, this 1,048,576-byte input gives 256 full blocks with no short one
// at the end.
constexpr std::size_t kInputSize = 1 << 20;
// Taken from the container's own chunk size, so the block results stay comparable with what the
// program packs if that size changes.
constexpr std::size_t kBlock = lzpack::kChunkSize;

using benchrandom::nextRandom;

// Builds a random walk of tool moves from a fixed seed, so every call with the same size returns
// the same bytes and ratios can be compared between runs. One draw feeds several fields through
// different shifts. The text overshoots and is then cut to exactly size bytes, so the last line
// may be incomplete.
Bytes gcodeText(std::size_t size)
{
    std::string text = "; job generated for the benchmark\nG21\nG90\nM3 S18000\n";
    std::uint32_t state = 12345;
    double x = 0;
    double y = 0;
    double z = 1;
    char line[96];
    while (text.size() < size) {
        const std::uint32_t r = nextRandom(state);
        // r % 4001 lies in 0 to 4000, so each step lies between -2.000 and +2.000. A remainder of
        // 3500, for example, adds 1.5 to x.
        x += double(int(r % 4001) - 2000) / 1000.0;
        y += double(int((r >> 12) % 4001) - 2000) / 1000.0;
        // The plunge test comes first, so a draw divisible by both 23 and 11 gives a plunge, not
        // an arc. With r = 207, 207 % 23 is 0 and (207 >> 3) % 40 is 25, which writes "G1 Z-2.500
        // F300".
        if (r % 23 == 0) {
            z = -double((r >> 3) % 40) / 10.0;
            std::snprintf(line, sizeof line, "G1 Z%.3f F300\n", z);
        } else if (r % 11 == 0) {
            std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f I%.3f J%.3f F1200\n", x, y,
                          double(r % 500) / 100.0, -double((r >> 9) % 500) / 100.0);
        } else {
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f\n", x, y);
        }
        text += line;
    }
    return Bytes(text.begin(), text.begin() + std::ptrdiff_t(size));
}

// Strings words together from a fixed seed, with capitals, commas, sentences and paragraphs, until
// size is reached, then cuts the text to size, possibly inside a word.
Bytes englishText(std::size_t size)
{
    // Frequent words are drawn more often, like running prose.
    static const char *const words[] = {
        "the",     "of",      "and",     "to",      "a",       "in",      "is",     "that",
        "it",      "was",     "for",     "on",      "are",     "with",    "as",     "be",
        "this",    "by",      "at",      "from",    "or",      "have",    "an",     "they",
        "which",   "one",     "you",     "were",    "her",     "all",     "she",    "there",
        "would",   "their",   "we",      "him",     "been",    "has",     "when",   "who",
        "will",    "more",    "no",      "if",      "out",     "so",      "said",   "what",
        "up",      "its",     "about",   "into",    "than",    "them",    "can",    "only",
        "other",   "new",     "some",    "could",   "time",    "these",   "two",    "may",
        "then",    "do",      "first",   "any",     "my",      "now",     "such",   "like",
        "our",     "over",    "man",     "me",      "even",    "most",    "made",   "after",
        "also",    "did",     "many",    "before",  "must",    "through", "back",   "years",
        "where",   "much",    "your",    "way",     "well",    "down",    "should", "because",
        "each",    "just",    "those",   "people",  "how",     "too",     "little", "state",
        "good",    "very",    "make",    "world",   "still",   "own",     "see",    "men",
        "work",    "long",    "get",     "here",    "between", "both",    "life",   "being",
        "under",   "never",   "day",     "same",    "another", "know",    "while",  "last",
        "might",   "us",      "great",   "old",     "year",    "off",     "come",   "since",
        "against", "go",      "came",    "right",   "used",    "take",    "three",  "machine",
        "spindle", "table",   "river",   "morning", "window",  "letter",  "garden", "question",
        "history", "country", "evening", "silence", "journey"};
    const std::size_t count = sizeof words / sizeof words[0];
    std::string text;
    std::uint32_t state = 777;
    bool startOfSentence = true;
    std::size_t inSentence = 0;
    while (text.size() < size) {
        const double u = double(nextRandom(state) % 10000) / 10000.0;
        // Squaring u, which stays below 1, pulls the index towards the front of the list and keeps
        // it below count. With the 157 words here, u = 0.5 gives 39.25 and so index 39: half of
        // the draws land in the first 40 words. The largest u, 0.9999, gives index 156, the last
        // word.
        std::string word = words[std::size_t(u * u * double(count))];
        if (startOfSentence)
            word[0] = char(word[0] - 'a' + 'A');
        text += word;
        ++inSentence;
        const std::uint32_t r = nextRandom(state);
        // A sentence has at least seven words, after which each further word ends it with a chance
        // of about one in nine. About one sentence end in forty also starts a new paragraph.
        if (inSentence > 6 && r % 9 == 0) {
            text += r % 40 == 0 ? ".\n\n" : ". ";
            startOfSentence = true;
            inSentence = 0;
        } else {
            text += r % 13 == 0 ? ", " : " ";
            startOfSentence = false;
        }
    }
    return Bytes(text.begin(), text.begin() + std::ptrdiff_t(size));
}

// The hard case for a compressor: bytes without repeats worth coding, so the ratio shows what a
// codec adds to data it cannot shrink. The top eight bits of each draw become one byte.
Bytes randomData(std::size_t size)
{
    Bytes data(size);
    std::uint32_t state = 4242;
    for (auto &byte : data)
        byte = std::uint8_t(nextRandom(state) >> 24);
    return data;
}

// All three inputs are built together on the first call and kept until exit. The benchmarks call
// this before their timed loops, so generation is not measured. kind indexes the array unchecked
// and must be 0, 1 or 2.
const Bytes &input(int kind)
{
    static const Bytes inputs[] = {gcodeText(kInputSize), englishText(kInputSize),
                                   randomData(kInputSize)};
    return inputs[kind];
}

// The order must match the array in input(), or results would carry the wrong label.
const char *kindName(int kind)
{
    static const char *const names[] = {"gcode", "english", "random"};
    return names[kind];
}

enum class Codec
{
    Qlz,
    Lz4,
    Lz4Hc
};

// Every block compressed on its own, as the container does.
struct Packed
{
    std::vector<Bytes> blocks;
    std::size_t total = 0;
};

// Gives the codecs one interface, so the same loops time each of them. The codec is fixed at
// construction, and a packet must be decoded by an object of the same family; both LZ4 variants
// share one decoder.
class BlockCodec
{
public:
    explicit BlockCodec(Codec codec) : m_codec(codec) {}

    // Returns the compressed size. out must hold at least bound(size) bytes, since LZ4 is told
    // that this much room exists.
    std::size_t compress(const std::uint8_t *in, std::size_t size, std::uint8_t *out)
    {
        switch (m_codec) {
        case Codec::Qlz:
            return m_qlz.compress(in, size, out);
        case Codec::Lz4:
            return std::size_t(LZ4_compress_default(reinterpret_cast<const char *>(in),
                                                    reinterpret_cast<char *>(out), int(size),
                                                    int(bound(size))));
        case Codec::Lz4Hc:
            return std::size_t(LZ4_compress_HC(reinterpret_cast<const char *>(in),
                                               reinterpret_cast<char *>(out), int(size),
                                               int(bound(size)), LZ4HC_CLEVEL_DEFAULT));
        }
        // Reached only with a value outside the three enumerators, as each case returns.
        return 0;
    }

    // The packet must have its exact compressed length, because a raw LZ4 block does not record
    // where it ends. capacity limits the bytes written to out.
    std::size_t decompress(const Bytes &packet, std::uint8_t *out, std::size_t capacity) const
    {
        if (m_codec == Codec::Qlz)
            return lzpack::qlzDecompress(packet.data(), packet.size(), out, capacity);
        return std::size_t(LZ4_decompress_safe(reinterpret_cast<const char *>(packet.data()),
                                               reinterpret_cast<char *>(out), int(packet.size()),
                                               int(capacity)));
    }

    // Worst-case compressed size, which exceeds the input size because incompressible data grows.
    // For 4096 bytes LZ4 gives 4096 + 4096 / 255 + 16 = 4128.
    std::size_t bound(std::size_t size) const
    {
        return m_codec == Codec::Qlz ? lzpack::qlzCompressBound(size)
                                     : std::size_t(LZ4_compressBound(int(size)));
    }

    // Compresses into one worst-case scratch buffer and copies just the used bytes of each block
    // into its own vector, so every packet keeps its exact length for decompress().
    Packed packAll(const Bytes &data)
    {
        Packed packed;
        Bytes buffer(bound(kBlock));
        for (std::size_t at = 0; at < data.size(); at += kBlock) {
            // The last block may be shorter: 10,000 bytes would split into 4096, 4096 and 1808.
            const std::size_t size = std::min(kBlock, data.size() - at);
            const std::size_t n = compress(data.data() + at, size, buffer.data());
            packed.blocks.emplace_back(buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
            packed.total += n;
        }
        return packed;
    }

private:
    Codec m_codec;
    lzpack::QlzCompressor m_qlz;
};

// Call this after the timed loop, when the iteration count is final. original must not be zero and
// covers one iteration: 1,048,576 bytes over 100 iterations make 104.86 MB, which the rate flag
// divides by the elapsed time. A packed size of 20 MB for 50 MB gives a ratio of 40.
void setCounters(benchmark::State &state, std::size_t original, std::size_t packed)
{
    state.counters["MB"] = benchmark::Counter(double(original) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
    state.counters["ratio_%"] = double(packed) * 100.0 / double(original);
}

void compressBlocks(benchmark::State &state, Codec codec)
{
    const Bytes &data = input(int(state.range(0)));
    state.SetLabel(kindName(int(state.range(0))));
    BlockCodec blockCodec(codec);
    Bytes out(blockCodec.bound(kBlock));
    std::size_t packed = 0;
    for (auto _ : state) {
        // Reset on each pass so that the ratio uses the size of one pass, not a sum over all
        // iterations.
        packed = 0;
        for (std::size_t at = 0; at < data.size(); at += kBlock) {
            packed += blockCodec.compress(data.data() + at, std::min(kBlock, data.size() - at),
                                          out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    setCounters(state, data.size(), packed);
}

// Packing happens once before the loop. The comparison with the input runs inside it, so the
// reported time includes a memcmp of each block, alike for all codecs.
void decompressBlocks(benchmark::State &state, Codec codec)
{
    const Bytes &data = input(int(state.range(0)));
    state.SetLabel(kindName(int(state.range(0))));
    BlockCodec blockCodec(codec);
    const Packed packed = blockCodec.packAll(data);
    Bytes out(kBlock);
    for (auto _ : state) {
        std::size_t at = 0;
        for (const Bytes &block : packed.blocks) {
            const std::size_t n = blockCodec.decompress(block, out.data(), out.size());
            if (n == 0 || std::memcmp(out.data(), data.data() + at, n) != 0) {
                state.SkipWithError("block did not decode to its input");
                return;
            }
            // Blocks are stored in input order, so the running sum of decoded sizes locates the
            // next block's original bytes.
            at += n;
        }
    }
    setCounters(state, data.size(), packed.total);
}

void BM_QlzCompress(benchmark::State &state)
{
    compressBlocks(state, Codec::Qlz);
}
void BM_Lz4Compress(benchmark::State &state)
{
    compressBlocks(state, Codec::Lz4);
}
void BM_Lz4HcCompress(benchmark::State &state)
{
    compressBlocks(state, Codec::Lz4Hc);
}
void BM_QlzDecompress(benchmark::State &state)
{
    decompressBlocks(state, Codec::Qlz);
}
void BM_Lz4Decompress(benchmark::State &state)
{
    decompressBlocks(state, Codec::Lz4);
}
void BM_Lz4HcDecompress(benchmark::State &state)
{
    decompressBlocks(state, Codec::Lz4Hc);
}

// Both ends of the range are included: the arguments 0, 1 and 2 select gcode, english and random.
BENCHMARK(BM_QlzCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Compress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4HcCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QlzDecompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4HcDecompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- lzpack end to end ----

constexpr std::size_t kEndToEndSize = 50 * 1000 * 1000;

// A temporary folder with the 50 MB G-code file, removed at exit.
class EndToEndFiles
{
public:
    // Reports failure through ok() instead of throwing for a folder that cannot be made: m_dir
    // then stays empty and m_ok false. mkdtemp replaces the six X characters in place, so it needs
    // a writable string.
    EndToEndFiles()
    {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "lzpack_bench_XXXXXX").string();
        if (!error && mkdtemp(pattern.data()))
            m_dir = pattern;
        if (m_dir.empty())
            return;
        std::ofstream out(file("job.nc"), std::ios::binary);
        const Bytes block = gcodeText(kInputSize);
        for (std::size_t written = 0; written < kEndToEndSize; written += block.size()) {
            // 50,000,000 bytes take 47 full blocks and a last one of 716,928. Each round writes
            // one digit and n - 1 bytes of the block, n in total, so the file gets the exact size
            // that the counters assume.
            const std::size_t n = std::min(block.size(), kEndToEndSize - written);
            // Shift each megabyte so that no two chunks are identical copies.
            out.put(char('0' + written / block.size() % 10));
            out.write(reinterpret_cast<const char *>(block.data()), std::streamsize(n - 1));
        }
        m_ok = bool(out);
    }
    ~EndToEndFiles()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor. An
        // empty m_dir means no folder was made, so there is nothing to remove.
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    // A copy would remove the same folder a second time, or while the other object still uses it.
    EndToEndFiles(const EndToEndFiles &) = delete;
    EndToEndFiles &operator=(const EndToEndFiles &) = delete;

    bool ok() const { return m_ok; }
    std::string file(const char *name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
    bool m_ok = false;
};

// The file is written on first use, so a run filtered to the block benchmarks does not pay for it.
// The static object's destructor removes the folder at normal exit.
const EndToEndFiles &endToEndFiles()
{
    static const EndToEndFiles files;
    return files;
}

// Runs lzpack with its standard output discarded; returns its exit code, or -1.
int runLzpack(std::vector<std::string> arguments)
{
    return fenrik::bench::runQuietChild(LZPACK_PROGRAM, std::move(arguments), false);
}

// Each iteration runs the whole program, so process start and file access count as well as the
// codec. Setup and argument building stay outside the loop.
void runEndToEnd(benchmark::State &state, bool compress, bool withProgress)
{
    const EndToEndFiles &files = endToEndFiles();
    if (!files.ok()) {
        state.SkipWithError("cannot write the 50 MB input");
        return;
    }
    const std::string source = files.file("job.nc");
    const std::string packed = files.file("job.lz");
    // Decompression reuses the container that an earlier compression benchmark left in the folder.
    // When it runs alone, through a filter for example, it makes one first.
    if (!compress && !std::filesystem::exists(packed) &&
        runLzpack({"-c", "-i", source, "-o", packed}) != 0) {
        state.SkipWithError("cannot prepare the container");
        return;
    }
    std::vector<std::string> arguments =
        compress ? std::vector<std::string>{"-c", "-i", source, "-o", packed, "--level", "3"}
                 : std::vector<std::string>{"-d", "-i", packed, "-o", files.file("job.out")};
    if (withProgress) {
        arguments.push_back("--progress-file");
        arguments.push_back(files.file("progress.txt"));
    }
    for (auto _ : state) {
        if (runLzpack(arguments) != 0) {
            state.SkipWithError("lzpack failed");
            return;
        }
    }
    // The container is the output of compression and the input of decompression, so its size gives
    // the ratio in both directions.
    setCounters(state, kEndToEndSize, std::size_t(std::filesystem::file_size(packed)));
}

void BM_LzpackCompressFile(benchmark::State &state)
{
    runEndToEnd(state, true, false);
}
void BM_LzpackCompressFileWithProgress(benchmark::State &state)
{
    runEndToEnd(state, true, true);
}
void BM_LzpackDecompressFile(benchmark::State &state)
{
    runEndToEnd(state, false, false);
}
void BM_LzpackDecompressFileWithProgress(benchmark::State &state)
{
    runEndToEnd(state, false, true);
}

// The progress file is rewritten once per 4 KiB chunk, which dominates on some file systems,
// so these run a fixed small number of times.
BENCHMARK(BM_LzpackCompressFile)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Wall time is used because the work happens in a child process, whose processor time is not part
// of this process's own.
BENCHMARK(BM_LzpackCompressFileWithProgress)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzpackDecompressFile)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzpackDecompressFileWithProgress)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
