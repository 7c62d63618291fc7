#include "score-model/structure/CScoreObject.h"

#include <algorithm>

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
  const auto ids = m_LoadIDs[list];
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool CScoreObject::GetOfferedPlace(size_t& list, size_t& index) const {
  if (s_Offering.self != this) return false;
  list = s_Offering.list;
  index = s_Offering.index;
  return true;
}

void CScoreObject::ConnectSelf(CScoreObjectMap& byId) { ConnectThrough(byId); }

void CScoreObject::ConnectSelf(const CScoreObjectPlaces& byId) { ConnectThrough(byId); }

void CScoreObject::PrefetchConnections(const CScoreObjectPlaces& byId) {
  for (size_t list = 0; list < m_LoadIDs.size(); ++list) {
    const CLoadIDLists::List ids = m_LoadIDs[list];
    // An empty slot (identifier 0) names nothing worth fetching: an event's
    // voice slots are mostly empty, and a damaged file's object that
    // carries 0 is merely not fetched ahead.
    for (const unsigned int id : ids) {
      if (id != 0) Prefetch(byId.Find(id));
    }
  }
}

template <class Lookup>
void CScoreObject::ConnectThrough(const Lookup& byId) {
  // The offering is set before each call and put back once at the end:
  // nothing between two calls asks about it, and a nested connection puts
  // back this one's as it ends.
  // One view of each list for all its identifiers (an object with a list
  // has its lists made: the view makes none). A look up enters nothing: a
  // large score's load looks up some million identifiers.
  // Empty slots (identifier 0) are common (an event's voice slots): what 0
  // names, nearly always nothing, is looked up once for all of them.
  // The offering's object and list are set once for each list: a nested
  // connection puts back all of this one's offering as it ends, so only the
  // place and the identifier change between offers.
  ConnectCursor& offering = s_Offering;
  const ConnectCursor outer = offering;
  CScoreObject* const named0 = m_LoadIDs.empty() ? nullptr : byId.Find(0);
  for (size_t list = 0; list < m_LoadIDs.size(); ++list) {
    const CLoadIDLists::List ids = m_LoadIDs[list];
    offering.self = this;
    offering.list = list;
    for (size_t i = 0; i < ids.size(); ++i) {
      // ConnectSelfTo may not touch the lists, but index them afresh anyway.
      const unsigned int id = ids[i];
      CScoreObject* object = id != 0 ? byId.Find(id) : named0;
      if (object == nullptr) continue;
      offering.index = i;
      offering.id = id;
      ConnectSelfTo(object);
    }
  }
  offering = outer;
}
