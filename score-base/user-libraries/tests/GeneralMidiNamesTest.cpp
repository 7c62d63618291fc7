// The General MIDI names of the string table checked against an independent
// source: the preset and sample names of Debian's General MIDI SoundFont,
// read with a small SoundFont lister of our own. Where both name the same
// sound, the names share a word (or a word's beginning).
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "score-base/user-libraries/CMidiInstruments.h"

namespace {

// Both tests depend on this installed file. Without it, ReadSoundFont finds no programs and
// returns false, so they fail at their first assertion instead of being skipped.
const char kSoundFont[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The preset names (bank 0, by program) and, for the drum kit (bank 128,
// preset 0), a sample name for each key.
struct SoundFontNames {
  std::map<int, std::string> programs;
  // Filled with emplace, so when several zones cover a key, the first sample found keeps its
  // place.
  std::map<int, std::string> drumKeys;
};

// The copy through memcpy allows odd offsets. Bytes are taken in the host's order, which has to be
// little-endian as in the SoundFont. The caller keeps at + 4 within the data.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
// A name may fill all 20 bytes with no terminator, so the length search is bounded.
std::string Name20(const std::string& b, size_t at) { return std::string(b.data() + at, strnlen(b.data() + at, 20)); }

// The chunks of the SoundFont's preset data ("pdta" list), read without
// loading the samples.
std::map<std::string, std::string> PresetData(const char* path) {
  std::map<std::string, std::string> pdta;
  std::ifstream in(path, std::ios::binary);
  char header[12];
  // An empty map is enough to report failure: ReadSoundFont then counts no presets and returns
  // false.
  if (!in.read(header, 12) || std::memcmp(header, "RIFF", 4) != 0) return pdta;
  char chunk[12];
  while (in.read(chunk, 8)) {
    uint32_t size;
    std::memcpy(&size, chunk + 4, 4);
    // Worked out while the stream stands right behind the 8-byte chunk header. Chunks are padded
    // to an even length, so a size of 5 moves on by 6.
    const std::streamoff next = static_cast<std::streamoff>(in.tellg()) + size + (size & 1);
    // The first four data bytes of a LIST are its type, which is why the list body read next is
    // size - 4 long.
    if (std::memcmp(chunk, "LIST", 4) == 0 && in.read(chunk + 8, 4) && std::memcmp(chunk + 8, "pdta", 4) == 0) {
      std::string list(size - 4, '\0');
      in.read(&list[0], static_cast<std::streamsize>(list.size()));
      for (size_t sub = 0; sub + 8 <= list.size();) {
        const uint32_t subSize = U32(list, sub + 4);
        pdta[list.substr(sub, 4)] = list.substr(sub + 8, subSize);
        sub += 8 + subSize + (subSize & 1);
      }
    }
    // Seeks from the position computed above, however much of the chunk was read, so big sample
    // lists are passed over without loading.
    in.seekg(next);
  }
  return pdta;
}

bool ReadSoundFont(const char* path, SoundFontNames& names) {
  std::map<std::string, std::string> pdta = PresetData(path);
  // References into a std::map stay valid while further keys are inserted. A chunk that was not
  // found becomes an empty string here.
  const std::string &phdr = pdta["phdr"], &pbag = pdta["pbag"], &pgen = pdta["pgen"], &inst = pdta["inst"],
                    &ibag = pdta["ibag"], &igen = pdta["igen"], &shdr = pdta["shdr"];
  const size_t presets = phdr.size() / 38;
  // The last 38-byte record only closes the list: each preset's zones end where the next record's
  // begin, so it is read as a bound and not as a preset.
  for (size_t p = 0; p + 1 < presets; ++p) {
    const size_t at = p * 38;
    const int program = U16(phdr, at + 20), bank = U16(phdr, at + 22);
    if (bank == 0) names.programs[program] = Name20(phdr, at);
    if (bank != 128 || program != 0) continue;
    // Offset 24 holds the index of the preset's first zone; the same field one record on gives the
    // end.
    for (int b = U16(phdr, at + 24); b < U16(phdr, at + 38 + 24); ++b) {
      int instrument = -1, low = 0, high = 127;
      for (int g = U16(pbag, b * 4); g < U16(pbag, b * 4 + 4); ++g) {
        const int op = U16(pgen, g * 4), amount = U16(pgen, g * 4 + 2);
        // The range is packed into one value, lowest key in the low byte: 0x2423 gives low 35 and
        // high 36.
        if (op == 43) low = amount & 0xFF, high = amount >> 8;
        if (op == 41) instrument = amount;
      }
      // A zone that names no instrument has no samples to follow.
      if (instrument < 0) continue;
      // Instrument records are 22 bytes with the zone index at offset 20, so offset 42 is the next
      // record's index and the end of this one.
      for (int z = U16(inst, instrument * 22 + 20); z < U16(inst, instrument * 22 + 42); ++z) {
        int sample = -1, zoneLow = 0, zoneHigh = 127;
        for (int g = U16(ibag, z * 4); g < U16(ibag, z * 4 + 4); ++g) {
          const int op = U16(igen, g * 4), amount = U16(igen, g * 4 + 2);
          if (op == 43) zoneLow = amount & 0xFF, zoneHigh = amount >> 8;
          if (op == 53) sample = amount;
        }
        if (sample < 0) continue;
        // A key sounds only where the preset's range and the instrument's range overlap. With 0 to
        // 127 and 38 to 40 the keys are 38, 39 and 40; ranges that do not meet give no pass.
        for (int key = std::max(low, zoneLow); key <= std::min(high, zoneHigh); ++key)
          names.drumKeys.emplace(key, Name20(shdr, sample * 46));
      }
    }
  }
  return !names.programs.empty();
}

// Lower-case words of three letters or more; a word joined in capitals
// ("DrawbarOrgan") splits, and the SoundFont's abbreviations read as words.
std::vector<std::string> Words(const std::string& text) {
  // Looked up with whole words already in lower case, and applied to the names of both sides.
  static const std::map<std::string, std::string> kAbbreviations = {
      {"kick", "bass"}, {"snr", "snare"}, {"crsh", "crash"}, {"flr", "floor"},
      {"studio", "tom"}, {"rim", "stick"}, {"quica", "cuica"},
  };
  std::vector<std::string> words;
  std::string word;
  // Runs one step past the end, where a blank stands in, so that the last word is stored too.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    const bool split = !std::isalpha(static_cast<unsigned char>(c)) ||
                       (std::isupper(static_cast<unsigned char>(c)) && !word.empty() &&
                        std::islower(static_cast<unsigned char>(word.back())));
    if (split && !word.empty()) {
      // Lowered only once the word is complete, because the split test needs the original case of
      // its last letter.
      for (char& w : word) w = static_cast<char>(std::tolower(static_cast<unsigned char>(w)));
      const auto found = kAbbreviations.find(word);
      if (word.size() >= 3) words.push_back(found != kAbbreviations.end() ? found->second : word);
      word.clear();
    }
    // Outside the branch above, since the capital that ends one word is also the first letter of
    // the next: the O of "DrawbarOrgan".
    if (std::isalpha(static_cast<unsigned char>(c))) word += c;
  }
  return words;
}

// Drops digits, blanks and punctuation, so names that differ only in spacing or numbering compare
// equal.
std::string Letters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool SameSound(const std::string& ours, const std::string& theirs) {
  if (Letters(ours) == Letters(theirs)) return true;
  // One matching pair is enough. A pair matches when either word begins with the other or when
  // their first four letters agree.
  for (const std::string& a : Words(ours))
    for (const std::string& b : Words(theirs))
      if (a.rfind(b, 0) == 0 || b.rfind(a, 0) == 0 || a.compare(0, 4, b, 0, 4) == 0) return true;
  return false;
}

}  // namespace

TEST(GeneralMidiNamesTest, ProgramNamesAgreeWithTheSoundFont) {
  SoundFontNames font;
  ASSERT_TRUE(ReadSoundFont(kSoundFont, font)) << kSoundFont;
  // With all 128 programs present, the indexing below finds an entry each time and does not insert
  // an empty name.
  ASSERT_EQ(font.programs.size(), 128u);
  // Sounds the SoundFont names in other words altogether.
  const std::set<int> namedOtherwise = {4, 5, 23, 85, 88, 91, 103, 111};
  for (int program = 0; program < 128; ++program) {
    const std::string ours = CMidiInstruments::GetInstrName(program, INSTR_GM).GetString();
    if (namedOtherwise.count(program)) continue;
    EXPECT_TRUE(SameSound(ours, font.programs[program])) << program << ": " << ours << " / " << font.programs[program];
  }
}

TEST(GeneralMidiNamesTest, DrumNamesAgreeWithTheSoundFontsKit) {
  SoundFontNames font;
  ASSERT_TRUE(ReadSoundFont(kSoundFont, font)) << kSoundFont;
  const std::set<int> namedOtherwise = {62};  // Mute Hi Conga: "Closed Slap"
  for (int key = 35; key <= 81; ++key) {
    // Asserted before the lookup, because operator[] would quietly add an empty name for a missing
    // key.
    ASSERT_TRUE(font.drumKeys.count(key)) << key;
    const std::string ours = CMidiInstruments::GetDrumName(key, DRUM_GM).GetString();
    if (namedOtherwise.count(key)) continue;
    EXPECT_TRUE(SameSound(ours, font.drumKeys[key])) << key << ": " << ours << " / " << font.drumKeys[key];
  }
}
