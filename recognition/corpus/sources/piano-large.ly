\version "2.24.0"
#(set-global-staff-size 24)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \time 2/4 e''8 d'8 f'4 | c''8 g''4 e'8 | g''8 b'8 f''8 d'8 | c''4 g''4 | b'8 c'8 d'8 f''8 | b'8 d''8 d'4 | a''4 f'4 | f'8 d'8 d'8 e'8 | e'8 c''8 a''4 | f'2 | c'8 f'8 a''8 e'8 | f'4 b''4 | g'2 | g''8 b'8 b'8 c'8 | c'8 g'4 c'8 | b'8 f''8 g''8 c'8 | d''4 f''8 b''8 | a'4 g''8 d'8 | b'4 g'4 | d'4 e'4 | b'8 c''8 c'4 | e'8 b''4 b''8 | c'4 g''4 | f'4 e'8 a''8 | }
\new Staff { \clef "bass" \time 2/4 g8 d,8 c,8 b8 | a8 a8 e4 | f,2 | f8 f,8 b,8 c8 | b,8 b,4 f8 | g2 | f,8 d,8 b4 | a4 c,4 | a,8 b,8 f4 | b8 b,8 d,8 a,8 | a,4 g,4 | c,8 g,4 f,8 | g8 b,4 d,8 | d,2 | e,2 | c,2 | g,4 b4 | f,8 e,4 c,8 | g,4 f,4 | c8 a4 c8 | d4 g8 e,8 | c,4 f,8 d8 | g8 g4 e,8 | c4 e8 d,8 | } >> }
