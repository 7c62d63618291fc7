// The notation stages of the application's recognition run.
#pragma once

// Makes every recognised page from now on run the notation stages, with the
// stem recognisers, the key-signature searches, the time-signature search
// and the leftover recognisers installed (they hold no state and answer from
// every worker), and the page's leftover scan for the leftover and dynamics
// stages.
void InstallRecognitionStages();
