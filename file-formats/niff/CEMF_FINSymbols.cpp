// CEMF_FIN: the symbols that are not notes, rests or stems: dynamics,
// hairpins, octave lines, pedal marks, fingerings, breath marks, jumps,
// tempo marks and words, accelerandi, texts, lyrics and chord symbols.
#include <cmath>
#include <cstdlib>

#include "file-formats/niff/CEMF_FIN.h"
#include "file-formats/niff/FinScore.h"
#include "score-base/styled-text/CTextData.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CPedalBaseChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "file-formats/niff/NiffShared.h"

namespace {

// Resolves a long-symbol marker to the data it shares with its partner. The result is null both
// for a null chunk and for a chunk of another class, so callers need only one test.
CLongChunkData* SymbolDataOf(CChunk* chunk) {
  auto* marker = dynamic_cast<CLongChunkEnd*>(chunk);
  return marker != nullptr ? marker->GetLongChunkData() : nullptr;
}

// Tests only the low byte of the type code. Callers treat a marker without '[' there as the
// closing end of the symbol.
bool IsStart(unsigned long type) { return (type & 0xFF) == '['; }

// Sets the string reference of a text-bearing chunk, short or long form
// (null stays null).
template <class TextChunk>
chunk* WithText(TextChunk* c, long reference) {
  // The setter is called on the concrete class, and the base pointer is returned so that both arms
  // of a version conditional have the same type.
  if (c != nullptr) c->set_text(reference);
  return c;
}

}  // namespace

// The place is already relative to the event point m_E; callers do the subtraction. The chunk has
// to exist first because the place and visibility tags are attached to it.
bool CEMF_FIN::AddDynamic(unsigned char code, const CPoint& place, bool hidden) {
  chk_Dynamic* c = m_pTree->add_chk_Dynamic(nullptr);
  if (c == nullptr) return false;
  c->set_code(code);
  return AddAbsPlace(c, place.x, place.y) && AddInvisible(c, hidden);
}

bool CEMF_FIN::FINConvertDynaSymb(int offset) {
  auto* mark = dynamic_cast<CDynaSymbolChunk*>(m_Iterator.GetChunk(offset));
  if (mark == nullptr) return false;
  // Indexed by the kind of the mark: kind 3 gives code 2, kind 13 gives code 1. Kinds 1 and 2 give
  // 17 and 19, the same codes FINConvertCres writes. A kind outside 0 to 15 falls back to 0
  // instead of reading past the table.
  static const unsigned char kCodes[16] = {0, 17, 19, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 1, 10, 20};
  const int kind = static_cast<int>(mark->GetKind());
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddDynamic(kind >= 0 && kind < 16 ? kCodes[kind] : 0, CPoint(r.left - m_E.x, r.bottom - m_E.y),
                    mark->IsHidden());
}

bool CEMF_FIN::FINConvertCres(int offset) {
  CLongChunkData* data = SymbolDataOf(m_Iterator.GetChunk(offset));
  if (data == nullptr) return false;
  const int subtype = data->GetSubType();
  // Only subtypes 1 and 2 have a dynamic code here, so another subtype is reported through Fail
  // before a chunk is created.
  if (subtype != 1 && subtype != 2) return Fail("a written crescendo of an unknown kind");
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddDynamic(subtype == 1 ? 17 : 19, CPoint(r.left - m_E.x, r.bottom - m_E.y), data->IsHidden());
}

// Runs once for each end of the hairpin and writes a chunk each time. The two chunks are tied by
// an ID that the opening end registers in m_Hairpins under the data's own ID and the closing end
// looks up, so the opening end must be converted first.
bool CEMF_FIN::FINConvertHairpin(int offset) {
  CLongChunkData* data = SymbolDataOf(m_Iterator.GetChunk(offset));
  if (data == nullptr) return false;
  chk_Hairpin* c = m_pTree->add_chk_Hairpin(nullptr);
  if (c == nullptr) return false;
  if (!IsStart(m_Iterator.GetChunkType(offset))) {
    // The closing chunk carries direction 0 and the ID, with no place or size. If the lookup
    // yields a negative ID, the chunk stays without an ID tag and the conversion still succeeds.
    c->set_direction(0);
    const short id = MapGet(m_Hairpins, data->GetID(), true);
    return id < 0 || AddIDTag(c, id);
  }
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  c->set_direction(data->GetSubType() == 1 ? 2 : 1);
  // Null at first because the chain below stops at its first failure and may leave some of them
  // unassigned. The values are set only once the whole chain has succeeded.
  tag_Width* w = nullptr;
  tag_Height* h = nullptr;
  tag_NumNodes* n = nullptr;
  // The order of the operands is the order in which the tags are added. The place uses the top of
  // the box, unlike the text-like symbols here, which use its bottom.
  if (!AddIDTag(c, MapNew(m_Hairpins, data->GetID())) || (w = m_pTree->add_tag_Width(c)) == nullptr ||
      (h = m_pTree->add_tag_Height(c)) == nullptr || !AddAbsPlace(c, r.left - m_E.x, r.top - m_E.y) ||
      (n = m_pTree->add_tag_NumNodes(c)) == nullptr || !AddInvisible(c, data->IsHidden()))
    return false;
  w->set_width(r.right - r.left);
  h->set_height(r.bottom - r.top);
  // Two nodes: the opening and the closing chunk.
  n->set_num_of_nodes(2);
  return true;
}

// Follows the start and end scheme of the hairpins, with m_Octaves as the ID map. The opening end
// carries the text, place and width; the closing end has zeros in its fields and -1 as its text
// reference.
bool CEMF_FIN::FINConvertOctava(int offset) {
  CLongChunkData* data = SymbolDataOf(m_Iterator.GetChunk(offset));
  if (data == nullptr) return false;
  const bool start = IsStart(m_Iterator.GetChunkType(offset));
  // Subtype 5 is the line above the staff, labelled 8va; other subtypes are written as below,
  // labelled 8vb.
  const int aboveBelow = data->GetSubType() == 5 ? 1 : 2;
  const long text = start ? AddString(aboveBelow == 1 ? "8va" : "8vb") : -1;
  // A negative reference is an error only at the start, since the closing end uses -1 on purpose
  // to mean no text.
  if (start && text < 0) return false;
  const short id = start ? MapNew(m_Octaves, data->GetID()) : MapGet(m_Octaves, data->GetID(), true);
  chunk* c = nullptr;
  // Both branches fill the same fields on different chunk classes, so a change to one belongs in
  // the other too. The base pointer c lets the tag code below serve both.
  if (m_bVersion6b) {
    chk_lOctaveSign* o = m_pTree->add_chk_lOctaveSign(nullptr);
    if (o == nullptr) return false;
    o->set_num_of_octaves(start ? 1 : 0);
    o->set_above_below(start ? aboveBelow : 0);
    o->set_type(start ? 1 : 0);
    o->set_text(text);
    c = o;
  } else {
    chk_OctaveSign* o = m_pTree->add_chk_OctaveSign(nullptr);
    if (o == nullptr) return false;
    o->set_num_of_octaves(start ? 1 : 0);
    o->set_above_below(start ? aboveBelow : 0);
    o->set_type(start ? 1 : 0);
    o->set_text(text);
    c = o;
  }
  if (!AddIDTag(c, id)) return false;
  if (!start) return true;
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  tag_Width* w = nullptr;
  tag_NumNodes* n = nullptr;
  if (!AddAbsPlace(c, r.left - m_E.x, r.bottom - m_E.y) || (w = m_pTree->add_tag_Width(c)) == nullptr ||
      (n = m_pTree->add_tag_NumNodes(c)) == nullptr || !AddInvisible(c, data->IsHidden()))
    return false;
  w->set_width(r.right - r.left);
  n->set_num_of_nodes(2);
  return true;
}

bool CEMF_FIN::FINConvertPedalSymb(int offset) {
  auto* pedal = dynamic_cast<CPedalBaseChunk*>(m_Iterator.GetChunk(offset));
  if (pedal == nullptr) return false;
  chk_PedalPiano* c = m_pTree->add_chk_PedalPiano(nullptr);
  if (c == nullptr) return false;
  // Kind 1 keeps shape 1 and the other kinds become shape 2. Each pedal mark is written on its
  // own, with no ID linking it to another.
  c->set_shape(pedal->GetKind() == 1 ? 1 : 2);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddAbsPlace(c, r.left - m_E.x, r.bottom - m_E.y) && AddInvisible(c, pedal->IsHidden());
}

bool CEMF_FIN::FINConvertFingering(int offset) {
  auto* mark = dynamic_cast<CRehearsalChunk*>(m_Iterator.GetChunk(offset));
  if (mark == nullptr) return false;
  chk_Fingering* c = m_pTree->add_chk_Fingering(nullptr);
  if (c == nullptr) return false;
  // Shapes are one higher than the stored number, so number 0 becomes shape 1.
  c->set_shape(mark->GetNumber() + 1);
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddAnchorOvr(c, "tmsl") && AddAbsPlace(c, r.left - m_E.x, r.bottom - m_E.y) &&
         AddInvisible(c, mark->IsHidden());
}

// Writes the breath mark as a rest chunk with its own shape and a duration of 0/1, so it takes no
// musical time. It is placed by the centre of its box, not by a corner.
bool CEMF_FIN::FINConvertBreath(int offset) {
  CChunk* mark = m_Iterator.GetChunk(offset);
  if (mark == nullptr) return false;
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  const int y = (r.top + r.bottom) / 2;
  const double space = m_nH / 8.0;
  chk_Rest* c = m_pTree->add_chk_Rest(nullptr);
  if (c == nullptr) return false;
  c->set_shape(14);
  // Converts the height to staff steps of m_nH / 8, counted upwards from y = m_nH. With m_nH = 80
  // a step is 10, so y = 35 gives 4.5 + 0.5 and step 5. Using floor rather than a plain cast keeps
  // the rounding uniform below the staff, where the value is negative: y = 97 gives -1.2 and step
  // -2. The guard avoids dividing by a zero height.
  c->set_staff_step(space > 0 ? static_cast<int>(std::floor((m_nH - y) / space + 0.5)) : 0);
  c->set_duration(0, 1);
  return AddAbsPlace(c, (r.left + r.right) / 2 - m_E.x, y - m_E.y) && AddInvisible(c, mark->IsHidden());
}

bool CEMF_FIN::FINConvertRepetSymb(int offset) {
  auto* jump = dynamic_cast<CJumpChunk*>(m_Iterator.GetChunk(offset));
  if (jump == nullptr) return false;
  // Indexed by the kind of the jump, for example kind 3 gives 12. Kinds outside 0 to 12 become 0.
  static const short kGraphs[13] = {0, 20, 21, 12, 13, 17, 1, 16, 2, 19, 7, 11, 15};
  const int kind = static_cast<int>(jump->GetKind());
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  // Horizontally the sign is placed by its base position, not by the left edge of its box, and
  // vertically by the top.
  const CPoint place(m_Iterator.GetBasePosDPI(offset, kDpi) - m_E.x, r.top - m_E.y);
  return AddRepeatSign(kind >= 0 && kind < 13 ? kGraphs[kind] : 0, 6, jump->IsHidden(), &place);
}

// Writes a tempo given in words: the note is 0/0 and the beats 0, so only the text carries
// meaning. FINConvertTempoMark is the counterpart, with -1 as text and a real note and beat count.
// The string is stored first, so no chunk is created when that fails.
bool CEMF_FIN::AddTempoMarking(const CString& text, const CPoint& place, bool hidden) {
  const long reference = AddString(text);
  if (reference < 0) return false;
  chunk* c = nullptr;
  if (m_bVersion6b) {
    chk_lTempo* t = m_pTree->add_chk_lTempo(nullptr);
    if (t == nullptr) return false;
    t->set_text(reference);
    t->set_note(0, 0);
    t->set_beats(0);
    c = t;
  } else {
    chk_Tempo* t = m_pTree->add_chk_Tempo(nullptr);
    if (t == nullptr) return false;
    t->set_text(reference);
    t->set_note(0, 0);
    t->set_beats(0);
    c = t;
  }
  return AddAbsPlace(c, place.x, place.y) && AddInvisible(c, hidden);
}

bool CEMF_FIN::FINConvertTempoMark(int offset) {
  auto* mark = dynamic_cast<CTempoMarkChunk*>(m_Iterator.GetChunk(offset));
  if (mark == nullptr) return false;
  QVF_DURATION duration = QVF_QUARTER;
  int dots = 0, beats = 0;
  mark->GetData(duration, dots, beats);
  // Turns the note value and its dots into a fraction, whose numerator and denominator are then
  // stored separately as shorts.
  CFraction note = CTimeCalc::CalcDuration(static_cast<int>(duration), dots, false, CFraction(1, 1));
  chunk* c = nullptr;
  if (m_bVersion6b) {
    chk_lTempo* t = m_pTree->add_chk_lTempo(nullptr);
    if (t == nullptr) return false;
    t->set_text(-1);
    t->set_note(static_cast<short>(note.Num()), static_cast<short>(note.Den()));
    t->set_beats(beats);
    c = t;
  } else {
    chk_Tempo* t = m_pTree->add_chk_Tempo(nullptr);
    if (t == nullptr) return false;
    t->set_text(-1);
    t->set_note(static_cast<short>(note.Num()), static_cast<short>(note.Den()));
    t->set_beats(beats);
    c = t;
  }
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddAbsPlace(c, r.left - m_E.x, r.bottom - m_E.y) && AddInvisible(c, mark->IsHidden());
}

bool CEMF_FIN::FINConvertTempoSymb(int offset) {
  auto* word = dynamic_cast<CTempoSymbolChunk*>(m_Iterator.GetChunk(offset));
  if (word == nullptr) return false;
  // The position in the table is the word number, so 4 gives "Andante". Word 0 and numbers outside
  // the table give an empty string, and the marking is still written with its place.
  static const char* const kWords[10] = {"",           "Lento",  "Largo",       "Adagio", "Andante",
                                         "Allegro",    "Allegretto", "Presto", "Prestissimo", "a tempo"};
  const int kind = word->GetWord();
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddTempoMarking(CString(kind >= 0 && kind < 10 ? kWords[kind] : ""),
                         CPoint(r.left - m_E.x, r.bottom - m_E.y), word->IsHidden());
}

bool CEMF_FIN::FINConvertAcct(int offset) {
  // A mark nearer the next event than the current point waits for that event.
  const int next = m_Iterator.GetNextChunkOffset(MakeTypeCode("vert"), offset);
  if (next >= 0) {
    const int x = m_Iterator.GetOriginDPI(offset, kDpi).left;
    const int nextX = m_Iterator.GetOriginDPI(next, kDpi).left;
    // Compares left edges. With the current point at 40, the mark at 90 and the next event at 100,
    // the distances are 10 and 50, so the mark waits. On a tie, or when no event follows, it is
    // written now.
    if (std::abs(nextX - x) < std::abs(x - m_E.x)) {
      // Returning true here means only that the offset is queued; nothing has been written to the
      // tree yet.
      m_WaitingAccels.push_back(offset);
      return true;
    }
  }
  return FINConvertWaitingAcct(offset);
}

// Writes the mark relative to m_E as it stands at the time of the call. A queued mark must
// therefore be converted after m_E has moved to the event it waited for.
bool CEMF_FIN::FINConvertWaitingAcct(int offset) {
  CLongChunkData* data = SymbolDataOf(m_Iterator.GetChunk(offset));
  if (data == nullptr) return false;
  const int subtype = data->GetSubType();
  // Subtypes other than 3, 4 and 9 produce a marking with empty text rather than a failure.
  const char* text = subtype == 3 ? "accel." : subtype == 4 ? "decel." : subtype == 9 ? "rit." : "";
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  return AddTempoMarking(CString(text), CPoint(r.left - m_E.x, r.bottom - m_E.y), data->IsHidden());
}

// Shared writer for text chunks. A null place leaves out the place tag and a negative font leaves
// out the font tag; a failure returns false but does not remove the chunk already added.
bool CEMF_FIN::AddText(const CString& text, bool staffName, bool hidden, const CPoint* place, int font) {
  const long reference = AddString(text);
  if (reference < 0) return false;
  chunk* c = m_bVersion6b ? WithText(m_pTree->add_chk_lText(nullptr), reference)
                          : WithText(m_pTree->add_chk_Text(nullptr), reference);
  if (c == nullptr) return false;
  if (staffName && m_pTree->add_tag_StaffName(c) == nullptr) return false;
  if (place != nullptr && !AddAbsPlace(c, place->x, place->y)) return false;
  if (!AddInvisible(c, hidden)) return false;
  if (font >= 0) {
    tag_FontID* f = m_pTree->add_tag_FontID(c);
    if (f == nullptr) return false;
    f->set_id(font);
  }
  return true;
}

bool CEMF_FIN::FINConvertText(int offset) {
  auto* text = dynamic_cast<CTextChunk*>(m_Iterator.GetChunk(offset));
  if (text == nullptr) return false;
  const CTextData& data = text->GetData();
  const int lines = data.GetLineCount();
  // A text without lines is a success that writes nothing.
  if (lines == 0) return true;
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  // Spreads the lines evenly inside the box, one text chunk per line. With top 100, bottom 220 and
  // three lines, the step is 30 and the lines land at 130, 160 and 190. The loop starts at 1 to
  // keep the first line off the top edge, hence the i - 1 when fetching it.
  const int step = (r.bottom - r.top) / (lines + 1);
  for (int i = 1; i <= lines; ++i) {
    const CPoint place(r.left - m_E.x, r.top + i * step - m_E.y);
    if (!AddText(data.GetLine(i - 1), false, text->IsHidden(), &place, data.GetStyle())) return false;
  }
  return true;
}

// Writes one lyric chunk for each verse with a syllable at this event. m_LyricContinues and
// m_LyricIDs carry the state of an unfinished word from one event to the next, so events must be
// converted in score order.
bool CEMF_FIN::FINConvertLyric(int offset) {
  auto* event = dynamic_cast<CVerticalEventChunk*>(m_Iterator.GetChunk(offset));
  if (event == nullptr) return false;
  const int verses = event->GetNumLyricLines();
  // The two vectors grow together and are never shrunk here, so one verse index is valid in both.
  if (static_cast<int>(m_LyricContinues.size()) < verses) {
    m_LyricContinues.resize(static_cast<size_t>(verses), false);
    m_LyricIDs.resize(static_cast<size_t>(verses), -1);
  }
  for (int i = 0; i < verses; ++i) {
    const CLyricSyllabe syllable = event->GetLyric(i);
    const size_t v = static_cast<size_t>(i);
    if (syllable.IsEmpty() || syllable.GetText().IsEmpty()) {
      // An empty syllable ends the word, so the next syllable of this verse starts a new one.
      m_LyricContinues[v] = false;
      continue;
    }
    // Verses are numbered from 0 in FFIN and from 1 otherwise.
    const int verseId = m_bFFIN ? i : i + 1;
    chunk* c = nullptr;
    long reference = -1;
    std::string text;
    int nodes = 1;
    const bool continued = m_LyricContinues[v];
    // The first syllable of a word stores the text of the whole word. Later syllables keep the
    // reference -1 and are tied to the first by the verse's ID.
    if (!continued) {
      text = static_cast<const char*>(syllable.GetText());
      if (!m_bSeparateSyllables && syllable.GetSeparator() == '-') {
        // The following events' syllables of this verse complete the word.
        for (int next = m_Iterator.GetNextChunkOffset(MakeTypeCode("vert"), offset); next >= 0;
             next = m_Iterator.GetNextChunkOffset(MakeTypeCode("vert"), next)) {
          auto* following = dynamic_cast<CVerticalEventChunk*>(m_Iterator.GetChunk(next));
          // Grace events are passed over without ending the word.
          if (following == nullptr || following->IsGrace()) continue;
          // An event with fewer verses ends the word, which matches the reset of the surplus
          // verses at the end of this method.
          if (i >= following->GetNumLyricLines()) break;
          const CLyricSyllabe part = following->GetLyric(i);
          if (part.IsEmpty() || part.GetText().IsEmpty()) break;
          // Syllables are joined by a backslash and a hyphen. "Hal" and "le" with hyphens, then
          // "lu" without one, give "Hal\-le\-lu" and three nodes.
          text += "\\-";
          text += static_cast<const char*>(part.GetText());
          ++nodes;
          if (part.GetSeparator() != '-') break;
        }
      }
      // A fresh ID is taken only for a word that spans several events, and it stays in m_LyricIDs
      // for the chunks that follow.
      if (m_bFFIN && nodes > 1) m_LyricIDs[v] = NewID();
      // Outside FFIN the count is forced back to 1, so no node count tag is written, although the
      // joined text is kept.
      if (!m_bFFIN) nodes = 1;
      reference = AddString(text.c_str());
      if (reference < 0) return false;
    }
    if (m_bVersion6b) {
      chk_lLyric* l = m_pTree->add_chk_lLyric(nullptr);
      if (l == nullptr) return false;
      l->set_text(reference);
      l->set_verse_id(verseId);
      c = l;
    } else {
      chk_Lyric* l = m_pTree->add_chk_Lyric(nullptr);
      if (l == nullptr) return false;
      l->set_text(reference);
      l->set_verse_id(verseId);
      c = l;
    }
    if (!AddAnchorOvr(c, "tmsl")) return false;
    if (continued) {
      if (!AddIDTag(c, m_LyricIDs[v])) return false;
    } else {
      if (nodes >= 2) {
        tag_NumNodes* n = nullptr;
        if (!AddIDTag(c, m_LyricIDs[v]) || (n = m_pTree->add_tag_NumNodes(c)) == nullptr) return false;
        n->set_num_of_nodes(nodes);
      } else if (m_bSeparateSyllables && !AddIDTag(c, m_LyricIDs[v])) {
        return false;
      }
      // Only the chunk that holds the text gets a font; continuation chunks have none.
      tag_FontID* f = m_pTree->add_tag_FontID(c);
      if (f == nullptr) return false;
      f->set_id(1);
    }
    // Tells the next event whether its syllable is already part of a stored word. With separate
    // syllables the flag stays false, so each syllable writes its own text.
    m_LyricContinues[v] = syllable.GetSeparator() == '-' && !m_bSeparateSyllables;
  }
  // Verses this event does not have cannot continue across it.
  for (size_t v = static_cast<size_t>(verses); v < m_LyricContinues.size(); ++v) m_LyricContinues[v] = false;
  return true;
}

// The anchor names the chunk type the symbol is attached to: "tmsl" for a name standing alone,
// "gtgr" for one belonging to a grid. A null place adds no place tag.
bool CEMF_FIN::AddChordSymbol(const CString& text, const char* anchor, bool hidden, const CPoint* place) {
  const long reference = AddString(text);
  if (reference < 0) return false;
  chunk* c = m_bVersion6b ? WithText(m_pTree->add_chk_lChordSymbol(nullptr), reference)
                          : WithText(m_pTree->add_chk_ChordSymbol(nullptr), reference);
  if (c == nullptr) return false;
  if (!AddAnchorOvr(c, anchor)) return false;
  if (place != nullptr && !AddAbsPlace(c, place->x, place->y)) return false;
  return AddInvisible(c, hidden);
}

bool CEMF_FIN::FINConvertGuitarGrid(int offset) {
  auto* chord = dynamic_cast<CGuitarChordChunk*>(m_Iterator.GetChunk(offset));
  if (chord == nullptr) return false;
  CString name;
  chord->ConstructChordName(name);
  std::string text = static_cast<const char*>(name);
  // The flat letter b becomes '@' in chord names.
  for (char& ch : text)
    if (ch == 'b') ch = '@';
  const CRect r = m_Iterator.GetOriginDPI(offset, kDpi);
  const CPoint place(r.left - m_E.x, r.bottom - m_E.y);
  const CGuitarChunkData& data = chord->GetChord();
  // Effective modes 0 (name and diagram) and 1 (diagram) draw the grid.
  const int mode = chord->GetEffectiveDisplayMode();
  // The grid size packs two numbers: strings above the low four bits, frets within them. 0x65
  // means 6 strings and 5 frets.
  const int strings = data.m_gridSize >> 4;
  // Without strings, or in a mode that shows no diagram, only the chord name is written, placed by
  // its own box.
  if (strings == 0 || (mode != 0 && mode != 1))
    return AddChordSymbol(CString(text.c_str()), "tmsl", chord->IsHidden(), &place);
  // The grid text: one hexadecimal digit per string (the fret, 9 for an
  // open string, 0 for none; FFIN: A for a muted one), then in FFIN the
  // barres ("\" string, last string, fret) and "/" with the first fret.
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits, barres;
  for (int string = 0; string < strings && string < 16; ++string) {
    // The low four bits hold the fret, and bits 0x30 tell how the string is used. 0x13 gives '3',
    // 0x10 gives '9' and 0 gives '0'; 0x20 gives 'A' in FFIN and '0' elsewhere.
    const unsigned int w = data.m_strings[string];
    int digit = 0;
    if (m_bFFIN && (w & 0x20) != 0) {
      digit = 10;
    } else if ((w & 0x30) == 0x10) {
      digit = (w & 15) != 0 ? static_cast<int>(w & 15) : 9;
    }
    digits += kHex[digit];
    // Bit 0x80 marks a barre starting at this string, with its last string in bits 12 to 15 and
    // its fret in bits 8 to 11. For string 1, the value 0x5191 adds the digit '1' and the barre
    // "\151". Barres are collected apart because they must follow the digits of all the strings.
    if (m_bFFIN && (w & 0x80) != 0) {
      barres += '\\';
      barres += kHex[string & 15];
      barres += kHex[(w >> 12) & 15];
      barres += kHex[(w >> 8) & 15];
    }
  }
  std::string grid = digits + barres;
  // The mask keeps the position within kHex. Positions 0 and 1 add no suffix; position 5 adds
  // "/5".
  const int position = data.m_gridPosition & 15;
  if (m_bFFIN && position > 1) {
    grid += '/';
    grid += kHex[position];
  }
  const long reference = AddString(grid.c_str());
  if (reference < 0) return false;
  chunk* c = nullptr;
  if (m_bVersion6b) {
    chk_lGuitarGrid* g = m_pTree->add_chk_lGuitarGrid(nullptr);
    if (g == nullptr) return false;
    g->set_num_of_frets(data.m_gridSize & 15);
    g->set_num_of_strings(strings);
    g->set_text_descr(reference);
    c = g;
  } else {
    chk_GuitarGrid* g = m_pTree->add_chk_GuitarGrid(nullptr);
    if (g == nullptr) return false;
    g->set_num_of_frets(data.m_gridSize & 15);
    g->set_num_of_strings(strings);
    g->set_text_descr(reference);
    c = g;
  }
  if (!AddAbsPlace(c, place.x, place.y) || !AddInvisible(c, chord->IsHidden())) return false;
  // The name comes after its grid and is anchored to it. It gets no place of its own because the
  // grid chunk already has one.
  return AddChordSymbol(CString(text.c_str()), "gtgr", chord->IsHidden(), nullptr);
}
