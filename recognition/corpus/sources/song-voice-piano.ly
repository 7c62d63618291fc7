\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \new Voice = "v" { \clef "treble" \time 2/4 b'2 | a'4 c''8 a'8 | b''8 e''8 a'8 g'8 | a'8 e'4 c'8 | c''2 | b'4 e''4 | g''8 d'4 b''8 | c'8 b'4 d'8 | c''8 d'4 f''8 | g'8 d''4 b''8 | f''4 a'8 e'8 | c''8 b''8 e'4 | a'2 | f''8 g'8 f'8 f''8 | a'4 d''8 b''8 | a'2 | a''4 a''4 | a''2 | f''8 c'4 c'8 | g'2 | d'2 | g'8 f''4 e''8 | a''8 c''8 e'8 b''8 | b''4 c''4 | } }
\new Lyrics \lyricsto "v" { sol do sol do mi re sol re tu mi re tu do tu sol do sol la lo lo mi mi la la la mi re sol re do do la sol la do lo tu re re la re do sol sol la lo la do lo do mi sol la do tu tu lo sol }
\new Staff { \clef "treble" \time 2/4 g'2 | g''8 e''8 b'4 | b'8 g''4 b''8 | f''2 | f'4 g''8 g'8 | b'4 d'8 b'8 | f''2 | d''4 f''8 c''8 | e''8 f'4 g'8 | e''4 c''4 | g'8 f''4 d'8 | a''4 c''4 | e'4 f'4 | e'8 a'4 c'8 | b''2 | f''4 a'4 | a'4 g''4 | e'4 c''4 | b'8 c'4 d''8 | e''4 b''4 | a'4 c'4 | b'4 b'8 a''8 | b'8 g'4 c''8 | a'4 f'4 | }
\new Staff { \clef "bass" \time 2/4 f,8 g,8 b,8 c,8 | e,8 f8 b4 | g,4 c,8 d,8 | e2 | g,8 b8 d,4 | g,2 | g4 b8 a8 | g,4 a,4 | g,4 f4 | e8 e,4 c8 | c4 g8 f,8 | g2 | b8 f8 f4 | d2 | f,4 g8 f8 | f,4 d,4 | f,4 b4 | f,4 b,4 | d4 b4 | e8 c4 f,8 | g8 f4 a,8 | g8 a8 e4 | d,4 a8 g8 | d8 f,4 a,8 | } >> }
