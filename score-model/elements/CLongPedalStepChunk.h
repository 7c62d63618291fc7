// CLongPedalStepChunk: a step of a long pedal ('ped^'): a marker in a
// measure whose data is its long pedal. Its controller events follow its
// place among the pedal's steps (controller 64, at the step's time):
//   not in a pedal: none;
//   first (pedal down): 8, voice i / 2, 127 for odd i, else 0;
//   last (pedal up): 4, voice i, 0;
//   any other (change): 12, voice i / 3, 127 when i mod 3 is 2, else 0.
// Like a pedal mark it keeps invisible copies
// (CLongPedalStepVisitingChunk, 'lpv~') on the other staves of its grand
// staff, which answer the same events.
//
// Record body: the marker's.
#pragma once

#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CVisitingCopies.h"
#include "score-model/elements/IControlChange.h"

class CLongPedalChunkData;
class CLongPedalStepVisitingChunk;

class CLongPedalStepChunk : public CLongChunkEnd, public IControlChange {
 public:
  static constexpr unsigned long kType = MakeTypeCode("ped^");

  explicit CLongPedalStepChunk(unsigned int id);
  // Its copies leave their measures and go.
  ~CLongPedalStepChunk() override;

  // A step of the pedal at (measure, pos), inserted and associated as
  // undoable steps; null when it could not be made.
  static CLongPedalStepChunk* Create(CScoreOperator* op, CMeasure* measure, int pos, CLongPedalChunkData* pedal);

  // Leaves its pedal, then the measure (the measure chunk's removal).
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Point bits: 1 moves the step, 2 the pedal's base height, 4 its height.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // The step's points, placed from the piece's rectangle (the piece's
  // points).
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // Both run VerifyVisiting afterwards.
  bool InsertSelfToMeasure(CMeasure* measure) override;
  void SetLogicalPos(int pos) override;

  // IControlChange.
  int GetEventCount() override;
  int GetControllerVoice(int index) override;
  int GetControllerNumber(int index) override;
  int GetValue(int index) override;
  void OpSetValue(CScoreOperator*, int, int) override {}
  unsigned long GetMidiTimePos(int index) override;
  // Moves the step as a pedal mark moves.
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) override;

  CLongPedalChunkData* GetPedal() const;
  void SetPedal(CLongPedalChunkData* pedal);
  bool IsFirst() const;
  bool IsLast() const;

  void VerifyVisiting();
  void RemoveIncorrectVisiting() { m_Visiting.RemoveIncorrect(); }
  void FixVisitingPositions() { m_Visiting.FixPositions(); }
  void CreateMissingVisiting();
  CLongPedalStepVisitingChunk* CreateVisitingForStaff(CStaff* staff);
  CLongPedalStepVisitingChunk* GetVisitingForStaff(const CStaff* staff) const {
    return m_Visiting.GetForStaff(staff);
  }
  void AssignVisitingPedal(CLongPedalStepVisitingChunk* copy) { m_Visiting.Assign(copy); }
  void DeassignVisitingPedal(CLongPedalStepVisitingChunk* copy) { m_Visiting.Deassign(copy); }
  const std::list<CLongPedalStepVisitingChunk*>& GetVisitingSteps() const { return m_Visiting.Get(); }

 private:
  CVisitingCopies<CLongPedalStepVisitingChunk> m_Visiting;
};

class CLongPedalStepVisitingChunk : public CMeasureChunk, public IControlChange {
 public:
  static constexpr unsigned long kType = MakeTypeCode("lpv~");

  explicit CLongPedalStepVisitingChunk(unsigned int id) : CMeasureChunk(id, kType), m_pOwner(nullptr) {}
  // Detaches itself from its step.
  ~CLongPedalStepVisitingChunk() override;

  bool Load(CQVFLoader&) override { return true; }
  void Save(CQVFSaver&, bool) override {}
  void AddToList(CScoreObjectList&) override {}
  bool IsVisitingCopy() const override { return true; }
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }

  // The owner's answers (none without an owner).
  int GetEventCount() override;
  int GetControllerVoice(int index) override;
  int GetControllerNumber(int index) override;
  int GetValue(int index) override;
  void OpSetValue(CScoreOperator* op, int index, int value) override;
  unsigned long GetMidiTimePos(int index) override;
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) override;

  CLongPedalStepChunk* GetOwner() const { return m_pOwner; }
  void SetOwnerDirect(CMeasureChunk* owner) { m_pOwner = static_cast<CLongPedalStepChunk*>(owner); }

 private:
  CLongPedalStepChunk* m_pOwner;  // not owned
};
