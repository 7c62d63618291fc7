// The measures of the MusicXML import: running time, attributes, durations,
// backup and forward, barlines and layout breaks.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "musicxml/CMusicXMLImport.h"
#include "operations/IScoreDocument.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/atoms/COpDurationChunkVoice.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/IPropertiesOwner.h"

namespace {

// A missing element gives 0, and so does text that does not start with a number. Callers that need
// another range clamp the result themselves.
int ElementNumber(const CQZXmlElement* element) { return element != nullptr ? std::atoi(element->m_strText) : 0; }

// The document's number of its first bar.
const unsigned int kFirstBarNumber = 8242;

}  // namespace

// Each division owns u units of the bar's 32768, and an event stands on the last unit of its slot.
// With u = 8192 (4/4, one division a quarter), t = 0 gives 8191 and t = 3 gives 32767. The product
// is formed in 64 bits so that a large or negative t reaches the clamp without overflowing.
int CMusicXMLImport::PositionFor(int u, int t, int offset) {
  const long long position = static_cast<long long>(u) * (static_cast<long long>(t) + 1) - 1 + offset;
  return static_cast<int>(std::clamp(position, 0LL, 32768LL));
}

// The length is the bar's nominal length in divisions, 0 when there is no beat type. Up to the
// logical width a whole number of units per division is enough. Beyond it that number would stay
// at 1 and late events would pile up at the right edge, so the position is scaled over the whole
// bar instead. With twice as many divisions as units, t = 3 gives 4 / 2 - 1 = 1.
int CMusicXMLImport::EventPosition(int t) const {
  const long long length =
      m_nBeatType > 0 ? static_cast<long long>(m_nBeats) * m_nDivisions * 4 / m_nBeatType : 0;
  if (length <= QVF_LOGICAL_WIDTH) return PositionFor(m_nDivisionLength, t, 0);
  const long long position = (static_cast<long long>(t) + 1) * QVF_LOGICAL_WIDTH / length - 1;
  return static_cast<int>(std::clamp(position, 0LL, static_cast<long long>(QVF_LOGICAL_WIDTH)));
}

// Units per division for a bar of the given time signature. 6/8 with d = 2 has 6 * 2 * 4 / 8 = 6
// divisions, so each gets 32768 / 6 = 5461 units. The remainder is dropped, so the last slot may
// end a few units before the bar does.
int CMusicXMLImport::DivisionLength(int beats, int beatType, int d, int previous) {
  // Returning here also keeps the division by beatType below from dividing by zero.
  if (beatType == 0) return 8;
  const long long length = static_cast<long long>(beats) * d * 4 / beatType;
  // A measure without length keeps the previous division length; a measure
  // longer than the logical scale still gives every division one unit.
  if (length <= 0) return previous;
  return std::max(1, static_cast<int>(32768 / length));
}

// Has to run after each change of beats, beat type or divisions, because note and clef positions
// are computed from the stored result. The old value is passed in so that a bar without length
// keeps it.
void CMusicXMLImport::CalcDivisionLength() {
  m_nDivisionLength = DivisionLength(m_nBeats, m_nBeatType, m_nDivisions, m_nDivisionLength);
}

void CMusicXMLImport::CalculateDuration(int n, int d, QVF_DURATION& code, int& dots) {
  const double q = d > 0 ? static_cast<double>(n) / d : 1.0;
  static const struct {
    double atLeast;
    int code;
    int dots;
  } kRows[] = {{8, 1, 0},   {6, 2, 1},   {4, 2, 0},    {3.5, 3, 2},   {3, 3, 1},      {2, 3, 0},      {1.5, 4, 1},
               {1, 4, 0},   {0.5, 5, 0}, {0.25, 6, 0}, {0.125, 7, 0}, {0.0625, 8, 0}};
  for (const auto& row : kRows)
    if (q >= row.atLeast) {
      code = static_cast<QVF_DURATION>(row.code);
      dots = row.dots;
      return;
    }
  code = static_cast<QVF_DURATION>(9);
  dots = 0;
}

// Bars are appended until the index exists. The first part to reach a bar thus creates it, and
// later parts get the same one back, which keeps the parts aligned by measure index.
CSystem* CMusicXMLImport::CreateNewSystem(int measureIndex) {
  CSystemManager* grid = m_pPart->GetSystemManager();
  while (grid->GetNumOfSystems() <= measureIndex) {
    CSystem* bar = grid->InsertNewSystem(m_pOperator, static_cast<unsigned long>(grid->GetNumOfSystems()), false);
    // Without this exit the loop would not end, since a failed insertion leaves the count where it
    // was.
    if (bar == nullptr) return nullptr;
  }
  return grid->GetSystemRef(static_cast<unsigned long>(measureIndex));
}

// Finds the measure where a staff of the part crosses a bar. The staff's position in the grid is
// looked up on each call instead of being stored. Null means that the staff or the bar is not
// there, and callers check for it; partIndex itself is not checked and must name an existing part.
CMeasure* CMusicXMLImport::MeasureOf(int partIndex, int staffIndex, int measureIndex) {
  SXmlStaff* record = GetStaff(*m_Parts[static_cast<size_t>(partIndex)], staffIndex);
  if (record == nullptr || record->staff == nullptr) return nullptr;
  CSystemManager* grid = m_pPart->GetSystemManager();
  CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(measureIndex));
  if (bar == nullptr) return nullptr;
  return bar->GetMeasureRef(static_cast<int>(grid->FindStaffPosition(record->staff)));
}

// Gives the line count now in force to the bar's measures on all staves of the part. It has to
// come before the notes, because tablature lines and percussion positions are worked out from the
// measure's line count.
void CMusicXMLImport::SetupMeasureStaffLines(int measureIndex, int partIndex) {
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  for (size_t s = 0; s < part.staves.size(); ++s)
    if (CMeasure* measure = MeasureOf(partIndex, static_cast<int>(s), measureIndex))
      measure->AutoSetupNumLines(m_nStaffLines);
}

// Walks the children in file order with a running time t, counted in divisions from the start of
// the bar. Notes, backups and forwards move t, and attributes place clefs by it. The last stem
// made is handed from note to note so that chord notes can join it. Voices are sorted out when all
// the children are in.
bool CMusicXMLImport::Import_measure(CQZXmlElement* element, int measureIndex, int partIndex) {
  CSystem* bar = CreateNewSystem(measureIndex);
  if (bar == nullptr) return false;
  // Tuplets left open by the previous measure must not take in notes of this one.
  m_OpenTuplets.clear();
  int t = 0;
  int reached = 0;  // the furthest position the measure's notes and moves reach
  CDurationChunk* last = nullptr;
  // The bar has been created by now, so an empty measure still holds its place and later measures
  // keep their index.
  if (element->m_nChildren == 0) return false;
  if (measureIndex == 0 && partIndex == 0) Import_measure_firstnumber(element);
  SetupMeasureStaffLines(measureIndex, partIndex);
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("attributes")) {
      Import_measure_attributes(child, partIndex, measureIndex, t);
      // The attributes may have changed the line count, and the notes that follow in this same bar
      // depend on it.
      SetupMeasureStaffLines(measureIndex, partIndex);
    } else if (child->Is("note")) {
      Import_measure_note(child, partIndex, measureIndex, t, last);
    } else if (child->Is("backup")) {
      Import_measure_backup(child, t);
    } else if (child->Is("forward")) {
      Import_measure_forward(child, partIndex, measureIndex, t);
    } else if (child->Is("direction")) {
      Import_measure_direction(child, partIndex, measureIndex, t);
    } else if (child->Is("barline")) {
      Import_measure_barline(child, partIndex, measureIndex);
    } else if (child->Is("harmony")) {
      Import_measure_harmony(child, partIndex, measureIndex, t);
    } else if (child->Is("print")) {
      Import_measure_print(child, *bar);
    }
    // A backup lowers t, so the maximum is kept instead of the final value. When a first voice
    // runs to 4, a backup returns to 0 and a second voice ends at 2, the bar still reaches 4.
    reached = std::max(reached, t);
  }
  // A bar its notes do not fill (a pick-up, or the short bar that completes
  // one) lasts as long as its notes, as the file times it: it is not held to
  // its time signature, so that it plays short and the next bar comes in on
  // time.
  const long long nominal =
      m_nBeatType > 0 ? static_cast<long long>(m_nBeats) * m_nDivisions * 4 / m_nBeatType : 0;
  // In 4/4 with two divisions a quarter the nominal length is 8, so a pick-up of one quarter
  // reaches 2 and is released. A bar in which nothing moves the time stays at reached = 0 and
  // keeps its lock.
  if (reached > 0 && reached < nominal) bar->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  for (size_t s = 0; s < part.staves.size(); ++s)
    if (CMeasure* measure = MeasureOf(partIndex, static_cast<int>(s), measureIndex)) {
      measure->SetShown(m_bMeasuresShown);
      // The voices can be sorted only when all events of the measure exist. KeepTiedVoices
      // corrects the outcome of this step and therefore has to follow it.
      measure->AutoVoices(m_pOperator);
      KeepTiedVoices(measure);
    }
  return true;
}

// The score's bars are counted from the number the file gives its first
// bar (a pick-up is commonly bar 0, so that the first full bar is 1): it
// becomes the document's first bar number, which the score keeps through a
// save and writes again on export. A number that is not a whole number in
// the document's range (a text such as "1a", or none) leaves the count at
// its default.
void CMusicXMLImport::Import_measure_firstnumber(CQZXmlElement* element) {
  CString text;
  if (!element->Attribute("number", text)) return;
  const char* digits = text.GetString();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an earlier error would
  // otherwise be taken for one of this number.
  errno = 0;
  const long number = std::strtol(digits, &end, 10);
  // end == digits means that no number was found, as with an empty text. A character left at end
  // means trailing text, so "12a" is refused while "0" and "-3" pass.
  if (end == digits || *end != '\0' || errno != 0 || number < -100000 || number > 100000) return;
  IScoreDocument* document = m_pScore->GetDocument();
  IPropertiesOwner* properties = document != nullptr ? document->GetDocProperties() : nullptr;
  if (properties != nullptr) properties->SetPropertyValue_int(kFirstBarNumber, static_cast<int>(number));
}

// The voices of a bar are sorted out from its first event on, and that
// event is ordered by pitch alone: a note tied over the barline from a note
// of the same voice in the file can land in another voice, and a tie is
// followed within one voice (in the export and by other readers). Each such
// stem of the first event goes back into its tied note's voice, unless an
// earlier stem of the event took that voice already; every event of the bar
// takes the same order, so that the voices traced through the bar stay
// together. A tie the file writes from one voice into another is left so.
void CMusicXMLImport::KeepTiedVoices(CMeasure* measure) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : measure->GetChunks())
    if (chunk != nullptr && chunk->GetType() == CVerticalEventChunk::kType)
      events.push_back(static_cast<CVerticalEventChunk*>(chunk));
  // Grace events do not count as the first event; a bar with nothing but grace events is left as
  // it is.
  auto first = std::find_if(events.begin(), events.end(), [](CVerticalEventChunk* e) { return !e->IsGrace(); });
  if (first == events.end()) return;
  int slotOf[VE_VOICE_COUNT] = {0, 1, 2, 3};  // the new slot of each old slot
  bool kept[VE_VOICE_COUNT] = {false, false, false, false};
  bool moved = false;
  for (int k = 0; k < VE_VOICE_COUNT; ++k) {
    CDurationChunk* chunk = (*first)->GetStem(k);
    // The set is filled by Import_measure_note with stems whose tie starts and ends in one voice
    // of the file. An empty stem slot is not in it, so this test also keeps a null chunk from
    // being used below.
    if (m_TiedInVoice.count(chunk) == 0) continue;
    CDurationChunk* from = chunk->GetProperlyTiedStem(0);
    // The stem tied from must lie in another measure, since a tie within the bar does not cross
    // the barline.
    if (from == nullptr || from->GetProperlyTiedStem(1) == nullptr || from->GetParentMeasure() == measure) continue;
    const int voice = from->GetVoice();
    if (voice < 0 || voice >= VE_VOICE_COUNT) continue;
    // slotOf starts as 0 to 3 and is changed by swaps alone, so it holds each voice exactly once
    // and the search finds a voice in range.
    const int holder = static_cast<int>(std::find(slotOf, slotOf + VE_VOICE_COUNT, voice) - slotOf);
    if (holder != k && kept[holder]) continue;
    if (holder != k) {
      // A swap keeps the assignment free of gaps and duplicates. If the stem in slot 0 was tied
      // from voice 1, slotOf turns from 0, 1, 2, 3 into 1, 0, 2, 3, and the stem that held voice 1
      // moves to voice 0.
      std::swap(slotOf[k], slotOf[holder]);
      moved = true;
    }
    kept[k] = true;
  }
  if (!moved) return;
  // A voice the user fixed stays where it is.
  for (CVerticalEventChunk* event : events)
    for (int k = 0; k < VE_VOICE_COUNT; ++k)
      if (CDurationChunk* chunk = event->GetStem(k))
        if (chunk->GetPermanentVoice() != -1 && slotOf[k] != k) return;
  int order[VE_VOICE_COUNT];
  // Turns the table round: slotOf tells where an old slot goes, while order tells which old slot
  // fills each new one.
  for (int k = 0; k < VE_VOICE_COUNT; ++k) order[slotOf[k]] = k;
  for (CVerticalEventChunk* event : events) event->ApplyVoiceOrder(m_pOperator, order, true);
  // The stems of a beam share the voice of its first stem.
  for (CVerticalEventChunk* event : events)
    for (int k = 0; k < VE_VOICE_COUNT; ++k) {
      CDurationChunk* chunk = event->GetStem(k);
      CBeamChunkData* beam = chunk != nullptr ? chunk->GetBeam() : nullptr;
      if (beam == nullptr || beam->GetVoice() < 0 || chunk->GetVoice() == beam->GetVoice()) continue;
      CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpDurationChunkVoice(chunk, beam->GetVoice()));
    }
}

// The children take effect in file order, and a clef is placed with the division length in force
// when it is read. Divisions and time therefore count for a clef when they stand before it.
bool CMusicXMLImport::Import_measure_attributes(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  if (element->m_nChildren == 0) return false;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("divisions")) {
      const int d = ElementNumber(child);
      // A value out of range ends the reading of this element. The earlier divisions stay in
      // force, and the children after this one are not applied.
      if (d < 1 || d > kMaxDivisions) return false;
      m_nDivisions = d;
      CalcDivisionLength();
    } else if (child->Is("key")) {
      Import_measure_attributes_key(child, partIndex, measureIndex);
    } else if (child->Is("time")) {
      Import_measure_attributes_time(child, partIndex, measureIndex);
    } else if (child->Is("staves")) {
      Import_measure_attributes_staves(child, partIndex, measureIndex);
    } else if (child->Is("clef")) {
      Import_measure_attributes_clef(child, partIndex, measureIndex, t);
    } else if (child->Is("staff-details")) {
      Import_measure_attributes_staffdetails(child);
    } else if (child->Is("transpose")) {
      Import_measure_attributes_transpose(child, partIndex);
    }
  }
  return true;
}

// Reads a key given as single steps with alterations and accepts it if it equals a normal
// signature. B and E with alter -1 match the start of the flats and give -2; F, C and G with alter
// 1 give 3. Mixed signs, double alterations and steps out of order are refused, and fifths is then
// left untouched.
bool CMusicXMLImport::KeyFromSteps(CQZXmlElement* element, int& fifths) {
  // The accidentals of a key in the order of the circle of fifths.
  static const char kSharps[] = "FCGDAEB";
  static const char kFlats[] = "BEADGCF";
  std::string steps;
  int sign = 0;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("key-step")) {
      if (child->m_strText.GetLength() != 1) return false;
      steps += child->m_strText.GetString()[0];
    } else if (child->Is("key-alter")) {
      const int alter = ElementNumber(child);
      if ((alter != 1 && alter != -1) || (sign != 0 && alter != sign)) return false;
      sign = alter;
    }
  }
  if (steps.empty() || steps.size() > 7) return false;
  if (std::strncmp(steps.c_str(), sign > 0 ? kSharps : kFlats, steps.size()) != 0) return false;
  fifths = sign * static_cast<int>(steps.size());
  return true;
}

// The key goes to every staff the part has at this moment. Staves announced later in the same
// attributes get theirs from Import_measure_attributes_staves.
bool CMusicXMLImport::Import_measure_attributes_key(CQZXmlElement* element, int partIndex, int measureIndex) {
  if (element->m_nChildren == 0) return false;
  int fifths = 0;
  if (CQZXmlElement* f = element->Child("fifths")) {
    fifths = std::clamp(ElementNumber(f), -7, 7);
  } else if (!KeyFromSteps(element, fifths)) {
    // A key of other accidentals than the circle of fifths has no key
    // signature in the score: the key in force stays.
    return false;
  }
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  for (size_t s = 0; s < part.staves.size(); ++s) {
    CMeasure* measure = MeasureOf(partIndex, static_cast<int>(s), measureIndex);
    if (measure == nullptr) continue;
    // A second key in the same measure changes the one that starts there.
    CKeySignatureChunk* key = measure->GetKeySignature();
    // GetKeySignature can return a key that began in an earlier bar. Setting that one would change
    // the earlier bars too, so a new key is inserted unless the key starts here.
    if (key == nullptr || !key->IsFirst(measure))
      key = CKeySignatureChunk::InsertKeySignature(m_pOperator, m_pOperator->GetNewID(), measure);
    // The count and the kind are stored apart, with 128 for sharps and 32 for flats: two sharps
    // become 2 and 128, three flats 3 and 32. A key without accidentals is stored as 0 and 32.
    if (key != nullptr) key->Set(std::abs(fifths), static_cast<unsigned char>(fifths > 0 ? 128 : 32), true);
  }
  return true;
}

// The signature belongs to the whole bar, so it is reached through the part's first staff. Missing
// children count as 4/4.
bool CMusicXMLImport::Import_measure_attributes_time(CQZXmlElement* element, int partIndex, int measureIndex) {
  if (element->m_nChildren == 0) return false;
  int beats = 4, beatType = 4;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("beats")) beats = ElementNumber(child);
    if (child->Is("beat-type")) beatType = ElementNumber(child);
  }
  beats = std::clamp(beats, 0, 99);
  beatType = std::clamp(beatType, 0, 128);
  CMeasure* measure = MeasureOf(partIndex, 0, measureIndex);
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar != nullptr && beats > 0 && beatType > 0) {
    CTimeSignatureChunk* time = bar->GetTimeSignature();
    // The parts usually repeat the same time signature. The first one to arrive is inserted, and a
    // signature that already starts at this bar is left as it stands.
    if (time == nullptr || !time->IsFirst(bar))
      if (CTimeSignatureChunk* made = CTimeSignatureChunk::InsertTimeSignature(m_pOperator, bar, m_pOperator->GetNewID()))
        made->Set(beats, beatType, true);
  }
  // The counts are stored even when no signature was inserted, because positions and nominal
  // lengths are computed from them. A zero here is handled in DivisionLength.
  m_nBeats = beats;
  m_nBeatType = beatType;
  CalcDivisionLength();
  return true;
}

bool CMusicXMLImport::Import_measure_attributes_staves(CQZXmlElement* element, int partIndex, int measureIndex) {
  const int n = std::clamp(ElementNumber(element), 1, kMaxStaves);
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  for (int s = 0; s < n; ++s)
    if (CMeasure* measure = MeasureOf(partIndex, s, measureIndex)) measure->SetShown(true);
  CMeasure* first = MeasureOf(partIndex, 0, measureIndex);
  CKeySignatureChunk* key = first != nullptr ? first->GetKeySignature() : nullptr;
  // In a MusicXML attributes element the key stands before the staves, so it may have been read
  // when the part had fewer staves. A key that starts in this measure is copied down to the
  // others; one merely carried over from an earlier bar is not.
  if (key != nullptr && key->IsFirst(first)) {
    for (size_t s = 1; s < part.staves.size(); ++s) {
      CMeasure* measure = MeasureOf(partIndex, static_cast<int>(s), measureIndex);
      if (measure == nullptr) continue;
      CKeySignatureChunk* own = measure->GetKeySignature();
      // A staff on which a key already starts here keeps it, so repeated staves elements do not
      // insert duplicates.
      if (own != nullptr && own->IsFirst(measure)) continue;
      if (CKeySignatureChunk* copy =
              CKeySignatureChunk::InsertKeySignature(m_pOperator, m_pOperator->GetNewID(), measure))
        copy->Set(key->GetCount(), key->GetKind(), true);
    }
  }
  return true;
}

// Places a clef at the current time on the staff its number names, counting from 1. A sign and
// line without a code here make it return false, and the clef in force goes on.
bool CMusicXMLImport::Import_measure_attributes_clef(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  if (element->m_nChildren == 0) return false;
  CString number("1");
  element->Attribute("number", number);
  const int staff = std::max(1, std::atoi(number)) - 1;
  CString sign("G");
  int line = 2;
  if (CQZXmlElement* s = element->Child("sign")) sign = s->m_strText;
  if (CQZXmlElement* l = element->Child("line")) line = ElementNumber(l);
  int code = 0;
  if (sign.Compare("G") == 0 && line == 2)
    code = 1;
  else if (sign.Compare("F") == 0 && line == 4)
    code = 2;
  else if (sign.Compare("C") == 0 && line >= 2 && line <= 4)
    code = line + 1;
  else if (sign.Compare("percussion") == 0)
    code = 10;
  else if (sign.Compare("TAB") == 0)
    code = 11;
  if (code == 0) return false;
  CMeasure* measure = MeasureOf(partIndex, staff, measureIndex);
  if (measure == nullptr) return false;
  const int u = m_nDivisionLength;
  // The clef goes half a division before the slot of t, so that it comes ahead of an event at t.
  // With u = 2048 and t = 4 it stands at 7168 and the event at 10239. At t = 0 the result is
  // negative and is clamped to the start of the bar.
  const int position = static_cast<int>(std::clamp(static_cast<long long>(u) * t - u / 2, 0LL, 32768LL));
  CClefChunk* clef = CClefChunk::InsertClef(m_pOperator, measure, position, m_pOperator->GetNewID());
  if (clef == nullptr) return false;
  clef->SetClefTypeDirect(static_cast<ClefType>(code));
  return true;
}

// The clef goes to the start of the staff's first measure and not to the measure passed in, so
// that it stands ahead of the notes that follow.
CClefChunk* CMusicXMLImport::DefaultClef(CMeasure* measure) {
  CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
  CMeasure* first = staff != nullptr ? staff->GetMeasure(0) : nullptr;
  if (first == nullptr) return nullptr;
  CClefChunk* clef = CClefChunk::InsertClef(m_pOperator, first, 0, m_pOperator->GetNewID());
  if (clef != nullptr) clef->SetClefTypeDirect(static_cast<ClefType>(1));
  return clef;
}

// Both values are kept in the importer and stay in force for later bars until another
// staff-details changes them. The line count is applied right after the attributes, the visibility
// at the end of Import_measure.
bool CMusicXMLImport::Import_measure_attributes_staffdetails(CQZXmlElement* element) {
  CString shown;
  if (element->Attribute("print-object", shown)) {
    if (shown.Compare("no") == 0) m_bMeasuresShown = false;
    if (shown.Compare("yes") == 0) m_bMeasuresShown = true;
  }
  if (CQZXmlElement* lines = element->Child("staff-lines")) m_nStaffLines = std::clamp(ElementNumber(lines), 0, 32);
  return true;
}

// Semitones between the written and the sounding pitch, held to four octaves
// either way; an empty text gives none.
bool CMusicXMLImport::Import_measure_attributes_transpose_chromatic(CQZXmlElement* element, int& semitones) {
  if (element->m_strText.IsEmpty()) return false;
  semitones = std::clamp(ElementNumber(element), -48, 48);
  return true;
}

// Sets the interval on the four voice instruments of the part's first staff. Percussion staves are
// left out, as their keys select sounds and not pitches.
bool CMusicXMLImport::Import_measure_attributes_transpose(CQZXmlElement* element, int partIndex) {
  CQZXmlElement* chromatic = element->Child("chromatic");
  int semitones = 0;
  if (chromatic == nullptr || !Import_measure_attributes_transpose_chromatic(chromatic, semitones)) return false;
  SXmlStaff* record = GetStaff(*m_Parts[static_cast<size_t>(partIndex)], 0);
  if (record == nullptr || record->staff == nullptr || record->staff->IsPercussionStaff()) return false;
  for (int voice = 0; voice < 4; ++voice)
    if (CMidiInstrument* instrument = record->staff->GetInstrument(voice)) instrument->SetTransposition(semitones);
  return true;
}

// Moves the time back, so that another voice can be written from an earlier point. A negative
// duration counts as 0. The time may drop below zero within the bound, and the position functions
// then clamp to the start of the bar.
bool CMusicXMLImport::Import_measure_backup(CQZXmlElement* element, int& t) {
  if (element->m_nChildren == 0) return false;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext)
    if (child->Is("duration"))
      t = std::clamp(t - std::clamp(ElementNumber(child), 0, kMaxDivisions * 64), -kMaxDivisions * 64, kMaxDivisions * 64);
  return true;
}

// Without a voice this just moves the time on. With one, the gap is also written as a rest, so
// that the voice has no hole there.
bool CMusicXMLImport::Import_measure_forward(CQZXmlElement* element, int partIndex, int measureIndex, int& t) {
  if (element->m_nChildren == 0) return false;
  int n = 0, voice = -1, staff = 0;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("duration")) n = std::clamp(ElementNumber(child), 0, kMaxDivisions * 64);
    if (child->Is("voice")) voice = ElementNumber(child) - 1;
    if (child->Is("staff")) staff = std::max(0, ElementNumber(child) - 1);
  }
  if (voice != -1) {
    // Voice numbers wrap into the four the score has: voice 5 of the file becomes 0. The added 4
    // keeps a negative number from giving a negative remainder.
    voice = ((voice % 4) + 4) % 4;
    QVF_DURATION code;
    int dots = 0;
    CalculateDuration(n, m_nDivisions, code, dots);
    if (CMeasure* measure = MeasureOf(partIndex, staff, measureIndex)) {
      const int position = EventPosition(t);
      // Events at one position are shared by the voices, so an existing one is used before a new
      // one is made.
      CVerticalEventChunk* event = measure->FindVEforLogical(position, true, false);
      if (event == nullptr) event = CVerticalEventChunk::Create(m_pOperator, measure, position);
      if (event != nullptr) {
        // If the voice is taken at this event, the rest goes to a free one. If none is free the
        // rest is dropped, but the time below still moves on.
        if (!event->CanAddVoice(voice)) voice = event->FindFreeVoice();
        if (voice >= 0 && voice < 4)
          if (CRestChunk* rest = CRestChunk::Create(m_pOperator, event, voice, code)) rest->SetNumDotsDirect(dots);
      }
    }
  }
  // The sum is formed in 64 bits and capped, so a row of long forwards cannot overflow t.
  t = static_cast<int>(std::min<long long>(static_cast<long long>(t) + n, kMaxDivisions * 64LL));
  return true;
}

bool CMusicXMLImport::Import_measure_barline(CQZXmlElement* element, int partIndex, int measureIndex) {
  CString location("right");
  element->Attribute("location", location);
  const bool left = location.Compare("left") == 0;
  // A barline in the middle of the measure has no counterpart here and is skipped.
  if (!left && location.Compare("right") != 0) return false;
  CMeasure* measure = MeasureOf(partIndex, 0, measureIndex);
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  CBarlineChunk* barline = bar != nullptr ? bar->GetBarline(left) : nullptr;
  if (barline == nullptr) return false;
  CString style, direction;
  // A repeat is played twice unless the file gives a positive number of times, which is held to
  // 99.
  int count = 2;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("bar-style")) style = child->m_strText;
    if (child->Is("repeat")) {
      child->Attribute("direction", direction);
      CString times;
      if (child->Attribute("times", times) && std::atoi(times) > 0) count = std::min(std::atoi(times), 99);
    }
  }
  // The present style matters because other parts, or the repeat on the other side, may have set
  // this barline before. The new style is combined with it and does not simply replace it.
  const int type = barline->GetProperty(BARLINE_STYLE);
  int next = type;
  if (style.Compare("light-heavy") == 0) {
    // A plain line (1) becomes a closing repeat (5), and one that already opens a repeat (4)
    // becomes a line that does both (6). Any other style stays, so reading the same barline from a
    // second part changes nothing.
    if (direction.Compare("backward") == 0)
      next = type == 1 ? 5 : type == 4 ? 6 : type;
    else if (type == 1)
      next = 3;
  } else if (style.Compare("light-light") == 0 || style.Compare("heavy-heavy") == 0) {
    // Just a plain line becomes a double one, so a repeat or final line set earlier is not
    // weakened.
    if (type == 1) next = 2;
  } else if (style.Compare("heavy-light") == 0 && direction.Compare("forward") == 0) {
    next = type == 2 ? 7 : type == 1 ? 4 : type == 3 ? 8 : type == 5 ? 6 : type;
    barline->SetPropertyDirect(BARLINE_STYLE, next);
    barline->SetProperty(m_pOperator, BARLINE_REPEAT_COUNT, count);
    return true;
  }
  barline->SetPropertyDirect(BARLINE_STYLE, next);
  return true;
}

// A break belongs in front of the bar, so it is stored on the opening barline. A new page takes
// precedence over the new-system attribute.
bool CMusicXMLImport::Import_measure_print(CQZXmlElement* element, CSystem& bar) {
  CString newSystem, newPage;
  const bool hasPage = element->Attribute("new-page", newPage);
  element->Attribute("new-system", newSystem);
  CBarlineChunk* opening = bar.GetBarline(true);
  if (opening == nullptr) return false;
  int mode = 0;
  if (hasPage && newPage.Compare("no") != 0)
    mode = BARLINE_BREAK_PAGE;
  else if (newSystem.Compare("no") == 0)
    mode = BARLINE_KEEP_IN_LINE;
  // Mode 0 is written as well, so the last print element read for a bar decides, whatever an
  // earlier part had set.
  opening->SetProperty(m_pOperator, BARLINE_BREAK, mode);
  return true;
}
