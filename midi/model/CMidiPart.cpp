/*
 * Keeps a part's measures reachable two ways: through the tracks, which hold them in order, and
 * through the bars, which find them by track index. Inserting or removing a track or bar therefore
 * updates both sides and renumbers, because the lookups trust the stored index and merely verify
 * it. In a part linked to a score part, name and playback order come from there. Time lookups walk
 * the bars from the first and count multi-bar rests at their full length, and the text conversions
 * build on these walks. Functions that take an operator make their changes through it.
 */
#include "midi/model/CMidiPart.h"

#include <algorithm>
#include <climits>
#include <map>
#include <cstdlib>

#include "midi/model/CMidi.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/IMidiPlayback.h"
#include "midi/model/MidiComparers.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CPlaybackOrder.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "midi/model/MidiModelShared.h"

namespace {

// Display names of a part: long and short form, without and with a name.
const unsigned int IDS_PART_LONG = 24758;
const unsigned int IDS_PART_LONG_NAMED = 24759;
const unsigned int IDS_PART_SHORT = 24760;
const unsigned int IDS_PART_SHORT_NAMED = 24761;
const unsigned int IDS_AUTO_DRUM_TRACK = 24762;

// Channels of one MIDI device.
const size_t kMidiChannels = 16;

// Hidden setting: how MIDI times are shown and typed (0 bar:beat:tick, 1 ticks).

// Up to three decimal integers separated by colons, as "%d:%d:%d" reads
// them: reading stops at the first one missing; values beyond the int range
// are clamped.
void ReadPosition(const char* text, int values[3]) {
  // For "3:2" the loop stores 3 and 2, finds no second colon and leaves values[2] untouched, so
  // the caller has to fill the array beforehand.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*text != ':') return;
      ++text;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text) return;
    // Where long is wider than int, a plain cast could wrap a huge number into a plausible
    // position.
    values[i] = static_cast<int>(std::clamp(value, long{INT_MIN}, long{INT_MAX}));
    text = end;
  }
}

bool TimesInTicks() { return g_Properties->GetHiddenPropertyValue_int(HIDDEN_TIME_FORMAT) == 1; }

}  // namespace

// Reads the track's identifier, so the track must still exist; RemoveTrack builds both of its
// hints before it deletes the track.
CMidiTrackRemoveHint::CMidiTrackRemoveHint(CMidiTrack* track, bool after)
    : CHint(after ? HINT_MIDI_TRACK_REMOVED_FLAGGED : HINT_MIDI_TRACK_REMOVED),
      m_pTrack(track),
      m_nTrackID(track->GetID()) {}

CMidiPart::CMidiPart(unsigned int id, CMidi* midi)
    : CMidiRangeSelectionObject(id), m_pMidi(midi), m_pDrumTrack(nullptr), m_nIndex(0), m_nFirstTrackNumber(0) {}

CMidiPart::~CMidiPart() {
  // Tracks first (they delete their measures and events), then the bars.
  while (!m_Tracks.empty()) {
    delete m_Tracks.back();
    m_Tracks.pop_back();
  }
  m_pDrumTrack = nullptr;
  m_Systems.Clear(true);
}

unsigned int CMidiPart::GenID() const { return m_pMidi == nullptr ? 0 : m_pMidi->GenID(); }

CPart* CMidiPart::GetCorrespondingPart() const { return dynamic_cast<CPart*>(GetCorrespondingScoreObject()); }

void CMidiPart::SetCorrespondingPart(CPart* part) { SetCorrespondingScoreObject(part); }

// The caller takes over the new order, as nothing here keeps it. Just the first unbroken run of
// selected bars is used: with bars 2, 3 and 5 selected, the order holds 2 and 3.
CPlaybackOrder* CMidiPart::GetPlaybackOrder() const {
  CPart* part = GetCorrespondingPart();
  if (part == nullptr) return nullptr;
  auto* order = new CPlaybackOrder;
  CSystemManager* grid = part->GetSystemManager();
  int count = grid != nullptr ? grid->GetNumOfSystems() : 0;
  int i = 0;
  while (i < count && !grid->GetSystemRef(static_cast<unsigned long>(i))->HasSelectedMeasures()) ++i;
  // Reached when no bar is selected, and also without a system manager, where count is 0; the
  // score part then sets up the order itself.
  if (i == count) {
    part->SetupPlaybackOrder(*order);
    return order;
  }
  for (; i < count; ++i) {
    CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(i));
    if (!bar->HasSelectedMeasures()) break;
    order->Add(PlaybackOrderData{i, bar, 0});
  }
  return order;
}

// The linked score part's name wins; m_strName answers only while there is no link. SetName writes
// both, so the name survives when the link goes.
CString CMidiPart::GetName() const {
  if (CPart* part = GetCorrespondingPart()) return part->GetName();
  return m_strName;
}

void CMidiPart::SetName(const CString& name) {
  m_strName = name;
  if (CPart* part = GetCorrespondingPart()) part->SetNameDirect(name);
}

CString CMidiPart::GetDisplayName(bool longForm) const {
  CString name = GetName();
  CString text;
  int number = m_nIndex + 1;
  if (name.IsEmpty())
    text.Format(longForm ? IDS_PART_LONG : IDS_PART_SHORT, number);
  else
    text.Format(longForm ? IDS_PART_LONG_NAMED : IDS_PART_SHORT_NAMED, number, static_cast<const char*>(name));
  return text;
}

void CMidiPart::RearrangeScorePages() {
  CPart* part = GetCorrespondingPart();
  if (part != nullptr && part->GetScore() != nullptr) part->GetScore()->RearrangePages(part);
}

void CMidiPart::StopPlaybackOnMidiChange() {
  if (m_pMidi != nullptr) m_pMidi->StopPlaybackOnMidiChange();
}

void CMidiPart::TellViews(long hintKind, CHint* hint) const {
  IScoreDocument* document = m_pMidi == nullptr ? nullptr : m_pMidi->GetDocument();
  if (document != nullptr) document->UpdateMidiViews(nullptr, hintKind, hint);
}

// Tracks.

int CMidiPart::GetNumTracks(bool withoutTempoTrack) const {
  int count = static_cast<int>(m_Tracks.size());
  // Takes one off for the tempo track without looking for it, and never goes below zero.
  return withoutTempoTrack && count > 0 ? count - 1 : count;
}

// Does not search: it takes the index stored in the track and checks that this track really sits
// there. A change to m_Tracks without RenumberTracks would make existing tracks look missing.
int CMidiPart::FindTrack(const CMidiTrack* track) const {
  if (track == nullptr || track->GetPart() != this) return -1;
  int index = track->GetIndex();
  if (index < 0 || index >= GetNumTracks(false) || m_Tracks[static_cast<size_t>(index)] != track) return -1;
  return index;
}

int CMidiPart::FindTrackByID(unsigned int id) const {
  for (size_t i = 0; i < m_Tracks.size(); ++i)
    if (m_Tracks[i]->GetID() == id) return static_cast<int>(i);
  return -1;
}

CMidiTrack* CMidiPart::GetTrackByID(unsigned int id) const {
  int index = FindTrackByID(id);
  return index < 0 ? nullptr : m_Tracks[static_cast<size_t>(index)];
}

void CMidiPart::RenumberTracks(int from) {
  for (size_t i = static_cast<size_t>(from); i < m_Tracks.size(); ++i) m_Tracks[i]->SetIndex(static_cast<int>(i));
}

// Starts from this part's own first number and passes the running sum to the parts behind it: with
// first number 4 and three tracks here, the next part starts at 7. A part not yet in its CMidi
// changes nothing.
void CMidiPart::RenumberFirstTracks() {
  int number = m_nFirstTrackNumber;
  if (m_pMidi == nullptr || m_pMidi->FindPart(this) < 0) return;
  for (CMidiPart* part = this; part != nullptr; part = m_pMidi->GetNextPart(part)) {
    part->m_nFirstTrackNumber = number;
    number += part->GetNumTracks(false);
  }
}

int CMidiPart::InsertTrack(int index, CMidiTrack* track) {
  StopPlaybackOnMidiChange();
  track->SetPart(this);
  // A new track plays in the part's styles.
  if (!track->IsTempoTrack()) track->GetStyles() = m_Styles;
  // An index out of range is moved to the nearest end, so -1 inserts in front and a large one
  // appends.
  index = std::clamp(index, 0, GetNumTracks(false));
  m_Tracks.insert(m_Tracks.begin() + index, track);
  // Numbers must be right before the bars are touched, since bar slots and tracks are matched by
  // index.
  RenumberTracks(index);
  RenumberFirstTracks();

  // Each existing bar opens a slot at the index first; without it, SetMeasure below would
  // overwrite the measure of the track that was there before.
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem())
    system->InsertTrack(index);
  // The track's own measures fill the bars in order; bars are appended for
  // the measures beyond the last one (without giving this track new ones).
  int bar = 0;
  for (CMidiMeasure* measure = track->GetFirstMeasure(); measure != nullptr;
       measure = measure->GetNextMeasure(), ++bar) {
    CMidiSystem* system = GetSystem(static_cast<unsigned int>(bar));
    // Passing the track as the one to skip matters: it already brings its own measure for this
    // bar, and a new one inserted during the walk would lengthen the list being walked.
    if (system == nullptr) system = InsertNewSystem(GenID(), GetNumSystems(), false, track);
    system->SetMeasure(static_cast<unsigned int>(index), measure);
    measure->SetSystem(system);
  }

  // The playback state and the views are told last, when indices, slots and measures agree.
  if (m_pMidi != nullptr && m_pMidi->GetState() != nullptr) m_pMidi->GetState()->TrackInserted(track);
  CMidiTrackInsertHint hint(track);
  TellViews(HINT_MIDI_TRACK_INSERTED, &hint);
  return 1;
}

void CMidiPart::RemoveTrack(CMidiTrack* track, bool deleteTrack) {
  StopPlaybackOnMidiChange();
  int index = FindTrack(track);
  if (index < 0) return;
  // The first hint goes out while the track is still in its place with a valid index, the second
  // after tracks and bars have closed up but before any deletion. In both cases the receivers may
  // still use the track pointer.
  CMidiTrackRemoveHint before(track, false);
  TellViews(HINT_MIDI_TRACK_REMOVED, &before);
  if (m_pMidi != nullptr && m_pMidi->GetState() != nullptr) m_pMidi->GetState()->TrackRemoved(track);
  // Otherwise UpdateAutoDrumTrack would go on using a track that is no longer in the part.
  if (track == m_pDrumTrack) m_pDrumTrack = nullptr;
  m_Tracks.erase(m_Tracks.begin() + index);
  RenumberTracks(index);
  RenumberFirstTracks();
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem())
    system->RemoveTrack(index);
  CMidiTrackRemoveHint after(track, true);
  TellViews(HINT_MIDI_TRACK_REMOVED_FLAGGED, &after);
  // With deleteTrack false the track lives on outside the part, and the caller is responsible for
  // it.
  if (deleteTrack) delete track;
}

bool CMidiPart::CanDeleteTrack(const CMidiTrack* track) const {
  CPart* part = GetCorrespondingPart();
  if (part == nullptr) return track != GetTempoTrack();
  if (track == m_pDrumTrack) return false;
  CSystemManager* grid = part->GetSystemManager();
  // One staff that is not an ossia has to remain, so the count must be above one before a track
  // may go.
  return grid != nullptr && grid->GetNumOfNoOssiaStaffs() > 1;
}

void CMidiPart::ClearPart() {
  while (!m_Tracks.empty()) {
    delete m_Tracks.back();
    m_Tracks.pop_back();
  }
  m_pDrumTrack = nullptr;
  m_Systems.Clear(true);
  // The part is not left without tracks: with tracks and bars both gone, this new one takes index
  // 0 and has no slots to open.
  InsertTrack(0, new CMidiTrack(GenID(), this, true));
}

// A part has at most one such track; a second call just refreshes the first. The track is appended
// while it has no measures, then gets one per bar in bar order.
CMidiTrack* CMidiPart::AddAutoDrumTrack() {
  if (m_pDrumTrack != nullptr) {
    UpdateAutoDrumTrack();
    return m_pDrumTrack;
  }
  auto* track = new CMidiTrack(GenID(), this, false);
  AppendTrack(track);
  CString name;
  name.LoadString(IDS_AUTO_DRUM_TRACK);
  track->SetName(name);
  track->SetEditable(false);
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem())
    track->AppendMeasure(new CMidiMeasure(GenID()), system);
  // Set only now, because UpdateAutoDrumTrack works through this pointer and the track needs its
  // measures first.
  m_pDrumTrack = track;
  UpdateAutoDrumTrack();
  return track;
}

// The track goes in empty, so InsertTrack appends no bars for it; afterwards each existing bar
// gets one empty measure. The end of track is set last, when the measures up to it exist.
CMidiTrack* CMidiPart::InsertSplitTrack(int index, long eot) {
  auto* track = new CMidiTrack(GenID(), this, false);
  InsertTrack(index, track);
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem())
    track->AppendMeasure(new CMidiMeasure(GenID()), system);
  track->SetEOT(eot);
  return track;
}

void CMidiPart::SplitMidi0(bool byChannel) {
  CMidiTrack* tempo = GetTempoTrack();
  if (tempo == nullptr || GetFirstSystem() == nullptr) return;
  // The new tracks end where the tempo track ends, or at the end of the last bar if it has no end
  // of track. Taken before any track is added.
  const long eot = tempo->GetEOT() != nullptr ? tempo->GetEOT()->GetAbsTime() : GetLastSystem()->GetEndTime();
  std::vector<CMidiTrack*> byChannelTracks(kMidiChannels, nullptr);
  CMidiTrack* fallback = nullptr;
  if (byChannel) {
    for (const auto& [instrument, count] : tempo->GetInstrumentUsageTable()) {
      if (instrument == nullptr || count <= 0) continue;
      const int channel = instrument->GetChannel() & 0x0F;
      // Several instruments can share a channel, for example on different devices; they share the
      // one track.
      if (byChannelTracks[static_cast<size_t>(channel)] != nullptr) continue;
      // The channel tracks follow the tempo track in channel order.
      const auto lower = std::count_if(byChannelTracks.begin(), byChannelTracks.begin() + channel,
                                       [](const CMidiTrack* t) { return t != nullptr; });
      // The count of lower channels already served gives the place behind the tempo track. If the
      // table yields channels 9, 0 and 3, track 9 goes to index 1, track 0 to index 1 (9 moves to
      // 2), then track 3 to index 2 (9 moves to 3).
      byChannelTracks[static_cast<size_t>(channel)] = InsertSplitTrack(1 + static_cast<int>(lower), eot);
    }
    // Channels without a track stay null in the table. The fallback is the track right behind the
    // tempo track, or the tempo track itself if it is the only one.
    fallback = GetNumTracks(false) > 1 ? GetTrack(1) : tempo;
  } else {
    fallback = InsertSplitTrack(GetNumTracks(false), eot);
    // Without a split by channel, all sixteen entries point to the same new track.
    byChannelTracks.assign(kMidiChannels, fallback);
  }
  tempo->SplitMidi0(byChannelTracks, fallback);
}

void CMidiPart::UpdateAutoDrumTrack() {
  if (m_pDrumTrack != nullptr && GetFirstSystem() != nullptr) m_pDrumTrack->UpdateDrumTrack(GetFirstSystem());
}

void CMidiPart::DetachTrackEvents() {
  for (CMidiTrack* track : m_Tracks) track->DetachMeasureEvents();
  // Runs once after the last track, so measures made dirty by several tracks are handled together.
  m_Recalculator.RecalculateDirtyMeasures(true);
}

void CMidiPart::SortByTime(MidiTimeType type) {
  for (CMidiTrack* track : m_Tracks) track->SortByTime(type);
}

void CMidiPart::AddStyle(CMidiStyle* style) {
  if (style == nullptr) return;
  // The part keeps the style as well as the tracks, because InsertTrack copies the part's styles
  // to tracks added later.
  m_Styles.AddStyle(style);
  for (CMidiTrack* track : m_Tracks) track->AddStyle(style);
}

void CMidiPart::RemoveStyle(MidiGroupType type) {
  m_Styles.RemoveStyle(type);
  for (CMidiTrack* track : m_Tracks) track->RemoveStyle(type);
}

void CMidiPart::OnStyleChanged() {
  for (CMidiTrack* track : m_Tracks) track->OnStyleChanged();
}

bool CMidiPart::HasSelected() const {
  if (IsSelected()) return true;
  for (CMidiTrack* track : m_Tracks)
    if (track->HasSelected()) return true;
  return false;
}

void CMidiPart::HighlightAll(bool self) { PassHighlightAll(m_Tracks, self); }
void CMidiPart::UnhighlightAll(bool self) { PassUnhighlightAll(m_Tracks, self); }
void CMidiPart::SelectRange(long start, long end, unsigned long channelMask) {
  PassSelectRange(m_Tracks, start, end, channelMask, GetTotalTicks());
}
void CMidiPart::SelectAll(bool self) { PassSelectAll(m_Tracks, self); }
void CMidiPart::UnselectAll(bool self) { PassUnselectAll(m_Tracks, self); }
void CMidiPart::ToCopyAll(bool value, bool self) { PassToCopyAll(m_Tracks, value, self); }
void CMidiPart::SelectedToCopyAll(bool self) { PassSelectedToCopyAll(m_Tracks, self); }

// Bars.

CMidiSystem* CMidiPart::GetSystem(unsigned int index) const {
  return m_Systems.GetAt(static_cast<int>(index));
}

// Like FindTrack, this checks the stored index instead of searching, so it depends on
// RenumberSystems after each change to the list.
int CMidiPart::FindSystem(const CMidiSystem* system) const {
  if (system == nullptr || system->GetPart() != this) return -1;
  int index = system->GetIndex();
  return GetSystem(static_cast<unsigned int>(index)) == system ? index : -1;
}

int CMidiPart::FindSystemByID(unsigned int id) const {
  int index = 0;
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem(), ++index)
    if (system->GetID() == id) return index;
  return -1;
}

CMidiSystem* CMidiPart::GetSystemByID(unsigned int id) const {
  int index = FindSystemByID(id);
  return index < 0 ? nullptr : GetSystem(static_cast<unsigned int>(index));
}

long CMidiPart::GetTotalTicks() const {
  CMidiSystem* last = GetLastSystem();
  return last == nullptr ? 0 : last->GetStartTime() + last->GetMeasureDuration();
}

void CMidiPart::RenumberSystems(CMidiSystem* from, int index) {
  for (CMidiSystem* system = from; system != nullptr; system = system->GetNextSystem()) system->SetIndex(index++);
}

CMidiSystem* CMidiPart::InsertNewSystem(unsigned int id, int index, bool allTracks) {
  return InsertNewSystem(id, index, allTracks, nullptr);
}

CMidiSystem* CMidiPart::InsertNewSystem(int index, bool allTracks) {
  return InsertNewSystem(GenID(), index, allTracks, nullptr);
}

CMidiSystem* CMidiPart::InsertNewSystem(unsigned int id, int index, bool allTracks, const CMidiTrack* skip) {
  StopPlaybackOnMidiChange();
  // Any index outside the list, negative ones included, means the end.
  int position = (index < 0 || index > GetNumSystems()) ? GetNumSystems() : index;
  auto* system = new CMidiSystem(id, this);
  system->SetIndex(position);
  m_Systems.InsertAt(position, system);
  // Done after the insertion, since the start time depends on the bar's place among its
  // neighbours.
  system->UpdateStartTime();
  RenumberSystems(system, position);
  bool scorePart = GetCorrespondingPart() != nullptr;
  for (CMidiTrack* track : m_Tracks) {
    if (track == skip) continue;
    // Without allTracks, only a score part's tracks that have no staff get a measure here; in a
    // part without score link no track does, and the caller has to supply them.
    if (allTracks || (scorePart && track->GetCorrespondingStaff() == nullptr))
      track->InsertMeasure(track->GetPlaceForSystem(system), new CMidiMeasure(GenID()), system);
  }
  return system;
}

void CMidiPart::RemoveSystem(CMidiSystem* system, bool allTracks) {
  StopPlaybackOnMidiChange();
  int index = FindSystem(system);
  if (index < 0) return;
  // Fetched before the removal, while the bar is still linked to its neighbour.
  CMidiSystem* next = system->GetNextSystem();
  // The bar leaves the list but is not deleted: its slots are read below, and afterwards it is the
  // caller's to deal with.
  m_Systems.Remove(system, false);
  RenumberSystems(next, index);
  if (next != nullptr) next->UpdateStartTime();
  bool scorePart = GetCorrespondingPart() != nullptr;
  int slots = std::min(system->GetNumMeasures(), GetNumTracks(false));
  for (int slot = 0; slot < slots; ++slot) {
    CMidiMeasure* measure = system->GetMeasure(static_cast<unsigned int>(slot));
    if (measure == nullptr) continue;
    // Counterpart of the rule in InsertNewSystem: without allTracks, only measures of a score part
    // that mirror no score measure are taken out.
    if (allTracks || (scorePart && measure->GetCorrespondingScoreMeasure() == nullptr))
      m_Tracks[static_cast<size_t>(slot)]->RemoveMeasure(measure, false, true);
  }
}

void CMidiPart::UpdateSystemStartTimes() {
  if (CMidiSystem* first = GetFirstSystem()) first->UpdateStartTime();
}

CMidiSystem* CMidiPart::GetSystemForTime(long time, bool atEnd) const {
  CMidiSystem* found = GetFirstSystem();
  for (CMidiSystem* system = found; system != nullptr; system = system->GetNextSystem()) {
    // atEnd counts as one tick, so a time exactly on a bar line belongs to the bar before it. With
    // bars of 1920 ticks, time 1920 gives the second bar, but the first with atEnd. Times before
    // the first or after the last bar give that bar.
    if (system->GetStartTime() + atEnd > time) break;
    found = system;
  }
  return found;
}

// Gives the same bar as GetSystemForTime but starts at a known one, which saves walking from the
// front when times are asked for in sequence.
CMidiSystem* CMidiPart::GetSystemForTimeProgressive(CMidiSystem* from, long time, bool atEnd) const {
  if (from == nullptr) return GetSystemForTime(time, atEnd);
  CMidiSystem* system = from;
  bool stepped = false;
  while (system->GetNextSystem() != nullptr && time >= system->GetNextSystem()->GetStartTime() + atEnd) {
    system = system->GetNextSystem();
    stepped = true;
  }
  // If the walk went forward, the bar found already starts early enough, so going back is tried
  // only when no step was made.
  if (!stepped)
    while (system->GetPrevSystem() != nullptr && system->GetStartTime() + atEnd > time)
      system = system->GetPrevSystem();
  return system;
}

CMidiSystem* CMidiPart::GetOrCreateSystemForTime(long time, bool atEnd) {
  AppendSystemsForTime(time, atEnd);
  return GetSystemForTime(time, atEnd);
}

void CMidiPart::AppendSystemsForTime(long time, bool atEnd) {
  // The loop below reads the last bar, so there must be one.
  if (GetNumSystems() == 0) AppendNewSystem(true);
  while (GetLastSystem()->GetEndTime() + atEnd <= time) AppendNewSystem(true);
}

CMidiSystem* CMidiPart::OpCreateSystemForTime(CScoreOperator* op, long time, bool atEnd) {
  CMidiSystem* system = GetSystemForTime(time, atEnd);
  // Same bar line rule as AppendSystemsForTime: with the part ending at 3840, time 3840 needs a
  // new bar, but with atEnd it still fits the last one. The bar is looked up again after each
  // insertion.
  while (system == nullptr || time >= system->GetEndTime() + atEnd) {
    if (CMidiSystem::OpInsert(op, this, GetNumSystems()) == nullptr) return nullptr;
    system = GetSystemForTime(time, atEnd);
  }
  return system;
}

CMidiSystem* CMidiPart::OpRemoveMultiRestFromRange(CScoreOperator* op, long start, long end) {
  if (op == nullptr) return nullptr;
  CMidiSystem* system = OpCreateSystemForTime(op, start, false);
  CMidiSystem* first = system;
  while (system != nullptr) {
    if (end < system->GetEndTime() && !system->HasScoreMultiRest()) break;
    const long bar = system->GetMeasureBaseDuration();
    if (bar > 0) {
      // Both counts are taken before the rest is resized, because that moves its end. For an
      // eight-bar rest from 0 with bars of 1920 ticks and a range from 3840 to 5000, before is 2
      // and after is 10360 / 1920 = 5, which leaves one ordinary bar between two rests.
      const long before = (start - system->GetStartTime()) / bar;
      const long after = (system->GetEndTime() - end) / bar;
      if (before > 0) {
        system->OpChangeMultiMeasureRest(op, static_cast<int>(before));
        CMidiSystem* inserted = CMidiSystem::OpInsert(op, this, system->GetIndex() + 1);
        if (inserted == nullptr) break;
        // The old bar now holds just the rest in front of the range, so the result moves on to the
        // inserted bar.
        if (system == first) first = inserted;
        system = inserted;
      }
      system->OpRemoveMultiMeasureRest(op);
      if (after > 0) {
        if (CMidiSystem* rest = CMidiSystem::OpInsert(op, this, system->GetIndex() + 1))
          rest->OpChangeMultiMeasureRest(op, static_cast<int>(after));
        break;
      }
    }
    CMidiSystem* next = system->GetNextSystem();
    if (next == nullptr) next = CMidiSystem::OpInsert(op, this, GetNumSystems());
    system = next;
  }
  return first;
}

CMidiSystem* CMidiPart::GetSystemWithRests(unsigned int bar) const {
  long left = bar;
  for (CMidiSystem* system = GetFirstSystem(); system != nullptr; system = system->GetNextSystem()) {
    if (system->GetMultiRest() == left) return system;
    left -= system->GetMultiRest();
  }
  return nullptr;
}

// Sums the lengths of the bars in front: after an ordinary bar and a four-bar rest, the third
// entry has number 5. The FindSystem check also guarantees that the walk meets the bar before the
// list ends.
int CMidiPart::GetSystemNumberWithRests(const CMidiSystem* system) const {
  if (FindSystem(system) < 0) return -1;
  int bars = 0;
  for (CMidiSystem* before = GetFirstSystem(); before != system; before = before->GetNextSystem())
    bars += before->GetMultiRest();
  return bars;
}

int CMidiPart::GetNumSystemsWithRests() const {
  CMidiSystem* last = GetLastSystem();
  return last == nullptr ? 0 : GetSystemNumberWithRests(last) + 1;
}

void CMidiPart::ChangeDivision(long oldDivision, long newDivision) {
  UpdateSystemStartTimes();
  for (CMidiTrack* track : m_Tracks) track->ChangeDivision(oldDivision, newDivision);
}

CMidiProgramChange* CMidiPart::GetLastProgramForTime(long time, int channel, int device) const {
  CMidiProgramChange* latest = nullptr;
  for (CMidiTrack* track : m_Tracks)
    if (CMidiProgramChange* program = track->GetLastProgramForTime(time, channel, device))
      if (latest == nullptr || program->GetAbsTime() > latest->GetAbsTime()) latest = program;
  return latest;
}

CMidiProgramChange* CMidiPart::GetLastProgramForEvent(const CMidiTrackEvent* event, int channel, int device) const {
  if (event == nullptr) return nullptr;
  const long time = event->GetAbsTime();
  // The event's own track comes first even if another track has a later change: with changes at 0
  // in its track and at 960 elsewhere, an event at 1920 gets the one at 0.
  if (CMidiTrack* own = event->GetTrack())
    if (CMidiProgramChange* program = own->GetLastProgramForTime(time, channel, device)) return program;
  return GetLastProgramForTime(time, channel, device);
}

CMidiInstrument* CMidiPart::GetLastInstrumentForTime(long time, int channel, int device) const {
  CMidiProgramChange* program = GetLastProgramForTime(time, channel, device);
  return program != nullptr ? program->GetInstrument() : nullptr;
}

CMidiInstrument* CMidiPart::GetLastInstrumentForEvent(const CMidiTrackEvent* event, int channel, int device) const {
  CMidiProgramChange* program = GetLastProgramForEvent(event, channel, device);
  return program != nullptr ? program->GetInstrument() : nullptr;
}

// Replays the events of all tracks in one merged order and remembers the instrument of the latest
// program change per device and channel. Later events on that port which use a different
// instrument are switched to it, as one undoable operation.
void CMidiPart::CorrectInstruments(CScoreOperator* op) {
  if (op == nullptr) return;
  std::vector<CMidiEvent*> events;
  for (CMidiTrack* track : m_Tracks)
    for (CMidiTrackEvent* e = track->GetNextEvent(nullptr); e != nullptr; e = track->GetNextEvent(e))
      if (auto* channelEvent = dynamic_cast<CMidiEvent*>(e)) events.push_back(channelEvent);
  // Merging is needed because a program change may act on events of other tracks; the stable sort
  // keeps track order among events that compare equal.
  std::stable_sort(events.begin(), events.end(),
                   [](const CMidiEvent* a, const CMidiEvent* b) { return MidiTrackEventComparerSameMidi(a, b); });
  typedef std::pair<int, int> Port;  // device, channel
  std::map<const CMidiTrack*, std::map<Port, CMidiInstrument*>> byTrack;
  std::map<Port, CMidiInstrument*> inPart;
  op->BeginOperation(IDS_UNDO_CORRECT_INSTRUMENTS);
  for (CMidiEvent* event : events) {
    CMidiInstrument* own = event->GetInstrument();
    // Without an instrument there is no device and channel to look up.
    if (own == nullptr) continue;
    const Port port(own->GetDevice(), own->GetChannel());
    if (dynamic_cast<CMidiProgramChange*>(event) != nullptr) {
      byTrack[event->GetTrack()][port] = own;
      inPart[port] = own;
      continue;
    }
    // Stays null for events before the first program change on their port, which therefore keep
    // their instrument. A change in the event's own track goes before one elsewhere, as in
    // GetLastProgramForEvent.
    CMidiInstrument* wanted = nullptr;
    const std::map<Port, CMidiInstrument*>& ownTrack = byTrack[event->GetTrack()];
    if (auto found = ownTrack.find(port); found != ownTrack.end())
      wanted = found->second;
    else if (auto anywhere = inPart.find(port); anywhere != inPart.end())
      wanted = anywhere->second;
    if (wanted != nullptr && wanted != own) event->OpChangeInstrument(op, wanted);
  }
  op->FinishOperation();
}

// Positions.

void CMidiPart::GetMeasureBeatForTime(long time, int& bar, int& beat, int* tick) const {
  bar = 0;
  beat = 0;
  if (tick != nullptr) *tick = 0;
  CMidiSystem* system = GetFirstSystem();
  if (system == nullptr) return;
  while (time >= system->GetEndTime() && system->GetNextSystem() != nullptr) {
    bar += system->GetMultiRest();
    system = system->GetNextSystem();
  }
  long offset = time - system->GetStartTime();
  long length = system->GetMeasureBaseDuration();
  // The length test also keeps the divisions below from dividing by zero.
  if (offset < length || length < 1) {
    beat = system->GetBeatForTime(offset, tick);
  } else {
    // Inside a multi-bar rest, or past the end: 4080 ticks into a rest with bars of 1920 ticks
    // adds 2 bars and leaves 240 ticks for beat and tick.
    bar += static_cast<int>(offset / length);
    beat = system->GetBeatForTime(offset % length, tick);
  }
}

// Takes bar, beat and tick from 0, and beats may exceed the bar. With 4/4 bars of 1920 ticks, bar
// 1 and beat 5 first give 1920; the carry leaves one more bar and beat 1, so the result is 3840 +
// 480 = 4320. Negative input or a part without bars gives 0.
long CMidiPart::GetTimeForMeasureBeat(int bar, int beat, int tick) const {
  CMidiSystem* system = GetFirstSystem();
  if (bar < 0 || beat < 0 || tick < 0 || system == nullptr) return 0;
  int rests = system->GetMultiRest();
  long length = system->GetMeasureBaseDuration();
  int numerator = system->GetNumerator();
  long time = 0;
  while (bar > 0) {
    int taken = std::min(rests, bar);
    time += taken * length;
    bar -= taken;
    rests -= taken;
    if (bar == 0 && beat >= numerator) {
      // A bar's worth of beats carries into the next bar.
      ++bar;
      beat -= numerator;
      // A carried bar that still falls into the same rest is taken from it before the next bar is
      // entered.
      if (rests > 0) continue;
    }
    CMidiSystem* next = system->GetNextSystem();
    if (next == nullptr) break;
    system = next;
    rests = system->GetMultiRest();
    length = system->GetMeasureBaseDuration();
    numerator = system->GetNumerator();
  }
  // Bars beyond the last bar, and beats carried past it, at its length.
  while (bar > 0) {
    // With a single 4/4 bar of 1920 ticks, bar 3 and beat 1 leave 2 bars here: 1920 + 3840, then
    // 480 for the beat, makes 6240.
    time += bar * length;
    if (beat < numerator) break;
    bar = beat / numerator;
    beat %= numerator;
  }
  if (beat > 0) time += beat * system->GetBeatDuration();
  return time + tick;
}

CString CMidiPart::GetStringForTime(long time) const {
  CString text;
  if (TimesInTicks()) {
    text.Format("%lu", static_cast<unsigned long>(time));
    return text;
  }
  int bar = 0;
  int beat = 0;
  int tick = 0;
  GetMeasureBeatForTime(time, bar, beat, &tick);
  return GetStringForTime(bar, beat, tick);
}

CString CMidiPart::GetStringForTime(int bar, int beat, int tick) const {
  // Goes to the overload for a time, which formats ticks directly in this mode and so does not
  // call back here.
  if (TimesInTicks()) return GetStringForTime(GetTimeForMeasureBeat(bar, beat, tick));
  CString text;
  // Bars and beats are shown from 1 and ticks from 0: bar 1, beat 1, tick 120 reads "2:2:0120".
  text.Format("%u:%u:%04u", static_cast<unsigned>(bar + 1), static_cast<unsigned>(beat + 1),
              static_cast<unsigned>(tick));
  return text;
}

long CMidiPart::GetTimeForString(const CString& text) const {
  if (TimesInTicks()) {
    const char* start = text;
    char* end = nullptr;
    long time = std::strtol(start, &end, 10);
    // A text such as "abc" gives 0 with characters left unread and is refused, while "12x" counts
    // as 12.
    if (time == 0 && *end != '\0') return -1;
    return time;
  }
  int bar = 0;
  int beat = 0;
  int tick = 0;
  GetTimeForString(text, bar, beat, &tick);
  // A missing or zero bar or beat became -1 when the one was taken off, so "5" is refused, whereas
  // "5:2" is accepted with tick 0.
  if (bar < 0 || beat < 0 || tick < 0) return -1;
  return GetTimeForMeasureBeat(bar, beat, tick);
}

void CMidiPart::GetTimeForString(const CString& text, int& bar, int& beat, int* tick) const {
  if (TimesInTicks()) {
    GetMeasureBeatForTime(GetTimeForString(text), bar, beat, tick);
    return;
  }
  int values[3] = {0, 0, 0};
  ReadPosition(text, values);
  // Undoes the counting from 1 used in the text. Results below zero are handed on, so callers of
  // this overload have to check for them.
  bar = values[0] - 1;
  beat = values[1] - 1;
  if (tick != nullptr) *tick = values[2];
}
