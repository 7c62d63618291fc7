/*
 * Keeps the ordered list of a document's MIDI parts and answers questions on tracks, time, tempo
 * and instruments by asking those parts. Inserting or removing a part first goes through
 * StopPlaybackOnMidiChange, then edits the list, renumbers and tells the views. ClearMidi empties
 * the model through the same removal, with a one-step route for events that still stand as
 * SettleRead found them. Position and tempo queries go to the first part, whose bars and tempo
 * track stand for the whole model. Playback runs through one process-wide playback object, which
 * holds one model's state at a time, so the methods compare states before they stop it.
 */
#include "midi/model/CMidi.h"

#include "midi/model/CMidiSystem.h"

#include <algorithm>
#include <cstdint>

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/atoms/COpMidiDivisionChg.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"

namespace {

// Shared by all models. Holding a state of one's own is therefore not enough to command it:
// WindowHoldsState checks whose state it has at the moment.
IMidiPlayback* g_pPlayback = nullptr;
IMidiNotePlayer* g_pNotePlayer = nullptr;

const long DEFAULT_DIVISION = 120;
const int MAX_TRANSPOSITION = 24;
const int DEFAULT_BPM = 100;
const int kControlStatus = 0xB0;  // a control change, without its channel

// Note-snap commands of the MIDI views.
const unsigned int ID_SNAP_OFF = 22401;
// Has to agree with kSnaps in SetNoteSnap: 22404 less 22402 is slot 2, the eighth.
const unsigned int ID_SNAP_EIGHTH = 22404;

}  // namespace

// Reads the identifier from the part, so the part must still be alive here, even for the hint told
// after the removal.
CMidiPartRemoveHint::CMidiPartRemoveHint(CMidiPart* part, bool after)
    : CHint(after ? HINT_MIDI_PART_REMOVED_FLAGGED : HINT_MIDI_PART_REMOVED),
      m_pPart(part),
      m_nPartID(part->GetID()) {}

// The split counts as done from the start, so SplitMidi0 does nothing until SetSplitDone(false) is
// called.
CMidi::CMidi()
    : m_pDocument(nullptr),
      m_bGlobalLock(false),
      m_pOtherInstruments(nullptr),
      m_nDivision(DEFAULT_DIVISION),
      m_bSplitDone(true),
      m_pDefaultTempo(nullptr),
      m_pState(nullptr),
      m_nTransposition(0),
      m_nNoteSnap(1),
      m_nNoteSnapCommand(ID_SNAP_EIGHTH),
      m_nEditMark(-1),
      m_nFirstPlayBar(0),
      m_nLastPlayBar(0),
      m_bPlayAll(true),
      m_bLoop(false) {
  std::fill(std::begin(m_LeftVolumes), std::end(m_LeftVolumes), MIDI_MAX_VOLUME);
  std::fill(std::begin(m_RightVolumes), std::end(m_RightVolumes), MIDI_MAX_VOLUME);
}

// The state goes first, since ClearMidi takes its one-step route only when no state is attached.
// ClearMidi may also leave a fresh default tempo event behind, which is why that event is dealt
// with last; one that lies in a measure is not deleted here.
CMidi::~CMidi() {
  RemoveState();
  if (g_pNotePlayer != nullptr) g_pNotePlayer->OnCloseMidi(this);
  ClearMidi();
  if (m_pDefaultTempo != nullptr && m_pDefaultTempo->GetMeasure() == nullptr) delete m_pDefaultTempo;
  m_pDefaultTempo = nullptr;
}

void CMidi::SetPlayback(IMidiPlayback* playback) { g_pPlayback = playback; }

IMidiPlayback* CMidi::GetPlayback() { return g_pPlayback; }

void CMidi::SetNotePlayer(IMidiNotePlayer* player) { g_pNotePlayer = player; }

IMidiNotePlayer* CMidi::GetNotePlayer() { return g_pNotePlayer; }

// Creation and linking.

void CMidi::CreateMidi(IScoreDocument* document) {
  // This also clears m_bAsRead, so the ClearMidi below does not take the one-step route.
  StopPlaybackOnMidiChange();
  // Bound before the emptying, because ClearMidi tells the views and may draw an identifier for a
  // new default tempo event, both through this document.
  m_pDocument = document;
  ClearMidi();
  m_nDivision = DEFAULT_DIVISION;
}

// Passing null only unlinks: the parts stay as they are. The link is set before CreateMidi so that
// the default tempo event made or moved while emptying already sees the new score. The conversion
// comes last, once parts, volumes and default tempo are in place.
void CMidi::SetNewCorrespondingScore(CScore* score) {
  StopPlaybackOnMidiChange();
  if (GetCorrespondingScoreObject() == score) return;
  SetCorrespondingScoreObject(score);
  if (score == nullptr) return;
  CreateMidi(score->GetDocument());
  score->CreateCorrespondingMidi(this, true);
  score->SetupGeneralVolume(this);
  SetDefaultTempoBPM(score->GetDefaultTempoBPM());
  CScore2Midi().Convert(score, this);
  // No instrument host of its own here: instruments follow their devices.
  SetGlobalLock(false);
}

namespace {

// Calls f for every measure of every track of every part of the model.
template <typename F>
void ForEachMeasure(const std::vector<CMidiPart*>& parts, F f) {
  // The next measure is read after f returns, so f must not delete the measure or take it out of
  // its track.
  for (CMidiPart* part : parts)
    for (int t = 0; t < part->GetNumTracks(false); ++t)
      for (CMidiMeasure* measure = part->GetTrack(static_cast<unsigned int>(t))->GetFirstMeasure();
           measure != nullptr; measure = measure->GetNextMeasure())
        f(measure);
}

}  // namespace

void CMidi::ClearMidi() {
  // Whether the model stands as its read left it, with no playback state
  // to hear of its events: each measure of plain events then lets them go
  // in one step (marked here before anything goes), and the blocks go whole
  // once every other event has gone by itself, when all they still hold are
  // the events let go in one step.
  bool whole = m_bAsRead && m_pState == nullptr && m_ReadBlocks.HoldsWholeRun();
  m_bAsRead = false;
  // Every measure's events must also be those its track counted: a track
  // gives back the uses its tables counted for the measures that went in
  // one step.
  if (whole)
    ForEachMeasure(m_Parts, [&whole](CMidiMeasure* measure) {
      // Once one measure fails the test, whole stays false for the rest, so a single changed
      // measure anywhere sends the entire model down the ordinary route.
      whole = whole && !measure->m_bChanged &&
              measure->m_nCounted == static_cast<long>(measure->m_Events.size());
    });
  // Measures marked m_bMustVisit are left out; their events go one by one even while the others go
  // in one step.
  if (whole) ForEachMeasure(m_Parts, [](CMidiMeasure* measure) { measure->m_bGoesWhole = !measure->m_bMustVisit; });
  // Starts at zero because the count gathered during the removals below is what DropWhole is
  // given.
  m_nGoneWhole = 0;
  while (!m_Parts.empty()) RemovePart(m_Parts.front(), true);
  // Should the blocks hold any other event than those let go in one step,
  // they stay (and so does that event's memory) rather than go under it.
  if (whole)
    m_ReadBlocks.DropWhole(m_nGoneWhole);
  else
    m_ReadBlocks.LetGo();
  m_nGoneWhole = 0;
  // The default tempo event may have gone with its measure. This makes a new one if so, and with
  // no parts left it stays outside any measure.
  UpdateDefaultTempoEvent();
}

// Starts by assuming the model does not qualify and sets m_bAsRead only at the very end, so each
// early return leaves ClearMidi on its ordinary route.
void CMidi::SettleRead() {
  m_bAsRead = false;
  if (!m_ReadBlocks.HoldsWholeRun()) {
    m_ReadBlocks.LetGo();
    return;
  }
  // The events listed in the model, and those of them that lie outside the
  // blocks: the default tempo event, made before the read.
  long listed = 0, outside = 0;
  ForEachMeasure(m_Parts,
                 [&listed](CMidiMeasure* measure) { listed += static_cast<long>(measure->m_Events.size()); });
  if (m_pDefaultTempo != nullptr && m_pDefaultTempo->GetMeasure() != nullptr &&
      !CMidiEventStorage::InBlock(m_pDefaultTempo))
    ++outside;
  // Compares counts instead of looking up each event. With 1000 events listed, one of them the
  // default tempo event outside the blocks, exactly 999 must be alive in the blocks. A higher live
  // count would mean an event that no measure lists, and dropping the blocks would free it under
  // its holder.
  if (listed - outside != m_ReadBlocks.LiveEvents()) {
    m_ReadBlocks.LetGo();
    return;
  }
  // Marks set while the file was being read do not count; from here on m_bChanged means changed
  // since the read.
  ForEachMeasure(m_Parts, [](CMidiMeasure* measure) { measure->m_bChanged = false; });
  m_bAsRead = true;
}

CScore* CMidi::GetCorrespondingScore() const { return dynamic_cast<CScore*>(GetCorrespondingScoreObject()); }

// Document services.

CScoreOperator* CMidi::GetOperator() const { return m_pDocument == nullptr ? nullptr : m_pDocument->GetOperator(); }

CScoreIdGenerator* CMidi::GetIDGen() const { return m_pDocument == nullptr ? nullptr : m_pDocument->GetIDGen(); }

unsigned int CMidi::GenIDFromGenerator() const {
  CScoreIdGenerator* generator = GetIDGen();
  if (generator == nullptr) return 0;
  if (!m_bIdentifierRun) return generator->GetNewID();
  // A run the length of a few bars of a dense file: one step of the
  // generator for every so many objects.
  constexpr unsigned int kRun = 256;
  m_pRunGenerator = generator;
  // TakeIDs gives the first identifier of the run. If that is 1000, this call returns 1000,
  // m_nRunNext becomes 1001 and 255 are left for GenID to hand out inline.
  m_nRunNext = generator->TakeIDs(kRun);
  m_nRunLeft = kRun - 1;
  return m_nRunNext++;
}

void CMidi::SettleIdentifierRun() const {
  // The arguments are the last identifier taken and the last one handed out. After three
  // identifiers from a run starting at 1000, m_nRunNext is 1003 and 253 are left, so the call is
  // GiveBackIDs(1255, 1002).
  if (m_nRunLeft > 0 && m_pRunGenerator != nullptr) m_pRunGenerator->GiveBackIDs(m_nRunNext + m_nRunLeft - 1, m_nRunNext - 1);
  m_nRunLeft = 0;
}

// m_bOuter is worked out before the body sets the flag, so it is true just for the outermost of
// nested runs. An inner one changes nothing when it closes, and the outer run goes on. The model
// must outlive the object.
CMidi::CIdentifierRun::CIdentifierRun(CMidi* midi) : m_pMidi(midi), m_bOuter(!midi->m_bIdentifierRun) {
  m_pMidi->m_bIdentifierRun = true;
}

CMidi::CIdentifierRun::~CIdentifierRun() {
  if (!m_bOuter) return;
  m_pMidi->SettleIdentifierRun();
  m_pMidi->m_bIdentifierRun = false;
}

void CMidi::RearrangeScorePages() {
  if (CScore* score = GetCorrespondingScore()) score->RearrangePages(nullptr);
}

void CMidi::TellViews(long hintKind, CHint* hint) const {
  if (m_pDocument != nullptr) m_pDocument->UpdateMidiViews(nullptr, hintKind, hint);
}

// Parts.

int CMidi::FindPart(const CMidiPart* part) const {
  auto it = std::find(m_Parts.begin(), m_Parts.end(), part);
  return it == m_Parts.end() ? -1 : static_cast<int>(it - m_Parts.begin());
}

// Parts made without a document share identifier 0; the first of them in order is then the answer.
CMidiPart* CMidi::GetPartByID(unsigned int id) const {
  for (CMidiPart* part : m_Parts)
    if (part->GetID() == id) return part;
  return nullptr;
}

// Indexes change only from the given position on, but the first track numbers are a running sum
// and are counted from the front each time. Parts with 3, 2 and 4 tracks start at tracks 0, 3 and
// 5.
void CMidi::RenumberParts(int from) {
  int firstTrack = 0;
  for (size_t i = 0; i < m_Parts.size(); ++i) {
    if (static_cast<int>(i) >= from) m_Parts[i]->SetIndex(static_cast<int>(i));
    m_Parts[i]->SetFirstTrackNumber(firstTrack);
    firstTrack += m_Parts[i]->GetNumTracks(false);
  }
}

// The model owns the part from here on. There is no test for a part that is already listed, so
// callers must not pass one; InsertPartTwin makes that test itself.
int CMidi::InsertPart(int index, CMidiPart* part) {
  StopPlaybackOnMidiChange();
  index = std::clamp(index, 0, GetNumParts());
  m_Parts.insert(m_Parts.begin() + index, part);
  RenumberParts(index);
  CMidiPartInsertHint hint(part);
  TellViews(HINT_MIDI_PART_INSERTED, &hint);
  return 1;
}

CMidiPart* CMidi::InsertNewPart(int index) {
  auto* part = new CMidiPart(GenID(), this);
  InsertPart(index, part);
  // Runs with the part already in the model, and so after the views have heard of the insertion.
  part->ClearPart();
  return part;
}

// The order matters to the views: the first hint arrives while the part is still listed, the
// second when it is gone and the rest are renumbered, and the part is alive during both. Without
// deletePart the caller owns the part afterwards.
void CMidi::RemovePart(CMidiPart* part, bool deletePart) {
  int index = FindPart(part);
  if (index < 0) return;
  StopPlaybackOnMidiChange();
  CMidiPartRemoveHint before(part, false);
  TellViews(HINT_MIDI_PART_REMOVED, &before);
  m_Parts.erase(m_Parts.begin() + index);
  RenumberParts(index);
  CMidiPartRemoveHint after(part, true);
  TellViews(HINT_MIDI_PART_REMOVED_FLAGGED, &after);
  if (deletePart) delete part;
}

CMidiPart* CMidi::GetPrevPart(const CMidiPart* part) const {
  if (part == nullptr) return m_Parts.empty() ? nullptr : m_Parts.back();
  int index = FindPart(part);
  // Covers the first part (index 0) and a part that is not in the model (index -1) alike.
  return index <= 0 ? nullptr : m_Parts[static_cast<size_t>(index - 1)];
}

CMidiPart* CMidi::GetNextPart(const CMidiPart* part) const {
  if (part == nullptr) return m_Parts.empty() ? nullptr : m_Parts.front();
  int index = FindPart(part);
  if (index < 0 || index + 1 >= GetNumParts()) return nullptr;
  return m_Parts[static_cast<size_t>(index + 1)];
}

CMidiTrack* CMidi::GetNextTrack(const CMidiTrack* track) const {
  CMidiPart* part = track == nullptr ? nullptr : track->GetPart();
  if (part == nullptr) {
    CMidiPart* first = GetNextPart(nullptr);
    return first == nullptr || first->GetNumTracks(false) == 0 ? nullptr : first->GetTrack(0);
  }
  int index = part->FindTrack(track);
  if (index >= 0 && index + 1 < part->GetNumTracks(false)) return part->GetTrack(static_cast<unsigned int>(index + 1));
  // Reached from a part's last track, and also when the part does not list the track. Only the
  // directly following part is looked at: if it has no tracks, the walk ends with null.
  CMidiPart* next = GetNextPart(part);
  return next == nullptr || next->GetNumTracks(false) == 0 ? nullptr : next->GetTrack(0);
}

CMidiTrack* CMidi::GetPrevTrack(const CMidiTrack* track) const {
  auto lastOf = [](const CMidiPart* p) -> CMidiTrack* {
    return p == nullptr || p->GetNumTracks(false) == 0 ? nullptr
                                                        : p->GetTrack(static_cast<unsigned int>(p->GetNumTracks(false) - 1));
  };
  CMidiPart* part = track == nullptr ? nullptr : track->GetPart();
  if (part == nullptr) return lastOf(GetPrevPart(nullptr));
  int index = part->FindTrack(track);
  if (index > 0) return part->GetTrack(static_cast<unsigned int>(index - 1));
  return lastOf(GetPrevPart(part));
}

void CMidi::SetAutoDrumTrack(CMidiPart* part) {
  // The other drum tracks go before the new one is made, so two parts do not have one at the same
  // time. With null this loop is all that happens.
  for (CMidiPart* other : m_Parts)
    if (other != part && other->GetDrumTrack() != nullptr) other->RemoveTrack(other->GetDrumTrack(), true);
  if (part != nullptr) part->AddAutoDrumTrack();
}

long CMidi::GetTotalTicks() const {
  long total = 0;
  for (CMidiPart* part : m_Parts) total = std::max(total, part->GetTotalTicks());
  return total;
}

void CMidi::HighlightAll(bool self) { PassHighlightAll(m_Parts, self); }
void CMidi::UnhighlightAll(bool self) { PassUnhighlightAll(m_Parts, self); }
void CMidi::SelectRange(long start, long end, unsigned long channelMask) {
  PassSelectRange(m_Parts, start, end, channelMask, GetTotalTicks());
}
void CMidi::SelectAll(bool self) { PassSelectAll(m_Parts, self); }
void CMidi::UnselectAll(bool self) { PassUnselectAll(m_Parts, self); }
void CMidi::ToCopyAll(bool value, bool self) { PassToCopyAll(m_Parts, value, self); }
void CMidi::SelectedToCopyAll(bool self) { PassSelectedToCopyAll(m_Parts, self); }

// Times and positions.

void CMidi::ChangeDivision(long division) {
  // Each part needs the old value as well as the new one, and the member already holds the new one
  // when the parts run.
  long old = m_nDivision;
  m_nDivision = division;
  for (CMidiPart* part : m_Parts) part->ChangeDivision(old, division);
}

void CMidi::OpChangeDivision(CScoreOperator* op, long division) {
  if (division == m_nDivision) return;
  op->BeginOperation(0);
  if (GetCorrespondingScore() == nullptr) {
    for (CMidiPart* part : m_Parts) {
      // Ticks of content that the present bars would not cover at the new division. With 1920
      // ticks and four bars of 240 ticks each at that division, 960 remain. If the added bars are
      // as long, the loop below makes four.
      long left = part->GetTotalTicks();
      for (CMidiSystem* bar = part->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
        left -= bar->GetMeasureDuration(division);
      while (left > 0 && part->GetLastSystem() != nullptr) {
        // The last bar is fetched anew each round, since the bar made in the round before has
        // become the last. Its end time plus one asks for a bar just beyond it.
        CMidiSystem* last = part->GetLastSystem();
        left -= last->GetMeasureDuration(division);
        if (part->OpCreateSystemForTime(op, last->GetEndTime() + 1, true) == nullptr) break;
      }
    }
  }
  // Runs after the bars are added and inside the same operation, so one undo takes back both.
  CMidiAtomOperation::Run(op, new COpMidiDivisionChg(this, division));
  op->FinishOperation();
}

long CMidi::GetMidiTime(long division, QVF_DURATION value) {
  if (value == QVF_BREVE) return division * 8;
  int shift = static_cast<int>(value) - 2;
  // Codes whose shift falls outside 0 to 30 give 0; the upper limit also keeps 1L << shift within
  // a 32-bit long. At division 120, code 2 gives 480 ticks, code 4 gives 120, and code 9 gives 480
  // / 128, cut to 3.
  if (shift < 0 || shift > 30) return 0;
  return (division * 4) / (1L << shift);
}

long CMidi::GetMSTime(long division, long ticks, long tempo) {
  if (division == 0) return 0;
  // Multiplying first keeps the fractions until the divisions. 240 ticks at division 120 and
  // 600000 microseconds a quarter give 144000000, then 1200000, then 1200 milliseconds.
  return static_cast<long>(static_cast<int64_t>(ticks) * tempo / division / 1000);
}

long CMidi::GetMSTime(long ticks) const {
  long tempo = m_pDefaultTempo != nullptr ? m_pDefaultTempo->GetTempo() : CMidiTempo::BPMToMidiTempo(DEFAULT_BPM);
  return GetMSTime(m_nDivision, ticks, tempo);
}

void CMidi::GetMeasureBeatForTime(long time, int& bar, int& beat, int* tick) const {
  if (m_Parts.empty()) {
    bar = 0;
    beat = 0;
    if (tick != nullptr) *tick = 0;
    return;
  }
  m_Parts.front()->GetMeasureBeatForTime(time, bar, beat, tick);
}

long CMidi::GetTimeForMeasureBeat(int bar, int beat, int tick) const {
  return m_Parts.empty() ? 0 : m_Parts.front()->GetTimeForMeasureBeat(bar, beat, tick);
}

CString CMidi::GetStringForTime(long time) const {
  return m_Parts.empty() ? CString("") : m_Parts.front()->GetStringForTime(time);
}

CString CMidi::GetStringForTime(int bar, int beat, int tick) const {
  return m_Parts.empty() ? CString("") : m_Parts.front()->GetStringForTime(bar, beat, tick);
}

long CMidi::GetTimeForString(const CString& text) const {
  return m_Parts.empty() ? 0 : m_Parts.front()->GetTimeForString(text);
}

void CMidi::GetTimeForString(const CString& text, int& bar, int& beat, int* tick) const {
  if (m_Parts.empty()) {
    bar = 0;
    beat = 0;
    if (tick != nullptr) *tick = 0;
    return;
  }
  m_Parts.front()->GetTimeForString(text, bar, beat, tick);
}

int CMidi::GetMaxNumSystems() const {
  if (m_Parts.empty()) return 0;
  int bar = 0;
  int beat = 0;
  int tick = 0;
  // The end of the longest part is expressed in bars of the first part. An end at bar 3, beat 0,
  // tick 0 means exactly 3 bars; bar 3, beat 2 means a fourth has been started, so the answer is
  // 4.
  m_Parts.front()->GetMeasureBeatForTime(GetTotalTicks(), bar, beat, &tick);
  return bar + ((beat > 0 || tick > 0) ? 1 : 0);
}

long CMidi::GetPlayStartTime() const {
  if (m_bPlayAll || m_Parts.empty()) return 0;
  int bars = GetMaxNumSystems();
  if (bars == 0) return -1;
  // The two ends of the range may be given in either order, and are held to the bars there are.
  // With a range of 7 and 2 in a piece of 5 bars, play starts at bar 2.
  int bar = std::min(std::max(0, std::min(m_nFirstPlayBar, m_nLastPlayBar)), bars - 1);
  return GetTimeForMeasureBeat(bar, 0, 0);
}

long CMidi::GetPlayEndTime() const {
  if (m_bPlayAll) return GetTotalTicks() + 1;
  int bars = GetMaxNumSystems();
  // Has to come before the clamp, whose upper limit would otherwise be -1, below its lower one.
  if (bars == 0) return -1;
  // Takes the later end, so a range of 7 and 2 in 5 bars gives bar 4, and the time returned is the
  // start of bar 5, where bar 4 ends.
  int bar = std::clamp(std::max(m_nFirstPlayBar, m_nLastPlayBar), 0, bars - 1);
  return GetTimeForMeasureBeat(bar + 1, 0, 0);
}

void CMidi::SetTransposition(int semitones) {
  m_nTransposition = std::clamp(semitones, -MAX_TRANSPOSITION, MAX_TRANSPOSITION);
}

int CMidi::GetLVol(int device) const {
  return device < 0 || device >= MIDI_DEVICES ? 0 : m_LeftVolumes[device];
}

int CMidi::GetRVol(int device) const {
  return device < 0 || device >= MIDI_DEVICES ? 0 : m_RightVolumes[device];
}

// The answer -1 stands for a twin that is no MIDI part, a part without a drum track and a drum
// track without such a control event; callers cannot tell these apart.
int CMidi::GetAutoDrumTrackControl(CMidiSyncObject* partTwin, int controller) const {
  auto* part = dynamic_cast<CMidiPart*>(partTwin);
  CMidiTrack* drums = part != nullptr ? part->GetDrumTrack() : nullptr;
  if (drums == nullptr) return -1;
  auto* control = dynamic_cast<CMidiControlEvent*>(drums->GetNextEvent(nullptr, kControlStatus, controller));
  return control != nullptr ? control->GetDisplayValue() : -1;
}

void CMidi::SetLVol(int value, int device) {
  if (device >= 0 && device < MIDI_DEVICES) m_LeftVolumes[device] = value;
}

void CMidi::SetRVol(int value, int device) {
  if (device >= 0 && device < MIDI_DEVICES) m_RightVolumes[device] = value;
}

void CMidi::SetNoteSnap(unsigned int command) {
  struct Snap {
    QVF_DURATION value;
    int numerator;
    int denominator;
  };
  // Commands 22402 to 22410 in order.
  static const Snap kSnaps[] = {
      {QVF_WHOLE, 1, 1},     {QVF_HALF, 1, 1},      {QVF_EIGHTH, 1, 1},
      {QVF_EIGHTH, 2, 3},    {QVF_QUARTER, 1, 1},   {QVF_SIXTEENTH, 1, 1},
      {QVF_SIXTEENTH, 2, 3}, {QVF_THIRTY_SECOND, 1, 1}, {QVF_THIRTY_SECOND, 2, 3},
  };
  m_nNoteSnapCommand = command;
  if (command == ID_SNAP_OFF) {
    m_nNoteSnap = 1;
    return;
  }
  Snap snap{QVF_HUNDRED_TWENTY_EIGHTH, 1, 1};
  // The subtraction is unsigned: a command below 22402 wraps to a huge slot, fails the size test
  // and keeps the 128th.
  unsigned int slot = command - (ID_SNAP_OFF + 1);
  if (slot < sizeof(kSnaps) / sizeof(kSnaps[0])) snap = kSnaps[slot];
  // Multiplying before dividing keeps the two-thirds of a triplet: at division 120, command 22405
  // gives 60 * 2 / 3 = 40 ticks. The result is in ticks of the present division; SetDivision and
  // ChangeDivision do not work it out again.
  m_nNoteSnap = GetMidiTime(snap.value) * snap.numerator / snap.denominator;
}

// Tempo.

void CMidi::UpdateDefaultTempoEvent() {
  CScore* score = GetCorrespondingScore();
  if (m_pDefaultTempo == nullptr) {
    m_pDefaultTempo = new CMidiTempo(GenID());
    m_pDefaultTempo->SetBPM(score != nullptr ? score->GetDefaultTempoBPM() : DEFAULT_BPM);
  }
  // Without a score the event exists but is not put in any measure.
  if (score == nullptr) return;
  CMidiTrack* tempoTrack = GetTempoTrack();
  CMidiMeasure* first = tempoTrack == nullptr ? nullptr : tempoTrack->GetFirstMeasure();
  CMidiMeasure* current = m_pDefaultTempo->GetMeasure();
  // The event must leave its old measure before it enters another, or two measures would list it.
  if (current != nullptr && current != first) m_pDefaultTempo->RemoveSelfFromMeasure(current, false);
  // Set before the sort or insertion below, so that the event is placed by its new time.
  m_pDefaultTempo->SetTimes(0, 0);
  if (first == nullptr) return;
  if (m_pDefaultTempo->GetMeasure() == first)
    first->SortEvent(m_pDefaultTempo);
  else
    first->InsertEvent(m_pDefaultTempo);
}

void CMidi::SetDefaultTempoBPM(long bpm) {
  // Makes sure there is an event to set; after this call the pointer is not null.
  if (m_pDefaultTempo == nullptr) UpdateDefaultTempoEvent();
  m_pDefaultTempo->SetBPM(bpm);
}

void CMidi::InsertPartTwin(int index, CMidiSyncObject* partTwin) {
  auto* part = dynamic_cast<CMidiPart*>(partTwin);
  // Skipping a part that is already listed lets the same twin be handed over again without a
  // duplicate entry.
  if (part != nullptr && FindPart(part) < 0) InsertPart(index, part);
}

// Deletes the part as well, so the caller's pointer is dead afterwards.
void CMidi::RemovePartTwin(CMidiSyncObject* partTwin) {
  if (auto* part = dynamic_cast<CMidiPart*>(partTwin)) RemovePart(part, true);
}

CSystem* CMidi::GetCorrespondingScoreSystem(CMidiSystem* system) {
  return system != nullptr ? system->GetCorrespondingScoreSystem() : nullptr;
}

void CMidi::SetSystemMultiRest(CMidiSyncObject* barTwin, int count) {
  if (auto* bar = dynamic_cast<CMidiSystem*>(barTwin)) bar->SetMultiRest(count);
}

void CMidi::MergeSystemTempoTracks(CMidiSyncObject* fromTwin, CMidiSyncObject* intoTwin) {
  auto* from = dynamic_cast<CMidiSystem*>(fromTwin);
  auto* into = dynamic_cast<CMidiSystem*>(intoTwin);
  if (from != nullptr && into != nullptr) from->MergeTempoTrack(into);
}

void CMidi::SetAutoDrumTrackTwin(CMidiSyncObject* partTwin) {
  // A null twin, or one of another class, becomes null here, which takes the drum track from every
  // part that has one.
  SetAutoDrumTrack(dynamic_cast<CMidiPart*>(partTwin));
}

CMidiTrack* CMidi::GetTempoTrack() const { return m_Parts.empty() ? nullptr : m_Parts.front()->GetTempoTrack(); }

CMidiTempo* CMidi::GetNextTempoForTime(long time) const {
  CMidiTrack* track = GetTempoTrack();
  if (track == nullptr) return nullptr;
  // 0xFF is the status of meta events in MIDI files; kMetaType narrows the search to tempo events.
  return dynamic_cast<CMidiTempo*>(track->GetNextEventForTime(time, 0xFF, CMidiTempo::kMetaType));
}

CMidiTempo* CMidi::GetLastTempoForTime(long time) const {
  CMidiTrack* track = GetTempoTrack();
  if (track == nullptr) return nullptr;
  return dynamic_cast<CMidiTempo*>(track->GetLastEventForTime(time, 0xFF, CMidiTempo::kMetaType));
}

CMidiTempo* CMidi::GetFirstTempo() const {
  // The search looks strictly before the given time, so asking for 1 finds an event at tick 0 and
  // leaves out one at tick 1.
  CMidiTempo* first = GetLastTempoForTime(1);
  return first != nullptr ? first : m_pDefaultTempo;
}

// Playback state.

IMidiState* CMidi::CreateState(bool recording) {
  // The state is made once and reused by later starts; its play part is asked for each time.
  if (m_pState == nullptr) {
    if (g_pPlayback == nullptr) return nullptr;
    m_pState = g_pPlayback->CreateState(this);
  }
  m_pState->CreatePlayState();
  if (recording) m_pState->CreateRecState();
  return m_pState;
}

void CMidi::RemoveState() {
  IMidiState* state = m_pState;
  // Cleared before Detach, so anything that asks the model during that call already finds it
  // without a state.
  m_pState = nullptr;
  if (state != nullptr) state->Detach(this);
}

bool CMidi::WindowHoldsState() const {
  return m_pState != nullptr && g_pPlayback != nullptr && g_pPlayback->GetState() == m_pState;
}

bool CMidi::IsPlaying() const { return m_pState != nullptr && m_pState->IsStarted(); }

bool CMidi::IsRecording() const { return WindowHoldsState() && g_pPlayback->IsRecording(); }

// Stopped somewhere other than the start; a stopped state at the start is not paused.
bool CMidi::IsPaused() const { return m_pState != nullptr && !m_pState->IsStarted() && !m_pState->IsAtStart(); }

bool CMidi::IsShuttle() const { return IsPlaying() && m_pState->IsShuttle(); }

bool CMidi::IsRecordChecked() const { return m_pDocument != nullptr && m_pDocument->IsRecordChecked(); }

IMidiPlayback* CMidi::HandStateToWindow() {
  IMidiPlayback* window = g_pPlayback;
  if (window == nullptr || m_pState == nullptr) return nullptr;
  if (window->GetState() != m_pState) {
    // Another model's state may be running, so it is stopped before being replaced. If the window
    // already holds this state, nothing is interrupted.
    if (window->GetState() != nullptr) window->Stop();
    window->SetState(m_pState);
  }
  return window;
}

void CMidi::StartWith(bool shuttle) {
  if (CreateState(false) == nullptr) return;
  IMidiPlayback* window = HandStateToWindow();
  // Set on each start, so an ordinary start also clears the shuttle flag left by an earlier one.
  m_pState->SetShuttle(shuttle);
  window->Start();
}

void CMidi::StartRecording(RecordingType type) {
  if (CreateState(true) == nullptr) return;
  HandStateToWindow()->StartRec(type);
}

// Stops without the Reset that StopPlayback adds.
void CMidi::PausePlayback() {
  if (IsPlaying() && WindowHoldsState()) g_pPlayback->Stop();
}

void CMidi::StopPlayback() {
  if (m_pState != nullptr) {
    // The window is stopped only when it plays this model, but this model's own state is reset
    // either way. The pedals are released even when there is no state.
    if (WindowHoldsState()) g_pPlayback->Stop();
    m_pState->Reset();
  }
  AllPedalsOff();
}

// Instruments.

CInstrumentList* CMidi::GetInstrumentList() const {
  // The document answers its list through the interface the score model
  // sees; the MIDI model's own list is the only kind there is.
  if (m_pDocument != nullptr) return dynamic_cast<CInstrumentList*>(m_pDocument->GetInstrumentList());
  return m_pOtherInstruments;
}

CMidiInstrument* CMidi::CreateInstrument() {
  // The run stays open after this: with none left, the next GenID takes a fresh run that starts
  // after the instrument's identifier.
  SettleIdentifierRun();
  CInstrumentList* list = GetInstrumentList();
  return list == nullptr ? nullptr : list->MakeInstrument();
}

CMidiInstrument* CMidi::CreateInstrumentForChannel(unsigned char channel) {
  CMidiInstrument* instrument = CreateInstrument();
  if (instrument == nullptr) return nullptr;
  IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
  int device = output == nullptr ? 0 : output->GetDefaultDevice();
  instrument->SetBasicInstrument(0);
  instrument->SetTransposition(0);
  instrument->SetDevice(device);
  // Instruments whose count is 0 keep the lock they have. One used by several tracks is simply set
  // more than once.
  instrument->SetChannel(channel);
  instrument->SetPercussion(output != nullptr && output->IsPercussionChannel(device, channel));
  instrument->SetLock(true);
  return instrument;
}

bool CMidi::UpdateInstrumentAssignment() {
  CInstrumentList* list = GetInstrumentList();
  return list != nullptr && list->UpdateInstrumentAssignment();
}

void CMidi::AllPedalsOff() {
  if (CInstrumentList* list = GetInstrumentList()) list->AllPedalsOff();
}

void CMidi::SetGlobalLock(bool lock) {
  m_bGlobalLock = lock;
  for (CMidiPart* part : m_Parts)
    for (int t = 0; t < part->GetNumTracks(false); ++t)
      for (const auto& [instrument, count] : part->GetTrack(static_cast<unsigned int>(t))->GetInstrumentNoteUsageTable())
        if (count > 0) instrument->SetLock(lock);
}

void CMidi::StopPlaybackOnMidiChange() {
  // A structural change: the model no longer stands as its read left it.
  m_bAsRead = false;
  // Comes after the flag above is cleared, so a stopped or recording model loses its as-read
  // standing too. Past this point IsPlaying has shown that m_pState is not null.
  if (!IsPlaying() || IsRecording()) return;
  if (WindowHoldsState()) g_pPlayback->Stop();
  m_pState->Reset();
}

// Passes over every part.

void CMidi::UpdateAutoDrumTrack() {
  for (CMidiPart* part : m_Parts) part->UpdateAutoDrumTrack();
}

void CMidi::DetachPartEvents() {
  for (CMidiPart* part : m_Parts) part->DetachTrackEvents();
}

void CMidi::SortByTime(MidiTimeType type) {
  for (CMidiPart* part : m_Parts) part->SortByTime(type);
}

void CMidi::AddStyle(CMidiStyle* style) {
  if (style == nullptr) return;
  m_Styles.AddStyle(style);
  for (CMidiPart* part : m_Parts) part->AddStyle(style);
}

void CMidi::RemoveStyle(MidiGroupType type) {
  m_Styles.RemoveStyle(type);
  for (CMidiPart* part : m_Parts) part->RemoveStyle(type);
}

void CMidi::OnStyleChanged() {
  for (CMidiPart* part : m_Parts) part->OnStyleChanged();
}

void CMidi::RecalculateAllParts(bool groups) {
  for (CMidiPart* part : m_Parts) part->GetRecalculator().RecalculateDirtyMeasures(groups);
}

void CMidi::SplitMidi0(bool byChannel) {
  // A second call does nothing until SetSplitDone(false) opens the split again.
  if (m_bSplitDone) return;
  for (CMidiPart* part : m_Parts) part->SplitMidi0(byChannel);
  m_bSplitDone = true;
}
