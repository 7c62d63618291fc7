// ILinkedItem: the links of one item of a CLinkedList. A class kept in such
// a list derives from it as a second base; the list stores this part and
// steps back to the owning object with an ordinary base-to-derived cast.
#pragma once

template <class T>
class CLinkedList;

class ILinkedItem {
 public:
  ILinkedItem() : m_pNext(nullptr), m_pPrev(nullptr) {}
  // A list deletes its items through this destructor when told to.
  virtual ~ILinkedItem() = default;
  ILinkedItem(const ILinkedItem&) = delete;
  ILinkedItem& operator=(const ILinkedItem&) = delete;

  ILinkedItem* GetNextItem() const { return m_pNext; }
  ILinkedItem* GetPrevItem() const { return m_pPrev; }

 private:
  template <class T>
  friend class CLinkedList;

  ILinkedItem* m_pNext;
  ILinkedItem* m_pPrev;
};
