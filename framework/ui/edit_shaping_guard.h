// Under Wine, an edit control that shows a combining mark at the start of a left-to-right run kills
// the process: an Arabic mark typed first (U+0654 U+0636, U+064E U+062A), or one after a Hebrew letter
// and a neutral sign (U+05DF U+02C6 U+064B), since the bidirectional algorithm gives a mark with
// nothing before it the paragraph's direction. Edit controls shape their text with
// ScriptStringAnalyse, and Wine's OpenType positioning of a mark attached to a ligature or to another
// mark reads the glyph before the mark without looking whether there is one: the first glyph of a run
// reads glyphs[-1] through an unsigned index, eight gigabytes away. It needs nothing of ours: a plain
// EDIT window dies the same way (tests/wine/ keeps that program), in any font, because the shaping
// falls back to the one installed font that has Arabic marks with such attachments (DejaVu Sans).
//
// The guard stands between the edit controls and their shaping: the text they shape has each such
// mark replaced by a dotted circle, the base that Windows itself draws under a mark with nothing to
// sit on. The edit's own text, what it gives back, copies and pastes, stays as it was typed. The guard
// also keeps a long text's shaping short (ShapedPart).
#pragma once

#include <string>
#include <string_view>

namespace edit_shaping_guard {

// Puts the guard in place for the edit controls of the common controls and of user32, once per
// process, under Wine only. True when it is in place.
bool Install();

// A text longer than this is shaped with its middle cut: its first and last halves of it as they are,
// and an ellipsis (U+2026) for every unit between.
inline constexpr size_t kShapedWhole = 2048;

// The text as the guard hands it on to be shaped: as long as `text`, its middle cut when it is longer
// than kShapedWhole, with every combining mark that would begin a left-to-right run replaced by U+25CC.
std::wstring TextToShape(std::wstring_view text);

} // namespace edit_shaping_guard
