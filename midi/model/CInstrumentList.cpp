/*
 * Creates, finds, changes and removes playback instruments. MakeInstrument, AddInstrument and
 * DeleteInstrument edit the vector directly under the lock, while OpInsertInstrument,
 * OpRemoveInstrument and OpChangeProgram run an atom between BeginOperation and FinishOperation. A
 * lookup by channel first goes through UpdateInstrumentAssignment, which is driven by change flags
 * kept in the instruments themselves. ResetInstrumentStates and OpSetControlAtTime walk the parts
 * and tracks of the model that GetMidi answers and pick the tracks by how much they use an
 * instrument.
 */
#include "midi/model/CInstrumentList.h"

#include <algorithm>
#include <map>

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/MidiEventAccess.h"
#include "midi/model/atoms/COpMidiInstrumentChg.h"
#include "midi/model/atoms/COpMidiInstrumentDel.h"
#include "midi/model/atoms/COpMidiInstrumentIns.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-base/user-libraries/CVoices.h"
#include "midi/model/MidiModelShared.h"

namespace {

// The name of the shared percussion instrument (string table).
const unsigned int IDS_PERCUSSION_INSTRUMENT = 63037;
// Undo names: inserting and removing an instrument, changing its program.
const unsigned int IDS_UNDO_INSERT_INSTRUMENT = 44179;
const unsigned int IDS_UNDO_REMOVE_INSTRUMENT = 44180;
const unsigned int IDS_UNDO_CHANGE_INSTRUMENT = 44144;
const unsigned int kUnnamedOperation = 0;  // a step with no name of its own in the undo menu

}  // namespace

CInstrumentList::CInstrumentList(IScoreDocument* document)
    : m_pSolo(nullptr), m_pPercussion(nullptr), m_pDocument(document), m_pOtherMidi(nullptr) {}

CInstrumentList::~CInstrumentList() {
  std::vector<CMidiInstrument*> instruments;
  // Empties the member before the first delete, so a call that comes back into the list meanwhile
  // finds no instruments instead of freed ones.
  instruments.swap(m_Instruments);
  for (CMidiInstrument* instrument : instruments) delete instrument;
}

bool CInstrumentList::Contains(const CMidiInstrument* instrument) const {
  return std::find(m_Instruments.begin(), m_Instruments.end(), instrument) != m_Instruments.end();
}

unsigned int CInstrumentList::NewID() const {
  CScoreIdGenerator* generator = m_pDocument == nullptr ? nullptr : m_pDocument->GetIDGen();
  // MakeInstrument takes MIDI_NO_ID as a reason to make nothing, while AddInstrument still lists
  // an instrument that gets it.
  return generator == nullptr ? MIDI_NO_ID : generator->GetNewID();
}

CMidiInstrument* CInstrumentList::MakeInstrument() {
  unsigned int id = NewID();
  if (id == MIDI_NO_ID) return nullptr;
  auto* instrument = new CMidiInstrument(id, this);
  std::lock_guard<std::recursive_mutex> lock(m_Membership);
  m_Instruments.push_back(instrument);
  return instrument;
}

void CInstrumentList::AddInstrument(CMidiInstrument* instrument) {
  std::lock_guard<std::recursive_mutex> lock(m_Membership);
  if (instrument == nullptr || Contains(instrument)) return;
  instrument->SetList(this);
  if (instrument->GetID() == MIDI_NO_ID) instrument->SetID(NewID());
  m_Instruments.push_back(instrument);
  // Must follow the push_back: SetSoloInstrument ignores an instrument that is not in the list
  // yet.
  if (instrument->GetOwnSolo()) instrument->SetSolo(true);
}

void CInstrumentList::DeleteInstrument(CMidiInstrument* instrument) {
  std::lock_guard<std::recursive_mutex> lock(m_Membership);
  // The pointer is only compared here, so one that is not listed is neither read nor deleted. The
  // solo and percussion pointers are cleared before the delete because they would otherwise refer
  // to freed memory.
  auto it = std::find(m_Instruments.begin(), m_Instruments.end(), instrument);
  if (it == m_Instruments.end()) return;
  m_Instruments.erase(it);
  if (m_pSolo == instrument) m_pSolo = nullptr;
  if (m_pPercussion == instrument) m_pPercussion = nullptr;
  delete instrument;
}

CMidiInstrument* CInstrumentList::GetInstrumentByID(unsigned int id) const {
  for (CMidiInstrument* instrument : m_Instruments)
    if (instrument->GetID() == id) return instrument;
  return nullptr;
}

CMidiInstrument* CInstrumentList::GetInstrumentAt(int index) const {
  if (index < 0 || index >= GetNumInstruments()) return nullptr;
  return m_Instruments[static_cast<size_t>(index)];
}

CMidiInstrument* CInstrumentList::GetInstrumentForChannel(unsigned char channel) {
  // May re-sort the list, which decides the instrument found first when several share a channel.
  // The result is not checked: after false the search uses the channels as they stand.
  UpdateInstrumentAssignment();
  for (CMidiInstrument* instrument : m_Instruments)
    if (instrument->GetChannel() == channel) return instrument;
  return nullptr;
}

CMidiInstrument* CInstrumentList::GetPercussionInstrument() {
  // If MakeInstrument fails the member stays null, so a later call tries again.
  if (m_pPercussion != nullptr) return m_pPercussion;
  m_pPercussion = MakeInstrument();
  if (m_pPercussion == nullptr) return nullptr;
  CString name;
  name.LoadString(IDS_PERCUSSION_INSTRUMENT);
  m_pPercussion->SetName(name);
  m_pPercussion->SetPercussion(true);
  m_pPercussion->SetBasicInstrument(0);
  m_pPercussion->SetTransposition(0);
  return m_pPercussion;
}

CMidiInstrument* CInstrumentList::OpInsertInstrument(CScoreOperator* op, CMidi* midi, int program, int device,
                                                     int channel, bool percussion, bool lock) {
  if (op == nullptr || midi == nullptr || midi->GetInstrumentList() == nullptr) return nullptr;
  CMidiInstrumentValues values;
  // The identifier is drawn before the atom runs because it is the only handle on the new
  // instrument: the last line looks it up by this number and answers null if the atom listed
  // nothing.
  values.m_nID = op->GetNewID();
  values.m_nProgram = program;
  values.m_nDevice = device;
  values.m_nChannel = channel;
  values.m_bPercussion = percussion;
  values.m_bLock = lock;
  op->BeginOperation(IDS_UNDO_INSERT_INSTRUMENT);
  CMidiAtomOperation::Run(op, new COpMidiInstrumentIns(midi, values));
  op->FinishOperation();
  return midi->GetInstrumentList()->GetInstrumentByID(values.m_nID);
}

CMidiInstrument* CInstrumentList::OpGetInstrument(CScoreOperator* op, CMidiTrack* track, int channel, int program,
                                                  bool percussion) {
  if (CStaff* staff = track == nullptr ? nullptr : track->GetCorrespondingStaff()) {
    // On a staff track the channel argument is a voice number, so channel 9 is clamped to voice 3.
    // AddInstrument does nothing for a null or already listed instrument, which makes the call
    // harmless on repeated use.
    CMidiInstrument* instrument = staff->GetInstrument(std::clamp(channel, 0, 3));
    AddInstrument(instrument);
    return instrument;
  }
  channel = std::clamp(channel, 0, 15);
  // An instrument already on the channel is taken whatever its program or percussion mark; those
  // two arguments only shape a newly inserted one. A channel of 20 has become 15 by now.
  if (CMidiInstrument* instrument = GetInstrumentForChannel(static_cast<unsigned char>(channel))) return instrument;
  IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
  int device = output == nullptr ? 0 : output->GetDefaultDevice();
  CMidiInstrument* instrument = OpInsertInstrument(op, GetMidi(), program, device, channel, percussion, true);
  if (instrument != nullptr) instrument->SetTransposition(0);
  return instrument;
}

void CInstrumentList::OpClearUnusedInstruments(CScoreOperator* op) {
  op->BeginOperation(kUnnamedOperation);
  // Walks a copy, because a removal that shrinks m_Instruments would invalidate the iterators of a
  // loop over the member itself.
  std::vector<CMidiInstrument*> instruments = m_Instruments;
  for (CMidiInstrument* instrument : instruments)
    if (instrument->GetUseCount() == 0 && instrument != m_pPercussion) instrument->OpRemove(op);
  op->FinishOperation();
}

void CInstrumentList::OpRemoveInstrument(CScoreOperator* op, CMidiInstrument* instrument) {
  op->BeginOperation(IDS_UNDO_REMOVE_INSTRUMENT);
  CMidiAtomOperation::Run(op, new COpMidiInstrumentDel(GetMidi(), instrument));
  op->FinishOperation();
}

void CInstrumentList::OpChangeProgram(CScoreOperator* op, CMidiInstrument* instrument, int program) {
  op->BeginOperation(IDS_UNDO_CHANGE_INSTRUMENT);
  // A staff voice's instrument changes its own program too: the staff keeps
  // no program of its own besides its template.
  CMidiAtomOperation::Run(op, new COpMidiInstrumentChg(GetMidi(), instrument, program));
  op->FinishOperation();
}

// The sort is stable, so instruments that compare equal keep their order in the list.
void CInstrumentList::Sort() { std::stable_sort(m_Instruments.begin(), m_Instruments.end(), MidiInstrumentComparer); }

bool CInstrumentList::UpdateInstrumentAssignment() {
  if (m_pDocument == nullptr) return true;
  IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
  // Leaves before any change flag is cleared, so changes made while the engine holds an instrument
  // are still pending at the next call.
  if (output != nullptr)
    for (CMidiInstrument* instrument : m_Instruments)
      if (output->IsInstrumentRealized(instrument)) return false;
  bool changed = false;
  for (CMidiInstrument* instrument : m_Instruments) {
    // The loop does not stop at the first changed instrument, since every flag has to be read and
    // cleared in the same pass.
    changed |= instrument->IsAssignmentChanged();
    instrument->SetAssignmentChanged(false);
  }
  if (!changed) return true;
  Sort();
  return output == nullptr || output->AssignInstrumentsForMidi(GetMidi());
}

void CInstrumentList::ForceUpdateInstrumentAssignment() {
  // With the flags raised, the next UpdateInstrumentAssignment sorts and assigns even if no use
  // has changed, unless it returns early.
  for (CMidiInstrument* instrument : m_Instruments) instrument->SetAssignmentChanged(true);
}

void CInstrumentList::InitInstrumentStates() {
  for (CMidiInstrument* instrument : m_Instruments)
    if (instrument->GetUseCount() != 0) instrument->InitInstrumentState();
}

void CInstrumentList::ResetInstrumentStates(long time) {
  // Later tracks overwrite earlier ones in part and track order: an instrument used in tracks 0
  // and 2 of a part ends up with track 2, unless a later part uses it too. Usage entries with a
  // count of 0 are passed over, as they would otherwise displace a track that does use the
  // instrument.
  std::map<CMidiInstrument*, CMidiTrack*> lastTrack;
  if (CMidi* midi = GetMidi()) {
    for (int p = 0; p < midi->GetNumParts(); ++p) {
      CMidiPart* part = midi->GetPart(p);
      for (int t = 0; t < part->GetNumTracks(false); ++t) {
        CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
        for (const auto& [instrument, count] : track->GetInstrumentUsageTable())
          if (count > 0) lastTrack[instrument] = track;
      }
    }
  }
  for (CMidiInstrument* instrument : m_Instruments) {
    if (instrument->GetUseCount() == 0) continue;
    auto it = lastTrack.find(instrument);
    // An instrument can have a use count without appearing in a track's table; its state is then
    // reset with a null track, for which FindValueInForce answers false.
    CMidiTrack* track = it == lastTrack.end() ? nullptr : it->second;
    instrument->ResetPan(track, time);
    instrument->ResetVolume(track, time);
    instrument->ResetCurrentInstrument(track, time);
  }
}

void CInstrumentList::AllPedalsOff() {
  for (CMidiInstrument* instrument : m_Instruments) instrument->AllPedalsOff();
}

void CInstrumentList::SetSoloInstrument(CMidiInstrument* instrument) {
  // Null passes and clears the solo; an unlisted instrument leaves the current solo as it was.
  if (instrument != nullptr && !Contains(instrument)) return;
  m_pSolo = instrument;
}

int CInstrumentList::GetInstrumentSet() const {
  CScore* score = m_pDocument == nullptr ? nullptr : m_pDocument->GetScore();
  return score == nullptr ? 0 : score->GetVoices().m_instrSet;
}

CMidi* CInstrumentList::GetMidi() const {
  // With a document its answer is final, even if null; the other model counts only when there is
  // no document.
  if (m_pDocument != nullptr) return m_pDocument->GetMidi();
  return m_pOtherMidi;
}

bool CInstrumentList::FindValueInForce(const CMidiInstrument* instrument, CMidiTrack* track, long time, int type,
                                       int subtype, int& value) const {
  if (track == nullptr) return false;
  for (CMidiTrackEvent* event = track->GetLastEventForTime(time + 1, type, subtype); event != nullptr;
       event = track->GetPrevEvent(event, type, subtype)) {
    // Goes back past events of other instruments, since a track can mix several. The first event
    // of this instrument decides: a negative program ends the search with false instead of trying
    // an earlier event, and value has been overwritten by then.
    if (GetEventInstrument(event) != instrument) continue;
    if (type == STATUS_PROGRAM) {
      value = GetEventProgram(event);
      return value >= 0;
    }
    value = static_cast<int>(GetEventControlValue(event));
    return true;
  }
  return false;
}

void CInstrumentList::OpSetControlAtTime(CScoreOperator* op, CMidiInstrument* instrument, long time, int controller,
                                         int value) {
  CMidi* midi = GetMidi();
  if (midi == nullptr || m_pDocument == nullptr) return;
  op->BeginOperation(IDS_UNDO_CHANGE_CONTROLLER);
  for (int p = 0; p < midi->GetNumParts(); ++p) {
    CMidiPart* part = midi->GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      // Each track that uses the instrument gets the setting, so one call can touch several tracks
      // within the same operation.
      if (track->GetInstrumentUsage(instrument) < 1) continue;
      // The instrument's controller exactly at the time; a later one is
      // another controller setting and stays as it is.
      CMidiControlEvent* found = nullptr;
      for (CMidiTrackEvent* event = track->GetEventForTime(time, STATUS_CONTROL, controller);
           event != nullptr && event->GetAbsTime() == time; event = track->GetNextEvent(event, STATUS_CONTROL, controller))
        if (GetEventInstrument(event) == instrument) {
          found = static_cast<CMidiControlEvent*>(event);
          break;
        }
      if (found == nullptr) {
        CMidiMeasure* measure = track->GetMeasureForTime(time, false);
        // Only this track is skipped; the remaining ones are still handled.
        if (measure == nullptr || measure->GetSystem() == nullptr) continue;
        // OpInsert takes a time relative to the start of the measure's system: time 2000 in a
        // system starting at 1920 is passed as 80.
        found = CMidiControlEvent::OpInsert(op, measure, instrument, time - measure->GetSystem()->GetStartTime(),
                                            controller, value);
      }
      if (found != nullptr) found->OpChangeControl(op, controller, value);
    }
  }
  op->FinishOperation();
}
