/*
 * Keeps the installed maker in one process-wide pointer: null at first, replaced by each Install.
 */
#include "midi/model/IMidiParamControls.h"

namespace {
IMidiParamControls* g_pControls = nullptr;
}  // namespace

IMidiParamControls* IMidiParamControls::Get() { return g_pControls; }

void IMidiParamControls::Install(IMidiParamControls* controls) { g_pControls = controls; }
