// CMidiFileWriter: writes the MIDI model as a Standard MIDI File of format 1
// (one track chunk per track: the tempo track first, then every ordinary
// track part by part) or format 0 (all tracks merged in time into one
// chunk), optionally wrapped in an RMID file. The model's format-0 split
// done flag chooses: set, format 1; cleared, format 0.
//
// The file holds the performance: every track is walked in its part's
// playback order (repeats and jumps unrolled) at the times of the chosen
// time type. A tie chain sounds as one note: its first note is written and
// the notes that continue it are skipped while the chain plays on from the
// bar before; at a jump, the chains still sounding end at the jump. Events
// write their own bytes; the writer adds delta times, chunk headers and the
// file header. No running status. At equal times a note of no length is
// written note-on first, its note-off right after.
//
// A model of several parts (a file of independent tracks, format 2, reads
// into a part per track) is written whole: the tempo tracks of the parts
// after the first go into the file as ordinary tracks wherever they hold
// more than the tempo map.
//
// The whole image is built in memory first; the file on disk is replaced
// only once the image is complete, through a temporary file renamed into
// its place. A failed save answers false with the error text 320, and an
// existing file stays as it was.
#pragma once

#include <list>
#include <map>
#include <set>
#include <vector>

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiTrackEvent.h"

class CMidi;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class CMidiTrackIterator;

class CMidiFileWriter : public CMidiFileHelper {
 public:
  struct TrackWriteState {
    unsigned long m_nOffset = 0;  // of the chunk's "MTrk" header
    unsigned char m_nStatus = 0;  // of the last event written
    long m_nLastTime = 0;
    unsigned long m_nLength = 0;  // bytes of event data so far
  };

  explicit CMidiFileWriter(CMidi* midi);

  bool WriteToMIDIFile(MidiTimeType type, const CString& path);
  bool WriteToRMIFile(MidiTimeType type, const CString& path);

  bool WriteMidi();
  // Format 1.
  bool WriteAllTracks();
  // Format 0.
  bool WriteMidi0();
  bool WriteTrack(int index, CMidiTrack* track);
  bool WriteTrackEvent(int index, CMidiTrackEvent* event, long time);
  bool WriteTrackHeaders();
  bool WriteMidiHeader();
  bool WriteRMIHeader();

  const std::vector<TrackWriteState>& GetTrackStates() const { return m_TrackStates; }
  long GetTrackBytes() const { return m_nTrackBytes; }

 private:
  bool Write(MidiTimeType type, const CString& path, bool rmid);
  // The tempo track, then every other track that is no tempo track, and the
  // tempo tracks of the other parts that hold more than the tempo map (the
  // parts of a file of independent tracks have nothing else), so that no
  // part is left out.
  std::vector<CMidiTrack*> CollectTracks() const;
  // Whether the track holds an event other than tempo, time and key
  // signatures and its end.
  static bool HoldsMoreThanTheTempoMap(const CMidiTrack* track);
  // WriteTrackEvent in the order a file needs: the end of a note of no
  // length never before the note.
  bool WriteInOrder(int index, CMidiTrackEvent* event, long time);
  // Opens a chunk at the cursor; its index.
  int BeginChunk();
  // Writes the end events of the open tie chains of the list at time and
  // empties it.
  bool CloseTies(int index, std::list<CMidiNote*>& ties, long time);
  // Whether the event is written, keeping the list of open tie chains:
  // false for a note that continues a chain sounding from this bar or the
  // bar played before.
  bool TakeEvent(CMidiTrackEvent* event, const CMidiTrackIterator* front, std::list<CMidiNote*>& ties);

  CMidi* m_pMidi;
  MidiTimeType m_TimeType;
  long m_nHeaderOffset;
  long m_nTrackBytes;
  std::vector<TrackWriteState> m_TrackStates;
  std::vector<std::list<CMidiNote*>> m_OpenTies;
  // Notes of no length: ends met before their note, and notes written whose
  // end is still to come.
  std::map<CMidiNote*, CMidiTrackEvent*> m_WaitingEnds;
  std::set<CMidiNote*> m_SoundingSilent;
};
