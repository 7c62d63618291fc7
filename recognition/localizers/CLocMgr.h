// The symbol managers of the page model: one per kind of symbol found on a
// page. A manager keeps one record (stave and rectangle, and what the kind
// adds) per symbol, merges or drops records as they arrive, and orders them
// by stave, then right to left.
#pragma once

#include <list>
#include <vector>

#include "framework/foundation/CArray.h"
#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"
#include "varnok/Rect.h"
#include "varnok/SymbolType.h"

class CLocPage;
class CLocScoreCreator;
class CRLE;
class CLocRemover;

// The rectangle in the recognition library's form (x, y, width, height).
inline varnok::Rect ToVarnokRect(const CRect& r) {
  return varnok::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

class CLocMgr {
 public:
  struct TLocMgrData {
    TLocMgrData(int s, const CRect& r) : stave(s), rect(r) {}
    virtual ~TLocMgrData() = default;
    int stave;
    CRect rect;
  };

  explicit CLocMgr(CLocPage& page) : m_page(page) {}
  CLocMgr(const CLocMgr&) = delete;
  CLocMgr& operator=(const CLocMgr&) = delete;

  // Negative when record a goes before record b: a lower stave, or the same
  // stave and a left edge further right.
  virtual int SortCompareSymbols(int a, int b);
  virtual void SortSwapSymbols(int a, int b);
  virtual int SortNumberSymbols();
  // Frees every record.
  virtual void Clear();
  // The manager's clean-up rule; here: sort.
  virtual void Manage();
  // The largest overlap area of the rectangle with a record's rectangle.
  virtual int MaxIntersectionArea(const varnok::Rect& r) const;
  // Puts record i into the page score; the creator's stave is the record's.
  // Nothing here.
  virtual void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx);
  // Sorts the records and puts each into the page score, making its stave
  // current whenever the stave changes.
  virtual void InsertToEMF(CLocScoreCreator& creator, int ctx);
  // Erases every record's rectangle from the page image.
  virtual void RemoveFromImage(CLocRemover& remover) const;

  int GetSize() const { return m_records.GetSize(); }
  // Record i; CLocExc_BadNum(i) outside 0..count - 1.
  TLocMgrData* GetSymbol(int i);
  const TLocMgrData* GetSymbol(int i) const;
  void RemoveSymbol(int i);
  // Staves ascending; within a stave, left edges descending.
  void Sort();
  // A stave entered the page at position: records of that stave and the
  // ones after it move down by one.
  void ShiftStaves(int position);

 protected:
  ~CLocMgr();
  void Append(TLocMgrData* record) { m_records.Add(record); }

  CArray<TLocMgrData*, TLocMgrData*> m_records;
  CLocPage& m_page;
};

// Clefs: the clef code (low four bits the kind, 128 for a clef inside a measure).
class CLocMgrClef : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, int c) : TLocMgrData(s, r), code(c) {}
    int code;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect, int code) { Append(new TData(stave, rect, code)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // A treble clef standing at a stave's start reaches past its box above
  // and below: its box is first grown by a sixth of its height each way.
  void RemoveFromImage(CLocRemover& remover) const override;
  // The clef of its code at its place: at the measure's start, or as a
  // change inside the measure when the code carries 128.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Rests: the duration (low four bits 2 whole, 3 half, 4 quarter, 5 eighth),
// the recognised symbol and the fermata found over or under it.
class CLocMgrRest : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, int d, varnok::SymbolType t)
        : TLocMgrData(s, r), duration(d), type(t), fermata(0, 0, 0, 0) {}
    int duration;
    varnok::SymbolType type;
    CRect fermata;
  };
  using CLocMgr::CLocMgr;
  // Merges the rest into a record of the same symbol nearby, or drops it on a
  // record of the same duration it overlaps; else appends it.
  void Add(int stave, const CRect& rect, int duration, varnok::SymbolType type);
  // A rest's fermata, grown by half its size on each side, holds both
  // corners of r; r becomes nothing else.
  bool IsFermata(CRect& r) const;
  TData* Get(int i) { return static_cast<TData*>(GetSymbol(i)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // The rest with its augmentation dots (at most 3) and the fermata over
  // (fermata -1) or under it (1); the fermata found becomes the record's.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
  // A fermata over the rest (answer 4) or under it (8) at the stave's lines,
  // stored in the record; 0 for none.
  int LookForFermata(int i);
  // The dots right of the rest: searched and confirmed by the dot network
  // one after another, else one dot found beside the rest without it.
  int CountDots(int i) const;
};

// Jump marks: 'S' segno, 'C' coda.
class CLocMgrJumps : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, char k) : TLocMgrData(s, r), kind(k) {}
    char kind;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect, char kind) { Append(new TData(stave, rect, kind)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // The score's repeat type of the record's kind: 6 segno, 8 coda, 0 none.
  static int RepeatTypeOf(char kind) { return kind == 'S' ? 6 : kind == 'C' ? 8 : 0; }
  // A segno or a coda; any other kind puts nothing.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Multi-measure rests: the number of measures.
class CLocMgrMultiMeasureRests : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, int n) : TLocMgrData(s, r), measures(n) {}
    int measures;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect, int measures) { Append(new TData(stave, rect, measures)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // The rest's count on the bar of the current stave's system at its place.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Measure repeats: the flag the score creator takes with them. Kept in the
// order found.
class CLocMgrMeasureRepeat : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, bool f) : TLocMgrData(s, r), flag(f) {}
    bool flag;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect, bool flag) { Append(new TData(stave, rect, flag)); }
  void Manage() override {}
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

class CLocMgrTrill : public CLocMgr {
 public:
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect) { Append(new TLocMgrData(stave, rect)); }
  // A trill's rectangle overlaps r.
  bool IsCollision(const CRect& r) const;
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Fingerings: the finger number 0-9.
class CLocMgrFingering : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, int n) : TLocMgrData(s, r), finger(n) {}
    int finger;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect, int finger) { Append(new TData(stave, rect, finger)); }
  // Keeps the page's fingerings only when at least three of the numbers 1 to
  // 5 occur three times or more: fewer are taken for stray digits.
  void Manage() override;
  int ComputeAverageHeightForStave(int stave) const;
  // r covers more than 599 thousandths of some record's area.
  bool IsOverlapping(const CRect& r) const;
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // The number as a text twice the stave's average fingering height.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Long pedal lines: the pedal-step positions along the line.
class CLocMgrLongPedal : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, const std::list<int>& p) : TLocMgrData(s, r), steps(p) {}
    std::list<int> steps;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect, const std::list<int>& steps) { Append(new TData(stave, rect, steps)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Chord symbols read from the page's text, with their chord description.
class CLocMgrGuitarChord : public CLocMgr {
 public:
  struct TData : TLocMgrData {
    TData(int s, const CRect& r, const CGuitarChunkData& c) : TLocMgrData(s, r), chord(c) {}
    CGuitarChunkData chord;
  };
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect, const CGuitarChunkData& chord) { Append(new TData(stave, rect, chord)); }
  const TData* Get(int i) const { return static_cast<const TData*>(GetSymbol(i)); }
  // A chord diagram of the page becomes a chord symbol over its frame,
  // named from the chord library.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
};

// Guitar chord frames, widened by 3 pixels right and down. Kept in the order
// found.
class CLocMgrGuitar : public CLocMgr {
 public:
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect) {
    Append(new TLocMgrData(stave, CRect(rect.left, rect.top, rect.right + 3, rect.bottom + 3)));
  }
  void Manage() override {}
};

// The barlines of the page: the records the page-structure pass hands in
// (stave, rectangle with x from the stave's left edge, skip, barline type),
// and barlines gathered from the sticks that the stem clean-up threw out.
class CLocMgrBarline : public CLocMgr {
 public:
  struct TLocMgrBarlineData : TLocMgrData {
    TLocMgrBarlineData(int s, const CRect& r, bool k, int t) : TLocMgrData(s, r), skip(k), type(t) {}
    bool skip;  // not inserted into the score
    int type;
  };
  // Rows or staves, both ends inclusive.
  struct Range {
    int first, last;
    bool operator==(const Range&) const = default;
  };
  // Sticks in one column band. A stick between staves carries stave 9999,
  // which never lowers the barline's stave.
  struct Barline {
    static constexpr int kMaxSticks = 100;
    static constexpr int kBetweenStaves = 9999;
    Barline(int s, const varnok::Rect& r, int t) : type(t), stave(s) { insertStick(r, kBetweenStaves); }
    // Ignored once the barline holds 100 sticks.
    void insertStick(const varnok::Rect& r, int s);
    varnok::Rect sticks[kMaxSticks];
    int count = 0;
    int type;
    int stave;
    varnok::Rect bounds{0, 0, 0, 0};
    // By stave alone, lowest first.
    struct Comparator {
      bool operator()(const Barline& a, const Barline& b) const { return a.stave < b.stave; }
    };
  };

  using CLocMgr::CLocMgr;
  // Keeps the records by stave, then left edge; a new record goes before
  // records of its stave with the same left edge.
  void Add(int stave, CRect& rect, bool skip, int type);
  const TLocMgrBarlineData* Get(int i) const { return static_cast<const TLocMgrBarlineData*>(GetSymbol(i)); }
  void Clear() override;
  int MaxIntersectionArea(const varnok::Rect& r) const override;
  // A record not to skip becomes a barline of its system at its x, of its type.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
  // The records, then the gathered barlines: each at its bounds' centre on
  // the first stave of its system (barlines of other staves are dropped).
  void InsertToEMF(CLocScoreCreator& creator, int ctx) override;
  // Erases every record's rectangle and every stick of every barline, so
  // that the later stages do not meet the barlines' ink; sticks that joined
  // no barline stay.
  void RemoveFromImage(CLocRemover& remover) const override;

  // A stick the stem clean-up put aside.
  void AddStick(const varnok::Rect& r) { m_sticks.push_back(r); }
  const std::vector<varnok::Rect>& GetSticks() const { return m_sticks; }
  const std::vector<Barline>& GetBarlines() const { return m_barlines; }
  // Gathers the sticks into barlines by column band: sticks on staves first,
  // then sticks between staves join a barline already there or are dropped.
  void GatherSticks();
  // Gathers the sticks, keeps per system a barline only where the sticks run
  // through every stave of a system the barline crosses completely, and
  // orders the barlines by stave. The systems are the score creator's.
  void Manage() override;
  // The resolution step on the page-stave ranges of the page's systems.
  void ResolveBarlines(const std::vector<Range>& systems);
  void SetBarlineTable(BarlineRow* table) { m_table = table; }
  // Drops, per rectangle, the first barline it meets (an arpeggio line that
  // passed for a barline).
  void RemoveArpeggiosBarlines(const std::vector<QZRECT>& arpeggios);

  // The uncovered row stretches of the range that hold its first or its last
  // row; a break wholly inside the range is no gap. Returns the gap count.
  static int Difference(const Range& range, const varnok::Rect* sticks, int count, Range* gaps);
  // Whether some `least` rows running have no ink in the columns of bounds.
  static bool HasWhiteBreak(const CRLE& rle, const varnok::Rect& bounds, const Range& rows, int least);
  // A stave whose sticks leave one gap of at most half the range's rows
  // passes when a page column within 3 of the centre is more than 90 % ink
  // over the gap.
  static bool TryFindStickInGap(const CRLE& rle, int pageWidth, int centre, const Range& range, const Range* gaps,
                                int count);
  // The systems (ranges of page staves) every stave of which is among the
  // given staves: those a barline crosses completely.
  static std::vector<Range> RetrieveQvfSystemsRanges(const std::vector<Range>& systems, const int* staves, int n);
  // The rows from the first stave's top line to the last stave's bottom line
  // at the column; false when a stave has no parameters there.
  bool GetStavesRange(int x, int first, int last, Range& rows) const;

  // Tests offered beside the stages. A temporary stem on the rectangle finds
  // at least one notehead with the stave's parameters.
  bool HasSomeNotes(const varnok::Rect& r, int stave) const;
  // At its centre column the rectangle reaches from the first stave's top
  // line to the last stave's bottom line, each end within a quarter of the
  // first stave's line distance.
  bool OverlapsWholeStaves(const varnok::Rect& r, const Range& staves) const;
  // The rectangles, taken together, cover every row of the range.
  static bool IsFullyCoveredWithRects(const Range& rows, const varnok::Rect* rects, int count);

 private:
  // The first barline whose columns meet the rectangle's widened by 2.
  Barline* IntersectsHorizontallyWithBarline(const varnok::Rect& r);

  // The page's systems as ranges of page staves, from the score creator.
  std::vector<Range> RetrieveSystems() const;
  void SortBarlines();

  BarlineRow* m_table = nullptr;  // the page pass's barline table, kept
  std::vector<varnok::Rect> m_sticks;
  std::vector<Barline> m_barlines;
};

// Ossia staves.
class CLocMgrOssia : public CLocMgr {
 public:
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect) { Append(new TLocMgrData(stave, rect)); }
};

class CLocStem;

// Grace notes: one record per group, with the group's stems, which the
// caller fills after Add.
class CLocMgrGraceNotes : public CLocMgr {
 public:
  struct TLocMgrGraceNoteData : TLocMgrData {
    TLocMgrGraceNoteData(int s, const CRect& r);
    ~TLocMgrGraceNoteData() override;
    std::vector<CLocStem> stems;
  };
  using CLocMgr::CLocMgr;
  // The new group's record, or null when it repeats a listed group (their
  // overlap covers more than half of the smaller area).
  TLocMgrGraceNoteData* Add(int stave, CRect& rect);
  TLocMgrGraceNoteData* Get(int i) { return static_cast<TLocMgrGraceNoteData*>(GetSymbol(i)); }
  // The group at index, with the pitch of its first stem's first note.
  // Nothing for an index outside the list or a group without stem or note.
  void InsertSymbolToEMF(int index, CLocScoreCreator& creator, int ctx) override;
  void Clear() override { CLocMgr::Clear(); }
};

// Text areas of the page, kept in the order found.
class CLocMgrText : public CLocMgr {
 public:
  using CLocMgr::CLocMgr;
  void Add(int stave, const CRect& rect) { Append(new TLocMgrData(stave, rect)); }
  void Manage() override {}
};

// Areas to be erased from the page image and otherwise ignored, kept in the
// order found.
class CLocMgrTrash : public CLocMgr {
 public:
  using CLocMgr::CLocMgr;
  void Add(int stave, CRect& rect) { Append(new TLocMgrData(stave, rect)); }
  void Manage() override {}
};
