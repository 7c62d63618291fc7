\version "2.24.0"
#(set-global-staff-size 22)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key ees \major \numericTimeSignature \time 3/4 a'8 b'8 f''8 a''4 f'8 | b'4 b''2 | f'4 e'4 e'4 | f'8 d'8 a''2 | b''4 d''8 b'4 f''8 | g'4 c''4 g''4 | a''8 b'4 d'8 d'8 b''8 | c'8 a'8 d''8 a''4 b''8 | b''4 c''8 g'4 c'8 | d''4 b'8 e'4 d'8 | d'8 d''2 a''8 | d''8 b''4 e'8 c'4 | f''8 g''8 g''4 d''8 b''8 | e''2 d'4 | a'2 d'4 | e'4 b''4 e''8 d'8 | e''4 c'4 c'8 f''8 | f'4 g'8 a''4 c'8 | a''4 d''4 f''8 f'8 | c''4 g'4 a'4 | f'4 f''4 a'4 | g''4 f''4 c'8 f''8 | f'4 g''2 | c'8 d''8 e'8 c'4 c'8 | }
\new Staff { \clef "bass" \key ees \major \numericTimeSignature \time 3/4 c8 c,4 d,8 a,8 e,8 | f8 b,8 g2 | g8 b,8 e4 g,4 | d4 b,4 g,8 g8 | g4 f,8 e8 b8 b8 | a,8 a8 e8 g,8 d4 | d4 g8 d8 e8 d8 | b,2 e4 | a,8 d,8 g8 f4 c,8 | e8 e8 e4 f8 e8 | d,2 a4 | f8 f2 d,8 | f8 g,4 f4 g8 | c8 d8 d,4 b,8 c,8 | c,4 e,4 g4 | d,8 d4 e4 a,8 | b,8 b4 b,4 c8 | f2 g,4 | a,4 g,8 b,4 c,8 | g,4 a,8 c,8 d4 | g4 a8 f4 a8 | g,8 f8 g,4 d,4 | e,8 d2 c,8 | f8 a,8 g,8 d4 e8 | } >> }
