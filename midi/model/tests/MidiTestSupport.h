// What the MIDI model tests share: a document that hands out identifiers and
// records the hints its MIDI views receive, a plain event, and a MIDI model
// with one part of a few bars.
#pragma once

#include <memory>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

class TestMidiDocument : public IScoreDocument {
 public:
  // One view hint as the views got it, with what the hint said at the time.
  struct Heard {
    long kind;
    CMidiPart* part;
    bool partListed;  // the part was in the model when the hint came
  };

  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return m_pMidi; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CInstrumentList* GetInstrumentList() const override { return m_pInstruments; }
  void UpdateMidiViews(void*, long hintCode, CObject* hint) override {
    CMidiPart* part = nullptr;
    if (auto* removed = dynamic_cast<CMidiPartRemoveHint*>(hint)) part = removed->m_pPart;
    if (auto* inserted = dynamic_cast<CMidiPartInsertHint*>(hint)) part = inserted->m_pPart;
    m_Heard.push_back(Heard{hintCode, part, part != nullptr && m_pMidi != nullptr && m_pMidi->FindPart(part) >= 0});
  }

  CMidi* m_pMidi = nullptr;
  CInstrumentList* m_pInstruments = nullptr;
  CScoreIdGenerator m_Generator;
  std::vector<Heard> m_Heard;
};

// An event of a given status that sends its status as its message.
class TestEvent : public CMidiTrackEvent {
 public:
  explicit TestEvent(unsigned int id, int status = 0, long time = 0) : CMidiTrackEvent(id) {
    SetStatus(status);
    SetTimes(time, time);
  }
  unsigned long GetShortMessage(int) override { return static_cast<unsigned long>(GetStatus()); }
};

// A MIDI model bound to a document, with one part (its tempo track) of
// `bars` 4/4 bars at division 120.
struct MidiFixture {
  explicit MidiFixture(int bars = 0) {
    document.m_pMidi = &midi;
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    for (int i = 0; i < bars; ++i) part->AppendNewSystem(true);
    document.m_Heard.clear();
  }
  ~MidiFixture() { midi.ClearMidi(); }

  CMidiSystem* Bar(int index) const { return part->GetSystem(static_cast<unsigned int>(index)); }

  TestMidiDocument document;
  CMidi midi;
  CMidiPart* part;
};
