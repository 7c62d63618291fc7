// An independent reader of big-endian RIFF files for the tests: walks the
// chunks from the bytes alone, checks that every size adds up (children and
// pad bytes fill their parent exactly, the root size is the file length
// minus 8) and that fixed-part chunks of known ids hold their fixed part and
// well-formed tags, and collects each chunk with its path for the checks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RifxTag {
  int id = 0;
  std::vector<unsigned char> value;
};

struct RifxChunk {
  std::string id;    // four characters
  std::string type;  // for "LIST" and "RIFX": the list type
  std::string path;  // list types from the root, joined by '/'
  uint32_t size = 0;
  std::vector<unsigned char> data;  // the data after the header (and after the type of a list)
  std::vector<unsigned char> fixed;  // fixed part of a tagged chunk
  std::vector<RifxTag> tags;
  int depth = 0;

  bool HasTag(int tagId) const {
    for (const RifxTag& t : tags)
      if (t.id == tagId) return true;
    return false;
  }
  const RifxTag* Tag(int tagId) const {
    for (const RifxTag& t : tags)
      if (t.id == tagId) return &t;
    return nullptr;
  }
  int S16(size_t at) const { return static_cast<int16_t>((fixed.at(at) << 8) | fixed.at(at + 1)); }
  int U8(size_t at) const { return fixed.at(at); }
  int S8(size_t at) const { return static_cast<int8_t>(fixed.at(at)); }
};

inline int TagS16(const RifxTag* t, size_t at) {
  return t == nullptr ? -99999 : static_cast<int16_t>((t->value.at(at) << 8) | t->value.at(at + 1));
}

struct RifxWalk {
  bool ok = true;
  std::string error;
  std::vector<RifxChunk> chunks;  // depth-first, lists included

  std::vector<const RifxChunk*> All(const std::string& id) const {
    std::vector<const RifxChunk*> out;
    for (const RifxChunk& c : chunks)
      if (c.id == id) out.push_back(&c);
    return out;
  }
  std::vector<const RifxChunk*> Lists(const std::string& type) const {
    std::vector<const RifxChunk*> out;
    for (const RifxChunk& c : chunks)
      if ((c.id == "LIST" || c.id == "RIFX") && c.type == type) out.push_back(&c);
    return out;
  }
};

// The fixed length of a chunk id as the files of this format lay it out,
// by the string reference width (2 or 4); -1 for chunks without tags.
int RifxFixedLength(const std::string& id, int refWidth);

RifxWalk WalkRifx(const std::vector<unsigned char>& bytes, int refWidth);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
