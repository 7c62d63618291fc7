#include "operations/CMultiOperation.h"

CMultiOperation::~CMultiOperation() {
  for (COperation* operation : m_Operations) delete operation;
}

COperation* CMultiOperation::CreateInverted() {
  CString name;
  name.Format("%s - inverted", m_strName.GetString());
  CMultiOperation* inverted = new CMultiOperation(name);
  for (auto it = m_Operations.rbegin(); it != m_Operations.rend(); ++it)
    inverted->AddOperation((*it)->CreateInverted());
  return inverted;
}

bool CMultiOperation::Execute() {
  for (COperation* operation : m_Operations) {
    operation->Execute();
    operation->MarkChangedBars();
    operation->InvalidatePointers();
  }
  return true;
}

void CMultiOperation::AddOperation(COperation* operation) {
  if (operation == nullptr) return;
  operation->InvalidatePointers();
  if (operation->GetJoinKind() == 0) {
    m_Operations.push_back(operation);
    return;
  }
  // Every entry that can join the operation has its join key: those
  // entries, newest first, are the list's walk from its end without the
  // entries that cannot join.
  std::vector<COperation*>& candidates = m_Joinable[operation->GetJoinKey()];
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!(*it)->IsJoinableWith(operation)) continue;
    // The entry absorbs the operation and deletes it.
    if ((*it)->JoinWith(operation)) {
      (*it)->InvalidatePointers();
      return;
    }
    break;
  }
  candidates.push_back(operation);
  m_Operations.push_back(operation);
}

void CMultiOperation::AppendOperationsOf(CMultiOperation& other) {
  if (&other == this) return;
  std::list<COperation*> entries;
  entries.swap(other.m_Operations);
  other.m_Joinable.clear();
  for (COperation* operation : entries) AddOperation(operation);
}
