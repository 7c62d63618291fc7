// CKeySignatureChunk: a key signature (type code 'kysg'). It belongs to no
// single measure: it governs a run of consecutive measures of one staff,
// starting with the measure in which it stands. Each governed measure points
// to it; it keeps the list of those measures in bar order (the first is where
// it stands). It links to the signatures before and after it on the staff,
// so that it can count the naturals that cancel the previous key.
//
// Accidental kind: 128 sharps, 32 flats (the accidental codes of the notes).
// Count: 0 to 7; a larger count read from a file is taken as 7.
//
// Record body (after the empty body of CChunk): kind u8, count u8, show
// change u8, hidden u8. The record names no measures: each loaded measure
// names its key signature and adds itself (AddMeasure); OnFinishLoading
// sorts the list.
#pragma once

#include <list>

#include "score-model/elements/CChunk.h"

class CAccidentalModifiers;
class CClefChunk;
class CMeasure;
class CPasteAssociationsMap;
class CRemovedObjectList;
struct ClipboardData;

const unsigned char KEY_SHARPS = 128;
const unsigned char KEY_FLATS = 32;
const int KEY_MAX_COUNT = 7;

class CKeySignatureChunk : public CChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("kysg");

  // Kind 0, count 0, no change shown, no links and no measures.
  explicit CKeySignatureChunk(unsigned int id);
  // Clears the neighbours' links to it and leaves every governed measure.
  ~CKeySignatureChunk() override;
  CKeySignatureChunk(const CKeySignatureChunk&) = delete;
  CKeySignatureChunk& operator=(const CKeySignatureChunk&) = delete;

  int GetCount() const { return m_nCount; }
  unsigned char GetKind() const { return m_nKind; }
  bool GetShowChange() const { return m_bShowChange; }
  // +count for sharps, -count for flats, 0 for any other kind (the MIDI key).
  int GetMidiKey() const;

  // Stores the three values (the count clamped to 0..7).
  void Set(int count, unsigned char kind, bool showChange);
  // Always through a change atom.
  void Set(CScoreOperator* op, int count, unsigned char kind, bool showChange);
  // One action ("Hide or Show") holding the hide atom.
  void SetHidden(CScoreOperator* op, bool hidden);
  // With an undo manager through an insertion atom, otherwise at once;
  // answers the measure's key signature.
  static CKeySignatureChunk* InsertKeySignature(CScoreOperator* op, unsigned int id, CMeasure* measure);

  // The measure points to this signature and joins the sorted list.
  void AssociateToMeasure(CMeasure* measure);
  // The measure leaves (its pointer cleared). With deleteWhenEmpty and the
  // list empty afterwards the signature records itself in removed (when
  // given) by identifier and type code and destroys itself.
  void DeassociateFromMeasure(CMeasure* measure, bool deleteWhenEmpty, CRemovedObjectList* removed);
  // Appends without sorting (connecting loaded objects).
  void AddMeasure(CMeasure* measure);
  void SortMeasures();
  // Forgets measures and neighbours without touching them (disposal of a
  // failed load, where every object is destroyed by itself).
  void ReleaseForDisposal();
  const std::list<CMeasure*>& GetMeasures() const { return m_Measures; }
  CMeasure* GetFirstMeasure() const;
  CMeasure* GetLastMeasure() const;
  bool IsFirst(const CMeasure* measure) const;

  CKeySignatureChunk* GetNext() const { return m_pNext; }
  CKeySignatureChunk* GetPrevious() const { return m_pPrevious; }
  void SetNext(CKeySignatureChunk* next) { m_pNext = next; }
  void SetPrevious(CKeySignatureChunk* previous) { m_pPrevious = previous; }

  // The naturals that cancel the previous key.
  int GetNumNaturals() const;
  // (naturals + count) x unit + unit / 2; with withNaturals a signature
  // equal to its previous one takes no room (0).
  int GetWidth(int unit, bool withNaturals) const;
  // Sets the key's letters in every octave (+1 sharps, -1 flats).
  void SetupAccidentalModifiers(CAccidentalModifiers& modifiers) const;

  // ---- Chunk surface
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  void OnFinishLoading() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  // One action: under an undo manager the values and the shown state are
  // recorded first, so that undo restores them; then the deletion, which
  // destroys the signature.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool HasSelected(unsigned long type);
  // Starts a signature at measure (unless one starts there) and gives it
  // this one's values.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data, int offset);

  // ---- Drawing and rectangles (CKeySignatureChunkDrawing.cpp)
  // Flag 1: the repetition at a line start (no naturals). Nothing when the
  // width is 0; the rectangle keeps the clef in force.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags, CClefChunk* clef);
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;

 private:
  std::list<CMeasure*> m_Measures;
  unsigned char m_nKind;
  unsigned char m_nCount;
  bool m_bShowChange;
  CKeySignatureChunk* m_pNext;
  CKeySignatureChunk* m_pPrevious;
};
