// CSpannerIndex: the spanners of one staff by the bars they reach, so that
// the spanners an edit can reach are found without a walk over every spanner
// of the staff (a staff of a long score holds thousands).
//
// A spanner's reach runs from the lower to the higher index of the bars of
// its first and last piece; a spanner without pieces, or whose first or last
// piece stands in no measure or in a measure of no bar, has no reach and is
// found by every look-up (its pieces are rebuilt then). That reach is a
// function of the spanner's piece list, its pieces' measures, their measures'
// bars and the bars' indices, and each of these tells as it changes:
//   - a spanner whose piece list changed, or one of whose pieces entered or
//     left a measure, is marked (CLongChunkData::NoteReachChanged) and its
//     reach is taken again at the next look-up;
//   - a bar whose index changed, or a measure whose bar changed, moves the
//     bar generation on (NoteBarsChanged): every index then takes every reach
//     again at its next look-up.
// The staff adds and forgets its spanners as they enter and leave its list;
// the index is built at the first look-up and dropped when the staff moves a
// spanner to another place of its list.
#pragma once

#include <cstdint>
#include <vector>

class CLongChunkData;
class CStaff;

class CSpannerIndex {
 public:
  // Built from the staff's spanner list as it stands.
  explicit CSpannerIndex(const CStaff* staff);
  // Every listed spanner forgets the index.
  ~CSpannerIndex();
  CSpannerIndex(const CSpannerIndex&) = delete;
  CSpannerIndex& operator=(const CSpannerIndex&) = delete;

  // A spanner appended to the staff's list.
  void Add(CLongChunkData* data);
  // A spanner leaving the staff's list (or destroyed).
  void Forget(CLongChunkData* data);
  // The spanner's reach is to be taken again.
  void MarkChanged(CLongChunkData* data);

  // The listed spanners that reach a bar from firstBar to lastBar, or have
  // no reach, in the staff's list order.
  std::vector<CLongChunkData*> FindWithin(int firstBar, int lastBar);
  // Whether any listed spanner has no reach.
  bool AnyWithoutReach();

  // A bar's index or a measure's bar changed: every index takes every reach
  // again at its next look-up.
  static void NoteBarsChanged();

 private:
  // What the index keeps of a listed spanner, in its table at the spanner's
  // entry number: its place in the staff's list order, the reach it was
  // placed by (first and last bar), its slot in its bucket, in the wide list
  // or in the changed list, and whether it is in the changed list.
  struct Listed {
    CLongChunkData* data;
    std::uint64_t order;
    int first;
    int last;
    int slot;
    bool changed;
  };
  struct Entry {
    CLongChunkData* data;
    int first;
    int last;
  };
  Listed& ListedOf(const CLongChunkData* data);
  // Takes every reach again, the list order anew.
  void Rebuild();
  // Brings the index up to date before a look-up.
  void Refresh();
  void Place(CLongChunkData* data);
  void Unplace(CLongChunkData* data);

  const CStaff* m_pStaff;
  std::uint64_t m_nBarGeneration;
  std::uint64_t m_nNextOrder = 0;
  // The listed spanners, by entry number (a forgotten spanner's entry takes
  // the last one's).
  std::vector<Listed> m_Listed;
  // Spanners of a reach of fewer than kShortReach bars starting at or after
  // bar 0, by their first bar.
  std::vector<std::vector<Entry>> m_ByFirstBar;
  // The other spanners: long reaches, reaches before bar 0 or past the
  // buckets, and no reach at all (first == kNoReach).
  std::vector<Entry> m_Wide;
  // Spanners whose reach is to be taken again (in no bucket meanwhile).
  std::vector<CLongChunkData*> m_Changed;
  int m_nWithoutReach = 0;
};
