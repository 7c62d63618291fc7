#include "score-model/structure/CScoreObjectFactory.h"

#include <map>
#include <mutex>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// The record classes of the native stream, by type code. A class is entered
// here as it is built, with the constructor arguments its record expects
// besides the identifier (defaults that the body then overwrites).
void RegisterRecordTypes(std::map<unsigned int, CScoreObjectFactory::CreateFunction>& classes) {
  classes[CPart::kType] = [](unsigned long, unsigned int id) -> CScoreObject* { return new CPart(id); };
  classes[CStaff::kType] = [](unsigned long, unsigned int id) -> CScoreObject* { return new CStaff(id); };
  classes[CSystem::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CSystem(id, 0, nullptr, -1);
  };
  classes[CMeasure::kType] = [](unsigned long, unsigned int id) -> CScoreObject* { return new CMeasure(id); };
  classes[CBarlineChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CBarlineChunk(id);
  };
  classes[CJumpChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CJumpChunk(id, 0);
  };
  classes[CClefChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* { return new CClefChunk(id); };
  classes[CKeySignatureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CKeySignatureChunk(id);
  };
  classes[CTimeSignatureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CTimeSignatureChunk(id);
  };
  classes[CVerticalEventChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CVerticalEventChunk(id);
  };
}

struct FactoryTable {
  FactoryTable() { RegisterRecordTypes(classes); }
  std::mutex lock;
  std::map<unsigned int, CScoreObjectFactory::CreateFunction> classes;
};

FactoryTable& Table() {
  static FactoryTable table;
  return table;
}

}  // namespace

void CScoreObjectFactory::Register(unsigned long type, CreateFunction create) {
  FactoryTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  if (create == nullptr)
    table.classes.erase(static_cast<unsigned int>(type));
  else
    table.classes[static_cast<unsigned int>(type)] = create;
}

CScoreObject* CScoreObjectFactory::Create(unsigned long type, unsigned int id) {
  CreateFunction create = nullptr;
  {
    FactoryTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.classes.find(static_cast<unsigned int>(type));
    if (it != table.classes.end()) create = it->second;
  }
  return create != nullptr ? create(type, id) : nullptr;
}

bool CScoreObjectFactory::IsKnown(unsigned long type) {
  FactoryTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.classes.count(static_cast<unsigned int>(type)) != 0;
}
