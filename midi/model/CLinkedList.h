// CLinkedList<T*>: an intrusive, doubly linked chain of items that derive
// from ILinkedItem (the systems of a part, the measures of a track). The
// list owns nothing unless an operation is told to delete the items.
//
// InsertAt(index, item) puts item before the item at index, or appends it
// when index is negative or not below the count. Remove(item, delete) needs
// item to be a member of this list.
#pragma once

#include <type_traits>

#include "midi/model/ILinkedItem.h"

template <class T>
class CLinkedList {
  static_assert(std::is_pointer_v<T>, "CLinkedList holds item pointers");
  using Item = std::remove_pointer_t<T>;

 public:
  CLinkedList() : m_pHead(nullptr), m_pTail(nullptr), m_nCount(0) {}
  CLinkedList(const CLinkedList&) = delete;
  CLinkedList& operator=(const CLinkedList&) = delete;

  int GetCount() const { return m_nCount; }
  T GetHead() const { return ToItem(m_pHead); }
  T GetTail() const { return ToItem(m_pTail); }
  // The item at position index from the head; null outside the list.
  T GetAt(int index) const {
    if (index < 0) return nullptr;
    ILinkedItem* link = m_pHead;
    while (link != nullptr && index-- > 0) link = link->m_pNext;
    return ToItem(link);
  }
  static T GetNext(T item) { return item == nullptr ? nullptr : ToItem(ToLink(item)->m_pNext); }
  static T GetPrev(T item) { return item == nullptr ? nullptr : ToItem(ToLink(item)->m_pPrev); }

  T InsertAt(int index, T item) {
    ILinkedItem* link = ToLink(item);
    ILinkedItem* before = (index >= 0 && index < m_nCount) ? ToLink(GetAt(index)) : nullptr;
    if (before == nullptr) {
      link->m_pPrev = m_pTail;
      link->m_pNext = nullptr;
      if (m_pTail != nullptr) m_pTail->m_pNext = link;
      m_pTail = link;
      if (m_pHead == nullptr) m_pHead = link;
    } else {
      link->m_pNext = before;
      link->m_pPrev = before->m_pPrev;
      if (before->m_pPrev != nullptr) before->m_pPrev->m_pNext = link;
      before->m_pPrev = link;
      if (before == m_pHead) m_pHead = link;
    }
    ++m_nCount;
    return item;
  }

  // Unlinks item, deleting it when asked; answers the item that followed it.
  T Remove(T item, bool deleteItem) {
    ILinkedItem* link = ToLink(item);
    ILinkedItem* next = link->m_pNext;
    if (link->m_pPrev != nullptr) link->m_pPrev->m_pNext = next;
    if (next != nullptr) next->m_pPrev = link->m_pPrev;
    if (m_pHead == link) m_pHead = next;
    if (m_pTail == link) m_pTail = link->m_pPrev;
    link->m_pNext = nullptr;
    link->m_pPrev = nullptr;
    --m_nCount;
    if (deleteItem) delete link;
    return ToItem(next);
  }

  void Clear(bool deleteItems) {
    while (m_pHead != nullptr) {
      ILinkedItem* link = m_pHead;
      m_pHead = link->m_pNext;
      link->m_pNext = nullptr;
      link->m_pPrev = nullptr;
      if (deleteItems) delete link;
    }
    m_pTail = nullptr;
    m_nCount = 0;
  }

 private:
  static T ToItem(ILinkedItem* link) { return link == nullptr ? nullptr : static_cast<T>(link); }
  static ILinkedItem* ToLink(T item) { return item == nullptr ? nullptr : static_cast<ILinkedItem*>(item); }

  ILinkedItem* m_pHead;
  ILinkedItem* m_pTail;
  int m_nCount;
};
