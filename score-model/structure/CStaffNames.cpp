// CStaff: names, template, voice instruments, drum set, staff lines and the
// conversions between melody, percussion and tablature staves.
#include <algorithm>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpStaffDrumSet.h"
#include "score-model/atoms/COpStaffNameAbbr.h"
#include "score-model/atoms/COpStaffTemplate.h"
#include "score-model/atoms/COpStaffVoiceInstr.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILyricDictionary.h"
#include "services/CProgressInterface.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "score-base/user-libraries/CVoices.h"

namespace {

// The ossia ids are loaded as the names GetName returns for an ossia; the undo ids label the
// operations opened below.
const unsigned int IDS_OSSIA_ABOVE = 63065;
const unsigned int IDS_OSSIA_BELOW = 63066;
const unsigned int IDS_UNDO_CHANGE_CONTROLLER = 44147;
const unsigned int IDS_UNDO_DRUM_SET = 44160;
const unsigned int IDS_UNDO_STAFF_KIND = 44070;

const int kPanController = 10;
// SetInstrumentNumber stores this value in place of a program that equals the template's own, and
// MakeTabulature gives it to the voices it resets.
const unsigned char kTemplateProgram = 255;
// The template a converted tablature takes: six strings, any other count.
const int kSixStringTemplate = 9;
const int kOtherTablatureTemplate = 13;

CString LoadText(unsigned int id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Progress calls that may have no interface behind them.
void Begin(CProgressInterface* progress, int steps) {
  if (progress != nullptr) progress->BeginSubproces(steps);
}
void Step(CProgressInterface* progress) {
  if (progress != nullptr) progress->Step(1);
}
void End(CProgressInterface* progress) {
  if (progress != nullptr) progress->EndSubproces();
}

}  // namespace

// Names and template.

CString CStaff::GetName() const {
  // An ossia ignores any name of its own: type 1 gives the first text, every other ossia type the
  // second.
  if (IsOssia()) return LoadText(m_nStaffType == 1 ? IDS_OSSIA_ABOVE : IDS_OSSIA_BELOW);
  return GetInstrumentStaffName();
}

CString CStaff::GetNameAbbr() const {
  if (IsOssia()) return CString();
  // An empty own abbreviation means that the template's applies; SetNameAndNameAbbr relies on this
  // when it blanks a matching text.
  if (!m_strNameAbbr.IsEmpty()) return m_strNameAbbr;
  const VOICE_TEMPLATE* voice = GetInstrumentTemplate();
  return voice == nullptr ? CString() : CString(voice->abbr);
}

// Texts equal to the template's are stored as empty, so the staff keeps only what differs. With a
// template named "Flute" / "Fl.", the arguments "Flute" and "Fl. 1" are stored as "" and "Fl. 1".
void CStaff::SetNameAndNameAbbr(CScoreOperator* op, CString name, CString abbreviation) {
  if (const VOICE_TEMPLATE* voice = GetInstrumentTemplate()) {
    if (name == CString(voice->name)) name = CString();
    if (abbreviation == CString(voice->abbr)) abbreviation = CString();
  }
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffNameAbbr(this, name, abbreviation));
  else
    COpStaffNameAbbr::DoIt(this, name, abbreviation);
  // Must come after the fields have changed, because the chunk takes its text from GetName.
  UpdateNameChunk(op);
}

// An index outside the score's voice list is ignored and the old one stays. Without a part or
// score the range can't be checked, so nothing changes then either.
void CStaff::SetTemplateIndexDirect(int index) {
  CPart* part = GetPart();
  CScore* score = part != nullptr ? part->GetScore() : nullptr;
  if (score != nullptr && index >= 0 && index < score->GetVoices().GetCount()) m_nTemplateIndex = index;
}

void CStaff::SetTemplateIndex(CScoreOperator* op, int index) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffTemplate(this, index));
  else
    COpStaffTemplate::DoIt(this, index);
  // The staff's name can depend on the template, so the name chunk is brought into line after the
  // switch.
  UpdateNameChunk(op);
}

CMetaEvChunk* CStaff::FindNameChunkIn(const CMeasure& measure) {
  for (CMeasureChunk* chunk : measure.GetChunks())
    if (chunk->GetType() == CMetaEvChunk::kType)
      if (auto* meta = dynamic_cast<CMetaEvChunk*>(chunk); meta != nullptr && meta->GetMetaType() == META_TRACK_NAME)
        return meta;
  return nullptr;
}

// Measures are searched in order and the first track name found wins; null entries in the measure
// list are skipped.
CMetaEvChunk* CStaff::GetNameChunk() const {
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    if (CMetaEvChunk* meta = FindNameChunkIn(*measure)) return meta;
  }
  return nullptr;
}

CMetaEvChunk* CStaff::UpdateNameChunk(CScoreOperator* op) { return UpdateNameChunk(op, GetNameChunk()); }

// Brings the track name chunk into line with GetName: an ossia loses its chunk, an existing chunk
// gets the new text, and a missing one is created in the first measure. A null current means that
// there is none yet. Returns the chunk in place afterwards, or null for an ossia or when none
// could be created.
CMetaEvChunk* CStaff::UpdateNameChunk(CScoreOperator* op, CMetaEvChunk* current) {
  CMetaEvChunk* chunk = current;
  if (IsOssia()) {
    if (chunk != nullptr) {
      if (op != nullptr)
        chunk->Remove(op, nullptr);
      else
        chunk->RemoveSelfFromMeasure(chunk->GetMeasure(), true, nullptr);
    }
    return nullptr;
  }
  CString text = GetName();
  if (chunk != nullptr) {
    // An unchanged name returns early, so it adds no edit to the operation.
    if (chunk->GetTextData() == text) return chunk;
    if (op != nullptr)
      chunk->SetTextData(op, text);
    else
      chunk->SetTextDataDirect(text);
    return chunk;
  }
  CMeasure* first = GetMeasure(0);
  if (first == nullptr) return nullptr;
  if (op != nullptr) return CMetaEvChunk::CreateText(op, first, op->GetNewID(), META_TRACK_NAME, 0, text);
  // Without an operator the id must come from the staff's own generator; a staff not attached to a
  // part and score gets no chunk.
  CScoreIdGenerator* generator = GetIDGen();
  if (generator == nullptr || GetPart() == nullptr || GetPart()->GetScore() == nullptr) return nullptr;
  chunk = new CMetaEvChunk(generator->GetNewID(), META_TRACK_NAME);
  // Position and text are set before insertion, so the measure receives a finished chunk.
  chunk->SetLogicalPos(0);
  chunk->SetTextDataDirect(text);
  first->InsertChunk(chunk);
  return chunk;
}

// Voice instruments.

int CStaff::GetInstrumentNumber(int voice) {
  // A voice without an instrument also gives 0, so the result alone doesn't show that an
  // instrument exists.
  CMidiInstrument* instrument = GetInstrument(voice);
  return instrument != nullptr ? instrument->GetBasicInstrument() : 0;
}

bool CStaff::IsTemplateInstrument(int voice) {
  CMidiInstrument* instrument = GetInstrument(voice);
  return instrument != nullptr && !instrument->HasSpecialInstrument();
}

// Writes the program as given, without replacing a match with the template by kTemplateProgram as
// SetInstrumentNumber does.
void CStaff::SetInstrumentNumberDirect(int voice, unsigned char program) {
  if (CMidiInstrument* instrument = GetInstrument(voice)) instrument->SetBasicInstrument(program);
}

void CStaff::SetInstrumentNumber(CScoreOperator* op, int voice, unsigned char program) {
  if (GetInstrument(voice) == nullptr) return;
  const VOICE_TEMPLATE* templ = GetInstrumentTemplate();
  // With a template instrument of 40, a request for 40 is stored as 255, while 41 is stored as 41.
  if (templ != nullptr && templ->instrument == program) program = kTemplateProgram;
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffVoiceInstr(this, voice, program));
  else
    COpStaffVoiceInstr::DoIt(this, voice, program);
}

CString CStaff::GetInstrumentName(int voice) {
  CMidiInstrument* instrument = GetInstrument(voice);
  CPart* part = GetPart();
  CScore* score = part != nullptr ? part->GetScore() : nullptr;
  if (instrument == nullptr || score == nullptr) return CString();
  const CVoices& voices = score->GetVoices();
  // A special instrument is named from its stored program within the score's instrument set;
  // otherwise the name comes from the staff's template index.
  if (instrument->HasSpecialInstrument())
    return CMidiInstruments::GetInstrName(instrument->GetStoredBasicInstrument(),
                                          static_cast<INSTR_IDENT>(voices.m_instrSet));
  return voices.GetInstrumentName(m_nTemplateIndex);
}

void CStaff::SetControllerValue(CScoreOperator* op, int voice, int controller, int value) {
  CMeasure* first = GetMeasure(0);
  // There is no direct path here: without an operator or a first measure the call does nothing.
  if (first == nullptr || op == nullptr) return;
  op->BeginOperation(IDS_UNDO_CHANGE_CONTROLLER);
  CControlEvChunk::Create(op, first, op->GetNewID(), 0, voice, controller, value);
  op->FinishOperation();
}

void CStaff::SetPan(CScoreOperator* op, int pan) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_CHANGE_CONTROLLER);
  // Only the low seven bits of pan count, scaled in steps of 128: 64 becomes 8192, 127 becomes
  // 16256, and 128 wraps to 0. The outer operation brackets the one SetControllerValue opens for
  // each voice.
  for (int voice = 0; voice < STAFF_VOICES; ++voice) SetControllerValue(op, voice, kPanController, (pan & 127) * 128);
  op->FinishOperation();
}

// Drum set and staff lines.

void CStaff::SetDrumSet(CScoreOperator* op, const CDrumSet& drumSet) {
  if (op == nullptr) {
    COpStaffDrumSet::DoIt(this, drumSet);
    return;
  }
  op->BeginOperation(IDS_UNDO_DRUM_SET);
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffDrumSet(this, drumSet));
  else
    COpStaffDrumSet::DoIt(this, drumSet);
  op->FinishOperation();
}

void CStaff::SetNumOfStafflines(CScoreOperator* op, int from, int to, int lines, int firstLineField,
                                unsigned long hiddenLines) {
  // Both ends are inclusive and clamped to the staff: from -3 to 2 covers measures 0 to 2, and a
  // from beyond to changes nothing.
  for (int i = std::max(from, 0); i <= to && i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = GetMeasure(i);
    if (measure == nullptr) continue;
    measure->SetFavouriteMeasureParam(op, MEASURE_NUM_LINES, lines);
    measure->SetFavouriteMeasureParam(op, MEASURE_FIRST_LINE_FIELD, firstLineField);
    measure->SetFavouriteMeasureParam(op, MEASURE_HIDDEN_LINES, static_cast<int>(hiddenLines));
  }
}

void CStaff::SetLineDistance(CScoreOperator* op, int distance, int from, int to) {
  // On a staff without measures this makes to -1, so the loop doesn't run.
  to = std::min(to, GetNumOfMeasures() - 1);
  for (int i = std::max(from, 0); i <= to; ++i)
    if (CMeasure* measure = GetMeasure(i)) measure->SetFavouriteMeasureParam(op, MEASURE_LINE_DISTANCE, distance);
}

// Kind conversions.

namespace {

// A clef of the type at the start of the staff's first measure.
void StartWithClef(CScoreOperator* op, CStaff* staff, ClefType type) {
  // The operator must not be null, since its id is taken unconditionally; the conversions check it
  // before calling. The clef info is recalculated last, once the type is final.
  CMeasure* first = staff->GetMeasure(0);
  if (first == nullptr) return;
  if (CClefChunk* clef = CClefChunk::InsertClef(op, first, 0, op->GetNewID())) {
    if (clef->GetClefType() != type) clef->SetClefType(op, type);
  }
  staff->RecalculateClefInfo();
}

}  // namespace

void CStaff::MakePercussionStaff(CScoreOperator* op, CProgressInterface* progress) {
  if (op == nullptr || IsPercussionStaff() || GetMeasure(0) == nullptr) return;
  op->BeginOperation(IDS_UNDO_STAFF_KIND);
  Begin(progress, 2);
  // A tablature is first turned back into five-line notation, so its chunks are converted before
  // the new clef goes in. The null progress keeps the inner steps out of this method's count of
  // two.
  if (IsTabulature()) MakeMelodyStaff(op, nullptr);
  Step(progress);
  RemoveAllClefs(op);
  RemoveAllKeySignatures(op);
  StartWithClef(op, this, CLEF_PERCUSSION);
  Step(progress);
  End(progress);
  op->FinishOperation();
}

void CStaff::MakeMelodyStaff(CScoreOperator* op, CProgressInterface* progress) {
  CMeasure* first = GetMeasure(0);
  if (op == nullptr || first == nullptr) return;
  op->BeginOperation(IDS_UNDO_STAFF_KIND);
  Begin(progress, 2);
  const bool wasTablature = IsTabulature();
  // Read before the loop sets every measure to five lines; the clef choice further down needs the
  // old count.
  const int firstLines = first->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  // Runs while the old lines and clefs are still in place, ahead of the chunk conversion;
  // MakeTabulature keeps the same order.
  StoreMidiPitches();
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
    if (lines > 2) {
      const int distance = measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
      // Keeps the staff's total height over four gaps: six lines at distance 80 span 400, giving
      // 100. Staves of one or two lines keep their distance, as the formula would shrink them to
      // nothing or to a quarter.
      measure->SetFavouriteMeasureParam(op, MEASURE_LINE_DISTANCE, (lines - 1) * distance / 4);
    }
    measure->SetFavouriteMeasureParam(op, MEASURE_NUM_LINES, 5);
    measure->SetFavouriteMeasureParam(op, MEASURE_FIRST_LINE_FIELD, 32768);
  }
  RemoveAllClefs(op);
  // A tablature of five lines or fewer, such as one with four strings, gets the bass clef; larger
  // tablatures and all other staves get the treble clef.
  StartWithClef(op, this, wasTablature && firstLines <= 5 ? CLEF_BASS : CLEF_TREBLE);
  Step(progress);
  Begin(progress, GetNumOfMeasures());
  // Iterates over a copy of the list, so the loop stays valid even if the measure list changes
  // during conversion.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure != nullptr) {
      measure->Tabulature_ConvertChunks(op);
      measure->AutoBeamStems(op);
    }
    Step(progress);
  }
  End(progress);
  Step(progress);
  End(progress);
  op->FinishOperation();
}

bool CStaff::MakeTabulature(CScoreOperator* op, int strings, const int* stringPitches, bool reconvert,
                            CProgressInterface* progress) {
  // The line distance is spread over strings - 1 gaps: a tablature needs
  // two strings at least.
  if (op == nullptr || strings < 2 || GetMeasure(0) == nullptr) return false;
  op->BeginOperation(IDS_UNDO_STAFF_KIND);
  Begin(progress, 2);
  // Percussion staves pass through melody notation first; an existing tablature does so only when
  // reconvert is set, and otherwise its lines are changed directly.
  if (IsPercussionStaff() || (reconvert && IsTabulature())) MakeMelodyStaff(op, nullptr);
  StoreMidiPitches();
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
    const int distance = measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
    // Same height, new gaps: five lines at distance 100 become six strings at 400 / 5 = 80, or
    // four strings at 400 / 3 = 133, rounded down.
    measure->SetFavouriteMeasureParam(op, MEASURE_LINE_DISTANCE, (lines - 1) * distance / (strings - 1));
    measure->SetFavouriteMeasureParam(op, MEASURE_NUM_LINES, strings);
    // Five strings would give 32768, the value MakeMelodyStaff sets; six give 32767 and four give
    // 32769.
    measure->SetFavouriteMeasureParam(op, MEASURE_FIRST_LINE_FIELD, 32773 - strings);
  }
  RemoveAllClefs(op);
  RemoveAllKeySignatures(op);
  StartWithClef(op, this, CLEF_TABLATURE);
  // Needs the clef inserted just above and an array of at least strings entries. The order is
  // reversed: with six strings, entry 0 goes to string 5 and entry 5 to string 0. Null leaves the
  // clef's pitches alone.
  if (stringPitches != nullptr)
    if (CClefChunk* clef = GetMeasure(0)->GetBeginingClef())
      for (int i = 0; i < strings; ++i) clef->SetMidiPitchForTabulatureString(op, strings - 1 - i, stringPitches[i]);
  Step(progress);
  Begin(progress, GetNumOfMeasures());
  for (CMeasure* measure : m_Measures) {
    if (measure != nullptr) {
      measure->Tabulature_ConvertChunks(op);
      measure->Tabulature_RemoveIncorrectChunks(op);
    }
    Step(progress);
  }
  End(progress);
  Step(progress);
  // Own names and programs are cleared so that the template supplies them. The template is set
  // last, which also refreshes the name chunk with the final name.
  SetNameAndNameAbbr(op, CString(), CString());
  for (int voice = 0; voice < STAFF_VOICES; ++voice) SetInstrumentNumber(op, voice, kTemplateProgram);
  SetTemplateIndex(op, strings == 6 ? kSixStringTemplate : kOtherTablatureTemplate);
  // Chunks were converted and some possibly removed, so long symbols and time positions are worked
  // out again before the operation closes.
  CheckLongSymbols();
  RecalculateLongSymbols();
  SetupTimePositions();
  End(progress);
  op->FinishOperation();
  return true;
}

// Lyric check.

namespace {

// Syllable k of the verse (from 0): from offset k up to the separator
// before offset k + 1; empty beyond the offsets.
CString SyllableText(const CLyricDictionaryData& verse, size_t k) {
  // Each syllable needs two offsets, so n offsets hold n - 1 syllables. For "la le lu" with
  // offsets 0, 3, 6, 9, k = 1 starts at 3 with length 6 - 3 - 1 = 2, giving "le". Equal
  // neighbouring offsets give a negative length and thus an empty text.
  if (k + 1 >= verse.m_Checked.size()) return CString("");
  const int start = verse.m_Checked[k];
  const int length = verse.m_Checked[k + 1] - start - 1;
  return length > 0 ? verse.m_strText.Mid(start, length) : CString("");
}

}  // namespace

// Collects the lyrics of all measures by verse, lets the dictionary check them, then writes the
// syllables back to their events. Without a dictionary only the check is skipped; the texts are
// still split, filtered and written back.
void CStaff::PostRecog_VerifyLyric(ILyricDictionary* dictionary, CProgressInterface* progress) {
  if (progress != nullptr) progress->BeginSubproces(3);
  std::vector<CLyricDictionaryData> verses;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->PrepareLyricToVerification(verses);
  if (progress != nullptr) progress->Step(1);
  if (dictionary != nullptr) {
    if (progress != nullptr) progress->BeginSubproces(static_cast<int>(verses.size()));
    for (CLyricDictionaryData& verse : verses) {
      if (!verse.m_VEs.empty()) dictionary->VerifyLyric(verse, progress);
      // Counts verses without events too, so the steps add up to the number announced.
      if (progress != nullptr) progress->Step(1);
    }
    if (progress != nullptr) progress->EndSubproces();
  }
  if (progress != nullptr) progress->Step(1);
  for (size_t v = 0; v < verses.size(); ++v) {
    CLyricDictionaryData& verse = verses[v];
    // Must follow the dictionary's pass and precede SyllableText, which cuts the text at the
    // offsets in m_Checked.
    verse.CreateSylables();
    size_t k = 0;
    for (CVerticalEventChunk* event : verse.m_VEs) {
      // Events and syllables are paired by position, so k advances for every event; events beyond
      // the last syllable get an empty text.
      CString text = SyllableText(verse, k++);
      ILyricDictionary::RemoveIncorrectLetters(text, false);
      const int line = static_cast<int>(v);
      // Only the text is replaced: separator, verse and width are carried over from this copy. The
      // verse's index in the list serves as the lyric line.
      const CLyricSyllabe old = event->GetLyric(line);
      CLyricSyllabe syllable(text, old.GetSeparator(), old.GetVerse());
      syllable.SetWidth(old.GetWidth());
      event->SetLyricLineDirect(syllable, line);
    }
  }
  if (progress != nullptr) {
    progress->Step(1);
    progress->EndSubproces();
  }
}
