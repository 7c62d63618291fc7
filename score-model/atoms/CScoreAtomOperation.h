// CScoreAtomOperation: base of the atoms that change the score model. An atom
// reaches its target through a path of seven identifiers, one per level:
// part, system (one bar across all staves), staff, measure, chunk, sub-chunk
// and sub-sub-chunk; 0 marks a level that is not used. Next to the path it
// keeps one cached pointer per level, trusted only while the
// pointers-valid flag is set: between construction and the end of the first
// execution. Every later execution resolves the path again in the score
// (FindPointers), so an atom still works after its target was deleted and
// re-created with the same identifier.
//
// The depth says how many levels below the measure are searched: 0 none (a
// measure, or a new object not yet in its measure), 1 a measure chunk, 2 a
// sub-chunk of it, 3 a sub-sub-chunk. Atoms on barlines keep the part and
// the barline's identifier (chunk level; a jump symbol at the sub-chunk
// level) with depth 0 and find the barline through the part.
//
// The path members fill a given identifier array and pointer array, so that
// an atom can fill a second path of its own. Filled into the atom's own
// cache, SetPart, SetStaff and SetSystem with its part set the
// pointers-valid flag; the others leave it alone.
#pragma once

#include "operations/CAtomOperation.h"

class CBarlineChunk;
class CChunk;
class CJumpChunk;
class CMeasure;
class CPart;
class CScore;
class CScoreObject;
class CScoreOperator;
class CStaff;
class CSystem;

// The levels of a score path.
const int PATH_PART = 0;
const int PATH_SYSTEM = 1;
const int PATH_STAFF = 2;
const int PATH_MEASURE = 3;
const int PATH_CHUNK = 4;
const int PATH_SUBCHUNK = 5;
const int PATH_SUBSUBCHUNK = 6;
const int PATH_LEVELS = 7;

class CScoreAtomOperation : public CAtomOperation {
 public:
  // Every identifier and pointer 0, the flag false, no score, depth 0.
  CScoreAtomOperation();
  explicit CScoreAtomOperation(const CString& name);
  explicit CScoreAtomOperation(const unsigned int& nameId);

  // Fill a path from objects.
  void SetPart(CPart* part, unsigned int* ids, void** pointers);
  // With part also the system's part.
  void SetSystem(CSystem* system, unsigned int* ids, void** pointers, bool part);
  // The staff and the staff's part.
  void SetStaff(CStaff* staff, unsigned int* ids, void** pointers);
  // The measure, its staff and part, then its system without part.
  void SetMeasure(CMeasure* measure, unsigned int* ids, void** pointers);
  // Level 4, 5 or 6 of the atom's own path; a null object sets both the
  // identifier and the pointer to 0. Other levels are ignored.
  void SetChunk(int level, CScoreObject* object);

  // Resolves a path in score, storing each object found at its level of
  // pointers. False when there is no score or a level that is set is not
  // found; the chunk levels are searched only down to the atom's depth.
  bool FindPointers(CScore* score, unsigned int* ids, void** pointers);
  // Nulls the seven pointers and clears the flag.
  void RemovePointers();
  // Clears the flag: the next execution resolves the path again.
  void InvalidatePointers() override;
  // Score := the document's score; null without a document.
  void SetDocument(IScoreDocument* document) override;
  void SetScore(CScore* score) override { m_pScore = score; }
  // True when the join kinds match and are not 0, the other is a score atom
  // and both paths are equal.
  bool IsTheSameKind(CAtomOperation* other) override;
  // The join kind mixed with the seven identifiers of the path.
  size_t GetJoinKey() const override;
  // Marks the measure of the path as changed (looked up again: the change
  // may have removed it); a path that names no measure, or one no longer
  // found, counts as a change anywhere.
  void MarkChangedBars() override;

  // Executes the atom through the operator. An atom the operator does not
  // keep (no operation open, or its target is gone) is deleted; true when it
  // was executed and kept.
  static bool ExecuteThrough(CScoreOperator* op, CAtomOperation* atom);
  // Whether the operator keeps an undo history; without one the editing
  // members make their changes directly.
  static bool Records(const CScoreOperator* op);

  CScore* GetScore() const { return m_pScore; }
  int GetDepth() const { return m_nDepth; }
  void SetDepth(int depth) { m_nDepth = depth; }
  bool ArePointersValid() const { return m_bPointersValid; }
  unsigned int GetPathID(int level) const { return m_IDs[level]; }

 protected:
  // The first step of every Execute: resolves the path unless the cached
  // pointers are still valid; false (and the flag false) when it fails.
  bool EnsurePointers();

  CPart* GetPartPtr() const { return static_cast<CPart*>(m_Pointers[PATH_PART]); }
  CSystem* GetSystemPtr() const { return static_cast<CSystem*>(m_Pointers[PATH_SYSTEM]); }
  CStaff* GetStaffPtr() const { return static_cast<CStaff*>(m_Pointers[PATH_STAFF]); }
  CMeasure* GetMeasurePtr() const { return static_cast<CMeasure*>(m_Pointers[PATH_MEASURE]); }
  // Chunk levels hold CScoreObject pointers (SetChunk, FindPointers).
  CScoreObject* GetObjectPtr(int level) const { return static_cast<CScoreObject*>(m_Pointers[level]); }
  // Barline atoms: the part of the barline's bar and the barline at the
  // chunk level. Jump atoms: the part the jump's barline holds, the barline
  // and the jump at the sub-chunk level. Depth 0: the barline is found
  // through the part.
  void SetBarline(CBarlineChunk* barline);
  void SetJump(CJumpChunk* jump);
  // Resolves the path, then the barline (and the jump on it) by identifier;
  // null when any of them is gone.
  CBarlineChunk* FindBarline();
  CJumpChunk* FindJump();
  // Copies the identifiers of another path into the atom's own (the raw
  // constructors of the inverses).
  void CopyPath(const unsigned int* ids);
  // The same for a second path of the atom's own.
  void MarkChangedBar(const unsigned int* ids);

  unsigned int m_IDs[PATH_LEVELS];
  void* m_Pointers[PATH_LEVELS];
  bool m_bPointersValid;
  CScore* m_pScore;
  int m_nDepth;

 private:
  // Sets the flag when pointers is the atom's own cache.
  void MarkValidIfOwn(void** pointers);
};
