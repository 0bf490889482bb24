// Varnlo's own bitmap font for the reference renderings of the game's dialogs and store window.
//
//   TextStyle header{Face::kHeader, /*column_width=*/1.4, /*row_height=*/17 / 7.0, 3, 9};
//   TextMask m = render_text({"YOU CANNOT OPEN", header}, /*width=*/282);
//   if (m.at(0, 0)) ...   // a pixel of the text
//
// Glyphs are 7 rows high and drawn on a cell grid. The caption face has one cell per column of
// the classic 5 x 7 shapes; the header face has two finer cells per column, so its strokes are
// two cells wide and the tips of its diagonal letters (V, W, Y) taper to one cell. A text is
// rendered at any size by giving every cell column `column_width` and every row `row_height`
// pixels (real numbers; cell edges are rounded, halves to even, from the glyph's origin).
//
// The font, the texts and their layouts belong to this project: the shipped feature tables are
// recorded from renderings made with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varn::reference {

enum class Face { kCaption, kHeader };

struct TextStyle {
  Face face = Face::kCaption;
  double column_width = 1;  // pixels per cell column
  double row_height = 1;    // pixels per glyph row (7 rows)
  int letter_gap = 1;       // pixels between two glyphs of a word
  int space_width = 4;      // pixels of a space, gaps included
};

// One line of text. `adjust` moves everything after glyph i by adjust[i] pixels (kerning); it may
// be shorter than the text.
struct TextLine {
  std::string text;
  TextStyle style;
  std::vector<int> adjust;
};

// A rendered text: which pixels are text, at the text's own top-left.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> cells;  // row-major, 1 = text
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && cells[y * width + x] != 0;
  }
};

// Renders `line`. When `width` is given and larger than the natural width, the extra pixels are
// spread over the spaces, the leftmost spaces getting one more when they do not divide evenly.
// Characters the font lacks render as spaces.
TextMask render_text(const TextLine& line, int width = 0);

// The pixel width of `line` without any spreading.
int natural_width(const TextLine& line);

}  // namespace varn::reference
