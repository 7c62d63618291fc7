// COpNoteParam: sets one parameter of a notehead (accidental, pitch along
// ties or of this note only, velocity, shape). Inverts into itself with the
// values swapped; successive edits of one parameter join (join kind 8).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CNoteBaseChunk.h"

class COpNoteParam : public CVoiceChunkAtom {
 public:
  typedef NoteParamType ParamType;

  // Takes the note's present value as the old one.
  COpNoteParam(CNoteBaseChunk* note, ParamType type, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  static bool DoIt(CNoteBaseChunk* note, ParamType type, int value);

 private:
  COpNoteParam(const COpNoteParam& inverseOf, bool);

  ParamType m_nType;
  int m_New;
  int m_Old;
};
