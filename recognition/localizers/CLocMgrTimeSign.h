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
#include "recognition/driver/PageRecords.h"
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
  // A sign the library found, given by its box alone: it joins a record of
  // its system with the same values whose columns overlap the box's by at
  // least 600 per mille of the narrower width and none of whose occurrences
  // meets the box (as read by the networks); otherwise it starts a record
  // on its system's first stave.
  void Add(const varnok::Rect& rect, int numerator, int denominator);
  // The box split at the stave's middle line holds the numerator above and
  // the denominator below, each read by the library's text-symbol network
  // or, failing that, its digit network (single digits only).
  bool RecognizeNumeratorAndDenominator(const CRect& rect, int stave, int numerator, int denominator) const;
  // The stave whose lines lie nearest the box's centre row (0 inside them);
  // -1 on a page without staves.
  int StaveOf(const CRect& rect) const;
  // Some occurrence of a record meets the box.
  bool IsAlreadyRecognized(const CRect& rect) const;
  // The box of the ink in the area that lies off the stave's lines, on the
  // library facade's page image; empty without ink or without the image.
  CRect FindBoundaries(int stave, const CRect& area) const;
  // No stem of the stave meeting the box reaches more than a fifth of a
  // space above the top line or below the bottom line: a note's stem
  // stands there, not a sign.
  bool AntiStemTest(int stave, const CRect& box) const;
  // No column of the box on the page image holds a stroke the stem search
  // may have missed: ink unbroken from half a space above the top line to
  // the bottom line, or from the top line to half a space below the bottom.
  bool AntiStemTest2(int stave, const CRect& box) const;
  // The sign's box in the area: its ink's boundaries, when no stem stands
  // in it and no record holds it yet; empty otherwise.
  CRect FindBestRect(int stave, const CRect& area) const;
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
  // The stave's cut at column x; false without a stave of lines there.
  bool CutAt(int stave, int x, StaveVCut& cut) const;
  // Which of the two records went, if any.
  enum Outcome { kKept, kLaterRemoved, kEarlierRemoved };
  Outcome ResolveConflicts(int i, int j);
};
