#include "score-model/structure/CScoreObject.h"

#include <algorithm>

#include "score-model/structure/CLoadObjectPool.h"
#include "score-model/structure/CScoreObjectList.h"

CScoreObject::CScoreObject(unsigned long type, unsigned int id)
    : m_nType(static_cast<unsigned int>(type)),
      m_nID(id),
      m_bSelected(FALSE),
      m_bHighlighted(FALSE),
      m_bToCopy(FALSE) {}

CScoreObject::CScoreObject(const CScoreObject& other)
    : CScoreSyncObject(other),
      m_LoadIDs(other.m_LoadIDs),
      m_nType(other.m_nType),
      m_nID(other.m_nID),
      m_bSelected(other.m_bSelected),
      m_bHighlighted(other.m_bHighlighted),
      m_bToCopy(other.m_bToCopy) {
  // The load check's mark stays with its object: a copy made while a batch
  // stands marked (as it finishes) is no object of the batch.
  if (m_bHighlighted) CountHighlight(1);
}

CScoreObject& CScoreObject::operator=(const CScoreObject& other) {
  if (this == &other) return *this;
  CScoreSyncObject::operator=(other);
  m_LoadIDs = other.m_LoadIDs;
  m_nType = other.m_nType;
  m_nID = other.m_nID;
  m_bSelected = other.m_bSelected;
  CountHighlight((other.m_bHighlighted ? 1 : 0) - (m_bHighlighted ? 1 : 0));
  m_bHighlighted = other.m_bHighlighted;
  m_bToCopy = other.m_bToCopy;
  return *this;
}

CScoreObject::~CScoreObject() {
  if (m_bHighlighted) CountHighlight(-1);
}

void CScoreObject::operator delete(CScoreObject* object, std::destroying_delete_t) {
  // The whole object may begin before its score object part (a class that
  // derives from another base first); both are read before it is destroyed.
  void* memory = dynamic_cast<void*>(object);
  const uint16_t place = object->m_nBlockPlace;
  object->~CScoreObject();
  if (place == 0)
    ::operator delete(memory);
  else
    CLoadObjectPool::Give(memory, place);
}

std::atomic<int> CScoreObject::s_nHighlighted{0};
std::atomic<std::uint64_t> CScoreObject::s_nHighlightsMade{0};

int CScoreObject::GetChunkSubType() const { return 0; }

bool CScoreObject::IsSelected() const { return m_bSelected != FALSE; }
void CScoreObject::Select() { m_bSelected = TRUE; }
void CScoreObject::Unselect() { m_bSelected = FALSE; }
bool CScoreObject::IsHighlighted() const { return m_bHighlighted != FALSE; }
void CScoreObject::Highlight() {
  if (!m_bHighlighted) CountHighlight(1);
  m_bHighlighted = TRUE;
}
void CScoreObject::Unhighlight() {
  if (m_bHighlighted) CountHighlight(-1);
  m_bHighlighted = FALSE;
}
bool CScoreObject::IsToCopy() const { return m_bToCopy != FALSE; }
void CScoreObject::ToCopy(bool toCopy) { m_bToCopy = toCopy ? TRUE : FALSE; }

bool CScoreObject::SelectedToCopy() {
  m_bToCopy = m_bSelected;
  // A selected object is marked through its own marking, so that what it
  // holds goes with it (a selected stem copies its notes).
  if (m_bSelected) ToCopy(true);
  return m_bToCopy != FALSE;
}

bool CScoreObject::Load(CQVFLoader&) { return true; }
void CScoreObject::ConnectSelfTo(CScoreObject*) {}
bool CScoreObject::RemoveSelfIfInvalid(CRemovedObjectList*) { return false; }
void CScoreObject::OnFinishLoading() {}
void CScoreObject::AddToList(CScoreObjectList& list) { list.push_back(this); }
CMeasureChunk* CScoreObject::AsMeasureChunk() { return nullptr; }

CString CScoreObject::GetTypeString() const {
  CString text;
  text.Format("%c%c%c%c", static_cast<char>(m_nType >> 24), static_cast<char>(m_nType >> 16),
              static_cast<char>(m_nType >> 8), static_cast<char>(m_nType));
  return text;
}

// Kept out of line: the offered question, the common one, returns before
// the walk is set up.
[[gnu::noinline]] bool CScoreObject::ListHolds(int list, unsigned int id) const {
  if (list < 0 || static_cast<size_t>(list) >= m_LoadIDs.size()) return false;
  // A plain walk: the lists asked about this way are short (an event that
  // is offered a stem asks whether the stem's one-place list names it),
  // where the library's search, unrolled for long ranges, spends more on
  // sorting out the range than on the walk.
  const auto ids = m_LoadIDs[list];
  for (const unsigned int* at = ids.begin(), *end = ids.end(); at != end; ++at)
    if (*at == id) return true;
  return false;
}

bool CScoreObject::GetOfferedPlace(size_t& list, size_t& index) const {
  if (s_Offering.self != this) return false;
  list = s_Offering.list;
  index = static_cast<size_t>(s_Offering.at - m_LoadIDs[list].begin());
  return true;
}

void CScoreObject::ConnectSelf(CScoreObjectMap& byId) { ConnectThrough(byId); }

void CScoreObject::ConnectSelf(const CScoreObjectPlaces& byId) { ConnectThrough(byId.Read()); }

void CScoreObject::ConnectSelf(const CScoreObjectPlacesReader& byId) { ConnectThrough(byId); }

template <class Lookup>
void CScoreObject::ConnectThrough(const Lookup& byId) {
  // The offering is set before each call and put back once at the end:
  // nothing between two calls asks about it, and a nested connection puts
  // back all of this one's offering as it ends. Only a connection made
  // while another object is offered nests: one that finds none offered
  // keeps no copy and leaves none offered.
  if (m_LoadIDs.size() == 0) return;
  ConnectCursor& offering = s_Offering;
  const bool nested = offering.self != nullptr;
  ConnectCursor outer{};
  if (nested) outer = offering;
  ConnectLists(byId, byId.Find(0));
  if (nested)
    offering = outer;
  else
    offering.self = nullptr;
}

template <class Lookup>
void CScoreObject::ConnectLists(const Lookup& byId, CScoreObject* const named0) {
  if (m_LoadIDs.size() == 0) return;
  ConnectWalk(byId, named0, m_LoadIDs.ReadWalk());
}

// Inline in every walk: a run's walk over a large score's objects spends
// most of its own instructions here.
template <class Lookup>
[[gnu::always_inline]] inline void CScoreObject::ConnectWalk(const Lookup& byId, CScoreObject* const named0,
                                                             const CLoadIDLists::Walk& walk) {
  // A look up enters nothing: a large score's load looks up some million
  // identifiers.
  // The identifiers are read where they stand, each list's end taken as
  // the walk reaches it: ConnectSelfTo changes no list of the object it is
  // called on, so they stay where they are while it runs.
  // Empty slots (identifier 0) are common (an event's voice slots): what 0
  // names, nearly always nothing, is looked up once for all of them.
  ConnectCursor& offering = s_Offering;
  offering.self = this;
  // The lists stand one after the other in one array, each beginning where
  // the one before it ends: one walk over the array reads them all, and an
  // identifier that names an object finds its list and place from the
  // lists' ends, passing the lists it has gone beyond (a load's objects
  // have several short lists, many of them empty: none is set up on its
  // own).
  const unsigned int* const ids = walk.ids;
  const uint32_t* const ends = walk.ends;
  size_t list = 0;
  const unsigned int* end = ids + ends[0];  // where `list` ends
  const auto offer = [&](const unsigned int* const at, const unsigned int id, CScoreObject* const object) {
    while (at >= end) end = ids + ends[++list];
    offering.list = list;
    offering.at = at;
    offering.id = id;
    ConnectSelfTo(object);
  };
  // Where 0 names nothing (every load but a damaged file's), the walk
  // passes an empty slot at once, without taking what 0 names each time.
  if (named0 == nullptr) {
    for (const unsigned int* at = ids; at != walk.last; ++at) {
      const unsigned int id = *at;
      if (id == 0) continue;
      CScoreObject* const object = byId.Find(id);
      if (object != nullptr) offer(at, id, object);
    }
    return;
  }
  for (const unsigned int* at = ids; at != walk.last; ++at) {
    const unsigned int id = *at;
    CScoreObject* const object = id != 0 ? byId.Find(id) : named0;
    if (object != nullptr) offer(at, id, object);
  }
}

void CScoreObject::ConnectInRun(const CScoreObjectPlacesReader& byId, CScoreObject* named0) {
  ConnectLists(byId, named0);
}

CScoreObject::ConnectRun::ConnectRun(const CScoreObjectPlacesReader& byId)
    : m_Places(byId), m_pNamed0(byId.Find(0)), m_Outer(s_Offering) {}

void CScoreObject::ConnectRun::ConnectAll(CScoreObject* const* objects, size_t count) const {
  // Read once for the whole walk: the lookup's arrays stay in the walk's
  // registers across the classes' connecting calls.
  const CScoreObjectPlacesReader places = m_Places;
  CScoreObject* const named0 = m_pNamed0;
  // Nearly every object an object names lies elsewhere in memory (a beam's
  // stems, a stem's event): the walk asks for the objects that the object
  // kAhead places on names while it connects this one, and for the object
  // itself twice as far ahead, so that the fetches overlap instead of each
  // connection waiting for its own.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) Prefetch(objects[i + 2 * kAhead]);
    if (i + kAhead < count && objects[i + kAhead] != nullptr) {
      const CLoadIDLists::Walk ahead = objects[i + kAhead]->m_LoadIDs.ReadWalk();
      // An empty slot (identifier 0) names nothing worth fetching: an
      // event's voice slots are mostly empty, and a damaged file's object
      // that carries 0 is merely not fetched ahead.
      for (const unsigned int* at = ahead.ids; at != ahead.last; ++at)
        if (*at != 0) Prefetch(places.Find(*at));
    }
    CScoreObject* const object = objects[i];
    if (object == nullptr) continue;
    // An object whose lists are all empty offers nothing, and the one
    // connected before it stays offered, as between any two objects of
    // the run.
    const CLoadIDLists::Walk walk = object->m_LoadIDs.ReadWalk();
    if (walk.ids != walk.last) object->ConnectWalk(places, named0, walk);
  }
}
