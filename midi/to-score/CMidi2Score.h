// CMidi2Score: a MIDI model becomes notation. A whole MIDI document becomes
// a new score (one score part per MIDI part, one bar per MIDI bar, one staff
// per converted track, measures filled voice by voice with notes, rests and
// ties; key and time signatures, clefs, tempo marks and lyrics).
//
// Inside a measure the conversion works in position units: 512 per whole
// note, so a beat of a time signature with denominator d is 512 / d units.
// A note's length is cut into note values at beat boundaries and at the
// times of the voice's other events, the pieces tied; a silence becomes
// rests split at whole-note boundaries of the measure.
//
// The conversion is class-wide: one conversion at a time (its state is not
// locked). Its operator has no undo manager.
#pragma once

#include <list>
#include <utility>
#include <vector>

class CMeasure;
class CMidi;
class CMidiMeasure;
class CMidiMetaKeySignature;
class CMidiNote;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CMidi2ScoreNotesCollector;
class CMidiVoicesInfo;
class CMidiVoicesTimeInfoCollection;
class CNoteBaseChunk;
class CPageInfo;
class CPart;
class CProgressInterface;
class CScore;
class CScoreOperator;
class CStaff;
class CSystem;
class CTS2BDTimeSignatureData;
class IScoreDocument;

// What ConvertMeasure does besides the notes.
struct SCMP {
  bool convertKeySignature;
  bool autoVoices;
  bool autoStemDirections;
  bool autoBeams;
  int transposition;  // subtracted from every MIDI pitch
};

class CMidi2Score {
 public:
  using TiePairs = std::vector<std::pair<CMidiNote*, CMidiNote*>>;

  CMidi2Score();
  ~CMidi2Score();
  CMidi2Score(const CMidi2Score&) = delete;
  CMidi2Score& operator=(const CMidi2Score&) = delete;

  // The new document's road: its empty score is filled from this
  // converter's MIDI root (Convert); 0 when the document or its score is
  // missing.
  int CreateDocument(IScoreDocument* doc);
  // Fills the score (an empty one of the new document) from the MIDI root
  // as a progress job; non-zero on success. The score's title and composer
  // are cleared first.
  int Convert(CMidi* midi, CScore* score);
  // The progress job: ConvertProc of the converter passed as its data; 1
  // on success.
  static int ___Convert(CProgressInterface* progress, void* converter);
  // The job body: every MIDI part into a new score part.
  int ConvertProc(CProgressInterface* progress);

  CMidi* m_pMidi = nullptr;
  CScore* m_pScore = nullptr;
  // A default page description, made with the converter and deleted with
  // it; the converted score takes its pages from its document's templates.
  CPageInfo* m_pPageInfo = nullptr;
  // Replaces the page description with a new default one.
  void InitPageInfo();

  // The converter of the running conversion; null otherwise.
  static CMidi2Score* m_pThis;
  static CMidi2ScoreNotesCollector* m_pNotesColl;
  // The highest voice a chord may take (0 to 3).
  static int m_nVoiceLimit;
  // Measures per line; 0 leaves the layout's choice.
  static int m_nDensity;

  // Whole-document steps.
  static CPart* ConvertPart(CMidiPart* midiPart, CPart* part, CScoreOperator* op, CProgressInterface* progress);
  static void ConvertSystem(CMidiSystem* midiSystem, CSystem* system, CScoreOperator* op);
  static void ConvertTimeSignature(CMidiSystem* midiSystem, CSystem* system, CScoreOperator* op);
  static CStaff* ConvertTrack(CMidiTrack* track, CStaff* staff, CScoreOperator* op, CProgressInterface* progress);
  // `midiMeasure` comes sorted by display time; `key` is the key in force
  // at its end (null: none).
  static CMeasure* ConvertMeasure(CMidiMeasure* midiMeasure, CMeasure* measure, CScoreOperator* op, SCMP switches,
                                  TiePairs& ties, CMidiMetaKeySignature* key);
  static void ConvertKeySignature(CMidiMetaKeySignature* key, CMeasure* measure, CScoreOperator* op);
  static CMeasure* ConvertVoice(std::list<CMidiTrackEvent*> events, CMidiMeasure* midiMeasure, CMeasure* measure,
                                CScoreOperator* op, int voice, SCMP switches);

  // Spreads the events of a format-0 file over tracks (one per channel
  // with splitByChannel) unless the root was split already.
  static void PrepareMidi(CMidi* midi, bool splitByChannel, CScoreOperator* op);

  // Voice splitting: every note of the track gets a voice 0..3 (or -1 when
  // none was free).
  static void CalculateVoices(CMidiTrack* track);
  static void CalculateVoices(CMidiMeasure* measure, CMidiVoicesInfo& info);
  // One note into the running converter's collector, its voice given
  // (nothing without a converter).
  static void CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info);
  // The collector's chords of the measure spread over the voices.
  static void SplitVoices(CMidiMeasure* measure, CMidi2ScoreNotesCollector* collector,
                          CMidiVoicesTimeInfoCollection* times, int* voiceUsed);

  // Notes, rests and ties.
  static void ConvertNote(CMidiNote* note, CMidiMeasure* midiMeasure, CMeasure* measure, CScoreOperator* op,
                          int transposition, std::list<int>* times);
  static void DivideInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure, int pitch,
                                        int start, int length, int grid, int voice, CNoteBaseChunk*& first,
                                        CNoteBaseChunk*& last, std::list<int>* times);
  static void DivideOnBeatsInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                               int pitch, int start, int length, int grid, int voice,
                                               CNoteBaseChunk*& first, CNoteBaseChunk*& last, std::list<int>* times);
  static void DivideOnDivTimesInsertNoteToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                                  int pitch, int start, int length, int grid, int voice,
                                                  CNoteBaseChunk*& first, CNoteBaseChunk*& last,
                                                  std::list<int>* times);
  static void DivideInsertRestToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure, int start,
                                        int length, int grid, int voice, std::list<int>* times);
  static void DivideOnBeatsInsertRestToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                               int start, int length, int grid, int voice, std::list<int>* times);
  static void DivideOnDivTimesInsertRestToMeasure(CScoreOperator* op, CMeasure* measure, CMidiMeasure* midiMeasure,
                                                  int start, int length, int grid, int voice, std::list<int>* times);
  // During re-conversion the score notes made for `note` (its first
  // converted note and that note's tie chain) take the look of the score
  // note the MIDI note was linked to: stem height (a default one when the
  // old stem had none), articulation, draw priority, fermata and its value,
  // notehead, and the MIDI note's velocity. Without such a twin nothing
  // changes.
  static void ConvertNoteProperties(CMidiNote* note, CScoreOperator* op);
  // The ties over this bar's lines still to make once the neighbouring bar
  // is converted again: (this note, its next piece) when this note has
  // score notes, (previous piece, this note) when only this side has them.
  static void TieNotes(CMidiMeasure* midiMeasure, CScoreOperator* op, TiePairs& ties);
  // Links each linked note of `midiMeasure` to the note of the same pitch,
  // voice and time in `copy` (a copy of its score measure), or to nothing;
  // the old links are detached.
  static void ReassociateMIDICorrespondences(CMidiMeasure* midiMeasure, CMeasure* copy);
  // Ties the score notes of each pair (the earlier note's last piece to
  // the later note's first) once their measures exist.
  static void CreatePostponedTies(CScoreOperator* op, TiePairs ties, CPart* part);

  // Re-conversion: the score measures linked to the given MIDI measures are
  // rebuilt from the MIDI notes, keeping the old notes' look, horizontal
  // positions and beams; every score change goes through op (one group of
  // the caller's operation, undoable when op has a history). Measures
  // without a score twin are left out; an empty vector does nothing.
  static void ReconvertMeasures(const std::vector<CMidiMeasure*>& measures, CScoreOperator* op);
  // Every measure of a track with a staff twin; nothing otherwise.
  static void ReconvertTrack(CMidiTrack* track, CScoreOperator* op);
  // Every track of a part with a score twin; nothing otherwise.
  static void ReconvertPart(CMidiPart* part, CScoreOperator* op);
  // Adds the measures a changed note touches (over its whole chain of tied
  // and added notes) to the vector, which it keeps sorted bar by bar and
  // without repeats.
  static void AddNotesMeasures(CMidiNote* note, std::vector<CMidiMeasure*>& measures);

  // Fills the pitch-naming table and makes sure the beam-division table
  // is built. The converter and every new document call it; calling it
  // again changes nothing.
  static void InitData();
  // The pitch-naming table: (note letter 0 C .. 6 B, alteration code 0
  // double flat, 1 flat, 2 none, 3 sharp, 4 double sharp) by pitch class
  // and key index (flats 7..1, C major, sharps 1..7).
  static int Midi2MusicNote[12][15][2];

  // Arithmetic.
  static int GetBeatFactor(int denominator) { return denominator > 0 ? 512 / denominator : 0; }
  // One note value with or without dots (the set bits form one run from
  // the highest down); true for 0.
  static bool IsDurationDottable(int length);
  static int GetNextBeat(int position, int beat);
  // The beats of one automatic beam group for a time signature, from the
  // table measure beaming reads.
  static int TimeSig2BeamDiv(int numerator, int denominator);
  // The beam divisions of the time signatures that measure beaming uses.
  static const CTS2BDTimeSignatureData& TimeSignature2BeamDivision;
  static void GetStartEndBeatForDuration(int start, int length, int beat, int& beatStart, int& beatEnd);
  // The octave, note letter (0 C .. 6 B) and score alteration (48 double
  // flat, 32 flat, 0, 128 sharp, 192 double sharp) of a MIDI pitch in a key
  // (kind 32 flats, 128 sharps).
  static void GetMusicPitch(int midiPitch, unsigned char keyType, int keyCount, int& octave, int& step,
                            int& alteration);
};
