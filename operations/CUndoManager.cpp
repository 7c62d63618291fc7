/*
 * Keeps finished groups in one vector split by m_nCursor: indices up to it can be undone, those
 * after it redone. AddOperation cuts off the redo side before storing; Undo and Redo only move the
 * cursor and run groups, leaving the vector unchanged. The drop-down lists are read from the same
 * vector and cursor.
 */
#include "operations/CUndoManager.h"

#include "framework/foundation/CString.h"
#include "framework/windows/CListBox.h"
#include "operations/CMultiOperation.h"
#include "operations/COperation.h"
#include "operations/IScoreDocument.h"

CUndoManager::CUndoManager() : m_nCursor(-1), m_pDocument(nullptr) {}

CUndoManager::~CUndoManager() {
  for (COperation* operation : m_Operations) delete operation;
}

void CUndoManager::CountAutoSaveEdit() {
  if (m_pDocument != nullptr && m_pDocument->HasScore()) m_pDocument->ActionAutoSave();
}

void CUndoManager::AddOperation(COperation* operation) {
  if (operation == nullptr) return;
  CountAutoSaveEdit();
  // The redo side goes first so that the new group becomes the last entry: with 3 groups and the
  // cursor at 0, two are deleted and the new one lands at index 1.
  RemoveRedoOperations();
  m_Operations.push_back(operation);
  m_nCursor = static_cast<int>(m_Operations.size()) - 1;
}

bool CUndoManager::CanUndo() const { return !m_Operations.empty() && m_nCursor >= 0; }

bool CUndoManager::CanRedo() const {
  if (m_Operations.empty()) return false;
  // The cast keeps the comparison signed; unsigned, a cursor of -1 would turn into a huge number
  // and redo would be refused once everything was undone.
  return m_nCursor < static_cast<int>(m_Operations.size()) - 1;
}

bool CUndoManager::Undo() {
  if (!CanUndo()) return false;
  CountAutoSaveEdit();
  // The inverse is temporary; the stored group stays in place for Redo to execute again.
  COperation* inverted = m_Operations[m_nCursor]->CreateInverted();
  if (inverted != nullptr) {
    inverted->Execute();
    delete inverted;
  }
  --m_nCursor;
  return true;
}

bool CUndoManager::Redo() {
  if (!CanRedo()) return false;
  CountAutoSaveEdit();
  ++m_nCursor;
  m_Operations[m_nCursor]->Execute();
  return true;
}

int CUndoManager::GetUndoStackLength() const { return m_nCursor + 1; }

int CUndoManager::GetRedoStackLength() const {
  return static_cast<int>(m_Operations.size()) - (m_nCursor + 1);
}

COperation* CUndoManager::GetLastOperation() const {
  return CanUndo() ? m_Operations[m_nCursor] : nullptr;
}

bool CUndoManager::JoinLastInto(const COperation* earlier) {
  if (earlier == nullptr || m_nCursor < 1 || m_nCursor != static_cast<int>(m_Operations.size()) - 1) return false;
  if (m_Operations[m_nCursor - 1] != earlier) return false;
  auto* into = dynamic_cast<CMultiOperation*>(m_Operations[m_nCursor - 1]);
  auto* last = dynamic_cast<CMultiOperation*>(m_Operations[m_nCursor]);
  if (into == nullptr || last == nullptr) return false;
  // This empties last, so deleting it next frees none of the moved entries.
  into->AppendOperationsOf(*last);
  delete last;
  m_Operations.pop_back();
  --m_nCursor;
  return true;
}

void CUndoManager::RemoveRedoOperations() {
  while (static_cast<int>(m_Operations.size()) > m_nCursor + 1) {
    delete m_Operations.back();
    m_Operations.pop_back();
  }
}

std::vector<unsigned int> CUndoManager::GetContentsList(unsigned short kind) const {
  std::vector<unsigned int> names;
  if (kind == ID_EDIT_UNDO) {
    // With 1200 groups and the cursor at 1199 this lists indices 1199 down to 200.
    for (int i = m_nCursor; i >= 0 && names.size() < MAX_LIST_LENGTH; --i)
      names.push_back(m_Operations[i]->GetNameID());
  } else if (kind == ID_EDIT_REDO) {
    for (int i = m_nCursor + 1;
         i < static_cast<int>(m_Operations.size()) && names.size() < MAX_LIST_LENGTH; ++i)
      names.push_back(m_Operations[i]->GetNameID());
  }
  return names;
}

void CUndoManager::UpdateContentsList(CListBox* list, unsigned short kind) const {
  if (!list) return;
  list->ResetContent();
  for (unsigned int id : GetContentsList(kind)) {
    CString name;
    name.LoadString(id);
    list->AddString(name);
  }
}
