#include "reference/bitmap_font.h"

#include <map>

#include "core/rounding.h"

namespace varn::reference {
namespace {

using Rows = std::vector<std::string>;

// The classic 5 x 7 shapes ('#' = ink), drawn for this project.
const std::map<char, Rows>& shapes() {
  static const std::map<char, Rows> glyphs = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
      {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
      {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
      {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
      {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
      {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
      {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
      {'!', {"#", "#", "#", "#", "#", ".", "#"}},
      {'.', {".", ".", ".", ".", ".", ".", "#"}},
      {',', {"..", "..", "..", "..", "..", ".#", "#."}},
      {'\'', {"#", "#", ".", ".", ".", ".", "."}},
      {'-', {"...", "...", "...", "###", "...", "...", "..."}},
      {':', {".", ".", "#", ".", ".", "#", "."}},
  };
  return glyphs;
}

// The header face's own drawings where doubling the classic shape would blunt a diagonal: the
// tips of V, W and Y taper to one fine cell.
const std::map<char, Rows>& header_overrides() {
  static const std::map<char, Rows> glyphs = {
      {'V',
       {"#........#", "##......##", "##......##", "##......##", ".##....##.", "..##..##..",
        "...####..."}},
      {'W',
       {"#........#", "##......##", "##......##", "##..##..##", "##..##..##", ".###..###.",
        ".##....##."}},
      {'Y',
       {"#........#", "##......##", ".##....##.", "..##..##..", "...####...", "....##....",
        "....##...."}},
  };
  return glyphs;
}

Rows doubled(const Rows& rows) {
  Rows out;
  for (const std::string& r : rows) {
    std::string d;
    for (char c : r) d.append(2, c);
    out.push_back(d);
  }
  return out;
}

const Rows* glyph(Face face, char c) {
  if (face == Face::kHeader) {
    static const std::map<char, Rows> header = [] {
      std::map<char, Rows> all;
      for (const auto& [ch, rows] : shapes()) all[ch] = doubled(rows);
      for (const auto& [ch, rows] : header_overrides()) all[ch] = rows;
      return all;
    }();
    auto it = header.find(c);
    return it == header.end() ? nullptr : &it->second;
  }
  auto it = shapes().find(c);
  return it == shapes().end() ? nullptr : &it->second;
}

int edge(int cell, double size) { return static_cast<int>(round_even(cell * size)); }

struct Placed {
  const Rows* rows;  // null for a space
  int x;
  int advance;
};

std::vector<Placed> place(const TextLine& line, int width) {
  const TextStyle& st = line.style;
  std::vector<Placed> out;
  int spaces = 0;
  for (char c : line.text) spaces += glyph(st.face, c) == nullptr;
  int x = 0;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    const Rows* g = glyph(st.face, line.text[i]);
    const int advance =
        g ? edge(static_cast<int>((*g)[0].size()), st.column_width) : st.space_width;
    out.push_back({g, x, advance});
    x += advance;
    if (i + 1 < line.text.size()) {
      const bool both_ink = g && glyph(st.face, line.text[i + 1]);
      if (both_ink) x += st.letter_gap;
      if (i < line.adjust.size()) x += line.adjust[i];
    }
  }
  // Spread any width beyond the natural one over the spaces, leftmost first.
  const int extra = width - x;
  if (extra > 0 && spaces > 0) {
    int shift = 0;
    int seen = 0;
    for (Placed& p : out) {
      p.x += shift;
      if (!p.rows) {
        const int share = extra / spaces + (seen < extra % spaces ? 1 : 0);
        p.advance += share;
        shift += share;
        ++seen;
      }
    }
  }
  return out;
}

}  // namespace

int natural_width(const TextLine& line) {
  const auto placed = place(line, 0);
  if (placed.empty()) return 0;
  return placed.back().x + placed.back().advance;
}

TextMask render_text(const TextLine& line, int width) {
  const auto placed = place(line, width);
  TextMask m;
  m.width = placed.empty() ? 0 : placed.back().x + placed.back().advance;
  if (width > m.width) m.width = width;
  m.height = edge(7, line.style.row_height);
  m.cells.assign(static_cast<std::size_t>(m.width) * m.height, 0);
  for (const Placed& p : placed) {
    if (!p.rows) continue;
    const Rows& rows = *p.rows;
    for (int r = 0; r < 7; ++r) {
      const int y0 = edge(r, line.style.row_height);
      const int y1 = edge(r + 1, line.style.row_height);
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
        if (rows[r][c] != '#') continue;
        const int x0 = p.x + edge(c, line.style.column_width);
        const int x1 = p.x + edge(c + 1, line.style.column_width);
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1 && x < m.width; ++x) m.cells[y * m.width + x] = 1;
        }
      }
    }
  }
  return m;
}

}  // namespace varn::reference
