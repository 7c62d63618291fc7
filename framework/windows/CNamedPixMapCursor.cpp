// CNamedPixMapCursor: the stem table, the cursor-file reader and the
// registration of the two masks.
#include "framework/windows/CNamedPixMapCursor.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/windows/CResMgr.h"

// Null until the first lookup builds it, and null again after CleanUp. The map owns only its
// nodes; the stems it points to are the string literals of kRows.
std::map<int, const char*>* CNamedPixMapCursor::sm_filenames = nullptr;

namespace {

// The fields that LoadWinCursor takes from the head add up to this: 6 + 1 + 1 + 2 + 2 + 2 + 56 =
// 70. In a .cur file with a single two-colour image, these are the directory (6), its one entry
// (16), the bitmap header (40) and two palette colours (8), so the pixel data starts right after
// them.
constexpr uint32_t kHeadLength = 70;

// One cursor: the identifier LoadCursorA is asked for, and the file name without its extension, to
// which the lookup adds "cur". Identifiers must be unique, because CreateFileNames keeps only the
// first row of an identifier.
struct Row {
  int id;
  const char* stem;
};

// Insertion cursors (stem_ins) and their deletion twins (stem_del, at the
// identifier plus 512), and the cursors of their own.
constexpr Row kRows[] = {
    {165, "Paste"},
    {212, "Shape"},
    {219, "PBSelect"},
    {221, "GRCT"},
    {248, "MidiShuttle"},
    {292, "cursor1"},
    {342, "hand1"},
    {343, "hand2"},
    {1024, "BUT_D"},
    {1025, "BUT_X"},
    {1026, "BUT_T1"},
    {1039, "BUT_T2"},
    {16400, "1NN000_ins"},
    {16401, "1NN001_ins"},
    {16402, "1NN002_ins"},
    {16403, "1NN004_ins"},
    {16404, "1NN008_ins"},
    {16405, "1NN016_ins"},
    {16406, "1NN032_ins"},
    {16407, "1NN064_ins"},
    {16408, "1NN128_ins"},
    {16409, "1NCLUST_ins"},
    {16414, "1NTIE_ins"},
    {16415, "1NTIEMU_ins"},
    {16416, "1NACCS_ins"},
    {16417, "1NACCSD_ins"},
    {16418, "1NACCF_ins"},
    {16419, "1NACCFD_ins"},
    {16420, "1NACCN_ins"},
    {16422, "1RR000_ins"},
    {16423, "1RR001_ins"},
    {16424, "1RR002_ins"},
    {16425, "1RR004_ins"},
    {16426, "1RR008_ins"},
    {16427, "1RR016_ins"},
    {16428, "1RR032_ins"},
    {16429, "1RR064_ins"},
    {16430, "1RR128_ins"},
    {16431, "1RCUSTM_ins"},
    {16432, "1NDOT_ins"},
    {16433, "1NDotDbl_ins"},
    {16434, "1AStacc_ins"},
    {16435, "1APortat_ins"},
    {16436, "1ALegato_ins"},
    {16437, "1AAccent_ins"},
    {16438, "1AAccInv_ins"},
    {16439, "1AFermat_ins"},
    {16440, "1ATrill_ins"},
    {16441, "1AMorden_ins"},
    {16442, "1AMorInv_ins"},
    {16443, "1ATrem1_ins"},
    {16444, "1ATrem2_ins"},
    {16445, "1ATrem3_ins"},
    {16446, "1ATrem4_ins"},
    {16447, "1CTREBL_ins"},
    {16448, "1CBASS_ins"},
    {16449, "1CMEZZO_ins"},
    {16450, "1CALTO_ins"},
    {16451, "1CTENOR_ins"},
    {16452, "1CTREBLA_ins"},
    {16453, "1CTREBLB_ins"},
    {16454, "1CBASSA_ins"},
    {16455, "1CBASSB_ins"},
    {16456, "1BSIMPL_ins"},
    {16457, "1BDBL_ins"},
    {16458, "1BEND_ins"},
    {16459, "1BRLEFT_ins"},
    {16460, "1BRRGHT_ins"},
    {16461, "1BRDBL_ins"},
    {16462, "1BRDC_ins"},
    {16463, "1BRDCAF_ins"},
    {16464, "1BRDS_ins"},
    {16465, "1BRDCAS_ins"},
    {16466, "1BRFine_ins"},
    {16467, "1BRSegno_ins"},
    {16468, "1BAREPB_ins"},
    {16469, "1BAREPE_ins"},
    {16470, "1ERdsaf_ins"},
    {16471, "1ERCoda_ins"},
    {16472, "1ERToCod_ins"},
    {16473, "1ERMea_ins"},
    {16474, "1SC_ins"},
    {16475, "1SCX_ins"},
    {16476, "1S22_ins"},
    {16477, "1S24_ins"},
    {16478, "1S34_ins"},
    {16479, "1S44_ins"},
    {16480, "1S38_ins"},
    {16481, "1S68_ins"},
    {16482, "1SSharp0_ins"},
    {16483, "1SSharp1_ins"},
    {16484, "1SSharp2_ins"},
    {16485, "1SSharp3_ins"},
    {16486, "1SSharp4_ins"},
    {16487, "1SSharp5_ins"},
    {16488, "1SSharp6_ins"},
    {16489, "1SSharp7_ins"},
    {16490, "1SFlat1_ins"},
    {16491, "1SFlat2_ins"},
    {16492, "1SFlat3_ins"},
    {16493, "1SFlat4_ins"},
    {16494, "1SFlat5_ins"},
    {16495, "1SFlat6_ins"},
    {16496, "1SFlat7_ins"},
    {16497, "1SCUSTM_ins"},
    {16498, "1G23_ins"},
    {16499, "1G32_ins"},
    {16500, "1G43_ins"},
    {16501, "1G54_ins"},
    {16502, "1G64_ins"},
    {16503, "1GMN_ins"},
    {16504, "1DHarLft_ins"},
    {16505, "1DHarRgt_ins"},
    {16506, "1DCresc_ins"},
    {16507, "1DDecres_ins"},
    {16508, "1Dppp_ins"},
    {16509, "1Dpp_ins"},
    {16510, "1Dp_ins"},
    {16511, "1Dmp_ins"},
    {16512, "1Dmf_ins"},
    {16513, "1Df_ins"},
    {16514, "1Dff_ins"},
    {16515, "1Dfff_ins"},
    {16516, "1EDsfp_ins"},
    {16517, "1EDsfz_ins"},
    {16518, "1TLento_ins"},
    {16519, "1TLargo_ins"},
    {16520, "1TAdagio_ins"},
    {16521, "1TAndant_ins"},
    {16522, "1TAllegr_ins"},
    {16523, "1TAllegt_ins"},
    {16524, "1TPresto_ins"},
    {16525, "1TPresti_ins"},
    {16526, "1ETRIT_ins"},
    {16527, "1ETACCEL_ins"},
    {16528, "1ETMARK_ins"},
    {16529, "1EText_ins"},
    {16530, "1ELyric_ins"},
    {16531, "1EGuch_ins"},
    {16532, "1EPEDP_ins"},
    {16533, "1EPEDA_ins"},
    {16534, "1EPEDV_ins"},
    {16535, "1EPEDN_ins"},
    {16536, "1ECIRC01_ins"},
    {16537, "1ECIRC02_ins"},
    {16538, "1ECIRC03_ins"},
    {16539, "1ECIRC04_ins"},
    {16540, "1ECIRC05_ins"},
    {16541, "1ECIRC06_ins"},
    {16542, "1ECIRC07_ins"},
    {16543, "1ECIRC08_ins"},
    {16544, "1ECIRC09_ins"},
    {16545, "1ECIRC10_ins"},
    {16546, "1EALT8A_ins"},
    {16547, "1EALT8B_ins"},
    {16548, "1EGRUPP_ins"},
    {16549, "1EBOWGUP_ins"},
    {16550, "1EBOWGDN_ins"},
    {16551, "1EBREATH_ins"},
    {16552, "1ETDECEL_ins"},
    {16553, "1ECPERC_ins"},
    {16554, "1Dpppp_ins"},
    {16555, "1Dffff_ins"},
    {16556, "1AArpgio_ins"},
    {16557, "1AGlissndo_ins"},
    {16558, "id_ins1__ins"},
    {16559, "1br_dc_ins"},
    {16560, "1br_ds_ins"},
    {16561, "1g72_ins"},
    {16562, "1TATempo_ins"},
    {16563, "1AExpression_ins"},
    {16564, "1AaTrem1_ins"},
    {16565, "1AaTrem2_ins"},
    {16566, "1AaTrem3_ins"},
    {16567, "1AaTrem4_ins"},
    {16912, "1NN000_del"},
    {16913, "1NN001_del"},
    {16914, "1NN002_del"},
    {16915, "1NN004_del"},
    {16916, "1NN008_del"},
    {16917, "1NN016_del"},
    {16918, "1NN032_del"},
    {16919, "1NN064_del"},
    {16920, "1NN128_del"},
    {16921, "1NCLUST_del"},
    {16926, "1NTIE_del"},
    {16927, "1NTIEMU_del"},
    {16928, "1NACCS_del"},
    {16929, "1NACCSD_del"},
    {16930, "1NACCF_del"},
    {16931, "1NACCFD_del"},
    {16932, "1NACCN_del"},
    {16934, "1RR000_del"},
    {16935, "1RR001_del"},
    {16936, "1RR002_del"},
    {16937, "1RR004_del"},
    {16938, "1RR008_del"},
    {16939, "1RR016_del"},
    {16940, "1RR032_del"},
    {16941, "1RR064_del"},
    {16942, "1RR128_del"},
    {16943, "1RCUSTM_del"},
    {16944, "1NDOT_del"},
    {16945, "1NDotDbl_del"},
    {16946, "1AStacc_del"},
    {16947, "1APortat_del"},
    {16948, "1ALegato_del"},
    {16949, "1AAccent_del"},
    {16950, "1AAccInv_del"},
    {16951, "1AFermat_del"},
    {16952, "1ATrill_del"},
    {16953, "1AMorden_del"},
    {16954, "1AMorInv_del"},
    {16955, "1ATrem1_del"},
    {16956, "1ATrem2_del"},
    {16957, "1ATrem3_del"},
    {16958, "1ATrem4_del"},
    {16959, "1CTREBL_del"},
    {16960, "1CBASS_del"},
    {16961, "1CMEZZO_del"},
    {16962, "1CALTO_del"},
    {16963, "1CTENOR_del"},
    {16964, "1CTREBLA_del"},
    {16965, "1CTREBLB_del"},
    {16966, "1CBASSA_del"},
    {16967, "1CBASSB_del"},
    {16968, "1BSIMPL_del"},
    {16969, "1BDBL_del"},
    {16970, "1BEND_del"},
    {16971, "1BRLEFT_del"},
    {16972, "1BRRGHT_del"},
    {16973, "1BRDBL_del"},
    {16974, "1BRDC_del"},
    {16975, "1BRDCAF_del"},
    {16976, "1BRDS_del"},
    {16977, "1BRDCAS_del"},
    {16978, "1BRFine_del"},
    {16979, "1BRSegno_del"},
    {16980, "1BAREPB_del"},
    {16981, "1BAREPE_del"},
    {16982, "1ERdsaf_del"},
    {16983, "1ERCoda_del"},
    {16984, "1ERToCod_del"},
    {16985, "1ERMea_del"},
    {16986, "1SC_del"},
    {16987, "1SCX_del"},
    {16988, "1S22_del"},
    {16989, "1S24_del"},
    {16990, "1S34_del"},
    {16991, "1S44_del"},
    {16992, "1S38_del"},
    {16993, "1S68_del"},
    {16994, "1SSharp0_del"},
    {16995, "1SSharp1_del"},
    {16996, "1SSharp2_del"},
    {16997, "1SSharp3_del"},
    {16998, "1SSharp4_del"},
    {16999, "1SSharp5_del"},
    {17000, "1SSharp6_del"},
    {17001, "1SSharp7_del"},
    {17002, "1SFlat1_del"},
    {17003, "1SFlat2_del"},
    {17004, "1SFlat3_del"},
    {17005, "1SFlat4_del"},
    {17006, "1SFlat5_del"},
    {17007, "1SFlat6_del"},
    {17008, "1SFlat7_del"},
    {17009, "1SCUSTM_del"},
    {17010, "1G23_del"},
    {17011, "1G32_del"},
    {17012, "1G43_del"},
    {17013, "1G54_del"},
    {17014, "1G64_del"},
    {17015, "1GMN_del"},
    {17016, "1DHarLft_del"},
    {17017, "1DHarRgt_del"},
    {17018, "1DCresc_del"},
    {17019, "1DDecres_del"},
    {17020, "1Dppp_del"},
    {17021, "1Dpp_del"},
    {17022, "1Dp_del"},
    {17023, "1Dmp_del"},
    {17024, "1Dmf_del"},
    {17025, "1Df_del"},
    {17026, "1Dff_del"},
    {17027, "1Dfff_del"},
    {17028, "1EDsfp_del"},
    {17029, "1EDsfz_del"},
    {17030, "1TLento_del"},
    {17031, "1TLargo_del"},
    {17032, "1TAdagio_del"},
    {17033, "1TAndant_del"},
    {17034, "1TAllegr_del"},
    {17035, "1TAllegt_del"},
    {17036, "1TPresto_del"},
    {17037, "1TPresti_del"},
    {17038, "1ETRIT_del"},
    {17039, "1ETACCEL_del"},
    {17040, "1ETMARK_del"},
    {17041, "1EText_del"},
    {17042, "1ELyric_del"},
    {17043, "1EGuch_del"},
    {17044, "1EPEDP_del"},
    {17045, "1EPEDA_del"},
    {17046, "1EPEDV_del"},
    {17047, "1EPEDN_del"},
    {17048, "1ECIRC01_del"},
    {17049, "1ECIRC02_del"},
    {17050, "1ECIRC03_del"},
    {17051, "1ECIRC04_del"},
    {17052, "1ECIRC05_del"},
    {17053, "1ECIRC06_del"},
    {17054, "1ECIRC07_del"},
    {17055, "1ECIRC08_del"},
    {17056, "1ECIRC09_del"},
    {17057, "1ECIRC10_del"},
    {17058, "1EALT8A_del"},
    {17059, "1EALT8B_del"},
    {17060, "1EGRUPP_del"},
    {17061, "1EBOWGUP_del"},
    {17062, "1EBOWGDN_del"},
    {17063, "1EBREATH_del"},
    {17064, "1ETDECEL_del"},
    {17065, "1ECPERC_del"},
    {17066, "1Dpppp_del"},
    {17067, "1Dffff_del"},
    {17068, "1AArpgio_del"},
    {17069, "1AGlissndo_del"},
    {17070, "1Dfp_del"},
    {17071, "1br_dc_del"},
    {17072, "1br_ds_del"},
    {17073, "1g72_del"},
    {17074, "1TATempo_del"},
    {17075, "1AExpression_del"},
    {17076, "1AaTrem1_del"},
    {17077, "1AaTrem2_del"},
    {17078, "1AaTrem3_del"},
    {17079, "1AaTrem4_del"},
    {17172, "2NN008_ins"},
    {17173, "2NN016_ins"},
    {17174, "2NN032_ins"},
    {17175, "2NN064_ins"},
    {17176, "2NN128_ins"},
    {17236, "3NN008_ins"},
    {17237, "3NN016_ins"},
    {17238, "3NN032_ins"},
    {17239, "3NN064_ins"},
    {17240, "3NN128_ins"},
    {17300, "4NN008_ins"},
    {17301, "4NN016_ins"},
    {17302, "4NN032_ins"},
    {17303, "4NN064_ins"},
    {17304, "4NN128_ins"},
    {17684, "2NN008_del"},
    {17685, "2NN016_del"},
    {17686, "2NN032_del"},
    {17687, "2NN064_del"},
    {17688, "2NN128_del"},
    {17748, "3NN008_del"},
    {17749, "3NN016_del"},
    {17750, "3NN032_del"},
    {17751, "3NN064_del"},
    {17752, "3NN128_del"},
    {17812, "4NN008_del"},
    {17813, "4NN016_del"},
    {17814, "4NN032_del"},
    {17815, "4NN064_del"},
    {17816, "4NN128_del"},
    {18450, "5NN002_ins"},
    {18451, "5NN004_ins"},
    {18452, "5NN008_ins"},
    {18453, "5NN016_ins"},
    {18454, "5NN032_ins"},
    {18455, "5NN064_ins"},
    {18456, "5NN128_ins"},
    {19220, "6NN008_ins"},
    {19221, "6NN016_ins"},
    {19222, "6NN032_ins"},
    {19223, "6NN064_ins"},
    {19224, "6NN128_ins"},
    {19284, "7NN008_ins"},
    {19285, "7NN016_ins"},
    {19286, "7NN032_ins"},
    {19287, "7NN064_ins"},
    {19288, "7NN128_ins"},
    {19348, "8NN008_ins"},
    {19349, "8NN016_ins"},
    {19350, "8NN032_ins"},
    {19351, "8NN064_ins"},
    {19352, "8NN128_ins"},
    {19353, "SelBmp"},
    {20001, "1ECIRC_A_del"},
    {20002, "1ECIRC_B_del"},
    {20003, "1ECIRC_C_del"},
    {20004, "1ECIRC_D_del"},
    {20005, "1ECIRC_E_del"},
    {20006, "1ECIRC_F_del"},
    {20007, "1ECIRC_G_del"},
    {20008, "1ECIRC_H_del"},
    {20009, "1ECIRC_I_del"},
    {20010, "1ECIRC_J_del"},
    {20011, "1ecirc_a_ins"},
    {20012, "1ecirc_b_ins"},
    {20013, "1ecirc_c_ins"},
    {20014, "1ecirc_d_ins"},
    {20015, "1ecirc_e_ins"},
    {20016, "1ecirc_f_ins"},
    {20017, "1ecirc_g_ins"},
    {20018, "1ecirc_h_ins"},
    {20019, "1ecirc_i_ins"},
    {20020, "1ecirc_j_ins"},
    {20021, "program_change"},
    {20601, "SArrows"},
    {20602, "DelAny"},
    {20603, "Zoom"},
    {20604, "SHIF"},
    {20605, "ZoomVert"},
    {20606, "ZoomHorz"},
    {20607, "HidSym"},
    {32642, "SizeNWSE"},
    {32643, "SizeNESW"},
    {32646, "SizeAll"},
};

}  // namespace

// Only records the name; the cursor must already be registered under it, as LoadCursorA does. The
// buffer is zeroed first and one byte is held back, because strncpy adds no terminator when the
// name fills the space. A null name leaves the empty string.
CNamedPixMapCursor::CNamedPixMapCursor(const char* name) {
  std::memset(m_name, 0, sizeof(m_name));
  if (name) std::strncpy(m_name, name, sizeof(m_name) - 1);
}

// The object stands for the registration made under its name, so deleting it also withdraws the
// cursor from the platform. Two objects with the same name would therefore end each other's
// cursor.
CNamedPixMapCursor::~CNamedPixMapCursor() { plat::UnregisterNamedPixMapCursor(m_name); }

bool CNamedPixMapCursor::SetCursor() const { return plat::SetNamedPixMapCursor(m_name) == plat::kNoErr; }

// Builds the table on first use. The result is null for an unknown identifier as well as when the
// table cannot be allocated. A returned stem stays valid after CleanUp, since it points into kRows
// and not into the map.
const char* CNamedPixMapCursor::GetCursorFileName(int id) {
  // The pointer has to be tested first: CreateFileNames also returns false when the table already
  // exists, which would look like a failure here.
  if (!sm_filenames && !CreateFileNames()) return nullptr;
  auto it = sm_filenames->find(id);
  return it == sm_filenames->end() ? nullptr : it->second;
}

bool CNamedPixMapCursor::CreateFileNames() {
  if (sm_filenames) return false;
  sm_filenames = new (std::nothrow) std::map<int, const char*>;
  if (!sm_filenames) return false;
  // emplace does not overwrite, so a later row with a repeated identifier would be ignored.
  for (const Row& row : kRows) sm_filenames->emplace(row.id, row.stem);
  return true;
}

// Reads the head and then all the remaining data into a new buffer. On true the caller owns
// cursor.bits and must release it with delete[]; on false bits is null and nothing is left to
// free, though the head fields may already have been filled in.
bool CNamedPixMapCursor::LoadWinCursor(const char* path, WinCursor& cursor) {
  cursor.bits = nullptr;
  cursor.bitsLength = 0;
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  const uint64_t length = file.GetLength();
  // The head is 70 bytes and 70 % 4 is 2, so this remainder means that the data after it is a
  // whole number of 4-byte groups, as the read loop below needs. A 32 x 32 cursor has 70 + 256 =
  // 326 bytes, and 326 % 4 is 2. The minimum length also keeps the later subtraction of the head
  // from wrapping.
  if (length % 4 != 2 || length < kHeadLength) return false;
  uint8_t head[kHeadLength];
  try {
    if (file.Read(head, kHeadLength) != kHeadLength) return false;
  } catch (CException* e) {
    // The exception arrives by pointer and belongs to the catcher, so it is deleted before the
    // failure is returned.
    e->Delete();
    return false;
  }
  std::memcpy(cursor.header, head, 6);
  // Width and height are single bytes, so at most 255. A zero passes the size checks below, but
  // GetPixMap refuses it and LoadCursorA then fails.
  cursor.width = head[6];
  cursor.height = head[7];
  std::memcpy(cursor.colorCount, head + 8, 2);
  // Two-byte values are stored low byte first; joining them by hand gives the same result on any
  // processor. The bytes 10 00 (hex) give 16.
  cursor.hotSpotX = uint16_t(head[10] | head[11] << 8);
  cursor.hotSpotY = uint16_t(head[12] | head[13] << 8);
  std::memcpy(cursor.rest, head + 14, 56);
  // The data must hold both masks: the image rows, and the mask rows that
  // start width x height / 8 bytes in. A head that claims more than the
  // file holds is refused before anything is built from it.
  const uint64_t data = length - kHeadLength;
  // rows is the byte size of one mask as GetPixMap reads it, and maskStart is the offset
  // GetMaskPixMap uses. For 32 x 32, rows is 4 * 32 = 128 and maskStart is 1024 / 8 = 128, so at
  // least 256 bytes of data are required. These formulas must stay in step with those two methods,
  // or they could read beyond the buffer.
  const uint64_t rows = uint64_t(cursor.width / 8) * cursor.height;
  const uint64_t maskStart = uint64_t(cursor.width) * cursor.height / 8;
  if (data < 2 * rows || data < maskStart + rows) return false;
  auto* bits = new (std::nothrow) uint8_t[data];
  if (!bits) return false;
  try {
    // Since the data length is a multiple of 4, the loop ends exactly at the end of the buffer and
    // leaves no byte unread. A short read frees the buffer and fails.
    for (uint64_t at = 0; at + 4 <= data; at += 4)
      if (file.Read(bits + at, 4) != 4) {
        delete[] bits;
        return false;
      }
  } catch (CException* e) {
    e->Delete();
    delete[] bits;
    return false;
  }
  // Handed over only when every byte has been read, so the record never points to a partly filled
  // buffer.
  cursor.bits = bits;
  cursor.bitsLength = uint32_t(data);
  return true;
}

// Copies one mask into a new one-bit pixmap, turning the rows over and inverting the bits. The
// source is left unchanged and may be freed afterwards; the caller releases the result with
// FreePixMap. Null for a size below 1, null bits or failed allocation. The bits must hold width /
// 8 * height bytes, which is not checked here.
PixMapHandle CNamedPixMapCursor::GetPixMap(int width, int height, unsigned char* bits) {
  if (width < 1 || height < 1 || !bits) return nullptr;
  auto* pixmap = new (std::nothrow) plat::PixMap;
  if (!pixmap) return nullptr;
  // Rows are taken as whole bytes with no padding between them: a width of 32 gives 4 bytes a row.
  const int rowBytes = width / 8;
  pixmap->rowBytes = rowBytes;
  pixmap->top = 0;
  pixmap->left = 0;
  pixmap->bottom = int16_t(height);
  pixmap->right = int16_t(width);
  // Together these fields describe a pixel as one component of one bit, matching the one-bit masks
  // in the file.
  pixmap->pixelType = 0;
  pixmap->pixelSize = 1;
  pixmap->cmpCount = 1;
  pixmap->cmpSize = 1;
  pixmap->packSize = width * height / 8;
  // The extra byte keeps the allocation from being empty when a width below 8 makes rowBytes 0.
  pixmap->baseAddr = new (std::nothrow) uint8_t[size_t(rowBytes) * size_t(height) + 1];
  if (!pixmap->baseAddr) {
    delete pixmap;
    return nullptr;
  }
  // Windows bitmaps store the bottom row first, while the pixmap starts at the top. With 32 rows
  // of 4 bytes, row 0 is copied from offset 31 * 4 = 124 and row 31 from offset 0.
  for (int r = 0; r < height; ++r) {
    const unsigned char* src = bits + size_t(height - 1 - r) * size_t(rowBytes);
    uint8_t* dst = pixmap->baseAddr + size_t(r) * size_t(rowBytes);
    // In a Windows cursor a set mask bit lets the screen show through; after inversion the set
    // bits are those the cursor covers, so 0xFF becomes 0x00. The image bits are inverted in the
    // same way.
    for (int i = 0; i < rowBytes; ++i) dst[i] = uint8_t(~src[i]);
  }
  return pixmap;
}

// The second mask follows the first, width * height / 8 bytes in, which is 128 for 32 x 32. Call
// it only on a record that LoadWinCursor filled successfully, as the bounds were checked there,
// and before the bits are freed.
PixMapHandle CNamedPixMapCursor::GetMaskPixMap(WinCursor& cursor) {
  if (!cursor.bits) return nullptr;
  return GetPixMap(cursor.width, cursor.height, cursor.bits + cursor.width * cursor.height / 8);
}

// Releases the pixels and then the record, the two allocations GetPixMap makes. Null is accepted,
// but the caller's own pointer is not cleared and must not be used again.
void CNamedPixMapCursor::FreePixMap(PixMapHandle pixmap) {
  if (!pixmap) return;
  delete[] pixmap->baseAddr;
  pixmap->baseAddr = nullptr;
  delete pixmap;
}

// Goes from identifier to stem, file path, raw record, two pixmaps and platform registration, and
// finally to a cursor object stored under the identifier. Each step that fails releases what the
// earlier ones made and returns null, so a new step has to extend the clean-up of those after it.
CCursor* CNamedPixMapCursor::LoadCursorA(int id) {
  const char* stem = GetCursorFileName(id);
  if (!stem) return nullptr;
  char path[261];
  if (!CResMgr::GetResourceFilePath(stem, "cur", path, int(sizeof(path)))) return nullptr;
  WinCursor record;
  record.bits = nullptr;
  if (!LoadWinCursor(path, record)) return nullptr;
  PixMapHandle image = GetPixMap(record.width, record.height, record.bits);
  if (!image) {
    delete[] record.bits;
    return nullptr;
  }
  PixMapHandle mask = GetMaskPixMap(record);
  // Both pixmaps hold copies by now, so the raw data goes here whether or not the mask could be
  // built.
  delete[] record.bits;
  if (!mask) {
    FreePixMap(image);
    return nullptr;
  }
  char name[32];
  // The identifier makes the name unique: 165 gives "cursor165". Even the longest int needs only
  // 17 characters and the terminator, well within the 32 bytes.
  std::snprintf(name, sizeof(name), "cursor%d", id);
  plat::CursorPoint hot;
  // The hot spot is counted from the top left corner in the file, and the pixmaps now run from the
  // top as well, so it needs no flipping; only the order changes, with v taking the y value and h
  // the x value.
  hot.v = int16_t(record.hotSpotY);
  hot.h = int16_t(record.hotSpotX);
  const int32_t status = plat::RegisterNamedPixMapCursor(*image, *mask, hot, name);
  // Freed whatever the status, so the registration must not depend on this pixel memory after the
  // call returns.
  FreePixMap(image);
  FreePixMap(mask);
  if (status != plat::kNoErr) return nullptr;
  auto* cursor = new (std::nothrow) CNamedPixMapCursor(name);
  if (!cursor) {
    // No object holds the registration yet, so no destructor would withdraw it; it has to be done
    // by name.
    plat::UnregisterNamedPixMapCursor(name);
    return nullptr;
  }
  if (!AddCursor(id, cursor)) {
    // Deleting the object also unregisters the name through its destructor, so a separate call
    // here would withdraw it twice. After a successful AddCursor the object must not be deleted
    // here, since it is then stored under its identifier.
    delete cursor;
    return nullptr;
  }
  return cursor;
}

// Frees the stem table only; cursors already loaded stay registered. Resetting the pointer lets
// the next lookup build the table again, and calling this twice or before any lookup does nothing.
void CNamedPixMapCursor::CleanUp() {
  delete sm_filenames;
  sm_filenames = nullptr;
}
