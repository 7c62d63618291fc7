// CMultiOperation: an ordered list of operations, executed in order and
// undone by the inverses of its entries in reverse order. It owns its
// entries.
#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "operations/COperation.h"

class CMultiOperation : public COperation {
 public:
  CMultiOperation() = default;
  explicit CMultiOperation(const CString& name) : COperation(name) {}
  explicit CMultiOperation(const unsigned int& nameId) : COperation(nameId) {}
  ~CMultiOperation() override;

  // A new multi-operation named "<name> - inverted" holding the inverses of
  // the entries in reverse order (joinable inverses join); this list keeps
  // its order.
  COperation* CreateInverted() override;
  // Executes every entry in order, lets it mark the bars it changed and then
  // forgets its cached pointers. An entry whose target is gone is skipped;
  // the others still run. True.
  bool Execute() override;

  // Takes the operation. Its cached pointers are forgotten; an operation of
  // join kind 0 is appended; otherwise the newest entry that is joinable
  // with it absorbs it (the whole list is searched), else it is appended.
  // Only the entries of the operation's join key are asked, newest first,
  // so that a group of many atoms takes each new one in constant time.
  void AddOperation(COperation* operation);

  // Moves every entry of the other group to the end of this one (as
  // AddOperation takes them, in order); the other group is left empty.
  void AppendOperationsOf(CMultiOperation& other);

  const std::list<COperation*>& GetOperations() const { return m_Operations; }
  bool IsEmpty() const { return m_Operations.empty(); }

 private:
  std::list<COperation*> m_Operations;  // in execution order, owned
  // The entries of a join kind other than 0, by join key, oldest first.
  std::unordered_map<size_t, std::vector<COperation*>> m_Joinable;
};
