// CScoreObject: base of every object of the score model, from the score down
// to a single notehead. It gives each object a four-character type code, a
// 32-bit identifier, the selected, highlighted and to-copy flags, the
// identifier lists through which a freshly loaded object finds its
// neighbours, the link to its MIDI twin (through CScoreSyncObject), and the
// virtual operations of the loading protocol.
//
// Loading protocol (whole files, part copies, the clipboard, merged pages):
// 1. the object factory creates each object from its record's type code and
//    identifier and calls its Load (CScoreObjectList::Load);
// 2. a map from identifier to object is built (CScoreObjectList::CreateMap);
// 3. ConnectSelf(map) on every object, in list order;
// 4. every object gets a fresh identifier from the receiving document's
//    generator, in list order (CIDRecalculator);
// 5. OnFinishLoading() on every object, in list order;
// 6. RemoveSelfIfInvalid on every object, in list order: an object answering
//    true has removed and destroyed itself; its list entry becomes null.
// Identifiers inside a stream therefore mean something only within it.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "score-base/midi-link/CScoreSyncObject.h"
#include "score-model/structure/CLoadIDLists.h"

class CQVFLoader;
class CRemovedObjectList;
class CScoreObjectList;

// The type code of a four-character text, first character in the most
// significant byte: MakeTypeCode("scor") is 0x73636F72.
constexpr unsigned long MakeTypeCode(const char (&code)[5]) {
  return (static_cast<unsigned long>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<unsigned long>(static_cast<unsigned char>(code[3]));
}

class CMeasureChunk;
class CScoreObjectMap;
class CScoreObjectPlaces;
class CScoreObjectPlacesReader;

class CScoreObject : public CScoreSyncObject {
 public:
  // No twin, the flags false, no identifier lists.
  CScoreObject(unsigned long type, unsigned int id);
  // A copy carries the twin pointer, the type code, the identifier, the flags
  // and the identifier lists (a highlighted copy counts as highlighted).
  CScoreObject(const CScoreObject& other);
  CScoreObject& operator=(const CScoreObject& other);
  ~CScoreObject() override;
  // Every object is deleted through here, whichever pointer it is deleted
  // by: it is destroyed, and its memory goes back where it came from (the
  // heap, or a load's block: CLoadObjectPool).
  void operator delete(CScoreObject* object, std::destroying_delete_t);

  // The kind of a spanner (LongChunkSubType); 0 for every other object.
  virtual int GetChunkSubType() const;

  virtual bool IsSelected() const;
  virtual void Select();
  virtual void Unselect();
  virtual bool IsHighlighted() const;
  virtual void Highlight();
  virtual void Unhighlight();
  // How many objects are highlighted now, with the measures whose own
  // highlight is on (CMeasure::MeasureHighlight): none, and unhighlighting
  // everything changes nothing.
  static int CountHighlighted() { return s_nHighlighted.load(std::memory_order_relaxed); }
  // How many times a highlight was turned on so far.
  static std::uint64_t CountHighlightsMade() { return s_nHighlightsMade.load(std::memory_order_relaxed); }
  virtual bool IsToCopy() const;
  // Containers pass the value down to their content.
  virtual void ToCopy(bool toCopy);
  // To copy := selected; returns it. Containers are to copy when any of
  // their content is.
  virtual bool SelectedToCopy();

  // Reads the class's record body; the base reads nothing. The factory does
  // not look at the result.
  virtual bool Load(CQVFLoader& loader);
  // Called once for every loaded object whose identifier stands in one of
  // this object's identifier lists; the class stores the pointer where the
  // identifier says and changes none of its lists. The base does nothing.
  virtual void ConnectSelfTo(CScoreObject* object);
  // Called once after loading: an object that finds itself unusable removes
  // itself from the model, reports itself (and what went with it) to the
  // list by identifier and type code when a list is given, is destroyed and
  // answers true. The base answers false.
  virtual bool RemoveSelfIfInvalid(CRemovedObjectList* removed);
  // Called once after every object is connected and renumbered.
  virtual void OnFinishLoading();
  // Appends the object to the list; containers append their content too.
  virtual void AddToList(CScoreObjectList& list);
  // The object as a symbol standing in a measure: what a dynamic_cast to
  // CMeasureChunk answers, without its walk over the class tree (a measure
  // asks it for each chunk it connects while loading). Null here.
  virtual CMeasureChunk* AsMeasureChunk();

  unsigned long GetType() const { return m_nType; }
  unsigned int GetID() const { return m_nID; }
  void SetID(unsigned int id) { m_nID = id; }
  // The type code as four characters, most significant byte first.
  CString GetTypeString() const;

  // True when id stands in the identifier list of that index.
  [[gnu::always_inline]] bool IsOnList(int list, unsigned int id) const {
    // The offered identifier is on its list, as long as the list is still
    // there; the offering's place is never negative, so neither is `list`.
    // Answered here, without a call: most questions a load asks are about
    // the identifier offered at that moment. Forced inline, since the
    // compiler otherwise keeps a call in the larger connecting functions.
    const ConnectCursor& offering = s_Offering;
    if (offering.self == this && offering.id == id && offering.list == static_cast<size_t>(list))
      return offering.list < m_LoadIDs.size();
    return ListHolds(list, id);
  }
  // For every identifier of every list, in order, that the map holds an
  // object for: ConnectSelfTo(that object). An identifier the map lacks
  // makes no call and is not entered into it.
  void ConnectSelf(CScoreObjectMap& byId);
  // The same through the places of a load's batch.
  void ConnectSelf(const CScoreObjectPlaces& byId);
  // The same through a reader of them, which a walk over the batch takes
  // once for all its objects.
  void ConnectSelf(const CScoreObjectPlacesReader& byId);
  // The same for the objects of a batch in turn, as one walk (below).
  class ConnectRun;
  // Asks the processor to fetch the object's first fields (its class, its
  // identifier lists, type and identifier), which a walk over a load's
  // objects reads first of each: a walk asks for them some objects ahead.
  // Null asks nothing. Changes nothing.
  static void Prefetch(const CScoreObject* object) {
    if (object == nullptr) return;
    __builtin_prefetch(object);
    __builtin_prefetch(&object->m_nType);
  }
  // Lets go of the identifier lists once every object of the load is
  // connected: nothing reads them afterwards.
  void ReleaseLoadIDs() { m_LoadIDs.Release(); }

 protected:
  // While ConnectSelf offers this object the object that place `index` of
  // list `list` names: true, with the two. False for a call from elsewhere.
  bool GetOfferedPlace(size_t& list, size_t& index) const;

  // One list per kind of link that the record names by identifier; filled by
  // Load, read only while loading, let go once the load is connected. (It
  // comes first so that the flags end the object: a derived class's first
  // small member then takes the room after them.)
  CLoadIDListsHandle m_LoadIDs;
  unsigned int m_nType;  // four ASCII characters, the first in the top byte
  unsigned int m_nID;    // unique within the document; 0 names no object
  BYTE m_bSelected;
  BYTE m_bHighlighted;
  BYTE m_bToCopy;

  // The count of highlighted objects takes a highlight turned on (+1) or
  // off (-1).
  static void CountHighlight(int change) {
    s_nHighlighted.fetch_add(change, std::memory_order_relaxed);
    if (change > 0) s_nHighlightsMade.fetch_add(1, std::memory_order_relaxed);
  }

 private:
  // The identifier that ConnectSelf is offering at the moment: which object,
  // from which of its lists and which place in it. A class that asks IsOnList
  // about the object it is being offered (a staff with thousands of spanners
  // does, once per spanner) then gets its answer without a walk over the
  // list, and one that keeps a slot per place (a staff's measures) finds the
  // slot. Each thread connects its own objects; a thread starts with no
  // offering (all zero, as every thread's storage does). The place is kept
  // as where the identifier stands in the lists' array, which stays put
  // while the object is connected: the walk sets it without working out
  // the place within the list, which only the few classes that ask for it
  // do (GetOfferedPlace).
  struct ConnectCursor {
    const CScoreObject* self;
    size_t list;
    const unsigned int* at;
    unsigned int id;
  };
  // Reached as the executable's own thread storage (every program links
  // the model in, none loads it as a shared library): the code compiled to
  // run in a shared library asks the runtime for the offering's address,
  // a call as far as the compiler knows, and a connection's walk then put
  // its values aside around each of its millions of offers.
  [[gnu::tls_model("initial-exec")]] static inline thread_local ConnectCursor s_Offering{};
  // IsOnList's walk over a list, for every question but the offered one.
  bool ListHolds(int list, unsigned int id) const;
  // ConnectSelf's walk over the lists, for either lookup.
  template <class Lookup>
  void ConnectThrough(const Lookup& byId);
  // The walk over the lists itself, with what identifier 0 names: it offers
  // each listed object in turn and leaves this object offered at its end
  // (an object without lists offers nothing and changes no offering).
  template <class Lookup>
  void ConnectLists(const Lookup& byId, CScoreObject* named0);
  // That walk over the object's lists as `walk` gives them, which holds at
  // least one list.
  template <class Lookup>
  void ConnectWalk(const Lookup& byId, CScoreObject* named0, const CLoadIDLists::Walk& walk);
  // ConnectLists through a reader, for a ConnectRun.
  void ConnectInRun(const CScoreObjectPlacesReader& byId, CScoreObject* named0);
  // Objects are made and destroyed on recognition workers too (never
  // highlighted there: the count moves only with a highlight).
  static std::atomic<int> s_nHighlighted;
  static std::atomic<std::uint64_t> s_nHighlightsMade;
  friend class CScoreLoadCheck;
  // Set only while the load check compares a batch of loaded objects with
  // what the parts reach (which of them it has met); 0 at every other time.
  BYTE m_nLoadMark = 0;
  // Where the object's memory came from: 0 for the heap, else its place in
  // a load's block, set by CLoadObjectPool::Make once the object is made. A
  // copy is the heap's, and an assignment keeps the object's own.
  friend class CLoadObjectPool;
  uint16_t m_nBlockPlace = 0;
};

// A walk that connects the objects of a load's batch one after the other,
// through one reader of the batch's places: each Connect does what
// ConnectSelf does, without what every object's connection would otherwise
// take again for itself. What identifier 0 names is looked up once for the
// walk, and the offering that stands when the run begins (none, unless the
// run is made inside another connection) is kept once and put back when
// the run ends: between two objects of the run the last one connected stays
// offered, which nothing asks about until the next one replaces it.
class CScoreObject::ConnectRun {
 public:
  explicit ConnectRun(const CScoreObjectPlacesReader& byId);
  ~ConnectRun() { s_Offering = m_Outer; }
  ConnectRun(const ConnectRun&) = delete;
  ConnectRun& operator=(const ConnectRun&) = delete;

  // What object->ConnectSelf(byId) does, within the run.
  void Connect(CScoreObject* object) const { object->ConnectInRun(m_Places, m_pNamed0); }
  // Connects the `count` objects from `objects` on, in order, as Connect
  // does for each (a null one is passed over), asking the processor for
  // each object and the objects it names some objects ahead of connecting
  // it: the objects a large score's load connects lie all over its
  // memory.
  void ConnectAll(CScoreObject* const* objects, size_t count) const;

 private:
  const CScoreObjectPlacesReader& m_Places;
  CScoreObject* m_pNamed0;
  ConnectCursor m_Outer;
};
