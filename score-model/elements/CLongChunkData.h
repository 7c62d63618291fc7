// CLongChunkData: base of the data object of every spanning symbol (beams,
// slurs, ties, tuplets, octave lines, trills, hairpins, written crescendos,
// accelerandos, glissandi, ossias, long pedals, two-note tremolos). The
// staff owns the data object in its spanner list; it holds everything that
// is stored and edited. Kinds bounded by markers have a start and an end
// marker (CLongChunkEnd) in the measures; every kind has one piece
// (CLongChunk) per covered measure, rebuilt by CheckMeasures and laid out by
// RecalculateSelf, and never stored.
//
// Type codes follow one scheme: 'xxx-' the data object, 'xxx[' the start
// marker, 'xxx]' the end marker, 'xxx~' the piece.
//
// Record body (every kind begins with it): staff identifier u32, start
// marker identifier u32 (0 when none), end marker identifier u32 (0 when
// none), hidden u8.
//
// Load lists: 0 the staff (one entry), 1 the start and end markers (two
// entries), 2 the associated chunks (kinds bounded by stems or notes).
#pragma once

#include <cstdint>
#include <vector>

#include <functional>
#include <list>

#include "framework/foundation/CString.h"
#include "score-model/structure/CListNodePool.h"
#include "score-model/structure/CScoreObject.h"

class CChunk;
class CLongChunk;
class CLongChunkEnd;
class CMeasure;
class CPasteAssociationsMap;
class CQVFSaver;
class CScoreObjectList;
class CScoreOperator;
class CSpannerIndex;
class CStaff;
class CStaffRect;
class CStemChunk;

// The stems a slur or a stem spanner spans, in order (not owned). Every
// re-association rebuilds them one node at a time, so the nodes come from
// the pool; the lists are only copied, never spliced into other kinds.
using CStemChunkList = CPooledList<CStemChunk*>;

// Subtypes of the kinds that have them.
typedef int LongChunkSubType;
const LongChunkSubType LONG_SUBTYPE_NONE = 0;
const LongChunkSubType LONG_SUBTYPE_CRESCENDO = 1;
const LongChunkSubType LONG_SUBTYPE_DECRESCENDO = 2;
const LongChunkSubType LONG_SUBTYPE_ACCELERANDO = 3;
const LongChunkSubType LONG_SUBTYPE_DECELERANDO = 4;
const LongChunkSubType LONG_SUBTYPE_OCTAVE_UP = 5;
const LongChunkSubType LONG_SUBTYPE_OCTAVE_DOWN = 6;
const LongChunkSubType LONG_SUBTYPE_PEDAL_1 = 7;
const LongChunkSubType LONG_SUBTYPE_PEDAL_2 = 8;
const LongChunkSubType LONG_SUBTYPE_RITARDANDO = 9;

// Keys of GetProperty/SetPropertyDirect; kinds add their own from 1 on.
typedef int LongChunkProperty;
const LongChunkProperty LONG_PROPERTY_HEIGHT = 0;

// Undo name of hiding or showing a spanner.
const unsigned int IDS_UNDO_HIDE_LONG_CHUNK = 44115;

class CNoteBaseChunk;
class IMidiNoteGroupTwin;

class CLongChunkData : public CScoreObject {
 public:
  // The codes of the spanner kinds' data objects, markers and pieces.
  static bool IsLongChunkDataType(unsigned long type);
  // The start (end) marker code of a data code: 'xxx-' -> 'xxx[' ('xxx]').
  static unsigned long StartCode(unsigned long dataType) { return (dataType & 0xFFFFFF00UL) | '['; }
  static unsigned long EndCode(unsigned long dataType) { return (dataType & 0xFFFFFF00UL) | ']'; }
  static unsigned long PieceCode(unsigned long dataType) { return (dataType & 0xFFFFFF00UL) | '~'; }

  // No markers, no staff, not hidden.
  CLongChunkData(unsigned long type, unsigned int id);
  // Leaves the staff's list; the kinds destroy their pieces and detach
  // their markers in their own destructors.
  ~CLongChunkData() override;
  CLongChunkData(const CLongChunkData&) = delete;
  CLongChunkData& operator=(const CLongChunkData&) = delete;

  // Slots of CScoreObject.
  bool IsSelected() const override { return m_bSelected != 0; }
  void Select() override { m_bSelected = 1; }
  void Unselect() override { m_bSelected = 0; }
  // Marks itself and both markers.
  void ToCopy(bool toCopy) override;
  // To copy when selected or when an end is chosen (its measure selected as
  // a whole, or the marker marked); then both markers are marked too.
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  // Start and end markers by code and list 1; the staff by list 0.
  void ConnectSelfTo(CScoreObject* object) override;
  void AddToList(CScoreObjectList& list) override;

  virtual bool IsHidden() const { return m_bHidden; }
  virtual void SetHiddenDirect(bool hidden) { m_bHidden = hidden; }
  // Rebuilds the per-measure pieces.
  virtual void CheckMeasures() = 0;
  // Rebuilds the pieces as CheckMeasures does, where a RecalculateSelf
  // follows before anything reads their layout (a staff finishing its load
  // rebuilds every spanner, then lays every one out): kinds whose check ends
  // in their layout leave it to that call.
  virtual void CheckMeasuresBeforeLayOut() { CheckMeasures(); }
  // Lays the pieces out.
  virtual void RecalculateSelf() = 0;
  // Whether the spanner still has what it needs.
  virtual bool IsUsefull() = 0;
  // Attaches a marker as start or end by its type code.
  virtual void SetEnd(CLongChunkEnd* end) = 0;
  // Marker kinds clear the matching end and the marker's data pointer.
  virtual void RemoveEnd(CLongChunkEnd* end);
  virtual int GetSubType() const { return 0; }
  int GetChunkSubType() const override { return GetSubType(); }
  virtual int GetAccidental() const { return 0; }
  // Undoable removal of the whole spanner.
  virtual bool Remove(CScoreOperator* op, CStaffRect* rect) = 0;
  // Appends every piece to the list.
  virtual void AddAllTemporaryChunks(CScoreObjectList* list) = 0;
  virtual CLongChunk* GetFirstMeasureAssociation() = 0;
  virtual CLongChunk* GetLastMeasureAssociation() = 0;
  virtual void PrepareLoadData();
  // The record frame around SaveContents; no sub-records.
  virtual void Save(CQVFSaver& saver);
  virtual void SaveContents(CQVFSaver& saver, bool onlyMarked);
  virtual void ValidateEnsPositions(CScoreOperator*) {}
  virtual bool HasBasePitchEx() const { return false; }
  virtual int GetBasePitchEx() const { return 0; }
  virtual void SetBasePitchEx(int) {}
  virtual void SetBasePitchExOp(CScoreOperator* op, int pitchEx);
  virtual int GetProperty(LongChunkProperty key) const;
  virtual void SetPropertyDirect(LongChunkProperty key, int value);
  virtual bool HasHeight() const { return false; }
  virtual int GetHeight() const { return 0; }
  virtual void SetHeightDirect(int) {}
  virtual void SetHeight(CScoreOperator* op, int value);
  virtual int GetVoice() const { return -1; }
  virtual void SetVoice(int) {}
  virtual int GetBegOffset(int) const { return 0; }
  virtual int GetEndOffset(int) const { return 0; }
  virtual void ChangeVoice(CScoreOperator* op, int voice);
  // For each listed voice that the spanner is in (or any voice when it has
  // none): marks it to copy.
  virtual void ToCopyVoices(const int* voices, int count, bool b);
  virtual void PasteCopyOfSelf(CStaff*, CScoreOperator*, CPasteAssociationsMap*, int, int) {}
  virtual void CopyParametersFrom(CScoreOperator*, CLongChunkData*) {}
  virtual void Reassociate() {}
  // The MIDI note group that plays the spanner: it drops its notes, takes
  // the MIDI twins of the notes the spanner spans and is marked for the
  // rebuild. Nothing without a group.
  virtual void ReassociateMidi() {}
  // The linked MIDI note group (owned: deleted with the spanner), or null.
  IMidiNoteGroupTwin* GetMidiGroupTwin() const;
  // Moves a marker spanner to the staff of its markers; removes it when the
  // markers lie on different staves.
  virtual void CorrectStaffAttachment(CScoreOperator* op);
  virtual void HighlightAssociated(bool) {}

 protected:
  // The group's hand-over: the notes of the stems (of the events) in order.
  template <class Stems>
  void ReassociateMidiStems(const Stems& stems);
  void ReassociateMidiNotes(const std::vector<CNoteBaseChunk*>& notes);

 public:
  virtual void SetUncommonNameDirect(const CString&) {}
  virtual CString GetUncommonName() const { return CString(); }
  virtual void SetUncommonName(CScoreOperator* op, const CString& name);
  virtual bool HasUncommonName() const { return !GetUncommonName().IsEmpty(); }
  virtual bool IsComplete() const { return true; }
  // The association atoms' entry: binds (unbinds) the stem, note or pedal
  // step. Kinds without associations answer false.
  virtual bool AssociateChunkDirect(CChunk*) { return false; }
  virtual bool DeassociateChunkDirect(CChunk*) { return false; }
  // A piece that is being destroyed leaves the kind's piece list.
  virtual void RemoveMeasureAssociation(CLongChunk*) {}

  // Hides or shows the spanner as one undoable action.
  void SetHidden(CScoreOperator* op, bool hidden);
  // Records the staff and enters its list; true at once when it is already
  // the staff.
  bool InsertSelf(CStaff* staff);
  // Changes one property (successive edits of one property join).
  void SetProperty(CScoreOperator* op, LongChunkProperty key, int value);
  // Recalculates the staff's MIDI track when it has one.
  void RecalculateAllMidi();
  // The direct removal: the pieces (and then the object itself) go to the
  // list when given; the object leaves its staff and is destroyed.
  void Remove(CScoreObjectList* removed);

  // Load lists filled by importers.
  void SetStaffID(unsigned int id);
  void SetEndsIDs(unsigned int startId, unsigned int endId);
  void AddAssociatedID(unsigned int id);
  int GetNumAssociatedIDs() const;

  CStaff* GetStaff() const { return m_pStaff; }
  // Stores the staff only (the staff's list is the caller's business).
  void SetStaffDirect(CStaff* staff) { m_pStaff = staff; }
  CLongChunkEnd* GetStartEnd() const { return m_pStartEnd; }
  CLongChunkEnd* GetEndEnd() const { return m_pEndEnd; }
  // The spanner's piece list changed, or one of its pieces entered or left a
  // measure: the staff's index of spanners by bar takes its reach again.
  void NoteReachChanged();

 protected:
  // Helpers for the marker kinds.

  // Attaches the marker at the end its code names (the kind's start or end
  // code) and points it at this data.
  void SetMarkerEnd(CLongChunkEnd* end);
  // Clears the end the marker holds and the marker's data pointer.
  void RemoveMarkerEnd(CLongChunkEnd* end);
  // A new piece of the kind for a measure, with an identifier: a reference
  // to the caller's maker (a lambda or any callable), valid for the call it
  // is passed to; it is called through a plain function pointer, with
  // nothing built or copied per call.
  class PieceMaker {
   public:
    template <class Maker>
    PieceMaker(const Maker& maker)  // NOLINT(google-explicit-constructor): stands in for the callable
        : m_pMaker(&maker), m_pCall([](const void* m, unsigned int id) -> CLongChunk* {
            return (*static_cast<const Maker*>(m))(id);
          }) {}
    CLongChunk* operator()(unsigned int id) const { return m_pCall(m_pMaker, id); }

   private:
    const void* m_pMaker;
    CLongChunk* (*m_pCall)(const void*, unsigned int);
  };
  // Rebuilds the pieces from measure first to measure last (inclusive; to
  // the staff's last measure when last is not reached): each measure reuses
  // its piece or gets a new one from makePiece with the next identifier of
  // the staff's generator, inserted into the measure; pieces left over leave
  // their measures and are destroyed. Nothing is built without first.
  void RebuildPieces(CPooledList<CLongChunk*>& pieces, CMeasure* first, CMeasure* last, const PieceMaker& makePiece);
  // The rebuild for a spanner within the one measure given, when it has no
  // piece or just its piece there: returns false, with nothing done, for
  // any other list of pieces.
  bool RebuildOnePiece(CPooledList<CLongChunk*>& pieces, CMeasure* measure, const PieceMaker& makePiece);
  // Lays the pieces out: every piece spans its measure's current width, the
  // first begins at firstBegin, the last ends at lastEnd; then the lengths
  // before and after. Returns the total length, at least 1.
  static int LayOutPieces(const CPooledList<CLongChunk*>& pieces, int firstBegin, int lastEnd);
  // The marker kinds' rebuilding: the pieces from the start marker's
  // measure to the end marker's; none without both markers.
  void CheckMarkerMeasures(CPooledList<CLongChunk*>& pieces, const PieceMaker& makePiece);
  // The marker kinds' layout: from the start marker's current position in
  // the first piece to the end marker's in the last. Returns the total
  // length (at least 1).
  int LayOutBetweenMarkers(const CPooledList<CLongChunk*>& pieces) const;
  // Detaches both markers (their data pointers become null).
  void DetachMarkers();

  CLongChunkEnd* m_pStartEnd;  // not owned: the measures own the markers
  CLongChunkEnd* m_pEndEnd;
  CStaff* m_pStaff;
  bool m_bHidden;

 private:
  friend class CSpannerIndex;
  // The index that lists the spanner (null when none) and the spanner's
  // entry in that index's table, which holds the rest of what the index
  // keeps of it. The entry's number sits in the room after m_bHidden: the
  // index costs a spanner one pointer, which leaves the spanners of a score
  // (beams, slurs, ties, hairpins, tuplets) in the allocation sizes they had
  // without it; a load, which builds no index, pays only that pointer.
  std::uint32_t m_nReachEntry = 0;
  CSpannerIndex* m_pReachIndex = nullptr;
};

template <class Stems>
void CLongChunkData::ReassociateMidiStems(const Stems& stems) {
  std::vector<CNoteBaseChunk*> notes;
  for (auto* stem : stems)
    for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) notes.push_back(note);
  ReassociateMidiNotes(notes);
}
