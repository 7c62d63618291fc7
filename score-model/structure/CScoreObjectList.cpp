#include "score-model/structure/CScoreObjectList.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "score-model/elements/CHierarchy.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectFactory.h"

namespace {

// What a record of the native stream takes at least on average, for the
// list's first reservation: a little below a dense score's mean.
const unsigned int kBytesPerRecordGuess = 40;

}  // namespace

// A function of its own, never folded into its caller: a score's load calls
// it once, and the optimiser would otherwise fold it into that long
// function, where the record loop keeps its values in memory and calls the
// loader for each frame instead of reading it in place (some 14 more
// instructions a record).
[[gnu::noinline]] bool CScoreObjectList::Load(CQVFLoader& loader, LoadNotes* notes) {
  const unsigned int size = loader.GetSize();
  // Room for the records the rest of the data is likely to hold (a dense
  // score's records take some 48 bytes on average), so that a large file's
  // list does not double, and hold both arrays, where the load needs the most
  // memory; bounded by the data's size, and a list that needs more grows.
  if (loader.GetPosition() < size) reserve(this->size() + (size - loader.GetPosition()) / kBytesPerRecordGuess);
  for (;;) {
    // A read before (the score record, the header) or in the last body ran
    // past the end of the data.
    if (loader.HasReadPastEnd()) return false;
    const unsigned int start = loader.GetPosition();
    if (start >= size) return true;
    // Records are read in order, each from its own start: the bytes before
    // it can go (a file's, a few hundred pages at a time).
    loader.ForgetBytesBefore(start);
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
      if (notes != nullptr) {
        // Read while the object is fresh in the cache.
        if (object->GetID() > notes->highestID) notes->highestID = object->GetID();
        if (object->GetType() == notes->notedType) notes->places.push_back(this->size());
      }
      push_back(object);
    }
    // The record length alone decides where the next record begins: a body
    // that read less is skipped to its end, one that read more is set back.
    // A length below the frame's ten bytes still moves the walk forward.
    if (loader.GetPosition() != end) loader.SetPosition(end);
  }
}

void CScoreObjectList::CreateMap(CScoreObjectMap& map) {
  unsigned int highest = 0;
  for (CScoreObject* object : *this)
    if (object != nullptr) highest = std::max(highest, object->GetID());
  CreateMap(map, highest);
}

namespace {

// Identifiers up to a few times the number of objects go into a lookup's
// array; a stray large one in a damaged stream does not blow it up.
unsigned int ArrayBound(size_t objects, unsigned int highest) {
  const size_t bound = 4 * objects + 1024;
  return highest < bound ? highest : static_cast<unsigned int>(bound);
}

}  // namespace

void CScoreObjectList::CreateMap(CScoreObjectMap& map, unsigned int highest) {
  map.Reset(ArrayBound(size(), highest));
  for (CScoreObject* object : *this)
    if (object != nullptr) map[object->GetID()] = object;
}

void CScoreObjectList::CreatePlaces(CScoreObjectPlaces& places, unsigned int highest) const {
  places.Reset(*this, ArrayBound(size(), highest));
}

void CScoreObjectList::HierarchySort() {
  // A stable sort: objects of one rank keep their order.
  std::stable_sort(begin(), end(), [](CScoreObject* a, CScoreObject* b) { return HierarchyCompare()(a, b); });
}
