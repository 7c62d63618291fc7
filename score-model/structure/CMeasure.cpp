#include "score-model/structure/CMeasure.h"

#include "file-formats/native/CQVFSaver.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

CMeasure::CMeasure(unsigned int id) : CScoreObject(kType, id), m_pSystem(nullptr), m_pStaff(nullptr), m_bShown(true), m_bVisibleInLayout(true) {}

CMeasure::~CMeasure() = default;

void CMeasure::CreateMeasure(CSystem* bar, CStaff* staff) {
  m_pSystem = bar;
  m_pStaff = staff;
  if (bar != nullptr && staff != nullptr) {
    bar->SetMeasure(staff->GetIndex(), this);
    staff->SetMeasure(bar->GetIndex(), this);
  }
}

CChunk* CMeasure::FindChunkByID(unsigned int) const { return nullptr; }

void CMeasure::Save(CQVFSaver& saver, bool copyOnly) {
  if (copyOnly && !IsToCopy()) return;
  saver.StartObject(GetType(), GetID());
  saver.FinishObject();
}
