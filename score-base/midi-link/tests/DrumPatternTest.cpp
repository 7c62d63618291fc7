// Drum patterns: their ".qzd" files (byte for byte, damaged files, names
// that would lead outside the folder, a save that cannot complete), the
// times of pattern notes in a bar, and the score's list of patterns over bar
// ranges with its invariant and its place in the score record.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CDrumPatternList.h"

namespace fs = std::filesystem;

namespace {

// HOME points at a fresh folder while it lives; the user's pattern folder
// is "<home>/Library/Orkenna/Style".
class PatternHome {
 public:
  PatternHome() {
    char pattern[] = "/tmp/drum-home-XXXXXX";
    m_home = mkdtemp(pattern);
    const char* old = getenv("HOME");
    m_old = old == nullptr ? "" : old;
    setenv("HOME", m_home.c_str(), 1);
    fs::create_directories(Style());
  }
  ~PatternHome() {
    setenv("HOME", m_old.c_str(), 1);
    fs::remove_all(m_home);
  }
  std::string Style() const { return m_home + "/Library/Orkenna/Style/"; }
  std::string Home() const { return m_home; }

 private:
  std::string m_home;
  std::string m_old;
};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Fixture() { return Bytes(std::string(ORKENNA_TEST_DATA) + "/Waltz.qzd"); }

// Ranges and names of the list's entries ("" for silent ones).
struct Range {
  unsigned int begin;
  unsigned int end;
  std::string name;
  bool operator==(const Range&) const = default;
};

std::vector<Range> Ranges(const CDrumPatternList& list) {
  std::vector<Range> out;
  for (const CDrumData& entry : list.GetEntries())
    out.push_back(Range{entry.GetBeginBar(), entry.GetEndBar(), entry.GetName().GetString()});
  return out;
}

const unsigned int kEnd = CDrumData::kToEnd;

}  // namespace

TEST(DrumPattern, FilesRoundTripByteForByte) {
  PatternHome home;
  Write(home.Style() + "Waltz.qzd", Fixture());
  CDrumData pattern;
  ASSERT_TRUE(pattern.Load(CString("Waltz")));
  EXPECT_EQ(pattern.GetStyle(), 23);
  EXPECT_EQ(GetDTStyleName(pattern.GetStyle()), CString("Waltz"));
  EXPECT_EQ(pattern.GetBeats(), 3);
  EXPECT_EQ(pattern.GetBars(), 2);
  ASSERT_EQ(pattern.GetEvents().size(), 3u);
  const CDrumEvent& second = *std::next(pattern.GetEvents().begin());
  EXPECT_EQ(second.m_nBeat, 1);
  EXPECT_EQ(second.m_nPosition, 500);
  EXPECT_EQ(second.m_nKey, 42);
  EXPECT_EQ(second.m_nDuration, 250);
  EXPECT_EQ(second.m_nVelocity, 80);

  pattern.SetName("Copy");
  ASSERT_TRUE(pattern.Save());
  EXPECT_EQ(Bytes(home.Style() + "Copy.qzd"), Fixture());

  // The application's folder is read when the user's has no such file.
  EXPECT_TRUE(pattern.CheckIfFileExist());
  pattern.SetName("Nowhere");
  EXPECT_FALSE(pattern.CheckIfFileExist());
  EXPECT_TRUE(pattern.Load(true));  // a missing pattern is an empty one
  EXPECT_FALSE(pattern.IsUsefull());
}

TEST(DrumPattern, DamagedFilesAreRefused) {
  PatternHome home;
  const std::string good = Fixture();
  struct Case {
    const char* what;
    std::string bytes;
    size_t eventsKept;
  };
  std::string wrongMagic = good;
  wrongMagic[3] = 'X';
  std::string newer = good;
  newer[4] = 2;
  std::string noBars = good;
  noBars[9] = 0;
  std::string noBeats = good;
  noBeats[7] = 0;
  const Case cases[] = {
      {"empty file", "", 0},
      {"wrong magic", wrongMagic, 0},
      {"newer version", newer, 0},
      {"no bars", noBars, 0},
      {"no beats per bar", noBeats, 0},
      {"header cut short", good.substr(0, 10), 0},
      {"last event cut short", good.substr(0, good.size() - 4), 2},
  };
  for (const Case& c : cases) {
    Write(home.Style() + "Bad.qzd", c.bytes);
    CDrumData pattern;
    EXPECT_FALSE(pattern.Load(CString("Bad"))) << c.what;
    EXPECT_EQ(pattern.GetEvents().size(), c.eventsKept) << c.what;
  }
}

TEST(DrumPattern, NamesThatAreNoPlainFileNamesAreMissing) {
  PatternHome home;
  // A pattern one folder up that a path-like name would reach.
  Write(home.Home() + "/Library/Orkenna/Escape.qzd", Fixture());
  for (const char* name : {"../Escape", "sub/Waltz", "..", "a..b"}) {
    CDrumData pattern;
    pattern.SetName(name);
    EXPECT_FALSE(CDrumData::IsPlainName(name)) << name;
    EXPECT_TRUE(pattern.Load(true)) << name;
    EXPECT_FALSE(pattern.IsUsefull()) << name;
    EXPECT_FALSE(pattern.CheckIfFileExist()) << name;
    EXPECT_FALSE(pattern.Save()) << name;
  }
  EXPECT_EQ(Bytes(home.Home() + "/Library/Orkenna/Escape.qzd"), Fixture());
  EXPECT_TRUE(CDrumData::IsPlainName("Rock 2.final"));
}

// A save that cannot complete leaves the file as it was: the old pattern
// when there was one, no file of that name when the pattern is new (a half
// pattern under its name would be read as a damaged file and hide an
// application pattern of the same name).
TEST(DrumPattern, ASaveThatCannotCompleteLeavesTheOldFileOrNone) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "replacing a pattern" : "a new pattern");
    PatternHome home;
    if (existing) Write(home.Style() + "Keep.qzd", Fixture());
    CDrumData pattern;
    pattern.SetName("Keep");
    for (int i = 0; i < 40; ++i) pattern.AddEvent(CDrumEvent{0, 0, 0, 36, 100, 90});
    // Files may not grow past 16 bytes (root too): the new contents cannot
    // be written.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = pattern.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    if (existing) {
      EXPECT_EQ(Bytes(home.Style() + "Keep.qzd"), Fixture());
    } else {
      EXPECT_FALSE(fs::exists(home.Style() + "Keep.qzd"));
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(home.Style())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, existing ? 1u : 0u);  // no partial file beside it
  }
}

TEST(DrumPattern, TimesOfPatternNotesInABar) {
  CDrumEvent event;
  event.m_nBeat = 1;
  event.m_nPosition = 500;
  event.m_nDuration = 1;
  EXPECT_EQ(event.GetTimeFromMeasureBegin(480, 4), 180);
  EXPECT_EQ(event.CalculateDuration(480, 4), 1);
  CDrumEvent recorded;
  recorded.CalculateTimeData(300, 60, 480, 4);
  EXPECT_EQ(recorded.m_nBeat, 2);
  EXPECT_EQ(recorded.m_nPosition, 500);
  EXPECT_EQ(recorded.m_nDuration, 500);

  // Score bar 10 of a 4-bar pattern that begins at bar 4 plays pattern bar 2.
  CDrumData pattern;
  for (unsigned short bar = 0; bar < 4; ++bar) pattern.AddEvent(CDrumEvent{bar, 0, 0, static_cast<unsigned char>(40 + bar), 1, 1});
  pattern.SetBeginBar(4);
  pattern.InitScan(10);
  const CDrumEvent* scanned = pattern.GetNext();
  ASSERT_NE(scanned, nullptr);
  EXPECT_EQ(scanned->m_nKey, 42);
  EXPECT_EQ(pattern.GetNext(), nullptr);
  EXPECT_EQ(pattern.ToString(), CString("  5 - ...\t"));
  pattern.SetEndBar(11);
  pattern.SetName("Rock");
  EXPECT_EQ(pattern.ToString(), CString("  5 - 12 \tRock"));
}

TEST(DrumPatternList, KeepsItsEntriesSortedGapFreeAndMerged) {
  PatternHome home;
  CDrumPatternList list;
  list.RemoveAll();
  EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, kEnd, ""}}));
  list.Add("A", 4);
  EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 3, ""}, {4, kEnd, "A"}}));
  list.Add("B", 8, 11);
  EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 3, ""}, {4, 7, "A"}, {8, 11, "B"}, {12, kEnd, ""}}));
  EXPECT_EQ(list.GetNumOfNonSilentTracks(), 2);
  EXPECT_EQ(list.GetAtMeasure(9)->GetName(), CString("B"));

  // Neighbours of one name merge.
  CDrumPatternList twice;
  twice.Add("A", 4, 7);
  twice.Add("A", 8, 11);
  EXPECT_EQ(Ranges(twice), (std::vector<Range>{{0, 3, ""}, {4, 11, "A"}, {12, kEnd, ""}}));

  // Removing the selected pattern leaves a gap-free list; swapping moves
  // the names over the ranges.
  list.SetSelected(2);
  EXPECT_TRUE(list.SwapSelectedWithPrev());
  EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 3, ""}, {4, 7, "B"}, {8, 11, "A"}, {12, kEnd, ""}}));
  list.SetSelected(1);
  list.RemoveSelected();
  EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 7, ""}, {8, 11, "A"}, {12, kEnd, ""}}));
  list.SetSelected(99);
  EXPECT_TRUE(list.IsSelectedLast());
  EXPECT_FALSE(list.SwapSelectedWithNext());
}

TEST(DrumPatternList, TheScoreRecordKeepsOnlyNamedEntries) {
  PatternHome home;
  CDrumPatternList list;
  list.Add("A", 4);
  list.Add("B", 8, 11);
  CQVFSaver saver(CString(""));
  list.Save(saver);
  CQVFLoader loader(&saver, nullptr);
  loader.SetVersion(600);
  CDrumPatternList back;
  back.Load(loader);
  EXPECT_EQ(Ranges(back), Ranges(list));
  EXPECT_TRUE(loader.IsAtEnd());

  // Old records name one pattern (a string without its encoding byte).
  CQVFSaver old(CString(""));
  old.AddValue(1, 2);
  old.AddValue('A', 1);
  CQVFLoader oldLoader(&old, nullptr);
  oldLoader.SetVersion(295);
  back.Load(oldLoader);
  EXPECT_EQ(Ranges(back), (std::vector<Range>{{0, 0, ""}, {1, kEnd, "A"}}));

  // A copy is a list of its own.
  CDrumPatternList copy = list;
  copy.RemoveAll();
  EXPECT_EQ(list.GetNumOfNonSilentTracks(), 2);
}
