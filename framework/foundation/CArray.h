// CArray<TYPE, ARG_TYPE>: the framework's growable array. TYPE is the element
// type, ARG_TYPE the type in which elements are passed in (a value or a
// reference; by default a const reference).
//
// The array owns one block of elements. Elements are relocated with a byte
// copy when the block grows or a gap opens or closes, so element types must
// tolerate being moved that way (plain records, pointers, CString). New
// elements are zero-filled and then default-constructed; elements that leave
// the array are destroyed. The array never owns what pointer elements point at.
//
// Growth: with no block yet, a block of max(n, grow step) elements; beyond
// the capacity, the new capacity is max(n, capacity + step), where the step is
// the chosen grow step or, when that is 0, AfxArrayGrowStep(size).
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/foundation/CArchive.h"
#include "framework/foundation/CObject.h"
#include "framework/foundation/CPlex.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  ~CArray() override { SetSize(0, -1); }
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;

  int GetSize() const { return m_nElements; }
  int GetCount() const { return m_nElements; }
  BOOL IsEmpty() const { return m_nElements == 0; }
  int GetUpperBound() const { return m_nElements - 1; }

  // A nGrowBy of 0 or more becomes the grow step (0: automatic). A size of 0
  // (or less) frees the block.
  void SetSize(int nNewSize, int nGrowBy = -1);
  // Moves the elements into a block of exactly their number (none when 0).
  void FreeExtra();
  // Archives the element count only: storing writes it, loading reads it
  // and sizes the array to it. The elements are not archived.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar.WriteCount(static_cast<DWORD>(m_nElements));
    else
      SetSize(static_cast<int>(ar.ReadCount()), -1);
  }
  void RemoveAll() { SetSize(0, -1); }

  // Element access: the index must lie within the array.
  const TYPE& GetAt(int nIndex) const { return m_pElements[nIndex]; }
  TYPE& GetAt(int nIndex) { return m_pElements[nIndex]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_pElements[nIndex] = newElement; }
  const TYPE& ElementAt(int nIndex) const { return m_pElements[nIndex]; }
  TYPE& ElementAt(int nIndex) { return m_pElements[nIndex]; }
  const TYPE& operator[](int nIndex) const { return m_pElements[nIndex]; }
  TYPE& operator[](int nIndex) { return m_pElements[nIndex]; }
  const TYPE* GetData() const { return m_pElements; }
  TYPE* GetData() { return m_pElements; }

  // Grows the array to nIndex + 1 when needed, then stores the element. A
  // negative index changes nothing.
  void SetAtGrow(int nIndex, ARG_TYPE newElement);
  int Add(ARG_TYPE newElement) {
    const int nIndex = m_nElements;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  // Appends a copy of src's elements; returns the index of the first one.
  int Append(const CArray& src);
  // Makes this array a copy of src (nothing when src is this array).
  void Copy(const CArray& src);

  // Stores newElement nCount times from nIndex: within the array the later
  // elements move up to make room; at or past the end the array grows to
  // nIndex + nCount. A negative index or a count below 1 changes nothing.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
  // Inserts a copy of every element of pNewArray at nStartIndex.
  void InsertAt(int nStartIndex, const CArray* pNewArray);
  // Removes nCount elements from nIndex; the later elements move down. The
  // range is cut to the elements present.
  void RemoveAt(int nIndex, int nCount = 1);

 protected:
  // The first block holds exactly the requested number of elements rather
  // than at least the grow step (the rule of the pointer and string arrays).
  explicit CArray(bool bExactFirstBlock) : m_bExactFirstBlock(bExactFirstBlock) {}

  // Opens a gap of nCount new elements at nIndex (or grows the array to
  // nIndex + nCount when nIndex is at or past the end).
  void InsertEmpty(int nIndex, int nCount);

  TYPE* m_pElements = nullptr;  // the element block; null when there is none
  int m_nElements = 0;          // number of elements
  int m_nCapacity = 0;          // capacity of the block in elements
  int m_nGrowStep = 0;          // chosen growth step; 0: automatic

 private:
  static TYPE* AllocBlock(int nCount) {
    const size_t nBytes = sizeof(TYPE) * static_cast<size_t>(nCount);
    if constexpr (alignof(TYPE) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return static_cast<TYPE*>(::operator new(nBytes, std::align_val_t(alignof(TYPE))));
    else
      return static_cast<TYPE*>(::operator new(nBytes));
  }
  static void FreeBlock(TYPE* p) {
    if constexpr (alignof(TYPE) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      ::operator delete(p, std::align_val_t(alignof(TYPE)));
    else
      ::operator delete(p);
  }
  // Zero-fills and default-constructs elements [nFrom, nTo).
  void ConstructRange(int nFrom, int nTo) {
    if (nTo <= nFrom) return;
    std::memset(static_cast<void*>(m_pElements + nFrom), 0,
                sizeof(TYPE) * static_cast<size_t>(nTo - nFrom));
    for (int i = nFrom; i < nTo; i++) ::new (static_cast<void*>(m_pElements + i)) TYPE;
  }
  void DestroyRange(int nFrom, int nTo) {
    if constexpr (!std::is_trivially_destructible_v<TYPE>)
      for (int i = nFrom; i < nTo; i++) m_pElements[i].~TYPE();
  }
  // TRUE when p points at an element of the block: an argument passed by
  // reference from this very array must be copied before the block moves.
  bool HoldsElement(const void* p) const {
    const TYPE* pElement = static_cast<const TYPE*>(p);
    return m_pElements != nullptr && pElement >= m_pElements && pElement < m_pElements + m_nElements;
  }

  bool m_bExactFirstBlock = false;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
  if (nGrowBy >= 0) m_nGrowStep = nGrowBy;

  if (nNewSize <= 0) {
    if (m_pElements != nullptr) {
      DestroyRange(0, m_nElements);
      FreeBlock(m_pElements);
    }
    m_pElements = nullptr;
    m_nElements = m_nCapacity = 0;
  } else if (m_pElements == nullptr) {
    const int nCapacity = m_bExactFirstBlock ? nNewSize : std::max(nNewSize, m_nGrowStep);
    m_pElements = AllocBlock(nCapacity);
    std::memset(static_cast<void*>(m_pElements), 0, sizeof(TYPE) * static_cast<size_t>(nCapacity));
    m_nCapacity = nCapacity;
    m_nElements = 0;
    ConstructRange(0, nNewSize);
    m_nElements = nNewSize;
  } else if (nNewSize <= m_nCapacity) {
    if (nNewSize > m_nElements)
      ConstructRange(m_nElements, nNewSize);
    else
      DestroyRange(nNewSize, m_nElements);
    m_nElements = nNewSize;
  } else {
    const int nStep = m_nGrowStep != 0 ? m_nGrowStep : AfxArrayGrowStep(m_nElements);
    const int nCapacity =
        std::max(nNewSize, m_nCapacity > INT_MAX - nStep ? INT_MAX : m_nCapacity + nStep);
    TYPE* pNew = AllocBlock(nCapacity);
    std::memcpy(static_cast<void*>(pNew), static_cast<const void*>(m_pElements),
                sizeof(TYPE) * static_cast<size_t>(m_nElements));
    std::memset(static_cast<void*>(pNew + m_nElements), 0,
                sizeof(TYPE) * static_cast<size_t>(nCapacity - m_nElements));
    FreeBlock(m_pElements);
    m_pElements = pNew;
    m_nCapacity = nCapacity;
    ConstructRange(m_nElements, nNewSize);
    m_nElements = nNewSize;
  }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nElements == m_nCapacity) return;
  TYPE* pNew = nullptr;
  if (m_nElements != 0) {
    pNew = AllocBlock(m_nElements);
    std::memcpy(static_cast<void*>(pNew), static_cast<const void*>(m_pElements),
                sizeof(TYPE) * static_cast<size_t>(m_nElements));
  }
  if (m_pElements != nullptr) FreeBlock(m_pElements);
  m_pElements = pNew;
  m_nCapacity = m_nElements;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement) {
  if (nIndex < 0) return;
  if (nIndex >= m_nElements) {
    if constexpr (std::is_reference_v<ARG_TYPE>) {
      if (nIndex >= m_nCapacity && HoldsElement(&newElement)) {
        const TYPE copy(newElement);
        SetSize(nIndex + 1, -1);
        m_pElements[nIndex] = copy;
        return;
      }
    }
    SetSize(nIndex + 1, -1);
  }
  m_pElements[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  const int nOldSize = m_nElements;
  const int nSrcSize = src.m_nElements;  // read first: src may be this array
  SetSize(nOldSize + nSrcSize, -1);
  for (int i = 0; i < nSrcSize; i++) m_pElements[nOldSize + i] = src.m_pElements[i];
  return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (&src == this) return;
  SetSize(src.m_nElements, -1);
  for (int i = 0; i < m_nElements; i++) m_pElements[i] = src.m_pElements[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertEmpty(int nIndex, int nCount) {
  if (nIndex < 0 || nCount <= 0) return;
  if (nIndex >= m_nElements) {
    SetSize(nIndex + nCount, -1);
    return;
  }
  const int nOldSize = m_nElements;
  SetSize(nOldSize + nCount, -1);
  // The elements just made at the end are overwritten by the move: destroy
  // them first, then move the tail up and make the gap new.
  DestroyRange(nOldSize, nOldSize + nCount);
  std::memmove(static_cast<void*>(m_pElements + nIndex + nCount),
               static_cast<const void*>(m_pElements + nIndex),
               sizeof(TYPE) * static_cast<size_t>(nOldSize - nIndex));
  ConstructRange(nIndex, nIndex + nCount);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount) {
  if (nIndex < 0 || nCount <= 0) return;
  if constexpr (std::is_reference_v<ARG_TYPE>) {
    if (HoldsElement(&newElement)) {
      const TYPE copy(newElement);
      InsertEmpty(nIndex, nCount);
      for (int i = 0; i < nCount; i++) m_pElements[nIndex + i] = copy;
      return;
    }
  }
  InsertEmpty(nIndex, nCount);
  for (int i = 0; i < nCount; i++) m_pElements[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, const CArray* pNewArray) {
  if (pNewArray == nullptr || pNewArray->m_nElements == 0 || nStartIndex < 0) return;
  if (pNewArray == this) {
    // Inserting the array into itself: insert a snapshot of it.
    CArray snapshot;
    snapshot.Copy(*this);
    InsertAt(nStartIndex, &snapshot);
    return;
  }
  const int nCount = pNewArray->m_nElements;
  InsertEmpty(nStartIndex, nCount);
  for (int i = 0; i < nCount; i++) m_pElements[nStartIndex + i] = pNewArray->m_pElements[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount <= 0 || nIndex >= m_nElements) return;
  nCount = std::min(nCount, m_nElements - nIndex);
  DestroyRange(nIndex, nIndex + nCount);
  const int nMoveCount = m_nElements - (nIndex + nCount);
  if (nMoveCount > 0)
    std::memmove(static_cast<void*>(m_pElements + nIndex),
                 static_cast<const void*>(m_pElements + nIndex + nCount),
                 sizeof(TYPE) * static_cast<size_t>(nMoveCount));
  m_nElements -= nCount;
}
