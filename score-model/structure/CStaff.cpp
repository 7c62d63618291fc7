#include "score-model/structure/CStaff.h"

#include "file-formats/native/CQVFSaver.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSystemManager.h"

CStaff::CStaff(unsigned int id) : CScoreObject(kType, id), m_pManager(nullptr), m_nIndex(0), m_nStaffType(0) {}

CStaff::~CStaff() = default;

void CStaff::CreateStaff(CSystemManager* manager, int index, int barCount) {
  m_pManager = manager;
  m_nIndex = index;
  m_Measures.assign(static_cast<size_t>(barCount > 0 ? barCount : 0), nullptr);
}

CMeasure* CStaff::GetMeasure(int pos) const {
  if (pos < 0 || pos >= GetNumOfMeasures()) return nullptr;
  return m_Measures[static_cast<size_t>(pos)];
}

void CStaff::SetMeasure(int pos, CMeasure* measure) {
  if (pos < 0) return;
  if (pos >= GetNumOfMeasures()) m_Measures.resize(static_cast<size_t>(pos) + 1, nullptr);
  m_Measures[static_cast<size_t>(pos)] = measure;
}

int CStaff::FindMeasure(const CMeasure* measure) const {
  for (int i = 0; i < GetNumOfMeasures(); ++i)
    if (m_Measures[static_cast<size_t>(i)] == measure) return i;
  return -1;
}

void CStaff::InsertMeasureAtPos(int pos, CMeasure* measure) {
  if (pos < 0) pos = 0;
  if (pos > GetNumOfMeasures()) pos = GetNumOfMeasures();
  m_Measures.insert(m_Measures.begin() + pos, measure);
}

void CStaff::RemoveMeasureAtPos(int pos, bool) {
  if (pos < 0 || pos >= GetNumOfMeasures()) return;
  m_Measures.erase(m_Measures.begin() + pos);
}

CPart* CStaff::GetPart() const { return m_pManager != nullptr ? m_pManager->GetPart() : nullptr; }

CMeasure* CStaff::FindMeasureByID(unsigned int id) const {
  for (CMeasure* measure : m_Measures) {
    if (measure != nullptr && measure->GetID() == id) return measure;
  }
  return nullptr;
}

void CStaff::AddToList(CScoreObjectList& list) { list.push_back(this); }

void CStaff::Save(CQVFSaver& saver, bool copyOnly) {
  if (copyOnly && !IsToCopy()) return;
  saver.StartObject(GetType(), GetID());
  saver.FinishObject();
}
