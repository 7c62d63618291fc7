// Fuzzes the Standard MIDI File and RMID reader: the input is read as a file
// into a MIDI model; what was read is written again as format 1, format 0
// and RMID in memory and read back, so that the writer and the iterators
// walk every model the reader can make.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFolders.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "midi/smf/CMidiFileReader.h"
#include "midi/smf/CMidiFileWriter.h"

namespace {

// A model bound to a document with an instrument list.
struct Model {
  Model() : list(&document) {
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    midi.CreateMidi(&document);
  }
  ~Model() { midi.ClearMidi(); }
  bool Read(const std::string& path) {
    CMidiFileReader reader(CString(path.c_str()));
    return reader.ReadFromDisk(&midi);
  }
  TestMidiDocument document;
  CMidi midi;
  CInstrumentList list;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FuzzHome() + "/fuzz.mid";
  WriteFuzzFile(file, data, size);
  Model model;
  if (!model.Read(file)) return 0;
  for (int form = 0; form < 3; ++form) {
    model.midi.SetSplitDone(form != 0);
    std::string out = FuzzHome() + (form == 2 ? "/out.rmi" : "/out.mid");
    CMidiFileWriter writer(&model.midi);
    bool ok = form == 2 ? writer.WriteToRMIFile(MIDI_TIME_PLAYED, CString(out.c_str()))
                        : writer.WriteToMIDIFile(form == 1 ? MIDI_TIME_DISPLAY : MIDI_TIME_PLAYED, CString(out.c_str()));
    if (!ok) continue;
    Model back;
    back.Read(out);
  }
  return 0;
}
