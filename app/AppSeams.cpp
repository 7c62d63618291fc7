#include "app/AppSeams.h"

#include "app/CPaletteToolBoxes.h"
#include "app/CAutoSave.h"
#include "app/CPlaybackSeam.h"
#include "app/COrkenna4Doc.h"

namespace {

// Autosave recovery, as the shell's start-up, main frame and new documents
// call it.
class CAutoSaveSeam : public IAutoSaveSeam {
 public:
  bool IsAnythingToRetrieve() override { return CAutoSave::IsAnythingToRetrieve(); }
  void RetrieveCurrent() override { CAutoSave::RetrieveCurrent(); }
  void RetrieveNext() override { CAutoSave::Retrieve(); }
};

// A new score document made by recognising page images.
class CRecognitionSeam : public IRecognitionSeam {
 public:
  bool RecognizeInto(COrkenna4Doc* document) override { return document != nullptr && document->Recognize(); }
};

}  // namespace

CAppSeams& AppSeams() {
  static CRecognitionSeam recognition;
  static CAutoSaveSeam autoSave;
  static IImportSeam importers;
  static CPlaybackSeam playback;
  static IPlaybackSeam midiWindows;
  static CPaletteToolBoxes toolBoxes;
  static CAppSeams seams{&recognition, &autoSave, &importers, &playback, &midiWindows, &toolBoxes};
  return seams;
}
