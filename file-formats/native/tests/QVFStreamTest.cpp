// The native byte stream: the bytes the writer produces, the reader's
// primitives and version gates, and reads of damaged data, which must stay
// inside the buffer and mark the load as failed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "file-formats/native/QVFSaveError.h"
#include "platform/tests/SaveFaults.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const CEncodingConversion::Encoding kUtf8 = CEncodingConversion::UTF8;

std::string Hex(const char* bytes, int count) {
  std::string out;
  char digits[4];
  for (int i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X",
                  static_cast<unsigned char>(bytes[i]));
    out += digits;
  }
  return out;
}

std::string Hex(const CQVFSaver& saver) {
  char* bytes = nullptr;
  int count = saver.CopyBuffer(bytes);
  std::string out = Hex(bytes, count);
  delete[] bytes;
  return out;
}

// A saver holding exactly these bytes, for building streams by hand.
void AddRaw(CQVFSaver& saver, const std::vector<unsigned char>& bytes) {
  for (unsigned char byte : bytes) saver.AddNumber(reinterpret_cast<const char*>(&byte), 1);
}

// A file holding the bytes, removed again at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::vector<unsigned char>& bytes) {
    char name[] = "/tmp/qvfstreamXXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    FILE* file = fdopen(fd, "wb");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  CString Path() const { return CString(path_.c_str()); }

 private:
  std::string path_;
};

TEST(QVFSaver, GoldenHeaderAndRecord) {
  CQVFSaver saver("");
  saver.StartScore();
  EXPECT_EQ(Hex(saver), "51 56 46 20 02 4A");  // "QVF ", 586

  CQVFSaver record("");
  record.StartObject(0x6E6F7465, 0x01020304);  // "note"
  record.AddStringMFC(CString("Ab"), kUtf8);
  unsigned short count = 2;
  unsigned int ids[2] = {7, 0xA0B0C0D0};
  record.AddNumber(reinterpret_cast<char*>(&count), 2);
  for (unsigned int id : ids) record.AddNumber(reinterpret_cast<char*>(&id), 4);
  const unsigned char blob[3] = {0xDE, 0xAD, 0x00};
  record.AddBuffer(blob, 3);
  record.AddBuffer(nullptr, 0);
  record.FinishObject();
  EXPECT_EQ(Hex(record),
            "6E 6F 74 65 00 20 01 02 03 04 "  // frame: type, length 32, identifier
            "03 00 02 41 62 "                  // string: code 3, length 2, "Ab"
            "00 02 00 00 00 07 A0 B0 C0 D0 "   // identifier list
            "00 03 DE AD 00 "                  // blob
            "00 00");                          // empty blob

  // An empty record is its frame alone; numbers keep their low bytes.
  CQVFSaver numbers("");
  numbers.StartObject(0x73797374, 9);
  numbers.FinishObject();
  int value = 0x11223344;
  numbers.AddNumber(reinterpret_cast<char*>(&value), 4);
  numbers.AddNumber(reinterpret_cast<char*>(&value), 2);
  numbers.AddNumber(reinterpret_cast<char*>(&value), 1);
  short patch = 0x5566;
  numbers.AddNumberAtPos(reinterpret_cast<char*>(&patch), 10, 2);
  numbers.AddNumberAtPos(reinterpret_cast<char*>(&patch), numbers.GetLength() - 1, 2);  // outside
  EXPECT_EQ(Hex(numbers), "73 79 73 74 00 0A 00 00 00 09 55 66 33 44 33 44 44");
}

TEST(QVFSaver, GrowsByDoublingAndCutsLongStrings) {
  CQVFSaver saver("");
  std::vector<unsigned char> fill(102399, 0xAB);
  AddRaw(saver, fill);
  EXPECT_EQ(saver.GetCapacity(), 102400);
  AddRaw(saver, {1});
  EXPECT_EQ(saver.GetCapacity(), 204800);
  EXPECT_EQ(saver.GetLength(), 102400);

  // A string beyond 65,535 bytes is cut at a character boundary.
  std::string text(65534, 'a');
  text += "\xC3\xA9\xC3\xA9";
  CQVFSaver strings("");
  strings.AddString(text, kUtf8);
  EXPECT_EQ(strings.GetLength(), 3 + 65534);
  CQVFLoader reader(&strings, nullptr);
  EXPECT_EQ(reader.GetString(kUtf8), std::string(65534, 'a'));
}

// A record that fits the 16-bit length keeps the short frame, byte for byte;
// a longer one takes the extended frame. Both read back through GetFrame,
// with the body and the records after it intact.
TEST(QVFSaver, LongRecordsTakeTheExtendedFrame) {
  struct Case {
    int body;           // bytes after the short frame
    const char* frame;  // the long record's frame as written
    unsigned int length;
  };
  const Case cases[] = {
      {65525, "62 62 62 62 FF FF 00 00 00 02", 65535},                // the longest short frame
      {65526, "62 62 62 62 00 00 00 00 00 02 00 01 00 04", 65540},    // one byte more
      {70204, "62 62 62 62 00 00 00 00 00 02 00 01 12 4A", 70218},    // a 2,800-bar staff
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::vector<unsigned char> body(c.body);
    for (int i = 0; i < c.body; ++i) body[i] = static_cast<unsigned char>(i % 251);
    CQVFSaver saver("");
    saver.StartObject(0x61616161, 1);
    saver.FinishObject();
    saver.StartObject(0x62626262, 2);
    AddRaw(saver, body);
    saver.FinishObject();
    saver.StartObject(0x63636363, 3);
    saver.FinishObject();
    ASSERT_FALSE(saver.HasFailed());
    EXPECT_EQ(saver.GetLength(), static_cast<int>(10 + c.length + 10));
    char* bytes = nullptr;
    int count = saver.CopyBuffer(bytes);
    const int frameSize = c.length > 0xFFFF ? 14 : 10;
    EXPECT_EQ(Hex(bytes + 10, frameSize), c.frame);
    EXPECT_EQ(Hex(bytes + 10 + c.length, 10), "63 63 63 63 00 0A 00 00 00 03");
    delete[] bytes;
    ASSERT_GT(count, 0);

    CQVFLoader loader(&saver, nullptr);
    loader.SetPosition(0);
    unsigned int type = 0, id = 0;
    EXPECT_EQ(loader.GetFrame(type, id), 10u);
    EXPECT_EQ(loader.GetFrame(type, id), c.length);
    EXPECT_EQ(type, 0x62626262u);
    EXPECT_EQ(id, 2u);
    std::vector<unsigned char> read(c.body);
    loader.LoadBuffer(reinterpret_cast<char*>(read.data()), c.body);
    EXPECT_EQ(read, body);
    EXPECT_EQ(loader.GetFrame(type, id), 10u);
    EXPECT_EQ(id, 3u);
    EXPECT_TRUE(loader.IsAtEnd());
    EXPECT_FALSE(loader.HasReadPastEnd());
  }
}

// Frames that say no length: damage, length 0.
TEST(QVFLoader, DamagedFramesHaveNoLength) {
  const std::vector<std::vector<unsigned char>> frames = {
      {0x61, 0x61, 0x61, 0x61, 0, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF},  // extended, but would fit
      {0x61, 0x61, 0x61, 0x61, 0, 0, 0, 0, 0, 1, 0, 0, 0},           // extended length cut off
      {0x61, 0x61, 0x61, 0x61, 0, 0x0A, 0, 0},                        // short frame cut off
  };
  for (const auto& frame : frames) {
    CQVFSaver raw("");
    AddRaw(raw, frame);
    CQVFLoader loader(&raw, nullptr);
    loader.SetPosition(0);
    unsigned int type = 0, id = 0;
    EXPECT_EQ(loader.GetFrame(type, id), 0u) << Hex(raw);
  }
}

// Texts that cannot be converted keep their stored bytes: in a fixed buffer
// (terminated where there is room, never past the buffer) and as a whole
// string. Old Windows Latin-1 texts lose no byte.
TEST(QVFLoader, UnconvertibleTextsKeepTheirBytes) {
  CQVFSaver saver("");
  AddRaw(saver, {0x07, 0x00, 0x02, 'h', 'i'});              // unknown code 7
  AddRaw(saver, {0x07, 0x00, 0x02, 'h', 'i'});
  AddRaw(saver, {0x07, 0x00, 0x02, 'h', 'i'});
  AddRaw(saver, {0x02, 0x00, 0x02, 0x81, 0x20});            // Shift-JIS lead byte, bad trail
  AddRaw(saver, {0x02, 0x00, 0x02, 0x81, 0x20});
  AddRaw(saver, {0x03, 0x00, 0x02, 0xE2, 0x82});            // cut UTF-8, Latin-1 wanted
  CQVFLoader loader(&saver, nullptr);

  char room[8];
  std::memset(room, '?', sizeof room);
  loader.GetString(room, 8, kUtf8);
  EXPECT_STREQ(room, "hi");
  char tight[2] = {'?', '?'};
  loader.GetString(tight, 2, kUtf8);  // the terminator takes the last byte
  EXPECT_EQ(std::string(tight, 2), std::string("h\0", 2));
  EXPECT_EQ(CString(loader.GetStringMFC(kUtf8)), CString("hi"));
  char sjis[8];
  std::memset(sjis, '?', sizeof sjis);
  loader.GetString(sjis, 8, kUtf8);
  EXPECT_STREQ(sjis, "\x81 ");
  EXPECT_EQ(loader.GetString(kUtf8), "\x81 ");
  EXPECT_EQ(loader.GetString(CEncodingConversion::WindowsLatin1), "\xE2\x82");
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());

  // Version 582: Windows Latin-1 without code byte. The five bytes code page
  // 1252 leaves undefined read as the control characters of the same value.
  TempFile old({'Q', 'V', 'F', ' ', 0x02, 0x46, 0x00, 0x03, 'a', 0x81, 'b'});
  CQVFLoader reader(old.Path(), nullptr);
  ASSERT_EQ(reader.LoadFromDisk(), 1);
  ASSERT_TRUE(reader.LoadHeader());
  EXPECT_EQ(reader.GetString(kUtf8), "a\xC2\x81" "b");
}

TEST(QVFLoader, ReadsBackWhatTheSaverWrote) {
  CQVFSaver saver("");
  int number = -5;
  saver.AddNumber(reinterpret_cast<char*>(&number), 4);
  saver.AddStringMFC(CString(""), kUtf8);
  saver.AddString(std::string("tempo"), kUtf8);
  saver.AddString("abc\0\0\0", 6, kUtf8);  // a fixed-width field of 6
  const char blob[4] = {1, 2, 3, 4};
  saver.AddBuffer(blob, 4);
  saver.AddBuffer(blob, 4);
  unsigned short none = 0;
  saver.AddNumber(reinterpret_cast<char*>(&none), 2);

  CQVFLoader loader(&saver, nullptr);
  EXPECT_EQ(loader.GetVersion(), 586);
  EXPECT_EQ(loader.GetMagic(), QVF_MAGIC);
  int read = 0;
  loader.GetNumber(reinterpret_cast<char*>(&read), 4);
  EXPECT_EQ(read, -5);
  EXPECT_EQ(CString(loader.GetStringMFC(kUtf8)), CString(""));
  EXPECT_EQ(loader.GetString(kUtf8), "tempo");
  char field[4] = {'?', '?', '?', '?'};
  loader.GetString(field, 4, kUtf8);  // the tail is lost, the cursor passes it
  EXPECT_EQ(std::string(field, 4), std::string("abc\0", 4));
  char out[8] = {};
  EXPECT_EQ(loader.GetBuffer(out, 2), 4);  // only the room given is filled
  EXPECT_EQ(Hex(out, 3), "01 02 00");
  EXPECT_EQ(loader.GetBuffer(), std::vector<char>({1, 2, 3, 4}));
  std::vector<unsigned int> ids = {9, 9};
  loader.LoadIDList(ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());
}

// Numbers of every width read inline or through the checked loop give the
// same host-order bytes, leave the rest of the target alone and stop at the
// end; an identifier list that ends exactly at the end of the data is whole.
TEST(QVFLoader, NumbersOfEveryWidthUpToTheLastByte) {
  const std::vector<unsigned char> bytes = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8};
  for (int width : {1, 2, 3, 4, 8}) {
    for (int available : {width, width - 1}) {
      SCOPED_TRACE(std::to_string(width) + " bytes wide, " + std::to_string(available) + " there");
      CQVFSaver saver("");
      AddRaw(saver, std::vector<unsigned char>(bytes.begin(), bytes.begin() + available));
      CQVFLoader loader(&saver, nullptr);
      unsigned char out[9];
      std::memset(out, 0x55, sizeof out);
      loader.GetNumber(reinterpret_cast<char*>(out), width);
      for (int i = 0; i < width; ++i) {
        int from = std::endian::native == std::endian::little ? width - 1 - i : i;
        EXPECT_EQ(out[i], available == width ? bytes[from] : 0) << "byte " << i;
      }
      EXPECT_EQ(out[width], 0x55);
      EXPECT_EQ(loader.HasReadPastEnd(), available < width);
      EXPECT_TRUE(loader.IsAtEnd());
    }
  }
  CQVFSaver list("");
  AddRaw(list, {0, 2, 0, 0, 0, 7, 0xA0, 0xB0, 0xC0, 0xD0});
  CQVFLoader loader(&list, nullptr);
  std::vector<unsigned int> ids;
  loader.LoadIDList(ids);
  EXPECT_EQ(ids, std::vector<unsigned int>({7, 0xA0B0C0D0}));
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());
}

// A field reader reads a record's fields as the loader reads them: the same
// values, the cursor where the loader's would be once the reader ends, and a
// field cut off by the end of the data read as 0 with the loader marked;
// the loader reads on after it. Every cut of a run of mixed widths.
TEST(QVFLoader, AFieldReaderReadsWhatTheLoaderReads) {
  const std::vector<unsigned char> bytes = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  const int widths[] = {4, 1, 2, 1, 4, 1};  // 13 bytes, one more for the loader's read after
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("the data cut after " + std::to_string(cut) + " bytes");
    CQVFSaver saver("");
    AddRaw(saver, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
    CQVFLoader byLoader(&saver, nullptr);
    CQVFLoader byFields(&saver, nullptr);
    std::vector<unsigned int> expected, read;
    for (int width : widths) expected.push_back(byLoader.GetValue(width));
    {
      CQVFFieldReader fields(byFields);
      for (int width : widths) read.push_back(fields.GetValue(width));
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(byFields.GetPosition(), byLoader.GetPosition());
    EXPECT_EQ(byFields.HasReadPastEnd(), byLoader.HasReadPastEnd());
    EXPECT_EQ(byFields.HasReadPastEnd(), cut < 13);
    EXPECT_EQ(byFields.GetValue(1), byLoader.GetValue(1));
    EXPECT_EQ(byFields.GetPosition(), byLoader.GetPosition());
  }
}

// A run of fixed fields reads what the field reader reads, whether the data
// holds the whole run (one check for all of it) or ends inside it (field by
// field): the same values, cursor and mark, and the loader reads on after
// it. Every cut of a run of mixed widths, declared at its own length and at
// one more than it reads (a run whose optional fields are absent).
TEST(QVFLoader, ARunOfFieldsReadsWhatTheFieldReaderReads) {
  const std::vector<unsigned char> bytes = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  const int widths[] = {4, 1, 2, 1, 4, 1};  // 13 bytes, one more for the loader's read after
  for (const unsigned int declared : {13u, 14u}) {
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE("a run of " + std::to_string(declared) + " bytes, the data cut after " + std::to_string(cut));
      CQVFSaver saver("");
      AddRaw(saver, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
      CQVFLoader byFields(&saver, nullptr);
      CQVFLoader byRun(&saver, nullptr);
      std::vector<unsigned int> expected, read;
      {
        CQVFFieldReader fields(byFields);
        for (int width : widths) expected.push_back(fields.GetValue(width));
      }
      bool whole = false;
      CQVFFieldReader::ReadRun(byRun, declared, [&](auto& fields) {
        whole = std::is_same_v<std::decay_t<decltype(fields)>, CQVFWholeFieldReader>;
        for (int width : widths) read.push_back(fields.GetValue(width));
      });
      EXPECT_EQ(read, expected);
      EXPECT_EQ(whole, cut >= declared);
      EXPECT_EQ(byRun.GetPosition(), byFields.GetPosition());
      EXPECT_EQ(byRun.HasReadPastEnd(), byFields.HasReadPastEnd());
      EXPECT_EQ(byRun.GetValue(1), byFields.GetValue(1));
      EXPECT_EQ(byRun.GetPosition(), byFields.GetPosition());
    }
  }
}

TEST(QVFLoader, StringsCarryTheirEncodingFromVersion583) {
  // Version 582: no code byte, the text is Windows Latin-1.
  TempFile old({'Q', 'V', 'F', ' ', 0x02, 0x46, 0x00, 0x02, 'd', 0xE9,
                0x00, 0x02, 'd', 0xE9});
  CQVFLoader loader(old.Path(), nullptr);
  ASSERT_EQ(loader.LoadFromDisk(), 1);
  ASSERT_TRUE(loader.LoadHeader());
  EXPECT_EQ(loader.GetVersion(), 582);
  EXPECT_EQ(loader.GetString(kUtf8), "d\xC3\xA9");
  char fixed[2];
  loader.GetString(fixed, 2, kUtf8);  // converted text and terminator do not fit
  EXPECT_EQ(std::string(fixed, 2), std::string("d\0", 2));
  EXPECT_TRUE(loader.IsAtEnd());

  // Version 583: the code byte says how to read the text.
  TempFile current({'Q', 'V', 'M', 'F', 0x02, 0x47, 0x01, 0x00, 0x01, 0xE9,
                    0x03, 0x00, 0x02, 0xC3, 0xA9, 0x7A, 0x00, 0x01, 'x'});
  CQVFLoader reader(current.Path(), nullptr);
  ASSERT_EQ(reader.LoadFromDisk(), 1);
  ASSERT_TRUE(reader.LoadHeader());
  EXPECT_EQ(reader.GetMagic(), QVF_MAGIC_QVMF);
  EXPECT_EQ(reader.GetVersion(), 583);
  char room[8];
  reader.GetString(room, 8, kUtf8);
  EXPECT_STREQ(room, "\xC3\xA9");
  EXPECT_EQ(CString(reader.GetStringMFC(CEncodingConversion::WindowsLatin1)), CString("\xE9"));
  EXPECT_EQ(reader.GetString(kUtf8), "x");  // a code that names no encoding keeps its bytes
  EXPECT_TRUE(reader.IsAtEnd());
}

TEST(QVFLoader, FilesOnDisk) {
  char name[] = "/tmp/qvfsaveXXXXXX";
  close(mkstemp(name));
  CQVFSaver saver(name);
  saver.StartScore();
  saver.StartObject(0x73636F72, 1);
  saver.FinishObject();
  ASSERT_EQ(saver.SaveToDisk(), 1);
  CQVFLoader loader(name, nullptr);
  ASSERT_EQ(loader.LoadFromDisk(), 1);
  EXPECT_EQ(loader.GetSize(), 16u);
  EXPECT_TRUE(loader.LoadHeader());
  EXPECT_EQ(loader.GetVersion(), QVF_CURRENT_VERSION);
  std::remove(name);

  CQVFLoader missing("/tmp/no-such-folder/score.qvf", nullptr);
  EXPECT_EQ(missing.LoadFromDisk(), 0);
  CQVFSaver unwritable("/tmp/no-such-folder/score.qvf");
  EXPECT_EQ(unwritable.SaveToDisk(), 0);
}

// The faults of the save-fault table, for the score file: two versions of a
// score stream of a few pages each.
TEST(SaveFaults, ScoreFile) {
  save_faults::Writer writer;
  writer.name = "score.qvf";
  writer.save = [](const std::string& path, int version) {
    CQVFSaver saver{CString(path.c_str())};
    saver.StartScore();
    for (unsigned int id = 1; id <= (version == 0 ? 40u : 30u); ++id) {
      saver.StartObject(0x73746166, id);
      saver.AddString(std::string(5000, static_cast<char>('a' + version)), kUtf8);
      saver.FinishObject();
    }
    return saver.SaveToDisk() == 1;
  };
  save_faults::RunTable(writer);
}

// The first save of a new file stopped half way by the file size limit, in a
// child: with the limit's signal ignored the save fails with EFBIG, with it
// the child is killed. Either way no file of the score's name appears and no
// bytes of the save stay; the next save then makes the file with the
// permissions of any new file.
TEST(SaveFaults, FirstSaveOfNewFileStoppedHalfWay) {
  struct Case {
    const char* name;
    bool killed;
  };
  for (const Case& c : {Case{"signal ignored", false}, Case{"killed by the signal", true}}) {
    SCOPED_TRACE(c.name);
    char folderName[] = "/tmp/qvfnewXXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const std::string path = folder + "/score.qvf";
    auto save = [&path] {
      CQVFSaver saver{CString(path.c_str())};
      saver.StartScore();
      for (unsigned int id = 1; id <= 20; ++id) {
        saver.StartObject(0x73746166, id);
        saver.AddString(std::string(5000, 'a'), kUtf8);
        saver.FinishObject();
      }
      return saver.SaveToDisk() == 1;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, c.killed ? SIG_DFL : SIG_IGN);
      struct rlimit limit = {8192, 8192};
      setrlimit(RLIMIT_FSIZE, &limit);
      const bool saved = save();
      _exit(!saved && GetLastQVFSaveError() == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.killed) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with EFBIG";
    }
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(path, error));
    const auto left = [&folder] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
      return names;
    };
    if (!c.killed) { EXPECT_TRUE(left().empty()); }

    ASSERT_TRUE(save());
    EXPECT_EQ(left(), std::vector<std::string>{"score.qvf"});
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    std::filesystem::remove_all(folder, error);
  }
}

TEST(QVFLoader, HeaderChecks) {
  struct Case {
    std::vector<unsigned char> bytes;
    QVFHeaderCheck check;
  };
  const Case cases[] = {
      {{'Q', 'V', 'F', ' ', 0x02, 0x4A}, QVF_HEADER_CURRENT},  // 586
      {{'Q', 'V', 'F', ' ', 0x02, 0x49}, QVF_HEADER_CURRENT},  // 585
      {{'Q', 'V', 'M', 'F', 0x02, 0x00}, QVF_HEADER_CURRENT},  // 512
      {{'Q', 'V', 'F', ' ', 0x01, 0xFF}, QVF_HEADER_1X},       // 511
      {{'Q', 'V', 'F', ' ', 0x02, 0x4B}, QVF_HEADER_NEWER},    // 587
      {{'Q', 'V', 'F', 'X', 0x02, 0x49}, QVF_HEADER_NOT_NATIVE},
      {{'Q', 'V', 'F', ' ', 0x02}, QVF_HEADER_DAMAGED},  // a five-byte file
      {{}, QVF_HEADER_DAMAGED},
  };
  for (const Case& c : cases) {
    TempFile file(c.bytes);
    CQVFLoader loader(file.Path(), nullptr);
    ASSERT_EQ(loader.LoadFromDisk(), 1);
    EXPECT_EQ(loader.CheckHeader(), c.check) << c.bytes.size() << " bytes";
    EXPECT_LE(loader.GetPosition(), 6u);
  }
}

TEST(QVFLoader, ReadsPastTheEndStayInsideAndMarkTheLoad) {
  // A five-byte file: the version is cut off.
  TempFile five({'Q', 'V', 'F', ' ', 0x02});
  CQVFLoader header(five.Path(), nullptr);
  ASSERT_EQ(header.LoadFromDisk(), 1);
  EXPECT_FALSE(header.LoadHeader());
  EXPECT_TRUE(header.HasReadPastEnd());
  EXPECT_EQ(header.GetPosition(), 5u);

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    void (*read)(CQVFLoader&);
  };
  const Case cases[] = {
      {"number", {1, 2, 3}, [](CQVFLoader& l) {
         unsigned int n = 0xFFFFFFFF;
         l.GetNumber(reinterpret_cast<char*>(&n), 4);
         EXPECT_EQ(n, 0u);
       }},
      {"string", {3, 0, 9, 'a', 'b'}, [](CQVFLoader& l) { EXPECT_EQ(l.GetString(kUtf8), "ab"); }},
      {"fixed string", {3, 0xFF, 0xFF, 'a'}, [](CQVFLoader& l) {
         char out[4] = {};
         l.GetString(out, 4, kUtf8);
         EXPECT_EQ(out[0], 'a');
       }},
      {"blob", {0, 5, 1}, [](CQVFLoader& l) { EXPECT_EQ(l.GetBuffer().size(), 1u); }},
      {"identifier list", {0xFF, 0xFF, 0, 0, 0, 1}, [](CQVFLoader& l) {
         std::vector<unsigned int> ids;
         l.LoadIDList(ids);
         EXPECT_TRUE(ids.empty());
       }},
      {"raw bytes", {1}, [](CQVFLoader& l) {
         char out[3] = {9, 9, 9};
         l.LoadBuffer(out, 3);
         EXPECT_EQ(Hex(out, 3), "00 00 00");
       }},
      {"absolute position", {1, 2}, [](CQVFLoader& l) {
         short n = 7;
         l.GetNumberFromPos(reinterpret_cast<char*>(&n), 1, 2);
         EXPECT_EQ(n, 0);
         l.GetInvNumberFromPos(reinterpret_cast<char*>(&n), -1, 2);
         EXPECT_EQ(l.GetPosition(), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVFSaver saver("");
    AddRaw(saver, c.bytes);
    CQVFLoader loader(&saver, nullptr);
    c.read(loader);
    EXPECT_TRUE(loader.HasReadPastEnd());
  }
}

// A file's loader gives back the pages its reader has passed, a few hundred
// at a time, keeping the page before the position: the bytes from there on
// read as they are in the file, and a move or a read into what it gave back
// finds nothing and marks the load. A step too short forgets nothing, and a
// writer's copy keeps all of its bytes.
TEST(QVFLoader, PagesPassedAreGivenBackAndReadsThereFindNothing) {
  const unsigned int page = static_cast<unsigned int>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> bytes(static_cast<size_t>(page) * 300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  auto byteAt = [&](unsigned int at) { return static_cast<unsigned int>(bytes[at]); };
  TempFile file(bytes);

  CQVFLoader near(file.Path(), nullptr);
  ASSERT_EQ(near.LoadFromDisk(), 1);
  near.SetPosition(page * 100);
  near.ForgetBytesBefore(page * 100);  // less than a step: nothing goes
  near.SetPosition(0);
  EXPECT_EQ(near.GetValue(1), byteAt(0));
  EXPECT_FALSE(near.HasReadPastEnd());

  CQVFLoader far(file.Path(), nullptr);
  ASSERT_EQ(far.LoadFromDisk(), 1);
  const unsigned int at = page * 280 + 17;
  far.SetPosition(at);
  far.ForgetBytesBefore(at);
  EXPECT_EQ(far.GetValue(1), byteAt(at));
  char out = 0;
  far.GetInvNumberFromPos(&out, static_cast<int>(page * 279), 1);  // the page kept before
  EXPECT_EQ(static_cast<unsigned char>(out), byteAt(page * 279));
  far.GetInvNumberFromPos(&out, static_cast<int>(page * 278 + 5), 1);  // given back
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(far.HasReadPastEnd());

  CQVFLoader moved(file.Path(), nullptr);
  ASSERT_EQ(moved.LoadFromDisk(), 1);
  moved.SetPosition(at);
  moved.ForgetBytesBefore(at);
  moved.SetPosition(page * 10);
  EXPECT_TRUE(moved.HasReadPastEnd());
  EXPECT_EQ(moved.GetPosition(), moved.GetSize());
  EXPECT_EQ(moved.GetValue(2), 0u);

  CQVFSaver saver("");
  AddRaw(saver, bytes);
  CQVFLoader copy(&saver, nullptr);
  copy.SetPosition(at);
  copy.ForgetBytesBefore(at);
  copy.SetPosition(0);
  EXPECT_EQ(copy.GetValue(1), byteAt(0));
  EXPECT_FALSE(copy.HasReadPastEnd());
}

// A file of several large pages reads whole from the first byte to its odd
// end. Walked as a score's records are, forgetting as it goes, every byte
// from the kept page on still reads as in the file, a read into what was
// forgotten finds nothing, and the memory passed goes back to the system.
TEST(QVFLoader, ALargeFileReadsWholeAndGivesBackTheMemoryItsReaderPassed) {
  const unsigned int page = static_cast<unsigned int>(sysconf(_SC_PAGESIZE));
  const size_t large = size_t{2} << 20;
  std::vector<unsigned char> bytes(4 * large + 5 * page + 123);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 4093);
  TempFile file(bytes);
  auto resident = [page] {
    long total = 0, pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1L;
    const bool read = std::fscanf(statm, "%ld %ld", &total, &pages) == 2;
    std::fclose(statm);
    return read ? pages * static_cast<long>(page) : -1L;
  };

  CQVFLoader loader(file.Path(), nullptr);
  ASSERT_EQ(loader.LoadFromDisk(), 1);
  ASSERT_EQ(loader.GetSize(), bytes.size());
  const long before = resident();
  const unsigned int step = 64 * 1024 + 3;
  for (unsigned int at = 0; at < bytes.size(); at += step) {
    loader.SetPosition(at);
    loader.ForgetBytesBefore(at);
    ASSERT_EQ(loader.GetValue(1), bytes[at]) << at;
    if (at >= page) {
      char out = 0;
      loader.GetInvNumberFromPos(&out, static_cast<int>(at / page * page - page), 1);
      ASSERT_EQ(static_cast<unsigned char>(out), bytes[at / page * page - page]) << at;
    }
    ASSERT_FALSE(loader.HasReadPastEnd()) << at;
  }
  loader.SetPosition(static_cast<unsigned int>(bytes.size() - 2));
  EXPECT_EQ(loader.GetValue(2), static_cast<unsigned int>(bytes[bytes.size() - 2] << 8 | bytes[bytes.size() - 1]));
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());
  // Some seven large pages' worth lie behind the reader, which gives memory
  // back in steps: at least two large pages of it have gone.
  if (before > 0) {
    EXPECT_LE(resident(), before - static_cast<long>(2 * large));
  }
  loader.SetPosition(static_cast<unsigned int>(large));
  EXPECT_TRUE(loader.HasReadPastEnd());
  EXPECT_EQ(loader.GetValue(1), 0u);
}

// A loader that let go of its data once its records were read holds none:
// even with the cursor set back to the start, every read finds nothing and
// marks the load, as a read past the end does.
TEST(QVFLoader, AfterLettingGoOfItsDataEveryReadIsPastTheEnd) {
  CQVFSaver saver("");
  AddRaw(saver, {0, 3, 'a', 'b', 'c', 0, 0, 0, 7, 1, 2, 3, 4});
  CQVFLoader loader(&saver, nullptr);
  loader.SetVersion(QVF_FIRST_ENCODED_VERSION - 1);
  EXPECT_EQ(loader.GetString(kUtf8), "abc");
  loader.ReleaseData();
  EXPECT_EQ(loader.GetSize(), 0u);
  EXPECT_FALSE(loader.HasReadPastEnd());
  loader.SetPosition(0);
  EXPECT_EQ(loader.GetString(kUtf8), "");
  EXPECT_EQ(loader.GetValue(4), 0u);
  std::vector<unsigned int> ids{5};
  loader.LoadIDList(ids);
  EXPECT_TRUE(ids.empty());
  char out[2] = {9, 9};
  loader.LoadBuffer(out, 2);
  EXPECT_EQ(Hex(out, 2), "00 00");
  EXPECT_TRUE(loader.GetBuffer().empty());
  EXPECT_TRUE(loader.HasReadPastEnd());
  EXPECT_EQ(loader.GetPosition(), 0u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
