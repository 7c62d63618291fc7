\version "2.24.0"
#(set-global-staff-size 22)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "bass" \time 2/4 f8 c4 e8 | g4 e,4 | e,4 d,8 e,8 | f4 d,8 g8 | c,8 a4 c,8 | b2 | e2 | a4 g,8 c,8 | g,4 e,4 | b,8 b,4 c8 | c,4 e8 a,8 | c8 g8 g,4 | b8 d8 f,8 b,8 | c2 | f,2 | a4 c4 | a,4 a4 | g2 | g2 | f4 f8 a8 | c,8 d,4 d8 | d8 b4 d,8 | e,8 b8 a4 | c8 d4 g,8 | g,4 f8 g,8 | d,4 e4 | d,2 | a,2 | d2 | c8 f4 d,8 | a,8 d,8 f,4 | g,2 | f8 d,4 b8 | d8 d,8 a,8 d,8 | d4 f8 b,8 | d8 a4 c8 | e,8 f8 c4 | b8 b8 b,4 | e8 b,4 f8 | b,4 f,4 | c8 d,8 a4 | c2 | c4 e,8 d8 | f2 | c8 d,8 b4 | a8 f,4 c8 | a4 a,4 | e4 e4 | f,8 g,4 a8 | d,2 | d8 c4 f,8 | b,8 f8 b,4 | g,4 g,8 c,8 | d4 c4 | e,2 | a,8 f8 d,4 | a,8 b8 d8 b,8 | g,8 g,8 e,4 | f8 b8 f8 f,8 | c2 | } >> }
