// CMeasureSimplePosChunk: a measure chunk with a free vertical position
// (pitchEx) for symbols placed anywhere around the staff: dynamic marks,
// expressions, fingerings, breath marks, tempo words and marks, chord
// symbols, texts, pedal marks. Dragged, it may move into the neighbouring
// measure.
//
// Record body: the measure chunk's, then pitchEx (i32) and hidden (u8; read
// from files of version 582 on, older files load it shown).
#pragma once

#include "score-model/elements/CMeasureChunk.h"

class CMeasureSimplePosChunk : public CMeasureChunk {
 public:
  // Classes built on it pass PITCHEX_FREE_SYMBOL_DEFAULT.
  CMeasureSimplePosChunk(unsigned int id, unsigned long type, int pitchEx);

  // Adds pitchEx and, from version 582 on, the hidden flag; a pitchEx that
  // names no staff refers to the own staff.
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  // Kind 7: the symbol takes y as its pitchEx and the logical position of x;
  // dragged past the start (end) of a measure that is not the first (last)
  // on its line, it moves into the previous (next) measure.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // One point of kind 7 at the rectangle's anchor x and the pitchEx.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                             CStaffRect* rect) override;
  // Under an undo manager records the current pitchEx and an unhide first,
  // so that undo restores a visible symbol at its place.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  int GetPitchEx() const override;
  void SetPitchEx(CScoreOperator* op, int pitchEx) override;

  void SetBasePitchEx(CScoreOperator* op, int pitchEx);
  void SetPitchExDirect(int pitchEx) { m_nPitchEx = pitchEx; }

 private:
  int m_nPitchEx;
};
