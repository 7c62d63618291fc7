// CUndoManager: the undo history of one document (or of one MIDI step
// recording): the finished groups, oldest first, and a cursor on the group
// that the next undo reverts. Undo executes the inverse of the group at the
// cursor and moves the cursor back; redo moves it forward and executes that
// group again. Storing a new group first deletes the groups after the cursor.
// The history has no length limit; the drop-down lists show at most 1000
// names.
#pragma once

#include <vector>

#include "framework/foundation/WinTypes.h"
#include "framework/foundation/Win32MessageCodes.h"

class CListBox;
class COperation;
class IScoreDocument;

// The commands of the undo and redo drop-downs: ID_EDIT_UNDO (57643) and
// ID_EDIT_REDO (57644) of the framework's command numbers.

class CUndoManager {
 public:
  // The most names one drop-down list shows.
  static const int MAX_LIST_LENGTH = 1000;

  CUndoManager();
  ~CUndoManager();
  CUndoManager(const CUndoManager&) = delete;
  CUndoManager& operator=(const CUndoManager&) = delete;

  // Stores a finished group (taking it) after deleting the redo side; the
  // cursor moves to it. Counts one edit for autosave.
  void AddOperation(COperation* operation);
  // False, changing nothing, when there is nothing to undo or redo. Each
  // counts one edit for autosave. The document's modified flag stays.
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The groups up to and including the cursor; the groups after it.
  int GetUndoStackLength() const;
  int GetRedoStackLength() const;
  // The group at the cursor; null when nothing can be undone. The document
  // compares it with one it remembered to learn whether anything was done.
  COperation* GetLastOperation() const;
  // When the group at the cursor is the newest and earlier is the group just
  // before it, the newest group's entries join earlier's (one undo step)
  // and the newest group is deleted; true then. False, changing nothing,
  // otherwise.
  bool JoinLastInto(const COperation* earlier);
  // Deletes every group after the cursor (all of them when the cursor is
  // before the first).
  void RemoveRedoOperations();

  // The name identifiers of the groups a drop-down of that kind lists, the
  // group that one undo (or redo) acts on first: from the cursor towards the
  // oldest for ID_EDIT_UNDO, from the group after the cursor towards the
  // newest for ID_EDIT_REDO, at most MAX_LIST_LENGTH; none for another kind.
  std::vector<unsigned int> GetContentsList(unsigned short kind) const;
  // Empties the list box and fills it with the string-table texts of those
  // names, one line per group.
  void UpdateContentsList(CListBox* list, unsigned short kind) const;

  // The document whose edits count for autosave; null for a history of its
  // own (MIDI step recording), which counts nothing.
  void SetDocument(IScoreDocument* document) { m_pDocument = document; }
  IScoreDocument* GetDocument() const { return m_pDocument; }

 private:
  void CountAutoSaveEdit();

  std::vector<COperation*> m_Operations;  // oldest first, owned
  int m_nCursor;                          // index of the group the next undo reverts; -1 before the first
  IScoreDocument* m_pDocument;
};
