/*
 * Checks what a stream inherits when it overrides nothing optional, and how the transfer channel
 * relates to the ordinary one. One test double implements only the pure functions, so other calls
 * on it land in the base's defaults. A second one, derived from it, also overrides the two
 * ordinary transfer directions and stores their arguments, which the tests compare with what they
 * passed to the transfer channel. The last test pins the numbers of the connection types.
 */
#include <machine/BaseStream.h>
#include <machine/WIFIStream.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Implements only what the base leaves pure, and records the transfer
// channel's calls that reach read() and send().
class RecordingStream : public BaseStream
{
public:
    bool open(const std::string &) override { return true; }
    void close() override {}
    bool isOpen() override { return true; }
    bool write(const std::vector<uint8_t> &) override { return true; }
    std::vector<uint8_t> readAll() override { return {}; }
    bool isReady() override { return true; }
    bool hasData() override { return false; }
    int type() override { return TYPE_USB; }
    std::string statusText() override { return {}; }
    void pauseOtherOperations() override {}
    void resumeOtherOperations() override {}
};

class OverridingStream : public RecordingStream
{
public:
    std::vector<uint8_t> read(int maxBytes, double timeoutSeconds) override
    {
        lastCount = maxBytes;
        lastTimeout = timeoutSeconds;
        return std::vector<uint8_t>(static_cast<size_t>(maxBytes), 0x5A);
    }
    void send(const std::vector<uint8_t> &data, double timeoutSeconds) override
    {
        sent = data;
        sentTimeout = timeoutSeconds;
    }

    // The -1 start values match no argument the tests pass, so an override that was not reached
    // shows up as a mismatch.
    int lastCount = -1;
    double lastTimeout = -1;
    std::vector<uint8_t> sent;
    double sentTimeout = -1;
};

TEST(BaseStream, DefaultsDoNothingAndReleaseTheProgressCallback)
{
    RecordingStream stream;
    EXPECT_TRUE(stream.read(8, 0.5).empty());
    EXPECT_TRUE(stream.readForTransfer(8, 0.5).empty());
    stream.send({1, 2}, 1.0);
    stream.sendForTransfer({1, 2});
    stream.cancelTransfer();

    // Both callbacks capture the token by value, so each live copy of a callback raises its use
    // count. Once the two calls are over, a count of 1 means this variable is the only owner left.
    auto token = std::make_shared<int>(0);
    int calls = 0;
    EXPECT_FALSE(stream.sendFile("a", "b", [token, &calls](int, int, int, int) { ++calls; }));
    EXPECT_FALSE(stream.receiveFile("a", "b", [token, &calls](int, int, int, int) { ++calls; }));
    EXPECT_EQ(calls, 0);
    // Nothing keeps what the caller bound into the callback.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(BaseStream, TransferChannelGoesThroughReadAndSend)
{
    OverridingStream stream;
    EXPECT_EQ(stream.readForTransfer(3, 2.5), std::vector<uint8_t>(3, 0x5A));
    EXPECT_EQ(stream.lastCount, 3);
    EXPECT_DOUBLE_EQ(stream.lastTimeout, 2.5);

    stream.sendForTransfer({7, 8, 9});
    EXPECT_EQ(stream.sent, (std::vector<uint8_t>{7, 8, 9}));
    // sendForTransfer() is given no timeout, so the one second seen here comes from the base
    // class.
    EXPECT_DOUBLE_EQ(stream.sentTimeout, 1.0);
}

TEST(BaseStream, ConnectionTypeValues)
{
    WIFIStream wifi;
    EXPECT_EQ(wifi.type(), BaseStream::TYPE_WIFI);
    EXPECT_EQ(BaseStream::TYPE_USB, 0);
    EXPECT_EQ(BaseStream::TYPE_WIFI, 1);
    EXPECT_EQ(BaseStream::TYPE_SERIAL, 2);
    // Discovery records and the program's connection choices carry these numbers.
    EXPECT_EQ(static_cast<int>(ConnectionType::Usb), 0);
    EXPECT_EQ(static_cast<int>(ConnectionType::Wifi), 1);
    EXPECT_EQ(static_cast<int>(ConnectionType::Serial), 2);
    EXPECT_EQ(static_cast<int>(ConnectionType::Bluetooth), 3);
    EXPECT_EQ(wifi.statusText(), "WiFi Stream - Not connected");
}

} // namespace
