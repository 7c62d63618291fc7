// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: the framework's hash map.
//
// A fixed table of buckets (17 unless InitHashTable sets another size),
// allocated at the first insertion and freed when the map becomes empty; no
// rehashing as the map grows. Each bucket is a singly linked chain of
// associations, the newest first. An association stores the key's full
// 32-bit hash; its bucket is that hash modulo the table size. Associations
// come from CPlex blocks like list nodes and are released only when the map
// becomes empty or is destroyed.
//
// Iteration (GetStartPosition, GetNextAssoc) runs in bucket order, newest
// first within a bucket, and visits every entry exactly once.
//
// Hashes (HashKey): an integer key shifted right by 4 (an arithmetic shift for
// signed types), then taken as an unsigned 32-bit value; a pointer key's
// address shifted right by 4, then taken as an unsigned 32-bit value; a text
// key h = h * 33 + c over its bytes (c a signed byte, modulo 2^32). Other key
// types provide an explicit specialisation of HashKey.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/foundation/CObject.h"
#include "framework/foundation/CPlex.h"
#include "framework/foundation/CString.h"

// The table size of a map until InitHashTable chooses another.
#define AFX_DEFAULT_HASH_TABLE_SIZE 17

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  using K = std::remove_cvref_t<ARG_KEY>;
  if constexpr (std::is_pointer_v<K>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else if constexpr (std::is_enum_v<K>) {
    return static_cast<UINT>(static_cast<std::underlying_type_t<K>>(key) >> 4);
  } else {
    static_assert(std::is_integral_v<K>, "HashKey needs a specialisation for this key type");
    return static_cast<UINT>(key >> 4);
  }
}

// The text hash; a null text hashes as the empty text.
inline UINT AfxHashText(LPCSTR key) {
  UINT nHash = 0;
  if (key != nullptr)
    for (const char* p = key; *p != '\0'; p++)
      nHash = nHash * 33 + static_cast<UINT>(static_cast<int>(static_cast<signed char>(*p)));
  return nHash;
}
template <>
inline UINT HashKey<LPCSTR>(LPCSTR key) {
  return AfxHashText(key);
}
template <>
inline UINT HashKey<const CString&>(const CString& key) {
  return AfxHashText(key);
}

// Key equality of the maps: the stored key against the key asked for.
template <class KEY, class ARG_KEY>
inline bool AfxCompareKeys(const KEY& storedKey, const ARG_KEY& key) {
  if constexpr (std::is_same_v<KEY, CString> && std::is_convertible_v<ARG_KEY, LPCSTR>) {
    // A null text counts as the empty text.
    LPCSTR psz = key;
    return std::strcmp(storedKey, psz != nullptr ? psz : "") == 0;
  } else {
    return storedKey == key;
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  struct CAssoc {
    KEY key;
    VALUE value;
    CAssoc* pNext;  // next association of the same bucket
    UINT nHash;     // the key's full hash
  };

  // nBlockSize: associations per allocated block (a value below 1 becomes 10).
  explicit CMap(int nBlockSize = 10) : m_nNodesPerBlock(nBlockSize < 1 ? 10 : nBlockSize) {}
  ~CMap() override { RemoveAll(); }
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  int GetCount() const { return m_nNodes; }
  int GetSize() const { return m_nNodes; }
  BOOL IsEmpty() const { return m_nNodes == 0; }
  UINT GetHashTableSize() const { return m_nBuckets; }

  // TRUE and the value when the key is present, else FALSE.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const;
  // The value slot of the key; an absent key gets a new association with a
  // default value at the front of its bucket (the table is allocated first
  // when needed).
  VALUE& operator[](ARG_KEY key);
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  // Unlinks and frees the key's association; TRUE when it was present.
  BOOL RemoveKey(ARG_KEY key);
  // Frees the table and every association and block.
  void RemoveAll();

  // Null for an empty map, otherwise BEFORE_START_POSITION.
  POSITION GetStartPosition() const { return m_nNodes == 0 ? nullptr : BEFORE_START_POSITION; }
  // The key and value at rNextPosition; rNextPosition moves on to the next
  // association, null after the last. A null position returns at once.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

  // Sets the table size (0 means the default, 17) and, with bAllocNow,
  // allocates the table at once. Entries already present are moved into the
  // new table.
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

  // The association of key, or null; nHashBucket and nHashValue receive the
  // key's bucket and hash either way.
  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const;

 protected:
  CAssoc* NewAssoc(ARG_KEY key);
  void FreeAssoc(CAssoc* pAssoc);

  CAssoc** m_pBuckets = nullptr;                   // bucket heads; null until the first insertion
  UINT m_nBuckets = AFX_DEFAULT_HASH_TABLE_SIZE;  // table size
  int m_nNodes = 0;                                // number of entries
  CAssoc* m_pFreeNodes = nullptr;                  // chain of free associations
  CPlex* m_pBlockChain = nullptr;                  // chain of association blocks
  int m_nNodesPerBlock;                            // associations per block
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  if (nHashSize == 0) nHashSize = AFX_DEFAULT_HASH_TABLE_SIZE;
  CAssoc** pOldBuckets = m_pBuckets;
  const UINT nOldBuckets = m_nBuckets;
  m_pBuckets = nullptr;
  m_nBuckets = nHashSize;
  // A map holding entries keeps them: they move into the new table.
  if (bAllocNow || m_nNodes > 0) m_pBuckets = new CAssoc*[nHashSize]();
  if (pOldBuckets != nullptr) {
    for (UINT b = 0; b < nOldBuckets; b++) {
      for (CAssoc* pAssoc = pOldBuckets[b]; pAssoc != nullptr;) {
        CAssoc* pNext = pAssoc->pNext;
        const UINT nBucket = pAssoc->nHash % m_nBuckets;
        pAssoc->pNext = m_pBuckets[nBucket];
        m_pBuckets[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] pOldBuckets;
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
  if (m_pBuckets != nullptr) {
    if constexpr (!std::is_trivially_destructible_v<KEY> || !std::is_trivially_destructible_v<VALUE>) {
      for (UINT b = 0; b < m_nBuckets; b++) {
        for (CAssoc* pAssoc = m_pBuckets[b]; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
          pAssoc->key.~KEY();
          pAssoc->value.~VALUE();
        }
      }
    }
    delete[] m_pBuckets;
    m_pBuckets = nullptr;
  }
  m_nNodes = 0;
  m_pFreeNodes = nullptr;
  if (m_pBlockChain != nullptr) m_pBlockChain->FreeDataChain();
  m_pBlockChain = nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(
    ARG_KEY key) {
  if (m_pFreeNodes == nullptr) {
    // A new block; its associations are pushed last first, so that the first
    // association of the block is handed out first.
    CPlex* pBlock = CPlex::Create(m_pBlockChain, static_cast<UINT>(m_nNodesPerBlock), sizeof(CAssoc));
    CAssoc* pAssocs = static_cast<CAssoc*>(pBlock->data());
    for (int i = m_nNodesPerBlock; i-- > 0;) {
      pAssocs[i].pNext = m_pFreeNodes;
      m_pFreeNodes = &pAssocs[i];
    }
  }
  CAssoc* pAssoc = m_pFreeNodes;
  m_pFreeNodes = m_pFreeNodes->pNext;
  m_nNodes++;
  // Key and value start zeroed; then the key is stored and the value
  // default-constructed.
  std::memset(static_cast<void*>(&pAssoc->key), 0, sizeof(KEY));
  std::memset(static_cast<void*>(&pAssoc->value), 0, sizeof(VALUE));
  if constexpr (std::is_same_v<KEY, CString> && std::is_convertible_v<ARG_KEY, LPCSTR>) {
    LPCSTR psz = key;
    // The text is copied as it stands (never read as a string-table number).
    ::new (static_cast<void*>(&pAssoc->key)) KEY(psz != nullptr ? psz : "", psz != nullptr ? static_cast<int>(std::strlen(psz)) : 0);
  } else {
    ::new (static_cast<void*>(&pAssoc->key)) KEY(key);
  }
  ::new (static_cast<void*>(&pAssoc->value)) VALUE;
  return pAssoc;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* pAssoc) {
  pAssoc->key.~KEY();
  pAssoc->value.~VALUE();
  pAssoc->pNext = m_pFreeNodes;
  m_pFreeNodes = pAssoc;
  m_nNodes--;
  // The last entry gone: release the table and every block.
  if (m_nNodes == 0) RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(
    ARG_KEY key, UINT& nHashBucket, UINT& nHashValue) const {
  nHashValue = HashKey<ARG_KEY>(key);
  nHashBucket = nHashValue % m_nBuckets;
  if (m_pBuckets == nullptr) return nullptr;
  for (CAssoc* pAssoc = m_pBuckets[nHashBucket]; pAssoc != nullptr; pAssoc = pAssoc->pNext)
    if (pAssoc->nHash == nHashValue && AfxCompareKeys<KEY, std::remove_cvref_t<ARG_KEY>>(pAssoc->key, key))
      return pAssoc;
  return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Lookup(ARG_KEY key, VALUE& rValue) const {
  UINT nHashBucket, nHashValue;
  CAssoc* pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
  if (pAssoc == nullptr) return FALSE;
  rValue = pAssoc->value;
  return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  UINT nHashBucket, nHashValue;
  CAssoc* pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
  if (pAssoc == nullptr) {
    if (m_pBuckets == nullptr) InitHashTable(m_nBuckets);
    pAssoc = NewAssoc(key);
    pAssoc->nHash = nHashValue;
    pAssoc->pNext = m_pBuckets[nHashBucket];
    m_pBuckets[nHashBucket] = pAssoc;
  }
  return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  if (m_pBuckets == nullptr) return FALSE;
  const UINT nHashValue = HashKey<ARG_KEY>(key);
  CAssoc** ppAssocPrev = &m_pBuckets[nHashValue % m_nBuckets];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
    if (pAssoc->nHash == nHashValue && AfxCompareKeys<KEY, std::remove_cvref_t<ARG_KEY>>(pAssoc->key, key)) {
      *ppAssocPrev = pAssoc->pNext;
      FreeAssoc(pAssoc);
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey,
                                                          VALUE& rValue) const {
  CAssoc* pAssocRet = reinterpret_cast<CAssoc*>(rNextPosition);
  if (pAssocRet == nullptr) return;

  if (rNextPosition == BEFORE_START_POSITION) {
    // The first association of the first bucket that holds one.
    pAssocRet = nullptr;
    if (m_pBuckets != nullptr)
      for (UINT b = 0; b < m_nBuckets && pAssocRet == nullptr; b++) pAssocRet = m_pBuckets[b];
    if (pAssocRet == nullptr) {
      rNextPosition = nullptr;
      return;
    }
  }

  // The next one: further along the same bucket, else the first of the next
  // bucket after this association's own that holds one.
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == nullptr)
    for (UINT b = pAssocRet->nHash % m_nBuckets + 1; b < m_nBuckets && pAssocNext == nullptr; b++)
      pAssocNext = m_pBuckets[b];

  rNextPosition = reinterpret_cast<POSITION>(pAssocNext);
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}
