// The time signatures of the page: one record per time signature of a
// system, with one occurrence per stave it was seen on. The driver's
// stave-start and barline searches hand theirs in through Add; the page's
// own search (installed from above, reading with the library's networks)
// adds its finds through Recognize, and conflicting records of one system
// are settled there. The records free the stems found inside them, are
// erased from the page image and go into the page score, except a
// cautionary sign at the end of a line.
#pragma once

#include <utility>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/localizers/CLocMgr.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocRemover;
class CLocScoreCreator;

// The page's own time-signature search over one stave, installed on the page
// from above the page model (it reads with the library's networks).
class ITimeSignRecognizer {
 public:
  // One find of the search: numerator 0 marks a symbol sign (denominator 4
  // common time, 2 cut time).
  struct Found {
    varnok::Rect rect;
    int numerator;
    int denominator;
  };
  virtual ~ITimeSignRecognizer() = default;
  // The stave's finds, in the order the search makes them.
  virtual void RecognizeInStave(const CLocPage& page, int stave, std::vector<Found>& out) const = 0;
};

class CLocMgrTimeSign : public CLocMgr {
 public:
  struct TLocMgrTimeSignData : TLocMgrData {
    // One occurrence: its rectangle on one stave, and whether the library's
    // networks read it (true) or the driver's routine found it (false).
    using Occurrence = std::pair<CRect, bool>;
    TLocMgrTimeSignData(int s, const CRect& r, int num, int den, bool byLibrary);
    // Appends the occurrence and widens the rectangle to it.
    void AddTime(const Occurrence& occurrence);
    // Takes each of the other's occurrences that meets none of this one's.
    TLocMgrTimeSignData& operator+=(const TLocMgrTimeSignData& other);
    bool AnySymbolIntersects(const CRect& r) const;
    // Every occurrence was read by the library's networks.
    bool IsFullyRecognizedByVarnok() const;

    int numerator;  // 0: a symbol sign
    int denominator;
    std::vector<Occurrence> occurrences;
  };

  using CLocMgr::CLocMgr;

  // A sign of the driver's routine (startNew 1 on a system's first stave).
  // Without startNew it joins the last record when that has the same values
  // and is dropped otherwise; with startNew, or on an empty manager, it
  // starts a record.
  void Add(int startNew, int stave, const CRect& rect, int numerator, int denominator);
  // The installed search over every stave of the page, its finds appended
  // after the records already held, then ResolveConflicts.
  void Recognize();
  // A find of the library's networks on the stave joins the first of the
  // found records of the stave's system that overlaps it in columns and has
  // its values; otherwise it starts one.
  void InsertVarnokTimeSign(std::vector<TLocMgrTimeSignData*>& found, int stave, const CRect& rect, int numerator,
                            int denominator) const;
  // Overlapping records of one system: equal values merge; else the record
  // wholly read by the networks stays when only one is, else the one seen on
  // more staves (the earlier on a tie).
  void ResolveConflicts();
  // Every stem of the page that meets an occurrence goes.
  void RemoveCollidingStems(CLocPage& page) const;
  // Erases every occurrence.
  void RemoveFromImage(CLocRemover& remover) const override;
  // The record as a time signature of the current system, unless it is the
  // cautionary sign at the end of its line.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;
  // The record is the rightmost of its system and reaches the square of
  // the stave's height that ends at the stave's right end.
  bool IsTimeSignatureAtEndOfSystem(int i) const;
  // The record of the system (by its first stave) with the rightmost right
  // edge; -1 for none.
  int FindExtremeTimeSignatureInSystem(int system) const;
  // The first stave of the stave's system: staves joined to the one above
  // continue its system.
  int SystemOf(int stave) const;

  const TLocMgrTimeSignData* Get(int i) const { return static_cast<const TLocMgrTimeSignData*>(GetSymbol(i)); }
  TLocMgrTimeSignData* Get(int i) { return static_cast<TLocMgrTimeSignData*>(GetSymbol(i)); }

 private:
  // Which of the two records went, if any.
  enum Outcome { kKept, kLaterRemoved, kEarlierRemoved };
  Outcome ResolveConflicts(int i, int j);
};
