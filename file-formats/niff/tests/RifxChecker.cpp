/*
 * Parses a whole big-endian RIFF buffer by recursive descent and stops at the first structural
 * fault. WalkRifx checks the root's id and size, then gives the buffer to Walker, which appends to
 * the caller's RifxWalk as it goes, each list before its children. RifxFixedLength tells the
 * walker where a chunk's fixed fields end and its tags begin, so refWidth must match the file or
 * the tags are cut at the wrong byte. A failed walk keeps the chunks collected before the fault.
 */
#include "RifxChecker.h"

#include <fstream>
#include <iterator>

namespace {

// No range check here: the callers first make sure that at + 3 lies inside the buffer.
uint32_t BE32(const std::vector<unsigned char>& b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

struct Walker {
  const std::vector<unsigned char>& bytes;
  int refWidth;
  RifxWalk& out;

  // Only the first message is kept, since it names the innermost cause; clearing ok also ends the
  // loops of the enclosing Walk calls.
  void Fail(const std::string& why) {
    if (out.ok) out.error = why;
    out.ok = false;
  }

  // Walks the chunks in [from, to); each must fit.
  void Walk(size_t from, size_t to, const std::string& path, int depth) {
    size_t at = from;
    while (at < to && out.ok) {
      if (to - at < 8) return Fail("a chunk header runs past its parent at " + std::to_string(at));
      RifxChunk c;
      c.id.assign(reinterpret_cast<const char*>(&bytes[at]), 4);
      c.size = BE32(bytes, at + 4);
      c.path = path;
      c.depth = depth;
      const size_t dataStart = at + 8;
      // Comparing with the space left, not adding size to dataStart, keeps a huge size from
      // wrapping around.
      if (c.size > to - dataStart) return Fail("chunk " + c.id + " at " + std::to_string(at) + " runs past its parent");
      const size_t dataEnd = dataStart + c.size;
      // Sizes leave out the pad byte: a chunk at 0 with size 5 has data in 8 to 12, its pad at 13
      // and the next chunk at 14.
      size_t next = dataEnd + (c.size & 1);
      if (next > to) return Fail("the pad byte of " + c.id + " runs past its parent");
      if ((c.size & 1) && bytes[dataEnd] != 0) return Fail("the pad byte of " + c.id + " is not 0");
      if (c.id == "LIST" || c.id == "RIFX") {
        if (c.size < 4) return Fail("a list without its type");
        // The type takes 4 bytes and each padded child an even number, so children can't fill an
        // odd list exactly.
        if (c.size & 1) return Fail("a list of odd size");
        c.type.assign(reinterpret_cast<const char*>(&bytes[dataStart]), 4);
        const std::string childPath = path.empty() ? c.type : path + "/" + c.type;
        // Stored before the descent, so parents precede children; path names the enclosing lists
        // and not this one.
        out.chunks.push_back(c);
        Walk(dataStart + 4, dataEnd, childPath, depth + 1);
      } else {
        c.data.assign(bytes.begin() + static_cast<long>(dataStart), bytes.begin() + static_cast<long>(dataEnd));
        const int fixedLength = RifxFixedLength(c.id, refWidth);
        if (fixedLength >= 0) {
          if (c.size < static_cast<uint32_t>(fixedLength))
            return Fail("chunk " + c.id + " shorter than its fixed part");
          // A tag takes 2 bytes plus a padded value, always even, so tags can't change the parity:
          // "note" with one 3-byte tag is 6 + 2 + 4 = 12.
          if ((c.size & 1) != static_cast<uint32_t>(fixedLength & 1)) return Fail("chunk " + c.id + " changed parity");
          c.fixed.assign(c.data.begin(), c.data.begin() + fixedLength);
          size_t t = static_cast<size_t>(fixedLength);
          while (t < c.data.size()) {
            if (c.data.size() - t < 2) return Fail("a tag header runs past chunk " + c.id);
            RifxTag tag;
            tag.id = c.data[t];
            const size_t n = c.data[t + 1];
            const size_t padded = n + (n & 1);
            if (c.data.size() - t - 2 < padded) return Fail("a tag runs past chunk " + c.id);
            tag.value.assign(c.data.begin() + static_cast<long>(t + 2), c.data.begin() + static_cast<long>(t + 2 + n));
            if ((n & 1) && c.data[t + 2 + n] != 0) return Fail("a tag's pad byte is not 0 in " + c.id);
            c.tags.push_back(tag);
            t += 2 + padded;
          }
        }
        out.chunks.push_back(c);
      }
      at = next;
    }
    if (at != to && out.ok) Fail("the children of " + path + " do not fill it");
  }
};

}  // namespace

// Width 4 adds 2 bytes per reference, and "part" counts two: 10 becomes 14, while "fntd" goes from
// 9 to 11. Other widths count as 2.
int RifxFixedLength(const std::string& id, int refWidth) {
  const int extra = refWidth == 4 ? 2 : 0;
  static const std::map<std::string, int> kFixed = {
      {"nnfo", 14}, {"stfg", 5}, {"tmsl", 5}, {"acdl", 1}, {"arpg", 1}, {"artc", 2}, {"barl", 4}, {"beam", 2},
      {"clef", 3},  {"dynm", 1}, {"fing", 1}, {"hrpn", 1}, {"keys", 1}, {"note", 6}, {"ornm", 2}, {"pren", 1},
      {"pdlp", 1},  {"rept", 3}, {"rest", 6}, {"time", 2}, {"tmlo", 2}, {"augd", 0}, {"glis", 0}, {"slur", 0},
      {"stem", 0},  {"tie ", 0}, {"tupl", 0}, {"pghd", 0}, {"syhd", 0}, {"sthd", 0}};
  static const std::map<std::string, int> kWithRefs = {{"part", 10}, {"fntd", 9}, {"altg", 3}, {"chrd", 2}, {"gtgr", 4},
                                                       {"lyrc", 3},  {"octv", 5}, {"tmpo", 8}, {"text", 2}};
  auto f = kFixed.find(id);
  if (f != kFixed.end()) return f->second;
  auto r = kWithRefs.find(id);
  if (r != kWithRefs.end()) return r->second + (id == "part" ? 2 * extra : extra);
  return -1;
}

RifxWalk WalkRifx(const std::vector<unsigned char>& bytes, int refWidth) {
  RifxWalk out;
  // Twelve bytes cover the id, the size and the root's list type.
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFX") {
    out.ok = false;
    out.error = "no RIFX root";
    return out;
  }
  if (BE32(bytes, 4) != bytes.size() - 8) {
    out.ok = false;
    out.error = "the root size " + std::to_string(BE32(bytes, 4)) + " is not the file length " +
                std::to_string(bytes.size()) + " minus 8";
    return out;
  }
  Walker w{bytes, refWidth, out};
  w.Walk(0, bytes.size(), "", 0);
  return out;
}

// A file that can't be opened gives an empty vector, which WalkRifx reports as a missing root.
std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
