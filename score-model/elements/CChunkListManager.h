// CChunkListManager: picks the chunks of one kind out of a list of chunks
// (a selection), drops those not on a given staff, sorts the rest in
// musical order and answers the first, the last and their vertical extent.
// The editor fills one before it inserts a spanning symbol over the
// selection. A manager lists the chunks; it does not own them.
#pragma once

#include <algorithm>
#include <list>

#include "score-model/elements/CChunk.h"

class CStaff;

class CChunkListManager {
 public:
  virtual ~CChunkListManager() = default;
  // Appends every chunk of the manager's type codes, in the given order;
  // returns how many were appended.
  virtual int GetFromList(std::list<CChunk*>& chunks) = 0;
  // Keeps the members whose measure lies on the staff (in their order);
  // members without a measure go. Returns the number kept.
  virtual int RemoveIfNotInStaff(CStaff* staff) = 0;
  // Sorts the members (stable).
  virtual void SortChunks() = 0;
};

// What the concrete managers share: the typed list and its upkeep.
template <class T>
class CTypedChunkListManager : public CChunkListManager {
 public:
  bool IsEmpty() const { return m_List.empty(); }
  const std::list<T*>& GetList() const { return m_List; }

 protected:
  // Appends the chunks whose type code passes accept.
  template <class Accept>
  int Gather(std::list<CChunk*>& chunks, Accept accept) {
    int added = 0;
    for (CChunk* chunk : chunks)
      if (chunk != nullptr && accept(chunk->GetType())) {
        m_List.push_back(static_cast<T*>(chunk));
        ++added;
      }
    return added;
  }
  // Keeps the members for which keep is true; returns how many remain.
  template <class Keep>
  int KeepIf(Keep keep) {
    m_List.remove_if([&](T* member) { return !keep(member); });
    return static_cast<int>(m_List.size());
  }

  std::list<T*> m_List;  // not owned
};
