// CPaletteBar: the seven palettes' buttons and their pictures.
#include "palettes/CPaletteBar.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CView.h"
#include "platform/windows/Window.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-drawing/CMarcantoFont.h"

namespace {

// image is the first of four consecutive picture numbers, one for each button state; BuildPalette
// derives the other three from it.
struct Button {
  UINT cmd, image;
};
// A plain button (flyOut 0, one button) or a fly-out with its face command.
struct Group {
  // flyOut is the toolbox id given to AddToolBox. face is the command of the palette button that
  // opens the fly-out, and also selects the picture that button starts with.
  UINT flyOut, face;
  std::vector<Button> buttons;
  // Column count of the fly-out; BuildPalette does not read it for a plain button.
  int perRow;
};
// size and perRow go to the bar itself as button size and column count. Fly-outs get their column
// count from their own Group.
struct Palette {
  CSize size;
  int perRow;
  std::vector<Group> groups;
};

// The flyOut of 0 is what BuildPalette tests to add a single button and skip the fly-out steps.
Group B(UINT cmd, UINT image) { return Group{0, 0, {{cmd, image}}, 0}; }
// The default perRow is the largest int, in effect no column limit. The key signatures pass 8
// instead: their sixteen entries are 0 to 7 sharps, then an inert blank and 1 to 7 flats, so in
// rows of eight each flat key falls under the key with as many sharps.
Group F(UINT flyOut, UINT face, std::vector<Button> buttons, int perRow = 0x7FFFFFFF) {
  return Group{flyOut, face, std::move(buttons), perRow};
}

// Built on the first call and shared by all later ones. The position in the outer list is the
// palette number BuildPalette takes and adds to kFirstBar, so reordering the list changes which
// bar id gets which buttons. A command does not identify one button: 16416 is in both the first
// and the fourth palette.
const std::vector<Palette>& Palettes() {
  static const std::vector<Palette> palettes = {
      {CSize(23, 23), 2,
       {F(16378, 16403,
          {{16400, 41000}, {16401, 41004}, {16402, 41008}, {16403, 41012}, {16404, 41016}, {16405, 41020},
           {16406, 41024}, {16407, 41028}, {16408, 41032}}),
        B(16409, 41036),
        F(16377, 16425,
          {{16431, 41189}, {16422, 41193}, {16423, 41197}, {16424, 41201}, {16425, 41205}, {16426, 41209},
           {16427, 41213}, {16428, 41217}, {16429, 41221}, {16430, 41225}}),
        F(16376, 16499,
          {{16498, 41161}, {16499, 41165}, {16500, 41169}, {16501, 41173}, {16502, 41177}, {16561, 41181},
           {16503, 41185}}),
        F(16375, 16410, {{16410, 41044}, {16412, 41040}, {16411, 41048}}), B(16413, 41052),
        F(16374, 16432, {{16432, 41056}, {16433, 41060}}), F(16373, 16415, {{16414, 41064}, {16415, 41068}}),
        F(16372, 16416, {{16416, 41072}, {16417, 41076}, {16418, 41080}, {16419, 41084}, {16420, 41088}}),
        B(16421, 41092)}},
      {CSize(23, 36), 2,
       {B(16456, 41441), B(16457, 41449), B(16459, 41373), B(16460, 41377), B(16461, 41381), B(16458, 41385),
        B(16468, 41389), B(16469, 41393), B(16473, 41397),
        F(16379, 16467,
          {{16465, 41401}, {16463, 41409}, {16470, 41413}, {16462, 41405}, {16464, 41417}, {16559, 41421},
           {16560, 41445}, {16467, 41425}, {16466, 41429}, {16471, 41433}, {16472, 41437}})}},
      {CSize(23, 36), 2,
       {F(16383, 16447,
          {{16447, 41229}, {16452, 41245}, {16453, 41249}, {16448, 41233}, {16454, 41253}, {16455, 41257},
           {16450, 41237}, {16451, 41269}, {16449, 41273}}),
        F(16382, 16546, {{16546, 41261}, {16547, 41265}}),
        F(16381, 16479,
          {{16474, 41277}, {16475, 41281}, {16476, 41285}, {16477, 41289}, {16478, 41293}, {16479, 41297},
           {16480, 41301}, {16481, 41305}, {16497, 41309}}),
        F(16380, 16490,
          {{16482, 41313}, {16483, 41321}, {16484, 41329}, {16485, 41337}, {16486, 41345}, {16487, 41353},
           {16488, 41361}, {16489, 41369}, {CQZToolBoxBtn::kInert, CPaletteBar::kBlankImage}, {16490, 41317},
           {16491, 41325}, {16492, 41333}, {16493, 41341}, {16494, 41349}, {16495, 41357}, {16496, 41365}},
          8)}},
      {CSize(23, 23), 2,
       {B(16436, 41097), B(16563, 41724), B(16548, 41101), B(16439, 41105), B(16434, 41109), B(16435, 41113),
        B(16437, 41117), B(16438, 41121), B(16440, 41125), B(16416, 41072), B(16418, 41080), B(16420, 41088),
        F(16371, 16441, {{16441, 41129}, {16442, 41133}}),
        F(16370, 16443,
          {{16443, 41137}, {16444, 41141}, {16445, 41145}, {16446, 41149}, {16564, 41728}, {16565, 41732},
           {16566, 41736}, {16567, 41740}}),
        B(16556, 41153), B(16557, 41157)}},
      {CSize(47, 21), 1,
       {B(16504, 41561), B(16505, 41565), B(16506, 41501), B(16507, 41505),
        F(16367, 16513,
          {{16555, 41549}, {16515, 41545}, {16514, 41541}, {16513, 41537}, {16512, 41533}, {16558, 41529},
           {16511, 41525}, {16510, 41521}, {16509, 41517}, {16508, 41513}, {16554, 41509}}),
        B(16516, 41553), B(16517, 41557)}},
      {CSize(69, 21), 1,
       {B(16528, 41497),
        F(16369, 16522,
          {{16518, 41453}, {16519, 41457}, {16520, 41461}, {16521, 41465}, {16522, 41469}, {16523, 41473},
           {16524, 41477}, {16525, 41481}, {16562, 41693}}),
        F(16368, 16527, {{16527, 41489}, {16552, 41493}, {16526, 41485}})}},
      {CSize(23, 23), 2,
       {B(16529, 41569), B(16530, 41573), B(16531, 41669), B(32957, 41673),
        F(16366, 16536,
          {{16536, 41577}, {16537, 41585}, {16538, 41593}, {16539, 41601}, {16540, 41609}, {16541, 41617},
           {16542, 41625}, {16543, 41633}, {16544, 41641}, {16545, 41649}}),
        B(16551, 41681), B(16534, 41657), B(16535, 41689), B(16532, 41685), B(16533, 41677), B(16549, 41661),
        B(16550, 41665)}},
  };
  return palettes;
}

// What a picture shows.
enum Kind { kNote, kHead, kRest, kMultiRest, kTuplet, kBeam, kGrace, kDot, kTie, kAccidental, kClef, kTime,
            kKey, kText, kDynamic, kTempo, kSegno, kCoda, kRehearsal, kBreath, kPedal, kBlank, kBar, kHairpin, kTremolo,
            kSlur, kSign, kTrill, kArpeggio, kGlissando, kRepeatBar, kMetronome };
// One row of the picture table. text may be null only for kinds drawn from a and b; kText and kBar
// measure it with strlen, so their rows must carry a string.
struct Picture {
  UINT image;
  Kind kind;
  int a, b;
  const char* text;
};

// The pictures by first image number: a and b are the kind's numbers
// (duration code, accidental code, clef type, time signature, ...).
const Picture kPictures[] = {
    {41000, kNote, 1, 0, nullptr}, {41004, kNote, 2, 0, nullptr}, {41008, kNote, 3, 0, nullptr},
    {41012, kNote, 4, 0, nullptr}, {41016, kNote, 5, 0, nullptr}, {41020, kNote, 6, 0, nullptr},
    {41024, kNote, 7, 0, nullptr}, {41028, kNote, 8, 0, nullptr}, {41032, kNote, 9, 0, nullptr},
    {41036, kHead, 0, 0, nullptr}, {41189, kMultiRest, 0, 0, nullptr}, {41193, kRest, 1, 0, nullptr},
    {41197, kRest, 2, 0, nullptr}, {41201, kRest, 3, 0, nullptr}, {41205, kRest, 4, 0, nullptr},
    {41209, kRest, 5, 0, nullptr}, {41213, kRest, 6, 0, nullptr}, {41217, kRest, 7, 0, nullptr},
    {41221, kRest, 8, 0, nullptr}, {41225, kRest, 9, 0, nullptr}, {41161, kTuplet, 0, 0, "2:3"},
    {41165, kTuplet, 0, 0, "3"}, {41169, kTuplet, 0, 0, "4:3"}, {41173, kTuplet, 0, 0, "5"},
    {41177, kTuplet, 0, 0, "6"}, {41181, kTuplet, 0, 0, "7"}, {41185, kTuplet, 0, 0, "n:m"},
    {41044, kBeam, 1, 0, nullptr}, {41040, kBeam, 3, 0, nullptr}, {41048, kBeam, 2, 0, nullptr},
    {41052, kGrace, 0, 0, nullptr}, {41056, kDot, 1, 0, nullptr}, {41060, kDot, 2, 0, nullptr},
    {41064, kTie, 1, 0, nullptr}, {41068, kTie, 2, 0, nullptr}, {41072, kAccidental, 128, 0, nullptr},
    {41076, kAccidental, 192, 0, nullptr}, {41080, kAccidental, 32, 0, nullptr},
    {41084, kAccidental, 48, 0, nullptr}, {41088, kAccidental, 8, 0, nullptr},
    {41092, kAccidental, 128, 1, nullptr},
    // Barlines and repeats: drawn as lines and dots.
    {41441, kBar, 0, 0, "|"}, {41449, kBar, 0, 0, "||"}, {41373, kBar, 0, 0, "]:"}, {41377, kBar, 0, 0, ":["},
    {41381, kBar, 0, 0, ":[]:"}, {41385, kBar, 0, 0, "|]"}, {41389, kText, 0, 0, "1."},
    {41393, kText, 0, 0, "1.|"}, {41401, kText, 0, 0, "D.C.S"},
    {41409, kText, 0, 0, "D.C.F"}, {41413, kText, 0, 0, "D.S.F"}, {41405, kText, 0, 0, "D.C."},
    {41417, kText, 0, 0, "D.S."}, {41421, kText, 0, 0, "D.C.C"}, {41445, kText, 0, 0, "D.S.C"},
    {41425, kSegno, 0, 0, nullptr}, {41429, kText, 0, 0, "Fine"}, {41433, kCoda, 0, 0, nullptr},
    {41437, kText, 0, 0, "To C"}, {41397, kRepeatBar, 0, 0, nullptr},
    // Clefs, octave lines, time and key signatures.
    {41229, kClef, 1, 0, nullptr}, {41245, kClef, 1, 1, nullptr}, {41249, kClef, 1, -1, nullptr},
    {41233, kClef, 2, 0, nullptr}, {41253, kClef, 2, 1, nullptr}, {41257, kClef, 2, -1, nullptr},
    {41237, kClef, 4, 0, nullptr}, {41269, kClef, 4, 2, nullptr}, {41273, kClef, 4, 3, nullptr},
    {41261, kText, 0, 0, "8va"}, {41265, kText, 0, 0, "8vb"}, {41277, kTime, 4, 0, nullptr},
    {41281, kTime, 2, 0, nullptr}, {41285, kTime, 2, 2, nullptr}, {41289, kTime, 2, 4, nullptr},
    {41293, kTime, 3, 4, nullptr}, {41297, kTime, 4, 4, nullptr}, {41301, kTime, 3, 8, nullptr},
    {41305, kTime, 6, 8, nullptr}, {41309, kText, 0, 0, "n/m"}, {41313, kKey, 0, 0, nullptr},
    {41321, kKey, 1, 0, nullptr}, {41329, kKey, 2, 0, nullptr}, {41337, kKey, 3, 0, nullptr},
    {41345, kKey, 4, 0, nullptr}, {41353, kKey, 5, 0, nullptr}, {41361, kKey, 6, 0, nullptr},
    {41369, kKey, 7, 0, nullptr}, {41317, kKey, -1, 0, nullptr}, {41325, kKey, -2, 0, nullptr},
    {41333, kKey, -3, 0, nullptr}, {41341, kKey, -4, 0, nullptr}, {41349, kKey, -5, 0, nullptr},
    {41357, kKey, -6, 0, nullptr}, {41365, kKey, -7, 0, nullptr}, {41744, kBlank, 0, 0, nullptr},
    // Articulations and ornaments.
    // kSign: a is the sign code of the music font (0 staccato, 1 tenuto, 2
    // accent, 3 marcato, 4 and 5 the two mordents, 6 down-bow, 7 up-bow,
    // 8 turn, 9 fermata), b a second sign under it plus one (portato).
    {41097, kSlur, 0, 0, nullptr}, {41724, kText, 0, 0, "expr"}, {41101, kSign, 8, 0, nullptr},
    {41105, kSign, 9, 0, nullptr}, {41109, kSign, 0, 0, nullptr}, {41113, kSign, 1, 1, nullptr},
    {41117, kSign, 2, 0, nullptr}, {41121, kSign, 3, 0, nullptr}, {41125, kTrill, 0, 0, nullptr},
    {41129, kSign, 5, 0, nullptr}, {41133, kSign, 4, 0, nullptr}, {41137, kTremolo, 1, 0, nullptr}, {41141, kTremolo, 2, 0, nullptr},
    {41145, kTremolo, 3, 0, nullptr}, {41149, kTremolo, 4, 0, nullptr}, {41728, kTremolo, 1, 1, nullptr},
    {41732, kTremolo, 2, 1, nullptr}, {41736, kTremolo, 3, 1, nullptr}, {41740, kTremolo, 4, 1, nullptr},
    {41153, kArpeggio, 0, 0, nullptr}, {41157, kGlissando, 0, 0, nullptr},
    // Dynamics and tempo.
    {41561, kHairpin, 1, 0, nullptr}, {41565, kHairpin, 0, 0, nullptr}, {41501, kDynamic, 0, 0, "cresc."},
    {41505, kDynamic, 0, 0, "decresc."}, {41549, kDynamic, 0, 0, "ffff"}, {41545, kDynamic, 0, 0, "fff"},
    {41541, kDynamic, 0, 0, "ff"}, {41537, kDynamic, 0, 0, "f"}, {41533, kDynamic, 0, 0, "mf"},
    {41529, kDynamic, 0, 0, "fp"}, {41525, kDynamic, 0, 0, "mp"}, {41521, kDynamic, 0, 0, "p"},
    {41517, kDynamic, 0, 0, "pp"}, {41513, kDynamic, 0, 0, "ppp"}, {41509, kDynamic, 0, 0, "pppp"},
    {41553, kDynamic, 0, 0, "sfp"}, {41557, kDynamic, 0, 0, "sfz"}, {41497, kMetronome, 4, 120, nullptr},
    {41453, kTempo, 0, 0, "Lento"}, {41457, kTempo, 0, 0, "Largo"}, {41461, kTempo, 0, 0, "Adagio"},
    {41465, kTempo, 0, 0, "Andante"}, {41469, kTempo, 0, 0, "Allegro"}, {41473, kTempo, 0, 0, "Allegretto"},
    {41477, kTempo, 0, 0, "Presto"}, {41481, kTempo, 0, 0, "Prestissimo"}, {41693, kTempo, 0, 0, "a tempo"},
    {41489, kTempo, 0, 0, "accel."}, {41493, kTempo, 0, 0, "decel."}, {41485, kTempo, 0, 0, "rit."},
    // Texts and other symbols.
    {41569, kText, 0, 0, "T"}, {41573, kText, 0, 0, "la"}, {41669, kText, 0, 0, "C7"},
    {41673, kText, 0, 0, "~>"}, {41681, kBreath, 0, 0, nullptr}, {41657, kText, 0, 0, "Ped_"},
    {41689, kText, 0, 0, "Ped/"}, {41685, kPedal, 0, 0, nullptr}, {41677, kPedal, 1, 0, nullptr},
    {41661, kSign, 7, 0, nullptr}, {41665, kSign, 6, 0, nullptr},
};

// Searches the table first and then works out the rehearsal marks, which have no rows in it. Null
// means that the number does not start a set of four, and FirstImage relies on this when it steps
// back. The result points to static storage, so callers never free it.
const Picture* FindPicture(UINT first) {
  for (const Picture& p : kPictures)
    if (p.image == first) return &p;
  // Rehearsal marks: numbers at 41577 + 8k, letters four later.
  static Picture rehearsal[20];
  // Twenty marks four numbers apart end at 41577 + 76 = 41653, so n runs from 0 to 19 and stays
  // inside both arrays.
  if (first >= 41577 && first <= 41653 && (first - 41577) % 4 == 0) {
    const int n = int(first - 41577) / 4;
    Picture& p = rehearsal[n];
    // Static because the returned Picture keeps a pointer into it. Three bytes hold the longest
    // text, "10", and its terminator.
    static char texts[20][3];
    // Even n gives a numeral and odd n a letter: 41581 is n = 1 and gives A, 41585 is n = 2 and
    // gives 2.
    std::snprintf(texts[n], sizeof texts[n], "%c", n % 2 ? char('A' + n / 2) : char('0' + (n / 2 + 1) % 10));
    // The tenth numeral does not fit one character: for n = 18 the remainder above yields 0, which
    // is replaced here.
    if (n / 2 == 9 && n % 2 == 0) std::snprintf(texts[n], sizeof texts[n], "10");
    p = Picture{first, kRehearsal, n / 2, n % 2, texts[n]};
    return &p;
  }
  return nullptr;
}

// Draws with the pen the context holds at the time, in DrawPicture the one-pixel pen in the ink
// colour.
void Line(CDC* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

}  // namespace

// Messages not listed here go on to CQZToolBox. A listed one stops at this class, which is why
// OnCaptureChanged calls the base handler itself.
BEGIN_MESSAGE_MAP(CPaletteBar, CQZToolBox)
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

int CPaletteBar::s_nMenuDepth = 0;

// The bar owns this font, and the destructor frees it. DrawImage lends it to DrawPicture for each
// button.
CPaletteBar::CPaletteBar() : m_pFont(new CMarcantoFont) {}

CPaletteBar::~CPaletteBar() { delete m_pFont; }

// Steps back at most three numbers to the start of a set of four: 41003 misses at 41003, 41002 and
// 41001 and finds 41000. The test against back keeps the unsigned subtraction from wrapping for
// tiny numbers, and 0 reports that no set was found.
UINT CPaletteBar::FirstImage(UINT imageId) {
  for (UINT back = 0; back < 4 && imageId >= back; ++back)
    if (FindPicture(imageId - back)) return imageId - back;
  return 0;
}

void CPaletteBar::DrawImage(CDC* pDC, UINT imageId, const CRect& rect) {
  // The distance from the first number is the button state, 0 to 3. Numbers that belong to no set
  // are left to the base class.
  const UINT first = FirstImage(imageId);
  if (first == 0 || !DrawPicture(pDC, *m_pFont, first, int(imageId - first), rect))
    CQZToolBox::DrawImage(pDC, imageId, rect);
}

// Paints face and frame for the state, then the symbol for the picture's kind. All positions come
// from the rectangle's centre or edges and the staff space S, so one routine serves square and
// wide buttons. It returns false before touching the context when firstImage starts no picture,
// which lets DrawImage fall back to the base class.
bool CPaletteBar::DrawPicture(CDC* pDC, CMarcantoFont& font, UINT firstImage, int state, const CRect& rect) {
  const Picture* p = FindPicture(firstImage);
  if (!p) return false;
  // The face: raised when up, sunk when pressed or checked, lighter on hover.
  const COLORREF face = state == 1 ? RGB(190, 200, 220) : state == 3 ? RGB(246, 246, 246) : RGB(232, 232, 232);
  pDC->FillSolidRect(&rect, face);
  // A blank gets neither frame nor symbol. Leaving here comes before the pen is selected and the
  // font set up, so neither has to be restored.
  if (p->kind == kBlank) return true;
  if (state == 1)
    pDC->Draw3dRect(&rect, RGB(120, 120, 120), RGB(255, 255, 255));
  else
    pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(150, 150, 150));
  const COLORREF ink = state == 2 ? RGB(160, 160, 160) : RGB(0, 0, 0);
  pDC->SetTextColor(ink);
  CPen pen(PS_SOLID, 1, ink);
  CPen* oldPen = pDC->SelectObject(&pen);

  // Staff space: a fifth of the smaller side, at least 4 pixels.
  const int S = std::max(4, std::min(int(rect.Width()), int(rect.Height())) / 5);
  // A smaller side of 21 or 23 pixels gives S = 4. Cases that need a larger symbol call Use again
  // with 2 * S.
  font.Use(pDC, S, S, 100.0);
  const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
  switch (p->kind) {
    case kNote:
      // Codes 1 and 2 are drawn without a stem and finish here. Higher codes fall through to the
      // head and stem they share with the grace note.
      if (p->a <= 2) {
        font.DrawWholeNote(cx - S / 2, cy, p->a, false);
        break;
      }
      [[fallthrough]];
    case kGrace: {
      const bool grace = p->kind == kGrace;
      // The head sits one staff space left of and below the centre, which leaves room for the stem
      // above and a flag to its right.
      const int hx = cx - S, hy = cy + S;
      if (grace)
        font.DrawGraceNoteHead(hx, hy, false, S);
      else
        font.DrawNoteHead(hx, hy, 0, false, p->a == 3, S + S / 3);
      // A normal head is given the width S + S / 3, 5 pixels at S = 4; taking one off puts the
      // stem on the head's last column. The stem is three and a half staff spaces high, 14 pixels
      // at that size.
      const int sx = hx + (grace ? S * 3 / 4 : S + S / 3) - 1, top = hy - 3 * S - S / 2;
      Line(pDC, sx, hy, sx, top);
      // A grace note gets its one flag whatever a holds. Other notes are flagged from code 5 on
      // with the number a - 4, so code 9 passes 5, while codes 3 and 4 keep a bare stem.
      if (grace)
        font.DrawGraceNoteFlag(sx, top, 1, false);
      else if (p->a >= 5)
        font.DrawNoteFlag(sx, top, p->a - 4, false);
      break;
    }
    case kHead: font.DrawNoteHead(cx - S / 2, cy, 0, false, false, S + S / 3); break;
    case kRest: font.DrawRest(cx - S / 2, cy - S, p->a); break;
    case kMultiRest: font.DrawMultiMeasureRestSymbol(cx - S * 2, cy); break;
    case kTuplet: font.DrawCenteredText(cx, cy + S, 2, p->text); break;
    case kBeam: {
      // Two stems and the beam; the beam's own stem side is heavier.
      const int x0 = cx - S - 1, x1 = cx + S, top = cy - S - S / 2, bottom = cy + S + S / 2;
      Line(pDC, x0, top, x0, bottom);
      Line(pDC, x1, top, x1, bottom);
      // a selects where the beam runs on beyond the two stems: 3 starts it near the left edge, 1
      // ends it near the right edge, and 2 keeps it between them.
      const int from = p->a == 3 ? rect.left + 2 : x0, to = p->a == 1 ? int(rect.right) - 3 : x1;
      // Three one-pixel lines, stacked downwards from the stem tops, make up the beam's thickness.
      for (int t = 0; t < 3; ++t) Line(pDC, from, top + t, to, top + t);
      break;
    }
    case kDot:
      // Dots at twice the staff space, so that they read at button size.
      font.Use(pDC, 2 * S, 2 * S, 100.0);
      // A single dot is placed at cx. A pair moves S + 1 to either side, which is 10 pixels apart
      // at S = 4.
      font.DrawDot(cx - (p->a == 2 ? S + 1 : 0), cy - S / 2);
      if (p->a == 2) font.DrawDot(cx + S + 1, cy - S / 2);
      break;
    case kSlur:
      // A slur over a stretch of notes: a wider, flatter arc than the tie's.
      pDC->Arc(rect.left + 2, cy - S, int(rect.right) - 2, cy + 2 * S, int(rect.right) - 2, cy + S / 2,
               int(rect.left) + 2, cy + S / 2);
      break;
    case kSign:
      // The signs at twice the staff space, so that they read at button size.
      font.Use(pDC, 2 * S, 2 * S, 100.0);
      // b holds the second sign's code plus one, so that 0 can mean no second sign. For portato a
      // = 1 and b = 1: sign 1 goes above and sign 0 below it.
      if (p->b) {
        font.DrawArticulationSign(cx, cy - S / 2, p->a, true);
        font.DrawArticulationSign(cx, cy + S, p->b - 1, true);
      } else {
        // Sign 0 stays on the centre line; the others are set half a staff space lower.
        font.DrawArticulationSign(cx, cy + (p->a == 0 ? 0 : S / 2), p->a, true);
      }
      break;
    case kTrill:
      font.Use(pDC, 2 * S, 2 * S, 100.0);
      font.DrawTrillSymbol(cx - S - S / 2, cy - S / 2, 0);
      break;
    case kArpeggio: {
      // Two segments, the span one pixel short of two, so that they start
      // at the bottom and stay inside the button.
      const int step = int(S * 2.35), bottom = int(rect.bottom) - 3;
      // At S = 4 the product 9.4 is cut to a step of 9, so the span is 2 * 9 - 1 = 17 pixels
      // upwards from bottom.
      font.DrawArpeggio(cx + S / 2, bottom - (2 * step - 1), bottom, false);
      break;
    }
    case kGlissando: {
      // A line between a low and a high notehead.
      const int lx = rect.left + 2, ly = cy + S, hx = int(rect.right) - 2 - S - S / 3, hy = cy - S;
      font.DrawNoteHead(lx, ly, 0, false, false, S + S / 3);
      font.DrawNoteHead(hx, hy, 0, false, false, S + S / 3);
      // Starts one pixel beyond the low head's width and stops one before the high head, so that
      // both heads stay distinct from the line.
      Line(pDC, lx + S + S / 3 + 1, ly - 1, hx - 1, hy + 1);
      break;
    }
    case kRepeatBar:
      font.Use(pDC, 2 * S, 2 * S, 100.0);
      font.DrawRepeatLastMeasureSymbol(cx, cy + S);
      break;
    // The note's stem (four staff spaces) reaches the button's top.
    case kMetronome: font.DrawTempoMark(rect.left + 4, int(rect.bottom) - 3, p->a, 0, p->b); break;
    case kTremolo: {
      // Strokes across a stem, or between two stems.
      const int top = cy - 2 * S, bottom = cy + 2 * S;
      // b chooses two stems, set wider than the strokes, instead of one stem through their middle.
      if (p->b) {
        Line(pDC, cx - S - 2, top, cx - S - 2, bottom);
        Line(pDC, cx + S + 2, top, cx + S + 2, bottom);
      } else {
        Line(pDC, cx, top, cx, bottom);
      }
      for (int i = 0; i < p->a; ++i) {
        // Strokes are 2 pixels high and start 4 apart, grouped around cy: three of them start at
        // cy - 4, cy and cy + 4.
        const int y = cy - p->a * 2 + i * 4 + 2;
        pDC->FillSolidRect(cx - S, y, 2 * S, 2, ink);
      }
      break;
    }
    case kTie:
      // GDI arcs run counter-clockwise by default from the first point to the second. Starting at
      // the left therefore gives the lower half of the ellipse, while the slur above starts at the
      // right and gets the upper half. A second tie is the same arc one staff space higher.
      pDC->Arc(rect.left + 3, cy - S, int(rect.right) - 3, cy + S, int(rect.left) + 3, cy, int(rect.right) - 3, cy);
      if (p->a == 2)
        pDC->Arc(rect.left + 3, cy - 2 * S, int(rect.right) - 3, cy, int(rect.left) + 3, cy - S, int(rect.right) - 3,
                 cy - S);
      break;
    case kAccidental:
      font.DrawAccidental(cx, cy + S / 2, p->a, false);
      // The parentheses keep a fixed distance from the button's edges and do not follow the width
      // of the accidental.
      if (p->b) {
        font.DrawCenteredText(rect.left + 4, cy + S, 2, "(");
        font.DrawCenteredText(int(rect.right) - 4, cy + S, 2, ")");
      }
      break;
    case kClef: {
      const int lines = p->a == 2 ? 1 : p->a == 4 ? 2 : 3;
      // b has two uses. From 2 upwards it raises the clef by b - 1 staff spaces, so b = 3 lifts it
      // 8 pixels at S = 4. The values 1 and -1 leave the baseline alone and add an 8 at the top or
      // bottom below.
      const int baseline = cy + S * (p->a == 2 ? -1 : p->a == 4 ? 0 : 1) + (p->b >= 2 ? -S * (p->b - 1) : 0);
      (void)lines;
      font.DrawClef(p->a, false, cx - S - S / 2, baseline);
      if (p->b == 1 || p->b == -1) font.DrawCenteredText(cx, p->b > 0 ? rect.top + S + 1 : int(rect.bottom) - 1, 2, "8");
      break;
    }
    case kTime: font.DrawTimeSignature(cx, cy - S, p->a, p->b); break;
    case kKey: {
      const int n = p->a < 0 ? -p->a : p->a;
      // With n = 0 the loop further down would draw nothing, so a single accidental of code 8
      // stands for this key.
      if (n == 0) {
        font.DrawAccidental(cx, cy + S / 2, 8, false);
        break;
      }
      // Divides the width, less one staff space at each side, among the accidentals. For 23
      // pixels, S = 4 and n = 7 this is 15 / 7 = 2, which is also the smallest step allowed.
      const int step = std::max(2, (int(rect.Width()) - 2 * S) / std::max(1, n));
      // Neighbours alternate in height, at S = 4 between cy and cy + 6, because steps of a few
      // pixels make them overlap sideways. The sign of a picks the accidental code.
      for (int i = 0; i < n; ++i)
        font.DrawAccidental(rect.left + S + i * step, cy + S / 2 + ((i % 2) ? S : -S / 2), p->a > 0 ? 128 : 32, false);
      break;
    }
    case kSegno: font.DrawSegno(cx - S, cy + S); break;
    case kCoda: font.DrawCoda(cx - S, cy + S); break;
    case kBreath: font.DrawBreathSymbol(cx - S / 2, cy); break;
    case kPedal: font.DrawPedalSymbol(cx - S * 2, cy + S, p->a); break;
    case kDynamic: font.DrawDynaSymbolUncommon(rect.left + 3, cy + S, p->text); break;
    case kTempo: font.DrawTempoSymbolUncommon(rect.left + 3, cy + S, p->text); break;
    case kRehearsal: font.DrawCenteredText(cx, cy + S, 2, p->text); break;
    // Short marks in the larger text kind, so that they read at button size.
    case kText: font.DrawCenteredText(cx, cy + S, std::strlen(p->text) <= 2 ? 3 : 2, p->text); break;
    case kBar: {
      // '|' a thin line, ']' or '[' a thick one, ':' repeat dots; centred.
      const int n = int(std::strlen(p->text));
      // Each character takes a cell of 4 pixels, so starting 2 * n left of the centre balances the
      // group: ":[]:" covers cx - 8 to cx + 8.
      int x = cx - n * 2;
      const int top = cy - 2 * S, bottom = cy + 2 * S;
      for (const char* c = p->text; *c; ++c, x += 4) {
        if (*c == ':') {
          pDC->FillSolidRect(x, cy - S / 2 - 1, 2, 2, ink);
          pDC->FillSolidRect(x, cy + S / 2, 2, 2, ink);
        } else {
          // Both brackets give the same 3-pixel bar, which leaves one free pixel in its cell
          // before the next character.
          pDC->FillSolidRect(x, top, *c == '|' ? 1 : 3, bottom - top, ink);
        }
      }
      break;
    }
    case kHairpin: {
      const int l = rect.left + 4, r = int(rect.right) - 5, h = S;
      // With a set, the two lines meet at the left and open to the right; otherwise they close at
      // the right.
      if (p->a) {
        Line(pDC, l, cy, r, cy - h);
        Line(pDC, l, cy, r, cy + h);
      } else {
        Line(pDC, l, cy - h, r, cy);
        Line(pDC, l, cy + h, r, cy);
      }
      break;
    }
    case kBlank: break;
  }
  // Every case gets here by break and none returns, and a new case must do the same: the old pen
  // has to be selected back before the local pen is destroyed.
  font.Reset();
  pDC->SelectObject(oldPen);
  return true;
}

void CPaletteBar::OnRButtonDown(UINT, CPoint point) {
  // The point arrives in client coordinates, but WM_CONTEXTMENU carries screen coordinates, which
  // OnContextMenu passes straight to TrackPopupMenu.
  ClientToScreen(&point);
  SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
}

void CPaletteBar::OnContextMenu(CWnd*, CPoint pos) {
  // The counter is static and stays raised while the menu is open, so a further right click on
  // this or another palette bar cannot open a second menu on top.
  if (s_nMenuDepth > 0 || !IsPaletteBar(this)) return;
  ++s_nMenuDepth;
  IPaletteWindows* windows = thePal.GetWindows();
  // Recorded before the menu opens, so that thePal already holds this bar's id while the user
  // chooses. Without a palette window manager the step is skipped.
  if (windows != nullptr && windows->RecyclesPalettes()) thePal.SetReplaceBar(m_nToolBoxID);
  CMenu menu;
  if (menu.LoadMenu(kMenu)) {
    menu.TrackPopupMenu(0, pos.x, pos.y, this);
    menu.DestroyMenu();
  }
  // Also reached when the menu could not be loaded. A missing decrement would block the context
  // menu of every palette from then on.
  --s_nMenuDepth;
  FocusActiveView();
}

void CPaletteBar::OnCaptureChanged(CWnd* pWnd) {
  CQZToolBox::OnCaptureChanged(pWnd);
  // Capture passing to the bar itself is no loss, so a press in progress must not be cancelled.
  if (pWnd == this) return;
  // A press that lost the mouse never releases here: nothing stays held.
  CancelCapture();
  // Taken by another window, the palette comes back to the front where it
  // was. (Its own release leaves the window order alone: bringing a palette
  // forward activates it, which the document window must not lose at each
  // click.)
  if (pWnd != nullptr && m_pWindow != nullptr && m_pWindow->isVisible()) m_pWindow->select();
  FocusActiveView();
}

// Goes from the bar's frame to the active frame and on to its view, and does nothing when one of
// them is missing or the view has no window. It returns the keyboard to the document after a menu
// or a click on a palette.
void CPaletteBar::FocusActiveView() {
  CFrameWnd* frame = m_pFrame != nullptr ? m_pFrame->GetActiveFrame() : nullptr;
  CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
  if (view != nullptr && view->GetSafeHwnd() != nullptr) view->SetFocus();
}

// Fills a bar from one entry of the Palettes table. A number outside 0 to 6 returns false and
// leaves the bar untouched. Nothing is cleared first, so a second call on the same bar would add
// its buttons to those already there.
bool BuildPalette(CPaletteBar& bar, int palette, CFrameWnd* frame) {
  if (palette < 0 || palette >= int(Palettes().size())) return false;
  const Palette& p = Palettes()[size_t(palette)];
  bar.m_nPalette = palette;
  // IsPaletteBar later recognises the bar by this id.
  bar.m_nToolBoxID = CPaletteBar::kFirstBar + UINT(palette);
  bar.m_btnSize = p.size;
  bar.m_nColumns = p.perRow;
  // Lists a set in the order AddButton takes it: 41000 gives 41000, 41003, 41002, 41001. In
  // DrawPicture these are the raised, the lighter hover, the grey-inked and the sunk state.
  // SwitchRehearsalImages must keep to the same order.
  auto images = [](UINT b) { return std::vector<UINT>{b, b + 3, b + 2, b + 1}; };
  for (const Group& g : p.groups) {
    if (g.flyOut == 0) {
      const std::vector<UINT> i = images(g.buttons[0].image);
      bar.AddButton(g.buttons[0].cmd, i[0], i[1], i[2], i[3]);
      continue;
    }
    // The first entry's picture is only the fallback. Fly-out 16377 has face 16425, so the loop
    // replaces 41189 with 41205.
    UINT faceImage = g.buttons[0].image;
    for (const Button& b : g.buttons)
      if (b.cmd == g.face) faceImage = b.image;
    const std::vector<UINT> fi = images(faceImage);
    CQZToolBoxBtn* face = bar.AddButton(g.face, fi[0], fi[1], fi[2], fi[3]);
    CQZToolBox* fly = face->AddToolBox(frame, g.flyOut);
    fly->m_nColumns = g.perRow;
    // The face's own command is in this list too, so the fly-out offers the full choice.
    for (const Button& b : g.buttons) {
      const std::vector<UINT> i = images(b.image);
      fly->AddButton(b.cmd, i[0], i[1], i[2], i[3]);
    }
    // Layout comes after the last button has been added, for the fly-out here and for the bar once
    // all its groups are in.
    fly->CalcFixedLayout(FALSE, TRUE);
  }
  bar.CalcFixedLayout(FALSE, TRUE);
  return true;
}

// Accepts a window in three ways: as a toolbox by its own id, which works before it has a window;
// by its control id; or by the control id of its first child, which covers a window wrapped around
// a palette. Null gives false.
bool IsPaletteBar(const CWnd* bar) {
  if (!bar) return false;
  auto isPalette = [](UINT id) { return id >= CPaletteBar::kFirstBar && id <= CPaletteBar::kLastBar; };
  if (auto* box = dynamic_cast<const CQZToolBox*>(bar))
    if (isPalette(box->m_nToolBoxID)) return true;
  if (bar->GetSafeHwnd() && isPalette(UINT(bar->GetDlgCtrlID()))) return true;
  const CWnd* child = bar->GetSafeHwnd() ? bar->GetWindow(GW_CHILD) : nullptr;
  return child && isPalette(UINT(child->GetDlgCtrlID()));
}

void SwitchRehearsalImages(CPaletteBar& bar, bool letters) {
  std::vector<CQZToolBox*> boxes{&bar};
  // boxes grows during the walk, so it is indexed: push_back may move the storage and would
  // invalidate iterators. Fly-outs found on the way are visited in their turn, at whatever depth.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (CQZToolBoxCtrl* c : boxes[i]->GetControls()) {
      // Taken before the id test below, so that a button that is no rehearsal mark still leads to
      // its fly-out.
      if (CQZToolBox* sub = c->GetSubToolbox()) boxes.push_back(sub);
      auto* btn = dynamic_cast<CQZToolBoxBtn*>(c);
      if (!btn || btn->GetID() < 16536 || btn->GetID() > 16545) continue;
      // Each command owns eight picture numbers, four for the numeral and four for the letter.
      // Command 16538 gives 41577 + 16 = 41593, the numeral 3, or 41597, the letter C.
      const UINT b = 41577 + 8 * UINT(btn->GetID() - 16536) + (letters ? 4 : 0);
      btn->ChangeBitmaps(b, b + 3, b + 2, b + 1);
    }
}
