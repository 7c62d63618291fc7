// CTieChunkData ('tie-'): a tie, the spanner bounded by two notes of one
// pitch that sound as one. The notes keep the tie as the tie leaving the
// first and the tie arriving at the second.
//
// So far what the noteheads' pitch needs: the two notes, their association
// and the search along a chain of ties. The tie's arc, record, pieces,
// drawing and editing come with the ties themselves.
#pragma once

#include "score-model/elements/CLongChunkData.h"

class CNoteChunk;

class CTieChunkData : public CLongChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tie-");

  explicit CTieChunkData(unsigned int id);
  // Both notes are detached, the second first.
  ~CTieChunkData() override;

  CNoteChunk* GetFirstNote() const { return m_pNotes[0]; }
  CNoteChunk* GetSecondNote() const { return m_pNotes[1]; }
  // The note becomes the first when none is set, else the second. False,
  // nothing changed, when the note refuses the tie (it would close a cycle
  // of ties).
  bool AssociateDirect(CNoteChunk* note);
  bool AssociateDirect(int index, CNoteChunk* note);
  void DeassociateDirect(CNoteChunk* note);
  // Whether the note lies on the chain of ties through this tie: backwards
  // (direction -1), forwards (1) or both (0). Each tie is asked once.
  bool IsOnTie(const CNoteChunk* note, int direction) const;

  // Slots of the spanner: no pieces yet.
  void CheckMeasures() override {}
  void RecalculateSelf() override {}
  bool IsUsefull() override { return m_pNotes[0] != nullptr && m_pNotes[1] != nullptr; }
  void SetEnd(CLongChunkEnd*) override {}
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  void AddAllTemporaryChunks(CScoreObjectList*) override {}
  CLongChunk* GetFirstMeasureAssociation() override { return nullptr; }
  CLongChunk* GetLastMeasureAssociation() override { return nullptr; }
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

 private:
  CNoteChunk* m_pNotes[2];  // not owned
};
