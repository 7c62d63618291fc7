// The two-way link between score objects and MIDI twins: linking, relinking,
// one-sided unlinks, detaching, and destruction of either side in any order
// without a pointer left naming freed memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-base/midi-link/CScoreSyncObject.h"

namespace {

class ScoreSide : public CScoreSyncObject {};
class MidiSide : public CMidiSyncObject {};

// A note group lets go of its score object on its own side only.
class NoteGroup : public CMidiSyncObject {
 public:
  CScoreSyncObject* DetachCorrespondingScoreObject() override {
    CScoreSyncObject* former = GetCorrespondingScoreObject();
    SetCorrespondingScoreObject(nullptr);
    return former;
  }
};

TEST(SyncLink, LinkAndRelink) {
  ScoreSide s;
  MidiSide m0, m1;
  s.SetCorrespondingMidiObject(&m0);
  EXPECT_EQ(s.GetCorrespondingMidiObject(), &m0);
  EXPECT_EQ(m0.GetCorrespondingScoreObject(), &s);
  s.SetCorrespondingMidiObject(&m0);  // again: nothing changes
  EXPECT_EQ(m0.GetCorrespondingScoreObject(), &s);

  s.SetCorrespondingMidiObject(&m1);  // relink: the first twin lets go
  EXPECT_EQ(m0.GetCorrespondingScoreObject(), nullptr);
  EXPECT_EQ(s.GetCorrespondingMidiObject(), &m1);
  EXPECT_EQ(m1.GetCorrespondingScoreObject(), &s);

  // From the MIDI side: the other side is completed.
  ScoreSide t;
  MidiSide n;
  n.SetCorrespondingScoreObject(&t);
  EXPECT_EQ(t.GetCorrespondingMidiObject(), &n);
  EXPECT_EQ(n.DetachCorrespondingScoreObject(), &t);
  EXPECT_EQ(t.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(n.GetCorrespondingScoreObject(), nullptr);
  EXPECT_EQ(n.DetachCorrespondingScoreObject(), nullptr);
}

TEST(SyncLink, RelinkAwayFromNoteGroupClearsOnlyTheGroup) {
  ScoreSide s;
  NoteGroup group;
  MidiSide m1;
  s.SetCorrespondingMidiObject(&group);
  s.SetCorrespondingMidiObject(&m1);
  EXPECT_EQ(group.GetCorrespondingScoreObject(), nullptr);
  EXPECT_EQ(s.GetCorrespondingMidiObject(), &m1);
  EXPECT_EQ(m1.GetCorrespondingScoreObject(), &s);
}

TEST(SyncLink, UnlinkWithNullClearsOneSideDetachClearsBoth) {
  ScoreSide s;
  MidiSide m;
  s.SetCorrespondingMidiObject(&m);
  s.SetCorrespondingMidiObject(nullptr);
  EXPECT_EQ(s.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(m.GetCorrespondingScoreObject(), &s);

  s.SetCorrespondingMidiObject(&m);
  s.DetachCorrespondingMidiObject();
  EXPECT_EQ(s.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(m.GetCorrespondingScoreObject(), nullptr);
}

TEST(SyncLink, DestroyingEitherSideClearsTheOther) {
  ScoreSide s;
  {
    MidiSide m;
    s.SetCorrespondingMidiObject(&m);
  }
  EXPECT_EQ(s.GetCorrespondingMidiObject(), nullptr);

  MidiSide m;
  {
    ScoreSide t;
    t.SetCorrespondingMidiObject(&m);
  }
  EXPECT_EQ(m.GetCorrespondingScoreObject(), nullptr);

  // A third pair is left alone.
  ScoreSide a;
  MidiSide b;
  a.SetCorrespondingMidiObject(&b);
  {
    ScoreSide c;
    MidiSide d;
    c.SetCorrespondingMidiObject(&d);
  }
  EXPECT_EQ(a.GetCorrespondingMidiObject(), &b);
  EXPECT_EQ(b.GetCorrespondingScoreObject(), &a);
}

// Links left one-sided by the rules above must not outlive the object they
// name: each case destroys the named object and then touches the survivor
// (AddressSanitizer reports any read of freed memory).
TEST(SyncLink, OneSidedLinksNeverDangle) {
  // The score side unlinked with null, then destroyed: the MIDI twin still
  // named it.
  MidiSide m;
  {
    ScoreSide s;
    s.SetCorrespondingMidiObject(&m);
    s.SetCorrespondingMidiObject(nullptr);
  }
  EXPECT_EQ(m.GetCorrespondingScoreObject(), nullptr);

  // A second score object links to a twin that already has one: the first
  // is not told, and keeps naming the twin, which is then destroyed.
  ScoreSide first, second;
  {
    MidiSide twin;
    first.SetCorrespondingMidiObject(&twin);
    second.SetCorrespondingMidiObject(&twin);
    EXPECT_EQ(first.GetCorrespondingMidiObject(), &twin);
    EXPECT_EQ(twin.GetCorrespondingScoreObject(), &second);
  }
  EXPECT_EQ(first.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(second.GetCorrespondingMidiObject(), nullptr);
  first.DetachCorrespondingMidiObject();

  // The MIDI side unlinked with null, then destroyed.
  ScoreSide s;
  {
    MidiSide n;
    n.SetCorrespondingScoreObject(&s);
    n.SetCorrespondingScoreObject(nullptr);
    EXPECT_EQ(s.GetCorrespondingMidiObject(), &n);
  }
  EXPECT_EQ(s.GetCorrespondingMidiObject(), nullptr);

  // Copies name the twin without the twin naming them.
  MidiSide original;
  {
    ScoreSide owner;
    owner.SetCorrespondingMidiObject(&original);
    ScoreSide copy(owner);
    EXPECT_EQ(copy.GetCorrespondingMidiObject(), &original);
    EXPECT_EQ(original.GetCorrespondingScoreObject(), &owner);
    MidiSide* doomed = new MidiSide;
    ScoreSide other;
    other.SetCorrespondingMidiObject(doomed);
    copy = other;
    delete doomed;
    EXPECT_EQ(copy.GetCorrespondingMidiObject(), nullptr);
    EXPECT_EQ(other.GetCorrespondingMidiObject(), nullptr);
  }
  EXPECT_EQ(original.GetCorrespondingScoreObject(), nullptr);
}

// A MIDI object that names one score object while another names it: its
// twin unlinked on its own side only, after a copy of the twin came to name
// the MIDI object. Either the MIDI object goes first, or the copy and then
// the twin do; nothing is left naming what went.
TEST(SyncLink, AMidiObjectNamingOneScoreObjectWhileAnotherNamesItLetsGoOfBoth) {
  for (bool midiFirst : {true, false}) {
    SCOPED_TRACE(midiFirst ? "MIDI object first" : "copy, then twin first");
    auto* midi = new MidiSide;
    auto* twin = new ScoreSide;
    twin->SetCorrespondingMidiObject(midi);
    auto* copy = new ScoreSide(*twin);
    twin->SetCorrespondingMidiObject(nullptr);
    EXPECT_EQ(midi->GetCorrespondingScoreObject(), twin);
    EXPECT_EQ(copy->GetCorrespondingMidiObject(), midi);
    EXPECT_EQ(twin->GetCorrespondingMidiObject(), nullptr);
    if (midiFirst) {
      delete midi;
      EXPECT_EQ(copy->GetCorrespondingMidiObject(), nullptr);
      delete copy;
      delete twin;
      continue;
    }
    delete copy;
    EXPECT_EQ(midi->GetCorrespondingScoreObject(), twin);
    // The MIDI object can name its twin again and be named back.
    twin->SetCorrespondingMidiObject(midi);
    EXPECT_EQ(midi->GetCorrespondingScoreObject(), twin);
    delete twin;
    EXPECT_EQ(midi->GetCorrespondingScoreObject(), nullptr);
    delete midi;
  }
}

// Several score objects naming one MIDI object (each later one linked to it
// while the earlier ones are not told), let go in every order, some by an
// unlink with null and some by destruction: each that is left still names
// the MIDI object until that is destroyed, which clears them all.
TEST(SyncLink, SeveralScoreObjectsNamingOneMidiObjectLetGoInAnyOrder) {
  int order[] = {0, 1, 2};
  do {
    for (int kept = 0; kept <= 3; ++kept) {
      SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2] << ", kept " << kept);
      auto* midi = new MidiSide;
      ScoreSide* score[3];
      for (auto*& s : score) {
        s = new ScoreSide;
        s->SetCorrespondingMidiObject(midi);
      }
      EXPECT_EQ(midi->GetCorrespondingScoreObject(), score[2]);
      for (int k = 0; k < 3 - kept; ++k) {
        ScoreSide*& s = score[order[k]];
        if (k % 2 == 0) {
          delete s;
          s = nullptr;
        } else {
          s->SetCorrespondingMidiObject(nullptr);
        }
      }
      for (int k = 3 - kept; k < 3; ++k) EXPECT_EQ(score[order[k]]->GetCorrespondingMidiObject(), midi);
      if (score[2] == nullptr) {
        EXPECT_EQ(midi->GetCorrespondingScoreObject(), nullptr);
      }

      // One more comes after the others went, and is cleared with the rest.
      ScoreSide late;
      late.SetCorrespondingMidiObject(midi);
      delete midi;
      EXPECT_EQ(late.GetCorrespondingMidiObject(), nullptr);
      for (auto* s : score) {
        if (s == nullptr) continue;
        EXPECT_EQ(s->GetCorrespondingMidiObject(), nullptr);
        delete s;
      }
    }
  } while (std::next_permutation(order, order + 3));
}

}  // namespace
