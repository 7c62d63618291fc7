/*
 * Holds one program-wide conversion pointer, null until Install sets it; each Install replaces it.
 */
#include "score-model/structure/IScoreMidiConversion.h"

namespace {
IScoreMidiConversion* g_pConversion = nullptr;
}

IScoreMidiConversion* IScoreMidiConversion::Get() { return g_pConversion; }

void IScoreMidiConversion::Install(IScoreMidiConversion* conversion) { g_pConversion = conversion; }
