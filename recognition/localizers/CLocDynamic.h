// The dynamics localizer: asked about one rectangle of leftover ink at a
// time, it tightens the rectangle around its ink, computes the ink's six
// moment invariants and its pixel count, asks the page's dynamic-mark and
// pedal-mark managers in a fixed order and adds the rectangle to the
// nearest mark that accepts it. A pedal mark must also be named by the
// library's pedal network. Every rectangle examined is remembered, so that
// a part of it is refused at once.
#pragma once

#include <functional>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CSymbol.h"

class CLocPage;
class CRLE;

class CLocDynamic {
 public:
  // The managers in the order they are asked.
  enum Slot {
    kPPPP, kPPP, kPP, kP, kMP, kFP, kMF, kF, kFF, kFFF, kFFFF, kSF, kSFZ, kPedalPed, kPedalStar, kSlots
  };
  static constexpr int kAcceptanceLimit = 80;
  // The hidden application setting that switches pedal marks on.
  static constexpr unsigned kPedalProperty = 522;

  CLocDynamic(CRLE* rle, CStaffCuts* cuts, const PageDescr* descr, short* buffer, CLocPage* page);
  CLocDynamic(const CLocDynamic&) = delete;
  CLocDynamic& operator=(const CLocDynamic&) = delete;

  // Points the slots at the page's managers and hands each the page
  // description and the buffer.
  void Init(const PageDescr* descr, short* buffer);

  // Examines one rectangle on stave s; true when a mark record was added.
  // Only a rectangle touching a mark already found is rewritten (to that
  // mark's rectangle), and then the answer is false.
  bool Recognize(CRect& rect, int stave);
  // The rectangle touches a dynamic or pedal mark already found; it becomes
  // that mark's rectangle.
  bool IsDynamicSymbol(CRect& rect);
  // Tightens the rectangle around its ink; false refuses it.
  bool ImproveRect(CRect& rect, int stave);
  // The moments of the rectangle's ink (the stave is not used).
  void CalculateMoments(CRect rect, int stave = 0);

  // m0..m5 the invariants times 1000, m6 the ink pixels.
  const int* GetMoments() const { return m_moments; }
  CSymbol* GetManager(Slot s) const { return m_slots[s]; }
  const CSymbol& GetExamined() const { return m_examined; }
  int GetAcceptanceLimit() const { return m_limit; }
  // The stave a mark is entered under, found from the mark's tightened
  // rectangle by the caller's rule. The stave a rectangle is offered with
  // comes from the leftover piece alone: a mark cut into pieces (the hook
  // of an f hangs below the rest) may be offered with the piece nearer the
  // next stave first. Without a finder the mark stays on the stave it was
  // offered with.
  using StaveFinder = std::function<int(const CRect&)>;
  void SetStaveFinder(StaveFinder finder) { m_staveOf = std::move(finder); }

 private:
  // The manager of the slots from..to (inclusive) with the smallest
  // accepted distance below limit, asked with the moments of dyn.
  void Ask(int from, int to, CRect& r, int stave, CLocDynamic& dyn, int& best, int& limit);
  bool PedalsOn() const;
  // The library's pedal network names the mark of the slot.
  bool ConfirmPedal(const CRect& r, Slot slot) const;
  bool ColumnClear(int x, const CRect& r) const;
  bool RowClear(int y, const CRect& r) const;
  // The run of (x, y) has zero length: the probe is off the page.
  bool ColumnOff(int x, int y) const;
  bool RowOff(int x, int y) const;
  // The top line's y of the first stave and the bottom line's y of the
  // last at column x, with their line distances.
  void PageBounds(int x, int& top, int& dTop, int& bottom, int& dBottom) const;

  CRLE* m_rle;
  CStaffCuts* m_cuts;
  CLocPage* m_page;
  CSymbol m_examined;
  const PageDescr* m_descr = nullptr;
  short* m_buffer = nullptr;
  CSymbol* m_slots[kSlots] = {};
  int m_moments[7] = {};
  int m_limit = kAcceptanceLimit;
  StaveFinder m_staveOf;
};
