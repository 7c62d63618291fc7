/*
 * Creates spanners from a numeric type code through a table that maps each code to a function
 * making that kind. The table starts with the built-in kinds, and RegisterKind can add, replace or
 * remove entries. Execute resolves the staff, lets DoIt make and insert the object, and then
 * restores its place in the staff's list if one was recorded. The identifier is given from
 * outside, so that redo brings back the same one.
 */
#include "score-model/atoms/COpLongChunkCreate.h"

#include <map>
#include <mutex>

#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/structure/CStaff.h"

namespace {

// The constructor fills the map without locking, since it runs inside the static initialisation in
// Kinds(). Later access to makers must hold lock. Makers with an unnamed second parameter ignore
// the subtype.
struct KindTable {
  KindTable() {
    makers[CBeamChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CBeamChunkData(id); };
    makers[CAll8ChunkData::kType] = [](unsigned int id, int sub) -> CLongChunkData* {
      return new CAll8ChunkData(id, sub);
    };
    makers[CTrillChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CTrillChunkData(id); };
    makers[CAccelerandoChunkData::kType] = [](unsigned int id, int sub) -> CLongChunkData* {
      return new CAccelerandoChunkData(id, sub);
    };
    makers[CHairpinChunkData::kType] = [](unsigned int id, int sub) -> CLongChunkData* {
      return new CHairpinChunkData(id, sub);
    };
    makers[CCrescendoChunkData::kType] = [](unsigned int id, int sub) -> CLongChunkData* {
      return new CCrescendoChunkData(id, sub);
    };
    makers[CGlissChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CGlissChunkData(id); };
    makers[CLongTremoloChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* {
      return new CLongTremoloChunkData(id);
    };
    makers[COssiaChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new COssiaChunkData(id); };
    makers[CLongPedalChunkData::kType] = [](unsigned int id, int sub) -> CLongChunkData* {
      return new CLongPedalChunkData(id, sub);
    };
    makers[CSlurChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CSlurChunkData(id); };
    makers[CTieChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CTieChunkData(id); };
    makers[CTupletChunkData::kType] = [](unsigned int id, int) -> CLongChunkData* { return new CTupletChunkData(id); };
  }
  std::mutex lock;
  std::map<unsigned long, COpLongChunkCreate::Maker> makers;
};

// A local static is built on first use, so kinds may register from static initialisers in other
// source files whatever their order. C++11 makes that first construction thread-safe.
KindTable& Kinds() {
  static KindTable table;
  return table;
}

}  // namespace

// An empty maker removes the kind; a filled one replaces any earlier maker for the same type.
void COpLongChunkCreate::RegisterKind(unsigned long type, Maker maker) {
  KindTable& table = Kinds();
  std::lock_guard<std::mutex> guard(table.lock);
  if (maker)
    table.makers[type] = maker;
  else
    table.makers.erase(type);
}

COpLongChunkCreate::COpLongChunkCreate(CStaff* staff, unsigned long type, unsigned int id, int subtype)
    : m_nType(type), m_nSubType(subtype), m_nIndex(-1) {
  SetStaff(staff, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpLongChunkCreate::COpLongChunkCreate(const unsigned int* path, unsigned long type, int subtype, CScore* score,
                                       int index)
    : m_nType(type), m_nSubType(subtype), m_nIndex(index) {
  CopyPath(path);
  SetScore(score);
}

bool COpLongChunkCreate::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  if (!DoIt(GetStaffPtr(), m_nType, m_IDs[PATH_CHUNK], m_nSubType)) return false;
  // Zero is a valid place, hence the test against negative values. An index of 2 sends the new
  // spanner to place 2, while -1 leaves it where InsertSelf put it.
  if (m_nIndex >= 0) GetStaffPtr()->MoveLongChunkTo(GetStaffPtr()->FindLongChunkByID(m_IDs[PATH_CHUNK]), m_nIndex);
  return true;
}

// The index is not passed on, because the deletion atom records the place itself when it executes.
COperation* COpLongChunkCreate::CreateInverted() { return new COpLongChunkDel(m_IDs, m_nType, m_nSubType, GetScore()); }

bool COpLongChunkCreate::DoIt(CStaff* staff, unsigned long type, unsigned int id, int subtype) {
  if (staff == nullptr) return false;
  // The maker is copied out under the lock and called after its release. A maker that itself calls
  // RegisterKind would otherwise block on the mutex, which is not recursive.
  Maker maker;
  {
    KindTable& table = Kinds();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.makers.find(type);
    if (it == table.makers.end()) return false;
    maker = it->second;
  }
  CLongChunkData* data = maker(id, subtype);
  if (data == nullptr) return false;
  data->InsertSelf(staff);
  return true;
}
