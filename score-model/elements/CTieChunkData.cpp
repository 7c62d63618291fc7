#include "score-model/elements/CTieChunkData.h"

#include <set>

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CNoteChunk.h"

CTieChunkData::CTieChunkData(unsigned int id) : CLongChunkData(kType, id), m_pNotes{nullptr, nullptr} {}

CTieChunkData::~CTieChunkData() {
  if (m_pNotes[1] != nullptr) DeassociateDirect(m_pNotes[1]);
  if (m_pNotes[0] != nullptr) DeassociateDirect(m_pNotes[0]);
}

bool CTieChunkData::AssociateDirect(CNoteChunk* note) { return AssociateDirect(m_pNotes[0] == nullptr ? 0 : 1, note); }

bool CTieChunkData::AssociateDirect(int index, CNoteChunk* note) {
  if (note == nullptr || index < 0 || index > 1) return false;
  if (!(index == 0 ? note->SetTieOut(this) : note->SetTieIn(this))) return false;
  m_pNotes[index] = note;
  return true;
}

void CTieChunkData::DeassociateDirect(CNoteChunk* note) {
  if (note == nullptr) return;
  if (note == m_pNotes[0]) {
    m_pNotes[0] = nullptr;
    if (note->GetTieOut() == this) note->SetTieOut(nullptr);
  } else if (note == m_pNotes[1]) {
    m_pNotes[1] = nullptr;
    if (note->GetTieIn() == this) note->SetTieIn(nullptr);
  }
}

bool CTieChunkData::IsOnTie(const CNoteChunk* note, int direction) const {
  std::set<const CTieChunkData*> asked;
  const CTieChunkData* tie = this;
  if (note == m_pNotes[0] || note == m_pNotes[1]) return true;
  if (direction <= 0) {
    for (tie = this; tie != nullptr && asked.insert(tie).second;) {
      if (note == tie->m_pNotes[0] || note == tie->m_pNotes[1]) return true;
      tie = tie->m_pNotes[0] != nullptr ? tie->m_pNotes[0]->GetTieIn() : nullptr;
    }
  }
  if (direction >= 0) {
    asked.clear();
    for (tie = this; tie != nullptr && asked.insert(tie).second;) {
      if (note == tie->m_pNotes[0] || note == tie->m_pNotes[1]) return true;
      tie = tie->m_pNotes[1] != nullptr ? tie->m_pNotes[1]->GetTieOut() : nullptr;
    }
  }
  return false;
}

bool CTieChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (CScoreAtomOperation::Records(op)) return CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkDel(this));
  return COpLongChunkDel::DoIt(this);
}

bool CTieChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  return note != nullptr && AssociateDirect(note);
}

bool CTieChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  if (note == nullptr) return false;
  DeassociateDirect(note);
  return true;
}
