/*
 * Holds the spacer in one file-local pointer, null until Install sets it.
 */
#include "score-model/structure/IBarSpacer.h"

namespace {

IBarSpacer* g_spacer = nullptr;

}  // namespace

IBarSpacer* IBarSpacer::Installed() { return g_spacer; }

void IBarSpacer::Install(IBarSpacer* spacer) { g_spacer = spacer; }
