#include "app/RecognitionStages.h"

#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/ILeftoverRecognizers.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"

void InstallRecognitionStages() {
  static const StemRecognizers stemRecognizers;
  static const KeySignRecognizers keySignRecognizers;
  static const LeftoverRecognizers leftoverRecognizers;
  InstallPageNotation(&stemRecognizers, &keySignRecognizers);
  InstallLeftoverRecognizers(&leftoverRecognizers);
  // The page's leftover scan, which the dynamics stage runs too.
  InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
}
