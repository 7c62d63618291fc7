// Resources: texts compiled into the program as fallbacks for user files.
#pragma once

#include <string>

class Resources {
 public:
  // The default instrument template table in the text form of
  // "instemp.def": 69 templates, instrument names from set 0 and drum names
  // from set 7. Used when the user's file is missing or unreadable.
  static std::string getInstempDat();
};
