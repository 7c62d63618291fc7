/*
 * Holds the factory in one file-local pointer; a later Install overwrites the earlier one.
 */
#include "score-model/structure/ILaidOutFactory.h"

namespace {

ILaidOutFactory* g_factory = nullptr;

}  // namespace

ILaidOutFactory* ILaidOutFactory::Installed() { return g_factory; }

void ILaidOutFactory::Install(ILaidOutFactory* factory) { g_factory = factory; }
