// The MIDI file buffer: the encodings it writes and reads back, its bounded
// reads, its growth, and loading and saving whole files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi/model/CMidiFileHelper.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Bytes = std::vector<unsigned char>;

// Copies exactly GetSize bytes from the start of the block, wherever the cursor stands, so spare
// capacity never enters a comparison.
Bytes Written(const CMidiFileHelper& buffer) { return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()); }

TEST(MidiFileHelper, VariableLengthQuantitiesBothWays) {
  struct Case {
    long value;
    Bytes bytes;
  };
  // The values sit on both sides of each step in encoded length. Each byte carries seven bits,
  // highest group first, and every byte but the last has its top bit set: 0x80 is 1 * 128 + 0,
  // hence 0x81 0x00. 0x7FFFFFFF has 31 bits, so four full groups leave three bits for the first
  // byte, 0x87.
  const Case cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
      {0x7FFFFFFF, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    CMidiFileHelper out(0, nullptr);
    ASSERT_TRUE(out.WriteVariableLength(c.value));
    EXPECT_EQ(Written(out), c.bytes) << c.value;
    // Reading starts from the expected bytes, not from the writer's output, so matching mistakes
    // in writer and reader can't cancel out.
    CMidiFileHelper in(static_cast<int>(c.bytes.size()), c.bytes.data());
    EXPECT_EQ(in.ReadVariableLength(), c.value);
    EXPECT_EQ(in.GetRemaining(), 0);
  }
  CMidiFileHelper negative(0, nullptr);
  negative.WriteVariableLength(-1);
  // A negative value still yields one complete quantity: the low seven bits of -1, with no
  // continuation bit.
  EXPECT_EQ(Written(negative), Bytes({0x7F}));
}

TEST(MidiFileHelper, AQuantityCutOffByTheEndConsumesNothing) {
  // Both bytes have the top bit set, so the quantity asks for a third byte that isn't there.
  const Bytes bytes = {0x81, 0x80};
  CMidiFileHelper in(2, bytes.data());
  long value = 5;
  EXPECT_FALSE(in.ReadVariableLength(value));
  EXPECT_EQ(value, 5);
  // This overload has no separate success flag. It reports failure as -1, because 0 is a valid
  // quantity.
  EXPECT_EQ(in.ReadVariableLength(), -1);
  EXPECT_EQ(in.GetOffset(), 0);
  CMidiFileHelper empty(0, nullptr);
  EXPECT_EQ(empty.ReadVariableLength(), -1);
}

TEST(MidiFileHelper, WordsAndDoubleWordsInBothByteOrders) {
  CMidiFileHelper out(0, nullptr);
  ASSERT_TRUE(out.WriteWORDAsIntel(0x1234));
  ASSERT_TRUE(out.WriteWORDAsMotorola(0x1234));
  ASSERT_TRUE(out.WriteDWORDAsIntel(0x12345678));
  ASSERT_TRUE(out.WriteDWORDAsMotorola(0x12345678));
  EXPECT_EQ(Written(out), Bytes({0x34, 0x12, 0x12, 0x34, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78}));

  // Reading and writing share one cursor, which has to be moved back first. Offset 2 skips the
  // Intel word; the reads then cover bytes 2-3, 4-7 and 8-11 and end at 12.
  ASSERT_TRUE(out.SetOffset(2));
  unsigned short word = 0;
  ASSERT_TRUE(out.ReadMotorolaWORD(word));
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(out.ReadIntelDWORD(), 0x12345678u);
  unsigned long dword = 0;
  ASSERT_TRUE(out.ReadMotorolaDWORD(dword));
  EXPECT_EQ(dword, 0x12345678u);
  // Nothing left: every fixed-width reader refuses without moving.
  EXPECT_FALSE(out.ReadMotorolaWORD(word));
  // The 0 returned here looks the same as a stored zero; only the unmoved offset tells them apart.
  EXPECT_EQ(out.ReadIntelDWORD(), 0u);
  unsigned char byte = 0;
  EXPECT_FALSE(out.ReadByte(byte));
  EXPECT_EQ(out.GetOffset(), 12);
}

TEST(MidiFileHelper, ChunkHeaders) {
  CMidiFileHelper out(0, nullptr);
  out.WriteString("MThd");
  out.WriteDWORDAsMotorola(6);
  out.WriteString("MTrk");
  out.WriteDWORDAsMotorola(0);
  CMidiFileHelper in(out.GetSize(), out.GetData());
  int length = -7;
  // A mismatch leaves both cursor and length alone, so a caller can try another identifier at the
  // same place.
  EXPECT_FALSE(in.ReadChunkHeader(CMidiFileHelper::kChunkMTrk, length));
  EXPECT_EQ(in.GetOffset(), 0);
  EXPECT_EQ(length, -7);
  ASSERT_TRUE(in.ReadChunkHeader(CMidiFileHelper::kChunkMThd, length));
  EXPECT_EQ(length, 6);
  // Four identifier bytes plus four length bytes; WriteString added no terminator, or the next
  // header would not start here.
  EXPECT_EQ(in.GetOffset(), 8);
  ASSERT_TRUE(in.ReadChunkHeader(CMidiFileHelper::kChunkMTrk, length));
  EXPECT_EQ(length, 0);
  // Seven bytes that begin with the identifier are still too short.
  CMidiFileHelper shortBuffer(7, out.GetData());
  EXPECT_FALSE(shortBuffer.ReadChunkHeader(CMidiFileHelper::kChunkMThd, length));
  EXPECT_EQ(shortBuffer.GetOffset(), 0);
}

TEST(MidiFileHelper, StringsAndByteRunsAreReadOnlyWhole) {
  const Bytes bytes = {'a', 'b', 'c', 0, 'd'};
  CMidiFileHelper in(5, bytes.data());
  // Three bytes remain from here, so a request for four is one too many and must not deliver a
  // part.
  ASSERT_TRUE(in.SetOffset(2));
  EXPECT_TRUE(in.ReadString(4).IsEmpty());
  EXPECT_TRUE(in.ReadString(0).IsEmpty());
  unsigned char out[4] = {};
  EXPECT_FALSE(in.ReadBytes(4, out));
  EXPECT_EQ(in.GetOffset(), 2);
  CString text = in.ReadString(3);
  EXPECT_EQ(text.GetLength(), 3);  // the zero byte is kept
  EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(MidiFileHelper, WritesOverwriteBeforeTheEndAndGrowPastIt) {
  Bytes ten(10, 0xEE);
  CMidiFileHelper buffer(10, ten.data());
  const unsigned char four[] = {1, 2, 3, 4};
  buffer.SetOffset(2);
  ASSERT_TRUE(buffer.WriteBytes(4, four));
  // Bytes 2 to 5 lie inside the ten, so nothing grows. The next write starts at 8: two bytes
  // overwrite, two extend, and the size becomes 12.
  EXPECT_EQ(buffer.GetSize(), 10);
  EXPECT_EQ(Written(buffer), Bytes({0xEE, 0xEE, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}));
  buffer.SetOffset(8);
  ASSERT_TRUE(buffer.WriteBytes(4, four));
  EXPECT_EQ(buffer.GetSize(), 12);
  EXPECT_EQ(buffer.GetOffset(), 12);
  EXPECT_TRUE(buffer.WriteString(CString()));
  EXPECT_EQ(buffer.GetSize(), 12);
}

TEST(MidiFileHelper, ReallocKeepsShrinksOrDoublesTheBlock) {
  struct Case {
    int to;
    int size;
    int capacity;
    bool sameBlock;
  };
  // Starting from a capacity of 100, a size down to half keeps the block, while 40 moves to an
  // exact fit. Growth takes double the capacity if that suffices (150 gives 200), otherwise the
  // exact size (300).
  const Case cases[] = {{60, 60, 100, true}, {50, 50, 100, true}, {40, 40, 40, false},
                        {150, 150, 200, false}, {300, 300, 300, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    Bytes hundred(100);
    for (int i = 0; i < 100; ++i) hundred[i] = static_cast<unsigned char>(i);
    CMidiFileHelper buffer(100, hundred.data());
    buffer.SetOffset(70);
    // Kept only to compare addresses. Realloc may replace the block, so data pointers must be
    // fetched again afterwards.
    unsigned char* before = buffer.GetData();
    ASSERT_TRUE(buffer.Realloc(c.to));
    EXPECT_EQ(buffer.GetSize(), c.size) << c.to;
    EXPECT_EQ(buffer.GetCapacity(), c.capacity) << c.to;
    EXPECT_EQ(buffer.GetData() == before, c.sameBlock) << c.to;
    // The cursor is pulled back only when it would lie past the new end: 60 moves it to 60, 150
    // leaves it at 70.
    EXPECT_EQ(buffer.GetOffset(), c.to < 70 ? c.to : 70) << c.to;
    int kept = c.to < 100 ? c.to : 100;
    for (int i = 0; i < kept; ++i) ASSERT_EQ(buffer.GetData()[i], i) << c.to;
  }
}

class MidiFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/midifile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/song.mid";
  }
  void TearDown() override {
    // With an error code passed in, remove_all reports a failure there instead of throwing out of
    // the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next call opens it.
  static void Put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::string Get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder;
  std::string path;
};

TEST_F(MidiFileOnDisk, SaveReplacesOrAppendsAndReadLoadsTheWholeFile) {
  Put(path, "old-");
  CMidiFileHelper out(CString(path.c_str()));
  out.WriteString("MThd");
  out.SetOffset(1);  // wherever the cursor stands, the whole buffer is saved
  ASSERT_TRUE(out.SaveFile(false));
  EXPECT_EQ(Get(path), "old-MThd");
  ASSERT_TRUE(out.SaveFile(true));
  EXPECT_EQ(Get(path), "MThd");

  CMidiFileHelper in(CString(path.c_str()));
  ASSERT_TRUE(in.ReadFile());
  EXPECT_EQ(in.GetSize(), 4);
  EXPECT_EQ(in.GetOffset(), 0);
  int length = 0;
  // The four loaded bytes match the identifier, but the length field is absent.
  EXPECT_FALSE(in.ReadChunkHeader(CMidiFileHelper::kChunkMThd, length));

  Put(path, "");
  CMidiFileHelper empty(CString(path.c_str()));
  // An empty file loads successfully with size 0; only the missing one below is a failure.
  EXPECT_TRUE(empty.ReadFile());
  EXPECT_EQ(empty.GetSize(), 0);
  CMidiFileHelper missing(CString((folder + "/none.mid").c_str()));
  EXPECT_FALSE(missing.ReadFile());

  // A second file takes the place of the first whole; one that opens but
  // cannot be read (a folder) leaves the buffer as it was.
  Put(path, std::string("MTrk\0\0\0\0", 8));
  ASSERT_TRUE(in.ReadFile());
  ASSERT_EQ(in.GetSize(), 8);
  // The explicit length is needed because a string built from the literal alone would stop at its
  // first zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.GetData()), 8), std::string("MTrk\0\0\0\0", 8));
  in.SetPath(CString(folder.c_str()));
  EXPECT_FALSE(in.ReadFile());
  ASSERT_EQ(in.GetSize(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.GetData()), 4), "MTrk");
}

TEST_F(MidiFileOnDisk, AFailedSaveIsReportedAndTheOldFileSurvives) {
  // A save into a folder that does not exist cannot even start.
  CMidiFileHelper nowhere(CString((folder + "/missing/song.mid").c_str()));
  nowhere.WriteString("MThd");
  EXPECT_FALSE(nowhere.SaveFile(true));

  // A disk that fills up in the middle of the save: the file-size limit
  // makes every write past 64 bytes fail as a full disk would.
  Put(path, "old contents");
  CMidiFileHelper big(CString(path.c_str()));
  std::string payload(4096, 'x');
  big.WriteString(payload.c_str());
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  limited.rlim_cur = 64;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
  // this must come before the limit is set.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The results are stored and checked only after limit and handler are restored, since a failed
  // check could otherwise leave the test early or write its own output under the limit.
  bool replaced = big.SaveFile(true);
  bool appended = big.SaveFile(false);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(replaced);
  EXPECT_FALSE(appended);
  // The old text has 12 bytes, so an append could still place 52 before reaching 64. Not even that
  // part may remain.
  EXPECT_EQ(Get(path), "old contents");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
