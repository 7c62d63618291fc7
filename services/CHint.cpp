/*
 * Defines the hint base's virtual destructor out of line, with nothing to release.
 */
#include "services/CHint.h"

CHint::~CHint() {}
