// CBeamChunk ('bea~'): the piece of a beam in one measure. It holds the
// beam's stems and rests of its measure, puts their ends on the beam line,
// works out how many beams join each pair of neighbouring stems and which
// way the partial beams point, draws the beam lines of its measure, answers
// hit tests and offers the two end handles that change the beam's slope.
// Never stored.
#pragma once

#include <list>
#include <span>
#include <vector>

#include "score-model/elements/CLongChunk.h"

class CBeamChunkData;
class CDurationChunk;

// The drawing data of one stem of a piece (or of the neighbouring stem
// before or after it): its x in the measure, the beams on its left and
// right side, its number of beams and whether its partial beams point left.
struct CBeamStemData {
  int x = 0;
  int left = 0;
  int right = 0;
  int count = 0;
  bool leftPointing = false;
};

// A piece's drawing data: an entry for each of its stems and one for the
// neighbouring stem at each end. Up to four entries (a piece of two stems,
// as nearly every beam within a measure is) stand in the piece itself, so
// that shaping such a beam allocates nothing for them; more are on the heap.
// Which of the two holds them follows from the count alone.
class CBeamDrawingData {
 public:
  // `count` entries, each as a fresh entry is (zero).
  void AssignFresh(size_t count);
  size_t size() const { return m_nSize; }
  CBeamStemData& operator[](size_t i) { return Entries()[i]; }
  const CBeamStemData& operator[](size_t i) const { return Entries()[i]; }
  std::span<const CBeamStemData> View() const { return {Entries(), m_nSize}; }

 private:
  static constexpr size_t kInline = 4;
  CBeamStemData* Entries() { return m_nSize <= kInline ? m_Inline : m_Heap.data(); }
  const CBeamStemData* Entries() const { return m_nSize <= kInline ? m_Inline : m_Heap.data(); }

  CBeamStemData m_Inline[kInline];
  std::vector<CBeamStemData> m_Heap;  // the entries when there are more than kInline
  size_t m_nSize = 0;
};

// A piece's stems, in order. Up to two (nearly every beam within a measure
// has two) stand in the piece itself, so that making such a piece allocates
// nothing for them; from the third on, all of them are on the heap. Which
// of the two holds them follows from the count alone.
class CBeamPieceStems {
 public:
  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  CDurationChunk* const* begin() const { return Stems(); }
  CDurationChunk* const* end() const { return Stems() + m_nSize; }
  CDurationChunk* front() const { return Stems()[0]; }
  CDurationChunk* back() const { return Stems()[m_nSize - 1]; }
  std::span<CDurationChunk* const> View() const { return {Stems(), m_nSize}; }
  // Room on the heap for count stems when they will not fit in the piece.
  void reserve(size_t count);
  void push_back(CDurationChunk* stem);
  // Removes the stem at `at` (one of this list's positions).
  void erase(CDurationChunk* const* at);
  void clear();

 private:
  static constexpr size_t kInline = 2;
  CDurationChunk* const* Stems() const { return m_nSize <= kInline ? m_Inline : m_Heap.data(); }

  CDurationChunk* m_Inline[kInline] = {};
  std::vector<CDurationChunk*> m_Heap;  // the stems when there are more than kInline
  size_t m_nSize = 0;
};

// Edit points of the beam's ends.
const int BEAM_POINT_LEFT = 0;
const int BEAM_POINT_RIGHT = 1;

// Final, as nothing derives from it: its calls on itself are direct.
class CBeamChunk final : public CLongChunk {
 public:
  CBeamChunk(unsigned int id, CBeamChunkData* beam);
  // Unassociates its stems and leaves its beam's piece list.
  ~CBeamChunk() override;

  unsigned int GetImportantID() const override;
  // Point 0 sets the left height to y, point 1 the right; x is ignored.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // Point 0 on the first piece, point 1 on the last; none for tablature.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  // One rectangle over the piece's stretch, from 0x800c00 to 0x800e00.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int y, std::list<int>& rects,
                                unsigned long flags) override;
  CLongChunkData* GetLongChunkData() const override;
  CLongChunkData* GetData() const override;
  bool IsFirst() const override;
  bool IsLast() const override;
  int GetBasePitchEx() const override { return 0; }

  CBeamChunkData* GetBeam() const { return m_pBeam; }
  bool IsTabulatureBeam() const;
  std::span<CDurationChunk* const> GetStems() const { return m_Stems.View(); }
  CDurationChunk* GetFirstStem() const;
  CDurationChunk* GetLastStem() const;
  // Room for count stems: two stand in the piece itself; for more, the list
  // allocates once here rather than as each is associated.
  void ReserveStems(size_t count) { m_Stems.reserve(count); }
  // The stem points back to this piece (its beam-piece link).
  void AssociateStem(CDurationChunk* stem);
  // The same for a stem the piece does not hold yet (its beam handing out
  // its stems, each once, to pieces it has just emptied): no search.
  void AssociateNewStem(CDurationChunk* stem);
  void UnassociateStem(CDurationChunk* stem);
  void UnassociateAllStems();
  // The x of a beam's first and last stem as its shaping has just read them
  // for the beam's length (a stem null when none). The first one's holds for
  // the piece that begins the beam, as no stem has moved before it; the last
  // one's until a stem places its heads again, which may move the stems of
  // its event: the piece that sees a stem do so forgets it.
  struct KnownXs {
    const CDurationChunk* first = nullptr;
    int firstX = 0;
    const CDurationChunk* last = nullptr;
    int lastX = 0;
  };
  // Puts the ends of its stems ('stem' only) on the beam line, taking the x
  // that `known` holds (null when none) instead of reading it again.
  // True when every stem is a 'stem' and none placed its heads again: the x
  // of each, read as its end was put, then stands in the drawing data for
  // CalculateDrawingData to keep.
  bool CorrectStemsHeights(KnownXs* known = nullptr);
  // Fills the drawing data from the stems and their neighbours before and
  // after the piece (null when none). With `xsKept` (CorrectStemsHeights
  // answered true just before, the data is as it left it, and no stem of
  // the beam has moved since) the stems' x it left are kept instead of
  // being read again, and the rest it left zero is not cleared again.
  void CalculateDrawingData(CDurationChunk* prev, CDurationChunk* next, bool xsKept = false);
  std::span<const CBeamStemData> GetDrawingData() const { return m_DrawingData.View(); }

  // The beam is being destroyed: the piece forgets it.
  void ForgetBeam() { m_pBeam = nullptr; }
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

 private:
  CBeamChunkData* m_pBeam;              // not owned
  CBeamPieceStems m_Stems;               // not owned
  CBeamDrawingData m_DrawingData;
};
