// The key signatures of the page: one record per key signature of a stave,
// the sharps or flats that form it and the cancelling naturals in front of
// it. The driver's stave-start search hands its keys in through Add; the
// library searches add theirs through Recognize, without duplicating or
// contradicting a better record already there.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/IKeySignRecognizers.h"
#include "recognition/localizers/KeySignature.h"

class CLocRemover;

class CLocMgrKeySign : public CLocMgr {
 public:
  static constexpr int kMaxSymbols = 8;

  struct TLocMgrKeySignData : TLocMgrData {
    TLocMgrKeySignData() : TLocMgrData(-1, CRect(0, 0, 0, 0)) {}
    TLocMgrKeySignData(int s, int f) : TLocMgrData(s, CRect(0, 0, 0, 0)), flats(f) {}
    // Accidental i; CLocExc_BadNum(i) outside 0..count - 1.
    const CRect& GetAccRc(int i) const;
    // Append to their list (ignored once it holds 8); the first rectangle of
    // a record without any becomes its rectangle, later ones widen it.
    void AddAcc(const CRect& r);
    void AddNatural(const CRect& r);

    int flats = 0;  // set: flats, clear: sharps
    int accCount = 0;
    CRect accs[kMaxSymbols];
    int conditional = 0;  // made by the library searches, not by the driver
    CRect naturals[kMaxSymbols];
    int naturalCount = 0;
  };

  using CLocMgr::CLocMgr;

  // A record of the driver's key: min(count, 8) accidentals from rects.
  // Nothing for a count of 0 or less.
  void Add(int stave, int flats, int count, const QZRECT* rects);
  // Runs the searches installed on the page, resolves their overlapping
  // candidates and adds the survivors conditionally.
  void Recognize();
  // Among overlapping candidates of one stave (whatever their tables) the one
  // with most symbols survives, on a tie the leftmost.
  static void ResolveConflicts(KeySignature (*tables)[IKeySignRecognizers::kCapacity], int* counts, int tableCount);
  // Adds a found key signature unless a record there is as good; naturals go
  // to AddNaturals.
  void AddConditionally(const KeySignature& candidate);
  void AddConditionally(int stave, int flats, int count, const varnok::Rect* rects);
  // Naturals join the key signature just right of them, are dropped over a
  // record, or else become a change to a key without accidentals.
  void AddNaturals(const KeySignature& candidate);
  // Removes the stems that stand in a record's accidentals or naturals.
  void RemoveKeySignStems();
  // Removes found key signatures of fewer than three symbols that stand
  // within one line distance left of a stem's notes: they are a note's
  // accidentals. The driver's records stay.
  void RemoveKeySignThatAreAccidentals();
  void RemoveFromImage(CLocRemover& remover) const override;
  // One record as a key signature of the current staff; placed after its
  // naturals, of count 0 when it has only naturals.
  void InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) override;

  const TLocMgrKeySignData* Get(int i) const { return static_cast<const TLocMgrKeySignData*>(GetSymbol(i)); }
  TLocMgrKeySignData* Get(int i) { return static_cast<TLocMgrKeySignData*>(GetSymbol(i)); }
};
