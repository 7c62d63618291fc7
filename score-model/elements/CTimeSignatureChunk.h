// CTimeSignatureChunk: a time signature (type code 'tmsg'). It governs a run
// of consecutive bars (CSystem) from the bar where it stands: each bar points
// to it, and it keeps the list of those bars in bar order (the first is where
// it stands). It fixes the length of a bar in score time and the beat length.
//
// Numerator and denominator: a denominator of 0 is a symbol, numerator 4
// common time ("C"), numerator 2 cut time ("C|"). A 0 in either place from a
// file is read as 1 by the lengths, and the lengths are computed in 64 bits,
// so that no value divides by 0 or overflows.
//
// Record body (after the empty body of CChunk): numerator u32, denominator
// u32, show change u8, hidden u8. The record names no bars: each loaded bar
// names its time signature and attaches itself; OnFinishLoading sorts.
#pragma once

#include <list>
#include <unordered_map>
#include <unordered_set>

#include "score-model/elements/CChunk.h"

class CPasteAssociationsMap;
class CSystem;
class IPropertiesOwner;
struct ClipboardData;

// The score time of a whole note.
const unsigned int TIME_WHOLE_NOTE = 172032;
// Application preference: time signatures are shown on tablature staves.
const unsigned int PREF_TAB_TIME_SIGNATURES = 72;

class CTimeSignatureChunk : public CChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tmsg");

  // 4 over 0 (common time), change shown, no bars.
  explicit CTimeSignatureChunk(unsigned int id);
  // Frees only the list.
  ~CTimeSignatureChunk() override;
  CTimeSignatureChunk(const CTimeSignatureChunk&) = delete;
  CTimeSignatureChunk& operator=(const CTimeSignatureChunk&) = delete;

  int GetNumerator() const { return m_nNumerator; }
  int GetDenominator() const { return m_nDenominator; }
  bool GetShowChange() const { return m_bShowChange; }

  // The bar length: a whole note for a symbol, else numerator x whole /
  // denominator.
  unsigned int GetTimeDuration() const;
  // Whole / numerator for a symbol, else whole / denominator.
  unsigned int GetBeatTimeDuration() const;
  // The numerator, and the denominator or, for a symbol, the numerator
  // (common time reads 4/4, cut time 2/2).
  void GetNumDenom(int& num, int& den) const;
  // Stores the three values.
  void Set(int num, int den, bool showChange);
  // Through a change atom.
  void SetNumDenom(CScoreOperator* op, int num, int den, bool showChange);
  // One action ("Hide or Show") holding the hide atom.
  void SetHidden(CScoreOperator* op, bool hidden);
  // A new signature starting at the bar through an insertion atom; answers
  // the bar's time signature.
  static CTimeSignatureChunk* InsertTimeSignature(CScoreOperator* op, CSystem* bar, unsigned int id);
  // One action: the numbers and the shown state recorded first, so that
  // undo restores them, then the deletion.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Starts a signature at the bar (unless one starts there) and gives it
  // this one's numbers.
  void PasteCopyOfSelfToSystem(CSystem* bar, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data);

  // The bar points to this signature and joins the list (sorted when sort).
  void AssociateToSystem(CSystem* bar, bool sort);
  // The bars each signature lists, for a walk that joins bar after bar to
  // signatures.
  using ListedSystems = std::unordered_map<const CTimeSignatureChunk*, std::unordered_set<const CSystem*>>;
  // AssociateToSystem(bar, false) for such a walk over bars that have no
  // signature yet: `listed` answers whether the bar is on the list already
  // (taken from the list when the walk first meets the signature, then kept
  // by the joins), where the list itself would be searched once for each
  // bar that joins a long score's signature. `walk` goes to the bar's
  // SetTimeSignatureDirect.
  void AssociateToSystem(CSystem* bar, ListedSystems& listed, unsigned long walk = 0);
  // Each measure of the bar with a saved time value takes it back; the bar
  // leaves; with deleteWhenEmpty the last bar's leaving destroys the
  // signature.
  void DeassociateFromSystem(CSystem* bar, bool deleteWhenEmpty);
  void SortSystems();
  const std::list<CSystem*>& GetSystems() const { return m_Systems; }
  CSystem* GetFirstSystem() const;
  bool IsFirst(const CSystem* bar) const;
  IPropertiesOwner* GetDocProperties() const;

  // ---- Chunk surface
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  void OnFinishLoading() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;

  // ---- Drawing and rectangles (CTimeSignatureChunkDrawing.cpp)
  // Application preference 72: time signatures show on tablature staves.
  static bool ShownOnTablature();
  // One rectangle from x to x + 2 unit.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags);
  // On a tablature staff with preference 72 off the signature is drawn only
  // on screen, only on the staff being drawn, and greyed.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;

 private:
  std::list<CSystem*> m_Systems;
  bool m_bShowChange;
  int m_nNumerator;
  int m_nDenominator;
};
