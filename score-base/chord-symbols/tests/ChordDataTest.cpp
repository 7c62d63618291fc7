// The chord record: its stream body and its MusicXML harmony.
#include <cstring>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"
#include "services/IPropertiesOwner.h"

namespace {

// The constructor zeroes the record and each copy stops one byte short of its field, so the texts
// stay terminated and longer arguments are cut.
CGuitarChunkData Chord(unsigned char root, const char* kind, const char* extension, const char* alteration,
                       unsigned char bass = 0) {
  CGuitarChunkData chord;
  chord.m_root = root;
  chord.m_bass = bass;
  std::strncpy(chord.m_kind, kind, sizeof chord.m_kind - 1);
  std::strncpy(chord.m_extension, extension, sizeof chord.m_extension - 1);
  std::strncpy(chord.m_alteration, alteration, sizeof chord.m_alteration - 1);
  return chord;
}

}  // namespace

// The record is stored byte for byte, so the offsets matter: 2 + 4 + 6 + 10 = 22 for the grid
// size, and two single bytes later the cells at 24.
TEST(CGuitarChunkDataTest, LayoutAndRootNames) {
  CGuitarChunkData chord;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&chord);
  for (size_t i = 0; i < sizeof chord; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<const char*>(&chord.m_gridSize) - reinterpret_cast<const char*>(&chord), 22);
  EXPECT_EQ(reinterpret_cast<const char*>(&chord.m_strings) - reinterpret_cast<const char*>(&chord), 24);
  EXPECT_EQ(chord.GetRootName(), 0);
  // 0x45 is the sharp bit 0x40 plus letter 5; the name ignores the accidental.
  chord.m_root = 0x45;
  EXPECT_EQ(chord.GetRootName(), 'G');
  chord.m_root = 7 | 0x80;
  EXPECT_EQ(chord.GetRootName(), 'B');
  // The first code past B has no name here, although the MusicXML step wraps around.
  chord.m_root = 8;
  EXPECT_EQ(chord.GetRootName(), 0);
}

TEST(CGuitarChunkDataTest, KindsAndSteps) {
  // An empty alteration does not match the pattern, so no degree is produced.
  MusicXmlHarmony h = Chord(0x45, "min", "7", "").ToMusicXmlHarmony(nullptr);
  EXPECT_EQ(h.rootStep, "G");
  EXPECT_EQ(h.rootAlter, 1);
  EXPECT_EQ(h.kind, "minor-seventh");
  EXPECT_EQ(h.bassStep, "");
  EXPECT_EQ(h.degreeType, "");

  // There is no diminished ninth in the choice table, so its cell falls back to major.
  EXPECT_EQ(Chord(1, "dim", "9", "").ToMusicXmlHarmony(nullptr).kind, "major");
  EXPECT_EQ(Chord(1, "aug", "7", "").ToMusicXmlHarmony(nullptr).kind, "augmented-seventh");
  EXPECT_EQ(Chord(1, "M", "13", "").ToMusicXmlHarmony(nullptr).kind, "major-13th");
  EXPECT_EQ(Chord(1, "", "6", "").ToMusicXmlHarmony(nullptr).kind, "major-sixth");
  // An unknown kind text is treated like an empty one, and the extension still decides.
  EXPECT_EQ(Chord(1, "xyz", "11", "").ToMusicXmlHarmony(nullptr).kind, "dominant-11th");

  // D flat over G sharp: root and bass are decoded independently, each with its own accidental
  // bits.
  h = Chord(2 | 0x80, "", "", "", 5 | 0x40).ToMusicXmlHarmony(nullptr);
  EXPECT_EQ(h.rootStep, "D");
  EXPECT_EQ(h.rootAlter, -1);
  EXPECT_EQ(h.bassStep, "G");
  EXPECT_EQ(h.bassAlter, 1);
  // Both accidental bits: no alteration. A letter beyond B wraps around.
  EXPECT_EQ(Chord(3 | 0xC0, "", "", "").ToMusicXmlHarmony(nullptr).rootAlter, 0);
  // (9 - 1) % 7 = 1 selects the second letter of "CDEFGAB".
  EXPECT_EQ(Chord(9, "", "", "").ToMusicXmlHarmony(nullptr).rootStep, "D");
}

TEST(CGuitarChunkDataTest, RootZeroHasNoRootStep) {
  // The letter 0 would index before "CDEFGAB".
  const MusicXmlHarmony h = Chord(0x40, "", "", "").ToMusicXmlHarmony(nullptr);
  // The sharp bit is set in this root, yet the alteration stays 0 as well, because the accidental
  // is not looked at without a letter.
  EXPECT_EQ(h.rootStep, "");
  EXPECT_EQ(h.rootAlter, 0);
}

TEST(CGuitarChunkDataTest, AlterationDegrees) {
  struct Case {
    const char* kind;
    const char* extension;
    const char* alteration;
    const char* type;  // "" no degree
    int value, alter;
    bool parentheses, plusMinus;
  };
  // The same text is tried on different chords, since the result depends on the degrees present.
  // "b5" alters the fifth only if a seventh lies above it; "b9" is added to a seventh chord but
  // alters the ninth of a 13th chord. Rows with an empty type can still expect a sign of 1 or -1,
  // as it is stored before the degree is examined.
  const Case cases[] = {
      {"", "7", "b5", "alter", 5, -1, false, false},
      {"", "", "b5", "", 0, -1, false, false},
      {"", "7", "b9", "add", 9, -1, false, false},
      {"", "9", "#11", "add", 11, 1, false, false},
      {"", "", "(add9)", "add", 9, 0, true, false},
      {"", "", "(add9", "", 0, 0, false, false},
      {"", "", "add7", "add", 7, 0, false, false},
      {"", "7", "add7", "", 0, 0, false, false},
      {"", "7", "maj7", "alter", 7, 1, false, false},
      {"", "", "maj7", "", 0, 0, false, false},
      {"", "", "#", "", 0, 1, false, false},
      {"", "7", "+5", "alter", 5, 1, false, true},
      {"", "7", "-9", "add", 9, -1, false, true},
      {"", "13", "b9", "alter", 9, -1, false, false},
      {"", "13", "#11", "", 0, 1, false, false},
      {"", "", "x5", "", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    const MusicXmlHarmony h = Chord(1, c.kind, c.extension, c.alteration).ToMusicXmlHarmony(nullptr);
    // The kind is empty in all rows, so extension and alteration are enough to identify a failing
    // one.
    SCOPED_TRACE(std::string(c.extension) + " " + c.alteration);
    EXPECT_EQ(h.degreeType, c.type);
    EXPECT_EQ(h.degreeValue, c.value);
    EXPECT_EQ(h.degreeAlter, c.alter);
    EXPECT_EQ(h.parentheses, c.parentheses);
    EXPECT_EQ(h.plusMinus, c.plusMinus);
    // Only suspensions clear this flag, and the table contains none.
    EXPECT_TRUE(h.degreePrinted);
  }
}

TEST(CGuitarChunkDataTest, SuspendedChordsFollowTheNameForm) {
  // Without an owner the long form applies. The major third of 4 semitones rises to 5, hence an
  // alteration of 1, and the bare "sus" is kept as written in the kind text.
  MusicXmlHarmony h = Chord(1, "maj", "7", "sus").ToMusicXmlHarmony(nullptr);
  EXPECT_EQ(h.degreeType, "alter");
  EXPECT_EQ(h.degreeValue, 3);
  EXPECT_EQ(h.degreeAlter, 1);
  EXPECT_FALSE(h.degreePrinted);
  EXPECT_EQ(h.kindText, "maj7sus");

  // The third goes down from 4 semitones to 2.
  h = Chord(1, "", "", "sus2").ToMusicXmlHarmony(nullptr);
  EXPECT_EQ(h.degreeAlter, -2);
  EXPECT_EQ(h.kindText, "sus2");

  // Property 8196 set to false selects the short spelling, so "min" becomes "m" in the kind text.
  IPropertiesOwner shortNames;
  shortNames.InitializeProperties(false);
  shortNames.CreateItem_bool(8196, false, false);
  h = Chord(1, "min", "", "sus4").ToMusicXmlHarmony(&shortNames);
  EXPECT_EQ(h.degreeAlter, 2);  // 5 semitones less the minor third's 3
  EXPECT_EQ(h.kindText, "msus4");
  // The pattern accepts "sus7", but only 2, 4 or no digit makes a suspension.
  EXPECT_EQ(Chord(1, "", "", "sus7").ToMusicXmlHarmony(nullptr).degreeType, "");
}

// The requested form decides the spelling whichever variant comes in. Kinds without a short form
// pass unchanged, and null becomes an empty text.
TEST(CGuitarChunkDataTest, NormalisedKinds) {
  EXPECT_STREQ(NormalizeChordKind("ma", true), "maj");
  EXPECT_STREQ(NormalizeChordKind("maj", false), "M");
  EXPECT_STREQ(NormalizeChordKind("mi", true), "min");
  EXPECT_STREQ(NormalizeChordKind("min", false), "m");
  EXPECT_STREQ(NormalizeChordKind("dim", false), "dim");
  EXPECT_STREQ(NormalizeChordKind(nullptr, true), "");
}

TEST(CGuitarChunkDataTest, RecordRoundTripsAndKeepsTextsTerminated) {
  CGuitarChunkData chord = Chord(4 | 0x40, "min", "13", "(add9)", 1);
  // The high nibble 6 is the string count, so exactly the six cells filled below are saved.
  chord.m_gridSize = 0x65;
  chord.m_gridPosition = 3;
  for (int i = 0; i < 6; ++i) chord.m_strings[i] = static_cast<unsigned short>(0x1234 + i);
  CQVFSaver saver("");
  chord.SaveContents(saver);
  // Root, bass, three strings of 3 + 4, 3 + 6, 3 + 10 bytes, grid, six cells.
  EXPECT_EQ(saver.GetLength(), 2 + 7 + 9 + 13 + 2 + 12);
  CQVFLoader loader(&saver, nullptr);
  CGuitarChunkData back;
  back.Load(loader);
  // Load must consume exactly what SaveContents wrote; a field missing on either side would show
  // here.
  EXPECT_TRUE(loader.IsAtEnd());
  // Comparing all 56 bytes works because both records start zeroed, so the ten unused cells and
  // the bytes behind the texts agree.
  EXPECT_EQ(std::memcmp(&back, &chord, sizeof chord), 0);

  // No diagram: no cells.
  CGuitarChunkData bare = Chord(1, "", "", "");
  CQVFSaver bareSaver("");
  bare.SaveContents(bareSaver);
  EXPECT_EQ(bareSaver.GetLength(), 2 + 7 + 9 + 13 + 2);

  // Stored texts that fill their whole field are cut to keep a terminator.
  CQVFSaver full("");
  // This body is written by hand because SaveContents could not produce texts longer than the
  // record's fields.
  const char root = 1, zero = 0;
  full.AddNumber(&root, 1);
  full.AddNumber(&zero, 1);
  full.AddString("ABCD", 4, CEncodingConversion::UTF8);
  full.AddString("123456789", 9, CEncodingConversion::UTF8);
  full.AddString("abcdefghijkl", 12, CEncodingConversion::UTF8);
  // Grid size and position; a zero grid size means that no cells follow.
  full.AddNumber(&zero, 1);
  full.AddNumber(&zero, 1);
  CQVFLoader fullLoader(&full, nullptr);
  CGuitarChunkData cut;
  cut.Load(fullLoader);
  // Overlong texts are consumed completely even though they are cut, otherwise the fields after
  // them would be read from the wrong place.
  EXPECT_TRUE(fullLoader.IsAtEnd());
  // Fields of 4, 6 and 10 bytes keep 3, 5 and 9 characters plus the terminator.
  EXPECT_STREQ(cut.m_kind, "ABC");
  EXPECT_STREQ(cut.m_extension, "12345");
  EXPECT_STREQ(cut.m_alteration, "abcdefghi");
}
