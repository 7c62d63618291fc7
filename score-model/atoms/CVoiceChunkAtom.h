// CVoiceChunkAtom: base of the atoms that change a vertical event or one of
// its voice chunks. The path names the event's measure, the event at the
// chunk level and, for a voice chunk, the chunk at the sub-chunk level.
// The pointers taken at construction are trusted until the first execution
// ends; later executions find the objects again by identifier.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CDurationChunk;
class CNoteBaseChunk;
class CVerticalEventChunk;

class CVoiceChunkAtom : public CScoreAtomOperation {
 protected:
  CVoiceChunkAtom() = default;

  // The path of the event (depth 1) or of the voice chunk in its event
  // (depth 2). A detached object gives a path without measure, which only
  // the pointers taken here can serve.
  void SetEventPath(CVerticalEventChunk* event);
  void SetVoiceChunkPath(CDurationChunk* chunk);
  // The path of a note on its voice chunk (depth 3).
  void SetNotePath(CNoteBaseChunk* note);
  // The path, depth and score of another atom of the same target (the
  // inverse's raw constructor).
  void CopyTargetOf(const CVoiceChunkAtom& other);

  // The target found through the path; null when it is gone or of another
  // kind.
  CVerticalEventChunk* ResolveEvent();
  CDurationChunk* ResolveVoiceChunk();
  CNoteBaseChunk* ResolveNote();

 private:
  bool Resolve();
};
