#include "score-model/structure/CScoreObjectList.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "score-model/elements/CHierarchy.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectFactory.h"

bool CScoreObjectList::Load(CQVFLoader& loader) {
  const unsigned int size = loader.GetSize();
  for (;;) {
    // A read before (the score record, the header) or in the last body ran
    // past the end of the data.
    if (loader.HasReadPastEnd()) return false;
    const unsigned int start = loader.GetPosition();
    if (start >= size) return true;
    // A frame cut short by the end of the data.
    if (size - start < static_cast<unsigned int>(QVF_FRAME_SIZE)) return false;

    unsigned int type = 0;
    unsigned int id = 0;
    const unsigned int length = loader.GetFrame(type, id);
    if (length == 0) return false;
    // A record that runs past the end of the data was cut off.
    if (length > size - start) return false;
    const unsigned int end = start + length;

    CScoreObject* object = CScoreObjectFactory::Create(type, id);
    if (object != nullptr) {
      object->Load(loader);
      push_back(object);
    }
    // The record length alone decides where the next record begins: a body
    // that read less is skipped to its end, one that read more is set back.
    // A length below the frame's ten bytes still moves the walk forward.
    if (loader.GetPosition() != end) loader.SetPosition(end);
  }
}

void CScoreObjectList::CreateMap(CScoreObjectMap& map) {
  // Identifiers up to a few times the number of objects go into the map's
  // array; a stray large one in a damaged stream does not blow it up.
  unsigned int highest = 0;
  for (CScoreObject* object : *this)
    if (object != nullptr) highest = std::max(highest, object->GetID());
  const size_t bound = 4 * size() + 1024;
  map.Reset(highest < bound ? highest : static_cast<unsigned int>(bound));
  for (CScoreObject* object : *this)
    if (object != nullptr) map[object->GetID()] = object;
}

void CScoreObjectList::HierarchySort() {
  // A stable sort: objects of one rank keep their order.
  std::stable_sort(begin(), end(), [](CScoreObject* a, CScoreObject* b) { return HierarchyCompare()(a, b); });
}
