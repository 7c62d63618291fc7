// Start-up of the window system and of the application's platform services.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Opens the display (toolkit options are taken out of argc/argv), installs
// the platform's standard handling on the application target (the Quit
// command becomes the quit Apple event), routes SIGINT and SIGTERM to the
// quit Apple event, puts the toolkit's alert and choose-folder dialogs in
// place of the headless ones, and posts one open-documents Apple event for
// the file paths left in argv, if any, to arrive once the loop runs. False
// when no display can be opened: the event model still works, windows do
// not, and alerts stay headless.
bool initializeApplication(int* argc, char*** argv);

// Opens the display alone (tests); false when there is none.
bool openDisplay();
bool hasDisplay();

// The Quit command and SIGINT/SIGTERM handling of initializeApplication.
void installApplicationHandling();

}  // namespace plat
