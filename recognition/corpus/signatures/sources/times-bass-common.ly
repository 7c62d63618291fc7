\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "bass" \key d \major \time 4/4 a4 b8 c,2 f,8 | f,8 c,4 c4 a,4 d,8 | d8 d,8 d8 g,2 e,8 | g,4 a,8 a4 c4 c,8 | c,8 e4 a,4 d4 f,8 | a4 g,2 b,8 c,8 | f4 b,8 e,4 e4 c8 | c4 g4 d2 | e,8 c,2 a4 a,8 | e2 c8 c,4 g,8 | c4 e4 c,8 g8 f4 | f2 b2 | d,4 g,4 c4 d,4 | g,8 g4 a,8 d8 b,4 a,8 | e,4 g8 f8 f8 a,4 d,8 | e8 e4 a,8 f8 b4 d,8 | f8 c,4 e,4 e4 a8 | b8 c4 f,2 b8 | d8 a,4 c4 f4 e,8 | f4 d,4 e,2 | g8 g,4 b4 a8 c4 | g,8 b2 e4 d,8 | c2 a,8 c,4 a,8 | g4 g,4 d,2 | c,4 e8 d,4 a,4 f8 | f2 d2 | g,8 g4 b2 d8 | b,4 b8 e,4 e4 e,8 | f,4 c,2 e8 a,8 | f,4 c,8 e,2 a8 | a,4 g,8 f,4 a,4 g,8 | d8 e2 a8 e,8 g,8 | } >> }
