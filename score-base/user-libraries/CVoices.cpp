/*
 * Keeps up to 256 instrument templates in a fixed array and moves them between three forms: the
 * array, the binary record of the score stream and the text of the user file. Construction tries
 * the user's text and then the built-in one, both through LoadFromStream, which reads rows with
 * ParseRow. Slots below m_count are live: look-ups, saving and swapping stop there, while the
 * setters accept every slot of the array. Texts are written into templates through CopyField,
 * which keeps them zero-terminated and cut between characters. Save and Load must agree on the
 * order and width of the fields, and so must ToText and ParseRow.
 */
#include "score-base/user-libraries/CVoices.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/CEncodingConversion.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"
#include "services/PathUtils.h"
#include "score-base/user-libraries/Resources.h"

namespace {

// The text widths of the file form are one less than the fields in memory, which need a last byte
// for the zero.
const int kNameBytes = 25;
const int kAbbrBytes = 11;
const unsigned short kPercussionBit = 0x8000;
// Streams of this version and older carry 4 more bytes after the program.
const unsigned short kLastVersionWithPadding = 275;
const size_t kLongestLine = 1023;
const char kFileName[] = "instemp.def";

// Copies text into a field of size bytes, at most size - 1 of them, cut at
// a UTF-8 character boundary; the rest of the field is zeroed.
void CopyField(char* field, size_t size, const std::string& text) {
  // With a 26-byte field n starts at 25. If a two-byte character occupies bytes 24 and 25,
  // text[25] is a continuation byte, n steps back to 24 and the character is dropped whole.
  size_t n = std::min(text.size(), size - 1);
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // n would split a character
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), n);
}

// strnlen bounds the scan, so a field without a zero yields its size bytes and no read goes past
// it.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A failed conversion gives back the text unchanged, so callers get no error to handle.
std::string ConvertText(const std::string& text, plat::TextEncoding from, plat::TextEncoding to) {
  std::string out;
  return plat::ConvertText(text.data(), text.size(), from, to, out) ? out : text;
}

// The quoted field of the text form: Mac OS Roman, cut to width characters,
// "\0", dots up to width, in double quotes.
std::string Quoted(const char* field, size_t size, size_t width) {
  std::string text = ConvertText(FieldText(field, size), plat::TextEncoding::UTF8, plat::TextEncoding::MacRoman);
  // The width counts bytes after the conversion to Mac OS Roman, where one byte is one character.
  // "Flute" in width 11 becomes "Flute\0......": the backslash and the digit 0 are two literal
  // characters, followed by 6 dots.
  if (text.size() > width) text.resize(width);
  return "\"" + text + "\\0" + std::string(width - text.size(), '.') + "\"";
}

void AddNumber(CQVFSaver& saver, uint32_t value, int width) {
  saver.AddNumber(reinterpret_cast<const char*>(&value), width);
}

uint32_t GetNumber(CQVFLoader& loader, int width) {
  // Starting from zero keeps the upper bytes clear when fewer than 4 are read; callers cast the
  // result to short to get the sign back.
  uint32_t value = 0;
  loader.GetNumber(reinterpret_cast<char*>(&value), width);
  return value;
}

// Reads a fixed-width text of the stream into a field, as UTF-8 cut to fit.
void LoadField(CQVFLoader& loader, char* field, size_t size) {
  // The buffer is larger than both fields (26 and 12 bytes) and zeroed, so the text in it has an
  // end.
  char raw[32] = {};
  loader.GetString(raw, static_cast<int>(size), CEncodingConversion::UTF8);
  std::string text = FieldText(raw, size);
  // An old stream's Latin-1 text too long to convert in place.
  if (!plat::IsValidUtf8(text.data(), text.size()))
    text = ConvertText(text, plat::TextEncoding::WindowsLatin1, plat::TextEncoding::UTF8);
  CopyField(field, size, text);
}

// The fields of one row of the text form, by the reading rules of the file:
// the name and abbreviation end at the last backslash of the characters
// after their opening quote.
struct Row {
  int index;
  std::string name, abbr;
  int instrument, transposition, colour;
};

// The row is filled while parsing goes on, so its members mean something only when the result is
// true.
bool ParseRow(const std::string& line, Row& row) {
  size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  row.index = std::atoi(line.substr(0, comma).c_str());

  size_t quote = line.find('"', comma);
  if (quote == std::string::npos) return false;
  // The window is the 25 bytes a name can have plus the backslash and the 0. Searching backwards
  // keeps a backslash that belongs to the name itself; the abbreviation uses 11 + 2 = 13 in the
  // same way.
  std::string window = line.substr(quote + 1, 27);
  size_t slash = window.rfind('\\');
  if (slash == std::string::npos) return false;
  row.name = window.substr(0, slash);
  // The search for the next comma goes on behind the backslash, so a comma inside the name does
  // not end the field.
  size_t at = quote + 1 + slash + 1;
  comma = line.find(',', at);
  if (comma == std::string::npos) return false;
  quote = line.find('"', comma);
  if (quote == std::string::npos) return false;
  window = line.substr(quote + 1, 13);
  slash = window.rfind('\\');
  if (slash == std::string::npos) return false;
  row.abbr = window.substr(0, slash);
  at = quote + 1 + slash + 1;
  comma = line.find(',', at);
  if (comma == std::string::npos) return false;

  int fields[4];
  at = comma + 1;
  // Numbers absent at the end of the line read as 0: at then equals line.size(), substr returns an
  // empty string and atoi gives 0.
  for (int& field : fields) {
    comma = line.find(',', at);
    field = std::atoi(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at).c_str());
    at = comma == std::string::npos ? line.size() : comma + 1;
  }
  row.instrument = fields[0];
  row.transposition = fields[1];
  // fields[2] is passed over; ToText writes a constant 0 there.
  row.colour = fields[3];
  return true;
}

}  // namespace

CVoices::CVoices() : m_count(0), m_instrSet(INSTR_GM), m_drumSet(DRUM_GM) {
  std::memset(m_voices, 0, sizeof m_voices);
  // Rows left by a LoadDefault that failed half-way are overwritten from index 0 by LoadTemplate,
  // which also sets the count and both name sets.
  if (!LoadDefault()) LoadTemplate();
}

CString CVoices::GetDefaultFilePath() { return GetDefaultUserDir(kFileName); }

int CVoices::AddVoice() {
  if (m_count >= kMaxVoices) return -1;
  const int i = m_count++;
  // RemoveAllVoices resets just the count, so the slot may still hold an old template. Clearing it
  // also sets the colour to 0, which SetDefault would keep.
  std::memset(&m_voices[i], 0, sizeof m_voices[i]);
  return SetDefault(i);
}

int CVoices::SetDefault(int i) {
  // The limit is the capacity and not m_count; an index outside it is returned with nothing
  // changed.
  if (i < 0 || i >= kMaxVoices) return i;
  VOICE_TEMPLATE& v = m_voices[i];
  v.id = static_cast<unsigned short>(i);
  CString name;
  name.LoadString(IDS_DEFAULT_VOICE_NAME);
  CopyField(v.abbr, sizeof v.abbr, name.GetString());
  CopyField(v.name, sizeof v.name, name.GetString());
  v.instrument = 0;
  v.transposition = 0;
  v.percussion = 0;
  return i;
}

void CVoices::SetName(int i, const CString& name) {
  if (i >= 0 && i < kMaxVoices) CopyField(m_voices[i].name, sizeof m_voices[i].name, name.GetString());
}

void CVoices::SetAbbr(int i, const CString& abbr) {
  if (i >= 0 && i < kMaxVoices) CopyField(m_voices[i].abbr, sizeof m_voices[i].abbr, abbr.GetString());
}

int CVoices::Find(const CVoices& other, int i) const {
  if (!other.IsIndex(i)) return -1;
  const VOICE_TEMPLATE& o = other.m_voices[i];
  for (int k = 0; k < m_count; ++k) {
    const VOICE_TEMPLATE& v = m_voices[k];
    // The members are compared one by one because the ids may differ, and percussion counts as a
    // truth value, so 1 and 2 are equal.
    if (strncmp(v.name, o.name, sizeof v.name) == 0 && strncmp(v.abbr, o.abbr, sizeof v.abbr) == 0 &&
        v.instrument == o.instrument && v.transposition == o.transposition && v.colour == o.colour &&
        (v.percussion != 0) == (o.percussion != 0))
      return k;
  }
  return -1;
}

int CVoices::AddVoiceExt(const CVoices& other, int i) {
  // Looking first means that a full table still returns the index of an equal template; -1 is left
  // for a bad index or a new template without room.
  const int found = Find(other, i);
  if (found >= 0) return found;
  if (!other.IsIndex(i) || m_count >= kMaxVoices) return -1;
  const VOICE_TEMPLATE copy = other.m_voices[i];  // other may be this table
  const int k = m_count++;
  m_voices[k] = copy;
  m_voices[k].id = static_cast<unsigned short>(k);
  return k;
}

void CVoices::AddNonExistVoices(CVoices* other, int* map) {
  const int count = other->m_count;
  // map needs room for other's count of entries. Two equal templates in other get the same index,
  // since the second finds the copy of the first; an entry is -1 when the table is full.
  for (int k = 0; k < count; ++k) map[k] = AddVoiceExt(*other, k);
}

void CVoices::SwapVoices(int a, int b) {
  if (!IsIndex(a) || !IsIndex(b)) return;
  std::swap(m_voices[a], m_voices[b]);
  // The first swap moved the ids along, so this one puts them back: after swapping slots 2 and 5,
  // slot 2 has the other content but its former id.
  std::swap(m_voices[a].id, m_voices[b].id);
}

int CVoices::FindByName(const CString& name) const {
  for (int k = 0; k < m_count; ++k)
    if (FieldText(m_voices[k].name, sizeof m_voices[k].name) == name.GetString()) return k;
  return -1;
}

int CVoices::FindWithInstrIdx(int instrument) const {
  for (int k = 0; k < m_count; ++k)
    if (m_voices[k].instrument == instrument) return k;
  return -1;
}

int CVoices::FindByNameAndInstrIndex(const CString& name, int instrument) const {
  for (int k = 0; k < m_count; ++k)
    if (m_voices[k].instrument == instrument &&
        FieldText(m_voices[k].name, sizeof m_voices[k].name) == name.GetString())
      return k;
  return -1;
}

CString CVoices::GetDrumName(int i) const {
  if (!IsIndex(i)) return CString();
  return CMidiInstruments::GetDrumName(m_voices[i].instrument, static_cast<DRUM_IDENT>(m_drumSet));
}

CString CVoices::GetInstrumentName(int i) const {
  if (!IsIndex(i)) return CString();
  return CMidiInstruments::GetInstrName(m_voices[i].instrument, static_cast<INSTR_IDENT>(m_instrSet));
}

void CVoices::Save(CQVFSaver& saver) const {
  AddNumber(saver, static_cast<uint16_t>(m_count), 2);
  AddNumber(saver, m_instrSet, 2);
  for (int k = 0; k < m_count; ++k) {
    const VOICE_TEMPLATE& v = m_voices[k];
    // The top bit of the word carries the percussion flag, which leaves 15 bits for the id: id 5
    // with percussion is stored as 0x8005.
    AddNumber(saver, (v.id & 0x7FFF) | (v.percussion ? kPercussionBit : 0), 2);
    saver.AddString(v.name, sizeof v.name, CEncodingConversion::UTF8);
    saver.AddString(v.abbr, sizeof v.abbr, CEncodingConversion::UTF8);
    AddNumber(saver, static_cast<uint16_t>(v.instrument), 2);
    // The cast keeps the bit pattern of a negative value: -12 is stored as 0xFFF4, and the cast to
    // short in Load turns it back into -12.
    AddNumber(saver, static_cast<uint16_t>(v.transposition), 2);
    AddNumber(saver, v.colour, 4);
  }
}

void CVoices::Load(CQVFLoader& loader) {
  const unsigned int stored = GetNumber(loader, 2);
  m_instrSet = static_cast<unsigned short>(GetNumber(loader, 2));
  m_count = 0;
  // The loop runs to the stored count even above 256, so that the loader ends up behind the table
  // for whatever follows. Running out of data ends it early, which bounds a wrong count.
  for (unsigned int k = 0; k < stored && !loader.HasReadPastEnd(); ++k) {
    VOICE_TEMPLATE v;
    std::memset(&v, 0, sizeof v);
    const unsigned int word = GetNumber(loader, 2);
    v.id = static_cast<unsigned short>(word & 0x7FFF);
    v.percussion = (word & kPercussionBit) ? 1 : 0;
    LoadField(loader, v.name, sizeof v.name);
    LoadField(loader, v.abbr, sizeof v.abbr);
    v.instrument = static_cast<short>(GetNumber(loader, 2));
    // The 4 extra bytes lie between program and transposition, so they must be consumed at this
    // point or the later fields would be read shifted.
    if (loader.GetVersion() <= kLastVersionWithPadding) GetNumber(loader, 4);
    v.transposition = static_cast<short>(GetNumber(loader, 2));
    v.colour = GetNumber(loader, 4);
    if (loader.HasReadPastEnd()) break;  // a record cut short is not kept
    if (k < kMaxVoices) m_voices[m_count++] = v;  // the surplus is read past
  }
}

std::string CVoices::ToText() const {
  char line[256];
  std::snprintf(line, sizeof line, "%d, %d, %d,\n", m_count, m_instrSet, m_drumSet);
  std::string text = line;
  for (int k = 0; k < m_count; ++k) {
    const VOICE_TEMPLATE& v = m_voices[k];
    // ParseRow reads back the fields up to the colour; the two quoted texts and the last 0 are
    // constants. The colour is printed as a signed number and cast back to unsigned on loading.
    std::snprintf(line, sizeof line, "        %3d, %s, %s, %3d, %3d, 0, %3d, \"\\000\", \"\\000\", 0,\n", k,
                  Quoted(v.name, sizeof v.name, kNameBytes).c_str(), Quoted(v.abbr, sizeof v.abbr, kAbbrBytes).c_str(),
                  v.instrument, v.transposition, static_cast<int>(v.colour));
    text += line;
  }
  return text;
}

bool CVoices::SaveToFile(const CString& path) const {
  const std::string text = ToText();
  CMirrorFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  try {
    file.Write(text.data(), static_cast<UINT>(text.size()));
    // Close stands inside the try block because it can fail as well; either failure abandons the
    // mirror file and returns false.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}

bool CVoices::LoadFromStream(std::istream& in) {
  std::ostringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  // CRLF and CR line ends read as LF.
  std::string unified;
  unified.reserve(text.size());
  // A CR becomes LF and swallows an LF directly behind it, so "a\r\nb" gives two lines and not
  // three.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      unified += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      unified += text[i];
    }
  }
  std::istringstream lines(unified);
  std::string line;
  auto nextLine = [&lines, &line]() {
    if (!std::getline(lines, line)) return false;
    if (line.size() > kLongestLine) line.resize(kLongestLine);
    return true;
  };

  if (!nextLine()) return false;
  const size_t first = line.find(',');
  const size_t second = first == std::string::npos ? std::string::npos : line.find(',', first + 1);
  const int count = std::atoi(line.substr(0, first).c_str());
  // Without a second comma the length is computed from npos and stays huge, so substr takes the
  // rest of the line.
  const int instrSet =
      first == std::string::npos ? 0 : std::atoi(line.substr(first + 1, second - first - 1).c_str());
  std::string rest = second == std::string::npos ? std::string() : line.substr(second + 1);
  // The header ends with a comma, as ToText writes it, and that last character is dropped: "69, 0,
  // 7," leaves " 7", which reads as 7.
  if (!rest.empty()) rest.pop_back();
  const int drumSet = std::atoi(rest.c_str());
  if (count <= 0) return false;

  for (int i = 0; i < count; ++i) {
    // Rows within the present count reuse their slots, so a full table fails just when a further
    // slot is needed.
    if (i >= m_count && m_count >= kMaxVoices) return false;
    Row row;
    if (!nextLine() || !ParseRow(line, row) || row.index != i) return false;
    if (i >= m_count) AddVoice();
    VOICE_TEMPLATE& v = m_voices[i];
    CopyField(v.name, sizeof v.name, ConvertText(row.name, plat::TextEncoding::MacRoman, plat::TextEncoding::UTF8));
    CopyField(v.abbr, sizeof v.abbr, ConvertText(row.abbr, plat::TextEncoding::MacRoman, plat::TextEncoding::UTF8));
    v.instrument = static_cast<short>(row.instrument);
    v.transposition = static_cast<short>(row.transposition);
    v.colour = static_cast<unsigned int>(row.colour);
  }
  // The count is trimmed and the name sets are taken over after the last row, so a failure above
  // leaves both sets as they were.
  if (count < m_count) m_count = static_cast<short>(count);
  m_instrSet = static_cast<unsigned short>(instrSet);
  m_drumSet = static_cast<unsigned short>(drumSet);
  return true;
}

bool CVoices::LoadFromFile(const CString& path) {
  // Binary mode hands the line ends over untouched; LoadFromStream unifies them.
  std::ifstream in(path.GetString(), std::ios::binary);
  if (!in) return false;
  return LoadFromStream(in);
}

bool CVoices::LoadDefault() { return LoadFromFile(GetDefaultFilePath()); }

bool CVoices::LoadTemplate() {
  std::istringstream in(Resources::getInstempDat());
  return LoadFromStream(in);
}
