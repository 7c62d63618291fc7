// The NIFF reader: files written by the exporter read back with their
// pages, systems, staves, parts, notes and measure starts; hand-assembled
// files check the opening sequence, its failure codes and messages, the
// bounds of chunk, tag and string access, and the part array's room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RifxChecker.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "file-formats/niff/CNiffImport.h"
#include "file-formats/niff/CNiffRead.h"
#include "file-formats/niff/FinChunk.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/CPart.h"
#include "framework/foundation/AfxMessageBox.h"
#include "score-model/structure/CScore.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Bytes = std::vector<unsigned char>;

// Gives a test its own directory, so fixed names such as "case.nif" can be overwritten from case
// to case without meeting files of another test.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/niff-read-XXXXXX";
    m_path = mkdtemp(name) != nullptr ? name : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Big-endian, as the RIFX form asks: 0x12345678 is stored as 12 34 56 78. The counter has to be
// signed, since the loop ends when it reaches -8.
void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
// Takes an int so that negative values can be passed; the masks keep the low 16 bits in two's
// complement, so -5 is stored as FF FB.
void Put16(Bytes& b, int v) {
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  b.push_back(static_cast<unsigned char>(v & 0xFF));
}
// Copies exactly four characters without the ending zero, so the code must have at least four;
// "clt " carries its blank for this reason.
void PutCode(Bytes& b, const char* code) { b.insert(b.end(), code, code + 4); }

// The stored size counts the data without the pad byte: three bytes of data give size 3 and a
// chunk of 12 bytes in all. Without the pad, what follows would start at an odd offset.
Bytes Chunk(const char* code, const Bytes& data) {
  Bytes b;
  PutCode(b, code);
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
  return b;
}
// The list type is part of the data, so the size includes its four bytes: a list with one empty
// chunk has size 4 + 8 = 12. The children must already be padded, which Chunk sees to.
Bytes List(const char* type, const std::vector<Bytes>& children) {
  Bytes data;
  PutCode(data, type);
  for (const Bytes& c : children) data.insert(data.end(), c.begin(), c.end());
  return Chunk("LIST", data);
}
// One byte of code and one of size, so a value may have at most 255 bytes. As with chunks, the
// size leaves the pad out: Tag(0x1D, {4}) gives 1D 01 04 00.
Bytes Tag(int code, const Bytes& value) {
  Bytes b{static_cast<unsigned char>(code), static_cast<unsigned char>(value.size())};
  b.insert(b.end(), value.begin(), value.end());
  if (value.size() & 1) b.push_back(0);
  return b;
}
Bytes S16(int v) {
  Bytes b;
  Put16(b, v);
  return b;
}
Bytes Cat(std::vector<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// What a hand-assembled file is made of; each case changes a field.
struct Recipe {
  const char* form = "NIFF";
  // Written into a field of eight bytes, filled up with zeros; further characters are dropped.
  std::string version = "6b";
  // With absUnits 0 the reader supplies the count itself: 1 gives 300 units per inch, 2 gives 118
  // per centimetre and 3 gives one per point, that is 72 per inch. 0 and 4 are refused.
  int stdUnits = 1;
  int absUnits = 0;
  // The value 14 also makes Build write the name and abbreviation offsets with four bytes each.
  // With other values the part chunk keeps its ten bytes, whatever the table says.
  int partLength = 10;      // fixed length of "part" in the length table
  bool info = true;
  bool parts = true;
  // "piano" starts at offset 0 and "pf" at offset 6. The second has no ending zero, so the end of
  // the table has to end it.
  Bytes strings = Bytes{'p', 'i', 'a', 'n', 'o', 0, 'p', 'f'};
  std::vector<Bytes> staffChildren;  // after the staff header
  bool staffHeader = true;
  // Enough for the reader, but the import takes staves of five lines, so the import tests set 5
  // where this must not be the reason for a refusal.
  int lines = 4;
  bool placedStaff = true;  // the staff header gives placement, width and height
  bool data = true;
  // Added at the end of the setup section, after the parts, so a case can put in chunks of its own
  // or a damaged one.
  std::vector<Bytes> extraSetup;
};

// Fourteen bytes: eight of version, one of program type, one of standard units, two of absolute
// units and two of MIDI ticks per quarter note. This is the length the table in Build gives for
// "nnfo".
Bytes Info(const Recipe& r) {
  Bytes d(8, 0);
  for (size_t i = 0; i < r.version.size() && i < 8; ++i) d[i] = static_cast<unsigned char>(r.version[i]);
  d.push_back(1);
  d.push_back(static_cast<unsigned char>(r.stdUnits));
  Put16(d, r.absUnits);
  Put16(d, 480);
  return Chunk("nnfo", d);
}

// Puts the file together from the inside out, since a chunk's size must be known before its header
// is written. The result is a setup section and, unless left out, a data section with one page,
// one system and one staff.
Bytes Build(const Recipe& r) {
  Bytes clt;
  // The length table says how many fixed bytes a chunk has before its tags. A note has 6, so its
  // tags start at byte 6; a staff header has 0 and consists of tags alone.
  for (auto [code, length] : std::vector<std::pair<const char*, int>>{
           {"nnfo", 14}, {"part", r.partLength}, {"sthd", 0}, {"note", 6}, {"pghd", 0}, {"syhd", 0}, {"tmsl", 5}}) {
    PutCode(clt, code);
    Put32(clt, static_cast<uint32_t>(length));
  }
  std::vector<Bytes> setup{Chunk("clt ", clt)};
  if (r.info) setup.push_back(Info(r));
  setup.push_back(Chunk("stbl", r.strings));
  if (r.parts) {
    // Part 3, then the offsets of its name and abbreviation, then two staves; the last byte, 0xFE,
    // is a transposition of -2. With two-byte offsets this makes 2 + 2 + 2 + 4 = 10 bytes, with
    // four-byte offsets 14.
    Bytes part = Cat({S16(3), r.partLength == 14 ? Bytes{0, 0, 0, 0} : S16(0), r.partLength == 14 ? Bytes{0, 0, 0, 6} : S16(6),
                      Bytes{2, 1, 0, 0xFE}});
    setup.push_back(List("prts", {Chunk("part", part)}));
  }
  setup.insert(setup.end(), r.extraSetup.begin(), r.extraSetup.end());
  std::vector<Bytes> staff;
  // The tags give part 3, the number of lines and staff identifier 1. A placed staff also gets its
  // corner at 150, 300, a width of 2200 and a height of 100.
  if (r.staffHeader) staff.push_back(Chunk("sthd", Cat({Tag(0x20, S16(3)), Tag(0x1D, {static_cast<unsigned char>(r.lines)}), Tag(0x12, S16(1)),
                                                         r.placedStaff ? Cat({Tag(0x01, Cat({S16(150), S16(300)})),
                                                                              Tag(0x30, S16(2200)), Tag(0x11, S16(100))})
                                                                       : Bytes{}})));
  staff.insert(staff.end(), r.staffChildren.begin(), r.staffChildren.end());
  Bytes body;
  // The form code comes first in the body, so Chunk can write the RIFX header like any other and
  // count the form in the size.
  PutCode(body, r.form);
  const Bytes setp = List("setp", setup);
  body.insert(body.end(), setp.begin(), setp.end());
  if (r.data) {
    const Bytes data = List("data", {List("page", {Chunk("pghd", Cat({Tag(0x30, S16(2550)), Tag(0x11, S16(3300))})),
                                                   List("syst", {Chunk("syhd", {}), List("staf", staff)})})});
    body.insert(body.end(), data.begin(), data.end());
  }
  return Chunk("RIFX", body);
}

// The assertion ends this helper and not the test that called it; the test goes on and fails
// later, when it tries to read the file.
void Write(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The handler below captures nothing, so it needs a list it can reach without an object. A new
// catcher empties it.
std::vector<std::string> g_Messages;

struct MessageCatcher {
  MessageCatcher() {
    g_Messages.clear();
    AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
      g_Messages.push_back(text);
      return 1;
    });
  }
  ~MessageCatcher() { AfxSetDoMessageBoxHandler(nullptr); }
};

// The children of a list through the reader.
std::vector<const BYTE*> Children(const CNiffRead& reader, const BYTE* list) {
  std::vector<const BYTE*> out;
  // Null asks for the first child, and null in return ends the list. The header chunk of a staff
  // is a child like the others and comes out first.
  for (const BYTE* c = reader.GetNextListChunk(list, nullptr); c != nullptr; c = reader.GetNextListChunk(list, c))
    out.push_back(c);
  return out;
}

}  // namespace

// Checks the reader against WalkRifx, which goes through the same bytes separately, so the
// expected counts need not be written down for each piece. The three modes are the exporter's
// forms: EMFtoNIF without and with its first flag, and EMFtoFIN.
TEST(NiffRead, ExportedCorpusPiecesReadBack) {
  TempFolder folder;
  for (const char* name : {"piano", "song", "quartet", "accidentals"}) {
    const std::string qvf = folder.File(std::string(name) + ".qvf");
    WriteCorpusPiece(name, qvf);
    CorpusDocument document;
    CScore score;
    ASSERT_TRUE(LoadAndLayOut(qvf, document, score)) << name;
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
      const std::string path = folder.File(std::string(name) + std::to_string(mode) + ".nif");
      CEMF_FIN exporter;
      const int written = mode == 2 ? exporter.EMFtoFIN(&score, path.c_str())
                                    : exporter.EMFtoNIF(&score, path.c_str(), mode == 1, false, false, false);
      ASSERT_EQ(written, 0) << exporter.GetReason();
      // The second argument is 4 for the form with long offsets and 2 for the other two, matching
      // what HasLongOffsets must say below.
      const RifxWalk walk = WalkRifx(ReadFileBytes(path), mode == 1 ? 4 : 2);
      ASSERT_TRUE(walk.ok) << walk.error;

      CNiffRead reader;
      ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
      EXPECT_EQ(reader.IsFFIN(), mode == 2);
      EXPECT_EQ(reader.GetVersionIndex(), mode == 0 ? 0 : 1);
      EXPECT_EQ(reader.HasLongOffsets(), mode == 1);
      EXPECT_GT(reader.GetUnitsPerInch(), 0);
      EXPECT_EQ(reader.GetNumOfPagesInScore(), static_cast<int>(walk.Lists("page").size()));
      EXPECT_EQ(reader.GetSystemCount(), static_cast<int>(walk.Lists("syst").size()));
      EXPECT_EQ(reader.GetStaffCount(), static_cast<int>(walk.Lists("staf").size()));
      // Parts: one description each, named by the string table.
      ASSERT_EQ(reader.GetPartCount(), static_cast<int>(walk.All("part").size()));
      NiffPartDescr part;
      ASSERT_TRUE(reader.GetPartDescr(0, &part));
      // Files written by EMFtoFIN give no name for the part in the string table; in the other two
      // forms it must be there.
      EXPECT_EQ(reader.GetString(part.name).IsEmpty(), mode == 2);
      // Every notehead and every measure start, reached page by page
      // through the records.
      int notes = 0, measures = 0, staves = 0;
      for (int p = 0; p < reader.GetNumOfPagesInScore(); ++p) {
        const NiffPageRec* page = reader.GetPageRec(p);
        // Systems and staves are numbered through the whole file, not anew on each page. A page's
        // systems run from firstSystem up to, but not including, firstSystem plus its count, and a
        // system's staves likewise.
        for (int s = page->firstSystem; s < page->firstSystem + page->systems; ++s) {
          const NiffSystemRec* system = reader.GetSystemRec(s);
          // The records also point back up; an index that is off by a page or a system shows here
          // even when the totals agree.
          EXPECT_EQ(system->page, p);
          for (int t = system->firstStaff; t < system->firstStaff + system->staves; ++t) {
            const NiffStaffRec* staff = reader.GetStaffRec(t);
            EXPECT_EQ(staff->system, s);
            EXPECT_EQ(staff->lines, 5);
            EXPECT_EQ(CNiffRead::ChunkId(Children(reader, staff->list)[0]), CNiffRead::MapChunkTypeToID(3));
            ++staves;
            for (const BYTE* c : Children(reader, staff->list)) {
              const int type = CNiffRead::MapChunkIDToType(CNiffRead::ChunkId(c));
              // Type 9 is a note. A time-slice, type 10, counts as a measure start when its first
              // byte is 1; the walk below applies the same rule to "tmsl" chunks.
              if (type == 9) ++notes;
              if (type == 10 && CNiffRead::ReadU8(c, 0) == 1) ++measures;
            }
          }
        }
      }
      // Shows that the ranges of the pages and systems cover all the staves; a gap or an overlap
      // would change the sum.
      EXPECT_EQ(staves, reader.GetStaffCount());
      EXPECT_EQ(notes, static_cast<int>(walk.All("note").size()));
      int walkMeasures = 0;
      for (const RifxChunk* slice : walk.All("tmsl")) walkMeasures += slice->U8(0) == 1;
      EXPECT_EQ(measures, walkMeasures);
      // Without this, the comparison before it would also pass if both sides had found nothing.
      EXPECT_GT(measures, 0);
      NiffInfoStruct info;
      reader.GetNiffInfo(&info);
      EXPECT_EQ(info.pages, CString(std::to_string(reader.GetNumOfPagesInScore()).c_str()));
      EXPECT_GE(info.infoCount, 2);  // copyright and software at least
    }
  }
}

TEST(NiffRead, OpeningSequenceAndItsFailures) {
  TempFolder folder;
  // Builds a file from the default recipe after one change, so a case differs from the valid file
  // in the named point alone.
  auto with = [](auto change) {
    Recipe r;
    change(r);
    return Build(r);
  };
  const Bytes good = Build(Recipe());
  // Nine bytes of strings: the chunk keeps size 9 and adds a pad byte, so the data section after
  // it still starts at an even offset.
  Bytes oddSize = with([](Recipe& r) { r.strings.push_back('x'); });
  // A file, and the code Load must return for it. Cut to twelve bytes the file is refused as not
  // being NIFF, not as short. 0x7F in the top byte of a size claims more than two thousand million
  // bytes. Points with 8192 units each give 72 * 8192 = 589824, a multiple of 65536, so nothing is
  // left in 16 bits.
  struct Case {
    const char* name;
    Bytes bytes;
    int code;
  } cases[] = {
      {"valid", good, NIFF_OK},
      {"extra bytes after the data", Cat({good, Bytes(5, 0xAA)}), NIFF_OK},
      {"FFIN of any version", with([](Recipe& r) { r.form = "FFIN"; r.version = "9z"; }), NIFF_OK},
      {"one byte short", Bytes(good.begin(), good.end() - 1), NIFF_ERR_SHORT},
      {"size far past the end", [&] { Bytes b = good; b[4] = 0x7F; return b; }(), NIFF_ERR_SHORT},
      {"twelve bytes", Bytes(good.begin(), good.begin() + 12), NIFF_ERR_NOT_NIFF},
      {"little-endian RIFF", [&] { Bytes b = good; b[3] = 'F'; return b; }(), NIFF_ERR_NOT_NIFF},
      {"other form", with([](Recipe& r) { r.form = "WAVE"; }), NIFF_ERR_NOT_NIFF},
      {"no information chunk", with([](Recipe& r) { r.info = false; }), NIFF_ERR_SETUP},
      {"information chunk too short",
       with([](Recipe& r) { r.info = false; r.extraSetup.push_back(Chunk("nnfo", Bytes{'6', 'b'})); }), NIFF_ERR_SETUP},
      {"no part", with([](Recipe& r) { r.parts = false; }), NIFF_ERR_SETUP},
      {"setup child past its list",
       with([](Recipe& r) { r.extraSetup.push_back(Bytes{'j', 'u', 'n', 'k', 0, 0, 0x10, 0}); }), NIFF_ERR_SETUP},
      {"version 6c", with([](Recipe& r) { r.version = "6c"; }), NIFF_ERR_VERSION},
      {"no standard units", with([](Recipe& r) { r.stdUnits = 0; r.absUnits = 100; }), NIFF_ERR_UNITS},
      {"standard units 4", with([](Recipe& r) { r.stdUnits = 4; }), NIFF_ERR_UNITS},
      {"negative absolute units", with([](Recipe& r) { r.absUnits = -3; }), NIFF_ERR_UNITS},
      {"points per inch wrapping to 0", with([](Recipe& r) { r.stdUnits = 3; r.absUnits = 8192; }), NIFF_ERR_UNITS},
      {"no data section", with([](Recipe& r) { r.data = false; }), NIFF_ERR_DATA},
      {"staff without header", with([](Recipe& r) { r.staffHeader = false; }), NIFF_ERR_DATA},
      {"symbol past its staff",
       with([](Recipe& r) { r.staffChildren.push_back(Bytes{'n', 'o', 't', 'e', 0x7F, 0, 0, 0}); }), NIFF_ERR_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("case.nif");
    Write(path, c.bytes);
    CNiffRead reader;
    EXPECT_EQ(reader.Load(path.c_str()), c.code);
    // Open says why, once, naming the file; a good file says nothing.
    MessageCatcher catcher;
    // A second reader, so Open starts fresh and does not depend on what Load left behind in the
    // first.
    CNiffRead again;
    EXPECT_EQ(again.Open(path.c_str()), c.code == NIFF_OK);
    ASSERT_EQ(g_Messages.size(), c.code == NIFF_OK ? 0u : 1u);
    if (c.code != NIFF_OK) {
      EXPECT_NE(g_Messages[0].find(path), std::string::npos) << g_Messages[0];
    }
    // For a version that is not accepted, the message must also quote the version found in the
    // file.
    if (c.code == NIFF_ERR_VERSION) {
      EXPECT_NE(g_Messages[0].find("6c"), std::string::npos) << g_Messages[0];
    }
  }
  // An odd RIFX size takes its pad byte: exactly that long opens.
  const std::string path = folder.File("odd.nif");
  Write(path, oddSize);
  CNiffRead reader;
  EXPECT_EQ(reader.Load(path.c_str()), NIFF_OK);
}

TEST(NiffRead, UnitsAndLongOffsets) {
  TempFolder folder;
  // The number expected per inch is cut off, not rounded: 118 units per centimetre are 118 * 2.54
  // = 299.72, which gives 299. Offsets count as long at a part length of 14, but not at 12.
  struct Case {
    int stdUnits, absUnits, partLength, abs, perInch;
    bool longOffsets;
  } cases[] = {
      {1, 0, 10, 300, 300, false}, {2, 0, 14, 118, 299, true}, {3, 0, 10, 1, 72, false}, {1, 600, 12, 600, 600, false}};
  for (const Case& c : cases) {
    // Both units in one number for the failure text: 2000 is standard unit 2 with no absolute
    // units, 1600 is unit 1 with 600.
    SCOPED_TRACE(c.stdUnits * 1000 + c.absUnits);
    Recipe r;
    r.stdUnits = c.stdUnits;
    r.absUnits = c.absUnits;
    r.partLength = c.partLength;
    const std::string path = folder.File("units.nif");
    Write(path, Build(r));
    CNiffRead reader;
    ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
    EXPECT_EQ(reader.GetAbsUnits(), c.abs);
    EXPECT_EQ(reader.GetUnitsPerInch(), c.perInch);
    EXPECT_EQ(reader.HasLongOffsets(), c.longOffsets);
    NiffPartDescr part;
    ASSERT_TRUE(reader.GetPartDescr(0, &part));
    EXPECT_EQ(part.id, 3);
    // At length 12 the table claims more than the ten bytes Build writes for the part, so nothing
    // past the identifier is compared.
    if (c.partLength != 12) {
      EXPECT_EQ(reader.GetString(part.name), CString("piano"));
      EXPECT_EQ(reader.GetString(part.abbr), CString("pf"));
      EXPECT_EQ(part.staves, 2);
      EXPECT_EQ(part.transpose, -2);
    }
  }
}

TEST(NiffRead, ChunksTagsAndStringsStayInsideTheFile) {
  TempFolder folder;
  Recipe r;
  // A note without tag data followed by one with a tag whose value runs
  // past the chunk, then a note with one good tag.
  r.staffChildren = {Chunk("note", Bytes(6, 0)), Chunk("note", Cat({Bytes(6, 0), Bytes{0x01, 0x20, 0, 0}})),
                     Chunk("note", Cat({Bytes(6, 0), Tag(0x01, Cat({S16(-5), S16(7)}))}))};
  const std::string path = folder.File("walk.nif");
  Write(path, Build(r));
  CNiffRead reader;
  ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
  const NiffStaffRec* staff = reader.GetStaffRec(0);
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(staff->partId, 3);
  EXPECT_EQ(staff->lines, 4);
  EXPECT_EQ(staff->staffId, 1);
  const std::vector<const BYTE*> children = Children(reader, staff->list);
  // The staff header and the three notes.
  ASSERT_EQ(children.size(), 4u);
  // The first note ends with its six fixed bytes, so it has no tag. The second has a tag that
  // claims 0x20 = 32 bytes where two are left; it is treated as the end of the tags, not returned
  // cut short.
  EXPECT_EQ(reader.GetNextTag(children[1], nullptr), nullptr);
  EXPECT_EQ(reader.GetNextTag(children[2], nullptr), nullptr);
  // The pointer is to the tag's code; the size follows at index 1 and the value after it. Here the
  // value is two 16-bit numbers, so the size is 4.
  const BYTE* place = reader.GetSpecifiedTag(children[3], 0x01);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place[1], 4);
  EXPECT_EQ(reader.GetNextTag(children[3], place), nullptr);
  // The search starts at the first child when given null, and after the given child otherwise; so
  // nothing is found after the last note.
  EXPECT_EQ(reader.GetSpecifiedListChunk(staff->list, 9, nullptr), children[1]);
  EXPECT_EQ(reader.GetSpecifiedListChunk(staff->list, 9, children[3]), nullptr);
  // An address at least a whole file length past a chunk lies outside the file and must give null
  // instead of being read.
  EXPECT_EQ(reader.GetNextChunk(reader.GetPageRec(0)->list + reader.GetFileLength()), nullptr);
  // Strings: in range, negative, at and past the end, and the last one
  // without its terminating zero.
  EXPECT_EQ(reader.GetString(0), CString("piano"));
  EXPECT_EQ(reader.GetString(-1), CString());
  // The table has eight bytes, so 8 is the first offset outside it. Outside offsets give an empty
  // string, and the text at offset 6 ends with the table.
  EXPECT_EQ(reader.GetString(8), CString());
  EXPECT_EQ(reader.GetString(1 << 30), CString());
  EXPECT_EQ(reader.GetString(6), CString("pf"));
  // The information record as shown to the user.
  NiffInfoStruct info;
  reader.GetNiffInfo(&info);
  EXPECT_EQ(info.version, CString("6b"));
  EXPECT_EQ(info.programType, CString("Notation editor"));
  EXPECT_EQ(info.units, CString("300 units per inch"));
  EXPECT_EQ(info.midiTicks, CString("480 MIDI ticks per quarter note"));
  EXPECT_EQ(info.staves, CString("1"));
}

// A parts list has room for one description per 18 bytes; shorter
// children beyond that are left out, not written past the room.
TEST(NiffRead, PartsStopAtTheirRoom) {
  TempFolder folder;
  Recipe r;
  r.parts = false;
  const Bytes part = Chunk("part", Cat({S16(1), S16(0), S16(6), Bytes{1, 0, 0, 0}}));
  std::vector<Bytes> children{part};
  // Empty parts take 8 bytes each, their header alone, so the list holds far more children than it
  // has room for descriptions.
  for (int i = 0; i < 40; ++i) children.push_back(Chunk("part", {}));
  r.extraSetup.push_back(List("prts", children));
  const std::string path = folder.File("parts.nif");
  Write(path, Build(r));
  CNiffRead reader;
  ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
  // The full part takes 8 + 10 = 18 bytes and the forty empty ones 320. 338 / 18 leaves room for
  // 18 descriptions out of 41 children.
  EXPECT_EQ(reader.GetPartCount(), (18 + 40 * 8) / 18);
  NiffPartDescr descr;
  ASSERT_TRUE(reader.GetPartDescr(1, &descr));
  EXPECT_EQ(descr.id, -1) << "an empty description reads as missing fields";
}

// Lists nested far below the data section are stepped over, not entered:
// only pages directly in it count.
TEST(NiffRead, DeepNestingIsNotEntered) {
  TempFolder folder;
  Recipe r;
  Bytes nested = List("page", {Chunk("pghd", Bytes(4, 0))});
  // Each turn wraps the list in another page, 2000 levels deep. A reader that called itself for
  // each level would use stack in proportion, and one that counted the inner pages would not
  // report a single page below.
  for (int i = 0; i < 2000; ++i) nested = List("page", {nested});
  r.staffChildren.push_back(nested);
  const std::string path = folder.File("deep.nif");
  Write(path, Build(r));
  CNiffRead reader;
  ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
  EXPECT_EQ(reader.GetNumOfPagesInScore(), 1);
  EXPECT_EQ(reader.GetStaffCount(), 1);
}

// A measure start at x, y.
Bytes MeasureStart(int x, int y) { return Chunk("tmsl", Cat({Bytes{1}, S16(0), S16(1), Tag(0x01, Cat({S16(x), S16(y)}))})); }

TEST(NiffRead, StaffRectanglesAndNavigation) {
  TempFolder folder;
  const std::string path = folder.File("geometry.nif");
  Recipe placed;
  Write(path, Build(placed));
  CNiffRead reader;
  ASSERT_EQ(reader.Load(path.c_str()), NIFF_OK);
  // The right and bottom edges are the last units inside: 150 + 2200 - 1 = 2349 and 300 + 100 - 1
  // = 399. The system has this one staff, so its rectangle is the same.
  EXPECT_EQ(reader.GetStaffRect(0, 0, 0), CRect(150, 300, 2349, 399));
  EXPECT_EQ(reader.GetSystemRect(0, 0), CRect(150, 300, 2349, 399));
  EXPECT_EQ(reader.GetPageSize(0), CSize(2550, 3300));
  const int ctx = reader.CreateContext();
  ASSERT_EQ(ctx, 0);
  // A new context stands before the first staff, so the first step forward arrives at staff 0.
  EXPECT_EQ(reader.SetCurrentStaff(ctx, NIFF_NAV_NEXT), 0);
  EXPECT_EQ(reader.SetCurrentStaff(ctx, NIFF_NAV_NEXT), -1) << "no next system is entered";
  // A step that fails leaves the context where it was; the symbol call below relies on this and
  // still starts at the first chunk of staff 0.
  EXPECT_EQ(reader.GetCurrentSystem(ctx), 0);
  EXPECT_EQ(reader.SetCurrentStaff(ctx, 5), -4);
  const BYTE* header = reader.SetCurrentSymbolChunk(ctx, NIFF_NAV_NEXT);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(CNiffRead::ChunkId(header), FourCC("sthd"));
  // Starts at 1 because context 0 is already open. Once all kContexts are in use a further one is
  // refused with -3, and closing the same context twice gives -2.
  for (int i = 1; i < CNiffRead::kContexts; ++i) EXPECT_EQ(reader.CreateContext(), i);
  EXPECT_EQ(reader.CreateContext(), -3);
  EXPECT_EQ(reader.CloseContext(3), 0);
  EXPECT_EQ(reader.CloseContext(3), -2);

  // Without placement the staves are laid out from their measures; a page
  // of one staff has no gaps to spread and is refused.
  Recipe synthetic;
  synthetic.placedStaff = false;
  synthetic.staffChildren = {MeasureStart(0, 100), MeasureStart(600, 100)};
  Write(path, Build(synthetic));
  CNiffRead lone;
  EXPECT_EQ(lone.Load(path.c_str()), NIFF_ERR_DATA);
  // The same measure start without its placement tag. The layout needs a position for it, and the
  // refusal has a different code from the one above.
  synthetic.staffChildren = {Chunk("tmsl", Cat({Bytes{1}, S16(0), S16(1)}))};
  Write(path, Build(synthetic));
  CNiffRead unplaced;
  EXPECT_EQ(unplaced.Load(path.c_str()), NIFF_ERR_UNITS) << "a time-slice without placement";
}

// The import refuses what the reader or the score cannot take, with the
// message, and adds no part.
TEST(NiffRead, ImportRefusesDamagedFilesWithTheirMessage) {
  TempFolder folder;
  // The first recipe keeps the default of four lines and is refused for that. The others set five,
  // so the fault named in the case is the one that has to be reported. The last wraps because 72 *
  // 8192 is a multiple of 65536.
  struct Case {
    const char* what;
    Recipe recipe;
    size_t cut;  // bytes cut off the end
    const char* message;
  } cases[] = {
      {"a staff of four lines", Recipe(), 0, "five lines"},
      {"cut off", [] { Recipe r; r.lines = 5; return r; }(), 7, "shorter than its own header"},
      {"no way to inches", [] { Recipe r; r.lines = 5; r.stdUnits = 0; r.absUnits = 100; return r; }(), 0,
       "units are not valid"},
      {"units per inch wrapping to 0", [] { Recipe r; r.lines = 5; r.stdUnits = 3; r.absUnits = 8192; return r; }(),
       0, "units are not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("damaged.nif");
    Bytes bytes = Build(c.recipe);
    // Removes the last bytes while the sizes in the headers stay as written, so the file is
    // shorter than it says. A cut of 0 leaves it whole.
    bytes.resize(bytes.size() - c.cut);
    Write(path, bytes);
    CorpusDocument document;
    CScore score;
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    MessageCatcher catcher;
    {
      // The importer is gone before the checks, so they also cover anything it does to the score
      // or reports when it is destroyed.
      CNiffImport importer(&score);
      EXPECT_FALSE(importer.Import(&op, CString(path.c_str())));
    }
    // Exactly one message: a refusal must neither pass silently nor be reported twice on its way
    // from the reader through the import.
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find(c.message), std::string::npos) << g_Messages[0];
    EXPECT_NE(g_Messages[0].find(path), std::string::npos);
    EXPECT_EQ(score.GetNumOfParts(), 0);
  }
  // A file of five-line staves imports into a part of its staff and bar.
  Recipe good;
  // The recipe that was refused above, changed in this one field, now has to be accepted, without
  // a message.
  good.lines = 5;
  const std::string path = folder.File("good.nif");
  Write(path, Build(good));
  CorpusDocument document;
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  CScoreOperator op(&document, nullptr, &document.m_Generator);
  MessageCatcher catcher;
  {
    CNiffImport importer(&score);
    EXPECT_TRUE(importer.Import(&op, CString(path.c_str())));
  }
  EXPECT_TRUE(g_Messages.empty());
  ASSERT_EQ(score.GetNumOfParts(), 1);
  EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetNumOfStaffs(), 2) << "staff identifier 1 makes staves 0 and 1";
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
