\version "2.24.0"
#(set-global-staff-size 16)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \new Voice = "v" { \clef "treble" \time 2/4 g''4 f''4 | g''4 d'8 b''8 | d''8 f''4 d''8 | e'8 b'8 g''8 g'8 | b'8 d''4 g'8 | e''4 c'4 | f''2 | g''4 d'8 b'8 | a'8 d'8 b'4 | c''8 a'4 a'8 | c'4 c''4 | b''8 a''8 c'4 | e''8 e'4 d'8 | f'2 | a''4 e''8 g'8 | g''8 e''8 d'8 f'8 | a'4 e''4 | d'8 a''4 b'8 | e'4 e'8 e''8 | c''8 e'4 f'8 | g''8 f'4 a''8 | e'4 a''8 g''8 | g'8 f'4 g'8 | b''4 b'8 d''8 | } }
\new Lyrics \lyricsto "v" { la sol lo tu do re sol la do lo mi sol tu re do do mi do la do sol sol mi re re sol la sol sol lo re la tu sol tu la do tu lo sol lo mi do re mi sol mi sol re do lo tu do la mi la re re do sol re lo tu do sol tu }
\new Staff { \clef "treble" \time 2/4 f'8 f''4 c''8 | d''2 | b'4 b''8 d'8 | a'4 c''4 | f''8 f'4 f''8 | g''8 a''8 a''4 | c''8 d'8 g'8 d''8 | e'4 g'4 | g'4 g'4 | b'4 b''4 | a'4 b''4 | e''4 f'8 d'8 | g''4 g''8 g''8 | g''2 | b''2 | c'4 g'8 e'8 | e'8 e''4 d''8 | d'4 e'4 | f''4 c'8 c'8 | f'4 c''8 e'8 | a'4 a''8 d''8 | g'8 g'4 f'8 | c'2 | g''4 f'8 e'8 | }
\new Staff { \clef "treble_8" \time 2/4 d4 g'8 f'8 | f'2 | d4 a'4 | c8 b'8 e8 a'8 | a8 b'4 a'8 | c2 | e8 a'8 c8 c8 | c'4 c4 | e'8 f'8 a'8 f'8 | a4 a'8 c'8 | b'8 e8 a8 e8 | b2 | a'4 c'8 e'8 | a2 | b'4 g'8 d'8 | d'8 b'8 a8 c8 | f8 d'4 g8 | g4 b'8 g8 | f4 b'8 f'8 | b'4 g4 | f8 f8 a4 | e4 f'8 f'8 | c4 c8 c'8 | f4 e8 a8 | }
\new Staff { \clef "bass" \time 2/4 e4 e,8 e,8 | g,8 e,4 e8 | a8 a4 g8 | f2 | f4 g4 | e4 a4 | c8 b8 e4 | c,2 | e,8 d,4 b,8 | a8 b,8 d,8 b8 | c4 e8 e,8 | a8 a,4 c8 | d,2 | d8 e4 g,8 | e8 c8 e,8 d,8 | e4 c4 | f2 | e,8 b4 b8 | b4 e4 | f8 e8 d4 | c4 c8 d,8 | c8 f4 e8 | f8 c,4 a,8 | f,8 g8 c4 | } >> }
