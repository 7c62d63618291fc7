// Score side of the link between a score object and its MIDI twin.
//
// Each side holds one pointer to its twin. Linking sets both pointers; an
// unlink with null from one side clears that side only, and relinking one
// side to a third object leaves the former partner naming it until it is
// relinked, detached or destroyed. Readers go through the typed getters of
// the classes, which trust only the pointer of their own side.
//
// Besides its own pointer, each object keeps the list of objects on the other
// side whose pointer currently names it (its referrers). The list is never
// visible through the link's operations: it exists so that destroying an
// object clears every pointer that still names it, one-sided links included,
// and no twin is ever left pointing at freed memory.
#pragma once

#include <vector>

class CMidiSyncObject;

class CScoreSyncObject {
 public:
  CScoreSyncObject();
  // A copy names the same MIDI object, without that object naming the copy.
  CScoreSyncObject(const CScoreSyncObject& other);
  CScoreSyncObject& operator=(const CScoreSyncObject& other);
  // Clears every MIDI object's pointer that names this object; the MIDI
  // objects survive, unlinked.
  virtual ~CScoreSyncObject();

  // When linked and the twin's back pointer is set, clears that back pointer
  // (whatever score object it names); then clears this object's pointer.
  virtual void DetachCorrespondingMidiObject();

  // Makes midi this object's twin and this object midi's twin. Null unlinks
  // this side only: the former twin keeps naming this object.
  void SetCorrespondingMidiObject(CMidiSyncObject* midi);

  CMidiSyncObject* GetCorrespondingMidiObject() const { return m_pCorrespondingMidiObject; }

 private:
  friend class CMidiSyncObject;

  // Stores the pointer and keeps the referrer lists of the old and the new
  // twin up to date.
  void StorePointer(CMidiSyncObject* midi);

  CMidiSyncObject* m_pCorrespondingMidiObject;
  std::vector<CMidiSyncObject*> m_MidiReferrers;  // MIDI objects whose pointer names this
};
