// IScoreDocument: the score document as the score model and the undoable
// operations see it. The application's document (COrkenna4Doc) implements
// it; the operations and the model reach the document only through it, so
// that they do not depend on the application shell above them.
#pragma once

#include "framework/foundation/WinTypes.h"

class CDC;
class CMidi;
class CObject;
class CPalSavedState;
class CQVFLoader;
class CQVFSaver;
class CScore;
class CScoreIdGenerator;
class CScoreOperator;
class IInstrumentList;
class IPropertiesOwner;

class IScoreDocument {
 public:
  virtual ~IScoreDocument() = default;

  // The document's score and its MIDI mirror; null when it has none.
  virtual CScore* GetScore() const = 0;
  virtual CMidi* GetMidi() const = 0;
  // True when the document holds a score of its own.
  virtual bool HasScore() const = 0;
  // Marks the document changed (or unchanged).
  virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
  // Counts one edit towards the next autosave copy.
  virtual void ActionAutoSave() = 0;

  // The document's playback instruments; null for a document without them.
  // The MIDI model's list (CInstrumentList) is the one implementation; a
  // document that knows it answers it under that type.
  virtual IInstrumentList* GetInstrumentList() const { return nullptr; }
  // The document's identifier generator; null for a document without one.
  virtual CScoreIdGenerator* GetIDGen() { return nullptr; }
  // The document's own operator for undoable edits; null without one.
  virtual CScoreOperator* GetOperator() { return nullptr; }
  // Tells the document's MIDI views what changed in the MIDI model: the
  // hint code (a HINT_TYPE) and the hint object describing it.
  virtual void UpdateMidiViews(void* sender, long hintCode, CObject* hint) {
    (void)sender;
    (void)hintCode;
    (void)hint;
  }
  // Tells every view of the document (score and MIDI views) about playback:
  // a played note's highlight, the play position, a change of play state.
  // Without score views of its own a document tells its MIDI views.
  virtual void UpdatePlaybackViews(long hintCode, CObject* hint) { UpdateMidiViews(nullptr, hintCode, hint); }
  // The transport of the document's MIDI model: stop and go back to the
  // start of the play range; play, or pause while playing.
  virtual void RewindPlayback() {}
  virtual void TogglePlayback() {}
  // The document's record switch for MIDI playback.
  virtual bool IsRecordChecked() const { return false; }
  // A recording take ended: the document stops playback and folds the
  // take into its model.
  virtual void OnStopRecord() {}
  // The document's typed properties, written inside the score record; null
  // when the document keeps none.
  virtual IPropertiesOwner* GetDocProperties() { return nullptr; }
  // The document's palette state, written inside the score record; null
  // when the document keeps none (the record then carries a state marked
  // not valid).
  virtual CPalSavedState* GetPaletteState() { return nullptr; }
  // A device context of the document's first view, to measure the score's
  // texts with before its first layout; null when the document has no view
  // or the view has nothing to draw on yet. Every context answered is given
  // back through ReleaseFirstViewDC.
  virtual CDC* GetFirstViewDC() { return nullptr; }
  virtual void ReleaseFirstViewDC(CDC* dc) { (void)dc; }
};
