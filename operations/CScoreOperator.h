// CScoreOperator: the handle through which every part of the system changes a
// score or its MIDI model. A caller opens an operation with the string
// identifier of its name, hands the operator one atom after another and
// closes the operation. Each atom is executed at once; the atoms of the whole
// action are collected into one CMultiOperation, which goes to the undo
// manager when the outermost level closes. An operator without an undo
// manager (loading, import, score templates, MIDI-to-score conversion,
// recognition) executes every atom and keeps no history.
//
// Callers pair each BeginOperation with one FinishOperation, or end the
// outermost level with CancelOperation instead.
#pragma once

class CAtomOperation;
class CMultiOperation;
class CScore;
class CScoreIdGenerator;
class CUndoManager;
class IScoreDocument;

class CScoreOperator {
 public:
  // Without a generator the operator creates one of its own (counter 0).
  CScoreOperator(IScoreDocument* document, CUndoManager* undoManager,
                 CScoreIdGenerator* generator);
  ~CScoreOperator();
  CScoreOperator(const CScoreOperator&) = delete;
  CScoreOperator& operator=(const CScoreOperator&) = delete;

  // Opens an operation, or nests into the open one. Only the outermost level
  // names the action (string-table identifier; 0 for unnamed internal work).
  void BeginOperation(unsigned int nameId);
  // Executes the atom and records it in the open group (which may join it
  // into an earlier atom of the same drag and delete it). False, with the
  // atom neither executed nor kept, when no operation is open; false, with
  // the atom not kept, when it fails to execute: the caller then disposes of
  // it.
  bool ExecuteAtom(CAtomOperation* atom);
  // Closes one level. At the outermost level a group with atoms goes to the
  // undo manager and the document is marked modified; without an undo
  // manager, or when empty, the group is discarded.
  void FinishOperation();
  // Reverts the open group (the inverses of its atoms in reverse order) and
  // discards it, whatever the nesting depth.
  void CancelOperation();

  // A new object identifier: the generator's counter, incremented.
  unsigned int GetNewID();

  IScoreDocument* GetDocument() const { return m_pDocument; }
  CUndoManager* GetUndoManager() const { return m_pUndoManager; }
  CScoreIdGenerator* GetIDGen() const { return m_pGenerator; }
  // A score that every score atom executed through this operator works on
  // instead of the document's (a recognised page's own score); null by
  // default.
  void SetScore(CScore* score) { m_pScore = score; }
  CScore* GetScore() const { return m_pScore; }
  int GetDepth() const { return m_nDepth; }
  CMultiOperation* GetCurrentOperation() const { return m_pCurrentOperation; }

 private:
  int m_nDepth;
  IScoreDocument* m_pDocument;
  CScore* m_pScore;
  CMultiOperation* m_pCurrentOperation;
  CUndoManager* m_pUndoManager;
  CScoreIdGenerator* m_pGenerator;
  bool m_bOwnsGenerator;
};
