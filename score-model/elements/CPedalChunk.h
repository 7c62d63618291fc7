// CPedalChunk: a sustain-pedal mark ('pedl'), the press or the release sign,
// placed freely in a measure. It keeps invisible copies of itself
// (CVisitingPedalChunk, 'pdv~') on the other staves of its grand staff, in
// their measures of the same bar at the same position, so that every
// staff's track plays the pedal; the copies are made again after every
// insertion and move, never stored and never drawn.
//
// Record body: the simple symbol's, the kind in its subtype field.
#pragma once

#include "score-model/elements/CPedalBaseChunk.h"
#include "score-model/elements/CVisitingCopies.h"

class CVisitingPedalChunk;

class CPedalChunk : public CPedalBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("pedl");

  // Length 2 for a release, 3 for a press.
  CPedalChunk(unsigned int id, int kind);
  // Its copies leave their measures and go.
  ~CPedalChunk() override;

  // A new mark as an undoable insertion; null when none was made.
  static CPedalChunk* Create(CScoreOperator* op, CMeasure* measure, int logicalPos, int kind);

  // The press or release glyph at the rectangle's anchor.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // 16532 for a press, 16533 for a release.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  // Both run VerifyVisiting afterwards.
  bool InsertSelfToMeasure(CMeasure* measure) override;
  void SetLogicalPos(int pos) override;
  void CheckLen() override;
  // Moves the mark into the measure of its staff in the score bar of the
  // MIDI bar, then to the logical position of the time there (or the
  // nearest the mark accepts). Nothing without a measure, or when the bar
  // or measure cannot be found.
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) override;

  void VerifyVisiting();
  void RemoveIncorrectVisiting() { m_Visiting.RemoveIncorrect(); }
  void FixVisitingPositions() { m_Visiting.FixPositions(); }
  void CreateMissingVisiting();
  CVisitingPedalChunk* CreateVisitingForStaff(CStaff* staff);
  CVisitingPedalChunk* GetVisitingForStaff(const CStaff* staff) const { return m_Visiting.GetForStaff(staff); }
  void AssignVisitingPedal(CVisitingPedalChunk* copy) { m_Visiting.Assign(copy); }
  void DeassignVisitingPedal(CVisitingPedalChunk* copy) { m_Visiting.Deassign(copy); }
  const std::list<CVisitingPedalChunk*>& GetVisitingPedals() const { return m_Visiting.Get(); }

 private:
  CVisitingCopies<CVisitingPedalChunk> m_Visiting;
};

class CVisitingPedalChunk : public CPedalBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("pdv~");

  // The owner's kind.
  CVisitingPedalChunk(unsigned int id, int kind) : CPedalBaseChunk(id, kType, kind), m_pOwner(nullptr) {}
  // Detaches itself from its owner.
  ~CVisitingPedalChunk() override;

  // Never stored, never drawn, never hit.
  bool Load(CQVFLoader&) override { return true; }
  void Save(CQVFSaver&, bool) override {}
  void AddToList(CScoreObjectList&) override {}
  bool IsVisitingCopy() const override { return true; }
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  void CheckLen() override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  // Moves the owner (nothing without one).
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) override;

  CPedalChunk* GetOwner() const { return m_pOwner; }
  void SetOwnerDirect(CMeasureChunk* owner) { m_pOwner = static_cast<CPedalChunk*>(owner); }

 private:
  CPedalChunk* m_pOwner;  // not owned
};
