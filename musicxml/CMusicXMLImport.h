// CMusicXMLImport: reads a partwise MusicXML file into an empty score as one
// CPart. Every MusicXML part becomes one or more consecutive staves of it,
// every measure index one bar shared by all staves. The file is first read
// whole into a CQZXmlDocument, then walked: the part list with its
// instruments and MIDI settings, the measures with their attributes
// (divisions, key, time, staves, clefs, staff details, transposition),
// notes, rests, chords, grace notes, backup and forward, barlines and
// layout breaks, beams (across staves too), ties, drum keys, tablature; the
// notes' slurs, tuplets, articulations, lyrics and dynamics; wedges,
// dynamics and pedals of the directions; chord symbols with their frames.
//
// A time t (in divisions) inside a measure becomes the logical position
// u x (t + 1) - 1, with u = 32768 / (measure length in divisions); every
// position handed to the score is held inside the measure (0..32768).
//
// Numbers from the file are bounded before use: MIDI channels 1..16,
// programs and drum keys 1..128 (others ignored), volume and pan held to
// 0..127; voices outside 1..4 take a free voice; at most kMaxStaves staves a
// part and kMaxVerses verses; frames of at most 15 strings and 14 frets.
//
// The import changes the score through an operator without undo history;
// an importer serves one Import call.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "musicxml/CQZXmlDocument.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CScoreUnits.h"

class CBeamChunkData;
class CClefChunk;
class CDurationChunk;
class CGuitarChordChunk;
class CMeasure;
class CNoteChunk;
class CPart;
class CProgressInterface;
class CScore;
class CScoreOperator;
class CSlurChunkData;
class CStaff;
class CStemChunk;
class CSystem;
class CTupletChunkData;
class CVerticalEventChunk;

// The MIDI settings of one score instrument of the part list.
struct CXmlInstrument {
  CString name;
  int channel = 0;  // 0..15
  int program = 0;  // 0..127
  int volume = 100;
  int pan = 64;
};

class CMusicXMLImport {
 public:
  static constexpr int kMaxStaves = 64;  // staves a MusicXML part may make
  static constexpr int kMaxVerses = 32;  // lyric lines a note may carry
  static constexpr int kMaxDivisions = 1 << 20;

  // Why Import failed (kNone after success).
  enum Failure { kNone, kUnreadable, kTooLarge, kMalformed, kEntities, kEmpty, kNotPartwise };

  struct SXmlStaff {
    CStaff* staff = nullptr;
    bool voiceHasInstrument[4] = {false, false, false, false};
    std::list<unsigned> openExtensions;
  };

  struct SXmlPart {
    ~SXmlPart();
    CString id;
    CString name;
    std::map<std::string, int> unpitched;
    std::map<std::string, CXmlInstrument> instruments;
    std::vector<SXmlStaff*> staves;
  };

  struct SXmlNoteData {
    bool tuplet = false;
    int actual = 1, normal = 1;
    int tupletNumber = 0;
    bool tupletStop = false;
    int string = 0, fret = 0;
    int accent = 0, strongAccent = 0, staccato = 0, tenuto = 0;
    // Per slur number: its placement (1 above, 2 below) and whether the
    // note starts, continues or stops it; a note may stop one slur and
    // start the next of the same number.
    int slurPlacement[6] = {0, 0, 0, 0, 0, 0};
    bool slurStart[6] = {false, false, false, false, false, false};
    bool slurStop[6] = {false, false, false, false, false, false};
    bool slurContinue[6] = {false, false, false, false, false, false};
    std::list<CQZXmlElement*> dynamics;
    bool HasArticulation() const { return accent || strongAccent || staccato || tenuto; }
  };

  CMusicXMLImport(CScore* score, CProgressInterface* progress);
  ~CMusicXMLImport();
  CMusicXMLImport(const CMusicXMLImport&) = delete;
  CMusicXMLImport& operator=(const CMusicXMLImport&) = delete;

  // Reads the file into the score; true when it was a partwise document
  // whose root had children. The score is untouched when the file does not
  // parse.
  bool Import(CScoreOperator* op, const CString& path);
  Failure GetFailure() const { return m_nFailure; }
  // The string-table identifier of the message for the failure.
  static unsigned int FailureMessage(Failure failure);

  // The logical position of time t (in divisions) for u units a division,
  // held to the measure.
  static int PositionFor(int u, int t, int offset);
  // The position of a note or rest at time t of the measure: PositionFor
  // with the division length, or, in a measure longer than the logical
  // scale (where u = 1 would run past its end), t scaled to the measure's
  // length, so that later notes never collapse at its end.
  int EventPosition(int t) const;
  // u for a measure of `beats` of `beatType` with d divisions a quarter
  // (the previous u when the measure would have no length).
  static int DivisionLength(int beats, int beatType, int d, int previous);
  // The duration code and dots of n divisions with d a quarter.
  static void CalculateDuration(int n, int d, QVF_DURATION& code, int& dots);
  int GetDivisionLength() const { return m_nDivisionLength; }

 private:
  void DropUnusedInstruments();
  // Driver, part list and parts.
  bool Import_score_partwise(CQZXmlElement* root);
  bool Import_part_list(CQZXmlElement* element);
  bool Import_score_part(CQZXmlElement* element);
  bool Import_scoreInstrument(CQZXmlElement* element, SXmlPart& part);
  bool Import_scoreInstrument_instrumentName(CQZXmlElement* element, CXmlInstrument& instrument);
  bool Import_midiInstrument(CQZXmlElement* element, SXmlPart& part);
  bool Import_midiInstrument_midiChannel(CQZXmlElement* element, CXmlInstrument& instrument);
  bool Import_midiInstrument_midiProgram(CQZXmlElement* element, CXmlInstrument& instrument);
  bool Import_midiInstrument_volume(CQZXmlElement* element, CXmlInstrument& instrument);
  bool Import_midiInstrument_pan(CQZXmlElement* element, CXmlInstrument& instrument);
  bool Import_midiInstrument_midiUnpitched(CQZXmlElement* element, SXmlPart& part, const CString& id);
  bool Import_part(CQZXmlElement* element);
  int FindXMLPart(const CString& id) const;
  void CreatePart();
  SXmlStaff* CreateNewStaff(SXmlPart& part, int index);
  SXmlStaff* GetStaff(SXmlPart& part, int index);
  void ReplaceMidiInstrument(CStaff& staff, int voice, const CXmlInstrument& instrument);
  void Postprocess();
  // The geometry pass of every laid-out page, as for printing.
  void CalculateLayout();

  // Measures, attributes and durations.
  bool Import_measure(CQZXmlElement* measure, int measureIndex, int partIndex);
  CSystem* CreateNewSystem(int measureIndex);
  void SetupMeasureStaffLines(int measureIndex, int partIndex);
  CMeasure* MeasureOf(int partIndex, int staffIndex, int measureIndex);
  bool Import_measure_attributes(CQZXmlElement* element, int partIndex, int measureIndex, int t);
  // A key given by its steps and alterations (key-step, key-alter): true
  // with its fifths when they are the first accidentals of the circle of
  // fifths, all sharps or all flats; false for any other key.
  static bool KeyFromSteps(CQZXmlElement* element, int& fifths);
  bool Import_measure_attributes_key(CQZXmlElement* element, int partIndex, int measureIndex);
  bool Import_measure_attributes_time(CQZXmlElement* element, int partIndex, int measureIndex);
  bool Import_measure_attributes_staves(CQZXmlElement* element, int partIndex, int measureIndex);
  bool Import_measure_attributes_clef(CQZXmlElement* element, int partIndex, int measureIndex, int t);
  // Puts a treble clef at the start of the staff of the measure, for a
  // staff that reaches a note without any clef; answers it.
  CClefChunk* DefaultClef(CMeasure* measure);
  bool Import_measure_attributes_staffdetails(CQZXmlElement* element);
  bool Import_measure_attributes_transpose(CQZXmlElement* element, int partIndex);
  bool Import_measure_attributes_transpose_chromatic(CQZXmlElement* element, int& semitones);
  void CalcDivisionLength();
  bool Import_measure_backup(CQZXmlElement* element, int& t);
  bool Import_measure_forward(CQZXmlElement* element, int partIndex, int measureIndex, int& t);
  bool Import_measure_barline(CQZXmlElement* element, int partIndex, int measureIndex);
  bool Import_measure_print(CQZXmlElement* element, CSystem& bar);
  // The first bar's "number" as the document's first bar number.
  void Import_measure_firstnumber(CQZXmlElement* element);
  // After the bar's voices are sorted out: a stem tied from the previous
  // bar goes back into the voice it is tied from, the whole bar with it.
  void KeepTiedVoices(CMeasure* measure);

  // Notes.
  bool Import_measure_note(CQZXmlElement* note, int partIndex, int measureIndex, int& t, CDurationChunk*& last);
  // A pitch's "step" and "octave", an unpitched note's "display-step" and
  // "display-octave": both start from C4 and are false without children.
  bool Import_measure_note_pitch(CQZXmlElement* element, int& step, int& octave);
  bool Import_measure_note_unpitched(CQZXmlElement* element, int& step, int& octave);
  bool Import_measure_note_accidental(CQZXmlElement* element, unsigned char& code);
  bool Import_measure_note_beam(CQZXmlElement* element, int key, CStaff* staff, CBeamChunkData*& beam, int& hook);
  bool CreateTie(CNoteChunk* note);
  static int GetPitchForPercussionLetterOctave(int lines, int step, int octave);

  // Notations and lyrics.
  bool Import_measure_note_notations(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_tuplet(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_slur(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_technical(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_articulations(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_articulations_accent(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_articulations_strongaccent(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_articulations_staccato(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_notations_articulations_tenuto(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_timemodification(CQZXmlElement* element, SXmlNoteData& data);
  bool Import_measure_note_lyric(CQZXmlElement* element, std::vector<CLyricSyllabe>& syllables,
                                 std::list<unsigned>& openExtensions);
  bool CreateSlurs(const SXmlNoteData& data, CStemChunk* stem);
  // The note's tuplet, lyrics and dynamics on its event; a tuplet the note
  // begins holds the note's voice only (-1: every voice).
  void ApplyNoteExtras(const SXmlNoteData& data, CVerticalEventChunk* event, std::vector<CLyricSyllabe>& syllables,
                       SXmlStaff* staffRecord, int voice);

  // Directions and harmony.
  bool Import_measure_direction(CQZXmlElement* element, int partIndex, int measureIndex, int t);
  bool Import_measure_direction_directiontype(CQZXmlElement* element, int partIndex, int measureIndex, int t,
                                              int staff, int voice);
  bool Import_measure_direction_directiontype_wedge(CQZXmlElement* element, int partIndex, int measureIndex, int t,
                                                    int staff, int voice);
  bool Import_measure_direction_directiontype_dynamic(CQZXmlElement* element, int partIndex, int measureIndex, int t,
                                                      int staff);
  bool Import_measure_direction_directiontype_pedal(CQZXmlElement* element, int partIndex, int measureIndex, int t,
                                                    int staff);
  bool Import__dynamic(CQZXmlElement* dynamics, CMeasure* measure, int position);
  bool Import_measure_harmony(CQZXmlElement* element, int partIndex, int measureIndex, int t);
  bool Import_measure_harmony_root(CQZXmlElement* element, unsigned char& value);
  bool Import_measure_harmony_root_rootStep(CQZXmlElement* element, unsigned char& value);
  void Import_measure_harmony_root_rootAlter(CQZXmlElement* element, unsigned char& value);
  bool Import_measure_harmony_kind(CQZXmlElement* element, CGuitarChordChunk& chord, bool& parenthesesDegrees);
  bool Import_measure_harmony_bass(CQZXmlElement* element, unsigned char& value);
  bool Import_measure_harmony_bass_bassStep(CQZXmlElement* element, unsigned char& value);
  void Import_measure_harmony_bass_bassAlter(CQZXmlElement* element, unsigned char& value);
  void Import_measure_harmony_degree(CQZXmlElement* element, CGuitarChordChunk& chord, bool parenthesesDegrees,
                                     bool& groupOpen);
  bool Import_measure_harmony_degree_degreeValue(CQZXmlElement* element, int& value);
  bool Import_measure_harmony_degree_degreeAlter(CQZXmlElement* element, int& alter, bool& plusMinus);
  bool Import_measure_harmony_degree_degreeType(CQZXmlElement* element, CString& type);
  void Import_measure_harmony_frame(CQZXmlElement* element, CGuitarChordChunk& chord);
  bool Import_measure_harmony_frame_frameStrings(CQZXmlElement* element, CGuitarChordChunk& chord, int& strings);
  bool Import_measure_harmony_frame_frameFrets(CQZXmlElement* element, CGuitarChordChunk& chord, int& frets);
  bool Import_measure_harmony_frame_firstFret(CQZXmlElement* element, CGuitarChordChunk& chord, int& firstFret);
  bool Import_measure_harmony_frame_frameNote(CQZXmlElement* element, CGuitarChordChunk& chord, int strings, int frets,
                                              int firstFret);
  bool Import_measure_harmony_frame_frameNote_string(CQZXmlElement* element, int strings, int& index);
  bool Import_measure_harmony_frame_frameNote_fret(CQZXmlElement* element, int frets, int firstFret, int& fret);
  bool Import_measure_harmony_frame_frameNote_barre(CQZXmlElement* element, CGuitarChordChunk& chord, int string,
                                                    int fret);
  // The staff index a chord's "staff" names (0 when absent or empty).
  int Import_measure_harmony_staff(CQZXmlElement* element);
  // A file's horizontal and vertical offsets (tenths) as a logical position
  // and a height in the measure: not convertible while reading, so both
  // throw an int and their caller keeps its own value.
  int CalculateLogicalPosFromRelativeX(double relativeX, CMeasure& measure);
  int CalculateBasePitchExFromDefaultY(double defaultY, CMeasure& measure);

  CScore* m_pScore;
  CPart* m_pPart = nullptr;
  CScoreOperator* m_pOperator = nullptr;
  CProgressInterface* m_pProgress;
  Failure m_nFailure = kNone;

  std::list<CSlurChunkData*> m_Slurs;
  // The staves made by this import hold their spanner checks while the
  // measures are read: each tie would otherwise rebuild and lay out every
  // spanner of its staff, which made reading quadratic in a staff's ties
  // and slurs. The checks run once, when reading ends.
  std::vector<CStaff*> m_HeldStaves;
  std::list<CNoteChunk*> m_PendingTies;
  // The file's voice of each note whose tie has started, and the stems whose
  // notes are tied from a note of their own voice in the file: those keep
  // the voice of the note they are tied from.
  std::map<const CNoteChunk*, int> m_TieStartVoices;
  std::set<const CDurationChunk*> m_TiedInVoice;
  int m_nGraceCounter = 0;
  struct OpenSlur {
    CMeasure* measure = nullptr;
    int position = 0;
    int voice = 0;
    int placement = 0;
  } m_OpenSlurs[6];
  struct OpenWedge {
    int kind = 0;
    CMeasure* measure = nullptr;
    int position = 0;
    bool above = false;  // the file places the wedge over its staff
  } m_OpenWedges[6];
  std::vector<SXmlPart*> m_Parts;
  bool m_bFirstStaff = false;
  int m_nDivisions = 4;
  int m_nDivisionLength = 8;
  int m_nBeats = 0;
  int m_nBeatType = 0;
  bool m_bMeasuresShown = true;
  int m_nStaffLines = 5;
  std::map<int, CBeamChunkData*> m_OpenBeams;
  std::map<int, CTupletChunkData*> m_OpenTuplets;
};
