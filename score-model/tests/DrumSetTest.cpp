// The drum set: defaults, look-ups, the layout of drum tracks and the
// staff record's block.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/structure/CDrumSet.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {
const int kCode = CDrumSet::kFirstCode;
}

TEST(CDrumSetTest, DefaultsAndLookUps) {
  CDrumSet set;
  EXPECT_EQ(set.GetMidiPitch(5, kCode + 12), 49);
  EXPECT_EQ(set.GetMidiPitch(5, kCode + 25), 0);
  EXPECT_EQ(set.GetMidiPitch(5, kCode - 1), 0);
  EXPECT_EQ(set.GetMidiPitch(5, kCode), 36);
  EXPECT_EQ(set.GetMidiPitch(4, kCode + 2), 60);
  EXPECT_EQ(set.GetMidiPitch(3, kCode + 4), 35);
  EXPECT_EQ(set.GetMidiPitch(2, kCode + 18), 56);
  EXPECT_EQ(set.GetMidiPitch(1, kCode + 17), 0);
  EXPECT_EQ(set.GetStaffPitchForMidiPitch(1, 36), -1);
  EXPECT_EQ(set.GetStaffPitchForMidiPitch(5, 36), kCode);
  // Six and ten lines use the one-line and five-line rows again.
  EXPECT_EQ(set.GetMidiPitch(6, kCode + 8), 46);
  EXPECT_EQ(set.GetMidiPitch(6, kCode + 7), 0);
  EXPECT_EQ(set.GetMidiPitch(10, kCode), 36);
}

TEST(CDrumSetTest, LineCountBelowOneNamesNoRow) {
  CDrumSet set;
  const CDrumSet before = set;
  for (int lines : {0, -1, -5}) {
    EXPECT_EQ(set.GetMidiPitch(lines, kCode + 12), 0);
    EXPECT_EQ(set.GetStaffPitchForMidiPitch(lines, 49), -1);
    set.SetMidiPitchForStaffPitch(lines, kCode + 12, 70);
    set.SetWithSwap(lines, 12, 70);
  }
  set.SetWithSwap(6, 12, 70);
  set.SetMidiPitchForStaffPitch(5, kCode + 25, 70);
  EXPECT_EQ(set, before);
}

TEST(CDrumSetTest, SetWithSwapMovesTheDisplacedInstrument) {
  CDrumSet set;
  set.SetWithSwap(5, 12, 46);  // 46 stood at 8
  EXPECT_EQ(set.m_map[4][12], 46);
  EXPECT_EQ(set.m_map[4][8], 49);
  set.SetMidiPitchForStaffPitch(2, kCode + 0, 99);
  EXPECT_EQ(set.m_map[1][0], 99);
  set.ResetToDefault();
  EXPECT_EQ(set, CDrumSet());
}

TEST(CDrumSetTest, SetupForPitchesOfSmallTracks) {
  struct Case {
    std::vector<int> pitches;
    int lines;
    std::vector<int> indexes;
  };
  const Case cases[] = {
      {{38}, 1, {12}},
      {{38, 42}, 2, {10, 14}},
      {{35, 38, 42}, 3, {10, 12, 14}},
      {{35, 38, 42, 49}, 3, {10, 11, 12, 14}},
      {{35, 38, 42, 49, 51}, 3, {10, 11, 12, 13, 14}},
      {{35, 36, 38, 42, 49, 51}, 2, {9, 10, 11, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    CDrumSet set;
    char used[256] = {};
    for (int p : c.pitches) used[p] = 1;
    EXPECT_EQ(set.SetupForPitches(used), c.lines);
    for (size_t k = 0; k < c.pitches.size(); ++k)
      EXPECT_EQ(set.m_map[c.lines - 1][c.indexes[k]], c.pitches[k]) << c.pitches.size();
  }
  // A pitch that the row lacks overwrites what stood there; one it holds
  // changes places with it.
  CDrumSet set;
  char used[256] = {};
  used[38] = 1;
  set.SetupForPitches(used);
  EXPECT_EQ(set.GetStaffPitchForMidiPitch(1, 49), -1);
  CDrumSet other;
  char used46[256] = {};
  used46[46] = 1;
  other.SetupForPitches(used46);
  EXPECT_EQ(other.m_map[0][12], 46);
  EXPECT_EQ(other.m_map[0][8], 49);
}

TEST(CDrumSetTest, SetupForPitchesOfLargeTracks) {
  // Ten pitches the five-line row holds already: nothing changes.
  CDrumSet set;
  char used[256] = {};
  for (int p : {36, 61, 60, 63, 35, 37, 38, 42, 46, 44}) used[p] = 1;
  EXPECT_EQ(set.SetupForPitches(used), 5);
  EXPECT_EQ(set, CDrumSet());

  // New pitches take the free positions nearest the middle line, the one
  // above it before the one below.
  for (int p : {36, 61, 60, 63, 35, 37, 38}) used[p] = 0;
  used[100] = used[101] = used[102] = used[103] = used[104] = 1;
  for (int p : {42, 46, 44}) used[p] = 1;  // 8 pitches in all
  CDrumSet large;
  EXPECT_EQ(large.SetupForPitches(used), 5);
  EXPECT_EQ(large.m_map[4][12], 100);
  EXPECT_EQ(large.m_map[4][13], 101);
  EXPECT_EQ(large.m_map[4][11], 102);
  EXPECT_EQ(large.m_map[4][14], 103);
  EXPECT_EQ(large.m_map[4][10], 104);
  // An empty track also uses five lines and changes nothing.
  char none[256] = {};
  CDrumSet empty;
  EXPECT_EQ(empty.SetupForPitches(none), 5);
  EXPECT_EQ(empty, CDrumSet());
}

TEST(CDrumSetTest, RecordRoundTripsAndOldStreamsFillTheFiveLineRow) {
  CDrumSet set;
  set.m_map[0][0] = 11;
  set.m_map[4][24] = 12;
  CQVFSaver saver("");
  set.Save(saver);
  EXPECT_EQ(saver.GetLength(), 125);
  CQVFLoader loader(&saver, nullptr);
  CDrumSet back;
  back.Load(loader);
  EXPECT_EQ(back, set);

  // A version-575 stream carries one row of 25 numbers: the five-line row.
  CQVFSaver old("");
  for (int i = 0; i < 25; ++i) {
    const char value = static_cast<char>(i + 1);
    old.AddNumber(&value, 1);
  }
  CQVFLoader oldLoader(&old, nullptr);
  oldLoader.SetVersion(575);
  CDrumSet fromOld;
  fromOld.m_map[0][3] = 77;
  fromOld.Load(oldLoader);
  EXPECT_FALSE(oldLoader.HasReadPastEnd());
  EXPECT_EQ(fromOld.m_map[4][0], 1);
  EXPECT_EQ(fromOld.m_map[4][24], 25);
  EXPECT_EQ(fromOld.m_map[0][3], 77);
  EXPECT_EQ(std::memcmp(fromOld.m_map[1], CDrumSet().m_map[1], 25), 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
