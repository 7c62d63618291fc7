\version "2.24.0"
#(set-global-staff-size 22)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \time 2/4 c'2 | d''8 e''8 g''8 g''8 | b'4 b'4 | g''8 e'4 d''8 | c'4 f'4 | f'4 d''8 d''8 | d'8 e''4 e'8 | c''4 c''4 | b''4 b'8 e'8 | b''4 g''8 a'8 | d''4 a'8 d''8 | d'8 e'8 e''4 | b''8 g''4 b''8 | f''8 e''8 e'4 | b'4 e''8 f'8 | c''4 e'8 f'8 | b'8 d'4 g''8 | g''2 | e''8 f'4 d'8 | c'8 g''4 c''8 | g''8 d''4 b''8 | e''8 a''4 e'8 | a'8 c''4 g'8 | f''8 c'8 b''4 | d''4 f'8 c''8 | c'4 b''4 | a''2 | g'8 c''4 f''8 | b''2 | g'4 d''8 a''8 | }
\new Staff { \clef "bass" \time 2/4 e,4 a4 | c,8 c8 a,4 | a,4 f8 g,8 | f2 | f,2 | e,8 d8 d8 g,8 | a,8 f,4 c8 | f4 f8 g8 | b4 c,4 | f8 f8 g4 | a,2 | c8 g8 g4 | c8 e,4 g8 | d4 g,8 f8 | g,8 d,4 f,8 | d,4 b,4 | e4 a8 g,8 | b,8 b8 a,4 | b4 d8 d8 | e,8 e4 c,8 | d8 c4 b8 | b2 | e4 d8 b,8 | g,8 b,8 g4 | b,4 e,8 g8 | g,2 | g,4 f4 | a4 c8 f8 | e,8 g,8 g8 a,8 | a2 | } >> }
