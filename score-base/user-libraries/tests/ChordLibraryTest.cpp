// The chord library: its file and built-in forms, look-ups, comparators and
// the handling of damaged files.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/PathUtils.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-base/user-libraries/tests/UiDataTestSupport.h"

namespace {

// Builds a chord that has a name but no fingering. strncpy adds no zero when the text fills the
// limit, as "min" does with its 3 characters, so the limits 3, 5 and 9 bound what a test can pass.
CGuitarChunkData Label(unsigned char root, const char* kind, const char* extension = "",
                       const char* alteration = "", unsigned char bass = 0) {
  CGuitarChunkData chord;
  chord.m_root = root;
  chord.m_bass = bass;
  std::strncpy(chord.m_kind, kind, 3);
  std::strncpy(chord.m_extension, extension, 5);
  std::strncpy(chord.m_alteration, alteration, 9);
  return chord;
}

// Chords made here with the same root share a label and differ just in the first cell and the
// position, which is what the tests on comparing and sorting vary.
CGuitarChunkData Fingering(unsigned char root, unsigned short firstCell, unsigned char position = 1) {
  CGuitarChunkData chord = Label(root, "");
  chord.m_gridSize = 0x65;
  chord.m_gridPosition = position;
  chord.m_strings[0] = firstCell;
  return chord;
}

// The header is 12 bytes: 4 of magic and two 32-bit numbers in the byte order of the machine. The
// magic must have at least 4 characters.
std::string Header(const char* magic, uint32_t version, uint32_t count) {
  std::string bytes(magic, 4);
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  return bytes;
}

// The record is the object's own memory, so the tests rely on the file layout and the structure
// being the same. The explicit length keeps zero bytes.
std::string RecordBytes(const CGuitarChunkData& chord) {
  return std::string(reinterpret_cast<const char*>(&chord), sizeof chord);
}

std::string DefaultLibraryPath() {
  CString path;
  CGuchLibrary::GenerateDefaultLibFileName(path);
  return path.GetString();
}

// The roots and kinds that the default library covers.
const unsigned char kRoots[12] = {1, 1 | 0x40, 2, 3 | 0x80, 3, 4, 4 | 0x40, 5, 6 | 0x80, 6, 7 | 0x80, 7};
// Each row gives kind, extension and alteration in the order Label takes them; with the 12 roots
// this makes 288 chords to look up.
const char* const kKinds[24][3] = {
    {"", "", ""},       {"min", "", ""},     {"aug", "", ""},     {"dim", "", ""},     {"", "7", ""},
    {"maj", "7", ""},   {"min", "7", ""},    {"dim", "7", ""},    {"aug", "7", ""},    {"min", "7", "b5"},
    {"min", "", "maj7"}, {"", "6", ""},      {"min", "6", ""},    {"", "9", ""},       {"maj", "9", ""},
    {"min", "9", ""},   {"", "11", ""},      {"maj", "11", ""},   {"min", "11", ""},   {"", "13", ""},
    {"maj", "13", ""},  {"min", "13", ""},   {"", "", "sus2"},    {"", "", "sus4"},
};

}  // namespace

TEST(CGuchLibraryTest, DefaultLibraryLoadsAndSavesBackByteForByte) {
  ScopedHome home;
  MessageBoxRecorder boxes;
  const std::string original = ReadFileBytes(DefaultLibraryPath());
  // An original of 12 bytes or fewer must stop the test here, since the unsigned subtraction below
  // would wrap or leave no records.
  ASSERT_GT(original.size(), 12u);
  CGuchLibrary library;
  const int count = library.LoadDefaultLibrary();
  // Behind the 12-byte header each record takes 56 bytes, so the file size alone predicts the
  // count.
  EXPECT_EQ(count, static_cast<int>((original.size() - 12) / 56));
  const std::string copy = home.UserFolder() + "copy.GCL";
  EXPECT_EQ(library.Save(copy.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(copy), original);

  // The built-in resource holds the same chords.
  CGuchLibrary builtIn;
  EXPECT_EQ(builtIn.LoadResource(CGuchLibrary::BUILT_IN_RESOURCE), count);
  EXPECT_EQ(std::memcmp(builtIn.GetData(), library.GetData(), count * sizeof(CGuitarChunkData)), 0);
  EXPECT_TRUE(boxes.m_texts.empty());

  // Without a user library, the default one is read silently.
  CGuchLibrary user;
  // The scoped home has no user library at this point, which makes LoadLibraryA take the default
  // one.
  EXPECT_EQ(user.LoadLibraryA(), count);
}

TEST(CGuchLibraryTest, EveryRootAndKindIsFoundByLabelAndShape) {
  CGuchLibrary library;
  ASSERT_GT(library.LoadDefaultLibrary(), 0);
  for (unsigned char root : kRoots) {
    for (const auto& kind : kKinds) {
      const CGuitarChunkData label = Label(root, kind[0], kind[1], kind[2]);
      const int i = library.FindLabel(&label, 0);
      ASSERT_GE(i, 0) << int(root) << kind[0] << kind[1] << kind[2];
      CGuitarChunkData found;
      EXPECT_EQ(library.GetAt(i, &found), i);
      EXPECT_EQ(library.FindChord(&found), i);
      EXPECT_NE(found.m_gridPosition & CGuchLibrary::PRIMARY, 0);  // the first fingering is primary
      EXPECT_EQ(found.m_gridSize, 0x65);
      // CountFretboards takes an index and replaces it by the chord's place among the fingerings
      // of the same label. FindLabel returned the first of them, so 0 is expected.
      int place = i;
      EXPECT_GE(library.CountFretboards(place), 1);
      EXPECT_EQ(place, 0);
    }
  }
  // The major chord is found under "maj" and without kind; "m" finds "min".
  const CGuitarChunkData maj = Label(1, "maj"), plain = Label(1, ""), minor = Label(1, "m");
  EXPECT_EQ(library.FindLabel(&maj, 0), library.FindLabel(&plain, 0));
  const CGuitarChunkData min = Label(1, "min");
  EXPECT_EQ(library.FindLabel(&minor, 0), library.FindLabel(&min, 0));
  EXPECT_EQ(library.FindLabel(nullptr, 0), -1);
}

TEST(CGuchLibraryTest, LabelsAndFretboardsCompare) {
  struct Case {
    CGuitarChunkData a, b;
    int labels;
  };
  const Case cases[] = {
      {Label(1, ""), Label(1, "maj"), 0},
      {Label(1, "", "7"), Label(1, "maj", "7"), -1},
      {Label(1, "m"), Label(1, "min"), 0},
      {Label(1, "", "", "(ADD9)"), Label(1, "", "", "(add9)"), 0},
      {Label(1, "", "M7"), Label(1, "", "m7"), -1},
      {Label(1 | 0x40, ""), Label(1 | 0x80, ""), -1},  // sharps before flats
      {Label(7, ""), Label(1 | 0x40, ""), -1},         // naturals before sharps
      {Label(2, ""), Label(1, ""), 1},
      {Label(1, "", "", "", 5), Label(1, "", "", "", 0), 1},
  };
  // Each pair is compared both ways round, because sorting needs the sign to flip when the
  // arguments are exchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(CGuchLibrary::CompareLabels(&c.a, &c.b), c.labels);
    EXPECT_EQ(CGuchLibrary::CompareLabels(&c.b, &c.a), -c.labels);
  }
  EXPECT_EQ(CGuchLibrary::CompareLabels(nullptr, nullptr), 0);
  // A null pointer sorts behind a real chord: 1 when it comes first, -1 when it comes second.
  EXPECT_EQ(CGuchLibrary::CompareLabels(nullptr, &cases[0].a), 1);
  EXPECT_EQ(CGuchLibrary::CompareChords(&cases[0].a, nullptr), -1);

  CGuitarChunkData low = Fingering(1, 0x11), high = Fingering(1, 0x12);
  EXPECT_EQ(CGuchLibrary::CompareFretboards(&low, &high), -1);
  // The cells are now equal, so the position decides: 1 comes before 3.
  high = Fingering(1, 0x11, 3);
  EXPECT_EQ(CGuchLibrary::CompareFretboards(&low, &high), -1);
  // The primary flag and the unused position bits take no part in equality.
  CGuitarChunkData primary = low;
  primary.m_gridPosition |= CGuchLibrary::PRIMARY | 0x30;
  EXPECT_EQ(CGuchLibrary::CompareChords(&low, &primary), 0);
  // Unlike CompareChords, this comparison sees the flag and puts the primary fingering first.
  EXPECT_EQ(CGuchLibrary::CompareChordsPrim(&primary, &low), -1);
  // The accidental bits outweigh the note: although 1 is less than 2, the result is the positive
  // difference of the accidentals, 0x40.
  EXPECT_EQ(CompareRoots(1 | 0x40, 2), 0x40 - 0);
}

TEST(CGuchLibraryTest, FingeringsPrimaryAndSorting) {
  CGuchLibrary library;
  const CGuitarChunkData g = Label(5, "");
  const CGuitarChunkData c1 = Fingering(1, 0x11), c2 = Fingering(1, 0x12), c3 = Fingering(1, 0x13);
  library.Add(&c1);
  library.Add(&g);
  library.Add(&c2);
  library.Add(&c3);
  // Index 2 is c2. It counts as the second of three fingerings, place 1, although the chord g
  // stands between c1 and c2.
  int index = 2;
  EXPECT_EQ(library.CountFretboards(index), 3);
  EXPECT_EQ(index, 1);
  // An index behind the end gives no fingerings and is itself set to -1.
  index = 9;
  EXPECT_EQ(library.CountFretboards(index), 0);
  EXPECT_EQ(index, -1);

  // Marking c3 makes Sort move it ahead of c1 and c2, whose cells are lower; g with root 5 goes
  // last, to index 3.
  EXPECT_EQ(library.SetPrimaryFretboard(3), 3);
  EXPECT_EQ(library.Sort(), 4);
  CGuitarChunkData first;
  library.GetAt(0, &first);
  EXPECT_EQ(first.m_strings[0], 0x13);
  EXPECT_NE(first.m_gridPosition & CGuchLibrary::PRIMARY, 0);
  EXPECT_EQ(library[1].m_gridPosition & CGuchLibrary::PRIMARY, 0);
  EXPECT_EQ(library[3].m_root, 5);
  // The result is 3 again although the index is now 1, so it is not the index. Marking one
  // fingering takes the flag from the former primary at index 0.
  EXPECT_EQ(library.SetPrimaryFretboard(1), 3);
  EXPECT_EQ(library[0].m_gridPosition & CGuchLibrary::PRIMARY, 0);

  CGuitarChunkData out;
  EXPECT_EQ(library.GetAt(4, &out), -1);
  EXPECT_EQ(library.SetAt(-1, &g), -1);
  EXPECT_EQ(library.InsertAt(5, &g), -1);
  // An insertion index equal to the size appends, while 5 in a list of 4 is refused.
  EXPECT_EQ(library.InsertAt(4, &g), 4);
  EXPECT_EQ(library.SetAt(0, &g), 0);
  // The list is now g, two fingerings of root 1, g, g. Starting at 1 skips the match at index 0
  // and finds the one at 3.
  EXPECT_EQ(library.FindLabel(&g, 1), 3);
}

TEST(CGuchLibraryTest, OldVersionsSkipTheirPrefixAndCorrectBarres) {
  ScopedHome home;
  // Bits 8 to 11 hold the stored fret, here 3, which the checks below read back with a shift by 8
  // and the mask 0x0F.
  CGuitarChunkData chord = Fingering(1, 0x80 | (3 << 8) | (5 << 12));
  chord.m_strings[1] = 0x80;  // a barre at stored fret 0 stays at 0
  // Each old record is preceded by 14 bytes. Filling them with 0x7f instead of zeros makes a
  // reader that fails to skip them show up in the fields.
  const std::string record = std::string(14, '\x7f') + RecordBytes(chord);
  const std::string path = home.UserFolder() + "old.GCL";
  for (uint32_t version : {0u, 1u, 2u}) {
    // Two records are written because the checks on index 1 also prove that the prefix is skipped
    // before each record and not just once.
    WriteFileBytes(path, Header("glib", version, 2) + record + record);
    CGuchLibrary library;
    ASSERT_EQ(library.Load(path.c_str()), 2) << version;
    const int fret = (library[1].m_strings[0] >> 8) & 0x0F;
    // Versions 0 and 1 have the fret lowered by one on loading, from 3 to 2; version 2 skips the
    // prefix too but keeps 3.
    EXPECT_EQ(fret, version <= 1 ? 2 : 3) << version;
    EXPECT_EQ(library[1].m_strings[1], 0x80) << version;
    EXPECT_EQ(library[0].m_root, 1) << version;
  }
  CGuchLibrary library;
  library.Add(&chord);
  library.ShiftTies(1);
  // The first shift takes the fret from 3 to 4 and the second must leave it there.
  library.ShiftTies(1);
  EXPECT_EQ((library[0].m_strings[0] >> 8) & 0x0F, 4);  // not beyond the last fret line
}

TEST(CGuchLibraryTest, DamagedOrNewerLibrariesAreReportedAndSurvive) {
  ScopedHome home;
  const CGuitarChunkData a = Fingering(1, 0x11), b = Fingering(2, 0x12);
  struct Case {
    const char* what;
    std::string bytes;
    int result;    // of Load
    int kept;      // records in the library afterwards (-1: the built-in library)
    bool message;  // message 161
  };
  // A header that is too short leaves the old content, so b is still the one record. A wrong magic
  // or a newer version loads the built-in library yet returns -1. Otherwise the whole records
  // present are kept, whatever count the header claims.
  const Case cases[] = {
      {"short header", std::string("glib\3\0", 6), -1, 1, false},
      {"wrong magic", Header("gbil", 3, 1) + RecordBytes(a), -1, -1, true},
      {"newer version", Header("glib", 4, 1) + RecordBytes(a), -1, -1, true},
      {"count beyond the records", Header("glib", 3, 3) + RecordBytes(a) + RecordBytes(b), 2, 2, true},
      {"huge count", Header("glib", 3, 0xFFFFFFFF) + RecordBytes(a), 1, 1, true},
      {"record cut short", Header("glib", 3, 2) + RecordBytes(a) + "abc", 1, 1, true},
      {"old record cut short", Header("glib", 2, 2) + std::string(14, 0) + RecordBytes(a) + "x", 1, 1, true},
      {"empty", Header("glib", 3, 0), 0, 0, false},
  };
  CGuchLibrary builtIn;
  const int builtInCount = builtIn.LoadResource(CGuchLibrary::BUILT_IN_RESOURCE);
  const std::string path = home.UserFolder() + "Orkenna.GCL";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, c.bytes);
    // A new recorder for each case starts the message count at zero.
    MessageBoxRecorder boxes;
    CGuchLibrary library;
    // b differs from a, so the comparison with a below proves that loading replaced the content
    // and did not append to it.
    library.Add(&b);  // content before the load
    EXPECT_EQ(library.Load(path.c_str()), c.result);
    EXPECT_EQ(library.GetSize(), c.kept < 0 ? builtInCount : c.kept);
    ASSERT_EQ(boxes.m_texts.size(), c.message ? 1u : 0u);
    if (c.kept > 0 && c.result > 0) {
      EXPECT_EQ(std::memcmp(&library[0], &a, sizeof a), 0);
    }

    // Saving over the damaged file keeps a copy of it first.
    library.Add(&a);
    EXPECT_EQ(library.Save(path.c_str()), 0);
    // The one case with result 0 is the valid empty library; the others must leave the unreadable
    // bytes in a ".bak" file.
    if (c.result != 0) {
      EXPECT_EQ(ReadFileBytes(path + ".bak"), c.bytes);
    }
    CGuchLibrary reread;
    EXPECT_EQ(reread.Load(path.c_str()), library.GetSize());
    // The backup goes before the next round, so a later case cannot pass on a file left by an
    // earlier one.
    std::remove((path + ".bak").c_str());
  }
}

TEST(CGuchLibraryTest, NewerUserLibraryFallsBackToTheDefault) {
  ScopedHome home;
  MessageBoxRecorder boxes;
  CString userPath;
  CGuchLibrary::GenerateLibFileName(userPath);
  EXPECT_EQ(std::string(userPath), home.UserFolder() + "Orkenna.GCL");
  // Version 4 is newer than the reader accepts, so the count of 0 never matters.
  const std::string newer = Header("glib", 4, 0);
  WriteFileBytes(userPath.GetString(), newer);
  CGuchLibrary library, reference;
  const int count = reference.LoadDefaultLibrary();
  EXPECT_EQ(library.LoadLibraryA(), count);
  EXPECT_EQ(boxes.m_texts.size(), 1u);
  // Falling back to the default must leave the user's newer file as it was.
  EXPECT_EQ(ReadFileBytes(userPath.GetString()), newer);
}

TEST(CGuchLibraryTest, FailedSaveIsReported) {
  ScopedHome home;
  MessageBoxRecorder boxes;
  const std::string folder = home.UserFolder() + "a folder";
  // A folder at the target path makes opening it for writing fail; the second attempt below fails
  // on a parent folder that does not exist.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  CGuchLibrary library;
  const CGuitarChunkData a = Fingering(1, 0x11);
  library.Add(&a);
  EXPECT_EQ(library.Save(folder.c_str()), -1);
  EXPECT_EQ(boxes.m_texts.size(), 1u);
  EXPECT_EQ(library.Save((home.UserFolder() + "missing/x.GCL").c_str()), -1);
  // The recorder lives through the whole test, so its count adds up: one message for each failed
  // save.
  EXPECT_EQ(boxes.m_texts.size(), 2u);
}

TEST(CGuchLibraryTest, PackedResourceCutShortKeepsWholeRecords) {
  ScopedHome home;
  // Resources live in the application folder; a damaged copy of 73 is made
  // under another identifier.
  std::string packed = ReadFileBytes(GetResourceDir().GetString() + std::string("RawData/73.dat"));
  ASSERT_GT(packed.size(), 100u);
  // Losing 3 bytes damages just the last record, hence the expected count - 1.
  packed.resize(packed.size() - 3);
  const std::string damaged = GetResourceDir().GetString() + std::string("RawData/9073.dat");
  WriteFileBytes(damaged, packed);
  CGuchLibrary full, cut;
  const int count = full.LoadResource(73);
  EXPECT_EQ(cut.LoadResource(9073), count - 1);
  // The file lies in the application folder, which ScopedHome does not cover, so the test removes
  // it itself.
  std::remove(damaged.c_str());
  EXPECT_EQ(cut.LoadResource(9074), 0);  // missing: unchanged
  EXPECT_EQ(cut.GetSize(), count - 1);
  char dst[4];
  const unsigned char src[] = "abcdef";
  // The three calls give 4 when the limit ends the copy, 2 for "a" with its closing zero, and 0
  // when the limit is 0.
  EXPECT_EQ(CopyStr(dst, src, 4), 4);
  EXPECT_EQ(CopyStr(dst, reinterpret_cast<const unsigned char*>("a"), 4), 2);
  EXPECT_EQ(CopyStr(dst, src, 0), 0);
}
