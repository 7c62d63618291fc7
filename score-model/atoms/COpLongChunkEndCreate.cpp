#include "score-model/atoms/COpLongChunkEndCreate.h"

#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"

COpLongChunkEndCreate::COpLongChunkEndCreate(CLongChunkData* data, CMeasure* measure, unsigned long type,
                                             unsigned int id, int pos)
    : m_nType(type), m_nPos(pos) {
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
  m_IDs[PATH_SUBCHUNK] = data != nullptr ? data->GetID() : 0;
  m_Pointers[PATH_SUBCHUNK] = data;
}

COpLongChunkEndCreate::COpLongChunkEndCreate(const unsigned int* path, unsigned long type, int pos, CScore* score)
    : m_nType(type), m_nPos(pos) {
  m_nDepth = 0;
  CopyPath(path);
  m_IDs[PATH_MEASURE] = path[PATH_MEASURE];
  SetScore(score);
}

bool COpLongChunkEndCreate::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  CLongChunkData* data = nullptr;
  // The spanner the atom was made for, while its staff still lists it: no
  // search through the thousands of spanners of a long staff.
  auto* held = static_cast<CLongChunkData*>(m_Pointers[PATH_SUBCHUNK]);
  if (GetStaffPtr() != nullptr && GetStaffPtr()->HoldsLongChunk(held) && held->GetID() == m_IDs[PATH_SUBCHUNK])
    data = held;
  if (data == nullptr && GetStaffPtr() != nullptr) data = GetStaffPtr()->FindLongChunkByID(m_IDs[PATH_SUBCHUNK]);
  if (data == nullptr && GetPartPtr() != nullptr) data = GetPartPtr()->FindLongChunkByID(m_IDs[PATH_SUBCHUNK]);
  if (data == nullptr) return false;
  if (!DoIt(data, GetMeasurePtr(), m_nType, m_IDs[PATH_CHUNK], m_nPos)) return false;
  // With both markers in place the spanner acts at once: its pieces and the
  // notes it covers (an octave line's pitches, a trill's stems) are set up
  // when it is made, and again when undo or redo makes it anew.
  if (data->GetStartEnd() != nullptr && data->GetEndEnd() != nullptr) data->CheckMeasures();
  return true;
}

COperation* COpLongChunkEndCreate::CreateInverted() { return new COpLongChunkEndDel(m_IDs, m_nType, m_nPos, GetScore()); }

bool COpLongChunkEndCreate::DoIt(CLongChunkData* data, CMeasure* measure, unsigned long type, unsigned int id,
                                 int pos) {
  if (data == nullptr || measure == nullptr) return false;
  auto* end = new CLongChunkEnd(id, type);
  end->SetLogicalPos(pos);
  end->InsertSelfToMeasure(measure);
  data->SetEnd(end);
  // A start placed at the very position of an event begins with that event:
  // it goes before the events standing there (a new chunk would go behind
  // them, and the spanner would then begin with the next event), after the
  // other markers of that position.
  if (end->IsLeftEnd()) {
    int place = 0;
    for (const CMeasureChunk* each : measure->GetChunks()) {
      if (each == end || each->GetLogicalPos() > pos) break;
      if (each->GetLogicalPos() < pos) continue;
      if (each->GetType() == CVerticalEventChunk::kType) {
        measure->MoveToPlaceAmongEquals(end, place);
        break;
      }
      ++place;
    }
  }
  return true;
}
