// CEMF_FIN: the export driver, the file names, the instrument table and the
// setup section.
#include "file-formats/niff/CEMF_FIN.h"

#include <cstdio>
#include <cstring>

#include "file-formats/niff/CFinBuffer.h"
#include "file-formats/niff/FinScore.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// The credits of the INFO texts.
const char kMakerCredit[] = "exported from an Orkenna score";
const char kEngineerCredit[] = "the Orkenna NIFF exporter";
const char kSoftware[] = "VELANTOR's ORKENNA";

// The largest offset a 16-bit string reference can name.
const long kShortReferenceLimit = 0x7FFF;

}  // namespace

CEMF_FIN::CEMF_FIN() = default;

CEMF_FIN::~CEMF_FIN() { FINDeleteUsedVoices(); }

bool CEMF_FIN::Fail(const std::string& why) {
  // The first reason is kept, so a later, more general failure on the way out cannot hide the
  // cause. The constant false lets a caller record the reason and leave in one statement.
  if (m_strReason.empty()) m_strReason = why;
  return false;
}

CString CEMF_FIN::GetErrorText(int result) const {
  std::string text;
  switch (result) {
    case 0:
      text = "The NIFF file was written.";
      break;
    case 1:
      text = "The NIFF file could not be built";
      break;
    default:
      text = "The NIFF file could not be written";
      break;
  }
  // Every failure text ends in one full stop, with or without a reason. Result 1 with the reason
  // "out of memory" reads "The NIFF file could not be built: out of memory."
  if (result != 0) text += m_strReason.empty() ? "." : ": " + m_strReason + ".";
  return CString(text.c_str());
}

void CEMF_FIN::ConstructNifFilePath(const char* path, int part, CString& out) {
  std::string p = path != nullptr ? path : "";
  // For "song.nif" and part 0 the insertion point is 8 - 4 = 4, which gives "song_part1.nif". A
  // path shorter than four characters gets the suffix at its front, since the unsigned subtraction
  // would otherwise wrap.
  const size_t at = p.size() >= 4 ? p.size() - 4 : 0;
  p.insert(at, "_part" + std::to_string(part + 1));
  out = CString(p.c_str());
}

void CEMF_FIN::ResetObject() {
  m_pPart = nullptr;
  m_pTree.reset();
  m_pStrings = nullptr;
  m_pTimeCalc = nullptr;
  for (auto* map :
       {&m_Beams, &m_Hairpins, &m_Ties, &m_Tuplets, &m_Slurs, &m_Trills, &m_Octaves, &m_Glissandi, &m_Arpeggios})
    map->clear();
  m_Pedals.clear();
  m_WaitingSlurs.clear();
  m_WaitingTrills.clear();
  m_WaitingTrillsDone.clear();
  m_WaitingAccels.clear();
  // NewID increments before it returns, so this start value wraps and the first ID of every file
  // is 0.
  m_nNextID = 0xFFFF;
  m_TimeCalcs.clear();
  m_LyricContinues.assign(8, false);
  m_LyricIDs.assign(8, -1);
  m_strReason.clear();
}

short CEMF_FIN::NewID() {
  ++m_nNextID;
  return static_cast<short>(m_nNextID);
}

int CEMF_FIN::EMFtoNIF(CScore* score, const char* path, bool version6b, bool instrumentParts, bool oneStaffPerPart,
                       bool separateSyllables) {
  m_bFFIN = false;
  if (score == nullptr) return 0;
  const int parts = score->GetNumOfParts();
  if (parts == 1)
    return NIFConversion(score->GetPart(0), path, 0, version6b, instrumentParts, oneStaffPerPart, separateSyllables);
  for (int i = 0; i < parts; ++i) {
    CString partPath;
    ConstructNifFilePath(path, i, partPath);
    const int result =
        NIFConversion(score->GetPart(i), partPath, i, version6b, instrumentParts, oneStaffPerPart, separateSyllables);
    // Stopping here keeps the failing part's reason for GetErrorText, because the next conversion
    // would clear it in ResetObject. Files already written for earlier parts stay on disk.
    if (result != 0) return result;
  }
  return 0;
}

int CEMF_FIN::NIFConversion(CPart* part, const char* path, int partIndex, bool version6b, bool instrumentParts,
                            bool oneStaffPerPart, bool separateSyllables) {
  // This has to come before the part is stored, since it sets m_pPart to null and clears the
  // previous export's reason.
  ResetObject();
  m_bVersion6b = version6b;
  m_bInstrumentParts = instrumentParts;
  // Empty staves of one-staff parts rely on the instrument table.
  m_bOneStaffPerPart = oneStaffPerPart && instrumentParts;
  m_bSeparateSyllables = separateSyllables;
  m_bFFIN = false;
  if (part == nullptr) return 1;
  m_pPart = part;
  m_pScore = part->GetScore();
  try {
    m_pTree = std::make_unique<finscore>(FourCC("NIFF"));
  } catch (...) {
    Fail("out of memory");
    return 1;
  }
  // The comma expression records the reason, drops the false that Fail returns and yields 1. The
  // tree reports a failed allocation through error(), so it is asked even when construction did
  // not throw.
  int result =
      m_pTree->error() != 0 ? (Fail("out of memory"), 1) : Conversion(path, version6b ? "6b" : "6a", partIndex);
  m_pTree.reset();
  // The string table was obtained from the tree, so its pointer is dropped together with it.
  m_pStrings = nullptr;
  return result;
}

int CEMF_FIN::EMFtoFIN(CScore* score, const char* path) {
  m_bVersion6b = m_bInstrumentParts = m_bOneStaffPerPart = m_bSeparateSyllables = false;
  m_bFFIN = true;
  ResetObject();
  m_pScore = score;
  if (score == nullptr) return 1;
  try {
    m_pTree = std::make_unique<finscore>(FourCC("FFIN"));
  } catch (...) {
    Fail("out of memory");
    return 1;
  }
  // Part -1 stands for the whole score: Conversion turns it into the wholeScore flag of the setup
  // section. With version6b off, the limit on short string references applies here too.
  int result = m_pTree->error() != 0 ? (Fail("out of memory"), 1) : Conversion(path, "1.0", -1);
  m_pTree.reset();
  m_pStrings = nullptr;
  return result;
}

// The order matters. The voice table must be filled before the setup section, which takes staff
// counts and IDs from it, and the setup section creates the string table that AddString needs
// afterwards.
int CEMF_FIN::Conversion(const char* path, const char* version, int part) {
  if (m_bInstrumentParts && !FINGetUsedVoices(part)) return 1;
  if (!FINSetupSectionCreate(version, part == -1)) return 1;
  if (!FINDataSectionCreate(part)) return 1;
  FINDeleteUsedVoices();
  if (m_pTree->error() != 0) {
    Fail("out of memory");
    return 1;
  }
  // A recorded reason fails the export even if every step returned true, so an incomplete tree is
  // not saved.
  if (!m_strReason.empty()) return 1;
  return WriteFile(path);
}

int CEMF_FIN::WriteFile(const char* path) {
  CFinBuffer buffer;
  try {
    // Serialising needs memory but no file, so a failure at this point counts as not built (1)
    // rather than not written (2).
    m_pTree->write(buffer);
  } catch (CException* e) {
    // Foundation exceptions are caught by pointer and must be released with Delete.
    e->Delete();
    Fail("out of memory");
    return 1;
  }
  // A file that did not exist before is removed again when the save fails;
  // an existing one is replaced only by a complete mirror.
  CFileStatus status;
  // This must be asked before Open, because modeCreate itself brings a missing file into being.
  const bool existed = CFile::GetStatus(path, status) != 0;
  CMirrorFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
    Fail(std::string("the file cannot be created: ") + path);
    return 2;
  }
  try {
    const std::vector<unsigned char>& bytes = buffer.Bytes();
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Close stays inside the try block because the mirror replaces an existing file only at this
    // point, and that step can fail as well.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    // Abort closes the file without throwing. It has to precede Remove, since a file still held
    // open exclusively cannot be deleted.
    file.Abort();
    if (!existed) {
      try {
        CFile::Remove(path);
      } catch (CException* removal) {
        // A failed removal is swallowed so that the caller still gets the write error as the
        // reason.
        removal->Delete();
      }
    }
    Fail(std::string("the file cannot be written whole: ") + path);
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Strings

long CEMF_FIN::AddString(const char* text) {
  if (m_pStrings == nullptr) {
    Fail("no string table");
    return -1;
  }
  const long offset = m_pStrings->add_string(text, m_bVersion6b);
  // Only the offset where a string starts is tested: 32767 is accepted and 32768 fails in the
  // short form, while version 6b skips the test. Callers recognise failure by a negative result.
  if (!m_bVersion6b && offset > kShortReferenceLimit) {
    Fail("its texts pass the 32,767 bytes that its string references can name");
    return -1;
  }
  return offset;
}

long CEMF_FIN::AddString(const CString& text) { return AddString(static_cast<const char*>(text)); }

// ---------------------------------------------------------------------------
// Instrument table

bool CEMF_FIN::FINGetUsedVoices(int part) {
  FINDeleteUsedVoices();
  // A negative index or a missing score falls back to the part being exported.
  CPart* p = part >= 0 && m_pScore != nullptr ? m_pScore->GetPart(part) : m_pPart;
  if (p == nullptr || p->GetSystemManager() == nullptr) return false;
  CSystemManager* grid = p->GetSystemManager();
  bool shared = false;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    const int voice = staff != nullptr ? staff->GetTemplateIndex() : -1;
    m_StaffVoices.push_back(voice);
    // m_Voices stays sorted by voice without duplicates, while m_StaffVoices keeps one entry per
    // staff in staff order. Staves with templates 2, 0, 2 give the entries (0, 1 staff) and (2, 2
    // staves), and the staff list 2, 0, 2.
    auto it = m_Voices.begin();
    while (it != m_Voices.end() && it->voice < voice) ++it;
    if (it != m_Voices.end() && it->voice == voice) {
      ++it->staves;
      shared = true;
    } else {
      VoiceEntry entry;
      entry.voice = voice;
      entry.staves = 1;
      m_Voices.insert(it, entry);
    }
  }
  // Shown after the loop, so one call raises at most one message however many instruments are
  // shared.
  if (shared) AfxMessageBox(IDS_NIFF_SHARED_INSTRUMENT);
  return true;
}

void CEMF_FIN::FINDeleteUsedVoices() {
  m_Voices.clear();
  m_StaffVoices.clear();
}

// Each voice owns a run of IDs as long as its staff count, starting after the runs of all lower
// voices. With voice 0 on one staff and voice 2 on two, successive calls for voice 2 return 1 + 0
// = 1 and 1 + 1 = 2. Each call uses up an ID, so the counters must be reset before a new pass or
// the result runs into the next voice's range. A voice not in the table gives -1.
int CEMF_FIN::FINTranslateVoiceID(int voice) {
  if (!m_bInstrumentParts) return voice;
  int before = 0;
  for (VoiceEntry& entry : m_Voices) {
    if (entry.voice == voice) return before + entry.counter++;
    before += entry.staves;
  }
  return -1;
}

void CEMF_FIN::FINResetTranslation() {
  for (VoiceEntry& entry : m_Voices) entry.counter = 0;
}

// ---------------------------------------------------------------------------
// Setup section

bool CEMF_FIN::FINSetupSectionCreate(const char* version, bool wholeScore) {
  finscore& t = *m_pTree;
  if (m_bVersion6b) {
    if (t.add_chk_lLengthTbl() == nullptr) return Fail("out of memory");
  } else if (t.add_chk_LengthTbl() == nullptr) {
    return Fail("out of memory");
  }
  chk_FFINInfo* info = t.add_chk_FFINInfo();
  if (info == nullptr) return Fail("out of memory");
  info->set_version(version);
  info->set_writer(2);
  info->set_std_units(1);
  // Must agree with the 300 dots per inch at which the score is walked.
  info->set_abs_units(300);
  info->set_MIDIclocks(-1);
  if (wholeScore && m_pScore != nullptr && m_pScore->GetNumOfParts() > 1) {
    tag_MultiSPart* multi = t.add_tag_MultiSPart(info);
    if (multi == nullptr) return Fail("out of memory");
    multi->set_num_of_parts(m_pScore->GetNumOfParts());
  }
  finlist* parts = t.add_list_Parts();
  // The table has to exist before the first AddString below, which fails without it.
  m_pStrings = t.add_chk_StringTbl();
  if (parts == nullptr || m_pStrings == nullptr) return Fail("out of memory");

  // Part descriptions: one group per instrument template.
  CVoices& voices = m_pScore->GetVoices();
  for (int v = 0; v < voices.GetCount(); ++v) {
    const VOICE_TEMPLATE& record = voices.m_voices[v];
    int staves = 1;
    if (m_bInstrumentParts) {
      // Zero marks a template that this part does not use, and such a template gets no
      // description. Without instrument parts every template is described, with one staff.
      staves = 0;
      for (const VoiceEntry& entry : m_Voices)
        if (entry.voice == v) staves = entry.staves < 1 ? 1 : entry.staves;
      if (staves == 0) continue;
    }
    FINResetTranslation();
    // An instrument on three staves becomes three descriptions of one staff each under the
    // one-staff option, and otherwise a single description with a maximum of three staves.
    const int descriptions = m_bOneStaffPerPart && staves > 1 ? staves : 1;
    const int maxStaves = descriptions > 1 ? 1 : staves;
    for (int d = 0; d < descriptions; ++d) {
      const long name = AddString(m_bFFIN ? "" : record.name);
      const long abbr = AddString(m_bFFIN ? "" : record.abbr);
      if (name < 0 || abbr < 0) return false;
      // Called exactly once per description, because every call moves the voice's counter on.
      const int id = FINTranslateVoiceID(v);
      // Version 6b writes the long form of the description (32-bit string
      // references); the fields are the same.
      const auto fill = [&](auto* c) -> chunk* {
        if (c == nullptr) return nullptr;
        c->set_id(id);
        c->set_name(name);
        c->set_abbr(abbr);
        c->set_max_staves(maxStaves);
        c->set_MIDIchannel(-1);
        c->set_MIDIcable(-1);
        c->set_transpose(static_cast<signed char>(record.transposition));
        return c;
      };
      chunk* description = m_bVersion6b ? fill(t.add_chk_lPartDescr(parts)) : fill(t.add_chk_PartDescr(parts));
      if (description == nullptr) return Fail("out of memory");
      if (!m_bFFIN) {
        for (int verse = 1; verse <= 4; ++verse) {
          tag_LyricVOff* offset = t.add_tag_LyricVOff(description);
          if (offset == nullptr) return Fail("out of memory");
          offset->set_verse_id(verse);
          // Verses 1 to 4 get the offsets 0, 10, 20 and 30.
          offset->set_line_offset((verse - 1) * 10);
        }
      }
    }
  }

  // Fonts: one description per text style.
  finlist* fonts = t.add_list_FontDescs();
  if (fonts == nullptr) return Fail("out of memory");
  CETextStyleMgr& styles = m_pScore->GetTextStyles();
  for (int i = 0; i < styles.GetSize(); ++i) {
    const LOGFONTA& lf = styles[i].lf;
    // One byte longer than the face name field and zero-filled, so a name that occupies the whole
    // field is still terminated.
    char face[sizeof(lf.lfFaceName) + 1] = {};
    std::memcpy(face, lf.lfFaceName, sizeof(lf.lfFaceName));
    const long name = AddString(face);
    if (name < 0) return false;
    // A negative lfHeight gives a positive size: -12 becomes 240. The result must fit 16 bits, so
    // heights down to -1638 (32760) keep their value.
    const long size = static_cast<short>(-20 * lf.lfHeight);
    // The flags add up, so bold italic is 3. Only a weight of exactly 700 counts as bold; 800 does
    // not.
    const int style = (lf.lfWeight == 700 ? 1 : 0) + (lf.lfItalic ? 2 : 0) + (lf.lfUnderline ? 4 : 0);
    if (m_bVersion6b) {
      chk_lFontDescr* c = t.add_chk_lFontDescr(fonts);
      if (c == nullptr) return Fail("out of memory");
      c->set_font_name(name);
      c->set_size(size);
      c->set_space_height(0);
      c->set_where(-1);
      c->set_style(style);
    } else {
      chk_FontDescr* c = t.add_chk_FontDescr(fonts);
      if (c == nullptr) return Fail("out of memory");
      c->set_font_name(name);
      c->set_size(size);
      c->set_space_height(0);
      c->set_where(-1);
      c->set_style(style);
    }
  }

  // The INFO texts.
  finlist* riff = t.add_list_RiffInfo();
  if (riff == nullptr) return Fail("out of memory");
  chk_ICOP* copyright = t.add_chk_RiffInfo<chk_ICOP>(riff);
  chk_IENG* engineer = t.add_chk_RiffInfo<chk_IENG>(riff);
  chk_ISFT* software = t.add_chk_RiffInfo<chk_ISFT>(riff);
  if (copyright == nullptr || engineer == nullptr || software == nullptr) return Fail("out of memory");
  copyright->set((std::string(m_bFFIN ? "FFIN conversion: " : "NIFF conversion: ") + kMakerCredit).c_str());
  engineer->set(kEngineerCredit);
  software->set(kSoftware);
  // The composer and title chunks are left out altogether when the score has no such text.
  if (!m_pScore->GetComposer().IsEmpty()) {
    chk_IART* artist = t.add_chk_RiffInfo<chk_IART>(riff);
    if (artist == nullptr) return Fail("out of memory");
    artist->set(m_pScore->GetComposer());
  }
  if (!m_pScore->GetTitle().IsEmpty()) {
    chk_INAM* name = t.add_chk_RiffInfo<chk_INAM>(riff);
    if (name == nullptr) return Fail("out of memory");
    name->set(m_pScore->GetTitle());
  }
  return true;
}
