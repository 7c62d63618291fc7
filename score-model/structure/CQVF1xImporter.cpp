/*
 * Turns the body of a 1.x file into the parts of a score. Reading nests as the file does: text
 * styles and score fields, then parts, pages, lines and staff blocks, with the read position as
 * the single thread through them. A staff block is first read whole into records, the bars of a
 * line are made from its first block, and then the records of each staff are converted in file
 * order. That order matters: stems join the current event, notes the current stem, and spanners
 * find their start by symbol number. On failure Import undoes what was added.
 */
#include "score-model/structure/CQVF1xImporter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "file-formats/native/CQVFLoader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/IInstrumentList.h"
#include "score-base/page-templates/CPageInfo.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CQVF1xChunk.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/PathUtils.h"

namespace {

// The bounds of a part, as for parts read from current files.
const int kMaxStaves = 1000;
// Counted over all lines of a part; MakeBars checks it before it inserts anything.
const int kMaxBars = 100000;
// A text-style record: name, font description, two extra values.
const unsigned int kTextStyleBytes = 132;
// The string-table names of the first two styles of files of version 297
// and below.
const unsigned int IDS_1X_TEXT_STYLE = 24580;
const unsigned int IDS_1X_LYRIC_STYLE = 24581;
// Pitches a notehead of this generation can have (staff step 0 to 255);
// rests are kept inside the same range.
const int kLowestPitch = 32640;
const int kHighestPitch = 32640 + 255;
// This is bit 19, above any pitch in the range, so combining it with a pitch leaves the pitch
// readable.
const int kBasePitchFlag = 524288;
// Added to the vertical positions of spanning symbols.
const int kSpannerPitchFlag = 134217728;
// The vertical positions a staff-relative y may give: a staff's worth of
// room above and below every line a page can hold.
const long long kHighestPitchEx = 16781312;
// Notes with a duration outside 1 to this value are dropped, while a rest above it stands for
// several bars of rest.
const int kLastDuration = 9;
const int kMostDots = 6;

bool IsRecord(const CQVF1xChunk& record, const char (&code)[5]) { return record.GetTypeCode() == QVF1xCode(code); }

// Counts taken from the file are held against this, so a false count ends the import early instead
// of driving a long loop.
unsigned int Remaining(const CQVFLoader& loader) { return loader.GetSize() - loader.GetPosition(); }

// Built byte by byte, so the result does not depend on the machine's byte order. The bytes F4 FF
// FF FF give -12; shifting unsigned values keeps the top byte from overflowing a signed one.
int32_t LittleEndian32(const unsigned char* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

// The buffer has one zero byte more than the loader may fill, so the text is terminated even when
// the field is full.
CString ReadString(CQVFLoader& loader, int capacity) {
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  loader.GetString(buffer.data(), capacity, CEncodingConversion::UTF8);
  return CString(buffer.data());
}

// Moves the read position in one step instead of reading the bytes, so large blocks cost nothing.
void Skip(CQVFLoader& loader, unsigned int count) { loader.SetPosition(loader.GetPosition() + count); }

// The document as the import's operator sees it: the score being read is
// its score (the document may not hold it yet), without a MIDI twin; the
// rest is the document's own.
class ImportDocument : public IScoreDocument {
 public:
  // The owner may be null, in which case there is no instrument list, property owner or palette
  // state to hand out.
  ImportDocument(IScoreDocument* owner, CScore* score) : m_pOwner(owner), m_pScore(score) {}
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return true; }
  // Marking the score as changed and saving it do nothing here, so edits made through the operator
  // while importing do not reach the owning document.
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  IInstrumentList* GetInstrumentList() const override {
    return m_pOwner != nullptr ? m_pOwner->GetInstrumentList() : nullptr;
  }
  CScoreIdGenerator* GetIDGen() override { return m_pScore->GetIDGen(); }
  IPropertiesOwner* GetDocProperties() override { return m_pOwner != nullptr ? m_pOwner->GetDocProperties() : nullptr; }
  CPalSavedState* GetPaletteState() override { return m_pOwner != nullptr ? m_pOwner->GetPaletteState() : nullptr; }

 private:
  IScoreDocument* m_pOwner;
  CScore* m_pScore;
};

}  // namespace

CQVF1xImporter::CQVF1xImporter(CQVFLoader* loader, CScore* score) : m_pLoader(loader), m_pScore(score) {}

CQVF1xImporter::~CQVF1xImporter() = default;

// A read over the end gives zeros rather than an error, so callers ask this after reading a count
// and before acting on it. Once false it ends the import.
bool CQVF1xImporter::Ok() const { return !m_bDamaged && !m_pLoader->HasReadPastEnd(); }

bool CQVF1xImporter::Import() {
  if (m_pLoader == nullptr || m_pScore == nullptr) return false;
  m_nVersion = m_pLoader->GetVersion();
  // Copies for the way back: ReadScoreSection overwrites these fields in place while it can still
  // fail much later.
  const CString title = m_pScore->GetTitle();
  const CString composer = m_pScore->GetComposer();
  const CVoices voices = m_pScore->GetVoices();
  const CETextStyleMgr styles = m_pScore->GetTextStyles();
  const CDrumPatternList drums = m_pScore->GetDrumPatternList();

  IScoreDocument* owner = m_pScore->GetDocument();
  IInstrumentList* instruments = owner != nullptr ? owner->GetInstrumentList() : nullptr;
  // The length of the document's list before the import. Instruments beyond it are the ones added
  // by the new parts.
  const int listed = instruments != nullptr ? instruments->GetNumInstruments() : 0;

  ImportDocument document(owner, m_pScore);
  CScoreOperator op(&document, nullptr, m_pScore->GetIDGen());
  // The operator lives on this stack frame; the member is valid while reading runs and is cleared
  // before anything else happens.
  m_pOp = &op;
  op.BeginOperation(0);
  bool read = ReadScoreSection();
  // A line of this generation names its clef again where it starts: a
  // clef that repeats the one in force goes.
  if (read && Ok())
    for (CPart* part : m_Parts) part->RemoveUselessClefs(&op, nullptr);
  // The operation is closed on failure too, before the parts it built are deleted below.
  op.FinishOperation();
  m_pOp = nullptr;
  if (read && Ok()) {
    // Runs after the operation is finished and only for a complete score, as it walks every bar of
    // the new parts.
    PostImportRecalculations(m_Parts);
    return true;
  }

  // Goes backward because deleting a part moves the later ones down. Parts the score already had
  // are not in m_Parts and stay.
  for (int i = m_pScore->GetNumOfParts() - 1; i >= 0; --i)
    if (std::find(m_Parts.begin(), m_Parts.end(), m_pScore->GetPart(i)) != m_Parts.end()) m_pScore->DeletePart(i);
  m_pScore->SetTitleDirect(title);
  m_pScore->SetComposerDirect(composer);
  m_pScore->GetVoices() = voices;
  m_pScore->GetTextStyles() = styles;
  m_pScore->GetDrumPatternListForPlaying() = drums;
  // The instruments the parts took from the document's list go with them.
  while (instruments != nullptr && instruments->GetNumInstruments() > listed)
    instruments->DeleteInstrument(instruments->GetInstrumentAt(instruments->GetNumInstruments() - 1));
  return false;
}

// Two passes for each part: the stems of all bars are recalculated first, and the notes shown on a
// neighbouring staff are set up afterwards, from stems that are already final.
void CQVF1xImporter::PostImportRecalculations(const std::vector<CPart*>& parts) {
  for (CPart* part : parts) {
    CSystemManager* grid = part->GetSystemManager();
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
      for (int s = 0; bar != nullptr && s < grid->GetNumOfStaffs(); ++s) {
        CMeasure* measure = bar->GetMeasureRef(s);
        for (CMeasureChunk* c = measure != nullptr ? measure->GetFirstChunk(CVerticalEventChunk::kType) : nullptr;
             c != nullptr; c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
          auto* event = static_cast<CVerticalEventChunk*>(c);
          // A voice may be empty or hold something other than a stem with notes; the cast gives
          // null for both and they are passed over.
          for (int v = 0; v < VE_VOICE_COUNT; ++v)
            if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(v))) stem->PostRecogRecalculation();
        }
      }
    }
    // Notes drawn on the staff above or below take its clef there.
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
      if (CStaff* staff = grid->GetStaffRef(s)) staff->MakeVisitingEvents();
  }
}

// Files of version 266 and below carry no style table, so the score keeps the styles it has; the
// height and width adjustment at the end is applied to those as well.
bool CQVF1xImporter::ReadTextStyles() {
  CQVFLoader& loader = *m_pLoader;
  CETextStyleMgr& table = m_pScore->GetTextStyles();
  if (m_nVersion > 266) {
    const unsigned int count = loader.GetValue(2);
    // Multiplied in 64 bits and compared with the bytes left before the table grows to a size
    // taken from the file.
    if (static_cast<unsigned long long>(count) * kTextStyleBytes > Remaining(loader)) return false;
    // Up to version 297 the table lacks three entries that follow the first two. File entry 1
    // stays at index 1, while entry 2 goes to index 5, hence the three extra places.
    const bool old = m_nVersion <= 297;
    const int size = std::max<int>(CETextStyleMgr::kBuiltInStyles, static_cast<int>(count) + (old ? 3 : 0));
    if (table.GetSize() < size) {
      // New places start as copies of the first style, so the entries the file does not fill still
      // hold usable values. A copy is taken because adding may move the table's storage.
      const tagETextStyle first = table.GetSize() > 0 ? table[0] : tagETextStyle{};
      while (table.GetSize() < size) table.Add(first);
    }
    for (unsigned int i = 0; i < count; ++i) {
      unsigned char raw[kTextStyleBytes];
      // Each style takes 132 bytes: 64 of name, the font description from offset 64, and two
      // four-byte values at offsets 124 and 128.
      loader.LoadBuffer(reinterpret_cast<char*>(raw), static_cast<int>(kTextStyleBytes));
      const int index = old && i >= 2 ? static_cast<int>(i) + 3 : static_cast<int>(i);
      tagETextStyle& style = table[index];
      std::memcpy(style.szName, raw, 64);
      // A name that fills its field has no terminator of its own.
      style.szName[63] = '\0';
      if (old && i < 2) {
        CString name;
        name.LoadString(i == 0 ? IDS_1X_TEXT_STYLE : IDS_1X_LYRIC_STYLE);
        // Copies at most one byte less than the field and then terminates it, as strncpy adds no
        // zero when the source is longer.
        std::strncpy(style.szName, name.GetString(), sizeof style.szName - 1);
        style.szName[sizeof style.szName - 1] = '\0';
      }
      const unsigned char* font = raw + 64;
      // Fields are decoded one by one from fixed offsets, so neither the layout of the structure
      // nor the byte order of the machine plays a part.
      style.lf.lfHeight = LittleEndian32(font);
      style.lf.lfWidth = LittleEndian32(font + 4);
      style.lf.lfEscapement = LittleEndian32(font + 8);
      style.lf.lfOrientation = LittleEndian32(font + 12);
      style.lf.lfWeight = LittleEndian32(font + 16);
      style.lf.lfItalic = font[20];
      style.lf.lfUnderline = font[21];
      style.lf.lfStrikeOut = font[22];
      style.lf.lfCharSet = font[23];
      style.lf.lfOutPrecision = font[24];
      style.lf.lfClipPrecision = font[25];
      style.lf.lfQuality = font[26];
      style.lf.lfPitchAndFamily = font[27];
      std::memset(style.lf.lfFaceName, 0, sizeof style.lf.lfFaceName);
      // One byte less than the face name holds; the last one keeps the zero written just before.
      std::memcpy(style.lf.lfFaceName, font + 28, 31);
      style.crColor = static_cast<COLORREF>(LittleEndian32(font + 60));
      style.dwExtra = static_cast<DWORD>(LittleEndian32(font + 64));
    }
  }
  // Heights become character heights (negative), widths the font's own.
  for (int i = 0; i < table.GetSize(); ++i) {
    // Both 12 and -12 become -12, so a height that is already negative is left alone. The smallest
    // 32-bit value is treated apart because its absolute value does not fit 32 bits.
    const long height = table[i].lf.lfHeight;
    table[i].lf.lfHeight = height == INT32_MIN ? INT32_MIN + 1 : -std::labs(height);
    table[i].lf.lfWidth = 0;
  }
  return !loader.HasReadPastEnd();
}

void CQVF1xImporter::SkipOldSystemBlock() {
  // Both the score section and every part have this block up to version 275; from 276 there is
  // nothing to pass over.
  if (m_nVersion >= 276) return;
  Skip(*m_pLoader, 4);
  const unsigned int count = m_pLoader->GetValue(2);
  // An entry takes 11 bytes, or 15 before version 273.
  const unsigned int entry = 7 + (m_nVersion < 273 ? 4 : 0) + 4;
  if (static_cast<unsigned long long>(count) * entry > Remaining(*m_pLoader)) {
    // A void method cannot report this, so it sets the import's failed state and the callers find
    // it through Ok.
    Fail();
    return;
  }
  Skip(*m_pLoader, count * entry);
}

// Reads the fields in the order the file stores them. Most are dropped, but each still has to be
// passed with its exact size or everything behind it would be read from the wrong place.
bool CQVF1xImporter::ReadScoreSection() {
  CQVFLoader& loader = *m_pLoader;
  if (!ReadTextStyles()) return false;

  const unsigned int sizes = loader.GetValue(2);
  if (static_cast<unsigned long long>(sizes) * 4 > Remaining(loader)) return false;
  for (unsigned int i = 0; i < sizes; ++i) {
    (void)loader.GetValue(2);
    // The second value of each pair is the staff height in file pixels. Line entries refer to it
    // by index, so the order has to be kept.
    m_StaffSizes.push_back(static_cast<int>(loader.GetValue(2)));
  }
  // Loaded before the parts, because a staff's template index is checked against the number of
  // voices.
  m_pScore->GetVoices().Load(loader);
  if (m_nVersion > 291) m_pScore->GetDrumPatternListForPlaying().Load(loader);
  Skip(loader, 22);
  SkipOldSystemBlock();
  // The number of parts stands well ahead of the parts themselves, so it is kept and judged once
  // the fields between have been passed.
  const unsigned int parts = loader.GetValue(2);
  m_pScore->SetTitleDirect(ReadString(loader, 48));
  m_pScore->SetComposerDirect(ReadString(loader, 48));
  if (m_nVersion > 285) (void)loader.GetValue(2);
  (void)loader.GetValue(2);
  if (m_nVersion > 264) (void)loader.GetValue(2);
  // This block starts with its own length in two bytes; the others nearby have fixed sizes.
  if (m_nVersion > 270) Skip(loader, loader.GetValue(2));
  if (m_nVersion > 275) Skip(loader, 518);
  if (m_nVersion > 286) Skip(loader, 33);
  // A part takes more than 64 bytes of the file.
  if (!Ok() || parts == 0 || parts > Remaining(loader) / 64) return false;
  // The first part that fails ends the reading. Parts finished before it are listed in m_Parts,
  // and Import removes them.
  for (unsigned int p = 0; p < parts; ++p)
    if (!ImportPart(static_cast<int>(p)) || !Ok()) return false;
  return true;
}

// Builds one part in stages: staves, their instruments and names, then pages with their lines.
// Time positions come last, when all events are in place.
bool CQVF1xImporter::ImportPart(int index) {
  CQVFLoader& loader = *m_pLoader;
  CScoreIdGenerator* ids = m_pOp->GetIDGen();
  // The new part starts with one staff and one bar, whose objects get these ids. That is why the
  // staves below are added from index 1 and the first line fills the existing bar.
  const unsigned int partId = ids->GetNewID(), staffId = ids->GetNewID(), barId = ids->GetNewID();
  const unsigned int measureId = ids->GetNewID(), openingId = ids->GetNewID(), closingId = ids->GetNewID();
  m_pPart = m_pScore->InsertPart(index, partId, staffId, barId, measureId, openingId, closingId);
  if (m_pPart == nullptr) return false;
  // Listed before any of its data is read, so that a failure from here on still gets the part
  // removed.
  m_Parts.push_back(m_pPart);
  // These pointers and the tables below refer to objects of the part before; a record of this part
  // must not attach to them.
  m_pEvent = nullptr;
  m_pStem = nullptr;
  m_pNote = nullptr;
  m_nPartBars = 0;
  m_Staves.clear();
  m_Beams.clear();
  m_TupletEnds.clear();
  m_Arpeggios.clear();
  m_Pedals.clear();

  Skip(loader, 4 + 22);
  SkipOldSystemBlock();
  Skip(loader, 4);
  const unsigned int staves = loader.GetValue(2);
  if (!Ok() || staves == 0 || staves > static_cast<unsigned int>(kMaxStaves) || staves * 8 > Remaining(loader))
    return false;
  CSystemManager* grid = m_pPart->GetSystemManager();
  for (unsigned int s = 1; s < staves; ++s)
    if (grid->InsertNewStaff(m_pOp, STAFF_TYPE(0), s) == nullptr) return false;
  // Collected after the last staff is inserted, so that index and staff number agree.
  for (unsigned int s = 0; s < staves; ++s) m_Staves.push_back(grid->GetStaffRef(static_cast<int>(s)));
  // Clefs, keys and spanners are set up once the part is read, not once per
  // record.
  for (CStaff* staff : m_Staves) {
    staff->TurnOffClefRecalculationAndSignatures();
    staff->HoldLongSymbolChecks(true);
  }
  // The destructor releases both holds on every return from here on, failures included. It refers
  // to m_Staves itself, so that list must not change until the method ends.
  struct Finish {
    std::vector<CStaff*>& staves;
    ~Finish() {
      for (CStaff* staff : staves) {
        staff->HoldLongSymbolChecks(false);
        staff->TurnOnClefRecalculationAndSignatures();
      }
    }
  } finish{m_Staves};
  m_nMeasures += staves;
  for (CStaff* staff : m_Staves) {
    Skip(loader, 3);
    // Each voice plays with an instrument of its own, which a new staff
    // makes on first use: a new one of the document's list (one of the
    // staff's own without a list). It takes the voice's program.
    for (int v = 0; v < 4; ++v) staff->SetInstrumentNumberDirect(v, static_cast<unsigned char>(loader.GetValue(1)));
    if (m_nVersion < 273) Skip(loader, 4);
    (void)loader.GetValue(2);
    staff->SetBracketing(loader.GetValue(2));
  }
  for (CStaff* staff : m_Staves) {
    // Both names are read whatever the index says, since they are in the file either way. With -1
    // they are used; a valid index takes the voice's template instead, and any other value leaves
    // the staff as it was made.
    const int templateIndex = m_nVersion > 275 ? static_cast<int16_t>(loader.GetValue(2)) : -1;
    const CString name = ReadString(loader, 128);
    const CString shortName = ReadString(loader, 16);
    if (templateIndex == -1) {
      staff->SetNameAndNameAbbr(nullptr, name, shortName);
    } else if (templateIndex >= 0 && templateIndex < m_pScore->GetVoices().GetCount()) {
      staff->SetTemplateIndexDirect(templateIndex);
    }
  }
  // A table of 40 entries: 1440 bytes from version 288, 1280 in versions 276 to 287.
  if (m_nVersion > 275) Skip(loader, (m_nVersion >= 288 ? 36 : 32) * 40);
  if (m_nVersion > 281) Skip(loader, 1);
  if (m_nVersion > 282) Skip(loader, 1);
  m_pPart->SetNameDirect(ReadString(loader, 128));
  (void)ReadString(loader, 16);

  const unsigned int pages = loader.GetValue(2);
  if (!Ok() || pages > Remaining(loader) / 8) return false;
  // Kept across pages, because the part's existing bar may be filled once; every later line, on
  // whichever page, appends its bars.
  bool firstLine = true;
  // A scan moved together with the score is found beside the file read.
  const CString folder = loader.GetPath().IsEmpty() ? CString() : FileFolder(loader.GetPath(), 1);
  for (unsigned int page = 0; page < pages; ++page) {
    Skip(loader, 2);
    CPageInfo info;
    // Set anew for each page, so that no page inherits the resolution of the one before. All
    // coordinates of the page's lines are divided by it.
    m_nResolution = 300;
    // A page record without a resolution leaves nothing to scale by.
    if (!info.ImportFromQVF1x(loader, m_nResolution) || m_nResolution <= 0) return false;
    // The templates are fetched as a copy, extended and put back; appending to the copy alone
    // would not reach the part.
    CPageInfoManager templates = m_pPart->GetPageTemplates();
    templates.AppendRecognizedPageInfo(info);
    m_pPart->SetPageTemplatesDirect(templates);
    const CString image = ReadString(loader, 256);
    const int imagePage = static_cast<int>(loader.GetValue(2));
    // A name without a slash is no path, and the page then gets no image.
    if (std::strchr(image.GetString(), '/') != nullptr)
      m_pPart->AssociateImage(static_cast<int>(page), image.GetString(), imagePage, folder);
    const unsigned int lines = loader.GetValue(2);
    if (!Ok() || lines > Remaining(loader) / 8) return false;
    for (unsigned int line = 0; line < lines; ++line) {
      if (!ImportLine(firstLine) || !Ok()) return false;
      firstLine = false;
    }
  }
  // Done once for the finished part: lines fill the bars staff by staff, so a bar is complete only
  // after all blocks of its line.
  for (int b = 0; b < grid->GetNumOfSystems(); ++b)
    if (CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b))) bar->SetupTimePositions();
  return Ok();
}

// Converts one line of music in two passes. The first reads the top block for its barlines and
// makes the bars; the second goes back and converts all blocks, since finding a bar by its x needs
// every width of the line.
bool CQVF1xImporter::ImportLine(bool firstLineOfPart) {
  CQVFLoader& loader = *m_pLoader;
  Skip(loader, 2 + 4);
  const unsigned int count = loader.GetValue(2);
  const unsigned int entryBytes = 12 + (m_nVersion < 273 ? 4 : 0);
  if (!Ok() || static_cast<unsigned long long>(count) * entryBytes > Remaining(loader)) return false;
  std::vector<StaffEntry> entries;
  for (unsigned int i = 0; i < count; ++i) {
    StaffEntry entry;
    entry.staff = static_cast<int>(loader.GetValue(1));
    Skip(loader, 1);
    entry.size = static_cast<int>(loader.GetValue(1));
    Skip(loader, 4);
    if (m_nVersion < 273) Skip(loader, 4);
    entry.position = static_cast<int>(loader.GetValue(2)) * 9144 / m_nResolution;
    (void)loader.GetValue(2);
    entries.push_back(entry);
  }
  Skip(loader, 8 + 2);
  m_LineBars.clear();
  m_BarWidths.clear();
  m_BarTimed.clear();
  // A line without staves adds no bars and is no error.
  if (entries.empty()) return Ok();

  // Bars and barlines from the first staff's block, which is read again
  // with its staff below.
  const unsigned int start = loader.GetPosition();
  {
    // These records serve for the bars alone and are dropped at the end of the scope. Their
    // objects are made from the second reading.
    Records records;
    RECT rect{0, 0, 0, 0};
    if (!ReadStaffBlock(records, rect)) return false;
    const int bars = SetupMeasuresInChunkList(records);
    if (!MakeBars(records, rect, bars, firstLineOfPart)) return false;
  }
  // Going back lets the loop below treat the first staff like the others.
  loader.SetPosition(start);

  CSystemManager* grid = m_pPart->GetSystemManager();
  // -1 marks a staff that is absent from this line. MoveStemToStaff refuses such a staff.
  m_LinePositions.assign(static_cast<size_t>(grid->GetNumOfStaffs()), -1);
  m_LineSpacings.assign(static_cast<size_t>(grid->GetNumOfStaffs()), -1);
  // Filled for the whole line before any staff is converted, because a beam may pull a stem onto a
  // staff whose block comes later. The first entry of a staff counts. A staff height is four line
  // spacings: 100 pixels at 300 dots per inch make 3048 units and a spacing of 762.
  for (const StaffEntry& entry : entries)
    if (entry.staff < grid->GetNumOfStaffs() && entry.size < static_cast<int>(m_StaffSizes.size()) &&
        m_LinePositions[static_cast<size_t>(entry.staff)] < 0) {
      m_LinePositions[static_cast<size_t>(entry.staff)] = entry.position;
      m_LineSpacings[static_cast<size_t>(entry.staff)] = m_StaffSizes[static_cast<size_t>(entry.size)] * 9144 / m_nResolution / 4;
    }
  int previousPosition = 0;
  for (const StaffEntry& entry : entries) {
    Records records;
    RECT rect{0, 0, 0, 0};
    // Read even when the staff number is outside the part, since the next block begins where this
    // one ends.
    if (!ReadStaffBlock(records, rect)) return false;
    if (entry.size >= static_cast<int>(m_StaffSizes.size())) return false;
    const int spacing = m_StaffSizes[static_cast<size_t>(entry.size)] * 9144 / m_nResolution / 4;
    // The spacing divides every height in the conversion, so zero must not get through; a small
    // staff at a high resolution can round down to it.
    if (spacing <= 0) return false;
    if (entry.staff < grid->GetNumOfStaffs()) {
      for (size_t b = 0; b < m_LineBars.size(); ++b) {
        CMeasure* measure = MeasureAt(entry.staff, static_cast<int>(b));
        if (measure == nullptr) continue;
        // MakeBars hides all measures of a new bar, so a staff without an entry on this line stays
        // hidden in it.
        measure->SetShown(true);
        measure->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE,
                                                m_StaffSizes[static_cast<size_t>(entry.size)] / 4 * 9144 / m_nResolution);
        measure->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, entry.position / 2);
        measure->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE,
                                                b == 0 ? previousPosition / 2 : entry.position / 2);
        // A staff placed or sized beyond what a page holds is no staff the
        // model can lay out, nor save so that it loads again.
        if (!measure->HasLayoutParamsInBounds()) return false;
      }
      if (!ConvertStaff(entry, records, spacing)) return false;
    }
    previousPosition = entry.position;
  }
  return Ok();
}

// Reads one block: its rectangle, its records and the texts they refer to. The records pass to the
// caller, who owns them.
bool CQVF1xImporter::ReadStaffBlock(Records& records, RECT& rect) {
  CQVFLoader& loader = *m_pLoader;
  Skip(loader, 2);
  rect.left = static_cast<int>(loader.GetValue(2)) * 9144 / m_nResolution;
  rect.top = static_cast<int>(loader.GetValue(2)) * 9144 / m_nResolution;
  rect.right = static_cast<int>(loader.GetValue(2)) * 9144 / m_nResolution;
  rect.bottom = static_cast<int>(loader.GetValue(2)) * 9144 / m_nResolution;
  if (m_nVersion > 278) Skip(loader, 2);
  Skip(loader, 4 + 6);
  const int slots = static_cast<int>(loader.GetValue(2));
  const int textSize = m_nVersion > 265 ? static_cast<int>(loader.GetValue(2)) : 0;
  // Records up to and including the staff's end; every record takes at
  // least four bytes, so the data bounds the loop.
  bool ended = false;
  // The block goes on until the slot counts of its records add up to more than the slots
  // announced, which may lie past the staff's end record.
  long sum = 0;
  while (Ok()) {
    auto record = std::make_unique<CQVF1xChunk>(m_pLoader);
    record->LoadBasicHeader(m_nResolution);
    record->LoadChunkContents(m_nResolution);
    if (!Ok()) return false;
    sum += record->GetSlotCount();
    // After the end record the rest is still parsed, as that is how its length is found, but it is
    // not handed on.
    if (ended) {
      if (sum > slots) break;
      continue;  // read and dropped
    }
    // The end record itself is kept: the bar numbering closes the last bar by it and MakeBars
    // takes the line's width from it.
    ended = IsRecord(*record, "send");
    records.push_back(std::move(record));
    if (ended && sum > slots) break;
  }
  if (!Ok()) return false;
  // The texts follow the records. Text and lyric references are looked up here during conversion,
  // which is why a staff is converted before the next block is read.
  if (static_cast<unsigned int>(textSize) > Remaining(loader)) return false;
  m_TextBlocks.Load(loader, textSize);
  return Ok();
}

// Numbers the records by bar and returns the number of bars. For start, clef, event, barline,
// event, barline, end the numbers are 0, 0, 0, 1, 1, 2 and -1, which makes two bars: barline k
// closes bar k - 1 and opens bar k.
int CQVF1xImporter::SetupMeasuresInChunkList(Records& records) {
  int index = -1;
  bool afterBarline = false;
  for (auto& record : records) {
    if (IsRecord(*record, "barl")) {
      ++index;
      afterBarline = true;
    } else if (IsRecord(*record, "send")) {
      // The end directly after a barline closes nothing new, so it gets no number and MakeBars
      // ignores it. Without that barline the end itself closes the last bar and counts as one.
      if (afterBarline) {
        record->m_nBarIndex = -1;
        break;
      }
      ++index;
      afterBarline = true;
    } else if (IsRecord(*record, "sbeg")) {
      index = -1;
      afterBarline = false;
    } else {
      afterBarline = false;
      // Music before any barline belongs to bar 0, and the first record then stands for its
      // opening barline. A barline that comes first takes number 0 itself and plays that role.
      if (index == -1) {
        records.front()->m_nBarIndex = 0;
        index = 0;
      }
    }
    record->m_nBarIndex = index;
  }
  // A block that holds no music and no barline leaves -1, which is reported as no bars.
  return std::max(index, 0);
}

// Creates the bars of a line, then goes through the numbered barlines to set their styles and to
// measure the widths between them.
bool CQVF1xImporter::MakeBars(Records& records, const RECT& rect, int count, bool firstLineOfPart) {
  if (count <= 0) return true;
  CSystemManager* grid = m_pPart->GetSystemManager();
  const int staves = grid->GetNumOfStaffs();
  // Checked before the first insertion. The product is taken as long, and the measure count runs
  // over all parts of the score.
  if (m_nPartBars + count > kMaxBars || m_nMeasures + static_cast<long>(count) * staves > kMaxMeasures) return false;
  m_nMeasures += static_cast<long>(count) * staves;
  for (int k = 0; k < count; ++k) {
    // The part was created with one bar; leaving it unused would put an empty bar in front of the
    // music.
    const bool reuse = firstLineOfPart && k == 0;
    CSystem* bar = reuse ? grid->GetSystemRef(0)
                         : grid->InsertNewSystem(m_pOp, static_cast<unsigned long>(grid->GetNumOfSystems()), true);
    if (bar == nullptr) return false;
    m_LineBars.push_back(bar);
    m_BarWidths.push_back(0);
    m_BarTimed.push_back(false);
    // Hidden on all staves at first; ImportLine shows the staves that have an entry on the line.
    for (int s = 0; s < staves; ++s)
      if (CMeasure* measure = bar->GetMeasureRef(s)) measure->SetShown(false);
  }
  m_nPartBars += count;

  int previousX = 0;
  for (auto& record : records) {
    // Records without a number and those that are no barline, start or end have no say here.
    const int k = record->m_nBarIndex;
    if (k < 0 || !(IsRecord(*record, "sbeg") || IsRecord(*record, "barl") || IsRecord(*record, "send"))) continue;
    // The barline between bar k - 1 and bar k (the opening one for k = 0);
    // an opening barline of a later line is the previous line's closing one.
    CBarlineChunk* barline = nullptr;
    // Below the count, record k is the opening barline of bar k. The record numbered with the
    // count itself closes the last bar, which has no successor on this line.
    if (k < count)
      barline = m_LineBars[static_cast<size_t>(k)]->GetBarline(true);
    else
      barline = m_LineBars[static_cast<size_t>(k - 1)]->GetBarline(false);
    if (k == 0) previousX = 0;
    if (barline != nullptr && (k > 0 || firstLineOfPart)) {
      barline->SetPropertyDirect(BARLINE_STYLE, record->GetBarlineType());
      barline->SetAltRepeatEndDirect(record->IsBarlineAltEnd());
      barline->SetAltRepeatNumDirect(record->GetBarlineAltEndSheme());
    }
    if (k > 0 && k <= count) {
      // The end record has no useful place of its own, so the block's width serves as the line's
      // right edge.
      const int x = IsRecord(*record, "send") ? rect.right - rect.left : record->GetRect().left + record->GetAnchorX();
      const int width = x - previousX;
      // A bar without width is no bar: the barlines are out of order.
      if (width <= 0) return false;
      // Barlines at 3000 and 7000 give widths 3000 and 4000. They are kept for GetSystemForPos,
      // which adds them up again to find a bar.
      m_BarWidths[static_cast<size_t>(k - 1)] = width;
      m_LineBars[static_cast<size_t>(k - 1)]->Resize(m_pOp, width);
      previousX = x;
    }
  }
  return true;
}

// Null for a bar outside the current line; bar numbers here count within the line, not within the
// part.
CMeasure* CQVF1xImporter::MeasureAt(int staff, int bar) const {
  if (bar < 0 || bar >= static_cast<int>(m_LineBars.size())) return nullptr;
  return m_LineBars[static_cast<size_t>(bar)]->GetMeasureRef(staff);
}

// Finds the bar by adding up widths. With 3000 and 4000 an x of 3500 is in bar 1 at offset 500,
// and an x of exactly 3000 already belongs to bar 1. An x left of the line counts to bar 0 with a
// negative offset.
bool CQVF1xImporter::GetSystemForPos(int x, int& bar, int& offset) const {
  if (m_LineBars.empty()) return false;
  int start = 0;
  for (size_t b = 0; b < m_BarWidths.size(); ++b) {
    if (x < start + m_BarWidths[b]) {
      bar = static_cast<int>(b);
      offset = x - start;
      return true;
    }
    start += m_BarWidths[b];
  }
  bar = static_cast<int>(m_LineBars.size()) - 1;
  offset = x - start;
  return true;
}

// Maps an offset to the bar's logical range of 0 to 32767, with the room for clef, key and meter
// taken into account. That room grows as such records are converted, so they have to come before
// the music they precede.
bool CQVF1xImporter::LogicalPos(CMeasure* measure, int bar, int offset, int& pos) {
  const int width = m_BarWidths[static_cast<size_t>(bar)];
  // A bar that is all opening has no place for music. This fails the whole import, not just the
  // record.
  if (width - measure->GetRecogOpeningWidth() <= 0) {
    Fail();
    return false;
  }
  pos = std::clamp(measure->Recog_GetLogPosForX(offset, width), 0, 32767);
  return true;
}

bool CQVF1xImporter::ConvertStaff(const StaffEntry& entry, Records& records, int spacing) {
  for (auto& record : records) {
    ConvertRecord(*record, entry.staff, spacing);
    if (!Ok()) return false;
  }
  return true;
}

// Handles the records that build the music itself and passes all others to ConvertSymbol. A record
// that does not fit the model is mostly dropped and reading goes on; failures of the import show
// in Ok, which ConvertStaff asks after each record.
void CQVF1xImporter::ConvertRecord(CQVF1xChunk& record, int staff, int spacing) {
  const RECT& r = record.GetRect();
  // Text is placed by its left edge, other elements by their anchor.
  const int x = IsRecord(record, "text") ? r.left : r.left + record.GetAnchorX();
  int bar = 0, offset = 0, pos = 0;
  CMeasure* measure = nullptr;
  // Sets bar, offset and measure together; the branches below use them only after it has returned
  // true.
  auto place = [&](int at) {
    if (!GetSystemForPos(at, bar, offset)) return false;
    measure = MeasureAt(staff, bar);
    return measure != nullptr;
  };
  auto raiseOpening = [&](int right) {
    // x - offset is where the bar starts on the line. With x 3500, offset 500 and a right edge of
    // 3900, the opening has to be at least 900 wide. It is widened but not narrowed.
    const int rightOffset = right - (x - offset);
    if (rightOffset > measure->GetRecogOpeningWidth()) measure->SetRecogOpeningWidth(rightOffset);
  };

  if (IsRecord(record, "vrte") || IsRecord(record, "grcn")) {
    if (!place(x) || !LogicalPos(measure, bar, offset, pos)) return;
    // From here on this is the event that stems, lyrics, tuplets and arpeggios attach to. If none
    // could be made the pointer is null and the stems that follow are dropped.
    m_pEvent = CVerticalEventChunk::Create(m_pOp, measure, pos);
    if (m_pEvent == nullptr) return;
    // Remembered for MoveStemToStaff, which has to find the same place again in another staff's
    // measure.
    m_nEventStaff = staff;
    m_nEventBar = bar;
    m_nEventX = x;
    if (IsRecord(record, "grcn")) m_pEvent->SetGraceDirect(true);
    // A reference of 0 means no lyrics. Syllable i becomes verse i, and the first verse the event
    // refuses ends the loop.
    if (record.GetLyricReference() != 0) {
      std::vector<CString> syllables;
      std::vector<char> separators;
      m_TextBlocks.GetLyric(record.GetLyricReference(), syllables, separators);
      for (size_t i = 0; i < syllables.size(); ++i)
        if (!m_pEvent->SetLyricLine(m_pOp, static_cast<int>(i),
                                    CLyricSyllabe(syllables[i], separators[i], static_cast<int>(i))))
          break;
    }
  } else if (IsRecord(record, "stem")) {
    if (m_pEvent == nullptr) return;
    const int voice = record.GetVoice();
    const int duration = record.GetDuration();
    // The low seven bits hold the number of bars: 132 gives a rest of 4 bars. It is stored with
    // the bar, and no rest is created for it.
    if (record.IsRest() && duration > kLastDuration) {
      if (CMeasure* home = m_pEvent->GetMeasure(); home != nullptr && home->GetSystem() != nullptr)
        home->GetSystem()->SetMultiRestDirect(duration & 127);
      return;
    }
    // Voice -1 and durations the model has no value for would not make a valid stem.
    if (voice < 0 || duration < 1 || duration > kLastDuration) return;
    const int dots = std::min(record.GetNumDots(), kMostDots);
    if (record.IsRest()) {
      CRestChunk* rest = CRestChunk::Create(m_pOp, m_pEvent, voice, static_cast<QVF_DURATION>(duration));
      // A rest takes no noteheads or beam, so the stem before it must not stay current.
      m_pStem = nullptr;
      m_nStemTop = m_nStemBottom = 0;
      m_bStemUp = false;
      if (rest == nullptr) return;
      if (dots > 0) rest->ChangeDots(m_pOp, dots, false);
      rest->SetFermataDirect(record.GetFermata());
      // Rests with a duration of 4 or more are placed by the middle of their rectangle, the others
      // by its bottom.
      const long long y = duration >= 4 ? (static_cast<long long>(r.top) + r.bottom) / 2 : r.bottom;
      // Turns y into staff steps, with 119 added for rounding. At y two spacings down, 8390656 -
      // 1024 + 119 shifted right by 8 is 32772, the middle line; one step to either side is drawn
      // to it.
      long long p = (8390656LL - y * 512 / spacing + 119) >> 8;
      if (p >= 32771 && p <= 32773) p = 32772;
      rest->SetBasePitchDirect(static_cast<int>(std::clamp<long long>(p, kLowestPitch, kHighestPitch)) | kBasePitchFlag);
      if (record.IsHidden()) rest->SetHiddenDirect(true);
      return;
    }
    m_pStem = CStemChunk::Create(m_pOp, m_pEvent, voice, static_cast<QVF_DURATION>(duration));
    // Set back for each new stem, as the previous one may have been moved to a neighbouring staff.
    m_nStemNoteClass = NOTE_CLASS_OWN;
    if (m_pStem == nullptr) return;
    // The beam records that come later take the stem's free end from these values, so they are
    // kept beyond this record.
    m_nStemTop = r.top;
    m_nStemBottom = r.bottom;
    m_bStemUp = record.IsStemUp();
    if (dots > 0) m_pStem->ChangeDots(m_pOp, dots, false);
    // Starts from the stem's present marks, because the record fills in some entries and leaves
    // the others.
    CStemArticulation articulation = m_pStem->GetArticulation();
    record.GetStemArticulation(articulation);
    m_pStem->SetArticulationDirect(articulation);
    // Grace stems get three quarters of the height. This comes before the downward case, which
    // works from the height and turns its sign.
    if (m_pEvent->IsGrace()) m_pStem->SetHeightDirect(m_pStem->GetHeightField() * 3 / 4);
    m_pStem->SetFermataDirect(record.GetFermata());
    if (!record.IsStemUp()) {
      m_pStem->SetHeightDirect(-m_pStem->GetNormHeight());
      m_pStem->ManageNoteSides();
    }
    if (record.IsHidden()) m_pStem->SetHiddenDirect(true);
  } else if (IsRecord(record, "not~")) {
    if (m_pStem == nullptr) return;
    // The class is combined into the pitch, so noteheads read after their stem has moved are still
    // drawn on the staff they were written on.
    m_pNote = CNoteChunk::Create(m_pOp, m_pStem, record.GetPitch() | m_nStemNoteClass);
    // Only the accidentals the model draws: none, natural, flat, double
    // flat, sharp, double sharp, each maybe in parentheses.
    const int accidental = record.GetAccidental() & 0xFC;
    // Bit 16 is the mark for parentheses. 144 has the plain value 128 and passes; what is stored
    // is 144 with the bit still in it.
    const int plain = accidental & ~16;
    if (m_pNote != nullptr && accidental != 0 &&
        (plain == 8 || plain == 32 || plain == 48 || plain == 128 || plain == 192))
      m_pNote->SetAccidentalDirect(static_cast<QVF_ACCIDENTAL>(accidental));
  } else if (IsRecord(record, "tieb")) {
    // The curve bends below when its first control point lies under its
    // first end.
    if (m_pNote != nullptr)
      m_Ties[record.GetSymbolID()] = {m_pNote, record.GetPoint(0).y < record.GetPoint(1).y, record.IsHidden()};
  } else if (IsRecord(record, "tie-")) {
    // Ties are matched by symbol number. The entry goes once it is used, so that a later tie may
    // carry the same number; an end without a start is ignored.
    auto found = m_Ties.find(record.GetSymbolID());
    if (m_pNote != nullptr && found != m_Ties.end() && found->second.note != m_pNote) {
      found->second.note->TieWith(m_pOp, m_pNote, found->second.hidden, found->second.below);
      m_Ties.erase(found);
    }
  } else if (IsRecord(record, "clef")) {
    const ClefType type = record.GetClefType();
    if (!place(x) || type < CLEF_TREBLE || type > CLEF_TABLATURE) return;
    // An opening clef belongs to the start of the bar and widens its opening. A change of clef
    // needs a logical position, because it takes effect in the middle of the music.
    if (!record.IsClefChange()) {
      if (CClefChunk* clef = measure->SetBeginingClef(m_pOp, type); clef != nullptr && record.IsHidden())
        clef->SetHiddenDirect(true);
      raiseOpening(r.right);
    } else if (LogicalPos(measure, bar, offset, pos)) {
      if (CClefChunk* clef = CClefChunk::InsertClef(m_pOp, measure, pos, m_pOp->GetNewID())) {
        clef->SetClefType(m_pOp, type);
        if (record.IsHidden()) clef->SetHiddenDirect(true);
      }
    }
  } else if (IsRecord(record, "kysg")) {
    if (!place(x)) return;
    const int count = record.GetNumAccidentals();
    // With no accidentals the kind is passed as 0, since the record gives 32 for anything but
    // sharps. More than seven leave the key as it is, though the opening is still widened.
    if (count <= 7) measure->SetKeySignature(m_pOp, count, static_cast<unsigned char>(count == 0 ? 0 : record.GetAccidental()), 0);
    raiseOpening(r.right);
  } else if (IsRecord(record, "tmsg")) {
    if (!place(x)) return;
    raiseOpening(r.right);
    int n = 0, d = 0;
    record.GetTimeSignatureData(n, d);
    // Only meters the model can hold: 1 to 99 beats of a power of two up
    // to a 64th.
    const bool meter = n >= 1 && n <= 99 && d >= 1 && d <= 64 && (d & (d - 1)) == 0;
    // A meter belongs to the whole bar, while every staff repeats its record. The first valid one
    // is taken; the others merely widen their own measure's opening.
    if (meter && !m_BarTimed[static_cast<size_t>(bar)]) {
      m_BarTimed[static_cast<size_t>(bar)] = true;
      m_LineBars[static_cast<size_t>(bar)]->SetTimeSignature(m_pOp, n, d);
    }
  } else if (IsRecord(record, "text")) {
    if (!place(x) || !LogicalPos(measure, bar, offset, pos)) return;
    CString text;
    int style = 0;
    if (!m_TextBlocks.GetText(m_nVersion, record.GetTextReference(), text, style)) return;
    // A style number outside the table falls back to the first style, so the text itself is kept.
    if (style < 0 || style >= m_pScore->GetTextStyles().GetSize()) style = 0;
    if (CTextChunk* chunk = CTextChunk::Create(m_pOp, measure, pos)) {
      chunk->SetDataDirect(CTextData(text, style));
      chunk->SetPitchExDirect(static_cast<int>(
          std::clamp<long long>(8390656LL - static_cast<long long>(r.top) * 512 / spacing, 0, 16781312)));
      if (record.IsHidden()) chunk->SetHiddenDirect(true);
    }
  } else {
    ConvertSymbol(record, staff, spacing);
  }
}

// A height in layout units as a distance of vertical positions: 512 a
// line spacing (256 a staff step).
static long long HeightToPitchEx(long long height, int spacing) { return height * 512 / spacing; }

// The vertical position of a staff-relative y (layout units from the top
// line down): the top line is 8390656, each staff step 256.
static int YtoPitchEx(long long y, int spacing) {
  // Two spacings below the top line, with y 1524 and a spacing of 762, the distance is 1024 and
  // the result 8389632. The 64-bit arithmetic keeps large coordinates from overflowing before the
  // clamp.
  return static_cast<int>(std::clamp<long long>(8390656LL - HeightToPitchEx(y, spacing), 0, kHighestPitchEx));
}

// The base pitch (one unit a staff step) of a staff-relative y.
static int YtoPitch(long long y, int spacing) {
  // The same point in whole staff steps: y 1524 with a spacing of 762 is four steps down, 32776 -
  // 4 = 32772.
  return static_cast<int>(std::clamp<long long>(32776LL - y * 2 / spacing, kLowestPitch, kHighestPitch)) |
         kBasePitchFlag;
}

// A spanner whose two ends lie at x left and right of the line: `make`
// creates the data with its start and end markers in the measures and at
// the logical positions of those x; none (null) when either x has no bar
// or right lies before left.
template <class Make>
auto CQVF1xImporter::CreateLongChunkEnds(int staff, int left, int right, Make make) {
  CMeasure* start = nullptr;
  CMeasure* end = nullptr;
  int startPos = 0, endPos = 0;
  using Data = decltype(make(start, startPos, end, endPos));
  // The tests run in this order, so the positions handed to make are set. The typed null gives
  // both returns the same type, which a deduced return type requires.
  if (right < left || !Locate(staff, left, start, startPos) || !Locate(staff, right, end, endPos))
    return static_cast<Data>(nullptr);
  return make(start, startPos, end, endPos);
}

// A missing measure gives false and no more, while a bar without room for music also fails the
// import through LogicalPos.
bool CQVF1xImporter::Locate(int staff, int x, CMeasure*& measure, int& pos) {
  int bar = 0, offset = 0;
  if (!GetSystemForPos(x, bar, offset)) return false;
  measure = MeasureAt(staff, bar);
  return measure != nullptr && LogicalPos(measure, bar, offset, pos);
}

// Puts the current stem on the neighbouring staff its beam belongs to. All refusals come before
// the stem is taken out, or put it back, so after false it is still in its own event.
bool CQVF1xImporter::MoveStemToStaff(int from, int to) {
  if (std::abs(from - to) != 1 || from < 0 || to < 0 || from >= static_cast<int>(m_LinePositions.size()) ||
      to >= static_cast<int>(m_LinePositions.size()) || m_LinePositions[static_cast<size_t>(from)] < 0 ||
      m_LinePositions[static_cast<size_t>(to)] < 0 || m_LineSpacings[static_cast<size_t>(to)] <= 0)
    return false;
  // An event with an arpeggio keeps its stems (the arpeggio table names it).
  CVerticalEventChunk* source = m_pEvent;
  CMeasure* target = MeasureAt(to, m_nEventBar);
  if (source == nullptr || target == nullptr || source->GetArpeggio() != nullptr) return false;
  int bar = 0, offset = 0;
  // The bar is looked up again from the event's x to get the offset, and it has to be the bar the
  // event was placed in.
  if (!GetSystemForPos(m_nEventX, bar, offset) || bar != m_nEventBar) return false;
  // A place the target measure has room for (its opening may be wider).
  const int width = m_BarWidths[static_cast<size_t>(bar)];
  // Unlike LogicalPos this refuses the move without failing the import: the stem can stay where it
  // is.
  if (width - target->GetRecogOpeningWidth() <= 0) return false;
  const int pos = std::clamp(target->Recog_GetLogPosForX(offset, width), 0, 32767);
  // An event at that position is shared when its voice is free. Grace notes get an event of their
  // own, so they do not merge with a main note.
  CVerticalEventChunk* event = source->IsGrace() ? nullptr : target->FindVEforLogical(pos, true, false);
  if (event != nullptr && !event->CanAddVoice(m_pStem->GetVoice())) return false;
  if (event == nullptr) {
    event = CVerticalEventChunk::Create(m_pOp, target, pos);
    if (event == nullptr) return false;
    if (source->IsGrace()) event->SetGraceDirect(true);
  }
  // The stem has to leave its event before another can take it. If the new event refuses it, it
  // goes back.
  source->RemoveStem(m_pStem);
  if (!m_pStem->InsertSelfToVE(event)) {
    m_pStem->InsertSelfToVE(source);
    return false;
  }
  // The notes stay where they were written: on the staff below or above.
  m_nStemNoteClass = to < from ? NOTE_CLASS_BELOW : NOTE_CLASS_ABOVE;
  // Loops over a copy, so that a change of pitch cannot disturb the list being walked.
  for (CNoteChunk* note : std::vector<CNoteChunk*>(m_pStem->GetNotes().GetList().begin(),
                                                   m_pStem->GetNotes().GetList().end()))
    note->ChangePitchDirect(note->GetStep() | m_nStemNoteClass, true);
  // An event left with nothing to play goes; its lyrics stay with the stem.
  if (!source->HasStems()) {
    // Lyrics the target event already has are not overwritten.
    if (event->GetNumLyricLines() == 0)
      for (int verse = 0; verse < source->GetNumLyricLines(); ++verse)
        event->SetLyricLine(m_pOp, verse, source->GetLyric(verse));
    source->Remove(m_pOp, nullptr);
  }
  // Records that follow belong to this stem, so the event and staff they attach to move along with
  // it.
  m_pEvent = event;
  m_nEventStaff = to;
  return true;
}

// Creates beams, tuplets, lines and single signs. Lines carry both their ends in one rectangle and
// are made at once; beams, tuplets, pedals and arpeggios are continued by later records, which
// find them by symbol number in the tables.
void CQVF1xImporter::ConvertSymbol(CQVF1xChunk& record, int staff, int spacing) {
  const RECT& r = record.GetRect();
  const bool hidden = record.IsHidden();
  const int x = r.left + record.GetAnchorX();
  CMeasure* measure = nullptr;
  int pos = 0;
  // The flag is bit 27, higher than any clamped position, so it can be combined with one and
  // cancels in the difference of two.
  auto baseOf = [&](long long y) { return YtoPitchEx(y, spacing) | kSpannerPitchFlag; };
  // Accepts null, so a creation that failed can be passed straight in.
  auto finish = [&](CLongChunkData* data, long long y) {
    if (data == nullptr) return;
    data->SetBasePitchEx(baseOf(y));
    if (hidden) data->SetHiddenDirect(true);
  };
  // The counterpart for signs with a single position, which take the height without the spanner
  // flag.
  auto place = [&](CMeasureSimplePosChunk* chunk, long long y) {
    if (chunk == nullptr) return;
    chunk->SetPitchExDirect(YtoPitchEx(y, spacing));
    if (hidden) chunk->SetHiddenDirect(true);
  };
  // Needs measure and pos, so Locate has to succeed first. An inserted chunk belongs to the
  // measure; a refused one is deleted here and null is returned, so the caller must not use its
  // own pointer afterwards.
  auto insert = [&](CMeasureSimplePosChunk* chunk) -> CMeasureSimplePosChunk* {
    chunk->SetLogicalPos(pos);
    if (measure->InsertChunk(chunk)) return chunk;
    delete chunk;
    return nullptr;
  };

  if (IsRecord(record, "beam") || IsRecord(record, "bea~")) {
    CBeamChunkData* beam = nullptr;
    // The first record makes the beam and the later ones look it up; both then go on to add the
    // stem that is current.
    if (IsRecord(record, "beam")) {
      beam = CBeamChunkData::CreateBeam(m_pOp, m_Staves[static_cast<size_t>(staff)]);
      if (beam == nullptr) return;
      m_Beams[record.GetSymbolID()] = beam;
    } else if (auto found = m_Beams.find(record.GetSymbolID()); found != m_Beams.end()) {
      beam = found->second;
    }
    // A beam joins stems of its own staff, each once. A stem of the
    // neighbouring staff joins it on the beam's staff, its notes drawn on
    // their own.
    if (beam == nullptr || m_pStem == nullptr || m_pStem->GetBeam() != nullptr ||
        m_pStem->GetParentMeasure() == nullptr)
      return;
    // The beam may have been started on another staff than the one being converted, so its staff
    // number is looked up.
    const auto home = std::find(m_Staves.begin(), m_Staves.end(), beam->GetStaff());
    if (home == m_Staves.end()) return;
    const int beamStaff = static_cast<int>(home - m_Staves.begin());
    if (m_pStem->GetParentMeasure()->GetStaff() != beam->GetStaff() &&
        (m_pEvent == nullptr || m_pStem->GetVerticalEvent() != m_pEvent || m_nEventStaff != staff ||
         !MoveStemToStaff(staff, beamStaff)))
      return;
    // The stem's end in the beam staff's terms.
    const int shift = beamStaff == staff ? 0 : m_LinePositions[static_cast<size_t>(staff)] -
                                                   m_LinePositions[static_cast<size_t>(beamStaff)];
    // A stem on another staff has its y moved by the difference of the two positions: with 9000
    // here and 5000 for the beam's staff, 200 becomes 4200. The height then has to be measured in
    // the beam staff's spacing too.
    const int beamSpacing = beamStaff == staff ? spacing : m_LineSpacings[static_cast<size_t>(beamStaff)];
    beam->Associate(m_pOp, m_pStem);
    const int end = YtoPitchEx(static_cast<long long>(m_bStemUp ? m_nStemTop : m_nStemBottom) + shift, beamSpacing) |
                    kSpannerPitchFlag;
    // The first stem fixes the left height. Each later one sets the right height again, so the
    // last stem decides it.
    if (beam->GetNumStems() == 1)
      beam->SetLeftPitchExDirect(end);
    else
      beam->SetRightPitchExDirect(end);
  } else if (IsRecord(record, "tupl")) {
    CMeasure* home = m_pEvent != nullptr ? m_pEvent->GetMeasure() : nullptr;
    if (home == nullptr) return;
    const int at = m_pEvent->GetLogicalPos();
    // Starts out around the current event alone: at position 5000 it runs from 4999 to 5001, kept
    // within 0 to 32768. The records that follow draw its end further on.
    CTupletChunkData* tuplet =
        CTupletChunkData::Create(m_pOp, home, std::max(0, at - 1), home, std::min(32768, at + 1));
    if (tuplet == nullptr) return;
    const int height = baseOf((static_cast<long long>(r.top) + r.bottom) / 2);
    tuplet->SetParamDirect(TUPLET_LEFT_HEIGHT, height);
    tuplet->SetParamDirect(TUPLET_RIGHT_HEIGHT, height);
    int numerator = 0, denominator = 0;
    CString text;
    record.GetTupletData(numerator, denominator, text);
    tuplet->SetData(numerator, denominator, text.GetString());
    if (m_pStem != nullptr) tuplet->SetVoice(m_pStem->GetVoice());
    if (hidden) tuplet->SetHiddenDirect(true);
    // The end marker is what later records move, so it is the marker and not the tuplet that is
    // kept.
    if (tuplet->GetEndEnd() != nullptr) m_TupletEnds[record.GetSymbolID()] = tuplet->GetEndEnd();
  } else if (IsRecord(record, "tup~")) {
    CMeasure* home = m_pEvent != nullptr ? m_pEvent->GetMeasure() : nullptr;
    auto found = m_TupletEnds.find(record.GetSymbolID());
    if (home == nullptr || found == m_TupletEnds.end()) return;
    // Every such record moves the end behind its own event, so the last one read settles where the
    // tuplet stops.
    CLongChunkEnd* end = found->second;
    // The end follows the event it refers to; its start never passes it.
    CLongChunkData* data = end->GetLongChunkData();
    CLongChunkEnd* start = data != nullptr ? data->GetStartEnd() : nullptr;
    if (start == nullptr || start->GetMeasure() == nullptr || end->GetMeasure() == nullptr) return;
    const int to = std::min(32768, m_pEvent->GetLogicalPos() + 1);
    const CSystem* fromBar = start->GetMeasure()->GetSystem();
    const CSystem* toBar = home->GetSystem();
    if (fromBar == nullptr || toBar == nullptr || home->GetStaff() != start->GetMeasure()->GetStaff()) return;
    // Within one bar the new end has to lie past the start's position; across bars the start's bar
    // must not come later. Otherwise the end stays where it is.
    if (fromBar == toBar ? to <= start->GetLogicalPos() : fromBar->GetIndex() > toBar->GetIndex()) return;
    end->MoveTo(m_pOp, home, to);
  } else if (IsRecord(record, "slur")) {
    CSlurChunkData* slur =
        CreateLongChunkEnds(staff, r.left - spacing, r.right, [&](CMeasure* m1, int p1, CMeasure* m2, int p2) {
          return CSlurChunkData::Create(m_pOp, m1, p1, m2, p2);
        });
    if (slur == nullptr) return;
    slur->SetVoice(record.GetVoice());
    const CQVF1xChunk::Point &p1 = record.GetPoint(0), &p2 = record.GetPoint(1);
    const CQVF1xChunk::Point &p3 = record.GetPoint(2), &p4 = record.GetPoint(3);
    // Heights use the staff's vertical scale while x distances stay in layout units, so the two
    // are worked out separately.
    const int y1 = baseOf(p1.y), y2 = baseOf(p2.y), y3 = baseOf(p3.y), y4 = baseOf(p4.y);
    // Control points stay within the reach a saved slur may have.
    auto control = [](long long dx, long long dy) {
      return CPoint(static_cast<int>(std::clamp<long long>(dx, -50LL * 9144, 50LL * 9144)),
                    static_cast<int>(std::clamp<long long>(dy, -0xFFFF00LL, 0xFFFF00LL)));
    };
    // The ends keep the x the model gave them from their markers and take just the height from the
    // file.
    slur->SetPointDirect(0, CPoint(slur->GetPoint(0).x, y1));
    slur->SetPointDirect(1, control(static_cast<long long>(p2.x) - p1.x, static_cast<long long>(y2) - y1));
    // Both control points are stored relative to their own end, and the x of this one is measured
    // leftward from the right end. With p1 to p4 at 1000, 1600, 3400 and 4000, both distances are
    // 600.
    slur->SetPointDirect(2, control(static_cast<long long>(p4.x) - p3.x, static_cast<long long>(y3) - y4));
    slur->SetPointDirect(3, CPoint(slur->GetPoint(3).x, y4));
    if (hidden) slur->SetHiddenDirect(true);
  } else if (IsRecord(record, "tril")) {
    CTrillChunkData* trill =
        CreateLongChunkEnds(staff, r.left, r.right, [&](CMeasure* m1, int p1, CMeasure* m2, int p2) {
          return CTrillChunkData::Create(m_pOp, m1, p1, m2, p2);
        });
    if (trill == nullptr) return;
    trill->SetAccidentalDirect(static_cast<unsigned char>(record.GetAccidental()));
    trill->SetVoice(record.GetVoice());
    finish(trill, r.bottom);
  } else if (IsRecord(record, "acct") || IsRecord(record, "ritt")) {
    // The code is asked for "acct" records only; a "ritt" record is a ritardando whatever its code
    // says.
    const LongChunkSubType subtype = IsRecord(record, "ritt")       ? LONG_SUBTYPE_RITARDANDO
                                     : record.IsAccelerando() ? LONG_SUBTYPE_ACCELERANDO
                                                              : LONG_SUBTYPE_DECELERANDO;
    finish(CreateLongChunkEnds(staff, r.left, r.right,
                               [&](CMeasure* m1, int p1, CMeasure* m2, int p2) {
                                 return CAccelerandoChunkData::Create(m_pOp, m1, p1, m2, p2, subtype);
                               }),
           r.bottom);
  } else if (IsRecord(record, "all8")) {
    const LongChunkSubType subtype = record.GetCode() == 4096 ? LONG_SUBTYPE_OCTAVE_UP : LONG_SUBTYPE_OCTAVE_DOWN;
    CAll8ChunkData* line = CreateLongChunkEnds(staff, r.left, r.right, [&](CMeasure* m1, int p1, CMeasure* m2, int p2) {
      return CAll8ChunkData::Create(m_pOp, m1, p1, m2, p2, subtype);
    });
    if (line != nullptr) line->SetVoice(record.GetVoice());
    finish(line, r.bottom);
  } else if (IsRecord(record, "cres") || IsRecord(record, "dyna")) {
    const LongChunkSubType subtype = record.IsCrescendo() ? LONG_SUBTYPE_CRESCENDO : LONG_SUBTYPE_DECRESCENDO;
    const bool words = IsRecord(record, "cres");
    CLongChunkData* data =
        CreateLongChunkEnds(staff, r.left, r.right, [&](CMeasure* m1, int p1, CMeasure* m2, int p2) -> CLongChunkData* {
          if (words) return CCrescendoChunkData::Create(m_pOp, m1, p1, m2, p2, subtype);
          return CHairpinChunkData::Create(m_pOp, m1, p1, m2, p2, subtype);
        });
    if (data != nullptr) data->SetVoice(record.GetVoice());
    // The written form is placed by its bottom edge, the hairpin by its middle.
    finish(data, IsRecord(record, "cres") ? r.bottom : (static_cast<long long>(r.top) + r.bottom) / 2);
  } else if (IsRecord(record, "pedd")) {
    const LongChunkSubType subtype = record.GetCode() == 16 ? LONG_SUBTYPE_PEDAL_2 : LONG_SUBTYPE_PEDAL_1;
    CLongPedalChunkData* pedal =
        CreateLongChunkEnds(staff, r.left, r.right, [&](CMeasure* m1, int p1, CMeasure* m2, int p2) {
          return CLongPedalChunkData::CreateLongPedal(m_pOp, subtype, m1, p1, m2, p2);
        });
    if (pedal == nullptr) return;
    // The left edge is kept because the steps store their x relative to it, and the step count
    // because it tells which steps count.
    m_Pedals[record.GetSymbolID()] = LongPedData{pedal, record.GetStepCount(), r.left};
    finish(pedal, r.bottom);
    // Positions grow upward while y grows downward, so top minus bottom is positive. With a
    // spacing of 762, y values 3000 and 3762 give a height of 512.
    pedal->SetHeightDirect(YtoPitchEx(r.top, spacing) - YtoPitchEx(r.bottom, spacing));
  } else if (IsRecord(record, "ped^")) {
    auto found = m_Pedals.find(record.GetSymbolID());
    // With three steps, indexes 0 and 1 make a step mark and index 2 does not. Steps with a code
    // other than 16 or an unknown pedal are ignored.
    if (found == m_Pedals.end() || record.GetCode() != 16 || record.GetStepCount() >= found->second.steps - 1) return;
    CLongPedalChunkData* pedal = found->second.pedal;
    // Steps stay on the pedal's own staff.
    if (pedal->GetStaff() != m_Staves[static_cast<size_t>(staff)]) return;
    // The offset is added to the left edge saved when the pedal was made, and the step gets the
    // measure found there, which may be in a later bar than the pedal's start.
    if (!Locate(staff, found->second.left + record.GetPoint(0).x, measure, pos)) return;
    CLongPedalStepChunk::Create(m_pOp, measure, pos, pedal);
  } else if (IsRecord(record, "temk")) {
    if (!Locate(staff, r.left, measure, pos)) return;
    CTempoMarkChunk* mark = CTempoMarkChunk::Create(m_pOp, measure, pos, m_pOp->GetNewID());
    if (mark == nullptr) return;
    const int value = record.GetTempoNoteValue();
    // The low byte is the duration and the next one the dots: 0x0105 is duration 5 with one dot.
    // If either is out of range a plain quarter is used and the tempo is kept.
    const int duration = value & 0xFF, dots = (value >> 8) & 0xFF;
    // Note values the model has; the tempo as stored.
    if (duration >= 1 && duration <= kLastDuration && dots <= kMostDots)
      mark->SetData(static_cast<QVF_DURATION>(duration), dots, record.GetTempo(), true);
    else
      mark->SetData(QVF_QUARTER, 0, record.GetTempo(), true);
    place(mark, r.bottom);
  } else if (IsRecord(record, "guch")) {
    // A chord symbol is placed by the middle of its rectangle; the sum is taken in 64 bits so it
    // cannot overflow.
    if (!Locate(staff, static_cast<int>((static_cast<long long>(r.left) + r.right) / 2), measure, pos)) return;
    // insert returns the pointer it was given or null, so casting back to the chord's class holds.
    auto* chord = static_cast<CGuitarChordChunk*>(insert(new CGuitarChordChunk(m_pOp->GetNewID())));
    if (chord == nullptr) return;
    chord->SetChordDirect(record.GetGuitarChord(), chord->GetDisplayMode());
    place(chord, r.bottom);
  } else if (IsRecord(record, "pedl")) {
    if (!Locate(staff, x, measure, pos)) return;
    place(CPedalChunk::Create(m_pOp, measure, pos, record.GetPedalSymbolType()), r.bottom);
  } else if (IsRecord(record, "dyns")) {
    if (!Locate(staff, x, measure, pos)) return;
    place(CDynaSymbolChunk::Create(m_pOp, measure, record.GetDynsType(), pos), r.bottom);
  } else if (IsRecord(record, "fing")) {
    if (!Locate(staff, x, measure, pos)) return;
    place(insert(new CRehearsalChunk(m_pOp->GetNewID(), record.GetRehearsalType())), r.bottom);
  } else if (IsRecord(record, "brth")) {
    if (!Locate(staff, x, measure, pos)) return;
    place(insert(new CBreathChunk(m_pOp->GetNewID())), r.bottom);
  } else if (IsRecord(record, "temp")) {
    if (!Locate(staff, x, measure, pos)) return;
    place(insert(new CTempoSymbolChunk(m_pOp->GetNewID(), record.GetTempoSymbolType())), r.bottom);
  } else if (IsRecord(record, "repe")) {
    if (!Locate(staff, static_cast<int>((static_cast<long long>(r.left) + r.right) / 2), measure, pos)) return;
    // Code 10 is a property of the measure and not a jump, so no chunk is made for it.
    if (record.GetCode() == 10) {
      measure->SetRepeatLastMeasureDirect(true);
      return;
    }
    CSystem* bar = measure->GetSystem();
    // Jump marks hang on a barline. One in the left half of the bar, below 16384 of 32768, goes to
    // the opening barline and the rest to the closing one.
    CBarlineChunk* barline = bar != nullptr ? bar->GetBarline(pos < 16384) : nullptr;
    if (barline == nullptr) return;
    // The code passes through ValidKind before the cast, so the enumeration is not given a raw
    // value from the file.
    auto* jump = new CJumpChunk(m_pOp->GetNewID(), static_cast<RepeatType>(CJumpChunk::ValidKind(record.GetCode())));
    jump->InsertSelfToBarline(barline);
    if (hidden) jump->SetHiddenDirect(true);
  } else if (IsRecord(record, "arpg")) {
    // An arpeggio spans the notes of its event: an event without stems or
    // rests (whose duration records were dropped) goes once the score is
    // read and takes no arpeggio.
    if (m_pEvent == nullptr || !m_pEvent->HasStems()) return;
    CArpeggioChunk* arpeggio =
        CArpeggioChunk::InsertArpeggio(m_pOp, m_pEvent, record.GetCode() != 0 ? ARPEGGIO_DOWN : ARPEGGIO_PLAIN);
    if (arpeggio == nullptr) return;
    // The top edge gives the higher pitch; both are clamped to the notehead range like the pitch
    // of a rest.
    arpeggio->SetPitchesDirect(YtoPitch(r.top, spacing), YtoPitch(r.bottom, spacing));
    // An arpeggio of the same number above, in the same bar, reaches down
    // to this one.
    CSystem* bar = m_pEvent->GetMeasure() != nullptr ? m_pEvent->GetMeasure()->GetSystem() : nullptr;
    // The bar is compared as well as the number, so an arpeggio of the same number in another bar
    // is not joined.
    auto found = m_Arpeggios.find(record.GetSymbolID());
    if (found != m_Arpeggios.end() && found->second.second == bar && bar != nullptr)
      found->second.first->ConnectDownToDirect(arpeggio, true);
    arpeggio->SetDurationPropertyDirect(static_cast<unsigned char>(record.GetDurationProperty()));
    if (hidden) arpeggio->SetHiddenDirect(true);
    // Replaces the entry after joining, so that a chain forms: of three with one number in a bar,
    // the first reaches to the second and the second to the third.
    m_Arpeggios[record.GetSymbolID()] = {arpeggio, bar};
  }
}
