// A score part of three bars whose first two are repeated (played 0, 1, 0,
// 1, 2) and its MIDI twin in the model: the tempo track and one ordinary
// track over three 4/4 bars of 480 ticks, linked bar by bar. Shared by the
// iterator, MIDI file writer and playback tests; the document type may be
// one that hears more than the test document does.
#pragma once

#include <string>

#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

template <class Document = TestMidiDocument>
struct RepeatedPartOf {
  RepeatedPartOf() {
    score.CreateScoreEmpty(&document);
    document.m_pMidi = &midi;
    score.CreateCorrespondingMidi(&midi, false);
    part = new CPart(document.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    // The bars are made before the part is linked: the twin's bars are
    // linked to them by hand below.
    CSystemManager* grid = part->GetSystemManager();
    for (unsigned long i = 1; i < 3; ++i) grid->InsertNewSystem(i, 1000, 1);
    twin = new CMidiPart(midi.GenID(), &midi);
    midi.InsertPart(midi.GetNumParts(), twin);
    twin->ClearPart();
    twin->SetCorrespondingPart(part);
    track = new CMidiTrack(midi.GenID(), twin, false);
    twin->AppendTrack(track);
    grid->GetSystemRef(0)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, 4);
    grid->GetSystemRef(1)->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 5);
    for (unsigned long i = 0; i < 3; ++i)
      twin->AppendNewSystem(true)->SetCorrespondingScoreSystem(grid->GetSystemRef(i));
  }
  ~RepeatedPartOf() { midi.ClearMidi(); }
  CMidiSystem* Bar(int i) const { return twin->GetSystem(static_cast<unsigned int>(i)); }
  CMidiMeasure* Measure(int bar) const { return Bar(bar)->GetMeasureByTrack(track); }

  Document document;
  CScore score;
  CMidi midi;
  CPart* part = nullptr;
  CMidiPart* twin = nullptr;
  CMidiTrack* track = nullptr;
};

using RepeatedPart = RepeatedPartOf<>;
