// IScoreMidi: the score's MIDI twin (the document's MIDI model) as the score
// model sees it. The MIDI model sits above the score model and implements
// this; the score reaches its twin only through it, and hands over parts'
// twins as their link bases, which the MIDI model knows how to take.
#pragma once

class CMidiSyncObject;
class CMidiSystem;
class CScore;
class CSystem;

class IScoreMidi {
 public:
  virtual ~IScoreMidi() = default;

  // Links the score and rebuilds the mirror from it; nothing when the score
  // already is the twin.
  virtual void SetNewCorrespondingScore(CScore* score) = 0;
  // General volumes of output device 0 to 31 (0 to 65535).
  virtual void SetLVol(int value, int device) = 0;
  virtual void SetRVol(int value, int device) = 0;
  virtual int GetLVol(int device) const = 0;
  virtual int GetRVol(int device) const = 0;
  // The value (0 to 127) of the first control change for controller in the
  // automatic drum track of that part's twin; -1 when the twin has no drum
  // track or the track no such event.
  virtual int GetAutoDrumTrackControl(CMidiSyncObject* partTwin, int controller) const = 0;
  // The tempo in force before any other, in quarters a minute.
  virtual void SetDefaultTempoBPM(long bpm) = 0;
  // Puts a part's twin at index among the MIDI parts; takes it out and
  // deletes it. Objects that are no part twins are ignored.
  virtual void InsertPartTwin(int index, CMidiSyncObject* partTwin) = 0;
  virtual void RemovePartTwin(CMidiSyncObject* partTwin) = 0;
  // The automatic drum track goes to that part's twin; none for null.
  virtual void SetAutoDrumTrackTwin(CMidiSyncObject* partTwin) = 0;
  // A bar's twin stands for count bars of rest (a count below 1 is one
  // bar); objects that are no bar twins are ignored.
  virtual void SetSystemMultiRest(CMidiSyncObject*, int) {}
  // The tempo events of one bar twin move into another's (a bar merged into
  // the bar above it); objects that are no bar twins are ignored.
  virtual void MergeSystemTempoTracks(CMidiSyncObject*, CMidiSyncObject*) {}
  // The score bar that a MIDI bar of this model mirrors; null when it
  // mirrors none (and until the MIDI model answers it).
  virtual CSystem* GetCorrespondingScoreSystem(CMidiSystem*) { return nullptr; }
};
