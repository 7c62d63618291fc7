/*
 * Runs atoms against the model at once and gathers them into one group per user action.
 * BeginOperation and FinishOperation count nesting in m_nDepth; the group exists from the
 * outermost begin until its finish or a cancel, and ExecuteAtom refuses atoms while there is none.
 * A finished group passes to the undo manager, which then owns it, or is deleted.
 */
#include "operations/CScoreOperator.h"

#include "operations/CAtomOperation.h"
#include "operations/CMultiOperation.h"
#include "operations/CUndoManager.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

CScoreOperator::CScoreOperator(IScoreDocument* document, CUndoManager* undoManager,
                               CScoreIdGenerator* generator)
    : m_nDepth(0),
      m_pDocument(document),
      m_pScore(nullptr),
      m_pCurrentOperation(nullptr),
      m_pUndoManager(undoManager),
      m_pGenerator(generator),
      m_bOwnsGenerator(generator == nullptr) {
  if (m_bOwnsGenerator) m_pGenerator = new CScoreIdGenerator;
}

CScoreOperator::~CScoreOperator() {
  // An operation left open is discarded: its atoms have made their changes.
  delete m_pCurrentOperation;
  if (m_bOwnsGenerator) delete m_pGenerator;
}

void CScoreOperator::BeginOperation(unsigned int nameId) {
  ++m_nDepth;
  if (m_nDepth == 1) m_pCurrentOperation = new CMultiOperation(nameId);
}

bool CScoreOperator::ExecuteAtom(CAtomOperation* atom) {
  if (m_pCurrentOperation == nullptr || atom == nullptr) return false;
  atom->SetDocument(m_pDocument);
  if (m_pScore != nullptr) atom->SetScore(m_pScore);
  // The change is made here, before the group is finished: later atoms and
  // the caller see the model already changed.
  if (!atom->Execute()) return false;
  // Must come before AddOperation, which makes the atom forget its cached pointers and may delete
  // it by joining; for that reason the caller cannot rely on the atom after success.
  atom->MarkChangedBars();
  m_pCurrentOperation->AddOperation(atom);
  return true;
}

void CScoreOperator::FinishOperation() {
  if (m_nDepth == 0) return;  // nothing open
  if (--m_nDepth != 0) return;
  CMultiOperation* group = m_pCurrentOperation;
  // Cleared before the hand-over, so that the destructor does not delete a group the undo manager
  // owns.
  m_pCurrentOperation = nullptr;
  if (group != nullptr && !group->IsEmpty() && m_pUndoManager != nullptr) {
    if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(TRUE);
    m_pUndoManager->AddOperation(group);
  } else {
    delete group;
  }
}

void CScoreOperator::CancelOperation() {
  if (m_pCurrentOperation == nullptr) return;
  COperation* inverted = m_pCurrentOperation->CreateInverted();
  inverted->Execute();
  delete inverted;
  delete m_pCurrentOperation;
  m_pCurrentOperation = nullptr;
  // A FinishOperation still to come from an abandoned level then finds depth 0 and does nothing.
  m_nDepth = 0;
}

unsigned int CScoreOperator::GetNewID() { return m_pGenerator->GetNewID(); }
