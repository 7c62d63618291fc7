\version "2.24.0"
#(set-global-staff-size 21)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \new Voice = "v" { \clef "alto" \time 2/4 d8 d8 f4 | c4 b'8 c8 | e8 c4 c8 | d4 d4 | f'4 d'4 | b'4 a'8 g8 | b2 | g'4 g8 c'8 | g'2 | b8 e8 e4 | a2 | f4 f8 g'8 | b8 g4 c'8 | g'8 f'8 d'8 e8 | b4 a'4 | g4 f8 e'8 | a2 | g2 | d8 g'8 e'4 | g8 f'8 c'4 | d4 f'4 | g'8 f'8 f4 | d4 b'4 | e'2 | a2 | c'2 | f'8 a8 g'8 a'8 | g2 | d4 e8 d'8 | g'4 a'4 | c'2 | b'8 e4 f8 | f'8 f'8 d4 | a2 | a8 b4 d'8 | c8 e'8 a'8 b'8 | a8 e4 d8 | d8 b'4 a8 | f'4 f'8 b'8 | a8 e'8 g4 | b2 | d'8 e'4 g'8 | a2 | a8 a8 d4 | g'2 | c'4 d'4 | e'4 g'8 c8 | a'2 | g8 b'4 b8 | f'8 d4 f8 | } }
\new Lyrics \lyricsto "v" { do mi sol re re la lo re tu la sol mi do re re lo sol do la re lo re tu mi tu la re re lo tu do sol tu tu do re mi lo lo sol re lo mi lo sol lo sol re lo mi mi sol mi do lo la do do la do tu la mi la re sol la mi sol do re lo tu do re mi lo re la lo sol la sol la mi lo lo tu tu mi lo do do sol tu la la lo do do tu lo la mi do sol mi la re la do tu lo la la re } >> }
