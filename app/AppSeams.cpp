#include "app/AppSeams.h"

#include "app/CPaletteToolBoxes.h"
#include "app/CPlaybackSeam.h"

CAppSeams& AppSeams() {
  static IRecognitionSeam recognition;
  static INewScoreSeam newScore;
  static IScoreStructureSeam scoreStructure;
  static IMidiToScoreSeam midiToScore;
  static IAutoSaveSeam autoSave;
  static IImportSeam importers;
  static CPlaybackSeam playback;
  static IPlaybackSeam midiWindows;
  static CPaletteToolBoxes toolBoxes;
  static ISplashSeam splash;
  static CAppSeams seams{&recognition, &newScore, &scoreStructure, &midiToScore, &autoSave,
                         &importers,   &playback, &midiWindows,    &toolBoxes,   &splash};
  return seams;
}
