// CVoices: the instrument template table that every score carries. Each of
// up to 256 templates (voices) names an instrument with its abbreviation,
// MIDI program (or drum key of a percussion template), transposition and
// display colour; staves refer to a template by its index. The table also
// says in which name sets programs and drum keys are shown.
//
// The table travels in the native score stream, is stored per user as the
// text file "instemp.def" in the user folder, and falls back to the default
// text compiled into the program. Names and abbreviations are UTF-8 texts of
// at most 25 and 11 bytes, always cut at a character boundary.
#pragma once

#include <istream>

#include "framework/foundation/CString.h"
#include "score-base/user-libraries/CMidiInstruments.h"

class CQVFLoader;
class CQVFSaver;

struct VOICE_TEMPLATE {
  unsigned short id;         // the index it was created at (15 bits stored)
  char name[26];             // zero-terminated UTF-8, at most 25 bytes
  char abbr[12];             // zero-terminated UTF-8, at most 11 bytes
  short instrument;          // program 0..127, or a drum key when percussion
  short transposition;       // sounding minus written pitch, in semitones
  unsigned int colour;       // 0x00BBGGRR
  unsigned char percussion;  // non-zero: a percussion template
};

class CVoices {
 public:
  enum { kMaxVoices = 256 };
  // The name of a new template (string table).
  static const unsigned int IDS_DEFAULT_VOICE_NAME = 24737;

  // The user's "instemp.def", or when that fails the default text.
  CVoices();

  void RemoveAllVoices() { m_count = 0; }
  int GetCount() const { return m_count; }
  // Appends a template filled by SetDefault (colour 0); -1 when full.
  int AddVoice();
  // id i, name and abbreviation the default name, program 0, no
  // transposition, not percussion; the colour is kept. Returns i.
  int SetDefault(int i);
  void SetName(int i, const CString& name);
  void SetAbbr(int i, const CString& abbr);

  // The first template equal to other's template i in name, abbreviation,
  // instrument, transposition, colour and percussion (not the id); -1.
  int Find(const CVoices& other, int i) const;
  // That template's index, or a copy appended (id = its index); -1 when full.
  int AddVoiceExt(const CVoices& other, int i);
  // map[k] = AddVoiceExt(*other, k) for each of other's templates.
  void AddNonExistVoices(CVoices* other, int* map);
  // Exchanges everything but the ids, which stay with their slots.
  void SwapVoices(int a, int b);
  int FindByName(const CString& name) const;
  int FindWithInstrIdx(int instrument) const;
  int FindByNameAndInstrIndex(const CString& name, int instrument) const;

  CString GetDrumName(int i) const;
  CString GetInstrumentName(int i) const;

  // The record in the native score stream. The drum set is not stored. A
  // stored count above 256 keeps the first 256 templates and skips the rest.
  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

  // The text form ("instemp.def"). LoadFromStream accepts LF, CR and CRLF
  // line ends; false for a count of 0, a row out of sequence or more than
  // 256 rows (the rows read before stay).
  bool LoadFromStream(std::istream& in);
  bool LoadFromFile(const CString& path);
  bool LoadDefault();
  bool LoadTemplate();
  bool SaveToFile(const CString& path) const;
  // The text SaveToFile writes.
  std::string ToText() const;

  // The user's template file.
  static CString GetDefaultFilePath();

  short m_count;
  unsigned short m_instrSet;
  unsigned short m_drumSet;
  VOICE_TEMPLATE m_voices[kMaxVoices];

 private:
  bool IsIndex(int i) const { return i >= 0 && i < m_count; }
};
