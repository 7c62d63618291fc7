/*
 * Holds one program-wide guesser pointer; installing another replaces it without deleting the
 * former.
 */
#include "score-model/structure/ITabDurationGuesser.h"

namespace {

ITabDurationGuesser* g_guesser = nullptr;

}  // namespace

ITabDurationGuesser* ITabDurationGuesser::Installed() { return g_guesser; }

void ITabDurationGuesser::Install(ITabDurationGuesser* guesser) { g_guesser = guesser; }
