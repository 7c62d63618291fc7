/*
 * Builds a measure chunk from its type code and inserts it into a measure. Execute resolves the
 * measure, then DoIt has the factory make the object, checks its class, sets its values and
 * inserts it. The chunk gets the stored identifier, so a chunk brought back by undo can be found
 * again by atoms that name it in their paths.
 */
#include "score-model/atoms/COpMeasureChunkIns.h"

#include "score-model/atoms/COpMeasureChunkDel.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CMidiChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"

namespace {

const unsigned long kClef = MakeTypeCode("clef");
const unsigned long kSysEx = MakeTypeCode("sysx");
const unsigned long kMeta = MakeTypeCode("meta");

}  // namespace

COpMeasureChunkIns::COpMeasureChunkIns(CMeasure* measure, unsigned long type, int pos, unsigned int id, int subtype)
    : m_nType(type), m_nPos(pos), m_nSubType(subtype) {
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpMeasureChunkIns::COpMeasureChunkIns(const unsigned int* path, unsigned long type, int pos, int subtype)
    : m_nType(type), m_nPos(pos), m_nSubType(subtype) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpMeasureChunkIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  return DoIt(m_nType, m_IDs[PATH_CHUNK], GetMeasurePtr(), m_nPos, m_nSubType);
}

COperation* COpMeasureChunkIns::CreateInverted() {
  auto* inverse = new COpMeasureChunkDel(m_IDs, m_nType, m_nPos, m_nSubType);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureChunkIns::DoIt(unsigned long type, unsigned int id, CMeasure* measure, int pos, int subtype) {
  // Refused before the factory runs, so nothing has to be freed.
  if (type == kClef || measure == nullptr) return false;
  CScoreObject* object = CScoreObjectFactory::Create(type, id);
  auto* chunk = dynamic_cast<CMeasureChunk*>(object);
  if (chunk == nullptr) {
    // The object may be null or of another class; delete accepts both.
    delete object;
    return false;
  }
  // System-exclusive and meta events take their kind from the subtype.
  if (auto* midi = dynamic_cast<CMidiChunk*>(chunk); midi != nullptr && midi->GetData().data.empty()) {
    // This is a copy, so the subtype reaches the chunk only through SetData. Other MIDI types
    // leave it unused.
    CMidiChunkData data = midi->GetData();
    if (data.type == kSysEx || data.type == kMeta) {
      data.subtype = subtype;
      midi->SetData(data);
    }
  }
  // Set before the insertion, so that the measure receives the chunk with its position already in
  // place.
  chunk->SetLogicalPos(pos);
  chunk->InsertSelfToMeasure(measure);
  return true;
}
