/*
 * Keeps five rows of 25 keys in one byte array, filled from the default table on construction and
 * then edited in place. Look-ups and single stores turn a position code into an index by
 * subtracting kFirstCode and reach the row through RowFor. SetupForPitches rearranges one row for
 * a whole track, and its answer names the row that was used.
 */
#include "score-model/structure/CDrumSet.h"

#include <cstring>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

// The General MIDI defaults: for each line count, the keys from index 0 on.
// Zeros are empty positions.
const unsigned char kDefaultRows[CDrumSet::kRows][CDrumSet::kPositions] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 46, 44, 45, 69, 49, 51, 53, 74, 54, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 0, 0, 0, 0},
    {0, 0, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 0, 0},
    {36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81},
};

// The last stream version whose staves carry only the five-line row.
const unsigned short kLastVersionWithOneRow = 575;

// Where the pitches of a small drum track go, by their number (1 to 6): the
// rows' indexes in ascending pitch order, and the line count answered.
struct SmallLayout {
  int lines;
  int indexes[6];
};
// Entry n - 1 serves n pitches, and only its first n indexes are read.
const SmallLayout kSmallLayouts[6] = {
    {1, {12}},
    {2, {10, 14}},
    {3, {10, 12, 14}},
    {3, {10, 11, 12, 14}},
    {3, {10, 11, 12, 13, 14}},
    {2, {9, 10, 11, 13, 14, 15}},
};

}  // namespace

CDrumSet::CDrumSet() {
  std::memset(m_map, 0, sizeof m_map);
  ResetToDefault();
}

void CDrumSet::MakeDefault(int lines, unsigned char* row) {
  std::memset(row, 0, kPositions);
  if (lines >= 1 && lines <= kRows) std::memcpy(row, kDefaultRows[lines - 1], kPositions);
}

void CDrumSet::ResetToDefault() {
  for (int r = 0; r < kRows; ++r) MakeDefault(r + 1, m_map[r]);
}

unsigned char* CDrumSet::RowFor(int lines) { return lines < 1 ? nullptr : m_map[(lines - 1) % kRows]; }

const unsigned char* CDrumSet::RowFor(int lines) const {
  return lines < 1 ? nullptr : m_map[(lines - 1) % kRows];
}

int CDrumSet::GetMidiPitch(int lines, int code) const {
  const unsigned char* row = RowFor(lines);
  // Widened before subtracting so that a very low code cannot overflow int. Code 557060 gives
  // index 12, which holds 49 in the default five-line row.
  const long long index = static_cast<long long>(code) - kFirstCode;
  if (row == nullptr || index < 0 || index >= kPositions) return 0;
  return row[index];
}

int CDrumSet::GetStaffPitchForMidiPitch(int lines, int midiPitch) const {
  const unsigned char* row = RowFor(lines);
  if (row == nullptr) return -1;
  // The lowest index wins when a key stands twice. A midiPitch of 0 matches the first empty
  // position.
  for (int i = 0; i < kPositions; ++i)
    if (row[i] == midiPitch) return kFirstCode + i;
  return -1;
}

void CDrumSet::SetMidiPitchForStaffPitch(int lines, int code, unsigned char midiPitch) {
  unsigned char* row = RowFor(lines);
  const long long index = static_cast<long long>(code) - kFirstCode;
  if (row == nullptr || index < 0 || index >= kPositions) return;
  row[index] = midiPitch;
}

// Moves the displaced entry to the key's old place, so no second copy arises. A key new to the row
// overwrites what stood at index.
void CDrumSet::PlaceWithSwap(unsigned char* row, int index, unsigned char midiPitch) {
  for (int j = 0; j < kPositions; ++j) {
    if (row[j] == midiPitch) {
      row[j] = row[index];
      break;
    }
  }
  row[index] = midiPitch;
}

void CDrumSet::SetWithSwap(int lines, int index, unsigned char midiPitch) {
  // No wrap here: 6 lines change nothing, whereas RowFor would lead to the one-line row.
  if (lines < 1 || lines > kRows || index < 0 || index >= kPositions) return;
  PlaceWithSwap(m_map[lines - 1], index, midiPitch);
}

int CDrumSet::SetupForPitches(const char* used) {
  std::vector<int> pitches;
  for (int p = 0; p < 256; ++p)
    if (used[p] != 0) pitches.push_back(p);
  const size_t n = pitches.size();

  if (n >= 1 && n <= 6) {
    const SmallLayout& layout = kSmallLayouts[n - 1];
    unsigned char* row = m_map[layout.lines - 1];
    // The pitches are distinct, so a later swap leaves earlier placements alone. With 46 as the
    // only pitch, the default one-line row gets 46 at index 12 and the displaced 49 at index 8.
    for (size_t k = 0; k < n; ++k) PlaceWithSwap(row, layout.indexes[k], static_cast<unsigned char>(pitches[k]));
    return layout.lines;
  }

  // Many (or no) instruments: the five-line row, each missing pitch at the
  // free position nearest the middle, alternating above and below.
  unsigned char* row = m_map[kRows - 1];
  for (int p : pitches) {
    bool held = false;
    for (int i = 0; i < kPositions; ++i) held = held || row[i] == p;
    if (held) continue;
    for (int k = kMiddleIndex; k >= 1; --k) {
      const int candidates[2] = {kPositions - 1 - k, k};
      bool placed = false;
      for (int index : candidates) {
        // Free means that the track does not use the key standing here, so unused defaults are
        // overwritten and used ones stay. Indexes are tried as 12, 13, 11, 14, 10 and so on to 23
        // and 1; a pitch that finds none free gets no position.
        if (used[row[index]] == 0) {
          row[index] = static_cast<unsigned char>(p);
          placed = true;
          break;
        }
      }
      if (placed) break;
    }
  }
  return kRows;
}

bool CDrumSet::operator==(const CDrumSet& other) const {
  return std::memcmp(m_map, other.m_map, sizeof m_map) == 0;
}

void CDrumSet::Save(CQVFSaver& saver) const {
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kPositions; ++i) saver.AddNumber(reinterpret_cast<const char*>(&m_map[r][i]), 1);
}

void CDrumSet::Load(CQVFLoader& loader) {
  // With an older stream the rows for 1 to 4 lines keep what the object held before.
  const int firstRow = loader.GetVersion() > kLastVersionWithOneRow ? 0 : kRows - 1;
  for (int r = firstRow; r < kRows; ++r)
    for (int i = 0; i < kPositions; ++i) loader.GetNumber(reinterpret_cast<char*>(&m_map[r][i]), 1);
}
