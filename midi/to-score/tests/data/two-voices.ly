\version "2.22.0"
% Two voices on one staff in D major, 3/4, with a held note across a bar
% line in the lower voice.
\score {
  \new Staff <<
    \key d \major \time 3/4 \tempo 4 = 100
    \new Voice { \voiceOne a'4 b'4 cis''4 | d''2. | e''8 d'' cis''4 b' | a'2. \bar "|." }
    \new Voice { \voiceTwo d'2 e'4 ~ | e'2 fis'4 | g'2 e'4 | fis'2. }
  >>
  \midi { }
}
