// COperation: base of every undoable change. An operation can execute itself
// and create its own inverse. Atoms change one property of one object, or
// insert or delete one object; a multi-operation is an ordered list of
// operations; the score operator collects the atoms of one user action into
// one multi-operation, which the undo manager keeps.
#pragma once

#include <cstddef>

#include "framework/foundation/CString.h"

class COperation {
 public:
  COperation();
  explicit COperation(const CString& name);
  // The string-table identifier of the name shown in the undo and redo lists.
  explicit COperation(const unsigned int& nameId);
  virtual ~COperation();
  COperation(const COperation&) = delete;
  COperation& operator=(const COperation&) = delete;

  // A new operation (owned by the caller) that undoes this one.
  virtual COperation* CreateInverted() = 0;
  // Makes the change; false when it could not be made (nothing changed).
  virtual bool Execute() = 0;
  // Asked of an older operation with a newer one of the same drag.
  virtual bool IsJoinableWith(COperation* newer);
  // Takes the newer operation's new value and deletes it; true when joined.
  virtual bool JoinWith(COperation* newer);
  // A number that two operations joinable with each other always share (the
  // join kind here; atoms mix in the identifiers of their target), so that a
  // group asks only the entries with the new operation's number whether
  // they join it. Operations that never join may share any number.
  virtual size_t GetJoinKey() const;
  // Forgets cached pointers: the next execution looks its targets up again.
  virtual void InvalidatePointers();
  // Called after each execution (the first, an undo's, a redo's): tells the
  // model which of its bars the change reached, so that the voice order of
  // those bars is traced again at the next reordering. An operation of
  // several entries leaves it to its entries.
  virtual void MarkChangedBars() {}

  const CString& GetName() const { return m_strName; }
  unsigned int GetNameID() const { return m_nNameID; }
  // 0 for an operation that never joins.
  unsigned int GetJoinKind() const { return m_nJoinKind; }

 protected:
  CString m_strName;
  unsigned int m_nNameID;
  unsigned int m_nJoinKind;
};
