// Note groups: the handshake by which notes, groups and measures list each
// other, the order in which a measure's rebuild applies its groups, which
// ornament acts on a note, and the notes a group generates and deletes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "midi/model/CMidiArticulationGroup.h"
#include "midi/model/CMidiEventAddingGroup.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiNoteAddingGroup.h"
#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A group that logs its rebuilds.
class LoggingGroup : public CMidiNoteGroup {
 public:
  LoggingGroup(MidiGroupType type, std::vector<std::string>* log, const char* name)
      : CMidiNoteGroup(type), m_pLog(log), m_strName(name) {}
  void RecalculateGroup(CMidiMeasure*) override {
    if (m_pLog != nullptr) m_pLog->push_back(m_strName);
  }

 private:
  std::vector<std::string>* m_pLog;
  std::string m_strName;
};

// A group that gives each of its notes in a measure one generated note a
// tone higher, reusing the notes it made before.
class EchoGroup : public CMidiNormalNoteAddingGroup {
 public:
  EchoGroup() : CMidiNormalNoteAddingGroup(MIDI_GROUP_TRILL) {}
  void RecalculateGroup(CMidiMeasure* measure) override {
    Position it = GetFirstNoteInMeasure(measure);
    Position end = GetEndNoteInMeasure(measure);
    for (CMidiNote* source : GetNotes()) {
      if (source->GetMeasure() != measure || !source->ApplyGroup(this)) continue;
      CMidiNote* echo;
      if (it != end) {
        echo = *it++;
      } else {
        echo = new CMidiNote(++m_nNextId, *source);
        echo->SetAutomaticGroup(this);
        GetAddedNotes().insert(it, echo);
        measure->InsertEvent(echo);
      }
      echo->SetPitch(source->GetPitch() + 2);
      ++m_nMade;
    }
    RemoveRange(it, end, true);
    RemoveNotesFromUnusedMeasures(true);
  }
  int m_nMade = 0;

 private:
  unsigned int m_nNextId = 5000;
};

// A group that generates one tempo event in each measure it has notes in.
class TempoGroup : public CMidiNormalEventAddingGroup {
 public:
  TempoGroup() : CMidiNormalEventAddingGroup(MIDI_GROUP_ACCELERANDO) {}
  void RecalculateGroup(CMidiMeasure* measure) override {
    if (GetFirstEventInMeasure(measure) != GetAddedEvents().end()) return;
    auto* tempo = new CMidiTempo(++m_nNextId);
    tempo->SetAutomaticGroup(this);
    measure->InsertEvent(tempo);
    GetAddedEvents().push_back(tempo);
  }

 private:
  unsigned int m_nNextId = 6000;
};

// An articulation group that does nothing of its own.
class Accent : public CMidiArticulationGroup {
 public:
  Accent() : CMidiArticulationGroup(MIDI_GROUP_ACCENT) {}
  void RecalculateGroup(CMidiMeasure*) override {}
};

struct GroupFixture : MidiFixture {
  GroupFixture() : MidiFixture(3) {}
  CMidiMeasure* Measure(int bar) { return part->GetTempoTrack()->GetMeasureAtPos(bar); }
  CMidiNote* AddNote(int bar, long time, int pitch = 60) {
    auto* note = new CMidiNote(midi.GenID(), pitch, 80, time, 60);
    Measure(bar)->InsertEvent(note);
    return note;
  }
  bool Lists(CMidiMeasure* measure, CMidiNoteGroup* group) {
    const auto& groups = measure->GetGroups();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
  }
};

TEST(NoteGroups, NotesGroupsAndMeasuresListEachOther) {
  GroupFixture f;
  LoggingGroup group(MIDI_GROUP_SLUR, nullptr, "slur");

  // A note outside a measure does not enter the group's list.
  CMidiNote loose(f.midi.GenID(), 60, 80, 0, 10);
  group.InsertNote(&loose);
  EXPECT_TRUE(group.GetNotes().empty());
  EXPECT_TRUE(group.GetMeasures().empty());
  loose.RemoveFromGroup(&group);

  CMidiNote* late = f.AddNote(1, 200);
  CMidiNote* early = f.AddNote(0, 100);
  CMidiNote* second = f.AddNote(1, 50);
  group.InsertNote(late);
  early->InsertToGroup(&group);  // from the note's side
  group.InsertNote(second);
  group.InsertNote(second);  // once only
  EXPECT_EQ(group.GetNotes(), (std::list<CMidiNote*>{early, second, late}));
  EXPECT_EQ(group.GetMeasures(), (std::vector<CMidiMeasure*>{f.Measure(0), f.Measure(1)}));
  EXPECT_TRUE(f.Lists(f.Measure(0), &group));
  EXPECT_TRUE(f.Lists(f.Measure(1), &group));
  EXPECT_EQ(late->GetGroups(), (std::list<CMidiNoteGroup*>{&group}));
  EXPECT_EQ(group.GetAbsStartTime(), 100);

  // The last note of a measure takes the group out of it.
  group.RemoveNote(early);
  EXPECT_FALSE(f.Lists(f.Measure(0), &group));
  EXPECT_TRUE(early->GetGroups().empty());
  late->RemoveFromGroup(&group);
  EXPECT_TRUE(f.Lists(f.Measure(1), &group));

  // A deleted note leaves its group; the group's end leaves everything.
  EXPECT_TRUE(second->RemoveSelf());
  EXPECT_TRUE(group.GetNotes().empty());
  EXPECT_FALSE(f.Lists(f.Measure(1), &group));
  auto other = std::make_unique<LoggingGroup>(MIDI_GROUP_ACCENT, nullptr, "accent");
  other->InsertNote(late);
  other.reset();
  EXPECT_TRUE(late->GetGroups().empty());
  EXPECT_TRUE(f.Measure(1)->GetGroups().empty());
}

TEST(NoteGroups, AMeasureAppliesItsGroupsByKindThenStart) {
  GroupFixture f;
  std::vector<std::string> log;
  LoggingGroup trill(MIDI_GROUP_TRILL, &log, "trill");
  LoggingGroup crescendo(MIDI_GROUP_CRESCENDO, &log, "crescendo");
  LoggingGroup lateAccent(MIDI_GROUP_ACCENT, &log, "late accent");
  LoggingGroup earlyAccent(MIDI_GROUP_ACCENT, &log, "early accent");
  LoggingGroup modulation(MIDI_GROUP_VELOCITY_AS_MOD, &log, "modulation");
  CMidiNote* first = f.AddNote(0, 0);
  CMidiNote* later = f.AddNote(0, 240);
  trill.InsertNote(first);
  crescendo.InsertNote(later);
  lateAccent.InsertNote(later);
  earlyAccent.InsertNote(first);
  modulation.InsertNote(later);
  f.Measure(0)->RecalculateGroups();
  EXPECT_EQ(log, (std::vector<std::string>{"modulation", "crescendo", "early accent", "late accent", "trill"}));
}

TEST(NoteGroups, OfSeveralOrnamentsOnlyTheFirstActsButAGlissandoAlways) {
  struct Case {
    const char* what;
    std::vector<MidiGroupType> joined;  // in the order they join the note
    std::vector<bool> acts;
  };
  const std::vector<Case> cases = {
      {"trill then mordent", {MIDI_GROUP_TRILL, MIDI_GROUP_MORDENT}, {true, false}},
      {"mordent then trill", {MIDI_GROUP_MORDENT, MIDI_GROUP_TRILL}, {true, false}},
      {"glissando and trill", {MIDI_GROUP_TRILL, MIDI_GROUP_GLISSANDO}, {true, true}},
      {"accents are no ornaments", {MIDI_GROUP_TRILL, MIDI_GROUP_ACCENT, MIDI_GROUP_STACCATO}, {true, true, true}},
      {"a swing group first", {MIDI_GROUP_SWING, MIDI_GROUP_TURN}, {true, false}},
  };
  for (const Case& c : cases) {
    GroupFixture f;
    CMidiNote* note = f.AddNote(0, 0);
    std::vector<std::unique_ptr<LoggingGroup>> groups;
    for (MidiGroupType type : c.joined) {
      groups.push_back(std::make_unique<LoggingGroup>(type, nullptr, ""));
      groups.back()->InsertNote(note);
    }
    for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(note->ApplyGroup(groups[i].get()), c.acts[i]) << c.what << i;
  }
  GroupFixture f;
  LoggingGroup stranger(MIDI_GROUP_TRILL, nullptr, "");
  EXPECT_FALSE(f.AddNote(0, 0)->ApplyGroup(&stranger));
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_FERMATA), 0);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_ACCENT), 1);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_SLUR), 2);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_ARPEGGIO), 3);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_TURN), 4);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_STYLE), 4);
  EXPECT_EQ(CMidiNoteGroup::GetMetaType(MIDI_GROUP_SWING), 5);
}

TEST(NoteGroups, GeneratedNotesAreReusedForgottenWhenDeletedAndGoWithTheGroup) {
  GroupFixture f;
  CMidiNote* a = f.AddNote(0, 0, 60);
  CMidiNote* b = f.AddNote(0, 120, 64);
  int before = f.Measure(0)->GetNumEvents();
  auto group = std::make_unique<EchoGroup>();
  group->InsertNote(a);
  group->InsertNote(b);
  f.Measure(0)->RecalculateGroups();
  ASSERT_EQ(group->GetAddedNotes().size(), 2u);
  CMidiNote* firstEcho = group->GetAddedNotes().front();
  EXPECT_EQ(firstEcho->GetAutomaticGroup(), group.get());
  EXPECT_EQ(firstEcho->GetPitch(), 62);
  EXPECT_FALSE(firstEcho->IsEventVisible(MIDI_TIME_DISPLAY));

  // The next rebuild reuses what is there.
  f.Measure(0)->RecalculateGroups();
  EXPECT_EQ(group->GetAddedNotes().size(), 2u);
  EXPECT_EQ(group->GetAddedNotes().front(), firstEcho);

  // A generated note deleted by hand leaves the list; a fresh one follows.
  EXPECT_TRUE(firstEcho->RemoveSelf());
  EXPECT_EQ(group->GetAddedNotes().size(), 1u);
  f.Measure(0)->RecalculateGroups();
  EXPECT_EQ(group->GetAddedNotes().size(), 2u);

  // One source note less: its echo goes.
  group->RemoveNote(b);
  f.Measure(0)->RecalculateGroups();
  EXPECT_EQ(group->GetAddedNotes().size(), 1u);

  group.reset();
  EXPECT_EQ(f.Measure(0)->GetNumEvents(), before);
  EXPECT_TRUE(a->GetGroups().empty());
}

TEST(NoteGroups, GeneratedEventsGoWithTheirMeasureOrTheGroup) {
  GroupFixture f;
  CMidiNote* a = f.AddNote(0, 0);
  CMidiNote* b = f.AddNote(1, 0);
  int before0 = f.Measure(0)->GetNumEvents();
  int before1 = f.Measure(1)->GetNumEvents();
  auto group = std::make_unique<TempoGroup>();
  group->InsertNote(a);
  group->InsertNote(b);
  f.Measure(0)->RecalculateGroups();
  f.Measure(1)->RecalculateGroups();
  ASSERT_EQ(group->GetAddedEvents().size(), 2u);
  EXPECT_NE(group->GetEndEventInMeasure(f.Measure(0)), group->GetAddedEvents().end());

  // The second bar's note leaves: its tempo goes, the first stays.
  group->RemoveNote(b);
  group->RemoveEventsFromUnusedMeasures();
  EXPECT_EQ(group->GetAddedEvents().size(), 1u);
  EXPECT_EQ(f.Measure(1)->GetNumEvents(), before1);

  // A generated tempo deleted by someone else is forgotten.
  CMidiTrackEvent* tempo = group->GetAddedEvents().front();
  EXPECT_TRUE(tempo->RemoveSelf());
  EXPECT_TRUE(group->GetAddedEvents().empty());
  f.Measure(0)->RecalculateGroups();
  EXPECT_EQ(group->GetAddedEvents().size(), 1u);
  group.reset();
  EXPECT_EQ(f.Measure(0)->GetNumEvents(), before0);
}

TEST(NoteGroups, AnArticulationGroupWithoutStemTakesItsNotesOnly) {
  GroupFixture f;
  Accent accent;
  CMidiNote* note = f.AddNote(0, 30);
  accent.InsertNote(note);
  EXPECT_EQ(accent.GetNotes(), (std::list<CMidiNote*>{note}));
  EXPECT_TRUE(f.Measure(0)->GetGroups().empty());  // registered through a stem only
  std::vector<CMidiMeasure*> used;
  accent.GetUsedMeasures(used);
  EXPECT_TRUE(used.empty());
  EXPECT_EQ(accent.GetAbsStartTime(), 0);
  f.Measure(0)->AddGroup(&accent);
  // Its last note gone and no stem: it leaves the measure.
  accent.RemoveNote(note);
  EXPECT_TRUE(f.Measure(0)->GetGroups().empty());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
