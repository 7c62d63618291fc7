// MIDI side of the link between a score object and its MIDI twin. See
// CScoreSyncObject.h for the rules of the link.
#pragma once

#include <cstdint>
#include <vector>

class CScoreSyncObject;

class CMidiSyncObject {
 public:
  CMidiSyncObject();
  // A copy names the same score object, without that object naming the copy.
  CMidiSyncObject(const CMidiSyncObject& other);
  CMidiSyncObject& operator=(const CMidiSyncObject& other);
  // Clears every score object's pointer that names this object.
  virtual ~CMidiSyncObject();

  // When linked, unlinks the score twin (its SetCorrespondingMidiObject(null))
  // and clears this object's pointer. Returns the former twin, or null.
  virtual CScoreSyncObject* DetachCorrespondingScoreObject();

  // Makes score this object's twin and completes the other side. Nothing
  // happens when score already is the twin; null unlinks this side only.
  void SetCorrespondingScoreObject(CScoreSyncObject* score);

  CScoreSyncObject* GetCorrespondingScoreObject() const { return m_pCorrespondingScoreObject; }

 private:
  friend class CScoreSyncObject;

  void StorePointer(CScoreSyncObject* score);

  // The score objects whose pointer names this object, in the order they
  // came, in one word: nearly every MIDI object has none or its twin alone.
  // The word is null for none, the score object itself for one, and for
  // several a list on the heap with the low bit set (score objects and the
  // list are aligned to more than one byte, so the bit is free).
  class CScoreReferrers {
   public:
    CScoreReferrers() = default;
    CScoreReferrers(const CScoreReferrers&) = delete;
    CScoreReferrers& operator=(const CScoreReferrers&) = delete;
    ~CScoreReferrers();

    bool empty() const { return m_Word == 0; }
    // The latest that came; only when not empty.
    CScoreSyncObject* back() const;
    void push_back(CScoreSyncObject* score);
    // Removes score's first entry, if any; a list left with one entry gives
    // way to the entry itself.
    void Remove(CScoreSyncObject* score);

   private:
    static constexpr std::uintptr_t kListBit = 1;
    bool IsList() const { return (m_Word & kListBit) != 0; }
    std::vector<CScoreSyncObject*>* List() const {
      return reinterpret_cast<std::vector<CScoreSyncObject*>*>(m_Word & ~kListBit);
    }

    std::uintptr_t m_Word = 0;
  };

  CScoreSyncObject* m_pCorrespondingScoreObject;
  CScoreReferrers m_ScoreReferrers;
};
