#include "app/RecognitionStages.h"

#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/ILeftoverRecognizers.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/PageLibraryImages.h"
#include "recognition/recognizers/TimeSignRecognizer.h"
#include "recognition/recognizers/VarnokRecognizer.h"

void InstallRecognitionStages() {
  static const StemRecognizers stemRecognizers;
  static const KeySignRecognizers keySignRecognizers;
  static const LeftoverRecognizers leftoverRecognizers;
  static const LibraryPass libraryPass;
  static const TimeSignRecognizer timeSignRecognizer;
  static const PageLibraryImages pageLibraryImages;
  InstallPageNotation(&stemRecognizers, &keySignRecognizers);
  // The library's page images and the page's flood fill from the page pair.
  InstallPageLibraryImages(&pageLibraryImages);
  // The time-signature manager's own search: digit pairs, common and cut
  // time read by the library's networks at the stave starts.
  InstallTimeSignRecognizer(&timeSignRecognizer);
  InstallLeftoverRecognizers(&leftoverRecognizers);
  // The musical-symbol network on the ink no stage explained.
  InstallLibraryPass(&libraryPass);
  // The page's leftover scan, which the dynamics stage runs too.
  InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
}
