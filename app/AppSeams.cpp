#include "app/AppSeams.h"

CAppSeams& AppSeams() {
  static IRecognitionSeam recognition;
  static INewScoreSeam newScore;
  static IScoreStructureSeam scoreStructure;
  static IMidiToScoreSeam midiToScore;
  static IAutoSaveSeam autoSave;
  static IImportSeam importers;
  static IPlaybackSeam playback;
  static IToolBoxSeam toolBoxes;
  static ISplashSeam splash;
  static CAppSeams seams{&recognition, &newScore, &scoreStructure, &midiToScore, &autoSave,
                         &importers,   &playback, &playback,       &toolBoxes,   &splash};
  return seams;
}
