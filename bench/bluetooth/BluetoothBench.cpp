/*
 * Times the BluFi checksum and encryption beside their Boost and OpenSSL counterparts, on the same
 * generated bytes at 122 and 8192 bytes. Each benchmark prepares its input before the timed loop
 * and hands the result to DoNotOptimize, so that the work isn't dropped as unused. Throughput is
 * reported in bytes per second.
 */
#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>
#include <openssl/evp.h>

#include <QByteArray>

namespace {

QByteArray payload(int size)
{
    QByteArray data(size, '\0');
    // The factor 131 is odd, so the pattern runs through all 256 byte values before it repeats: 7,
    // 138, then 269 & 0xFF = 13.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xFF);
    return data;
}

const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

void blufiCrc(benchmark::State &state)
{
    const QByteArray data = payload(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            blufiCrc16(0, reinterpret_cast<const uchar *>(data.constData()), data.size()));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(blufiCrc)->Arg(122)->Arg(8192);

void boostCrc(benchmark::State &state)
{
    const QByteArray data = payload(int(state.range(0)));
    for (auto _ : state) {
        // Built anew in each iteration, since process_bytes carries the remainder on from one call
        // to the next.
        boost::crc_optimal<16, 0x1021, 0xFFFF, 0xFFFF, false, false> crc;
        crc.process_bytes(data.constData(), size_t(data.size()));
        benchmark::DoNotOptimize(crc.checksum());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(boostCrc)->Arg(122)->Arg(8192);

void blufiEncrypt(benchmark::State &state)
{
    BlufiCryptoContext crypto;
    crypto.setKey(kKey);
    const QByteArray data = payload(int(state.range(0)));
    QByteArray out;
    for (auto _ : state) {
        crypto.encrypt(data, 5, out);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(blufiEncrypt)->Arg(122)->Arg(8192);

void opensslEncrypt(benchmark::State &state)
{
    const QByteArray data = payload(int(state.range(0)));
    unsigned char iv[16] = {5};
    QByteArray out(data.size(), '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int length = 0;
        // Setting the key and IV again restarts the CFB feedback, so each pass encrypts from the
        // same state; the key setup is therefore part of the measured time.
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cfb128(), nullptr,
                           reinterpret_cast<const unsigned char *>(kKey.constData()), iv);
        // CFB gives as many bytes as it takes, so out needs no room for padding.
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()), data.size());
        benchmark::DoNotOptimize(out.constData());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(opensslEncrypt)->Arg(122)->Arg(8192);

} // namespace

BENCHMARK_MAIN();
