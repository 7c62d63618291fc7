// Writes the seed corpus of midi_file_fuzzer: every MIDI file of a folder
// (the shared test files by default) read into a MIDI model and saved by the
// project's own writer as format 1, format 0 and RMID into the output folder.
//   midi_file_seeds <output folder> [<input folder>]
#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "midi/smf/CMidiFileReader.h"
#include "midi/smf/CMidiFileWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [<input folder>]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::string in = argc > 2 ? argv[2] : std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi";
  std::vector<std::string> names;
  if (DIR* dir = opendir(in.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".mid") names.push_back(name);
    }
    closedir(dir);
  }
  int written = 0;
  for (const std::string& name : names) {
    TestMidiDocument document;
    CMidi midi;
    CInstrumentList list(&document);
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    midi.CreateMidi(&document);
    CMidiFileReader reader(CString((in + "/" + name).c_str()));
    if (reader.ReadFromDisk(&midi)) {
      const std::string stem = out + "/" + name.substr(0, name.size() - 4);
      for (int form = 0; form < 3; ++form) {
        midi.SetSplitDone(form != 0);
        CMidiFileWriter writer(&midi);
        std::string path = stem + (form == 0 ? "-0.mid" : form == 1 ? "-1.mid" : ".rmi");
        bool ok = form == 2 ? writer.WriteToRMIFile(MIDI_TIME_PLAYED, CString(path.c_str()))
                            : writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(path.c_str()));
        written += ok ? 1 : 0;
      }
    }
    midi.ClearMidi();
  }
  std::printf("%d seed files written to %s\n", written, out.c_str());
  return written > 0 ? 0 : 1;
}
