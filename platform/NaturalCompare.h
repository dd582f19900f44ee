#pragma once
// The natural ("logical") order of names, in the manner of StrCmpLogicalW: runs of the
// digits 0-9 compare by their numeric value, so "file2" sorts before "file10"; every other
// character compares by its code point after Unicode simple case folding, so "a" equals
// "A". Digit runs may be of any length. Equal values with different numbers of leading
// zeros ("01" and "1") only decide when nothing else does: the one with more zeros sorts
// first, so that distinct names never compare equal merely because of their zeros.
//
// Threads: any thread.
#include <string_view>

// <0, 0 or >0 as a sorts before, with or after b. Unpaired surrogates compare as the
// code units they are.
int NaturalCompare(std::u16string_view a, std::u16string_view b);
// The same order over UTF-8. Each byte of an invalid sequence compares as a character of
// its own, after every valid character.
int NaturalCompare(std::string_view a, std::string_view b);
