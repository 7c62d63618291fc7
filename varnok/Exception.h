// The library's exception family. Every class is thrown by value through
// boost::throw_exception, so it can be captured and rethrown on another thread,
// and carries up to three optional named texts attached as boost error_info:
// TagMessage (a free text, e.g. the path of a file that could not be read),
// TagFileName (the file being parsed) and TagParsedPart (the text read before
// parsing stopped). None of the classes has a message of its own.
#pragma once

#include <exception>
#include <string>

#include <boost/exception/error_info.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

namespace varnok {

using TagMessage = boost::error_info<struct TagMessage_, std::string>;
using TagFileName = boost::error_info<struct TagFileName_, std::string>;
using TagParsedPart = boost::error_info<struct TagParsedPart_, std::string>;

struct Exception : virtual std::exception, virtual boost::exception {};
struct IOException : virtual Exception {};
struct FileException : virtual Exception {};
// A file that cannot be opened or read whole, or malformed network weights.
struct FileReadException : virtual IOException, virtual FileException {};
// A narrow or wide text that the current locale cannot convert.
struct StringConversionException : virtual Exception {};
// A data file whose contents break its format.
struct WrongFileFormatException : virtual Exception {};

// Throw the exceptions through boost::throw_exception; the message, when
// given, is attached as TagMessage.
[[noreturn]] void throwFileReadException();
[[noreturn]] void throwFileReadException(const std::string& message);
[[noreturn]] void throwStringConversionException();

}  // namespace varnok
