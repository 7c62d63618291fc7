// MIDI side of the link between a score object and its MIDI twin. See
// CScoreSyncObject.h for the rules of the link.
#pragma once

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

  CScoreSyncObject* m_pCorrespondingScoreObject;
  std::vector<CScoreSyncObject*> m_ScoreReferrers;  // score objects whose pointer names this
};
