\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \time 2/4 d'4 c'4 | e'4 d''4 | a''2 | g''4 b''8 f'8 | d'4 e'8 f''8 | f'8 d'4 d''8 | f'4 c'8 f''8 | b'4 a'4 | b'8 c'4 a'8 | a'8 g''4 d''8 | g'4 c'8 c'8 | c''8 a'4 f'8 | c''8 c''4 e'8 | g'4 c'4 | f''4 d''8 b'8 | f'4 g''4 | g'4 e'4 | c'8 f'8 a''4 | b''8 d''4 f''8 | a'2 | a''4 g''8 g''8 | b'4 d'4 | g''2 | f'4 g''4 | a''2 | f''4 c'8 b''8 | f''8 b'4 b'8 | c'8 d''8 g''4 | c'2 | g''2 | a''8 c''4 d'8 | d''4 b''8 d'8 | f''8 g''4 g'8 | d''4 d''8 e'8 | f''8 f'8 b'8 c''8 | f'4 b''8 c''8 | c''4 f''8 f'8 | g''4 a'4 | d''8 f'8 g''4 | f''2 | }
\new Staff { \clef "bass" \time 2/4 f8 e,4 e8 | e8 c,4 f8 | f,4 a8 g8 | a8 a,8 e8 c8 | b2 | e2 | c,2 | g8 f8 e,8 g8 | b,8 c,4 e8 | b,4 f,8 b8 | a2 | a4 a4 | d8 d4 g,8 | g,4 a4 | d,2 | g,2 | d,4 g4 | d,2 | a4 e,8 b8 | e,2 | b,4 e4 | g8 c8 a4 | a4 e4 | b,2 | e2 | f,8 e4 c,8 | d,2 | a4 b8 c8 | b,4 f,8 e8 | a,8 a,8 f,8 b,8 | b4 g,8 a,8 | b,4 g8 c8 | e2 | a8 c8 a,8 b,8 | g,4 e,4 | g8 c,8 a,4 | e,4 g4 | g8 c4 b8 | b,8 e4 c,8 | f4 c8 d8 | } >> }
