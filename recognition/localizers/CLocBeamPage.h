// One beam group of a recognition page: the outer beam line (the CLocBeam
// part) and the stems it joins, each named by (stave, stem number), possibly
// on several staves. A group is a fixed-size record without heap memory, so
// the beam manager's array moves groups as plain memory. The iterator walks
// the sub-beams of one beam level of a group.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/localizers/CLocBeam.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/HorParlgrm.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
class CLocStaveParams;
class CLocBeamIterator;

class CLocBeamPage : public CLocBeam {
 public:
  static constexpr int kMaxStems = 32;
  static constexpr int kMaxNoteheads = 16;

  struct StemInfo {
    int stave = -1;
    int stem = -1;
    CLocStem::TVertDirection direction = CLocStem::kUp;
    int noteheads[kMaxNoteheads] = {};
    int noteheadCount = 0;
    bool flag = false;
    bool ContainsNote(int id) const;
  };

  // Orders notehead indexes of one stave by their rectangles' top y.
  struct NoteheadsYComparator {
    const std::vector<varnok::Rect>* heads;
    bool operator()(int a, int b) const { return (*heads)[size_t(a)].y < (*heads)[size_t(b)].y; }
  };

  // The orders of the notehead candidates below and above a beam: by top
  // row, then column; by bottom row, lowest first.
  static bool compareY(const varnok::Rect& a, const varnok::Rect& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
  }
  static bool compareBottomYGreater(const varnok::Rect& a, const varnok::Rect& b) { return a.bottom() > b.bottom(); }

  CLocBeamPage() : CLocBeamPage(nullptr) {}
  explicit CLocBeamPage(const CLocPage* page);
  // Copies the beam line only.
  CLocBeamPage& operator=(const CLocBeam& beam);
  CLocBeamPage(const CLocBeamPage&) = default;
  CLocBeamPage& operator=(const CLocBeamPage&) = default;

  void Clear();

  int GetStemCount() const { return m_stemCount; }
  int GetFirstBeamStemCount() const { return m_firstBeamStemCount; }
  void SetFirstBeamStemCount(int n) { m_firstBeamStemCount = n; }
  int GetBeamStave() const { return m_beamStave; }
  void SetAllowVisiting(const int* pair) {
    m_allowVisiting[0] = pair[0];
    m_allowVisiting[1] = pair[1];
  }

  // Appends an entry; its index, or -1 when the table is full or the
  // stave check refuses the stave.
  int AddStem(int stave, int stem, CLocStem::TVertDirection direction);
  bool ContainsStem(int stave, int stem) const;
  int IsStem(int stave, int stem, CLocStem::TVertDirection direction) const;
  // Entry i of 0..count - 1; CLocExc_BadNumStem(i) otherwise.
  const StemInfo& GetStemInfo(int i) const;
  void GetStemInfo(int i, int& stave, int& stem, CLocStem::TVertDirection& direction) const;
  void SetStemInfo(int i, int stave, int stem, CLocStem::TVertDirection direction);
  void RemoveStem(int i);
  void UpdateStemIds(int stave, int from, int delta);
  void AddStemsFromBeam(const CLocBeamPage& other);

  // The stave holding most entries (ties: the first met) and the dominant
  // direction (ties: down); CLocExc_NoStemsInBeam without entries.
  void GetBeamInfo(int& stave, CLocStem::TVertDirection& direction) const;
  const CLocStem& GetLocStem(int i) const;
  // The stave the group belongs to, -1 when undecided.
  int DecideWhichStaveBelongsTo() const;
  // Whether the stick can be one of the group's stems, and its direction.
  bool CanBeStem(const CRect& r, int tolerance, CLocStem::TVertDirection& direction,
                 CLocStaveParams& params) const;
  // Stave ascending, then stem number descending (left to right).
  void SortStems();

  void RemoveNotehead(int entry, int j);
  bool HasNoteheads(int entry) const;
  bool ContainsNote(int id) const;
  int FindStemWithNote(int id, int stave) const;
  bool HasNoteheadFromStave(int stave) const;
  void SortNoteheads();
  bool AreNoteheadsSorted() const;
  // Whether sticks under (or over) the beam reach noteheads of the stave
  // beyond it; the rows covered and the heads' indexes on success.
  bool CanBeStemBasedOnNoteheads(const CLocStave& stave, varnok::Rect* sticks, int& count,
                                 CLocStem::TVertDirection& direction, std::pair<int, int>& yRange,
                                 std::vector<int>& noteIds) const;

  CLocBeamIterator Begin(int level) const;
  CLocBeamIterator End(const CLocBeamIterator& it) const;

 private:
  bool StaveAllowed(int stave) const;

  int m_stemCount;
  int m_firstBeamStemCount;
  int m_beamStave;
  StemInfo m_stems[kMaxStems];
  int m_allowVisiting[2];
};

class CLocBeamIterator {
 public:
  using Cache = std::shared_ptr<std::vector<const CLocStem*>>;

  CLocBeamIterator(const CLocBeamPage* beam, int level, Cache cache, int first, int end)
      : m_beam(beam), m_level(level), m_first(first), m_end(end), m_cache(std::move(cache)) {}

  CLocBeamIterator& operator++();
  varnok::HorParlgrm operator*() const;
  bool operator==(const CLocBeamIterator& o) const {
    return m_beam == o.m_beam && m_level == o.m_level && m_first == o.m_first && m_end == o.m_end;
  }
  bool operator!=(const CLocBeamIterator& o) const { return !(*this == o); }
  // The centre of the stem's rectangle lies above the beam line.
  bool IsUpperStem(const CLocStem& stem) const;

  int First() const { return m_first; }
  int EndPosition() const { return m_end; }
  const Cache& GetCache() const { return m_cache; }
  // Positions of the sub-beam that starts at or after from.
  void GetNextBeam(int from);

 private:
  friend class CLocBeamPage;
  const CLocBeamPage* m_beam;
  int m_level;
  int m_first;
  int m_end;
  Cache m_cache;
};
