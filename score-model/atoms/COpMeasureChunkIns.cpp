#include "score-model/atoms/COpMeasureChunkIns.h"

#include "score-model/atoms/COpMeasureChunkDel.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"

namespace {

const unsigned long kClef = MakeTypeCode("clef");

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

bool COpMeasureChunkIns::DoIt(unsigned long type, unsigned int id, CMeasure* measure, int pos, int) {
  if (type == kClef || measure == nullptr) return false;
  CScoreObject* object = CScoreObjectFactory::Create(type, id);
  auto* chunk = dynamic_cast<CMeasureChunk*>(object);
  if (chunk == nullptr) {
    delete object;
    return false;
  }
  chunk->SetLogicalPos(pos);
  chunk->InsertSelfToMeasure(measure);
  return true;
}
