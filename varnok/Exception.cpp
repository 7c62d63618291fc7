// GCC 12 reports the clone of an exception with virtual bases as an access
// outside its allocation (-Warray-bounds) when optimising; the boost wrapper's
// clone is instantiated here only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

#include "varnok/Exception.h"

namespace varnok {

void throwFileReadException() { boost::throw_exception(FileReadException()); }

void throwFileReadException(const std::string& message) {
  boost::throw_exception(FileReadException() << TagMessage(message));
}

void throwStringConversionException() { boost::throw_exception(StringConversionException()); }

}  // namespace varnok
