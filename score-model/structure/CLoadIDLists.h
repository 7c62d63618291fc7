// CLoadIDLists: the identifier lists of a score object while it loads, one
// list per kind of link that its record names by identifier (at most four).
//
// Every list lives in one array, one after the other, and the first few
// identifiers of the object stand in the object itself: most records name
// fewer than seven other objects (a parent, a stem, a few links), so a load
// of tens of thousands of objects fills their lists without an allocation
// per list or per object. Longer lists (a staff's measures and spanners, a
// measure's chunks) move to the heap.
//
// A list is reached through operator[], which answers a view with the
// members of a vector that the record readers use (size, empty, indexing,
// begin and end, assign, resize, push_back, clear). A view stays valid as
// long as the object's number of lists does not change; pointers into a list
// (its begin and end, references to an identifier) only until any list of the
// object grows or shrinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CLoadIDLists {
 public:
  static constexpr size_t kMaxLists = 4;

  // A view of one list; `Lists` is CLoadIDLists or const CLoadIDLists.
  template <class Lists, class Value>
  class ListView {
   public:
    ListView(Lists& lists, size_t list) : m_pLists(&lists), m_nList(list) {}
    // A view of a mutable object converts to a read-only one.
    template <class Other, class OtherValue>
    ListView(const ListView<Other, OtherValue>& other) : m_pLists(other.m_pLists), m_nList(other.m_nList) {}

    size_t size() const { return m_pLists->End(m_nList) - m_pLists->Begin(m_nList); }
    bool empty() const { return size() == 0; }
    Value& operator[](size_t i) const { return m_pLists->IDs()[m_pLists->Begin(m_nList) + i]; }
    Value* begin() const { return m_pLists->IDs() + m_pLists->Begin(m_nList); }
    Value* end() const { return m_pLists->IDs() + m_pLists->End(m_nList); }

    // The list becomes `count` copies of `id`.
    void assign(size_t count, unsigned int id) const {
      const size_t kept = size() < count ? size() : count;
      m_pLists->Resize(m_nList, count, id);
      // The places that Resize added hold id already.
      Value* ids = begin();
      for (size_t i = 0; i < kept; ++i) ids[i] = id;
    }
    // Cuts the list to `count`, or lengthens it with copies of `id`.
    void resize(size_t count, unsigned int id = 0) const { m_pLists->Resize(m_nList, count, id); }
    void push_back(unsigned int id) const { m_pLists->Resize(m_nList, size() + 1, id); }
    void clear() const { m_pLists->Resize(m_nList, 0, 0); }
    // Makes the list `count` long for the caller to fill at once, and
    // answers its first place: the places it adds hold no set value (a
    // record reader stores every one of them). Valid until any list of the
    // object grows or shrinks.
    Value* Places(size_t count) const { return m_pLists->Places(m_nList, count); }

   private:
    template <class, class>
    friend class ListView;
    Lists* m_pLists;
    size_t m_nList;
  };
  typedef ListView<CLoadIDLists, unsigned int> List;
  typedef ListView<const CLoadIDLists, const unsigned int> ConstList;

  CLoadIDLists() = default;
  CLoadIDLists(const CLoadIDLists& other);
  CLoadIDLists& operator=(const CLoadIDLists& other);
  ~CLoadIDLists();

  // The number of lists.
  size_t size() const { return m_nLists; }
  bool empty() const { return m_nLists == 0; }
  // `count` empty lists (at most kMaxLists); the storage stays for reuse.
  void Reset(size_t count) {
    m_nLists = static_cast<uint8_t>(count < kMaxLists ? count : kMaxLists);
    for (uint32_t& end : m_Ends) end = 0;
  }
  // Lists of the given lengths (at most kMaxLists of them), every
  // identifier 0: the lists a record fills, made in one step where a Reset
  // and an assign for each list would walk the bounds again for each. The
  // storage stays for reuse, as with Reset.
  void Shape(std::initializer_list<uint32_t> lengths) {
    // No list is kept should the storage grow.
    m_nLists = 0;
    size_t count = 0;
    size_t total = 0;
    for (const uint32_t length : lengths) {
      if (count == kMaxLists) break;
      total += length;
      m_Ends[count++] = static_cast<uint32_t>(total);
    }
    for (size_t i = count; i < kMaxLists; ++i) m_Ends[i] = 0;
    if (total > m_nCapacity) Reserve(total);
    unsigned int* ids = IDs();
    for (size_t i = 0; i < total; ++i) ids[i] = 0;
    m_nLists = static_cast<uint8_t>(count);
  }
  // Keeps the first `count` lists, or adds empty ones up to `count`.
  void resize(size_t count);
  // No lists.
  void clear() { Reset(0); }

  List operator[](size_t list) { return List(*this, list); }
  ConstList operator[](size_t list) const { return ConstList(*this, list); }

  // The lists as one walk over all of them reads them: their identifiers
  // stand one after the other from `ids` to `last`, list i ending at
  // ids + ends[i]. No lists, or only empty ones, give ids == last. Valid
  // as long as pointers into the lists are (above).
  struct Walk {
    const unsigned int* ids;
    const unsigned int* last;
    const uint32_t* ends;
  };
  Walk ReadWalk() const {
    const unsigned int* const ids = IDs();
    return {ids, m_nLists != 0 ? ids + m_Ends[m_nLists - 1] : ids, m_Ends};
  }

 private:
  static constexpr size_t kInline = 6;

  // Bound i is where list i begins and list i - 1 ends: 0 for i = 0, the
  // end of list i - 1 after it.
  size_t Bound(size_t i) const { return i == 0 ? 0 : m_Ends[i - 1]; }
  void SetBound(size_t i, size_t at) { m_Ends[i - 1] = static_cast<uint32_t>(at); }
  size_t Begin(size_t list) const { return Bound(list); }
  size_t End(size_t list) const { return m_Ends[list]; }
  // Makes list `list` `count` long; new places hold `id`. The lists after it
  // move along. Lists are mostly filled in order, the last one growing into
  // free room: that case is done here, without moving anything.
  void Resize(size_t list, size_t count, unsigned int id) {
    const size_t begin = Begin(list);
    const size_t end = End(list);
    if (end == Bound(m_nLists) && begin + count <= m_nCapacity) {
      unsigned int* ids = IDs();
      for (size_t i = end; i < begin + count; ++i) ids[i] = id;
      for (size_t i = list + 1; i <= m_nLists; ++i) SetBound(i, begin + count);
      return;
    }
    ResizeMoving(list, count, id);
  }
  // Resize without setting the places it adds, for a caller that fills the
  // whole list: a list of the same length, or the last one growing into
  // free room, is left as it stands.
  unsigned int* Places(size_t list, size_t count) {
    const size_t begin = Begin(list);
    const size_t end = End(list);
    if (end - begin != count) {
      if (end == Bound(m_nLists) && begin + count <= m_nCapacity)
        for (size_t i = list + 1; i <= m_nLists; ++i) SetBound(i, begin + count);
      else
        ResizeMoving(list, count, 0);
    }
    return IDs() + begin;
  }
  // Resize where the lists after this one move, or the array grows.
  void ResizeMoving(size_t list, size_t count, unsigned int id);
  // Room for `count` identifiers in all.
  void Reserve(size_t count);

  // The identifiers: in the object while they fit kInline, else on the heap.
  unsigned int* IDs() { return m_nCapacity > kInline ? m_Storage.heap : m_Storage.inline_; }
  const unsigned int* IDs() const { return m_nCapacity > kInline ? m_Storage.heap : m_Storage.inline_; }

  // The first few identifiers, or (with a capacity above kInline) the array
  // on the heap that holds them all: the lists take 48 bytes.
  union Storage {
    unsigned int inline_[kInline];
    unsigned int* heap;
  } m_Storage;
  uint32_t m_nCapacity = kInline;
  // Where each list ends in the identifiers (the first begins at 0, each
  // other one where the one before it ends): list i spans Bound(i) to
  // m_Ends[i]. The ends past the lists are 0.
  uint32_t m_Ends[kMaxLists] = {0, 0, 0, 0};
  uint8_t m_nLists = 0;
  // Lists taken from a block of CLoadIDListsPool (in the room the others
  // leave): set, and the place in the block, by the pool alone; a copy is
  // the heap's.
  bool m_bPooled = false;
  uint16_t m_nSlot = 0;

  friend class CLoadIDListsPool;
};

// The identifier lists of a load, taken from blocks of a few thousand
// instead of one heap allocation each: while a Scope stands on a thread,
// every object's lists made there come from the scope's blocks, in order.
// A large score's load makes and lets go of lists for every one of its
// hundreds of thousands of objects. Lists may outlive their scope and be let
// go on any thread: a block goes once its scope has ended and each of its
// lists is let go. While the scope stands, its objects are the loading
// thread's alone, and their lists go back without an atomic operation; a
// block whose every list went back goes at once.
class CLoadIDListsPool {
 public:
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class CLoadIDListsPool;
    struct Block;
    void NewBlock();
    Scope* m_pOuter = nullptr;
    Block* m_pBlock = nullptr;  // being filled
    size_t m_nNext = 0;         // its next free slot
    std::vector<Block*> m_Blocks;  // every block taken (null once gone)
  };

  // New empty lists: from the thread's scope's block, or the heap.
  static CLoadIDLists* Take();
  // Lets go of lists that Take made, or a heap copy.
  static void Give(CLoadIDLists* lists);

 private:
  // The next slot of the scope's block, which has one left.
  static CLoadIDLists* TakeSlot(Scope* scope);
  // Take without a scope (the heap's lists) or with its block full.
  static CLoadIDLists* TakeAside(Scope* scope);
};

// An object's identifier lists, kept off the object: nothing until a record
// or a setter fills them, and let go (Release) once the objects of a load
// are connected. An object that is never loaded, and every object after its
// load, carries one pointer instead of the lists themselves. Offers the
// members of CLoadIDLists that the objects use; an object without lists
// answers as one with no lists.
class CLoadIDListsHandle {
 public:
  CLoadIDListsHandle() = default;
  CLoadIDListsHandle(const CLoadIDListsHandle& other)
      : m_pLists(other.m_pLists != nullptr ? new CLoadIDLists(*other.m_pLists) : nullptr) {}
  CLoadIDListsHandle& operator=(const CLoadIDListsHandle& other);
  ~CLoadIDListsHandle() { Release(); }

  size_t size() const { return m_pLists != nullptr ? m_pLists->size() : 0; }
  bool empty() const { return size() == 0; }
  void Reset(size_t count) { Lists().Reset(count); }
  void Shape(std::initializer_list<uint32_t> lengths) { Lists().Shape(lengths); }
  void resize(size_t count) { Lists().resize(count); }
  void clear() {
    if (m_pLists != nullptr) m_pLists->clear();
  }
  CLoadIDLists::List operator[](size_t list) { return Lists()[list]; }
  CLoadIDLists::ConstList operator[](size_t list) const {
    // Every list of an object without lists is empty.
    return (m_pLists != nullptr ? *m_pLists : kNoLists)[list];
  }
  // The lists as one walk reads them (CLoadIDLists::ReadWalk); an object
  // without lists gives an empty walk.
  CLoadIDLists::Walk ReadWalk() const {
    return m_pLists != nullptr ? m_pLists->ReadWalk() : CLoadIDLists::Walk{nullptr, nullptr, nullptr};
  }
  // Lets go of the lists: the object has no lists afterwards.
  void Release() {
    if (m_pLists != nullptr) CLoadIDListsPool::Give(m_pLists);
    m_pLists = nullptr;
  }

 private:
  CLoadIDLists& Lists() {
    if (m_pLists == nullptr) m_pLists = CLoadIDListsPool::Take();
    return *m_pLists;
  }

  static const CLoadIDLists kNoLists;

  CLoadIDLists* m_pLists = nullptr;
};
