// CList<TYPE, ARG_TYPE>: the framework's doubly linked list. Each node holds
// its element by value; a POSITION is a node pointer.
//
// Nodes come from CPlex blocks of m_nNodesPerBlock nodes; freed nodes go to a
// free chain and are reused. The blocks are released only when the list
// becomes empty (or is destroyed), never one by one. The list never owns what
// pointer elements point at.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "framework/foundation/CObject.h"
#include "framework/foundation/CPlex.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  // nBlockSize: nodes per allocated block (a value below 1 becomes 10).
  explicit CList(int nBlockSize = 10) : m_nNodesPerBlock(nBlockSize < 1 ? 10 : nBlockSize) {}
  ~CList() override { RemoveAll(); }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  int GetCount() const { return m_nNodes; }
  int GetSize() const { return m_nNodes; }
  BOOL IsEmpty() const { return m_nNodes == 0; }

  // The first and last elements: the list must not be empty.
  TYPE& GetHead() { return m_pFirst->data; }
  const TYPE& GetHead() const { return m_pFirst->data; }
  TYPE& GetTail() { return m_pLast->data; }
  const TYPE& GetTail() const { return m_pLast->data; }

  // Unlink the first or last node and return its element. On an empty list
  // they change nothing and return a default element.
  TYPE RemoveHead();
  TYPE RemoveTail();

  POSITION AddHead(ARG_TYPE newElement);
  POSITION AddTail(ARG_TYPE newElement);
  // Copy the other list's elements to the front or the back, keeping their
  // order (a list may be added to itself).
  void AddHead(CList* pNewList);
  void AddTail(CList* pNewList);

  // Empties the list, destroying every element, and frees every block.
  void RemoveAll();

  POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pFirst); }
  POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pLast); }
  // The element at rPosition; rPosition moves to the next (previous) node,
  // null after the last (first). rPosition must not be null.
  TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, true)->data; }
  const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, true)->data; }
  TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, false)->data; }
  const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, false)->data; }

  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
  // Unlinks and frees the node at position.
  void RemoveAt(POSITION position);

  // A new node next to position; a null position means the head
  // (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

  // The first node after startAfter (from the head when null) whose element
  // equals searchValue; null when none.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
  // The position of the nIndex-th node from the head; null when nIndex < 0 or
  // nIndex >= the count.
  POSITION FindIndex(int nIndex) const;

 protected:
  static CNode* Node(POSITION pos) { return reinterpret_cast<CNode*>(pos); }
  CNode* Step(POSITION& rPosition, bool bForward) const {
    CNode* pNode = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(bForward ? pNode->pNext : pNode->pPrev);
    return pNode;
  }
  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);

  CNode* m_pFirst = nullptr;       // first node; null when empty
  CNode* m_pLast = nullptr;        // last node; null when empty
  int m_nNodes = 0;                // number of elements
  CNode* m_pFreeNodes = nullptr;   // chain of free nodes
  CPlex* m_pBlockChain = nullptr;  // chain of allocated node blocks
  int m_nNodesPerBlock;            // nodes per block
};

template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode* CList<TYPE, ARG_TYPE>::NewNode(CNode* pPrev, CNode* pNext) {
  if (m_pFreeNodes == nullptr) {
    // A new block; its nodes are pushed last first, so that the first node
    // of the block is taken first.
    CPlex* pBlock = CPlex::Create(m_pBlockChain, static_cast<UINT>(m_nNodesPerBlock), sizeof(CNode));
    CNode* pNodes = static_cast<CNode*>(pBlock->data());
    for (int i = m_nNodesPerBlock; i-- > 0;) {
      pNodes[i].pNext = m_pFreeNodes;
      m_pFreeNodes = &pNodes[i];
    }
  }
  CNode* pNode = m_pFreeNodes;
  m_pFreeNodes = m_pFreeNodes->pNext;
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  m_nNodes++;
  // The element starts cleared; the caller stores the value.
  std::memset(static_cast<void*>(&pNode->data), 0, sizeof(TYPE));
  ::new (static_cast<void*>(&pNode->data)) TYPE;
  return pNode;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::FreeNode(CNode* pNode) {
  if constexpr (!std::is_trivially_destructible_v<TYPE>) pNode->data.~TYPE();
  pNode->pNext = m_pFreeNodes;
  m_pFreeNodes = pNode;
  m_nNodes--;
  // The last node gone: release every block.
  if (m_nNodes == 0) RemoveAll();
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() {
  if constexpr (!std::is_trivially_destructible_v<TYPE>)
    for (CNode* pNode = m_pFirst; pNode != nullptr; pNode = pNode->pNext) pNode->data.~TYPE();
  m_nNodes = 0;
  m_pFirst = m_pLast = m_pFreeNodes = nullptr;
  if (m_pBlockChain != nullptr) m_pBlockChain->FreeDataChain();
  m_pBlockChain = nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement) {
  CNode* pNewNode = NewNode(nullptr, m_pFirst);
  pNewNode->data = newElement;
  if (m_pFirst != nullptr)
    m_pFirst->pPrev = pNewNode;
  else
    m_pLast = pNewNode;
  m_pFirst = pNewNode;
  return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement) {
  CNode* pNewNode = NewNode(m_pLast, nullptr);
  pNewNode->data = newElement;
  if (m_pLast != nullptr)
    m_pLast->pNext = pNewNode;
  else
    m_pFirst = pNewNode;
  m_pLast = pNewNode;
  return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList) {
  if (pNewList == nullptr) return;
  // Walks the other list from its tail, adding each element at the head. The
  // count is taken first so that adding a list to itself stops.
  CNode* pNode = pNewList->m_pLast;
  for (int n = pNewList->m_nNodes; n > 0 && pNode != nullptr; n--) {
    CNode* pPrev = pNode->pPrev;
    AddHead(pNode->data);
    pNode = pPrev;
  }
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList) {
  if (pNewList == nullptr) return;
  CNode* pNode = pNewList->m_pFirst;
  for (int n = pNewList->m_nNodes; n > 0 && pNode != nullptr; n--) {
    CNode* pNext = pNode->pNext;
    AddTail(pNode->data);
    pNode = pNext;
  }
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
  if (m_pFirst == nullptr) return TYPE();
  CNode* pOldNode = m_pFirst;
  TYPE returnValue = pOldNode->data;
  m_pFirst = pOldNode->pNext;
  if (m_pFirst != nullptr)
    m_pFirst->pPrev = nullptr;
  else
    m_pLast = nullptr;
  FreeNode(pOldNode);
  return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
  if (m_pLast == nullptr) return TYPE();
  CNode* pOldNode = m_pLast;
  TYPE returnValue = pOldNode->data;
  m_pLast = pOldNode->pPrev;
  if (m_pLast != nullptr)
    m_pLast->pNext = nullptr;
  else
    m_pFirst = nullptr;
  FreeNode(pOldNode);
  return returnValue;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement) {
  if (position == nullptr) return AddHead(newElement);
  CNode* pOldNode = Node(position);
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode);
  pNewNode->data = newElement;
  if (pOldNode->pPrev != nullptr)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pFirst = pNewNode;
  pOldNode->pPrev = pNewNode;
  return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement) {
  if (position == nullptr) return AddTail(newElement);
  CNode* pOldNode = Node(position);
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = newElement;
  if (pOldNode->pNext != nullptr)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pLast = pNewNode;
  pOldNode->pNext = pNewNode;
  return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position) {
  CNode* pOldNode = Node(position);
  if (pOldNode == nullptr) return;
  if (pOldNode == m_pFirst)
    m_pFirst = pOldNode->pNext;
  else
    pOldNode->pPrev->pNext = pOldNode->pNext;
  if (pOldNode == m_pLast)
    m_pLast = pOldNode->pPrev;
  else
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  FreeNode(pOldNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
  CNode* pNode = startAfter == nullptr ? m_pFirst : Node(startAfter)->pNext;
  for (; pNode != nullptr; pNode = pNode->pNext)
    if (pNode->data == searchValue) return reinterpret_cast<POSITION>(pNode);
  return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nNodes) return nullptr;
  CNode* pNode = m_pFirst;
  while (nIndex-- > 0) pNode = pNode->pNext;
  return reinterpret_cast<POSITION>(pNode);
}
