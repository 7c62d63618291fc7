\version "2.24.0"
#(set-global-staff-size 17)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "treble" \time 2/4 a''8 a''8 a''8 c''8 | c''2 | a'8 a'8 g''8 b'8 | c''2 | e''4 a'4 | a'4 b''8 b'8 | f'4 d'8 e'8 | c''4 c''8 f''8 | a'2 | a'2 | g''4 g''8 b'8 | e''2 | f'4 f'4 | b''4 c''4 | a'2 | c''8 d'8 d''8 e'8 | f''8 g'4 c''8 | g''4 a'8 f''8 | b''2 | g'2 | g'8 e'4 b''8 | a'8 f''4 e'8 | b'4 f''4 | b''2 | }
\new Staff { \clef "treble" \time 2/4 b'8 d'8 c'8 g''8 | f''8 e'8 a''8 e''8 | f'4 d'8 g''8 | e'4 g'8 g'8 | c'8 d'4 c''8 | f''4 a''8 b''8 | g'2 | b'8 g'8 a'4 | d'8 a''4 d''8 | a'8 a'4 e''8 | c'8 d''8 a''8 b'8 | g''4 g''8 c''8 | b''4 d'8 b'8 | f'4 g'4 | e'4 b''4 | f''4 b'4 | e''4 g''4 | d'8 e'4 g'8 | a''4 d'8 g'8 | c'8 b'8 f''4 | c''2 | a''8 b''8 b''8 f'8 | c'2 | g'8 c''8 g'8 f'8 | }
\new Staff { \clef "alto" \time 2/4 d'8 g'8 d'8 c8 | e'8 e'8 d'4 | f8 b'4 b8 | b'2 | g'4 b'8 d'8 | e'8 a4 b'8 | f'8 g8 b8 g'8 | f4 f'8 a8 | a8 c8 c'4 | f'4 e8 f'8 | e4 c'8 d'8 | b'4 b'8 e8 | f'4 e8 e8 | g'8 d4 b'8 | e8 a'8 a'4 | a'4 g'8 c'8 | e4 a'4 | c2 | d'4 a4 | g'8 g'4 e'8 | b4 g'4 | g2 | d'4 d8 a'8 | g4 g'8 c'8 | }
\new Staff { \clef "bass" \time 2/4 e,2 | a,2 | b8 f,4 d8 | d4 e8 c8 | d,4 e,4 | a8 f4 d,8 | a2 | d2 | d8 f4 e,8 | e,8 e4 d,8 | c4 d4 | a4 c,4 | g8 f,8 f8 f,8 | f4 c4 | f,4 e8 c,8 | e2 | c,8 b,8 d,8 c8 | f,8 b,4 g8 | a8 b,4 g,8 | b4 d,8 a8 | a,4 a8 b,8 | d,8 g,8 f,8 c,8 | f8 a4 a8 | a2 | } >> }
