// CLongPedalChunkData: a long pedal ('ped-'), the sustain-pedal line under
// the music. It has no markers: its steps (CLongPedalStepChunk, 'ped^'),
// kept sorted by bar and position, bound it; the first is where the pedal
// goes down, the last where it comes up, every other a change of pedal.
// Subtype 7 draws an N-shaped line, any other a bracket notched at each
// change. CLongPedalChunk ('ped~') is its piece in each measure from the
// first step's to the last's, holding the steps in its measure.
//
// Record body: the spanner body (markers 0), then subtype u16, base pitchEx
// u32, height u32, step count u16 and the steps' identifiers u32 in order.
#pragma once

#include <vector>

#include "score-model/elements/CLongChunkPiecedData.h"

class CLongPedalStepChunk;

const unsigned int IDS_UNDO_DELETE_LONG_PEDAL = 44132;

class CLongPedalChunkData : public CLongChunkPiecedData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("ped-");
  // Sixteen steps below the bottom line; the upright strokes' height.
  static const int kDefaultPitchEx = 0x087FF000;
  static const int kDefaultHeight = 2304;

  CLongPedalChunkData(unsigned int id, LongChunkSubType subtype);
  // The pieces and then every step are destroyed.
  ~CLongPedalChunkData() override;

  // A long pedal of the subtype on m1's staff with a step at (m1, pos1) and
  // one at (m2, pos2); null when it could not be made.
  static CLongPedalChunkData* CreateLongPedal(CScoreOperator* op, LongChunkSubType subtype, CMeasure* m1, int pos1,
                                              CMeasure* m2, int pos2);

  // Marks every step when the pedal is selected.
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  // Loaded steps named in the record join the steps; the rest goes to the
  // framework.
  void ConnectSelfTo(CScoreObject* object) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // The pieces from the first step's measure to the last's, then the
  // layout.
  void CheckMeasures() override;
  // From the first step to the last; then every piece learns its steps.
  void RecalculateSelf() override;
  // Two steps at least.
  bool IsUsefull() override { return m_Steps.size() >= 2; }
  void SetEnd(CLongChunkEnd*) override {}
  // The step leaves the steps.
  void RemoveEnd(CLongChunkEnd* end) override;
  int GetSubType() const override { return m_nSubType; }
  // One action: (under an undo manager) base height and height recorded,
  // every step removed, then the pedal.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return m_nBasePitchEx; }
  void SetBasePitchEx(int pitchEx) override { m_nBasePitchEx = pitchEx; }
  // The height is stored and edited through the steps, not as the
  // framework's height property.
  bool HasHeight() const override { return false; }
  int GetHeight() const override { return m_nHeight; }
  void SetHeightDirect(int height) override { m_nHeight = height; }
  // A pedal of subtype 0 with the base height, height and every step whose
  // measure the paste placed.
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  // Undoable association of a step, and the direct forms the atoms call.
  void Associate(CScoreOperator* op, CLongPedalStepChunk* step);
  void Deassociate(CScoreOperator* op, CLongPedalStepChunk* step);
  void AssociateDirect(CLongPedalStepChunk* step);
  void DeassociateDirect(CLongPedalStepChunk* step);
  CLongPedalStepChunk* GetBegin() const { return m_Steps.empty() ? nullptr : m_Steps.front(); }
  CLongPedalStepChunk* GetEnd() const { return m_Steps.empty() ? nullptr : m_Steps.back(); }
  const std::list<CLongPedalStepChunk*>& GetSteps() const { return m_Steps; }
  void SortSteps();
  // Sorts the steps and hands each piece the steps in its measure.
  void ReassociateSteps();

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  std::list<CLongPedalStepChunk*> m_Steps;  // owned through their measures
  LongChunkSubType m_nSubType;
  int m_nBasePitchEx;
  int m_nHeight;
};

class CLongPedalChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("ped~");

  CLongPedalChunk(unsigned int id, CLongPedalChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The N-shaped line (subtype 7) or the bracket notched at the changes.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // 16535 for subtype 7, else 16534.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // From the begin to the end, from the base height up by the height.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  // The points of the steps in this measure.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  int GetVoice() const override { return -1; }

  std::list<CLongPedalStepChunk*>& GetSteps() { return m_Steps; }

 private:
  std::list<CLongPedalStepChunk*> m_Steps;  // not owned
};
