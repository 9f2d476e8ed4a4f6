/*
 * Checks how a peer's bytes are read and framed, and which port is used. A reader walks a buffer
 * with one cursor and a bad mark that stays set, and a length function tells from a message's
 * first bytes how long it is. One buffer is read cleanly to its last byte; the others each fail at
 * one read. Lengths and ports are tables of input and expected answer.
 */
#include "Networking/NetMessageReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Networking/NetMessages.h"
#include "Networking/NetSocket.h"

namespace {

std::vector<uint8_t> FloatBytes(float value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(NetMessageReaderTest, ReadsLittleEndianValuesAndStringsInOrder) {
    // The bytes 00 00 80 3F are 0x3F800000, which is 1.0f. The 3 before the letters counts 'A',
    // 'b' and the closing 0.
    const uint8_t bytes[] = {7,    0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00,
                             0x80, 0x3F, 3,    'A',  'b',  0,    5};
    CNetMessageReader reader(bytes, sizeof(bytes));
    EXPECT_EQ(reader.ReadU8(), 7);
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU32(), 0x12345678u);
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadString(reader.ReadU8()), "Ab");
    EXPECT_EQ(reader.ReadU8InRange(1, 7), 5);
    EXPECT_FALSE(reader.IsBad());
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Each case reads a message a hostile peer could send; the read gives the
// neutral value and the message is bad from then on.
TEST(NetMessageReaderTest, EveryOverrunOrUncheckedValueGivesANeutralValueAndMarksTheMessageBad) {
    using Read = std::function<bool(CNetMessageReader&)>;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // True when the read returned its neutral value; the bad mark is checked apart from it.
        Read read;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"byte past the end", {}, [](CNetMessageReader& r) { return r.ReadU8() == 0; }},
        {"short 16-bit", {1}, [](CNetMessageReader& r) { return r.ReadU16() == 0; }},
        {"short 32-bit", {1, 2, 3}, [](CNetMessageReader& r) { return r.ReadU32() == 0; }},
        {"NaN", FloatBytes(nan), [](CNetMessageReader& r) { return r.ReadFloat() == 0.0f; }},
        {"infinity", FloatBytes(-inf), [](CNetMessageReader& r) { return r.ReadFloat() == 0.0f; }},
        {"index out of range", {8}, [](CNetMessageReader& r) { return r.ReadU8InRange(0, 7) == 0; }},
        {"string longer than the message", {'a', 'b', 0},
         [](CNetMessageReader& r) { return r.ReadString(4).empty(); }},
        {"string without its 0", {'a', 'b', 'c'},
         [](CNetMessageReader& r) { return r.ReadString(3).empty(); }},
        {"string of length 0", {0}, [](CNetMessageReader& r) { return r.ReadString(0).empty(); }},
        {"skip past the end", {1, 2}, [](CNetMessageReader& r) {
             r.Skip(3);
             return r.ReadU8() == 0;  // still neutral: the cursor did not move into nowhere
         }},
        {"failed check", {1}, [](CNetMessageReader& r) { return !r.Require(false); }},
    };
    for (const Case& c : cases) {
        CNetMessageReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(c.read(reader)) << c.name;
        EXPECT_TRUE(reader.IsBad()) << c.name;
        // Bytes may be left over: the failed check's 1 was never read, yet this gives 0.
        EXPECT_EQ(reader.ReadU8(), 0) << c.name << ": a bad message reads nothing more";
    }
}

TEST(NetMessageReaderTest, LengthTableFramesEveryTypeAndRefusesTheOnesNoPeerSends) {
    struct Case {
        std::vector<uint8_t> bytes;
        // 0 while the bytes that decide the length are not all there, -1 for a refused type, else
        // the whole message's length, even when fewer bytes are present.
        long length;
    };
    // Type 7 is 5 bytes plus the name's length: 5 + 6 = 11. Type 13's third byte adds 4 for each
    // of its top two bits, and its low six bits as a number: 0xC3 gives 3 + 8 + 3 = 14. Type 14's
    // is a mask of ships at 52 bytes each: 0x81 gives 3 + 2 * 52 = 107.
    const Case cases[] = {
        {{}, 0},
        {{1}, 2}, {{2}, 2}, {{3}, 2}, {{4}, 2}, {{5}, 2}, {{9}, 2},
        {{7, 0, 0, 0}, 0}, {{7, 0, 0, 0, 6}, 11},
        {std::vector<uint8_t>(25, 8), 0}, {[] { std::vector<uint8_t> b(26, 0); b[0] = 8; b[25] = 9; return b; }(), 37},
        {{10, 0, 0}, 0}, {{10, 0, 0, 8}, 12},
        {{11}, 8},
        {{12, 0, 0, 255}, 259},
        {{13, 0}, 0}, {{13, 0, 0x00}, 3}, {{13, 0, 0xC3}, 14}, {{13, 0, 0x45}, 12}, {{13, 0, 0xBF}, 70},
        {{14, 0}, 0}, {{14, 0, 0x00}, 3}, {{14, 0, 0x81}, 107}, {{14, 0, 0xFF}, 419},
        {{15, 0}, 0}, {{15, 0, 255}, static_cast<long>(NET_MAX_MESSAGE_BYTES)},
        {{16}, 20}, {{17}, 12},
        {{0}, -1}, {{6, 1}, -1}, {{18}, -1}, {{255}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetMessageLength(c.bytes.data(), c.bytes.size()), c.length)
            << "type " << (c.bytes.empty() ? -1 : c.bytes[0]) << ", " << c.bytes.size() << " bytes";
    }
}

TEST(NetMessageReaderTest, TheTestPortReplacesTheGamePortOnlyWhenItNamesAPort) {
    unsetenv("QUORVEX_NET_PORT");
    EXPECT_EQ(GetNetPort(), NET_PORT);
    // 65536 would wrap to 0 if it were cut to 16 bits before the range check.
    const std::pair<const char*, uint16_t> cases[] = {
        {"27015", 27015}, {"1", 1}, {"65535", 65535}, {"0", NET_PORT}, {"65536", NET_PORT},
        {"port", NET_PORT}, {"", NET_PORT}, {"-5", NET_PORT}};
    for (const auto& [text, port] : cases) {
        setenv("QUORVEX_NET_PORT", text, 1);
        EXPECT_EQ(GetNetPort(), port) << text;
    }
    // The environment outlives the test, so later tests in this process would find the last case's
    // text.
    unsetenv("QUORVEX_NET_PORT");
}

}  // namespace
