// CBeamChunkData ('bea-'): a beam, the spanner that joins a run of stems
// and rests of one voice. It is bounded by its stems, not by markers: it
// keeps them sorted by measure and position, and the heights (pitchEx) of
// the beam line at its first and last stem, on which every stem of the beam
// is made to end. Its per-measure pieces (CBeamChunk, 'bea~') hold the
// stems of their measures and draw the beam.
//
// Record body: the spanner body (marker identifiers 0), the stem count u16
// and their identifiers u32 each in list order, the left height i32 and the
// right height i32.
//
// The two end heights always share one staff reference (the bits
// 0x2f000000 of a pitchEx): setting one end gives the other the new
// reference, keeping its own step and fraction.
#pragma once

#include <list>
#include <vector>

#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CScoreUnits.h"

class CBeamChunk;
class CDurationChunk;

// Both end heights of a new beam.
const int BEAM_DEFAULT_HEIGHT = 0x8801000;
// Steps by which the beam line clears every note of the beam.
const int BEAM_NOTE_CLEARANCE = 5;

// Final, as nothing derives from it: its calls on itself (its pieces'
// layout and drawing data as it shapes itself) are direct.
class CBeamChunkData final : public CLongChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("bea-");
  static constexpr unsigned long kPieceType = MakeTypeCode("bea~");

  // No stems, no pieces, both heights 0x8801000, not yet laid out.
  explicit CBeamChunkData(unsigned int id = 0);
  // Every stem is detached, then the pieces leave their measures and are
  // destroyed.
  ~CBeamChunkData() override;

  // Creates an empty beam on the staff: through the creation atom with an
  // undo manager, else directly (identifier from the operator, or from the
  // staff's generator without an operator).
  static CBeamChunkData* CreateBeam(CScoreOperator* op, CStaff* staff);

  // Slots of the spanner.
  bool IsToCopy() const override;
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  // Sorts the stems.
  void OnFinishLoading() override;
  bool IsHidden() const override;
  void CheckMeasures() override;
  void RecalculateSelf() override;
  // Useful while it has stems or pieces, or while it is held.
  bool IsUsefull() override { return m_nHolds > 0 || !m_Stems.empty() || !m_Pieces.empty(); }
  void SetEnd(CLongChunkEnd*) override {}
  void RemoveEnd(CLongChunkEnd*) override {}
  // Records the heights (for undo), detaches every stem, then deletes the
  // beam; the caller's operation is used.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  void AddAllTemporaryChunks(CScoreObjectList* list) override;
  CLongChunk* GetFirstMeasureAssociation() override;
  CLongChunk* GetLastMeasureAssociation() override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  int GetVoice() const override;
  void PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int) override;
  // Removes a beam whose stems lie on different staves; moves one whose
  // stems share another staff to that staff.
  void CorrectStaffAttachment(CScoreOperator* op) override;
  bool IsComplete() const override { return m_Stems.size() > 1; }
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;
  void RemoveMeasureAssociation(CLongChunk* piece) override;
  // Whether the piece is the first (last) one.
  virtual bool IsFirst(const CBeamChunk* piece) const;
  virtual bool IsLast(const CBeamChunk* piece) const;

  // While a stem of the beam is replaced by one of another kind (a chord
  // turned into tablature or back) the beam is held: it is neither broken
  // up for a single stem left nor removed for none. Holds count up.
  void Hold() { ++m_nHolds; }
  void Release() {
    if (m_nHolds > 0) --m_nHolds;
  }
  bool IsHeld() const { return m_nHolds > 0; }

  // Stems.
  void Associate(CScoreOperator* op, CDurationChunk* stem);
  void Deassociate(CScoreOperator* op, CDurationChunk* stem);
  // The stem takes this beam (its SetBeam comes back to AddStem), then the
  // pieces are rebuilt.
  void AssociateDirect(CDurationChunk* stem);
  void DeassociateDirect(CDurationChunk* stem);
  // The stem's side of SetBeam: appends it when missing (no rebuilding).
  // A beam being loaded makes room for all its listed stems at the first.
  void AddStem(CDurationChunk* stem);
  // The stem's side of leaving: takes it off the list (no rebuilding).
  void DeassociateStem(CDurationChunk* stem);
  // Sorts the stems by measure and position (stable).
  void SortStems();

  // End heights.
  void SetLeftPitchEx(CScoreOperator* op, int pitchEx);
  void SetRightPitchEx(CScoreOperator* op, int pitchEx);
  void SetLeftPitchExDirect(int pitchEx);
  void SetRightPitchExDirect(int pitchEx);
  int GetLeftPitchEx() const { return m_nLeftPitchEx; }
  int GetRightPitchEx() const { return m_nRightPitchEx; }
  // Takes the end heights from the first and last stem (flipping the last
  // to the first's direction), clearing every note by five steps.
  void GetPitchesFromStems(CScoreOperator* op);
  // Mirrors both ends about their stems' notes and, when the ends' stems
  // are inverted alike, inverts the whole beam.
  void Flip(CScoreOperator* op);
  // With invert, every up-stem ('stem') is turned down; without, nothing.
  void SetWholeBeamInversion(CScoreOperator* op, bool invert);
  // Moves the stems before (after) stem to a new beam.
  void BreakBeamBeforeStem(CScoreOperator* op, CDurationChunk* stem);
  void BreakBeamAfterStem(CScoreOperator* op, CDurationChunk* stem);
  // Takes over the other beam's stems and removes it.
  void JoinBeamWith(CScoreOperator* op, CBeamChunkData* other);
  void ChangeStemVoices(CScoreOperator* op, int voice);
  void ChangeStemPermanentVoices(CScoreOperator* op, int voice);

  // Queries.
  const std::vector<CDurationChunk*>& GetStems() const { return m_Stems; }
  int GetNumStems() const { return static_cast<int>(m_Stems.size()); }
  CDurationChunk* GetFirstStem() const;
  CDurationChunk* GetLastStem() const;
  CDurationChunk* GetPrevStem(const CDurationChunk* stem) const;
  CDurationChunk* GetNextStem(const CDurationChunk* stem) const;
  bool IsFirstStem(const CDurationChunk* stem) const;
  bool IsSecondStem(const CDurationChunk* stem) const;
  bool IsSecondLastStem(const CDurationChunk* stem) const;
  bool IsLastStem(const CDurationChunk* stem) const;
  bool IsInverted() const;
  bool IsGrace() const;
  bool IsTabulatureBeam() const;
  bool IsCrossMeasureBeam() const;
  int GetTotalLength() const { return m_nTotalLength; }
  int GetRise() const { return m_nRise; }
  int GetFirstEnd() const { return m_nFirstEnd; }

  // Pieces.
  const CPooledList<CLongChunk*>& GetPieces() const { return m_Pieces; }
  // The last stem of the nearest earlier piece that holds stems (the first
  // stem of the nearest later one); null when there is none.
  CDurationChunk* GetPrevStem(const CBeamChunk* piece) const;
  CDurationChunk* GetNextStem(const CBeamChunk* piece) const;
  // Hands the stems out to the pieces of their measures, in order.
  void AssociateStemsInMeasures();
  // `firstX`, `lastX`: the first and last stems' x, as RecalculateSelf read
  // them. True when every piece kept its stems' x
  // (CBeamChunk::CorrectStemsHeights).
  bool CorrectStemsHeights(int firstX, int lastX);
  // With `xsKept`, what CorrectStemsHeights answered just before.
  void CalculateDrawingData(bool xsKept = false);
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

 private:
  static constexpr int kStemList = 2;

  std::vector<CDurationChunk*> m_Stems;  // not owned
  CPooledList<CLongChunk*> m_Pieces;     // owned (the measures list them too)
  int m_nTotalLength;
  int m_nRise;
  int m_nFirstEnd;
  int m_nLeftPitchEx;
  int m_nRightPitchEx;
  int m_nHolds = 0;  // not saved
};
