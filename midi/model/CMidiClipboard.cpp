/*
 * Keeps copied MIDI events in a private model with its own document and instrument list, and cuts
 * and pastes between that model and a live part. Copying builds a new model, clones the marked
 * events into it and installs it only on success. Pasting first prepares tracks, then measures,
 * then instruments, and finally inserts the events. m_TrackMap and m_InstrumentMap are shared by
 * both directions but rebuilt for each. Edits of the live part need BeginEdit before them and
 * EndEdit after, which set up and release the operators.
 */
#include "midi/model/CMidiClipboard.h"

#include <algorithm>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiComparers.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CStaff.h"
#include "services/ClipboardText.h"

namespace {

const int kNoteStatus = 0x90, kNoteEndStatus = 0x80, kProgramChangeStatus = 0xC0;

bool IsMeta(CMidiTrackEvent* event, int type) {
  auto* meta = dynamic_cast<CMidiMetaEvent*>(event);
  return meta != nullptr && meta->GetMetaType() == type;
}
bool IsEndOfTrack(CMidiTrackEvent* event) { return IsMeta(event, CMidiMetaEOT::kMetaType); }
// The status is tested before the cast, so a note's end event answers null here.
CMidiNote* NoteOfEvent(CMidiTrackEvent* event) {
  return event->GetStatus() == kNoteStatus ? dynamic_cast<CMidiNote*>(event) : nullptr;
}
// True for each note of a tie chain but the first; the first one stands for the whole chain in
// copying and pasting.
bool IsTiedContinuation(CMidiTrackEvent* event) {
  CMidiNote* note = NoteOfEvent(event);
  return note != nullptr && note->GetPrevTiedNote() != nullptr;
}
// The instrument an event plays with (a channel event's or an instrument
// name's); null for the others.
CMidiInstrument* InstrumentOf(CMidiTrackEvent* event) {
  if (auto* channel = dynamic_cast<CMidiEvent*>(event)) return channel->GetInstrument();
  if (auto* text = dynamic_cast<CMidiInstrumentNameText*>(event)) return text->GetInstrument();
  return nullptr;
}
// Events that carry no instrument are left untouched, so callers need not test the kind first.
void SetInstrumentOf(CMidiTrackEvent* event, CMidiInstrument* instrument) {
  if (auto* channel = dynamic_cast<CMidiEvent*>(event))
    channel->SetInstrument(instrument);
  else if (auto* text = dynamic_cast<CMidiInstrumentNameText*>(event))
    text->SetInstrument(instrument);
}
// A copy of the measure's events: the end events and the notes
// `skipNote` answers true for left out, so that removals do not disturb the
// walk.
template <class F>
std::vector<CMidiTrackEvent*> EventsOf(CMidiMeasure* measure, F skipNote) {
  std::vector<CMidiTrackEvent*> events;
  for (CMidiTrackEvent* event : measure->GetEvents()) {
    if (event->GetStatus() == kNoteEndStatus) continue;
    if (CMidiNote* note = NoteOfEvent(event); note != nullptr && skipNote(note)) continue;
    events.push_back(event);
  }
  return events;
}
// Compares pointers only and never reads the event, so it can be asked about an event that an
// earlier removal in the same walk has already taken away.
bool StillIn(CMidiMeasure* measure, CMidiTrackEvent* event) {
  const auto& events = measure->GetEvents();
  return std::find(events.begin(), events.end(), event) != events.end();
}
// The span an event covers in display time: a note chain from its first
// note over its whole length; other events have none.
void SpanOf(CMidiTrackEvent* event, long& start, long& end) {
  // Whichever note of a chain is given, the answer is the same: a chain starting at 480 with tied
  // lengths 960 and 480 spans 480 to 1920.
  if (CMidiNote* note = NoteOfEvent(event)) {
    CMidiNote* first = note->GetFirstTiedNote();
    start = first->GetAbsTime(MIDI_TIME_DISPLAY);
    end = start + first->GetTotalDuration(MIDI_TIME_DISPLAY);
    return;
  }
  start = end = event->GetAbsTime(MIDI_TIME_DISPLAY);
}

}  // namespace

// The clipboard model's own document: identifiers and the list of cloned
// instruments, with no undo.
class CMidiClipboard::Document : public IScoreDocument {
 public:
  Document() : m_List(this) {}
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return m_pMidi; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  IInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&m_List); }
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }

  // Set by NewModel before the model is created, so that GetMidi already answers the new model
  // during its setup.
  CMidi* m_pMidi = nullptr;
  CScoreIdGenerator m_Generator;
  CInstrumentList m_List;
};

CMidiClipboard::CMidiClipboard() : m_pDocument(new Document) {}

// The model goes first, while the document whose instrument list it uses still exists; members are
// destroyed only after this body.
CMidiClipboard::~CMidiClipboard() {
  if (m_pModel != nullptr) m_pModel->ClearMidi();
  delete m_pModel;
}

// A model that has a part but no system counts as empty too, since there is then no measure that
// could hold an event.
bool CMidiClipboard::IsEmpty() const {
  return m_pModel == nullptr || m_pModel->GetNumParts() == 0 || m_pModel->GetPart(0)->GetFirstSystem() == nullptr;
}

// The old model must be deleted before the document is replaced, because it still refers to that
// document's list. The maps are cleared since they hold pointers into the deleted model and list.
void CMidiClipboard::Clear() {
  m_nFirstTrack = 0;
  if (m_pModel != nullptr) m_pModel->ClearMidi();
  delete m_pModel;
  m_pModel = nullptr;
  m_pDocument.reset(new Document);
  m_InstrumentMap.clear();
  m_TrackMap.clear();
}

// ---- Copy

void CMidiClipboard::CreateInstrumentList(CMidi* source) {
  // While copying, the map leads from a source instrument to its clone; GenerateInstrumentMapping
  // later refills it from clone to target instrument. Instruments with no users are not cloned.
  m_InstrumentMap.clear();
  CInstrumentList* list = source != nullptr ? source->GetInstrumentList() : nullptr;
  if (list == nullptr) return;
  for (CMidiInstrument* instrument : list->GetInstruments()) {
    if (instrument->GetUseCount() <= 0) continue;
    CMidiInstrument* clone = instrument->Clone();
    m_pDocument->m_List.AddInstrument(clone);
    m_InstrumentMap[instrument] = clone;
  }
}

// The model is bound to the document and its instrument list before events arrive. It takes over
// the source's division, so copied tick values keep their musical length.
CMidi* CMidiClipboard::NewModel(CMidiPart* source) {
  auto* model = new CMidi;
  m_pDocument->m_pMidi = model;
  model->CreateMidi(m_pDocument.get());
  model->ClearMidi();
  model->SetOtherInstrumentList(&m_pDocument->m_List);
  m_pDocument->m_List.SetOtherMidi(model);
  if (CMidi* midi = source->GetMidi()) model->SetDivision(midi->GetDivision());
  CMidiPart* part = model->InsertNewPart(0);
  part->SetID(source->GetID());
  if (source->GetTempoTrack() != nullptr) part->GetTempoTrack()->SetID(source->GetTempoTrack()->GetID());
  return model;
}

// Rebuilds the systems from first through last, giving each clip track one measure per system. The
// clip tracks must already be appended and entered in m_TrackMap, as the source measure's
// identifier is found through it; a track without a source measure there gets identifier 0.
void CMidiClipboard::CreateMeasures(CMidiPart* source, CMidiPart* clip, CMidiSystem* first, CMidiSystem* last) {
  int index = 0;
  for (CMidiSystem* system = first; system != nullptr; system = system->GetNextSystem()) {
    CMidiSystem* copy = clip->InsertNewSystem(system->GetID(), index++, false);
    copy->SetSignature(system->GetSignature());
    for (int i = 0; i < clip->GetNumTracks(false); ++i) {
      CMidiTrack* track = clip->GetTrack(unsigned(i));
      auto found = m_TrackMap.find(track);
      CMidiMeasure* sourceMeasure =
          found != m_TrackMap.end() && found->second != nullptr ? system->GetMeasureByTrack(found->second) : nullptr;
      track->AppendMeasure(new CMidiMeasure(sourceMeasure != nullptr ? sourceMeasure->GetID() : 0), copy);
    }
    if (system == last) break;
  }
  (void)source;
}

// Walks the source systems and the clip's measures in step, which works because CreateMeasures
// made one clip measure per system in the same range.
bool CMidiClipboard::CopyTrackInternal(CMidiTrack* source, CMidiTrack* clip, CMidiSystem* first,
                                       CMidiSystem* last) {
  bool copied = false;
  CMidiMeasure* target = clip->GetFirstMeasure();
  for (CMidiSystem* system = first; system != nullptr && target != nullptr; system = system->GetNextSystem()) {
    if (CMidiMeasure* measure = system->GetMeasureByTrack(source)) {
      // The event list is copied before the walk, so the loop does not depend on the measure's own
      // container.
      const std::vector<CMidiTrackEvent*> events(measure->GetEvents().begin(), measure->GetEvents().end());
      for (CMidiTrackEvent* event : events)
        if (event->IsToCopy() && CopyEvent(event, target)) copied = true;
    }
    if (system == last) break;
    // The target advances even where the source track has no measure in a system; otherwise later
    // events would land one bar early.
    target = clip->GetNextMeasure(target);
  }
  return copied;
}

bool CMidiClipboard::CopyEvent(CMidiTrackEvent* event, CMidiMeasure* target) {
  // Tied continuations are left out because the first note is copied with the chain's total
  // length. Note ends and end-of-track events are not copied on their own.
  if (event->GetAutomaticGroup() != nullptr || IsTiedContinuation(event) || event->GetStatus() == kNoteEndStatus ||
      IsEndOfTrack(event))
    return false;
  CMidiTrackEvent* copy = event->Clone();
  if (copy == nullptr) return false;
  // Both times are set to the display time, so a difference between played and written time is not
  // carried into the clipboard.
  copy->SetTimes(event->GetTime(MIDI_TIME_DISPLAY), event->GetTime(MIDI_TIME_DISPLAY));
  if (CMidiInstrument* instrument = InstrumentOf(copy)) {
    auto found = m_InstrumentMap.find(instrument);
    // The clone must not point at an instrument of the source document; one without a counterpart
    // in the map becomes null.
    SetInstrumentOf(copy, found != m_InstrumentMap.end() ? found->second : nullptr);
  }
  if (CMidiNote* note = NoteOfEvent(copy)) {
    // MoveNote takes an absolute start: in a bar starting at 1920 a note at 480 is placed at 2400.
    // The length is that of the whole source chain.
    const long start = target->GetSystem()->GetStartTime() + note->GetTime(MIDI_TIME_DISPLAY);
    if (!target->GetTrack()->MoveNote(note, start, NoteOfEvent(event)->GetTotalDuration(MIDI_TIME_DISPLAY))) {
      SetInstrumentOf(copy, nullptr);
      delete copy;
      return false;
    }
    return true;
  }
  // A copy that was not accepted by the measure still belongs to this method, so it is deleted
  // here.
  if (!copy->InsertSelfToMeasure(target)) {
    SetInstrumentOf(copy, nullptr);
    delete copy;
    return false;
  }
  return true;
}

// Takes ownership of the model in both outcomes. On failure the model is deleted before the
// document is put back, since it refers to the new document that this assignment destroys.
bool CMidiClipboard::Install(CMidi* model, std::unique_ptr<Document> document, bool ok) {
  if (!ok) {
    model->ClearMidi();
    delete model;
    m_pDocument = std::move(document);  // the previous list stays
    return false;
  }
  // The previous document is still held by the calling copy method at this point, so the old model
  // can be cleared while its instrument list exists.
  if (m_pModel != nullptr) m_pModel->ClearMidi();
  delete m_pModel;
  m_pModel = model;
  // The times come before the text, because GetText subtracts m_nStart from each event's time.
  UpdateClipboardTimes();
  Publish();
  return true;
}

bool CMidiClipboard::CopyTrack(CMidiTrack* track) {
  CMidiPart* part = track != nullptr ? track->GetPart() : nullptr;
  if (part == nullptr) return false;
  // The old document is set aside, not destroyed, because the installed model still uses it and a
  // failed copy puts it back.
  std::unique_ptr<Document> previous = std::move(m_pDocument);
  m_pDocument.reset(new Document);
  CreateInstrumentList(part->GetMidi());
  CMidi* model = NewModel(part);
  CMidiPart* clipPart = model->GetPart(0);
  // Copying the tempo track needs no added track: the clip part already has one, and both map
  // entries below then name the same pair.
  CMidiTrack* clip = clipPart->GetTempoTrack();
  if (track != part->GetTempoTrack()) {
    clip = new CMidiTrack(track->GetID(), clipPart, false);
    clipPart->AppendTrack(clip);
  }
  CMidiSystem *first = nullptr, *last = nullptr;
  // Finds the first and last measures with something to copy. Unmarked measures between them are
  // included in the range, so the distances in time are kept.
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    if (m->HasToCopy()) {
      if (first == nullptr) first = m->GetSystem();
      last = m->GetSystem();
    }
  bool ok = first != nullptr;
  if (ok) {
    // The map must be filled before CreateMeasures and CopyTrackInternal, as the former looks up
    // each clip track's source in it.
    m_TrackMap.clear();
    m_TrackMap[clipPart->GetTempoTrack()] = part->GetTempoTrack();
    m_TrackMap[clip] = track;
    CreateMeasures(part, clipPart, first, last);
    m_nFirstTrack = part->FindTrack(track);
    ok = CopyTrackInternal(track, clip, first, last);
  }
  return Install(model, ok ? nullptr : std::move(previous), ok);
}

bool CMidiClipboard::CopyPart(CMidiPart* part) {
  if (part == nullptr) return false;
  CMidiSystem *first = nullptr, *last = nullptr;
  int low = -1, high = -1;
  // Collects the range of systems and of track indexes in one pass. Systems reporting tracks 2 to
  // 3 and then 1 to 2 give low 1 and high 3. A first index of 0 does not widen the track range, so
  // low stays -1 when no system reports more.
  for (CMidiSystem* system = part->GetFirstSystem(); system != nullptr; system = system->GetNextSystem()) {
    int f = 0, l = 0;
    if (!system->HasToCopy(&f, &l)) continue;
    if (first == nullptr) first = system;
    last = system;
    if (f > 0) {
      low = low < 0 ? f : std::min(low, f);
      high = std::max(high, l);
    }
  }
  // Returning here, before the document is exchanged, leaves the present clipboard untouched.
  if (first == nullptr) return false;
  std::unique_ptr<Document> previous = std::move(m_pDocument);
  m_pDocument.reset(new Document);
  CreateInstrumentList(part->GetMidi());
  CMidi* model = NewModel(part);
  CMidiPart* clipPart = model->GetPart(0);
  m_TrackMap.clear();
  m_TrackMap[clipPart->GetTempoTrack()] = part->GetTempoTrack();
  // The tempo track is mapped above, so the loop starts at 1 or later; with low at -1 it does not
  // run and only the tempo track is copied.
  for (int i = std::max(low, 1); low > 0 && i <= high && i < part->GetNumTracks(false); ++i) {
    CMidiTrack* source = part->GetTrack(unsigned(i));
    auto* clip = new CMidiTrack(source->GetID(), clipPart, false);
    clipPart->AppendTrack(clip);
    m_TrackMap[clip] = source;
  }
  CreateMeasures(part, clipPart, first, last);
  m_nFirstTrack = low > 0 ? low : 0;
  bool ok = false;
  for (int i = 0; i < clipPart->GetNumTracks(false); ++i) {
    CMidiTrack* clip = clipPart->GetTrack(unsigned(i));
    auto found = m_TrackMap.find(clip);
    // One track with a copied event is enough for success; the others may stay empty but keep
    // their place in the clip.
    if (found != m_TrackMap.end() && found->second != nullptr && CopyTrackInternal(found->second, clip, first, last))
      ok = true;
  }
  return Install(model, ok ? nullptr : std::move(previous), ok);
}

// Measures from the first event's start to the last event's start, leaving durations out: events
// at 480 and 1440 give a start of 480 and a length of 960. Pasting uses the length as the step
// between copies.
void CMidiClipboard::UpdateClipboardTimes() {
  long smallest = 0x7fffffff, largest = -1;
  if (m_pModel != nullptr && m_pModel->GetNumParts() > 0) {
    CMidiPart* part = m_pModel->GetPart(0);
    for (int i = 0; i < part->GetNumTracks(false); ++i) {
      CMidiTrack* track = part->GetTrack(unsigned(i));
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
        for (CMidiTrackEvent* event : m->GetEvents()) {
          if (event->GetStatus() == kNoteEndStatus) continue;
          smallest = std::min(smallest, event->GetAbsTime());
          largest = std::max(largest, event->GetAbsTime());
        }
    }
  }
  // With no events found, largest is still -1 and below smallest, so start and length both become
  // 0.
  if (largest < smallest) smallest = largest = 0;
  m_nStart = smallest;
  m_nLength = largest - smallest;
}

// Writes one line per event: track index, time counted from the first event, and description,
// separated by tabs. A tie chain yields one line, for its first note.
CString CMidiClipboard::GetText() const {
  CString text;
  if (IsEmpty()) return text;
  CMidiPart* part = m_pModel->GetPart(0);
  for (int i = 0; i < part->GetNumTracks(false); ++i) {
    CMidiTrack* track = part->GetTrack(unsigned(i));
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* event : m->GetEvents()) {
        if (event->GetStatus() == kNoteEndStatus || IsTiedContinuation(event)) continue;
        CString line;
        line.Format("%d\t%s\t%s\n", i, m_pModel->GetStringForTime(event->GetAbsTime() - m_nStart).GetString(),
                    event->GetEventDescription().GetString());
        text += line;
      }
  }
  return text;
}

void CMidiClipboard::Publish() const {
  const CString text = GetText();
  // An empty text leaves the system clipboard as it was.
  if (!text.IsEmpty()) SetClipboardText(text.GetString());
}

// ---- Delete

bool CMidiClipboard::BeginEdit(CMidi* midi, bool linked, unsigned int name) {
  // A true answer must be followed by EndEdit, which frees the second operator. On false nothing
  // has been opened.
  m_pOperator = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_pOperator == nullptr) return false;
  m_pOperator->BeginOperation(name);
  m_pSecondOperator = new CScoreOperator(m_pOperator->GetDocument(), nullptr, midi->GetIDGen());
  // With a linked score, note edits are recorded by the second operator in an operation of its
  // own; without one they join the named main operation. Callers choose m_pNoteOperator for notes
  // and m_pOperator for the rest.
  if (linked) {
    m_pSecondOperator->BeginOperation(0);
    m_pNoteOperator = m_pSecondOperator;
  } else {
    m_pNoteOperator = m_pOperator;
  }
  return true;
}

void CMidiClipboard::EndEdit(bool ok) {
  // Both pointers are equal only after a linked BeginEdit, so this tells whether the second
  // operator has an operation to close. It is closed before the main one, in reverse order of
  // opening.
  const bool second = m_pNoteOperator == m_pSecondOperator;
  if (ok) {
    if (second) m_pSecondOperator->FinishOperation();
    m_pOperator->FinishOperation();
  } else {
    if (second) m_pSecondOperator->CancelOperation();
    m_pOperator->CancelOperation();
  }
  delete m_pSecondOperator;
  m_pSecondOperator = m_pNoteOperator = m_pOperator = nullptr;
}

// Answers whether the event was taken out. Default program changes and end-of-track events stay,
// and events of an automatic group are removed directly, without an operator.
bool CMidiClipboard::CutEvent(CMidiTrackEvent* event) {
  auto* program = dynamic_cast<CMidiProgramChange*>(event);
  if ((program != nullptr && program->IsDefault()) || IsEndOfTrack(event)) return false;
  if (event->GetAutomaticGroup() != nullptr) {
    event->RemoveSelf();
    return true;
  }
  if (NoteOfEvent(event) != nullptr)
    event->OpRemove(m_pNoteOperator);
  else
    event->OpRemove(m_pOperator);
  return true;
}

void CMidiClipboard::CutMeasure(CMidiMeasure* measure) {
  bool removed = false;
  // StillIn is asked before IsToCopy, because removing one event may have removed a later one from
  // the list as well, and that pointer must then not be used.
  for (CMidiTrackEvent* event : EventsOf(measure, [](CMidiNote* n) { return n->GetPrevTiedNote() != nullptr; }))
    if (StillIn(measure, event) && event->IsToCopy() && CutEvent(event)) removed = true;
  if (removed) m_Touched.push_back(measure);
}

void CMidiClipboard::CutTrackInternal(CMidiTrack* track) {
  // The measures are gathered before the first cut, so the walk does not depend on links that a
  // removal might change.
  std::vector<CMidiMeasure*> measures;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m)) measures.push_back(m);
  for (CMidiMeasure* m : measures) CutMeasure(m);
}

bool CMidiClipboard::DeleteFromTrack(CMidiTrack* track) {
  CMidiPart* part = track != nullptr ? track->GetPart() : nullptr;
  // BeginEdit comes last in the test, so no operation is left open when the track has no part.
  if (part == nullptr || !BeginEdit(part->GetMidi(), track->GetCorrespondingStaff() != nullptr, kCutName))
    return false;
  m_Touched.clear();
  CutTrackInternal(track);
  EndEdit(true);
  return true;
}

bool CMidiClipboard::DeleteFromPart(CMidiPart* part) {
  if (part == nullptr || !BeginEdit(part->GetMidi(), part->GetCorrespondingPart() != nullptr, kCutName))
    return false;
  m_Touched.clear();
  for (int i = 0; i < part->GetNumTracks(false); ++i) CutTrackInternal(part->GetTrack(unsigned(i)));
  // Measures were added track by track; the sort puts the list into the comparer's order instead.
  std::sort(m_Touched.begin(), m_Touched.end(), MidiMeasureComparer);
  EndEdit(true);
  return true;
}

// The deletion runs only after a successful copy, so a failed copy removes nothing.
bool CMidiClipboard::CutTrack(CMidiTrack* track) { return CopyTrack(track) && DeleteFromTrack(track); }
bool CMidiClipboard::CutPart(CMidiPart* part) { return CopyPart(part) && DeleteFromPart(part); }

// ---- Paste

bool CMidiClipboard::PrepareTracks(CMidiPart* target, int firstTrack, bool oneTrack, bool newTracks) {
  m_TrackMap.clear();
  CMidiPart* clip = m_pModel->GetPart(0);
  // The count is taken before tracks are inserted, so with newTracks the index starts at the end
  // and each pass takes the inserting branch.
  const int count = target->GetNumTracks(false);
  int index = newTracks ? count : firstTrack;
  if (index < 0) return false;
  for (int i = 1; i < clip->GetNumTracks(false); ++i) {
    CMidiTrack* targetTrack = nullptr;
    if (index >= count) {
      if (!newTracks) break;
      targetTrack = CMidiTrack::OpInsert(m_pOperator, target, index, CString());
      if (targetTrack == nullptr) return false;
    } else {
      targetTrack = target->GetTrack(unsigned(index));
    }
    m_TrackMap[clip->GetTrack(unsigned(i))] = targetTrack;
    if (!oneTrack) ++index;
  }
  // The tempo tracks are paired regardless of firstTrack, since the loop above starts at clip
  // track 1.
  m_TrackMap[clip->GetTempoTrack()] = target->GetTempoTrack();
  return true;
}

bool CMidiClipboard::PrepareMeasures(CMidiPart* target, int count, long time, MidiPasteMode mode) {
  // Two copies of a clip of length 960 take 1920 ticks; mixed in at 480 they need systems up to
  // 2400. Insert mode needs the part's present length plus 1920, because the later events are
  // pushed right by that amount.
  const long total = long(count) * m_nLength;
  long end = time;
  if (mode == MIDI_PASTE_MIX || mode == MIDI_PASTE_REPLACE)
    end = time + total;
  else if (mode == MIDI_PASTE_INSERT)
    end = target->GetTotalTicks() + total;
  if (target->OpCreateSystemForTime(m_pOperator, end, true) == nullptr) return false;
  // Multi-measure rests in the range are broken up before events are cut, moved or inserted there.
  if (target->OpRemoveMultiRestFromRange(m_pOperator, time, time + total) == nullptr) return false;
  m_Touched.clear();
  if (mode == MIDI_PASTE_REPLACE) {
    CutAllTracks(time, total);
  } else if (mode == MIDI_PASTE_INSERT) {
    MovePart(time, total, target);
  } else {
    // Nothing is cleared or moved in the remaining modes; the mapped measures the paste can reach
    // are only noted in m_Touched.
    CMidiSystem* first = target->GetSystemForTime(time, false);
    CMidiSystem* last = target->GetSystemForTime(time + total, false);
    for (CMidiSystem* s = first; s != nullptr; s = s->GetNextSystem()) {
      for (auto& [clip, track] : m_TrackMap)
        if (CMidiMeasure* m = track != nullptr ? s->GetMeasureByTrack(track) : nullptr) m_Touched.push_back(m);
      if (s == last) break;
    }
  }
  return true;
}

void CMidiClipboard::CutAllTracks(long time, long total) {
  // The tempo track is left out, so its events survive a replacing paste.
  for (auto& [clip, track] : m_TrackMap)
    if (track != nullptr && clip != m_pModel->GetPart(0)->GetTempoTrack()) CutTrack(time, total, track);
}

void CMidiClipboard::MovePart(long time, long total, CMidiPart* target) {
  // Each track of the part is moved, including those that receive nothing, so the tracks stay
  // aligned with each other after the insertion.
  for (int i = 0; i < target->GetNumTracks(false); ++i) MoveTrack(time, total, target->GetTrack(unsigned(i)));
}

// Answers the first clip track that uses the instrument, counting from the tempo track; null when
// there is none.
CMidiTrack* CMidiClipboard::GetTrackForInstrument(CMidiInstrument* instrument) const {
  CMidiPart* clip = m_pModel != nullptr ? m_pModel->GetPart(0) : nullptr;
  if (clip == nullptr) return nullptr;
  for (int i = 0; i < clip->GetNumTracks(false); ++i)
    if (clip->GetTrack(unsigned(i))->GetInstrumentUsage(instrument) > 0) return clip->GetTrack(unsigned(i));
  return nullptr;
}

// Needs the finished m_TrackMap. Refills m_InstrumentMap from the clipboard's clones to the
// target's instruments, so the copying direction stored there before is lost.
void CMidiClipboard::GenerateInstrumentMapping(CMidi* target) {
  m_InstrumentMap.clear();
  CInstrumentList* list = target != nullptr ? target->GetInstrumentList() : nullptr;
  IScoreDocument* document = target != nullptr ? target->GetDocument() : nullptr;
  if (list == nullptr) return;
  for (CMidiInstrument* clone : m_pDocument->m_List.GetInstruments()) {
    if (clone->GetUseCount() <= 0) continue;
    if (document != nullptr && document->HasScore()) {
      // With a score the instrument is taken from the target staff by voice or channel. Without a
      // staff no entry is made, and PasteEvent then inserts with a null instrument.
      if (CMidiTrack* track = GetTrackForInstrument(clone)) {
        auto found = m_TrackMap.find(track);
        CStaff* staff = found != m_TrackMap.end() && found->second != nullptr ? found->second->GetCorrespondingStaff()
                                                                              : nullptr;
        if (staff != nullptr) m_InstrumentMap[clone] = staff->GetInstrument(clone->GetVoiceOrChannel(), nullptr);
      }
      continue;
    }
    // Without a score an existing instrument on the same channel is reused; a new one is inserted
    // through the operator only when there is none, so undo takes it back.
    CMidiInstrument* mapped = list->GetInstrumentForChannel(clone->GetChannel());
    if (mapped == nullptr)
      mapped = CInstrumentList::OpInsertInstrument(m_pOperator, target, clone->GetBasicInstrument(),
                                                   clone->GetDevice(), clone->GetChannel(), clone->GetPercussion(),
                                                   clone->GetLock());
    m_InstrumentMap[clone] = mapped;
  }
}

// The time is relative to the start of measure. Time signatures are not pasted, nor are program
// changes into a measure that has a score twin.
void CMidiClipboard::PasteEvent(long time, CMidiTrackEvent* event, CMidiMeasure* measure) {
  if (IsTiedContinuation(event) || event->GetStatus() == kNoteEndStatus || IsEndOfTrack(event) ||
      IsMeta(event, CMidiTimeSignature::kMetaType))
    return;
  if (event->GetStatus() == kProgramChangeStatus && measure->GetCorrespondingScoreMeasure() != nullptr) return;
  CMidiInstrument* own = InstrumentOf(event);
  // OpInsertCopy reads the instrument from the event itself, so the clip event is lent the
  // target's instrument for the call. The last line gives it back its own, which keeps the
  // clipboard ready for another paste.
  if (own != nullptr) {
    auto found = m_InstrumentMap.find(own);
    SetInstrumentOf(event, found != m_InstrumentMap.end() ? found->second : nullptr);
  }
  if (CMidiNote* note = NoteOfEvent(event))
    note->OpInsertCopy(m_pNoteOperator, measure, time, note->GetTotalDuration(MIDI_TIME_PLAYED));
  else
    event->OpInsertCopy(m_pOperator, measure, time);
  if (own != nullptr) SetInstrumentOf(event, own);
}

// Pastes one clip track with its first event time at t. The target measure only moves forward, and
// the paste of this track stops when the measures run out.
void CMidiClipboard::PasteTrack(long t, CMidiTrack* source, CMidiTrack* target) {
  CMidiMeasure* measure = target->GetMeasureForTime(t, false);
  if (measure == nullptr) return;
  measure->OpChangeRepeatLastMeasure(m_pOperator, false);
  for (CMidiMeasure* m = source->GetFirstMeasure(); m != nullptr; m = source->GetNextMeasure(m)) {
    const std::vector<CMidiTrackEvent*> events(m->GetEvents().begin(), m->GetEvents().end());
    for (CMidiTrackEvent* event : events) {
      // With the clip starting at 480, an event at 720 pasted at 1920 lands on 2160.
      const long at = t + (event->GetAbsTime() - m_nStart);
      if (at < 0) continue;
      // A measure's end belongs to the next one, so an event exactly on the barline goes there.
      // Each measure entered loses its repeat-last-measure mark, as it now gets content of its
      // own.
      while (at >= measure->GetSystem()->GetEndTime()) {
        measure = target->GetNextMeasure(measure);
        if (measure == nullptr) return;
        measure->OpChangeRepeatLastMeasure(m_pOperator, false);
      }
      PasteEvent(at - measure->GetSystem()->GetStartTime(), event, measure);
    }
  }
}

// Replace mode's cut: from the track's measure holding time through the
// measures the range reaches.
void CMidiClipboard::CutTrack(long time, long length, CMidiTrack* track) {
  // A measure starting exactly at end is still visited; CutEvent decides there by the event's own
  // span.
  const long end = time + length;
  for (CMidiMeasure* measure = track->GetMeasureForTime(time, false);
       measure != nullptr && measure->GetSystem()->GetStartTime() <= end; measure = track->GetNextMeasure(measure))
    CutMeasure(time, length, measure);
}

// A tie chain is taken through its first note, so the notes whose previous
// tied note lies in the same measure are left out of the walk.
void CMidiClipboard::CutMeasure(long time, long length, CMidiMeasure* measure) {
  // A continuation whose predecessor lies in an earlier measure is kept in the walk; through it a
  // chain that began before the range is still found.
  auto skip = [measure](CMidiNote* n) {
    return n->GetPrevTiedNote() != nullptr && n->GetPrevTiedNote()->GetMeasure() == measure;
  };
  for (CMidiTrackEvent* event : EventsOf(measure, skip))
    if (StillIn(measure, event)) CutEvent(time, length, event);  // else removed with its chain
}

// Clears the range time .. time + length of the event: a note chain
// reaching into it keeps its parts outside the range, other events in it go.
void CMidiClipboard::CutEvent(long time, long length, CMidiTrackEvent* event) {
  // Unlike the cut of marked events, this one keeps all program changes.
  if (event->GetStatus() == kProgramChangeStatus || IsEndOfTrack(event)) return;
  const long end = time + length;
  long s, e;
  SpanOf(event, s, e);
  if (e < time || s > end) return;
  if (event->GetAutomaticGroup() != nullptr) {
    event->RemoveSelf();
    return;
  }
  CMidiNote* note = NoteOfEvent(event);
  if (note == nullptr) {
    // The range is half open for events without length: one at time is removed, one at end stays.
    if (s >= time && s < end) event->OpRemove(m_pOperator);
    return;
  }
  CMidiNote* first = note->GetFirstTiedNote();
  // For a range of 960 to 1920, a note from 480 to 2400 is split: a copy of length 480 is inserted
  // at 1920 and the original is shortened to 480.
  if (s < time) {
    if (e > end) {
      CMidiMeasure* tail = event->GetMeasure()->GetTrack()->GetMeasureForTime(end, false);
      if (tail != nullptr) first->OpInsertCopy(m_pNoteOperator, tail, end - tail->GetSystem()->GetStartTime(), e - end);
    }
    first->OpChangeDuration(m_pNoteOperator, time - s);
  } else if (e > end) {
    // A note starting inside the range and reaching past it keeps its tail: 1200 to 2400 becomes
    // 1920 to 2400 for the same range.
    first->OpChangeTimeAndDuration(m_pNoteOperator, end, e - end);
  } else {
    first->OpRemove(m_pNoteOperator);
  }
}

// Every measure from the track's last back to the one holding time is
// walked, so that all the events after the insertion point move right, not
// only those of the first bars.
void CMidiClipboard::MoveTrack(long time, long shift, CMidiTrack* track) {
  // The walk goes from right to left, so events pushed right land in measures already passed
  // instead of ones still to come.
  for (CMidiMeasure* measure = track->GetLastMeasure();
       measure != nullptr && measure->GetSystem()->GetEndTime() > time; measure = track->GetPrevMeasure(measure))
    MoveMeasure(time, shift, measure);
}

// In a measure starting at or before time, a chain is taken through its last
// note's first note: the notes with a next tied note are left out.
void CMidiClipboard::MoveMeasure(long time, long shift, CMidiMeasure* measure) {
  const bool early = measure->GetSystem()->GetStartTime() <= time;
  auto skip = [early](CMidiNote* n) { return early && n->GetNextTiedNote() != nullptr; };
  // The list is taken before the first move, so an event that stays in this measure after moving
  // is not met a second time by this loop.
  for (CMidiTrackEvent* event : EventsOf(measure, skip))
    if (StillIn(measure, event)) MoveEvent(time, shift, event);
}

// Moves the event right by shift when it lies at or after time; a note chain
// held across time is split there, its tail moved.
void CMidiClipboard::MoveEvent(long time, long shift, CMidiTrackEvent* event) {
  if (event->GetStatus() == kProgramChangeStatus || IsEndOfTrack(event)) return;
  long s, e;
  SpanOf(event, s, e);
  if (e < time) return;
  if (event->GetAutomaticGroup() != nullptr) {
    event->RemoveSelf();
    return;
  }
  CMidiNote* note = NoteOfEvent(event);
  if (note == nullptr) {
    // An event exactly at the insertion point moves too, which leaves the point free for the
    // pasted content.
    if (s >= time) event->OpChangeTime(m_pOperator, s + shift);
    return;
  }
  CMidiNote* first = note->GetFirstTiedNote();
  // With time 960 and shift 960, a note from 480 to 1440 leaves a part of length 480 in place and
  // gets a copy of length 480 at 1920. The measure for the tail is created if it does not exist
  // yet.
  if (s < time && e > time) {
    CMidiMeasure* tail = event->GetMeasure()->GetTrack()->GetOrCreateMeasureForTime(time + shift, false);
    if (tail != nullptr)
      first->OpInsertCopy(m_pNoteOperator, tail, time + shift - tail->GetSystem()->GetStartTime(), e - time);
    first->OpChangeDuration(m_pNoteOperator, time - s);
  } else if (s >= time) {
    // The whole chain moves with its length unchanged, e - s being its total duration.
    first->OpChangeTimeAndDuration(m_pNoteOperator, s + shift, e - s);
  }
}

// The arguments are checked before an operation opens. A failure after that cancels both
// operators' work, including tracks and systems already inserted.
bool CMidiClipboard::Paste(CMidiPart* target, int count, long time, int firstTrack, MidiPasteMode mode,
                           bool oneTrack, bool newTracks) {
  if (IsEmpty() || target == nullptr || count < 1 || count > kMaxCopies || time < 0) return false;
  CMidi* midi = target->GetMidi();
  if (!BeginEdit(midi, target->GetCorrespondingPart() != nullptr, kPasteName)) return false;
  const bool ok = PasteInternal(target, count, time, firstTrack, mode, oneTrack, newTracks);
  EndEdit(ok);
  return ok;
}

bool CMidiClipboard::PasteInternal(CMidiPart* target, int count, long time, int firstTrack, MidiPasteMode mode,
                                   bool oneTrack, bool newTracks) {
  // The tracks come first because preparing measures and mapping instruments both read m_TrackMap.
  if (!PrepareTracks(target, firstTrack, oneTrack, newTracks) || !PrepareMeasures(target, count, time, mode))
    return false;
  GenerateInstrumentMapping(target->GetMidi());
  // Copies follow each other at the clip's length: with time 480 and length 960 they start at 480,
  // 1440 and so on.
  for (int k = 0; k < count; ++k) PasteAll(time + long(k) * m_nLength);
  return true;
}

void CMidiClipboard::PasteAll(long t) {
  CMidiPart* clip = m_pModel->GetPart(0);
  for (int i = 0; i < clip->GetNumTracks(false); ++i) {
    CMidiTrack* source = clip->GetTrack(unsigned(i));
    auto found = m_TrackMap.find(source);
    // Clip tracks without a target and targets that are not editable are passed over without
    // failing the paste.
    if (found != m_TrackMap.end() && found->second != nullptr && found->second->IsEditable())
      PasteTrack(t, source, found->second);
  }
}
