// The MIDI model the MIDI benchmarks read into: a model bound to a document
// that hands out identifiers and the instrument list, and nothing else.
#pragma once

#include <string>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/smf/CMidiFileReader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

class BenchMidiDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return m_pMidi; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CInstrumentList* GetInstrumentList() const override { return m_pInstruments; }
  void UpdateMidiViews(void*, long, CObject*) override {}
  CMidi* m_pMidi = nullptr;
  CInstrumentList* m_pInstruments = nullptr;
  CScoreIdGenerator m_Generator;
};

struct BenchMidiModel {
  BenchMidiModel() : list(&document) {
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    midi.CreateMidi(&document);
  }
  ~BenchMidiModel() { midi.ClearMidi(); }
  bool Read(const std::string& path) {
    CMidiFileReader reader(CString(path.c_str()));
    return reader.ReadFromDisk(&midi);
  }
  BenchMidiDocument document;
  CMidi midi;
  CInstrumentList list;
};
