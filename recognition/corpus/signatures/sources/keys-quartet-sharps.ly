\version "2.24.0"
#(set-global-staff-size 17)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "treble" \key b \major \numericTimeSignature \time 2/4 c'2 | g'2 | e'4 b'4 | e'8 e'4 c'8 | e''4 c''8 g''8 | e''2 | d''4 b'4 | c'4 d''4 | f''4 d'8 e'8 | a''8 f'4 c'8 | a'2 | e'8 g'8 a''4 | c'4 a''4 | d''8 d'8 f'4 | c'4 a'4 | a''4 c''8 b''8 | b'4 g''4 | b''8 a''4 f'8 | e'8 g'4 a'8 | c''8 g'4 a'8 | }
\new Staff { \clef "treble" \key b \major \numericTimeSignature \time 2/4 f'8 e''4 d''8 | e''8 b'4 a'8 | f'8 f'4 d''8 | b''4 d'4 | e''2 | b'8 e''4 f'8 | a'4 e''8 e''8 | d''4 d''4 | f''4 c''8 a''8 | d''8 a'8 g'4 | b'2 | a''2 | b''4 e'8 a''8 | e''2 | d''2 | f'4 b'8 a'8 | e'8 c'4 g''8 | c'4 d'4 | a''2 | c''8 d''8 e'8 b''8 | }
\new Staff { \clef "alto" \key b \major \numericTimeSignature \time 2/4 c'2 | c'8 f4 d'8 | e4 c'4 | a4 d'4 | b2 | b'4 d4 | e2 | g'4 g'8 a8 | a2 | c'8 b'8 e'4 | c'2 | f2 | e4 c'8 b'8 | g4 f4 | c4 c8 c'8 | a'8 g'4 c'8 | c'8 a8 g'4 | e4 b4 | c'8 b4 e'8 | b'8 e8 a4 | }
\new Staff { \clef "bass" \key b \major \numericTimeSignature \time 2/4 a,8 a4 f,8 | b2 | c4 e,4 | g,2 | c,8 e4 a,8 | a,8 a8 a4 | d8 g4 e8 | b,2 | d2 | f,4 e8 a8 | a8 d8 b,4 | b,4 f4 | b4 c,4 | a8 c,4 b8 | a4 a4 | a,8 f4 c8 | f8 b,4 d,8 | a2 | a8 b8 g8 f8 | d4 b4 | } >> }
