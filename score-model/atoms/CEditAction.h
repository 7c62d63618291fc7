// CEditAction: one named user action on the score operator for the length
// of a scope. An editing member that records several atoms opens one so
// that they undo together (nested actions join the outer one) and so that
// the atoms execute also when the operator keeps no undo history. Nothing
// happens without an operator.
#pragma once

#include "operations/CScoreOperator.h"

class CEditAction {
 public:
  CEditAction(CScoreOperator* op, unsigned int nameId) : m_pOperator(op) {
    if (m_pOperator != nullptr) m_pOperator->BeginOperation(nameId);
  }
  ~CEditAction() {
    if (m_pOperator != nullptr) m_pOperator->FinishOperation();
  }
  CEditAction(const CEditAction&) = delete;
  CEditAction& operator=(const CEditAction&) = delete;

 private:
  CScoreOperator* m_pOperator;
};
