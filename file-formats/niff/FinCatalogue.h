// The catalogue of the chunk and tag types of NIFF and FFIN files: each
// chunk type a finchunk over its id and fixed length, each tag type a fintag
// over its code and value length, with setters that store their fields
// big-endian at their places. Classes whose name has a small l after the
// prefix are the long variants, with 32-bit string references (version
// "6b"); the short ones have 16-bit references. A string reference is a byte
// offset into the string table ("stbl"); -1 means no string. A rational is
// two s16, numerator then denominator.
//
// Generated layout tables live in this header; the variable chunks (string
// table, length table, RIFF INFO texts) follow them.
#pragma once

#include <string>
#include <vector>

#include "file-formats/niff/FinChunk.h"

class chk_FFINInfo : public finchunk<FourCC("nnfo"), 14> {
 public:
  // Copies at most 8 characters; the rest stays zero.
  void set_version(const char* text) {
    // Clearing first keeps the tail of a longer earlier text out of the field. A null text leaves
    // eight zeros, and a text of 8 or more characters fills the field with no zero byte after it.
    for (int i = 0; i < 8; ++i) m_Fixed[0 + i] = 0;
    for (int i = 0; i < 8 && text != nullptr && text[i] != 0; ++i) m_Fixed[0 + i] = static_cast<unsigned char>(text[i]);
  }
  void set_writer(long v) { store(8, static_cast<unsigned long>(v), 1); }
  void set_std_units(long v) { store(9, static_cast<unsigned long>(v), 1); }
  void set_abs_units(long v) { store(10, static_cast<unsigned long>(v), 2); }
  void set_MIDIclocks(long v) { store(12, static_cast<unsigned long>(v), 2); }
};

// The widths 2+2+2+1+1+1+1 fill the 10 bytes exactly. Widening one field moves the offset of those
// behind it and also changes the length given to the base.
class chk_PartDescr : public finchunk<FourCC("part"), 10> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_name(long v) { store(2, static_cast<unsigned long>(v), 2); }
  void set_abbr(long v) { store(4, static_cast<unsigned long>(v), 2); }
  void set_max_staves(long v) { store(6, static_cast<unsigned long>(v), 1); }
  void set_MIDIchannel(long v) { store(7, static_cast<unsigned long>(v), 1); }
  void set_MIDIcable(long v) { store(8, static_cast<unsigned long>(v), 1); }
  void set_transpose(long v) { store(9, static_cast<unsigned long>(v), 1); }
};

// Both references grow by two bytes, so max_staves moves from 6 to 10 and the length from 10 to
// 14. The id stays "part", which means the id alone does not tell the two layouts apart.
class chk_lPartDescr : public finchunk<FourCC("part"), 14> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_name(long v) { store(2, static_cast<unsigned long>(v), 4); }
  void set_abbr(long v) { store(6, static_cast<unsigned long>(v), 4); }
  void set_max_staves(long v) { store(10, static_cast<unsigned long>(v), 1); }
  void set_MIDIchannel(long v) { store(11, static_cast<unsigned long>(v), 1); }
  void set_MIDIcable(long v) { store(12, static_cast<unsigned long>(v), 1); }
  void set_transpose(long v) { store(13, static_cast<unsigned long>(v), 1); }
};

// Four 2-byte fields and a closing 1-byte style give the odd length 9.
class chk_FontDescr : public finchunk<FourCC("fntd"), 9> {
 public:
  void set_font_name(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_size(long v) { store(2, static_cast<unsigned long>(v), 2); }
  void set_space_height(long v) { store(4, static_cast<unsigned long>(v), 2); }
  void set_where(long v) { store(6, static_cast<unsigned long>(v), 2); }
  void set_style(long v) { store(8, static_cast<unsigned long>(v), 1); }
};

// Only the font name is a string reference, so the numeric fields keep their widths and move by
// two bytes: size from 2 to 4, style from 8 to 10.
class chk_lFontDescr : public finchunk<FourCC("fntd"), 11> {
 public:
  void set_font_name(long v) { store(0, static_cast<unsigned long>(v), 4); }
  void set_size(long v) { store(4, static_cast<unsigned long>(v), 2); }
  void set_space_height(long v) { store(6, static_cast<unsigned long>(v), 2); }
  void set_where(long v) { store(8, static_cast<unsigned long>(v), 2); }
  void set_style(long v) { store(10, static_cast<unsigned long>(v), 1); }
};

class chk_StaffGrp : public finchunk<FourCC("stfg"), 5> {
 public:
  void set_grg_type(long v) { store(0, static_cast<unsigned long>(v), 1); }
  // The staff numbers follow the 1-byte type directly, at offsets 1 and 3. There is no alignment
  // filler between fields, so an ordinary struct with 16-bit members would not match these bytes.
  void set_first_staff(long v) { store(1, static_cast<unsigned long>(v), 2); }
  void set_last_staff(long v) { store(3, static_cast<unsigned long>(v), 2); }
};

class chk_TimeSlice : public finchunk<FourCC("tmsl"), 5> {
 public:
  void set_type(long v) { store(0, static_cast<unsigned long>(v), 1); }
  // A start of 3/4 makes bytes 1 to 4 read 00 03 00 04. The cast through unsigned short keeps a
  // negative term from being sign-extended into the upper bits of the unsigned long.
  void set_start_time(short num, short den) {
    store(1, static_cast<unsigned short>(num), 2);
    store(3, static_cast<unsigned short>(den), 2);
  }
};

class chk_Accidental : public finchunk<FourCC("acdl"), 1> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_AlterEndG : public finchunk<FourCC("altg"), 3> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_text(long v) { store(1, static_cast<unsigned long>(v), 2); }
};

// The reference is the last field, so only the length grows, from 3 to 5, and the shape stays at
// byte 0.
class chk_lAlterEndG : public finchunk<FourCC("altg"), 5> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_text(long v) { store(1, static_cast<unsigned long>(v), 4); }
};

class chk_Arpeggio : public finchunk<FourCC("arpg"), 1> {
 public:
};

// The shape takes two bytes here and in chk_Ornament, while the other shape setters write one
// byte.
class chk_Articln : public finchunk<FourCC("artc"), 2> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// Two single bytes come before the 2-byte staff count, which therefore starts at offset 2 and ends
// the 4 bytes.
class chk_Barline : public finchunk<FourCC("barl"), 4> {
 public:
  void set_type(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_extends_to(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_num_staves(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

// Each side has a byte of its own, so setting one leaves the other as it was.
class chk_Beam : public finchunk<FourCC("beam"), 2> {
 public:
  void set_prts_to_left(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_prts_to_right(long v) { store(1, static_cast<unsigned long>(v), 1); }
};

class chk_ChordSymbol : public finchunk<FourCC("chrd"), 2> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// The reference is the whole fixed part, so the length is simply its width, 4 here against 2 in
// the short class.
class chk_lChordSymbol : public finchunk<FourCC("chrd"), 4> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 4); }
};

class chk_Clef : public finchunk<FourCC("clef"), 3> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
  // One byte holds the step, so a negative one is stored in two's complement: -2 becomes FE.
  void set_staff_step(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_octave_num(long v) { store(2, static_cast<unsigned long>(v), 1); }
};

class chk_Dynamic : public finchunk<FourCC("dynm"), 1> {
 public:
  void set_code(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_Fingering : public finchunk<FourCC("fing"), 1> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_GuitarGrid : public finchunk<FourCC("gtgr"), 4> {
 public:
  void set_num_of_frets(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_num_of_strings(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_text_descr(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

// The two counts stand before the reference and keep offsets 0 and 1 in both variants; only the
// end of the chunk moves, from 4 to 6.
class chk_lGuitarGrid : public finchunk<FourCC("gtgr"), 6> {
 public:
  void set_num_of_frets(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_num_of_strings(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_text_descr(long v) { store(2, static_cast<unsigned long>(v), 4); }
};

class chk_Hairpin : public finchunk<FourCC("hrpn"), 1> {
 public:
  void set_direction(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_KeySgn : public finchunk<FourCC("keys"), 1> {
 public:
  void set_std_code(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_Lyric : public finchunk<FourCC("lyrc"), 3> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_verse_id(long v) { store(2, static_cast<unsigned long>(v), 1); }
};

// The verse number stands behind the reference and so moves from byte 2 to byte 4. Setting it
// through the short class would land inside a 32-bit reference.
class chk_lLyric : public finchunk<FourCC("lyrc"), 5> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 4); }
  void set_verse_id(long v) { store(4, static_cast<unsigned long>(v), 1); }
};

class chk_Notehead : public finchunk<FourCC("note"), 6> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_staff_step(long v) { store(1, static_cast<unsigned long>(v), 1); }
  // A dotted quarter, 3/8, makes bytes 2 to 5 read 00 03 00 08. Both terms must already fit a
  // short, because the conversion happens at the call, before store sees them.
  void set_duration(short num, short den) {
    store(2, static_cast<unsigned short>(num), 2);
    store(4, static_cast<unsigned short>(den), 2);
  }
};

class chk_OctaveSign : public finchunk<FourCC("octv"), 5> {
 public:
  void set_num_of_octaves(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_above_below(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_type(long v) { store(2, static_cast<unsigned long>(v), 1); }
  void set_text(long v) { store(3, static_cast<unsigned long>(v), 2); }
};

// Three single bytes lead and the reference closes the chunk, so the first three offsets equal
// those of the short class and only the length changes, from 5 to 7.
class chk_lOctaveSign : public finchunk<FourCC("octv"), 7> {
 public:
  void set_num_of_octaves(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_above_below(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_type(long v) { store(2, static_cast<unsigned long>(v), 1); }
  void set_text(long v) { store(3, static_cast<unsigned long>(v), 4); }
};

class chk_Ornament : public finchunk<FourCC("ornm"), 2> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class chk_Parenthesis : public finchunk<FourCC("pren"), 1> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class chk_PedalPiano : public finchunk<FourCC("pdlp"), 1> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

// The 2-byte code comes first and the 1-byte code after it, at offset 2, which gives the odd
// length 3.
class chk_RepeatSign : public finchunk<FourCC("rept"), 3> {
 public:
  void set_graph_code(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_logic_code(long v) { store(2, static_cast<unsigned long>(v), 1); }
};

// Has the same offsets, widths and length as chk_Notehead under another id. The two are written
// out separately, so a change to one layout does not reach the other.
class chk_Rest : public finchunk<FourCC("rest"), 6> {
 public:
  void set_shape(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_staff_step(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_duration(short num, short den) {
    store(2, static_cast<unsigned short>(num), 2);
    store(4, static_cast<unsigned short>(den), 2);
  }
};

// The note value and the beats belong together: a quarter note at 120 beats makes bytes 2 to 7
// read 00 01 00 04 00 78.
class chk_Tempo : public finchunk<FourCC("tmpo"), 8> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_note(short num, short den) {
    store(2, static_cast<unsigned short>(num), 2);
    store(4, static_cast<unsigned short>(den), 2);
  }
  void set_beats(long v) { store(6, static_cast<unsigned long>(v), 2); }
};

// The wider reference comes first here, so the note value moves from 2 to 4 and the beats from 6
// to 8.
class chk_lTempo : public finchunk<FourCC("tmpo"), 10> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 4); }
  void set_note(short num, short den) {
    store(4, static_cast<unsigned short>(num), 2);
    store(6, static_cast<unsigned short>(den), 2);
  }
  void set_beats(long v) { store(8, static_cast<unsigned long>(v), 2); }
};

class chk_Text : public finchunk<FourCC("text"), 2> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class chk_lText : public finchunk<FourCC("text"), 4> {
 public:
  void set_text(long v) { store(0, static_cast<unsigned long>(v), 4); }
};

// Unlike the rationals of durations and start times, each number has a single byte, so 3/4 is
// stored as 03 04 and a number above 255 does not fit.
class chk_TimeSgn : public finchunk<FourCC("time"), 2> {
 public:
  void set_top_num(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_bottom_num(long v) { store(1, static_cast<unsigned long>(v), 1); }
};

class chk_Tremolo : public finchunk<FourCC("tmlo"), 2> {
 public:
  void set_attached(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_unattached(long v) { store(1, static_cast<unsigned long>(v), 1); }
};

// With no fixed bytes, the chunk's id is all that this class contributes. The classes from here to
// chk_StaffHdr differ from one another in the id alone.
class chk_AugmnDot : public finchunk<FourCC("augd"), 0> {};

class chk_Glissando : public finchunk<FourCC("glis"), 0> {};

class chk_Slur : public finchunk<FourCC("slur"), 0> {};

class chk_Stem : public finchunk<FourCC("stem"), 0> {};

// The trailing space is part of the id: it fills the name to the four characters a chunk id has.
class chk_Tie : public finchunk<FourCC("tie "), 0> {};

class chk_Tuplet : public finchunk<FourCC("tupl"), 0> {};

class chk_PageHdr : public finchunk<FourCC("pghd"), 0> {};

class chk_SystemHdr : public finchunk<FourCC("syhd"), 0> {};

class chk_StaffHdr : public finchunk<FourCC("sthd"), 0> {};

// For tags the first argument is a small number instead of a four-character id, and the second
// counts the bytes of the value. Horizontal comes before vertical here and in the Bezier tags.
class tag_AbsPlace : public fintag<1, 4> {
 public:
  void set_horizontal(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_vertical(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

class tag_AlterEnd : public fintag<2, 1> {
 public:
  void set_number(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

// One 4-byte value, twice as wide as the ids of tag_ID, tag_FontID, tag_PartID and tag_VoiceID.
class tag_AnchorOvr : public fintag<3, 4> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 4); }
};

class tag_BezierIn : public fintag<5, 4> {
 public:
  void set_horizontal(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_vertical(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

// Its layout equals that of tag_BezierIn, so only the code, 6 against 5, says which of the two was
// written. Mixing the classes up would compile without complaint.
class tag_BezierOut : public fintag<6, 4> {
 public:
  void set_horizontal(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_vertical(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

class tag_FontID : public fintag<13, 2> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// The rational starts at byte 0, whereas in chk_TimeSlice a type byte pushes it to 1.
class tag_GraceNote : public fintag<14, 4> {
 public:
  void set_start_time(short num, short den) {
    store(0, static_cast<unsigned short>(num), 2);
    store(2, static_cast<unsigned short>(den), 2);
  }
};

class tag_Height : public fintag<17, 2> {
 public:
  void set_height(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_ID : public fintag<18, 2> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// A tag without a value speaks by its presence, so the opposite state is expressed by leaving the
// tag out.
class tag_Invisible : public fintag<19, 0> {};

class tag_LogPlace : public fintag<22, 3> {
 public:
  void set_horizontal(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_vertical(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_proximity(long v) { store(2, static_cast<unsigned long>(v), 1); }
};

// The 2-byte offset starts at the odd position 1, right behind the verse byte.
class tag_LyricVOff : public fintag<23, 3> {
 public:
  void set_verse_id(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_line_offset(long v) { store(1, static_cast<unsigned long>(v), 2); }
};

// This tag and tag_MStartSys carry no value and differ only in code, 25 for the end and 26 for the
// start.
class tag_MEndSys : public fintag<25, 0> {};

class tag_MStartSys : public fintag<26, 0> {};

class tag_NumFlags : public fintag<27, 1> {
 public:
  void set_num_of_flags(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

class tag_NumNodes : public fintag<28, 2> {
 public:
  void set_num_of_nodes(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_PartID : public fintag<32, 2> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// Four single-byte codes: the horizontal pair first, then the vertical pair, with the anchor
// before the dependent in each.
class tag_RefPointOvr : public fintag<33, 4> {
 public:
  void set_anchor_h(long v) { store(0, static_cast<unsigned long>(v), 1); }
  void set_dependent_h(long v) { store(1, static_cast<unsigned long>(v), 1); }
  void set_anchor_v(long v) { store(2, static_cast<unsigned long>(v), 1); }
  void set_dependent_v(long v) { store(3, static_cast<unsigned long>(v), 1); }
};

class tag_RestNum : public fintag<35, 2> {
 public:
  void set_number(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_Slashed : public fintag<37, 0> {};

class tag_SmallSize : public fintag<38, 0> {};

class tag_StaffName : public fintag<41, 0> {};

class tag_Thickness : public fintag<43, 2> {
 public:
  void set_thickness(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_TieDir : public fintag<44, 1> {
 public:
  void set_direction(long v) { store(0, static_cast<unsigned long>(v), 1); }
};

// Four 16-bit numbers at 0, 2, 4 and 6 and two single bytes at 8 and 9 make up the 10. The numbers
// are set together in one call, the two bytes separately.
class tag_TupletDes : public fintag<45, 10> {
 public:
  void set_a_b_c_d(short a, short b, short c, short d) {
    store(0, static_cast<unsigned short>(a), 2);
    store(2, static_cast<unsigned short>(b), 2);
    store(4, static_cast<unsigned short>(c), 2);
    store(6, static_cast<unsigned short>(d), 2);
  }
  void set_group_symb(long v) { store(8, static_cast<unsigned long>(v), 1); }
  void set_num_style(long v) { store(9, static_cast<unsigned long>(v), 1); }
};

class tag_VoiceID : public fintag<47, 2> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_Width : public fintag<48, 2> {
 public:
  void set_width(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

// The codes 160 and 161 stand apart from those of the other tags here, which run from 1 to 48.
class tag_MultiSPart : public fintag<160, 2> {
 public:
  void set_num_of_parts(long v) { store(0, static_cast<unsigned long>(v), 2); }
};

class tag_SPartID : public fintag<161, 4> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_part_name(long v) { store(2, static_cast<unsigned long>(v), 2); }
};

// Shares code 161 with tag_SPartID; the value length, 6 against 4, is what separates them. The id
// stays at byte 0 and the name reference starts at byte 2 in both.
class tag_lSPartID : public fintag<161, 6> {
 public:
  void set_id(long v) { store(0, static_cast<unsigned long>(v), 2); }
  void set_part_name(long v) { store(2, static_cast<unsigned long>(v), 4); }
};

// The string table: every text in order of addition, each with a zero byte.
// Equal texts share one entry. The chunk's size is the total of the texts
// with their zero bytes, which is also the offset the next text gets; the
// pad byte of an odd total is counted in the ancestors as it comes and goes.
class chk_StringTbl : public chunk {
 public:
  chk_StringTbl() : chunk(FourCC("stbl"), 0) {}
  void write(CFile& file) const override;
  // The offset of the first text equal to text, or -1.
  long find_string(const char* text) const;
  // The offset of text, appended when it is new. longRefs: the caller
  // stores 32-bit references; without it a found offset is taken as s16
  // and reused only when that is 0 or more (as the short references can
  // name it).
  long add_string(const char* text, bool longRefs);

 private:
  // The order is fixed once texts are added, because the references handed out are byte positions
  // in it. Removing, sorting or editing an entry would shift the texts behind it and make stored
  // references point elsewhere.
  std::vector<std::string> m_Strings;
  // Remembers whether the ancestors' sizes currently include the pad byte. "Flute" (6 bytes,
  // offset 0) and "Oboe" (5, offset 6) total 11, which needs the pad; adding "Bass" at offset 11
  // makes 16, which does not.
  bool m_bPadCounted = false;
};

// The chunk length table "clt ": 41 pairs of u32 (chunk id, fixed length),
// 0xFFFFFFFF for the two chunks of variable length. The long table gives
// the lengths of the long classes.
class chk_LengthTbl : public chunk {
 public:
  chk_LengthTbl() : chk_LengthTbl(false) {}
  void write(CFile& file) const override;
  // The fixed-length classes above use 39 distinct ids, a short and a long variant sharing one;
  // the two entries of variable length make 41. The constructor derives the chunk's size from
  // this, 41 * 8 = 328 bytes, so it has to agree with the number of pairs written.
  static const int kEntries = 41;

 protected:
  // Protected, so that outside code picks the table by class and not by a flag. Id and size are
  // the same for both tables; only the lengths in the pairs can differ.
  explicit chk_LengthTbl(bool longTable) : chunk(FourCC("clt "), kEntries * 8), m_bLong(longTable) {}

 private:
  bool m_bLong;
};

class chk_lLengthTbl : public chk_LengthTbl {
 public:
  chk_lLengthTbl() : chk_LengthTbl(true) {}
};

// One RIFF INFO text: the text and a zero byte.
template <unsigned long ID>
class chk_RiffInfo : public chunk {
 public:
  // The size starts at 1 because an empty text still has its zero byte. From then on the size is
  // the text's length plus one, and set has to keep it so.
  chk_RiffInfo() : chunk(ID, 1) {}
  void write(CFile& file) const override;
  // Replaces the text; the sizes of the chunk and its ancestors follow,
  // pad byte included.
  void set(const char* text);
  // Returns a reference to the member, so what the caller holds changes with the next set and ends
  // with the chunk. A null given to set reads back as an empty string.
  const std::string& text() const { return m_strText; }

 private:
  std::string m_strText;
};

// Each id makes a class of its own, so these types do not convert into one another although they
// share all their code.
typedef chk_RiffInfo<FourCC("IART")> chk_IART;
typedef chk_RiffInfo<FourCC("ICOP")> chk_ICOP;
typedef chk_RiffInfo<FourCC("IENG")> chk_IENG;
typedef chk_RiffInfo<FourCC("INAM")> chk_INAM;
typedef chk_RiffInfo<FourCC("ISFT")> chk_ISFT;

// A plain function declared ahead of the template, so that the write of each id can pass its text
// to one common body.
void WriteTextChunk(const chunk& c, CFile& file, const std::string& text);

// The bodies of the template's members stand in the header because a source file that instantiates
// the class for an id has to see them.
template <unsigned long ID>
void chk_RiffInfo<ID>::write(CFile& file) const {
  WriteTextChunk(*this, file, m_strText);
}

template <unsigned long ID>
void chk_RiffInfo<ID>::set(const char* text) {
  // Taken before decrease_size changes the member, since both the pad test and the amount to
  // remove need the old size.
  const unsigned long old = m_nSize;
  // The pad belongs to the parent's size and not to the chunk's own, so it is taken off the parent
  // separately, and only when the old size was odd.
  if (m_pParent != nullptr && (old & 1)) m_pParent->decrease_size(1);
  decrease_size(old);
  // Null is replaced because a std::string must not be assigned from a null pointer.
  m_strText = text != nullptr ? text : "";
  const unsigned long now = static_cast<unsigned long>(m_strText.size()) + 1;
  // The new size goes in only after the old one is out. Going from an empty text to "abc", the
  // parent loses 1 and a pad, then gains 4 with no pad, a net change of 2.
  increase_size(now);
  if (m_pParent != nullptr && (now & 1)) m_pParent->increase_size(1);
}
