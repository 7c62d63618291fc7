#include "midi/to-score/CMidi2Score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiComparers.h"
#include "midi/to-score/CMidi2ScoreNotesCollector.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "editing/CClipboard.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/CTS2BDTimeSignatureData.h"
#include "score-base/page-templates/CPageInfo.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

CMidi2Score* CMidi2Score::m_pThis = nullptr;
CMidi2ScoreNotesCollector* CMidi2Score::m_pNotesColl = nullptr;
int CMidi2Score::m_nVoiceLimit = 3;
int CMidi2Score::m_nDensity = 0;

namespace {

const int kNoteOn = 0x90;
const int kNoteOff = 0x80;
const int kMeta = 0xFF;
const int kMetaLyric = 0x05;
const int kMetaTempo = 0x51;
const int kMetaEndOfTrack = 0x2F;
// Lengths below a 128th (4 position units) are not notated.
const int kShortestLength = 4;

CMidiNote* AsNote(CMidiTrackEvent* event) {
  return event != nullptr && event->GetStatus() == kNoteOn ? dynamic_cast<CMidiNote*>(event) : nullptr;
}

int Denominator(const CMidiMeasure* measure) {
  const int d = measure->GetSignature().m_nDenominator;
  return d > 0 ? d : 4;
}

// A tick time of the measure as a position: int(t x (512 / d) / beat).
int Position(const CMidiMeasure* measure, long ticks) {
  const long beat = measure->GetBeatDuration();
  if (beat <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(ticks) * CMidi2Score::GetBeatFactor(Denominator(measure)) / beat);
}

// A tick length as a length: int(L x 512 / (beat x d)).
int Length(const CMidiMeasure* measure, long ticks) {
  const long beat = measure->GetBeatDuration();
  if (beat <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(ticks) * 512 / (static_cast<int64_t>(beat) * Denominator(measure)));
}

// A position as a fraction of the measure.
double Fraction(const CMidiMeasure* measure, int position) {
  const long duration = measure->GetMeasureDuration();
  const int factor = CMidi2Score::GetBeatFactor(Denominator(measure));
  if (duration <= 0 || factor <= 0) return 0.0;
  return static_cast<double>(position) / factor * static_cast<double>(measure->GetBeatDuration()) /
         static_cast<double>(duration);
}

// Clears every bit of value below the grid.
int Floor(int value, int grid) { return grid > 0 ? value / grid * grid : value; }

// The largest single note value (with dots) not above the length.
int LargestValue(int length) {
  int value = 0;
  for (int bit = 1 << 30; bit > 0; bit >>= 1) {
    if (value == 0) {
      if (length >= bit) value = bit;
    } else if (value + bit <= length) {
      value += bit;
    } else {
      break;
    }
  }
  return value;
}

void Tie(CScoreOperator* op, CNoteBaseChunk* from, CNoteBaseChunk* to) {
  if (from != nullptr && to != nullptr && from != to) from->TieWith(op, to, false);
}

// The note a score note is tied to, or null at the end of its chain (or
// when the tie leads back to the note itself).
CNoteBaseChunk* NextTied(CNoteBaseChunk* note) {
  CTieChunkData* tie = note->GetTie(1);
  CNoteBaseChunk* next = tie != nullptr ? tie->GetSecondNote() : nullptr;
  return next != note ? next : nullptr;
}

// A tie chain is walked at most this far: a chain that closes on itself
// must not hold the conversion.
const int kLongestTieChain = 1024;

// A stem without a height of its own from its twin: none for breves and
// whole notes, else the usual stem of 3.5 spaces.
const int kDefaultStemHeight = 1792;

}  // namespace

// Arithmetic.

bool CMidi2Score::IsDurationDottable(int length) {
  if (length <= 0) return length == 0;
  // Below the run of ones there are only zeros: length + lowest bit is a
  // power of two times the run's top bit... simplest: strip trailing zeros,
  // then the rest must be all ones.
  unsigned int v = static_cast<unsigned int>(length);
  while ((v & 1u) == 0) v >>= 1;
  return (v & (v + 1)) == 0;
}

int CMidi2Score::GetNextBeat(int position, int beat) {
  if (beat <= 0 || position % beat == 0) return position;
  return Floor(position + beat, beat);
}

const CTS2BDTimeSignatureData& CMidi2Score::TimeSignature2BeamDivision = CTS2BDTimeSignatureData::Standard();

int CMidi2Score::TimeSig2BeamDiv(int numerator, int denominator) {
  return TimeSignature2BeamDivision.TimeSig2BeamDiv(numerator, denominator);
}

void CMidi2Score::GetStartEndBeatForDuration(int start, int length, int beat, int& beatStart, int& beatEnd) {
  beatStart = Floor(start, beat);
  beatEnd = Floor(start + length, beat);
}

namespace {

// The names InitData writes into Midi2MusicNote: (letter, alteration code)
// by pitch class and key index (flats 7..1, C major, sharps 1..7). Codes: 0
// double flat, 1 flat, 2 none, 3 sharp, 4 double sharp. The irregular
// cells (C flat in G flat major, B sharp in E major, ...) are as musicians
// spell them in those keys.
struct PitchName {
  signed char letter, code;
};
const PitchName kPitchNames[12][15] = {
    {{1, 0}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {6, 3}, {0, 2}, {6, 3}, {6, 3}},
    {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 3}, {1, 1}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}},
    {{2, 0}, {1, 2}, {2, 0}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {0, 4}, {1, 2}},
    {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {1, 3}, {2, 1}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}},
    {{3, 1}, {3, 1}, {3, 1}, {2, 2}, {3, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}},
    {{3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {2, 3}, {3, 2}, {2, 3}, {2, 3}, {2, 3}},
    {{4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {3, 3}, {4, 1}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},
    {{4, 2}, {5, 0}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {3, 4}, {4, 2}, {3, 4}},
    {{5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}, {4, 3}, {5, 1}, {4, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 3}},
    {{6, 0}, {6, 0}, {5, 2}, {6, 0}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {5, 2}, {4, 4}},
    {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {5, 3}, {6, 1}, {5, 3}, {5, 3}, {5, 3}, {5, 3}},
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {6, 2}, {0, 1}, {6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}},
};
const int kAlterations[5] = {48, 32, 0, 128, 192};

}  // namespace

int CMidi2Score::Midi2MusicNote[12][15][2];

void CMidi2Score::InitData() {
  // Filled once: a conversion on its worker thread may read the table
  // while a new document is made on the main thread.
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
      for (int key = 0; key < 15; ++key) {
        Midi2MusicNote[pitchClass][key][0] = kPitchNames[pitchClass][key].letter;
        Midi2MusicNote[pitchClass][key][1] = kPitchNames[pitchClass][key].code;
      }
  });
  (void)CTS2BDTimeSignatureData::Standard();
}

void CMidi2Score::GetMusicPitch(int midiPitch, unsigned char keyType, int keyCount, int& octave, int& step,
                                int& alteration) {
  midiPitch = std::clamp(midiPitch, 0, 127);
  octave = midiPitch / 12;
  int key = 7;
  if (keyType == 32) key = 7 - keyCount;
  if (keyType == 128) key = 7 + keyCount;
  key = std::clamp(key, 0, 14);
  InitData();
  const int* cell = Midi2MusicNote[midiPitch % 12][key];
  step = cell[0];
  alteration = kAlterations[std::clamp(cell[1], 0, 4)];
}

// Voice splitting.

void CMidi2Score::CalculateVoices(CMidiTrack* track) {
  if (track == nullptr) return;
  CMidiVoicesInfo info;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    info.Reset();
    CalculateVoices(m, info);
  }
}

void CMidi2Score::CalculateVoices(CMidiMeasure* measure, CMidiVoicesInfo& info) {
  if (measure == nullptr) return;
  CMidi2ScoreNotesCollector local;
  CMidi2ScoreNotesCollector* collector = m_pNotesColl != nullptr ? m_pNotesColl : &local;
  collector->Clear();
  CMidiVoicesTimeInfoCollection times;
  int voiceUsed[4] = {0, 0, 0, 0};
  for (int v = 0; v < 4; ++v) measure->SetVoiceFlag(v, false);
  for (CMidiTrackEvent* e : measure->GetEvents()) {
    if (CMidiNote* note = AsNote(e)) {
      collector->CollectNoteAndCalculateVoices(note, measure, info);
      const int voice = note->GetVoice();
      if (voice >= 0 && voice < 4) voiceUsed[voice] = 1;
      times.AddNoteOnInfo(note);
    } else if (e->GetStatus() == kNoteOff) {
      auto* end = dynamic_cast<CMidiDurationEndEvent*>(e);
      auto* note = end != nullptr ? dynamic_cast<CMidiNote*>(end->GetMainDurationEvent()) : nullptr;
      if (note != nullptr && note->GetVoice() >= 0 && note->GetVoice() < 4) info[note->GetVoice()] = 0;
      times.AddNoteOffInfo(end);
    }
  }
  times.SumUpNotes(voiceUsed);
  SplitVoices(measure, collector, &times, voiceUsed);
  collector->Clear();
}

void CMidi2Score::CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info) {
  if (m_pNotesColl != nullptr) m_pNotesColl->CollectNoteAndCalculateVoices(note, measure, info);
}

void CMidi2Score::SplitVoices(CMidiMeasure*, CMidi2ScoreNotesCollector* collector,
                              CMidiVoicesTimeInfoCollection* times, int* voiceUsed) {
  if (collector != nullptr && times != nullptr && voiceUsed != nullptr) collector->SplitVoices(times, voiceUsed);
}

// Notes.

void CMidi2Score::ConvertNote(CMidiNote* note, CMidiMeasure* midiMeasure, CMeasure* measure, CScoreOperator* op,
                              int transposition, std::list<int>* times) {
  note->SetConvertedNotes(nullptr, nullptr);
  const int voice = note->GetVoice();
  const int d = Denominator(midiMeasure);
  const int start = Position(midiMeasure, note->GetTime(MIDI_TIME_DISPLAY));
  // A note shorter than a 128th is still shown, as a 128th.
  const int length = std::max(Length(midiMeasure, note->GetDuration(MIDI_TIME_DISPLAY)), kShortestLength);
  const int grid = 512 / d;
  const int pitch = note->GetPitch() - transposition;
  CNoteBaseChunk* first = nullptr;
  CNoteBaseChunk* last = nullptr;
  if (IsDurationDottable(length))
    DivideInsertNoteToMeasure(op, measure, midiMeasure, pitch, start, length, grid, voice, first, last, times);
  else
    DivideOnBeatsInsertNoteToMeasure(op, measure, midiMeasure, pitch, start, length, grid, voice, first, last, times);
  note->SetConvertedNotes(first, last);
  ConvertNoteProperties(note, op);
}

void CMidi2Score::ConvertNoteProperties(CMidiNote* note, CScoreOperator* op) {
  if (note == nullptr || op == nullptr) return;
  // Only a note converted again has a twin whose look the new notes keep.
  auto* twin = dynamic_cast<CNoteChunk*>(note->GetCorrespondingScoreNote());
  CNoteBaseChunk* chunk = note->GetFirstConvertedNote();
  if (twin == nullptr || chunk == nullptr) return;
  CStemChunk* oldStem = twin->GetStem();
  const int velocity = note->GetVelocity(MIDI_TIME_DISPLAY);
  op->BeginOperation(0);
  for (int guard = 0; chunk != nullptr && guard < kLongestTieChain; ++guard, chunk = NextTied(chunk)) {
    CDurationChunk* stem = chunk->GetParent();
    if (oldStem != nullptr && stem != nullptr && stem != oldStem) {
      if (auto* noteStem = dynamic_cast<CStemChunk*>(stem)) {
        int height = oldStem->GetNormHeight();
        if (height == 0) height = noteStem->GetDuration() < QVF_HALF ? 0 : kDefaultStemHeight;
        noteStem->SetHeight(op, height);
        noteStem->SetArticulation(op, oldStem->GetArticulation());
      }
      stem->SetDrawPriority(op, oldStem->GetDrawPriority());
      stem->SetFermata(op, oldStem->GetFermata());
      stem->SetProperty(op, STEM_PARAM_FERMATA_VALUE, oldStem->GetFermataValue());
    }
    if (auto* scoreNote = dynamic_cast<CNoteChunk*>(chunk)) scoreNote->SetNotehead(op, twin->GetNotehead());
    chunk->SetVelocity(op, velocity);
  }
  op->FinishOperation();
}

void CMidi2Score::DivideInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                            int pitch, int start, int length, int grid, int voice,
                                            CNoteBaseChunk*& first, CNoteBaseChunk*& last, std::list<int>* times) {
  first = last = nullptr;
  if (grid <= 0 || length < kShortestLength) return;
  if (IsDurationDottable(length))
    DivideOnDivTimesInsertNoteToMeasure(op, measure, midiMeasure, pitch, start, length, grid, voice, first, last,
                                        times);
  else
    DivideOnBeatsInsertNoteToMeasure(op, measure, midiMeasure, pitch, start, length, grid / 2, voice, first, last,
                                     nullptr);
}

namespace {

// A run of whole grid cells that is not one note value is inserted as
// values, largest first, tied: five quarters from a beat become a whole
// note and a quarter instead of nothing.
template <class Insert>
void InsertAsValues(int start, int length, Insert insert, CScoreOperator* op, CNoteBaseChunk*& first,
                    CNoteBaseChunk*& last) {
  first = last = nullptr;
  while (length >= kShortestLength) {
    const int value = CMidi2Score::IsDurationDottable(length) ? length : LargestValue(length);
    CNoteBaseChunk* pf = nullptr;
    CNoteBaseChunk* pl = nullptr;
    insert(start, value, pf, pl);
    if (first == nullptr) first = pf;
    Tie(op, last, pf);
    if (pl != nullptr) last = pl;
    start += value;
    length -= value;
  }
}

}  // namespace

void CMidi2Score::DivideOnBeatsInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                                   int pitch, int start, int length, int grid, int voice,
                                                   CNoteBaseChunk*& first, CNoteBaseChunk*& last,
                                                   std::list<int>* times) {
  first = last = nullptr;
  if (grid <= 0 || length <= 0) return;
  int s = 0, e = 0;
  GetStartEndBeatForDuration(start, length, grid, s, e);
  const int end = start + length;
  auto piece = [&](int from, int len, CNoteBaseChunk*& pf, CNoteBaseChunk*& pl) {
    DivideInsertNoteToMeasure(op, measure, midiMeasure, pitch, from, len, grid, voice, pf, pl, times);
  };
  if (s == e) {
    piece(start, length, first, last);
    return;
  }
  if (s + grid == e) {
    CNoteBaseChunk *af = nullptr, *al = nullptr, *bf = nullptr, *bl = nullptr;
    piece(start, e - start, af, al);
    piece(e, end - e, bf, bl);
    if (al != nullptr && bf != nullptr) Tie(op, al, bf);
    first = af != nullptr ? af : bf;
    last = bl != nullptr ? bl : al;
    return;
  }
  const int b = GetNextBeat(start, grid);
  CNoteBaseChunk *af = nullptr, *al = nullptr, *bf = nullptr, *bl = nullptr, *cf = nullptr, *cl = nullptr;
  piece(start, b - start, af, al);
  if (IsDurationDottable(e - b))
    piece(b, e - b, bf, bl);
  else
    InsertAsValues(b, e - b, piece, op, bf, bl);
  piece(e, end - e, cf, cl);
  if (al != nullptr && bf != nullptr) Tie(op, al, bf);
  if (bl != nullptr && cf != nullptr) Tie(op, bl, cf);
  if (bf == nullptr && bl == nullptr && al != nullptr && cf != nullptr) Tie(op, al, cf);
  first = af != nullptr ? af : bf != nullptr ? bf : cf;
  last = cl != nullptr ? cl : bl != nullptr ? bl : al;
}

void CMidi2Score::DivideOnDivTimesInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure,
                                                      CMidiMeasure* midiMeasure, int pitch, int start, int length,
                                                      int grid, int voice, CNoteBaseChunk*& first,
                                                      CNoteBaseChunk*& last, std::list<int>* times) {
  first = last = nullptr;
  std::vector<std::pair<int, int>> pieces;
  int from = start;
  if (times != nullptr)
    for (int t : *times)
      if (t > from && t < start + length) {
        pieces.emplace_back(from, t - from);
        from = t;
      }
  pieces.emplace_back(from, start + length - from);
  const bool tablature = measure->IsTabulatureMeasure();
  CNoteBaseChunk* previous = nullptr;
  for (auto [s, l] : pieces) {
    if (l < kShortestLength) continue;
    if (!IsDurationDottable(l)) {
      CNoteBaseChunk *pf = nullptr, *pl = nullptr;
      DivideOnBeatsInsertNoteToMeasure(op, measure, midiMeasure, pitch, s, l, grid, voice, pf, pl, nullptr);
      if (first == nullptr) first = pf;
      if (previous != nullptr && pf != nullptr) Tie(op, previous, pf);
      previous = pl;
      last = pl;
      continue;
    }
    const double fraction = Fraction(midiMeasure, s);
    CNoteBaseChunk* c = tablature ? measure->InsertTabulatureNoteAtPercentPos(op, pitch, fraction, l, voice)
                                  : measure->InsertNoteAtPercentPos(op, pitch, fraction, l, voice);
    if (first == nullptr) first = c;
    if (!tablature && c != nullptr && previous != nullptr) Tie(op, previous, c);
    previous = c;
    last = c;
  }
}

// Rests.

void CMidi2Score::DivideInsertRestToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                            int start, int length, int grid, int voice, std::list<int>* times) {
  if (grid <= 0 || length < kShortestLength) return;
  if (IsDurationDottable(length))
    DivideOnDivTimesInsertRestToMeasure(op, measure, midiMeasure, start, length, grid, voice, times);
  else
    DivideOnBeatsInsertRestToMeasure(op, measure, midiMeasure, start, length, grid / 2, voice, times);
}

void CMidi2Score::DivideOnBeatsInsertRestToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                                   int start, int length, int grid, int voice,
                                                   std::list<int>* times) {
  if (grid <= 0 || length <= 0) return;
  int s = 0, e = 0;
  GetStartEndBeatForDuration(start, length, grid, s, e);
  const int end = start + length;
  auto piece = [&](int from, int len) {
    DivideInsertRestToMeasure(op, measure, midiMeasure, from, len, grid, voice, times);
  };
  if (s == e) {
    piece(start, length);
  } else if (s + grid == e) {
    piece(start, e - start);
    piece(e, end - e);
  } else {
    const int b = GetNextBeat(start, grid);
    piece(start, b - start);
    for (int from = b, left = e - b; left >= kShortestLength;) {
      const int value = IsDurationDottable(left) ? left : LargestValue(left);
      piece(from, value);
      from += value;
      left -= value;
    }
    piece(e, end - e);
  }
}

void CMidi2Score::DivideOnDivTimesInsertRestToMeasure(CScoreOperator* op, CMeasure* measure,
                                                      CMidiMeasure* midiMeasure, int start, int length, int grid,
                                                      int voice, std::list<int>* times) {
  std::vector<std::pair<int, int>> pieces;
  int from = start;
  if (times != nullptr)
    for (int t : *times)
      if (t > from && t < start + length) {
        pieces.emplace_back(from, t - from);
        from = t;
      }
  pieces.emplace_back(from, start + length - from);
  for (auto [s, l] : pieces) {
    if (l < kShortestLength) continue;
    if (IsDurationDottable(l))
      measure->InsertRestAtPercentPos(op, Fraction(midiMeasure, s), l, voice);
    else
      DivideOnBeatsInsertRestToMeasure(op, measure, midiMeasure, s, l, grid, voice, times);
  }
}

// Ties across measures.

void CMidi2Score::TieNotes(CMidiMeasure* midiMeasure, CScoreOperator* op, TiePairs& ties) {
  if (midiMeasure == nullptr || op == nullptr) return;
  for (CMidiTrackEvent* e : midiMeasure->GetEvents()) {
    if (e == nullptr) break;
    if (e->GetStatus() != kNoteOn) continue;
    CMidiNote* note = AsNote(e);
    if (note == nullptr) break;
    // Both ends of a tie over a bar line may be re-converted: the pair is
    // kept once, from the side whose score notes are made by then.
    CMidiNote* next = note->GetNextTiedNote();
    if (next != nullptr && next->GetPrevTiedNote() == note && note->GetLastConvertedNote() != nullptr)
      ties.emplace_back(note, next);
    CMidiNote* previous = note->GetPrevTiedNote();
    if (previous != nullptr && previous->GetNextTiedNote() == note && note->GetFirstConvertedNote() != nullptr &&
        previous->GetLastConvertedNote() == nullptr)
      ties.emplace_back(previous, note);
  }
}

void CMidi2Score::ReassociateMIDICorrespondences(CMidiMeasure* midiMeasure, CMeasure* copy) {
  if (midiMeasure == nullptr || copy == nullptr) return;
  const long duration = midiMeasure->GetMeasureDuration();
  const double width = copy->GetTimeWidth();
  for (CMidiTrackEvent* e : midiMeasure->GetEvents()) {
    CMidiNote* note = AsNote(e);
    CNoteBaseChunk* old = note != nullptr ? note->GetCorrespondingScoreNote() : nullptr;
    if (old == nullptr) continue;
    // The voice is the old twin's: taken before the link goes, and kept by
    // a note that finds no twin in the copy (its pitch changed).
    const int voice = note->GetVoice();
    note->SetVoice(voice);
    old->DetachCorrespondingMidiObject();
    if (duration <= 0) continue;
    // The copy's event at the note's time, in the copy's own time units.
    const double position = std::ceil(width * static_cast<double>(note->GetTime(MIDI_TIME_DISPLAY)) / duration);
    if (position < 0 || position > width) continue;
    CVerticalEventChunk* event = copy->FindVEforTime(static_cast<unsigned int>(position), false);
    if (event == nullptr || voice < 0 || voice > 3) continue;
    if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(voice)))
      if (CNoteChunk* twin = stem->FindNoteWithMidiPitch(note->GetPitch())) note->SetCorrespondingScoreNote(twin);
  }
}

void CMidi2Score::CreatePostponedTies(CScoreOperator* op, TiePairs ties, CPart*) {
  for (auto [a, b] : ties) {
    if (a == nullptr || b == nullptr) continue;
    CNoteBaseChunk* from = a->GetLastConvertedNote();
    CNoteBaseChunk* to = b->GetFirstConvertedNote();
    if (from == nullptr || to == nullptr) continue;
    // The end of the chain the earlier note already has.
    for (int guard = 0; guard < kLongestTieChain; ++guard) {
      CNoteBaseChunk* next = NextTied(from);
      if (next == nullptr) break;
      from = next;
    }
    Tie(op, from, to);
  }
}

// Re-conversion.

namespace {

// One group of re-converted measures: those of one staff, each with its
// live score twin and the copy of its old content.
struct Target {
  CMidiMeasure* midi;
  CMeasure* live;
  CMeasure* copy = nullptr;
};

// A note without a score twin (drawn, pasted or recorded) that overlaps a
// note of its voice, other than as a chord (same start, same length), would
// not fit into that voice and be lost: it moves, with its tied pieces, to
// the first voice where it overlaps nothing. Notes with twins keep theirs.
void GiveNewNotesAFreeVoice(CMidiMeasure* midiMeasure) {
  struct Span {
    CMidiNote* note;
    long start, end;
  };
  std::vector<Span> spans;
  for (CMidiTrackEvent* e : midiMeasure->GetEvents())
    if (CMidiNote* note = AsNote(e); note != nullptr && note->GetAutomaticGroup() == nullptr) {
      const long start = note->GetTime(MIDI_TIME_DISPLAY);
      spans.push_back({note, start, start + note->GetDuration(MIDI_TIME_DISPLAY)});
    }
  auto clashes = [&spans](const Span& a, int voice) {
    for (const Span& b : spans) {
      if (b.note == a.note || b.note->GetVoice() != voice) continue;
      if (b.start == a.start && b.end == a.end) continue;  // a chord
      if (b.start < a.end && a.start < b.end) return true;
    }
    return false;
  };
  for (const Span& a : spans) {
    // Twins keep their voice; a continuation follows its chain's head.
    if (a.note->GetCorrespondingScoreNote() != nullptr || a.note->GetPrevTiedNote() != nullptr) continue;
    const int own = a.note->GetVoice();
    if (own >= 0 && own < 4 && !clashes(a, own)) continue;
    for (int v = 0; v < 4; ++v) {
      if (v == own || clashes(a, v)) continue;
      int guard = 0;
      for (CMidiNote* n = a.note; n != nullptr && guard < kLongestTieChain; n = n->GetNextTiedNote(), ++guard)
        n->SetVoice(v);
      break;
    }
  }
}

// The staff's old content is copied (bars kept in place, so the copy of
// bar i is the copy's bar i), the targets' score measures are rebuilt from
// their MIDI measures, and the MIDI measures from the new notation.
void ReconvertStaff(std::vector<Target>& targets, CScoreOperator* op, CMidi2Score::TiePairs& ties) {
  CStaff* staff = targets.back().live->GetStaff();
  CSystemManager* grid = staff != nullptr ? staff->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  // Only the targets' measures are marked (a marked note works out its
  // cached spelling when saved, which must not change other bars); the
  // copy keeps every bar in place, so the copy of bar i is the copy's bar
  // i. The marks are cleared again afterwards, so that no later copy takes
  // them for the user's.
  CPart* part = staff->GetPart();
  const int voices[4] = {0, 1, 2, 3};
  for (Target& t : targets) {
    t.live->ToCopy(true);
    t.live->ToCopyVoices(voices, 4, true, true);
  }
  CClipboard clipboard;
  clipboard.CopyOneStaff(part, false, static_cast<int>(grid->FindStaffPosition(staff)));
  for (Target& t : targets) t.live->ToCopy(false);
  CScore* copyScore = clipboard.GetScore();
  CPart* copyPart = clipboard.GetPart();
  CSystemManager* copyGrid = copyPart != nullptr ? copyPart->GetSystemManager() : nullptr;
  CScoreOperator op2(copyScore != nullptr ? copyScore->GetDocument() : nullptr, nullptr,
                     copyScore != nullptr ? copyScore->GetIDGen() : nullptr);
  op2.BeginOperation(0);
  if (copyGrid != nullptr && copyGrid->GetNumOfStaffs() > 0) {
    for (Target& t : targets) {
      const unsigned long bar = grid->FindSystemPosition(t.live->GetSystem());
      CSystem* system = bar < static_cast<unsigned long>(copyGrid->GetNumOfSystems()) ? copyGrid->GetSystemRef(bar)
                                                                                     : nullptr;
      t.copy = system != nullptr ? system->GetMeasureRef(0) : nullptr;
      if (t.copy == nullptr) continue;
      const CMidiTimeSignatureData signature = t.midi->GetSignature();
      if (signature.m_nNumerator > 0 && signature.m_nDenominator > 0)
        system->SetTimeSignature(&op2, signature.m_nNumerator, signature.m_nDenominator);
      t.copy->SetupTimePositions(false);
      CMidi2Score::ReassociateMIDICorrespondences(t.midi, t.copy);
    }
  }
  for (Target& t : targets) GiveNewNotesAFreeVoice(t.midi);
  for (Target& t : targets) {
    t.live->RemoveAll(op, CVerticalEventChunk::kType, false);
    t.midi->ResetVoicesFromNotes();
  }
  // No voice splitting: a note linked to the copy keeps the copy's voice,
  // a new one its own.
  const SCMP switches{true, false, false, false, 0};
  for (Target& t : targets) {
    t.midi->SortEventsByDisplayTime();
    CMidi2Score::ConvertMeasure(t.midi, t.live, op, switches, ties, nullptr);
  }
  for (Target& t : targets) CMidi2Score::TieNotes(t.midi, op, ties);
  for (Target& t : targets) {
    if (t.copy == nullptr) continue;
    t.live->SetupLogicalPositions(op, t.copy);
    t.live->SetupBeams(op, t.copy);
  }
  for (Target& t : targets) t.midi->DetachEvents();
  op2.FinishOperation();
  for (Target& t : targets) t.midi->SetCorrespondingScoreMeasure(t.live);
}

}  // namespace

void CMidi2Score::ReconvertMeasures(const std::vector<CMidiMeasure*>& measures, CScoreOperator* op) {
  if (op == nullptr) return;
  // The targets by staff, in the order their first measure comes: a cut
  // over a part touches the measures of several staves, and each staff's
  // old notes are kept in a copy of that staff.
  std::vector<std::vector<Target>> groups;
  for (CMidiMeasure* m : measures) {
    CMeasure* live = m != nullptr ? m->GetCorrespondingScoreMeasure() : nullptr;
    if (live == nullptr || live->GetStaff() == nullptr) continue;
    bool seen = false;
    for (auto& g : groups) {
      if (g.front().live->GetStaff() != live->GetStaff()) continue;
      for (const Target& t : g) seen = seen || t.midi == m;
      if (!seen) g.push_back(Target{m, live});
      seen = true;
      break;
    }
    if (!seen) groups.push_back({Target{m, live}});
  }
  if (groups.empty()) return;
  op->BeginOperation(0);
  const bool wasOn = CScore2Midi::IsOn();
  CScore2Midi::SetOn(false);
  TiePairs ties;
  for (auto& g : groups) ReconvertStaff(g, op, ties);
  CreatePostponedTies(op, ties, groups.back().back().live->GetStaff()->GetPart());
  for (auto& g : groups)
    for (Target& t : g) t.midi->RemoveAllEvents(true);
  for (auto& g : groups)
    if (CMidiTrack* track = g.front().midi->GetTrack()) track->UpdateEOTFromScore();
  // The MIDI measures are built again from the new notation, so that MIDI
  // and score stay linked object by object.
  CScore2Midi::SetOn(true);
  for (auto& g : groups)
    for (Target& t : g) CScore2Midi::InternalConvertMeasure(t.live, t.midi);
  CScore2Midi::SetOn(wasOn);
  for (auto& g : groups) g.front().live->GetStaff()->CheckLongSymbols();
  op->FinishOperation();
}

void CMidi2Score::ReconvertTrack(CMidiTrack* track, CScoreOperator* op) {
  if (track == nullptr || track->GetCorrespondingStaff() == nullptr) return;
  std::vector<CMidiMeasure*> measures;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) measures.push_back(m);
  ReconvertMeasures(measures, op);
}

void CMidi2Score::ReconvertPart(CMidiPart* part, CScoreOperator* op) {
  if (part == nullptr || part->GetCorrespondingPart() == nullptr) return;
  for (int i = 0; i < part->GetNumTracks(false); ++i)
    if (CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(i))) ReconvertTrack(track, op);
}

void CMidi2Score::AddNotesMeasures(CMidiNote* note, std::vector<CMidiMeasure*>& measures) {
  std::sort(measures.begin(), measures.end(), MidiMeasureComparer);
  if (note == nullptr) return;
  // Back to the first note of the chain; a chain that closes on itself
  // stops where it began.
  CMidiNote* first = note;
  for (int guard = 0; guard < kLongestTieChain; ++guard) {
    CMidiNote* previous = first->GetPrevTiedNote() != nullptr ? first->GetPrevTiedNote() : first->GetPrevAddedNote();
    if (previous == nullptr || previous == note) break;
    first = previous;
  }
  CMidiMeasure* last = nullptr;
  int guard = 0;
  for (CMidiNote* n = first; n != nullptr && guard < kLongestTieChain; ++guard) {
    CMidiMeasure* m = n->GetMeasure();
    if (m != nullptr && m != last) {
      auto at = std::lower_bound(measures.begin(), measures.end(), m, MidiMeasureComparer);
      if (at == measures.end() || *at != m) measures.insert(at, m);
      last = m;
    }
    CMidiNote* next = n->GetNextTiedNote() != nullptr ? n->GetNextTiedNote() : n->GetNextAddedNote();
    if (next == first) break;
    n = next;
  }
}

// Measures.

namespace {

// The key signature in force at the end of each bar of one track, found by
// walking the track's bars forward once: the system's own look-up walks back
// from the last bar for every bar, which makes converting a track quadratic.
// It answers what that look-up answers, with the bars asked in time order.
class KeyInForce {
 public:
  KeyInForce(CMidiPart* part, int index)
      : m_pTrack(part != nullptr && index >= 0 && index < part->GetNumTracks(false)
                     ? part->GetTrack(static_cast<unsigned int>(index))
                     : nullptr),
        m_pNext(m_pTrack != nullptr ? m_pTrack->GetFirstMeasure() : nullptr) {}

  CMidiMetaKeySignature* At(const CMidiSystem* system) {
    if (m_pTrack == nullptr || system == nullptr) return nullptr;
    const long end = system->GetEndTime();
    // Bars that start before this one ends and are not this one leave the
    // last key they hold.
    for (; m_pNext != nullptr; m_pNext = m_pNext->GetNextMeasure()) {
      const CMidiSystem* own = m_pNext->GetSystem();
      if (own == system || (own != nullptr && own->GetStartTime() >= end)) break;
      if (own == nullptr) continue;
      if (auto* key = dynamic_cast<CMidiMetaKeySignature*>(
              m_pNext->GetPrevEvent(nullptr, kMeta, CMidiMetaKeySignature::kMetaType)))
        m_pSettled = key;
    }
    // This bar's own key counts when it comes before the bar's end.
    if (m_pNext != nullptr && m_pNext->GetSystem() == system)
      if (auto* key = dynamic_cast<CMidiMetaKeySignature*>(m_pNext->GetLastEventForTime(
              end - system->GetStartTime(), kMeta, CMidiMetaKeySignature::kMetaType)))
        return key;
    if (m_pSettled != nullptr) return m_pSettled;
    CMidiMeasure* measure = system->GetMeasureByTrack(m_pTrack);
    return measure != nullptr ? dynamic_cast<CMidiMetaKeySignature*>(measure->GetNextEventForTime(
                                    0, kMeta, CMidiMetaKeySignature::kMetaType))
                              : nullptr;
  }

 private:
  CMidiTrack* m_pTrack;
  CMidiMeasure* m_pNext;
  CMidiMetaKeySignature* m_pSettled = nullptr;
};

}  // namespace

void CMidi2Score::ConvertKeySignature(CMidiMetaKeySignature* key, CMeasure* measure, CScoreOperator* op) {
  if (key == nullptr) return;
  int k = key->GetKey();
  if (k > 7 || k < -7) k %= 8;
  const unsigned char type = k == 0 ? 0 : k < 0 ? 32 : 128;
  measure->SetKeySignature(op, std::abs(k), type, 0);
}

CMeasure* CMidi2Score::ConvertMeasure(CMidiMeasure* midiMeasure, CMeasure* measure, CScoreOperator* op,
                                      SCMP switches, TiePairs& ties, CMidiMetaKeySignature* key) {
  if (switches.convertKeySignature) ConvertKeySignature(key, measure, op);
  std::list<CMidiTrackEvent*> voices[4];
  bool hasNotes = false;
  const std::vector<CMidiTrackEvent*> events(midiMeasure->GetEvents().begin(), midiMeasure->GetEvents().end());
  for (CMidiTrackEvent* e : events) {
    if (CMidiNote* note = AsNote(e)) {
      if (note->GetAutomaticGroup() != nullptr) continue;
      CMidiNote* next = note->GetNextTiedNote();
      if (next != nullptr && next->GetPrevTiedNote() == note && next->GetMeasure() != midiMeasure) {
        // The piece continues in a later bar: its score notes are tied
        // once that bar is converted.
        ties.emplace_back(note, next);
      } else if (note->GetEnd() == nullptr && next == nullptr &&
                 note->GetTime(MIDI_TIME_PLAYED) + note->GetDuration(MIDI_TIME_PLAYED) ==
                     midiMeasure->GetMeasureDuration() &&
                 midiMeasure->GetNextMeasure() != nullptr) {
        if (CMidiNote* found =
                midiMeasure->GetNextMeasure()->FindNoteForTimePitchVoice(0, note->GetPitch())) {
          found->SetVoice(note->GetVoice());
          ties.emplace_back(note, found);
        }
      }
      const int v = note->GetVoice();
      if (v >= 0 && v < 4) {
        voices[v].push_back(note);
        hasNotes = true;
      }
    } else if (e->GetStatus() == kNoteOff) {
      auto* end = dynamic_cast<CMidiDurationEndEvent*>(e);
      auto* note = end != nullptr ? dynamic_cast<CMidiNote*>(end->GetMainDurationEvent()) : nullptr;
      if (note == nullptr || note->GetAutomaticGroup() != nullptr) continue;
      const int v = note->GetVoice();
      if (v >= 0 && v < 4) voices[v].push_back(e);
    } else if (e->GetStatus() == kMeta) {
      voices[0].push_back(e);
    }
  }
  midiMeasure->ResetVoicesFromNotes();
  bool converted = false;
  for (int v = 0; v < 4; ++v) {
    if (!midiMeasure->HasVoice(v)) continue;
    ConvertVoice(voices[v], midiMeasure, measure, op, v, switches);
    converted = true;
  }
  if (!converted) ConvertVoice(voices[0], midiMeasure, measure, op, 0, switches);
  if (switches.autoVoices) measure->AutoVoices(op);
  if (switches.autoStemDirections) measure->AutoStemDirs(op);
  if (switches.autoBeams) measure->AutoBeamStems(op);
  measure->Show(op, hasNotes);
  midiMeasure->SortEvents();
  return measure;
}

CMeasure* CMidi2Score::ConvertVoice(std::list<CMidiTrackEvent*> events, CMidiMeasure* midiMeasure, CMeasure* measure,
                                    CScoreOperator* op, int voice, SCMP switches) {
  // The division times: note starts and ends, and lyric times.
  std::list<long> ticks;
  for (CMidiTrackEvent* e : events) {
    const long t = e->GetTime(MIDI_TIME_DISPLAY);
    if (AsNote(e) != nullptr || e->GetStatus() == kNoteOff) {
      if (ticks.empty() || ticks.back() != t) ticks.push_back(t);
    } else if (e->GetStatus() == kMeta && e->GetEventSubType() == kMetaLyric) {
      ticks.push_back(t);
    }
  }
  std::list<int> times;
  for (long t : ticks) times.push_back(Position(midiMeasure, t));

  const long measureDuration = midiMeasure->GetMeasureDuration();
  std::map<double, CString> lyrics;
  long lastEnd = 0;
  for (CMidiTrackEvent* e : events) {
    if (CMidiNote* note = AsNote(e)) {
      const long t = note->GetTime(MIDI_TIME_DISPLAY);
      if (lastEnd < t) {
        DivideOnBeatsInsertRestToMeasure(op, measure, midiMeasure, Position(midiMeasure, lastEnd),
                                         Length(midiMeasure, t - lastEnd), 512, voice, &times);
        lastEnd = t;
      }
      ConvertNote(note, midiMeasure, measure, op, switches.transposition, &times);
      // Where the note stops in this bar, from its own time and length:
      // the end event of a chain's last piece does not always carry its
      // display time.
      lastEnd = std::min(measureDuration, t + note->GetDuration(MIDI_TIME_DISPLAY));
    } else if (e->GetStatus() == kNoteOff) {
      lastEnd = std::max(lastEnd, e->GetTime(MIDI_TIME_DISPLAY));
    } else if (e->GetStatus() == kMeta && e->GetEventSubType() == kMetaLyric && measureDuration > 0) {
      if (auto* lyric = dynamic_cast<CMidiMetaText*>(e))
        lyrics.emplace(static_cast<double>(e->GetTime(MIDI_TIME_DISPLAY)) / measureDuration, lyric->GetText());
    }
  }
  if (lastEnd == 0 && times.empty()) {
    measure->InsertWholeMeasureRest(op);
    return measure;
  }
  if (lastEnd < measureDuration)
    DivideOnBeatsInsertRestToMeasure(op, measure, midiMeasure, Position(midiMeasure, lastEnd),
                                     Length(midiMeasure, measureDuration - lastEnd), 512, voice, &times);
  for (const auto& [key, text] : lyrics) {
    CVerticalEventChunk* event = measure->FindVEforPercentTime(key, true);
    if (event == nullptr) continue;
    if (text.IsEmpty()) {
      if (auto* previous = dynamic_cast<CVerticalEventChunk*>(measure->GetPrevChunk(event, CVerticalEventChunk::kType))) {
        CLyricSyllabe syllable = previous->GetLyric(0);
        previous->SetLyricLine(op, 0, CLyricSyllabe(syllable.GetText(), '_', 0));
      }
      event->SetLyricLine(op, 0, CLyricSyllabe(CString("_"), ' ', 0));
    } else if (text[text.GetLength() - 1] == ' ') {
      event->SetLyricLine(op, 0, CLyricSyllabe(text, ' ', 0));
    } else {
      event->SetLyricLine(op, 0, CLyricSyllabe(text, '-', 0));
    }
  }
  return measure;
}

// Tracks, bars and parts.

CStaff* CMidi2Score::ConvertTrack(CMidiTrack* track, CStaff* staff, CScoreOperator* op,
                                  CProgressInterface* progress) {
  const int count = track->GetNumMeasures();
  if (progress != nullptr) progress->BeginSubproces(count);
  CSystemManager* grid = staff->GetSystemManager();
  const unsigned long staffPos = grid->FindStaffPosition(staff);
  CScore* score = staff->GetPart() != nullptr ? staff->GetPart()->GetScore() : nullptr;

  // Instrument and name.
  bool drums = false;
  int transposition = 0;
  if (CMidiInstrument* instrument = track->GetDefaultInstrumentForTrack()) {
    drums = instrument->GetChannel() == 9;
    const int program = instrument->GetBasicInstrument();
    const int index = score != nullptr ? score->GetVoices().FindByNameAndInstrIndex(track->GetName(), program) : -1;
    if (drums) {
      for (int v = 0; v < 4; ++v)
        if (CMidiInstrument* own = staff->GetInstrument(v)) {
          own->SetChannel(9);
          own->SetLock(true);
        }
    }
    if (index < 0) {
      staff->SetNameAndNameAbbr(op, track->GetName(), track->GetName());
      for (int v = 0; v < 4; ++v) staff->SetInstrumentNumber(op, v, static_cast<unsigned char>(program));
    } else {
      staff->SetTemplateIndex(op, index);
      transposition = instrument->GetTransposition();
    }
  }

  // Clefs, with hysteresis between treble and bass.
  char seen[256] = {};
  staff->TurnOffClefRecalculationAndSignatures();
  ClefType current = CLEF_TREBLE;
  int i = 0;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++i) {
    CSystem* bar = i < grid->GetNumOfSystems() ? grid->GetSystemRef(static_cast<unsigned long>(i)) : nullptr;
    CMeasure* measure = bar != nullptr ? bar->GetMeasureRef(static_cast<int>(staffPos)) : nullptr;
    if (measure == nullptr && bar != nullptr)
      measure = grid->InsertNewMeasure(static_cast<unsigned long>(i), staffPos, op, op->GetIDGen());
    if (measure == nullptr) continue;
    int sum = 0, notes = 0;
    m->GetTotalMidiPitches(sum, notes, seen);
    const double average = notes > 0 ? static_cast<double>(sum - transposition * notes) / notes : 0.0;
    if (i == 0) {
      current = drums ? CLEF_PERCUSSION : (average >= 60 || average == 0) ? CLEF_TREBLE : CLEF_BASS;
      measure->SetBeginingClef(op, current);
    } else if (!drums && average > 0) {
      const double threshold = current == CLEF_TREBLE ? 50 : 70;
      const ClefType wanted = average >= threshold ? CLEF_TREBLE : CLEF_BASS;
      if (wanted != current) {
        if (CClefChunk* clef = CClefChunk::InsertClef(op, measure, 1, op->GetNewID())) clef->SetClefType(op, wanted);
        current = wanted;
      }
    }
  }
  staff->TurnOnClefRecalculationAndSignatures();

  int lines = 5;
  if (drums) lines = staff->GetDrumSet().SetupForPitches(seen);

  CalculateVoices(track);

  // The staff's spanners (ties, beams) are checked once when the track is
  // done, not once per tie or beam.
  staff->HoldLongSymbolChecks(true);
  TiePairs ties;
  // The track's own key, else the first track's.
  CMidiPart* midiPart = track->GetPart();
  KeyInForce ownKey(midiPart, track->GetIndex());
  KeyInForce firstKey(midiPart, 0);
  i = 0;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++i) {
    CSystem* bar = i < grid->GetNumOfSystems() ? grid->GetSystemRef(static_cast<unsigned long>(i)) : nullptr;
    CMeasure* measure = bar != nullptr ? bar->GetMeasureRef(static_cast<int>(staffPos)) : nullptr;
    if (measure != nullptr) {
      if (drums) measure->AutoSetupNumLines(lines);
      // The bar is converted in display order (its key read in it too);
      // ConvertMeasure puts it back in played order.
      m->SortEventsByDisplayTime();
      CMidiMetaKeySignature* key = nullptr;
      if (midiPart != nullptr) {
        key = ownKey.At(m->GetSystem());
        if (key == nullptr) key = firstKey.At(m->GetSystem());
      }
      ConvertMeasure(m, measure, op, SCMP{true, true, true, true, transposition}, ties, key);
    }
    if (progress != nullptr) {
      progress->Step();
      if (progress->WasCancel()) {
        staff->HoldLongSymbolChecks(false);
        progress->EndSubproces();
        return nullptr;
      }
    }
  }
  CreatePostponedTies(op, ties, staff->GetPart());
  staff->HoldLongSymbolChecks(false);
  if (staff->HasShouldBeVisibleMeasure()) staff->ShowAll(op);
  if (progress != nullptr) progress->EndSubproces();
  return staff;
}

void CMidi2Score::ConvertTimeSignature(CMidiSystem* midiSystem, CSystem* system, CScoreOperator* op) {
  const CMidiTimeSignatureData& signature = midiSystem->GetSignature();
  system->SetTimeSignature(op, signature.m_nNumerator, signature.m_nDenominator);
}

void CMidi2Score::ConvertSystem(CMidiSystem* midiSystem, CSystem* system, CScoreOperator* op) {
  ConvertTimeSignature(midiSystem, system, op);
  CMidiPart* part = midiSystem->GetPart();
  if (part == nullptr || part->GetSystem(0) != midiSystem) return;
  CMidi* midi = part->GetMidi();
  CScore* score = system->GetSystemManager() != nullptr && system->GetSystemManager()->GetPart() != nullptr
                      ? system->GetSystemManager()->GetPart()->GetScore()
                      : nullptr;
  if (midi == nullptr || score == nullptr) return;
  if (CMidiTempo* tempo = midi->GetLastTempoForTime(midiSystem->GetStartTime() + 1)) {
    // The tempo counts quarters: the default tempo is a quarter-note tempo
    // whatever the bar's meter, so that playback reads the same speed back.
    score->SetDefaultTempo(op, QVF_QUARTER, 0, static_cast<int>(tempo->GetBPM()));
  }
}

namespace {

// The bars to notate: a last bar that holds nothing but the tracks' ends
// (a file whose tracks end on a bar line) is left out.
int NotatedBars(CMidiPart* part) {
  int bars = part->GetNumSystems();
  while (bars > 1) {
    bool empty = true;
    for (int t = 0; t < part->GetNumTracks(false) && empty; ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      CMidiMeasure* m = track != nullptr ? track->GetMeasureAtPos(bars - 1) : nullptr;
      if (m == nullptr) continue;
      for (CMidiTrackEvent* e : m->GetEvents())
        if (!(e->GetStatus() == kMeta && e->GetEventSubType() == kMetaEndOfTrack)) empty = false;
    }
    if (!empty) break;
    --bars;
  }
  return bars;
}

}  // namespace

CPart* CMidi2Score::ConvertPart(CMidiPart* midiPart, CPart* part, CScoreOperator* op, CProgressInterface* progress) {
  const int tracks = midiPart->GetNumTracks(false);
  if (progress != nullptr) progress->BeginSubproces(tracks);
  CSystemManager* grid = part->GetSystemManager();
  const int bars = NotatedBars(midiPart);
  for (int i = 0; i < bars; ++i) {
    CSystem* bar = i == 0 ? grid->GetSystemRef(0)
                          : grid->InsertNewSystem(op, static_cast<unsigned long>(grid->GetNumOfSystems()), true);
    if (bar == nullptr) break;
    bar->SetFavouriteSystemParam(op, system_param(1), i == 0 ? 6705 : 2133);
    bar->SetFavouriteSystemParam(op, system_param(3), -1524);
    bar->Resize(op, bar->GetFavouriteWidth());
    bar->SetFavouriteSystemParam(op, system_param(0), 304);
    ConvertSystem(midiPart->GetSystem(static_cast<unsigned int>(i)), bar, op);
  }
  if (grid->GetNumOfSystems() > 0)
    if (CBarlineChunk* closing =
            grid->GetSystemRef(static_cast<unsigned long>(grid->GetNumOfSystems() - 1))->GetBarline(false))
      closing->SetProperty(op, 0, 3);

  bool firstStaff = true;
  for (int t = 0; t < tracks; ++t) {
    CMidiTrack* track = midiPart->GetTrack(static_cast<unsigned int>(t));
    if (track != nullptr && !track->IsTempoTrack()) {
      CStaff* staff = firstStaff ? grid->GetStaffRef(0) : grid->InsertNewStaff(op, STAFF_TYPE(0), 0x7FFFFFFF);
      firstStaff = false;
      if (staff == nullptr || ConvertTrack(track, staff, op, progress) == nullptr) {
        if (progress != nullptr) progress->EndSubproces();
        return nullptr;
      }
    }
    if (progress != nullptr) progress->Step();
  }

  // Tempo marks from the tempo track, on the first visible measure of each bar.
  CMidi* midi = midiPart->GetMidi();
  CMidiTrack* tempoTrack = midi != nullptr ? midi->GetTempoTrack() : nullptr;
  if (tempoTrack != nullptr && grid->GetStaffRef(0) != nullptr) {
    int i = 0;
    for (CMidiMeasure* m = tempoTrack->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++i) {
      CSystem* bar = i < grid->GetNumOfSystems() ? grid->GetSystemRef(static_cast<unsigned long>(i)) : nullptr;
      CMeasure* measure = bar != nullptr ? bar->GetMeasureRef(0) : nullptr;
      if (measure != nullptr && !measure->IsShown()) measure = measure->GetDownMeasure(true);
      if (measure == nullptr) continue;
      const int factor = GetBeatFactor(Denominator(m));
      const long beat = m->GetBeatDuration();
      const long duration = m->GetMeasureDuration();
      if (factor <= 0 || beat <= 0 || duration <= 0) continue;
      for (CMidiTrackEvent* e : m->GetEvents()) {
        if (e->GetStatus() != kMeta || e->GetEventSubType() != kMetaTempo) continue;
        auto* tempo = dynamic_cast<CMidiTempo*>(e);
        if (tempo == nullptr) continue;
        const double beats =
            static_cast<double>(static_cast<int>(e->GetTime(MIDI_TIME_DISPLAY) * factor / beat)) / factor;
        const double fraction = beats * static_cast<double>(beat) / static_cast<double>(duration);
        if (CTempoMarkChunk* mark =
                CTempoMarkChunk::Create(op, measure, static_cast<int>(fraction * 32768), op->GetNewID()))
          mark->SetData(QVF_QUARTER, 0, static_cast<int>(tempo->GetBPM()), false);
      }
    }
  }
  part->RearrangePages();
  grid->Punctuate(op);
  if (progress != nullptr) progress->EndSubproces();
  return part;
}

// The whole document.

void CMidi2Score::PrepareMidi(CMidi* midi, bool splitByChannel, CScoreOperator*) {
  // The split changes the MIDI model directly; it is not part of any
  // undoable step of the conversion.
  if (midi != nullptr && !midi->IsSplitDone()) midi->SplitMidi0(splitByChannel);
}

CMidi2Score::CMidi2Score() {
  m_pThis = this;
  m_pNotesColl = new CMidi2ScoreNotesCollector;
  InitPageInfo();
  InitData();
}

CMidi2Score::~CMidi2Score() {
  delete m_pPageInfo;
  m_pPageInfo = nullptr;
  delete m_pNotesColl;
  m_pNotesColl = nullptr;
  if (m_pThis == this) m_pThis = nullptr;
}

void CMidi2Score::InitPageInfo() {
  delete m_pPageInfo;
  m_pPageInfo = new CPageInfo;
}

int CMidi2Score::CreateDocument(IScoreDocument* doc) {
  if (doc == nullptr || doc->GetScore() == nullptr) return 0;
  return Convert(m_pMidi, doc->GetScore());
}

int CMidi2Score::___Convert(CProgressInterface* progress, void* converter) {
  return converter != nullptr && static_cast<CMidi2Score*>(converter)->ConvertProc(progress) != 0 ? 1 : 0;
}

int CMidi2Score::Convert(CMidi* midi, CScore* score) {
  m_pMidi = midi;
  m_pScore = score;
  if (midi == nullptr || score == nullptr) return 0;
  score->SetTitleDirect(CString(""));
  score->SetComposerDirect(CString(""));
  CProgressInterface progress(&CMidi2Score::___Convert, this, true);
  progress.SetMessage(static_cast<UINT>(259));
  return progress.Run();
}

int CMidi2Score::ConvertProc(CProgressInterface* progress) {
  if (m_pMidi == nullptr || m_pScore == nullptr) return 0;
  if (progress != nullptr) progress->BeginSubproces(m_pMidi->GetNumParts());
  CScoreOperator op(m_pScore->GetDocument(), nullptr, m_pScore->GetIDGen());
  op.BeginOperation(0);
  for (int p = 0; p < m_pMidi->GetNumParts(); ++p) {
    CPart* part = m_pScore->InsertPart(&op, p);
    if (part == nullptr || ConvertPart(m_pMidi->GetPart(p), part, &op, progress) == nullptr) {
      op.FinishOperation();
      if (progress != nullptr) progress->EndSubproces();
      return 0;
    }
    if (m_nDensity != 0) part->SetNumMeasuresPerSystem(&op, 0, 0x7FFFFFFF, m_nDensity);
    if (progress != nullptr) progress->Step();
  }
  op.FinishOperation();
  if (progress != nullptr) progress->EndSubproces();
  return 1;
}
