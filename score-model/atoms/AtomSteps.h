// The two steps that the model's editing sources take around every atom,
// named once for all of them: a source brings them into its file-local
// namespace with using-declarations.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

namespace score_atom_steps {

// Executes the atom through the operator; an atom the operator does not take
// (or a missing operator) is deleted. Answers whether it ran.
inline bool Execute(CScoreOperator* op, CAtomOperation* atom) { return CScoreAtomOperation::ExecuteThrough(op, atom); }

// Whether the operator records its atoms for undo.
inline bool Records(const CScoreOperator* op) { return CScoreAtomOperation::Records(op); }

}  // namespace score_atom_steps
