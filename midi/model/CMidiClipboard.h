// CMidiClipboard: cut, copy and paste of MIDI material. A copy keeps the
// copy-marked events of one track or of a whole part in a private MIDI model
// (one part: a tempo track and the copied tracks, with clones of the
// instruments they play with); a paste puts them into a part of any
// document, into existing tracks or new ones, mixed with what is there,
// replacing it, or inserted with the later events moved right. A copy also
// puts a text listing of the copied events on the system clipboard, so that
// other programs can take it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/foundation/CString.h"

class CInstrumentList;
class CMidi;
class CMidiInstrument;
class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CScoreOperator;

// 0 mixes the pasted events with those there, 1 clears the pasted range
// first, 2 moves what follows right by the pasted length.
enum MidiPasteMode { MIDI_PASTE_MIX = 0, MIDI_PASTE_REPLACE = 1, MIDI_PASTE_INSERT = 2 };

class CMidiClipboard {
 public:
  // Undo names of a cut or delete and of a paste.
  static const unsigned int kCutName = 44183, kPasteName = 44093;
  // Most copies one paste makes.
  static const int kMaxCopies = 999;

  CMidiClipboard();
  ~CMidiClipboard();
  CMidiClipboard(const CMidiClipboard&) = delete;
  CMidiClipboard& operator=(const CMidiClipboard&) = delete;

  bool IsEmpty() const;
  void Clear();

  // Replace the content on success (at least one event copied); on failure
  // the previous content stays.
  bool CopyTrack(CMidiTrack* track);
  bool CopyPart(CMidiPart* part);
  // Copy, then remove the copy-marked events; the result of the removal.
  bool CutTrack(CMidiTrack* track);
  bool CutPart(CMidiPart* part);
  // Remove the copy-marked events as one undoable operation.
  bool DeleteFromTrack(CMidiTrack* track);
  bool DeleteFromPart(CMidiPart* part);
  // Pastes count copies, one clipboard length apart, from the absolute
  // tick time, the clipboard's tracks going to the target's tracks from
  // firstTrack on (all into that one with oneTrack; appended as new tracks
  // with newTracks). One undoable operation; false when the clipboard is
  // empty or the target cannot take the material.
  bool Paste(CMidiPart* target, int count, long time, int firstTrack, MidiPasteMode mode, bool oneTrack,
             bool newTracks);

  int GetFirstTrack() const { return m_nFirstTrack; }
  long GetStart() const { return m_nStart; }
  long GetLength() const { return m_nLength; }
  // The measures a cut removed something from, or the target measures of a
  // mixing paste.
  const std::vector<CMidiMeasure*>& GetTouchedMeasures() const { return m_Touched; }
  CMidi* GetModel() const { return m_pModel; }
  // One line per copied event: track, bar:beat:tick and the event.
  CString GetText() const;

 private:
  class Document;

  void CreateInstrumentList(CMidi* source);
  CMidi* NewModel(CMidiPart* source);
  void CreateMeasures(CMidiPart* source, CMidiPart* clip, CMidiSystem* first, CMidiSystem* last);
  bool CopyTrackInternal(CMidiTrack* source, CMidiTrack* clip, CMidiSystem* first, CMidiSystem* last);
  bool CopyEvent(CMidiTrackEvent* event, CMidiMeasure* target);
  bool Install(CMidi* model, std::unique_ptr<Document> document, bool ok);
  void UpdateClipboardTimes();
  void Publish() const;

  bool BeginEdit(CMidi* midi, bool linked, unsigned int name);
  void EndEdit(bool ok);
  void CutTrackInternal(CMidiTrack* track);
  void CutMeasure(CMidiMeasure* measure);
  bool CutEvent(CMidiTrackEvent* event);

  // The paste inside the operations BeginEdit began.
  bool PasteInternal(CMidiPart* target, int count, long time, int firstTrack, MidiPasteMode mode, bool oneTrack,
                     bool newTracks);
  // The first clipboard track that plays the (clipboard) instrument; null
  // when none does.
  CMidiTrack* GetTrackForInstrument(CMidiInstrument* instrument) const;
  bool PrepareTracks(CMidiPart* target, int firstTrack, bool oneTrack, bool newTracks);
  bool PrepareMeasures(CMidiPart* target, int count, long time, MidiPasteMode mode);
  void GenerateInstrumentMapping(CMidi* target);
  // Replace mode: the range cut from every mapped target track; insert
  // mode: every track of the target part moved right from time.
  void CutAllTracks(long time, long total);
  void MovePart(long time, long total, CMidiPart* target);
  // One repetition: every clipboard track into its editable target at t.
  void PasteAll(long t);
  void PasteTrack(long t, CMidiTrack* source, CMidiTrack* target);
  void PasteEvent(long time, CMidiTrackEvent* event, CMidiMeasure* measure);
  // Replace mode: the events of one track within time .. time + length
  // removed, the note chains reaching into the range cut at its edges.
  void CutTrack(long time, long length, CMidiTrack* track);
  void CutMeasure(long time, long length, CMidiMeasure* measure);
  void CutEvent(long time, long length, CMidiTrackEvent* event);
  // Insert mode: the events of one track from time on moved right by shift,
  // a note chain held across time split there.
  void MoveTrack(long time, long shift, CMidiTrack* track);
  void MoveMeasure(long time, long shift, CMidiMeasure* measure);
  void MoveEvent(long time, long shift, CMidiTrackEvent* event);

  CMidi* m_pModel = nullptr;
  std::unique_ptr<Document> m_pDocument;
  std::map<CMidiInstrument*, CMidiInstrument*> m_InstrumentMap;
  std::map<CMidiTrack*, CMidiTrack*> m_TrackMap;
  int m_nFirstTrack = 0;
  long m_nStart = 0;
  long m_nLength = 0;
  CScoreOperator* m_pOperator = nullptr;
  CScoreOperator* m_pNoteOperator = nullptr;
  CScoreOperator* m_pSecondOperator = nullptr;
  std::vector<CMidiMeasure*> m_Touched;
};
