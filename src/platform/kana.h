#pragma once
// Kana and width folding for readings and search keys, which are stored as half-width
// katakana. Both results are limited to 255 bytes in CP932, cut without splitting a character.
#include <QString>

// Hiragana to katakana (ぁ..ゖ -> ァ..ヶ, ゝゞ -> ヽヾ); everything else unchanged.
QString HIRA_to_KATAKANA(const QString& text);

// HIRA_to_KATAKANA, then full-width to half-width: katakana to half-width katakana (a voiced
// or semi-voiced kana becomes two characters, ガ -> ｶﾞ), the kana punctuation 。「」、・ー゛゜,
// full-width letters, digits and symbols (！..～) and the ideographic space to ASCII, ￥ to "\".
// Kanji and characters without a half-width form stay as they are.
QString ZEN_to_HANKAKU(const QString& text);
