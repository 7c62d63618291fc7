\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "treble" \time 2/4 b''2 | f'2 | e''4 c'8 a''8 | d'8 e''8 e'8 b'8 | f'4 f''4 | c''8 e'8 f'8 b''8 | b'4 g''4 | a''2 | d''4 e''4 | d''4 c'4 | b''4 e''4 | e''8 f'4 d''8 | b''2 | a''8 f''4 e'8 | c'8 g'4 a'8 | a''2 | e''4 b'8 c'8 | g''8 e'8 d''4 | f'8 c''8 e'4 | d''8 d''8 f''4 | d'2 | g'4 d''4 | g''2 | c''2 | }
\new Staff { \clef "bass" \time 2/4 f4 e,8 c,8 | e2 | f,8 a8 e4 | d,8 a4 c,8 | a8 g4 f,8 | g,4 a4 | e,4 e,4 | e,2 | e8 c,4 c8 | a2 | d,8 d,8 c8 f,8 | e,2 | b2 | b8 c,4 f,8 | g,4 c,8 e,8 | d4 c,8 f,8 | g8 c8 g,4 | e,4 b4 | b4 f,4 | d,8 c,8 e,8 e,8 | e,4 a,4 | g,8 e,8 c4 | b8 b,8 d8 g,8 | f4 c4 | }
\new Staff { \clef "bass" \time 2/4 a2 | d4 e,4 | a,8 b4 f,8 | b4 d,8 e,8 | b,8 g,8 a4 | c,4 d4 | b,2 | e,4 g,8 a,8 | e,4 c4 | b,4 g8 f,8 | f,4 e8 e,8 | d4 d,8 b,8 | c,4 f,8 a,8 | e,8 c4 g,8 | c8 b4 b8 | d8 c,8 f,8 f,8 | c8 a,4 d,8 | a,8 g,8 b8 g8 | f,4 b,4 | b8 f,8 c,8 a,8 | f4 e,8 g8 | b,8 f4 g,8 | c4 a4 | e,8 g,8 a,8 e,8 | } >> }
