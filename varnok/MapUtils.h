// Helpers for maps.
#pragma once

#include <utility>

namespace varnok {

struct MapUtils {
  // Orders a map's (key, value) pairs by value, largest first.
  template <class Map>
  struct MappedValueGreaterComparator {
    using Entry = std::pair<typename Map::key_type, typename Map::mapped_type>;
    bool operator()(const Entry& a, const Entry& b) const { return a.second > b.second; }
  };
};

}  // namespace varnok
