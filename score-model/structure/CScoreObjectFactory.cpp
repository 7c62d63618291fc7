#include "score-model/structure/CScoreObjectFactory.h"

#include <map>
#include <mutex>

#include "score-model/structure/CScoreObject.h"

namespace {

// The record classes of the native stream, by type code. A class is entered
// here as it is built, with the constructor arguments its record expects
// besides the identifier (defaults that the body then overwrites).
void RegisterRecordTypes(std::map<unsigned int, CScoreObjectFactory::CreateFunction>&) {}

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
