// CScoreObjectMap: the objects of a load by identifier, while they connect to
// each other. A loaded stream numbers its objects closely from 1, so the map
// keeps the identifiers up to a bound in an array indexed by identifier and
// only the others (a damaged or sparsely numbered stream) in a hash table:
// a load of tens of thousands of objects then enters and looks them up
// without an allocation or a hash per object.
//
// As with any map, an identifier is either entered (with an object or with
// null) or absent; operator[] enters an absent identifier with null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

class CScoreObject;
class CScoreObjectPlacesReader;

class CScoreObjectMap {
 public:
  CScoreObjectMap() = default;
  CScoreObjectMap(std::initializer_list<std::pair<const unsigned int, CScoreObject*>> entries);

  // Empties the map and keeps identifiers 0 to bound (inclusive) in the
  // array; every other identifier goes to the hash table.
  void Reset(unsigned int bound);
  // Empties the map; the array keeps its bound.
  void clear();

  // The entry of id; an absent identifier is entered with null. A close
  // identifier is looked up inline (a load asks once per link).
  CScoreObject*& operator[](unsigned int id) {
    if (!IsDense(id)) return m_Sparse[id];
    if (m_Entered[id] == 0) {
      m_Entered[id] = 1;
      ++m_nDenseEntries;
    }
    return m_Dense[id];
  }
  // The object entered under id; null when it is entered with null or not
  // at all. Enters nothing.
  CScoreObject* Find(unsigned int id) const {
    if (IsDense(id)) return m_Dense[id];
    const auto it = m_Sparse.find(id);
    return it != m_Sparse.end() ? it->second : nullptr;
  }
  // The number of entered identifiers.
  size_t size() const { return m_nDenseEntries + m_Sparse.size(); }

 private:
  bool IsDense(unsigned int id) const { return id < m_Dense.size(); }

  std::vector<CScoreObject*> m_Dense;  // by identifier, below the bound
  std::vector<unsigned char> m_Entered;  // 1 for each of m_Dense's identifiers that is entered
  size_t m_nDenseEntries = 0;
  std::unordered_map<unsigned int, CScoreObject*> m_Sparse;
};

// The objects of a load's batch by identifier, as their places in the batch:
// four bytes an identifier instead of CScoreObjectMap's pointer and mark. A
// large score's objects connect through it while all of them, their
// identifier lists and the lookup stand at once, where the load needs the
// most memory. Identifiers up to a bound are kept in an array, the others in
// a hash table; of two objects with one identifier, the later in the batch
// is found. The batch must not change while the lookup is in use.
class CScoreObjectPlaces {
 public:
  // Enters every object of `batch` (null entries aside) under its
  // identifier; identifiers 0 to bound (inclusive) go to the array.
  void Reset(const std::vector<CScoreObject*>& batch, unsigned int bound);

  // The object entered under id; null when there is none.
  CScoreObject* Find(unsigned int id) const;
  // What a walk of many look-ups reads of the lookup, taken once.
  CScoreObjectPlacesReader Read() const;

 private:
  friend class CScoreObjectPlacesReader;
  // Find for an identifier past the array's bound.
  CScoreObject* FindSparse(unsigned int id) const;

  const std::vector<CScoreObject*>* m_pBatch = nullptr;
  std::vector<uint32_t> m_Dense;  // by identifier: 1 + the object's place, 0 for none
  std::unordered_map<unsigned int, size_t> m_Sparse;  // the object's place
};

// A load's places as a walk of many look-ups reads them: the array's start
// and length and the batch's start, taken once (CScoreObjectPlaces::Read).
// A walk keeps them in its registers, where it would read the lookup itself
// from memory again after each call it makes (a class's connecting might,
// as far as the compiler knows, change it). Finds what the lookup finds, as
// long as the lookup stands unchanged.
class CScoreObjectPlacesReader {
 public:
  CScoreObject* Find(unsigned int id) const {
    if (id < m_nDense) {
      const uint32_t place = m_pDense[id];
      return place != 0 ? m_pBatch[place - 1] : nullptr;
    }
    return m_pPlaces->FindSparse(id);
  }

 private:
  friend class CScoreObjectPlaces;
  explicit CScoreObjectPlacesReader(const CScoreObjectPlaces& places)
      : m_pDense(places.m_Dense.data()),
        m_nDense(places.m_Dense.size()),
        m_pBatch(places.m_pBatch != nullptr ? places.m_pBatch->data() : nullptr),
        m_pPlaces(&places) {}
  const uint32_t* m_pDense;
  size_t m_nDense;
  CScoreObject* const* m_pBatch;
  const CScoreObjectPlaces* m_pPlaces;
};

inline CScoreObjectPlacesReader CScoreObjectPlaces::Read() const { return CScoreObjectPlacesReader(*this); }

inline CScoreObject* CScoreObjectPlaces::Find(unsigned int id) const { return Read().Find(id); }
