// The exporter's document, header, part list and measures.
#include "musicxml/CQVFtoMusicXML.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/foundation/CTime.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "musicxml/CXMLCreator.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutPage.h"
#include "services/CProgressInterface.h"

namespace {

// Handed whole to AddDTD, so the string must hold everything that follows the DOCTYPE keyword: the
// root element's name, the public identifier and the system identifier. The root named here has to
// match the element WriteDocument opens first.
const char kDocumentType[] =
    "score-partwise PUBLIC \"-//Recordare//DTD MusicXML 1.1 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\"";
const char kSoftware[] = "Orkenna";
// Layout units in one tenth.
const double kTenth = 54.0;

// Euclid's algorithm: Gcd(12, 8) goes to (8, 4), then to (4, 0), and answers 4. With b equal to 0
// it answers a, so two positive arguments give a result of at least 1, which makes it fit to
// divide by.
int Gcd(int a, int b) {
  while (b != 0) {
    const int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The format must contain exactly one conversion, and it must take an int. Text beyond 31
// characters would be cut off; the short ids and suffixes built here stay well below that.
CString Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return CString(text);
}

// Callers must test the result: a null staff gives null, and a staff may have no measure at the
// given bar.
CMeasure* StaffMeasureOf(CStaff* staff, int bar) { return staff != nullptr ? staff->GetMeasure(bar) : nullptr; }

// Two missing signatures are equal, while a missing one differs from a present one. A denominator
// of 0 marks a signature drawn as a symbol, whose numerator also serves as the beat type, so 4
// over 0 equals a written 4/4 and 2 over 0 equals 2/2.
bool SameTime(CTimeSignatureChunk* a, CTimeSignatureChunk* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const int aType = a->GetDenominator() == 0 ? a->GetNumerator() : a->GetDenominator();
  const int bType = b->GetDenominator() == 0 ? b->GetNumerator() : b->GetDenominator();
  return a->GetNumerator() == b->GetNumerator() && aType == bType;
}

}  // namespace

// ---------------------------------------------------------------- parts

void CQVFtoMusicXML::CMusicXMLPart::GetAllMIDIPitches(char flags[256]) const {
  // The staffs share one array, so the result is the union over the part. The caller clears the
  // array once beforehand, as AddPercussionInstruments does.
  for (CStaff* staff : staves) staff->GetAllMIDIPitches(flags);
}

// The first staff decides for the whole part. The empty test has to come first because front() on
// an empty vector is undefined.
bool CQVFtoMusicXML::CMusicXMLPart::IsPercussion() const {
  return !staves.empty() && staves.front()->IsPercussionStaff();
}

// The voices 0..3 that hold a duration chunk anywhere on the staff, one bit
// each, from one pass over its events.
static unsigned int VoicesOnStaff(CStaff* staff) {
  unsigned int mask = 0;
  // The scan ends early once all four bits are set (1 + 2 + 4 + 8 = 15), since further measures
  // could add nothing.
  for (int b = 0; b < staff->GetNumOfMeasures() && mask != 15u; ++b) {
    CMeasure* measure = staff->GetMeasure(b);
    if (measure == nullptr) continue;
    for (CMeasureChunk* chunk : measure->GetChunks()) {
      // The type test is what makes the static_cast below valid: the chunk list also holds clefs
      // and other kinds.
      if (chunk->GetType() != CVerticalEventChunk::kType) continue;
      auto* event = static_cast<CVerticalEventChunk*>(chunk);
      for (int v = 0; v < 4; ++v)
        if (event->GetStem(v) != nullptr) mask |= 1u << v;
    }
  }
  return mask;
}

// Fills voices in ascending order from the first staff alone; a mask of 5 gives voices 0 and 2.
// The list is cleared first, so calling this again doesn't pile up entries.
void CQVFtoMusicXML::CMusicXMLPart::CalculateVoicesExistance() {
  voices.clear();
  if (staves.empty()) return;
  const unsigned int mask = VoicesOnStaff(staves.front());
  for (int v = 0; v < 4; ++v)
    if (mask & (1u << v)) voices.push_back(v);
}

// ---------------------------------------------------------------- document

CQVFtoMusicXML::CQVFtoMusicXML(CScore* score, const CString& path) : m_pScore(score), m_strPath(path) {}

// Maps the first bar of each laid-out line to that line. AddMeasure looks its bar up here to
// decide between a print element with the line's layout and a plain "no new system". The map is
// rebuilt from the part being exported, so its pointers belong to the current layout.
void CQVFtoMusicXML::FindLineStarts(CPart* part) {
  m_LineStarts.clear();
  for (ILaidOutPage* page : part->GetPages()) {
    if (page == nullptr) continue;
    for (int n = 0; n < page->GetNumOfSystems(); ++n) {
      // Systems that are not of the laid-out class have no line geometry to write and are passed
      // over.
      auto* line = dynamic_cast<CQVFSystem*>(page->GetSystem(n));
      if (line == nullptr) continue;
      // The bars' widths with the zones of the line's current beginnings and
      // endings, as the line is drawn.
      line->CalculateZones();
      if (CSystem* first = line->GetFirstSystem()) m_LineStarts[first] = line;
    }
  }
}

// The order of the calls matters. m_nDivisions, m_LineStarts and m_Parts must be set before
// AddParts, because the measures read all three. CreateXmlParts must also come before AddPartList,
// which walks m_Parts and records the instrument ids in it.
void CQVFtoMusicXML::WriteDocument(CXMLCreator& x, int partIndex) {
  CPart* part = m_pScore->GetPart(partIndex);
  x.Initialize(false);
  x.AddDTD(kDocumentType);
  // The creator is driven the same way throughout: a third argument of true means that attributes
  // follow and must be closed with FinishAttributeSection, and a second argument of true makes an
  // empty element that takes no FinishElement. Other elements need one FinishElement each, or the
  // nesting goes wrong.
  x.StartElement("score-partwise", false, true);
  x.AddAttribute("version", "2.0");
  x.FinishAttributeSection();
  AddMovementTitle(x);
  AddIdentification(x);
  AddDefaults(x, part);
  // The divisions: the least common multiple of what every staff's durations
  // need, times 10.
  int lcm = 1;
  CSystemManager* grid = part->GetSystemManager();
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    // The floor of 1 keeps a staff that answers 0 from turning the multiple into 0, which would
    // make a later division by the greatest common divisor a division by zero.
    const int own = std::max(1, grid->GetStaffRef(s)->CalculateOptimalDurationDivision());
    // Dividing before multiplying keeps the intermediate value small. With lcm 4 and own 6 the
    // divisor is 2, so 4 / 2 * 6 gives 12, and the final divisions would be 120 to a quarter note.
    lcm = lcm / Gcd(lcm, own) * own;
  }
  m_nDivisions = lcm * 10;
  // Room for the whole document at once, from a generous size per symbol:
  // what is not written is never touched.
  long long symbols = 0;
  // Each measure counts as 4 symbols plus its chunks, to cover the measure's own elements. Ten
  // measures of six chunks make 100 symbols and so reserve 65536 + 102400 = 167936.
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    for (int b = 0; b < staff->GetNumOfMeasures(); ++b)
      if (CMeasure* measure = staff->GetMeasure(b)) symbols += 4 + static_cast<long long>(measure->GetChunks().size());
  }
  x.Reserve(65536 + symbols * 1024);
  FindLineStarts(part);
  CreateXmlParts(part);
  AddPartList(x);
  AddParts(x);
  x.FinishElement();
}

// A missing score or an index outside the score's parts answers FALSE before the progress is
// touched or a file is written. A null progress is allowed. After that point the result depends on
// the save alone.
BOOL CQVFtoMusicXML::Export(CProgressInterface* progress, int partIndex) {
  if (m_pScore == nullptr || partIndex < 0 || partIndex >= m_pScore->GetNumOfParts()) return FALSE;
  if (progress != nullptr) progress->BeginSubproces(1);
  CXMLCreator x;
  const int partCount = m_pScore->GetNumOfParts();
  WriteDocument(x, partIndex);
  // A score with a single part keeps the path as given. With two or more, the part number goes
  // into the name, so exporting the parts one after another doesn't overwrite the same file.
  const bool saved = x.SaveToFile(partCount < 2 ? m_strPath : ConstructMuliPartFilePath(m_strPath, partIndex));
  if (progress != nullptr) {
    progress->Step(1);
    progress->EndSubproces();
  }
  // Emptied whether or not the save succeeded, so that no staffs of this document are left over
  // when the same exporter runs again.
  m_BeamStaves.clear();
  return saved ? TRUE : FALSE;
}

// Puts a 1-based part number before the extension: "/a/song.xml" with index 1 becomes
// "/a/song_part2.xml". A dot in a folder name is not taken for an extension: in "/a.b/song" the
// last dot stands before the last slash, so the suffix goes to the end.
CString CQVFtoMusicXML::ConstructMuliPartFilePath(const CString& path, int index) {
  const CString suffix = Format("_part%i", index + 1);
  // Without a slash this is -1, so the test below then asks for a dot after the first character of
  // the name.
  const int slash = path.ReverseFind('/');
  const int dot = path.ReverseFind('.');
  // A dot that begins the file name (a hidden file) is no extension.
  if (dot > slash + 1) return path.Left(dot) + suffix + path.Mid(dot);
  return path + suffix;
}

void CQVFtoMusicXML::AddMovementTitle(CXMLCreator& x) { x.AddSimpleElement("movement-title", m_pScore->GetTitle()); }

void CQVFtoMusicXML::AddIdentification(CXMLCreator& x) {
  x.StartElement("identification", false, false);
  AddComposer(x);
  AddEncoding(x);
  x.FinishElement();
}

void CQVFtoMusicXML::AddComposer(CXMLCreator& x) {
  x.StartElement("creator", false, true);
  x.AddAttribute("type", "composer");
  x.FinishAttributeSection();
  // The text can be added only after the attribute section is closed, since it belongs to the
  // element's content.
  x.AddText(m_pScore->GetComposer());
  x.FinishElement();
}

void CQVFtoMusicXML::AddEncoding(CXMLCreator& x) {
  x.StartElement("encoding", false, false);
  x.AddSimpleElement("software", kSoftware);
  const CTime now = CTime::GetCurrentTime();
  char date[32];
  // Zero padding gives the year-month-day form that MusicXML expects of a date, such as
  // 2024-03-07.
  std::snprintf(date, sizeof date, "%04i-%02i-%02i", now.GetYear(), now.GetMonth(), now.GetDay());
  x.AddSimpleElement("encoding-date", date);
  // Tells a reading program that line and page breaks are stated explicitly in the print elements,
  // so it may follow them instead of breaking the lines itself. AddPrintNewSystem and
  // AddPrintNoNewSystem keep that promise.
  for (const char* element : {"new-system", "new-page"}) {
    x.StartElement("supports", true, true);
    x.AddAttribute("attribute", element);
    x.AddAttribute("element", "print");
    x.AddAttribute("type", "yes");
    x.AddAttribute("value", "yes");
    x.FinishAttributeSection();
  }
  x.FinishElement();
}

void CQVFtoMusicXML::AddDefaults(CXMLCreator& x, CPart* part) {
  x.StartElement("defaults", false, false);
  AddScaling(x);
  AddDefaultPage(x, part);
  x.FinishElement();
}

// Ties the document's tenths to real sizes: 6 mm for 40 tenths is 0.15 mm each. As 54 layout units
// make one tenth, this stands for 360 units to the millimetre. These two values and the divisor 54
// used throughout the layout code must be changed together.
void CQVFtoMusicXML::AddScaling(CXMLCreator& x) {
  x.StartElement("scaling", false, false);
  x.AddSimpleElement("millimeters", 6.0);
  x.AddSimpleElement("tenths", 40);
  x.FinishElement();
}

namespace {

// A null type leaves the attribute out and opens no attribute section. The margins come in layout
// units and are written in tenths, so 5400 units become 100. The element order is the one the
// MusicXML DTD prescribes.
void AddMargins(CXMLCreator& x, const CPageInfo& page, const char* type) {
  x.StartElement("page-margins", false, type != nullptr);
  if (type != nullptr) {
    x.AddAttribute("type", type);
    x.FinishAttributeSection();
  }
  x.AddSimpleElement("left-margin", page.m_nLeftMargin / kTenth);
  x.AddSimpleElement("right-margin", page.m_nRightMargin / kTenth);
  x.AddSimpleElement("top-margin", page.m_nTopMargin / kTenth);
  x.AddSimpleElement("bottom-margin", page.m_nBottomMargin / kTenth);
  x.FinishElement();
}

}  // namespace

void CQVFtoMusicXML::AddDefaultPage(CXMLCreator& x, CPart* part) {
  const CPageInfoManager& templates = part->GetPageTemplates();
  const int mode = templates.m_mode;
  // Mode 0 writes no page layout at all, leaving the page size to the reading program.
  if (mode == 0) return;
  CPageInfo size;
  if (mode == 1 || mode == 2) size = templates.GetPageAtPosition(PAGE_POSITION_NORMAL);
  else if (mode == 3 || mode == 4) size = templates.GetPageAtPosition(PAGE_POSITION_LEFT);
  else if (mode == 5) size = templates.GetPageTemplate(0);
  x.StartElement("page-layout", false, false);
  x.AddSimpleElement("page-height", size.m_nHeight / kTenth);
  x.AddSimpleElement("page-width", size.m_nWidth / kTenth);
  // Modes 1, 2 and 5 have one set of margins for both sides. Modes 3 and 4 take the size from the
  // left page but write the margins of templates 2 and 1 separately, for odd and even pages.
  if (mode == 1 || mode == 2 || mode == 5) {
    AddMargins(x, size, "both");
  } else if (mode == 3 || mode == 4) {
    AddMargins(x, templates.GetPageTemplate(2), "odd");
    AddMargins(x, templates.GetPageTemplate(1), "even");
  }
  x.FinishElement();
}

// Groups the staffs into MusicXML parts. A staff continues the current part only if it is a grand
// member but not the first one, so a single staff followed by a two-staff grand group gives P1
// with one staff and P2 with two.
void CQVFtoMusicXML::CreateXmlParts(CPart* part) {
  m_Parts.clear();
  CSystemManager* grid = part->GetSystemManager();
  bool newPart = true;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    const unsigned int bracketing = staff->GetBracketing();
    if (!(bracketing & STAFF_GRAND_MEMBER) || (bracketing & STAFF_GRAND_FIRST)) newPart = true;
    // Ossia staffs get no place in the parts. A newPart set by one stays set until the next staff
    // that is kept, so a grand group whose first staff is an ossia still opens its own part.
    if (staff->IsOssia()) continue;
    CreateXmlParts_AddStaff(newPart, staff);
    newPart = false;
  }
}

void CQVFtoMusicXML::CreateXmlParts_AddStaff(bool newPart, CStaff* staff) {
  // The empty test guarantees that back() below has something to refer to. Since a part is created
  // only when a staff is about to join it, each part has at least one staff, and the code that
  // calls staves.front() relies on that.
  if (newPart || m_Parts.empty()) {
    CMusicXMLPart part;
    // The id comes from the count before the part is added, so the first is P1. The part list and
    // the part elements both use this id and must agree on it.
    part.id = Format("P%i", static_cast<int>(m_Parts.size()) + 1);
    m_Parts.push_back(part);
  }
  m_Parts.back().staves.push_back(staff);
}

void CQVFtoMusicXML::AddPartList(CXMLCreator& x) {
  x.StartElement("part-list", false, false);
  for (CMusicXMLPart& part : m_Parts) {
    x.StartElement("score-part", false, true);
    x.AddAttribute("id", part.id);
    x.FinishAttributeSection();
    CStaff* first = part.staves.front();
    CString name = first->GetName();
    CString abbreviation = first->GetNameAbbr();
    // A piano written as two staffs has a name for each hand on them. The part takes its name from
    // its first staff, so either hand's name is replaced with one that fits the whole instrument.
    if (name == "PianoR" || name == "PianoL") {
      name = "Piano";
      abbreviation = "Pno";
    }
    x.AddSimpleElement("part-name", name);
    x.AddSimpleElement("part-abbreviation", abbreviation);
    if (part.IsPercussion()) AddPercussionInstruments(x, part);
    else AddInstruments(x, part);
    x.FinishElement();
  }
  x.FinishElement();
}

// Writes in two rounds, because the DTD wants all score-instrument elements of a part ahead of its
// midi-instrument elements. The first round collects the instruments that are really used; the
// second writes their sound settings under the same ids.
void CQVFtoMusicXML::AddInstruments(CXMLCreator& x, CMusicXMLPart& part) {
  // Each instrument once, under the id of its first use, in that order.
  std::vector<std::pair<CMidiInstrument*, CString>> met;
  for (size_t s = 0; s < part.staves.size(); ++s) {
    CStaff* staff = part.staves[s];
    const unsigned int voices = VoicesOnStaff(staff);
    for (int v = 0; v < 4; ++v) {
      // A voice that has no durations on this staff would add an instrument that no note refers
      // to.
      if ((voices & (1u << v)) == 0) continue;
      CMidiInstrument* instrument = staff->GetInstrument(v);
      if (instrument == nullptr) continue;
      // Instruments are compared by pointer, so one object shared by several voices or staffs is
      // listed once, while two separate objects with equal settings are listed twice.
      if (std::any_of(met.begin(), met.end(), [instrument](const auto& m) { return m.first == instrument; })) continue;
      char id[64];
      // Staff and voice count from 0 here, and the staff is counted within its part: the third
      // voice of the first staff of P1 gives "P1-S0V2".
      std::snprintf(id, sizeof id, "%s-S%dV%d", part.id.GetString(), static_cast<int>(s), v);
      met.emplace_back(instrument, CString(id));
      // Keeps the id with the part, so that the instrument can later be matched to the id declared
      // here.
      part.instrumentIds[instrument] = CString(id);
      x.StartElement("score-instrument", false, true);
      x.AddAttribute("id", id);
      x.FinishAttributeSection();
      x.AddSimpleElement("instrument-name", staff->GetInstrumentName(v));
      x.FinishElement();
    }
  }
  for (const auto& [instrument, id] : met) {
    x.StartElement("midi-instrument", false, true);
    x.AddAttribute("id", id);
    x.FinishAttributeSection();
    // MusicXML counts channels and programs from 1 where the stored values count from 0, hence the
    // additions: stored channel 9 is written as 10.
    x.AddSimpleElement("midi-channel", instrument->GetChannel() + 1);
    x.AddSimpleElement("midi-program", instrument->GetBasicInstrument() + 1);
    // Scales 0..127 to a percentage, dropping the fraction: 127 gives 100 and 64 gives 50.
    x.AddSimpleElement("volume", static_cast<int>(instrument->GetVolume() * 100.0 / 127.0));
    // Maps 0..127 to -90..90 degrees around the middle value 63.5. The cast drops the fraction
    // toward zero, so 0 gives -90, 127 gives 90, and 64 (0.7 degrees) gives 0.
    x.AddSimpleElement("pan", static_cast<int>((instrument->GetPan() - 63.5) * 90.0 / 63.5));
    x.FinishElement();
  }
}

// Declares one instrument for each MIDI pitch the part's staffs report. The outer loop runs twice
// for the same reason as in AddInstruments: all score-instrument elements first, then the
// midi-instrument elements in the same order.
void CQVFtoMusicXML::AddPercussionInstruments(CXMLCreator& x, CMusicXMLPart& part) {
  char flags[256] = {};
  part.GetAllMIDIPitches(flags);
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 256; ++k) {
      if (flags[k] == 0) continue;
      char id[64];
      // The id keeps the 0-based pitch while the name and midi-unpitched are 1-based: pitch 38 of
      // P1 has the id "P1-M38", the name "MIDI39" and the unpitched value 39. Whatever refers to
      // these ids must use the 0-based number.
      std::snprintf(id, sizeof id, "%s-M%i", part.id.GetString(), k);
      x.StartElement(pass == 0 ? "score-instrument" : "midi-instrument", false, true);
      x.AddAttribute("id", id);
      x.FinishAttributeSection();
      if (pass == 0) {
        x.AddSimpleElement("instrument-name", Format("MIDI%i", k + 1));
      } else {
        // Channel 10, counted from 1, is the percussion channel of General MIDI.
        x.AddSimpleElement("midi-channel", 10);
        x.AddSimpleElement("midi-program", 1);
        x.AddSimpleElement("midi-unpitched", k + 1);
      }
      x.FinishElement();
    }
}

void CQVFtoMusicXML::AddParts(CXMLCreator& x) {
  for (CMusicXMLPart& part : m_Parts) AddPart(x, part);
}

void CQVFtoMusicXML::AddPart(CXMLCreator& x, CMusicXMLPart& part) {
  // Verse state belongs to one part; without this, the lyrics of the part before would influence
  // this one.
  m_VerseState.clear();
  x.AddSeparator();
  x.StartElement("part", false, true);
  x.AddAttribute("id", part.id);
  x.FinishAttributeSection();
  // Must run before the measures are written, so that voices describes this part by then.
  part.CalculateVoicesExistance();
  // The first staff sets the number of measures for the whole part.
  const int bars = part.staves.front()->GetNumOfMeasures();
  for (int b = 0; b < bars; ++b) AddMeasure(x, part, b);
  x.FinishElement();
}

// ---------------------------------------------------------------- measures

int CQVFtoMusicXML::MeasureLength(CSystem* bar) const {
  // The length is counted in divisions, of which m_nDivisions make a quarter note. With 120
  // divisions, 6/8 gives 120 * 4 * 6 / 8 = 360. A bar without a time signature counts as 4/4, the
  // same default AddTimeSignature writes.
  CTimeSignatureChunk* time = bar != nullptr ? bar->GetTimeSignature() : nullptr;
  if (time == nullptr) return m_nDivisions * 4;
  const int beats = time->GetNumerator();
  int type = time->GetDenominator();
  // For a symbol signature the numerator is the beat type as well, so the bar comes out as one
  // whole note. The second test then keeps the division below from dividing by zero.
  if (type == 0) type = beats;
  if (type == 0) return m_nDivisions * 4;
  // The product is formed in 64 bits, because many divisions times many beats could overflow an
  // int before the division brings it down.
  return static_cast<int>(static_cast<long long>(m_nDivisions) * 4 * beats / type);
}

int CQVFtoMusicXML::PlayedLength(CSystem* bar) const {
  const int nominal = MeasureLength(bar);
  // A bar that is not held to its time signature plays as long as its
  // longest voice (a pick-up bar, or the short bar that completes it); it is
  // written at that length, so that the bars after it come in on time.
  if (bar == nullptr || bar->LockToTimeSignature() || bar->GetFullTime() == 0) return nominal;
  // Converts from the score's time units to divisions, rounding to the nearest by adding half a
  // whole note before dividing. A bar that holds a quarter of a whole note, at 120 divisions,
  // gives 120.
  const long long played =
      (static_cast<long long>(bar->GetFullTime()) * m_nDivisions * 4 + TIME_WHOLE_NOTE / 2) / TIME_WHOLE_NOTE;
  // Shortens only: a bar whose voices reach or exceed the signature's length keeps the nominal
  // length.
  return played > 0 && played < nominal ? static_cast<int>(played) : nominal;
}

// Writes the move but leaves m_nPosition alone, so the caller must update it to match. A negative
// d becomes a backup and a positive one a forward, both with a positive duration; 0 writes
// nothing.
void CQVFtoMusicXML::MoveBy(CXMLCreator& x, int d) {
  if (d == 0) return;
  x.StartElement(d < 0 ? "backup" : "forward", false, false);
  x.AddSimpleElement("duration", std::abs(d));
  x.FinishElement();
}

// Writes one bar of all the part's staffs, one staff after another, backing up to the start of the
// bar in between. m_nPosition follows the place the written durations have reached, and m_Clocks
// holds for each voice the time where its next event may begin. If the first staff has no measure
// here, nothing is written.
void CQVFtoMusicXML::AddMeasure(CXMLCreator& x, CMusicXMLPart& part, int b) {
  CMeasure* first = StaffMeasureOf(part.staves.front(), b);
  if (first == nullptr) return;
  CSystem* bar = first->GetSystem();
  if (b > 0) x.AddSeparator();
  // A multi-measure rest is one bar in the score but must be as many measures in MusicXML. A rest
  // of 4 at bar 9 writes measures 9, 10, 11 and 12.
  const int repetitions = bar->GetMultiRest() > 1 ? bar->GetMultiRest() : 1;
  const int length = PlayedLength(bar);
  const int staffCount = static_cast<int>(part.staves.size());
  for (int k = 0; k < repetitions; ++k) {
    m_nPosition = 0;
    x.StartElement("measure", false, true);
    // A short first bar is the piece's pick-up: not a bar of its own count.
    if (b == 0 && k == 0 && length < MeasureLength(bar)) x.AddAttribute("implicit", "yes");
    x.AddAttribute("number", bar->GetNumber() + k);
    if (k == 0) x.AddAttribute("width", bar->GetCurrentWidth() / 54);
    x.FinishAttributeSection();
    // Layout, opening attributes and the left barline belong to the start of the whole group, so
    // only the first repetition gets them; the right barline comes with the last one. Repeat signs
    // around a multi-measure rest thus stay at its outer edges.
    if (k == 0) {
      CBarlineChunk* opening = bar->GetBarline(true);
      const auto line = m_LineStarts.find(bar);
      if (opening != nullptr && line != m_LineStarts.end())
        AddPrintNewSystem(x, line->second, part);
      else
        AddPrintNoNewSystem(x);
      if (bar->IsFirst()) SaveInitialMeasureAttributes(x, part);
      SaveMeasureAttributeChanges(x, part, b);
      AddBarlineInfo(x, opening, true);
    }
    for (int s = 0; s < staffCount; ++s) {
      CMeasure* measure = StaffMeasureOf(part.staves[static_cast<size_t>(s)], b);
      // For the first staff the position is 0 and nothing is written. For a later one this takes
      // back what the staff before it filled, for example a backup of 480 in a 4/4 bar at 120
      // divisions.
      MoveBy(x, -m_nPosition);
      m_nPosition = 0;
      for (int& clock : m_Clocks) clock = 0;
      if (measure == nullptr) continue;
      // Must come before the loop over the chunks, which looks up the chords of each event in
      // m_Chords.
      MapGuitarChordsToVerticalEvents(measure);
      // -1 tells the writers of notes and rests that the part has a single staff, so that no staff
      // number is needed.
      const int staffArg = staffCount > 1 ? s : -1;
      const int events = measure->GetNumVEs();
      for (CMeasureChunk* chunk : measure->GetChunks()) {
        const unsigned long type = chunk->GetType();
        if (type == CClefChunk::kType) {
          // The clef at the very start of the first bar has already been written by
          // SaveInitialMeasureAttributes, and would otherwise appear twice.
          if (!(b == 0 && chunk->GetLogicalPos() == 0))
            AddClefChange(x, static_cast<CClefChunk*>(chunk), s, staffCount);
        } else if (type == CVerticalEventChunk::kType) {
          auto* event = static_cast<CVerticalEventChunk*>(chunk);
          // Chord symbols go out ahead of the event's notes, since a MusicXML harmony applies to
          // the note that follows it.
          if (const auto chords = m_Chords.find(event); chords != m_Chords.end())
            for (CGuitarChordChunk* chord : chords->second) AddGuitarChord(x, chord, s, length, event->GetLogicalPos());
          // Takes the duration of the lowest-numbered voice that has one. It may remain null,
          // which the test below allows for.
          CDurationChunk* only = event->GetStem(0);
          for (int v = 0; only == nullptr && v < 4; ++v) only = event->GetStem(v);
          // Only a rest alone in its event is a measure rest: a note of
          // another voice beside it is written with it.
          const bool wholeRest = events == 1 && event->GetNumberNotes() < 2 && event->GetVoicesCount(false) == 1 &&
                                 only != nullptr && only->GetType() == CDurationChunk::kRestType &&
                                 only->GetDuration() == QVF_WHOLE && only->GetNumDots() == 0;
          if (wholeRest)
            AddMeasureRest(x, static_cast<CRestChunk*>(only), staffArg, length);
          else
            AddVerticalEvent(x, event, staffArg, staffCount, part);
        } else {
          AddDirection(x, chunk, s, bar);
        }
      }
      // Brings the position to the end of the bar, whatever the events added up to: with a length
      // of 480 and a position of 360 it writes a forward of 120. The next staff's backup and the
      // next bar's start both depend on this.
      if (m_nPosition != length) {
        MoveBy(x, length - m_nPosition);
        m_nPosition = length;
      }
    }
    SaveMeasureAttributeEnd(x, part, b);
    if (k == repetitions - 1) AddBarlineInfo(x, bar->GetBarline(false), false);
    x.FinishElement();
  }
}

void CQVFtoMusicXML::AddVerticalEvent(CXMLCreator& x, CVerticalEventChunk* event, int s, int staffCount,
                                      CMusicXMLPart& part) {
  // The event starts when the last of its own voices is free. With voice 0 at 120 and voice 1 at
  // 240, an event holding both starts at 240, while one holding voice 0 alone starts at 120.
  int start = 0;
  for (int v = 0; v < 4; ++v)
    if (event->GetStem(v) != nullptr) start = std::max(start, m_Clocks[v]);
  MoveBy(x, start - m_nPosition);
  m_nPosition = start;
  const bool grace = event->IsGrace();
  // Compared with written further down to recognise the last voice, so it has to equal the number
  // of stems the loop meets.
  const int count = event->GetVoicesCount(false);
  int written = 0;
  for (int v = 0; v < 4; ++v) {
    CDurationChunk* chunk = event->GetStem(v);
    if (chunk == nullptr) {
      // A voice that is silent in this event can't come in later at a time that has already
      // passed, so its clock is raised to the start but never lowered.
      if (!grace) m_Clocks[v] = std::max(m_Clocks[v], start);
      continue;
    }
    const bool firstChunk = written == 0;
    switch (chunk->GetType()) {
      case CDurationChunk::kStemType:
        AddStem(x, static_cast<CStemChunk*>(chunk), s, staffCount, firstChunk, part);
        break;
      case CDurationChunk::kTabStemType:
        AddTabulatureStem(x, static_cast<CTabulatureStemChunk*>(chunk), s, staffCount, firstChunk);
        break;
      default:
        AddRest(x, static_cast<CRestChunk*>(chunk), s, firstChunk);
        break;
    }
    ++written;
    // Grace notes take no time in MusicXML, so neither the clocks nor the position may move for
    // them.
    if (grace) continue;
    const int d = chunk->CalculateMusicXMLDuration(m_nDivisions);
    m_Clocks[v] = start + d;
    // After each voice but the last, the position is backed up so that the next voice starts at
    // the same time. After the last it stays at that voice's end. A quarter in voice 0 and a half
    // in voice 1, at 120 divisions, leave the clocks at 120 and 240 and the position at 240.
    if (written == count) {
      m_nPosition += d;
    } else {
      MoveBy(x, -d);
    }
  }
  if (grace) return;
  // Goes back to where the shortest voice ended, since the next event may begin there. In the
  // quarter and half example the smallest clock is 120, so a backup of 120 is written and the
  // position becomes 120.
  int smallest = -1;
  for (int v = 0; v < 4; ++v)
    if (event->GetStem(v) != nullptr && (smallest < 0 || m_Clocks[v] < smallest)) smallest = m_Clocks[v];
  if (smallest >= 0 && m_nPosition > smallest) {
    MoveBy(x, smallest - m_nPosition);
    m_nPosition = smallest;
  }
}

// The empty element closes itself, so no FinishElement follows. The "no" is written out because
// the encoding section announces that system breaks are explicit.
void CQVFtoMusicXML::AddPrintNoNewSystem(CXMLCreator& x) {
  x.StartElement("print", true, true);
  x.AddAttribute("new-system", "no");
  x.FinishAttributeSection();
}

// Gives this page's own measurements in tenths, inside the print element of the page's first line,
// where they take over from the ones in the defaults.
void CQVFtoMusicXML::AddPageLayout(CXMLCreator& x, CQVFPage* page) {
  x.StartElement("page-layout", false, false);
  x.AddSimpleElement("page-height", page->m_nHeight / kTenth);
  x.AddSimpleElement("page-width", page->m_nWidth / kTenth);
  x.StartElement("page-margins", false, false);
  x.AddSimpleElement("left-margin", page->m_nLeftMargin / kTenth);
  x.AddSimpleElement("right-margin", page->m_nRightMargin / kTenth);
  x.AddSimpleElement("top-margin", page->m_nTopMargin / kTenth);
  x.AddSimpleElement("bottom-margin", page->m_nBottomMargin / 2 / kTenth);
  x.FinishElement();
  x.FinishElement();
}

void CQVFtoMusicXML::AddPrintNewSystem(CXMLCreator& x, CQVFSystem* line, CMusicXMLPart& part) {
  CQVFPage* page = line->GetPage();
  const bool firstInPart = line->IsFirstInPart();
  const bool firstOnPage = page != nullptr && page->IsFirst(line);
  x.StartElement("print", false, true);
  // The first line of the part has nothing before it to break from, so the attributes are left out
  // there. The attribute section is still closed below, even if it is empty.
  if (!firstInPart) {
    x.AddAttribute("new-system", "yes");
    if (firstOnPage) x.AddAttribute("new-page", "yes");
  }
  x.FinishAttributeSection();
  if (firstOnPage) AddPageLayout(x, page);
  x.StartElement("system-layout", false, false);
  x.StartElement("system-margins", false, false);
  x.AddSimpleElement("left-margin", line->GetLeftIndent() / 54);
  x.AddSimpleElement("right-margin", line->GetRightIndent() / 54);
  x.FinishElement();
  CQVFStaff* top = line->GetNoOssiaStaffOfNum(0);
  const int above = top != nullptr ? top->GetTopDistance() : 0;
  // The first line of a page is measured from the top margin, not from the last line of the page
  // before. Lines without a predecessor are treated the same way.
  CQVFSystem* previous = firstOnPage ? nullptr : line->GetPrevQVFSystem();
  if (previous == nullptr) {
    const int reserves = page != nullptr ? page->GetHeaderReserve(0) + page->GetHeaderReserve(1) : 0;
    x.AddSimpleElement("top-system-distance",
                       (reserves + line->GetTopOffset() + line->GetSystemDistance() / 2 + above) / 54);
  } else {
    const int count = previous->GetNumQVFNoOssiaStaffs();
    CQVFStaff* last = count > 0 ? previous->GetNoOssiaStaffOfNum(static_cast<unsigned>(count - 1)) : nullptr;
    const int below = last != nullptr ? last->GetBottomDistance() : 0;
    // The gap between two lines is made up of half of each line's system distance, the space below
    // the upper line's last staff, the space above this line's first staff, and this line's
    // offset. With distances of 1080 each, 540 below, 540 above and no offset, that is 2160 / 54 =
    // 40 tenths.
    x.AddSimpleElement("system-distance", (below + above + previous->GetSystemDistance() / 2 +
                                           line->GetSystemDistance() / 2 + line->GetTopOffset()) / 54);
  }
  x.FinishElement();
  for (size_t i = 0; i < part.staves.size(); ++i) {
    CQVFStaff* staff = line->FindStaff(part.staves[i]);
    if (staff == nullptr || staff->IsOssia()) continue;
    // Finds the nearest non-ossia staff above this one in the line, which may belong to another
    // part. The top staff of the line has none and gets no staff-layout, as its distance is
    // already in the system layout.
    CQVFStaff* before = nullptr;
    for (int n = 0; n < line->GetNumQVFNoOssiaStaffs(); ++n) {
      CQVFStaff* candidate = line->GetNoOssiaStaffOfNum(static_cast<unsigned>(n));
      if (candidate == staff) break;
      before = candidate;
    }
    if (before == nullptr) continue;
    x.StartElement("staff-layout", false, true);
    x.AddAttribute("number", static_cast<int>(i) + 1);
    x.FinishAttributeSection();
    x.AddSimpleElement("staff-distance", (before->GetBottomDistance() + staff->GetTopDistance()) / 54);
    x.FinishElement();
  }
  x.FinishElement();
}

// The calls follow the order the DTD fixes for the children of attributes: divisions, key, time,
// staves, clef, staff-details, transpose, measure-style. Keep that order when adding anything. All
// values are taken from bar 0.
void CQVFtoMusicXML::SaveInitialMeasureAttributes(CXMLCreator& x, CMusicXMLPart& part) {
  const int count = static_cast<int>(part.staves.size());
  x.StartElement("attributes", false, false);
  x.AddSimpleElement("divisions", m_nDivisions);
  SaveKeySignatures(x, part, 0);
  SaveTimeSignatures(x, part, 0);
  // Left out for a single staff, since MusicXML then assumes one. The clefs below go without a
  // staff number in the same case.
  if (count > 1) x.AddSimpleElement("staves", count);
  for (int s = 0; s < count; ++s) {
    CMeasure* measure = StaffMeasureOf(part.staves[static_cast<size_t>(s)], 0);
    AddClef(x, measure != nullptr ? measure->GetBeginingClef() : nullptr, count > 1 ? s : -1);
  }
  for (int s = 0; s < count; ++s)
    if (CMeasure* measure = StaffMeasureOf(part.staves[static_cast<size_t>(s)], 0)) AddStaffDetails(x, measure, s);
  for (int s = 0; s < count; ++s) AddTranspose(x, part.staves[static_cast<size_t>(s)]);
  for (int s = 0; s < count; ++s)
    if (CMeasure* measure = StaffMeasureOf(part.staves[static_cast<size_t>(s)], 0)) AddMeasureStyle(x, measure, s, true);
  x.FinishElement();
}

// The first staff must have a measure at b, which AddMeasure has checked before calling.
// Signatures are written only in the bar where they begin, and not in bar 0, because the initial
// attributes already cover it.
void CQVFtoMusicXML::SaveMeasureAttributeChanges(CXMLCreator& x, CMusicXMLPart& part, int b) {
  CMeasure* first = StaffMeasureOf(part.staves.front(), b);
  CSystem* bar = first->GetSystem();
  const bool timeDue = b != 0 && bar->GetTimeSignature() != nullptr && bar->GetTimeSignature()->IsFirst(bar);
  bool detailsDue = false;
  for (CStaff* staff : part.staves) {
    CMeasure* measure = StaffMeasureOf(staff, b);
    CMeasure* previous = b > 0 ? StaffMeasureOf(staff, b - 1) : nullptr;
    if (measure != nullptr && previous != nullptr &&
        (measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) !=
             previous->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) ||
         measure->IsShown() != previous->IsShown()))
      detailsDue = true;
  }
  x.StartElement("attributes", false, false);
  for (size_t s = 0; s < part.staves.size(); ++s) {
    CMeasure* measure = StaffMeasureOf(part.staves[s], b);
    if (measure == nullptr) continue;
    // SaveKeySignatures, SaveTimeSignatures and the loop for staff details go over all staffs by
    // themselves, so they run once, on the first staff, and not once for each.
    if (s == 0) {
      if (b != 0 && measure->GetKeySignature() != nullptr && measure->GetKeySignature()->IsFirst(measure))
        SaveKeySignatures(x, part, b);
      if (timeDue) SaveTimeSignatures(x, part, b);
      if (detailsDue)
        for (size_t t = 0; t < part.staves.size(); ++t) {
          CMeasure* m = StaffMeasureOf(part.staves[t], b);
          // b - 1 is a valid bar here because detailsDue can be set only when b is above 0.
          CMeasure* p = StaffMeasureOf(part.staves[t], b - 1);
          if (m != nullptr && p != nullptr &&
              m->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) != p->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE))
            AddStaffDetails(x, m, static_cast<int>(t));
        }
    }
    AddMeasureStyle(x, measure, static_cast<int>(s), true);
  }
  x.FinishElement();
}

// Looks through the staffs first, so that no attributes element is written for a bar where nothing
// ends. Staffs that don't repeat their last measure are then skipped by AddMeasureStyle itself.
void CQVFtoMusicXML::SaveMeasureAttributeEnd(CXMLCreator& x, CMusicXMLPart& part, int b) {
  bool repeat = false;
  for (CStaff* staff : part.staves)
    if (CMeasure* measure = StaffMeasureOf(staff, b)) repeat = repeat || measure->IsRepeatLastMeasure();
  if (!repeat) return;
  x.StartElement("attributes", false, false);
  for (size_t s = 0; s < part.staves.size(); ++s)
    if (CMeasure* measure = StaffMeasureOf(part.staves[s], b)) AddMeasureStyle(x, measure, static_cast<int>(s), false);
  x.FinishElement();
}

// One key without a staff number stands for all staffs if none differs from the first in kind or
// count. Otherwise each staff gets its own, numbered. A staff without a key is not counted as
// differing, and a missing key on the first staff leads to the single form.
void CQVFtoMusicXML::SaveKeySignatures(CXMLCreator& x, CMusicXMLPart& part, int b) {
  CMeasure* first = StaffMeasureOf(part.staves.front(), b);
  CKeySignatureChunk* key = first != nullptr ? first->GetKeySignature() : nullptr;
  bool differs = false;
  if (key != nullptr)
    for (CStaff* staff : part.staves) {
      CMeasure* measure = StaffMeasureOf(staff, b);
      CKeySignatureChunk* other = measure != nullptr ? measure->GetKeySignature() : nullptr;
      if (other != nullptr && (other->GetKind() != key->GetKind() || other->GetCount() != key->GetCount()))
        differs = true;
    }
  if (!differs) {
    AddKeySignature(x, key, -1);
    return;
  }
  for (size_t s = 0; s < part.staves.size(); ++s) {
    CMeasure* measure = StaffMeasureOf(part.staves[s], b);
    AddKeySignature(x, measure != nullptr ? measure->GetKeySignature() : nullptr, static_cast<int>(s));
  }
}

void CQVFtoMusicXML::AddKeySignature(CXMLCreator& x, CKeySignatureChunk* key, int s) {
  CKeySignatureChunk* previous = key != nullptr ? key->GetPrevious() : nullptr;
  // A key equal to the one before it writes nothing, so a caller can't count on an element being
  // produced.
  if (previous != nullptr && previous->GetKind() == key->GetKind() && previous->GetCount() == key->GetCount()) return;
  x.StartElement("key", false, s >= 0);
  if (s >= 0) {
    x.AddAttribute("number", s + 1);
    x.FinishAttributeSection();
  }
  if (key == nullptr) {
    x.AddSimpleElement("fifths", 0);
  } else {
    if (previous != nullptr) {
      const int cancelled =
          previous->GetKind() == key->GetKind() ? previous->GetCount() - key->GetCount() : previous->GetCount();
      if (cancelled > 0) x.AddSimpleElement("cancel", previous->GetKind() == KEY_FLATS ? -cancelled : cancelled);
    }
    // MusicXML counts flats as negative fifths: three sharps give 3 and three flats give -3. A
    // missing key is written above as 0, with neither sharps nor flats.
    x.AddSimpleElement("fifths", key->GetKind() == KEY_SHARPS ? key->GetCount() : -key->GetCount());
  }
  x.FinishElement();
}

// Works like the keys, but stricter: through SameTime, a staff with a measure and no signature
// differs from one that has a signature, and then each staff is written separately. Staffs without
// a measure at this bar are ignored in the comparison.
void CQVFtoMusicXML::SaveTimeSignatures(CXMLCreator& x, CMusicXMLPart& part, int b) {
  CMeasure* first = StaffMeasureOf(part.staves.front(), b);
  CTimeSignatureChunk* time = first != nullptr ? first->GetTimeSignature() : nullptr;
  bool same = true;
  for (CStaff* staff : part.staves) {
    CMeasure* measure = StaffMeasureOf(staff, b);
    if (measure != nullptr && !SameTime(measure->GetTimeSignature(), time)) same = false;
  }
  if (same) {
    AddTimeSignature(x, time, -1);
    return;
  }
  for (size_t s = 0; s < part.staves.size(); ++s) {
    CMeasure* measure = StaffMeasureOf(part.staves[s], b);
    AddTimeSignature(x, measure != nullptr ? measure->GetTimeSignature() : nullptr, static_cast<int>(s));
  }
}

// A denominator of 0 selects the symbol form: a numerator of 2 is written as "cut" with 2/2, and
// one of 4 as "common" with 4/4. A null signature is written as 4/4, in line with MeasureLength.
void CQVFtoMusicXML::AddTimeSignature(CXMLCreator& x, CTimeSignatureChunk* time, int s) {
  const bool symbol = time != nullptr && time->GetDenominator() == 0;
  x.StartElement("time", false, s >= 0 || symbol);
  if (s >= 0) x.AddAttribute("number", s + 1);
  if (symbol) x.AddAttribute("symbol", time->GetNumerator() == 2 ? "cut" : "common");
  // Must use the same condition as the third argument of StartElement above, so that the section
  // is closed exactly when it was opened.
  if (s >= 0 || symbol) x.FinishAttributeSection();
  if (time == nullptr) {
    x.AddSimpleElement("beats", 4);
    x.AddSimpleElement("beat-type", 4);
  } else {
    x.AddSimpleElement("beats", time->GetNumerator());
    x.AddSimpleElement("beat-type", symbol ? time->GetNumerator() : time->GetDenominator());
  }
  x.FinishElement();
}

// The clef type is the row index in the table. A type outside 0..11 falls back to row 0, and a
// null clef gives the sign "none". An s below 0 leaves out the staff number.
void CQVFtoMusicXML::AddClef(CXMLCreator& x, CClefChunk* clef, int s) {
  struct Row {
    const char* sign;
    int line;
    int octave;
  };
  static const Row kRows[12] = {{"G", 2, 0},          {"G", 2, 0},   {"F", 4, 0},  {"C", 2, 0},
                                {"C", 3, 0},          {"C", 4, 0},   {"G", 2, 1},  {"G", 2, -1},
                                {"F", 4, 1},          {"F", 4, -1},  {"percussion", 0, 0}, {"TAB", 5, 0}};
  x.StartElement("clef", false, s >= 0);
  if (s >= 0) {
    x.AddAttribute("number", s + 1);
    x.FinishAttributeSection();
  }
  const int type = clef != nullptr ? clef->GetClefType() : -1;
  if (clef == nullptr) {
    x.AddSimpleElement("sign", "none");
  } else {
    const Row& row = kRows[type >= 0 && type < 12 ? type : 0];
    x.AddSimpleElement("sign", row.sign);
    if (row.line != 0) x.AddSimpleElement("line", row.line);
    if (row.octave != 0) x.AddSimpleElement("clef-octave-change", row.octave);
  }
  x.FinishElement();
}

// A clef in the middle of a bar takes effect where it stands among the notes, so it gets an
// attributes element of its own at that point.
void CQVFtoMusicXML::AddClefChange(CXMLCreator& x, CClefChunk* clef, int s, int staffCount) {
  x.StartElement("attributes", false, false);
  AddClef(x, clef, staffCount < 2 ? -1 : s);
  x.FinishElement();
}

void CQVFtoMusicXML::AddStaffDetails(CXMLCreator& x, CMeasure* measure, int s) {
  x.StartElement("staff-details", false, true);
  if (s >= 0) x.AddAttribute("number", s + 1);
  x.AddAttribute("print-object", measure->IsShown() ? "yes" : "no");
  x.FinishAttributeSection();
  const bool tablature = measure->IsTabulatureMeasure();
  // Other staffs leave the number out and so get MusicXML's usual five lines.
  if (tablature || measure->IsPercussionMeasure()) x.AddSimpleElement("staff-lines", measure->GetRealNumStaffLines());
  if (tablature) {
    static const char kSteps[6] = {'E', 'A', 'D', 'G', 'B', 'E'};
    static const int kOctaves[6] = {3, 3, 4, 4, 4, 5};
    const int lines = measure->GetRealNumStaffLines();
    // Beyond six lines the tuning table repeats its top string.
    for (int i = 1; i <= lines; ++i) {
      const int row = std::min(i, 6) - 1;
      x.StartElement("staff-tuning", false, true);
      x.AddAttribute("line", i);
      x.FinishAttributeSection();
      x.AddSimpleElement("tuning-step", std::string(1, kSteps[row]).c_str());
      // The table holds the octaves for six strings; with any other number of lines they are one
      // lower. Six lines run from E3 to E5, and four lines give E2, A2, D3 and G3.
      x.AddSimpleElement("tuning-octave", kOctaves[row] - (lines == 6 ? 0 : 1));
      x.FinishElement();
    }
  }
  if (measure->IsShown())
    x.AddSimpleElement("staff-size", measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) * 10 / 54);
  x.FinishElement();
}

// Takes the transposition from the instrument of voice 0. With none, or one of 0 semitones, no
// element is written.
void CQVFtoMusicXML::AddTranspose(CXMLCreator& x, CStaff* staff) {
  CMidiInstrument* instrument = staff->GetInstrument(0);
  const int t = instrument != nullptr ? instrument->GetTransposition() : 0;
  if (t == 0) return;
  static const int kDiatonic[23] = {-6, -6, -5, -5, -4, -3, -3, -2, -2, -1, -1, 0,
                                    1,  1,  2,  2,  3,  4,  4,  5,  5,  6,  6};
  // The remainder keeps the sign of t, so c lies in -11..11 and c + 11 in 0..22, the bounds of the
  // table. For t = -14, c is -2, the diatonic step is -1 and the octave change is -1.
  const int c = t % 12;
  x.StartElement("transpose", false, false);
  x.AddSimpleElement("diatonic", kDiatonic[c + 11]);
  x.AddSimpleElement("chromatic", c);
  x.AddSimpleElement("octave-change", t / 12);
  x.FinishElement();
}

void CQVFtoMusicXML::AddMeasureStyle(CXMLCreator& x, CMeasure* measure, int s, bool atStart) {
  const int rests = measure->GetSystem() != nullptr ? measure->GetSystem()->GetMultiRest() : 0;
  // A multi-measure rest counts only at the start of a bar, and there it takes precedence over a
  // repeat sign. At the end of a bar only a repeated measure has something to write, its "stop".
  if (!((atStart && rests != 0) || measure->IsRepeatLastMeasure())) return;
  x.StartElement("measure-style", false, true);
  x.AddAttribute("number", s + 1);
  x.FinishAttributeSection();
  if (atStart && rests != 0) {
    x.AddSimpleElement("multiple-rest", rests);
  } else {
    x.StartElement("measure-repeat", false, true);
    x.AddAttribute("type", atStart ? "start" : "stop");
    x.FinishAttributeSection();
    x.FinishElement();
  }
  x.FinishElement();
}

// Lists the set bits as 1-based numbers, so a set of 5 (bits 0 and 2) gives "1, 3". An empty set
// gives an empty text.
CString CQVFtoMusicXML::GenerateEndingsText(unsigned int set) {
  CString text;
  for (int i = 0; i < 32; ++i) {
    if (!(set & (1u << i))) continue;
    if (!text.IsEmpty()) text += ", ";
    text += Format("%i", i + 1);
  }
  return text;
}

void CQVFtoMusicXML::AddBarlineInfo(CXMLCreator& x, CBarlineChunk* barline, bool left) {
  if (barline == nullptr) return;
  // Directions are not part of a barline element. Those at the end of a bar go before the right
  // barline, and those at the start go after the left one.
  if (!left) AddEndingJumpSymbols(x, barline);
  const int type = barline->GetStyle();
  const bool endings = left ? barline->GetAltRepeatNum() != 0 : barline->GetAltRepeatEnd();
  // One style can mean different things on its two sides. On the left, styles 4, 6, 7 and 8 are
  // drawn specially; on the right, 2, 3 and 5 to 8. Style 6 thus closes a repeat at the end of one
  // bar and opens another at the start of the next.
  const bool styled = left ? (type == 4 || type >= 6) && type <= 8 : (type == 2 || type == 3 || (type >= 5 && type <= 8));
  if (styled || endings) {
    x.StartElement("barline", false, true);
    x.AddAttribute("location", left ? "left" : "right");
    x.FinishAttributeSection();
    const char* style = nullptr;
    if (left && styled) style = "heavy-light";
    if (!left && styled) style = (type == 2 || type == 7) ? "light-light" : "light-heavy";
    if (style != nullptr) x.AddSimpleElement("bar-style", style);
    // In the DTD a barline's children come in the order bar-style, ending, repeat, and both
    // branches follow it.
    if (left) {
      if (endings) {
        x.StartElement("ending", false, true);
        x.AddAttribute("number", GenerateEndingsText(barline->GetAltRepeatNum()));
        x.AddAttribute("type", "start");
        x.FinishAttributeSection();
        x.FinishElement();
      }
      if (styled) {
        x.StartElement("repeat", true, true);
        x.AddAttribute("direction", "forward");
        x.FinishAttributeSection();
      }
    } else {
      const unsigned int set = endings ? barline->GetAltRepeatEndNum(nullptr) : 0;
      if (set != 0) {
        x.StartElement("ending", false, true);
        x.AddAttribute("number", GenerateEndingsText(set));
        x.AddAttribute("type", "stop");
        x.FinishAttributeSection();
        x.FinishElement();
      }
      if (type == 5 || type == 6) {
        x.StartElement("repeat", true, true);
        x.AddAttribute("direction", "backward");
        x.FinishAttributeSection();
      }
    }
    x.FinishElement();
  }
  if (left) AddBeginingJumpSymbols(x, barline);
}

// The order of the list is the order of writing. Kinds 6 and 8 are missing because
// AddBeginingJumpSymbols writes them at the start of a bar.
void CQVFtoMusicXML::AddEndingJumpSymbols(CXMLCreator& x, CBarlineChunk* barline) {
  for (int kind : {1, 2, 3, 4, 5, 7, 9, 11, 12})
    if (barline->HasJumpSymbol(kind)) AddJumpSymbol(x, kind);
}

void CQVFtoMusicXML::AddBeginingJumpSymbols(CXMLCreator& x, CBarlineChunk* barline) {
  for (int kind : {8, 6})
    if (barline->HasJumpSymbol(kind)) AddJumpSymbol(x, kind);
}

// Kinds 6 and 8 become the segno and coda signs, which are empty elements and need no
// FinishElement; the others take their text from the table. The two calls at the end close
// direction-type and then the direction opened by StartDirection.
void CQVFtoMusicXML::AddJumpSymbol(CXMLCreator& x, int kind) {
  static const char* const kWords[13] = {nullptr,     "D.C. al Coda", "D.S. al Coda", "D.C. al Fine", "D.C. al Segno",
                                         "Fine",      nullptr,        "D.S. al Fine", nullptr,        "To Coda",
                                         nullptr,     "D.C.",         "D.S."};
  StartDirection(x, -1);
  x.StartElement("direction-type", false, false);
  if (kind == 6) x.StartElement("segno", true, false);
  else if (kind == 8) x.StartElement("coda", true, false);
  else if (kind > 0 && kind < 13 && kWords[kind] != nullptr) x.AddSimpleElement("words", kWords[kind]);
  x.FinishElement();
  x.FinishElement();
}

// Turns the 0-based staff into MusicXML's 1-based number. A negative s, used for a part with one
// staff, writes nothing.
void CQVFtoMusicXML::AddStaffElement(CXMLCreator& x, int s) {
  if (s >= 0) x.AddSimpleElement("staff", s + 1);
}

// A positive placement means below, a negative one above, and 0 leaves the attribute out. The
// direction stays open on return, so the caller adds its content and closes it with FinishElement.
void CQVFtoMusicXML::StartDirection(CXMLCreator& x, int placement) {
  x.StartElement("direction", false, placement != 0);
  if (placement != 0) {
    x.AddAttribute("placement", placement > 0 ? "below" : "above");
    x.FinishAttributeSection();
  }
}
