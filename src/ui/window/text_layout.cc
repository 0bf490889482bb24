#include "ui/window/text_layout.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/unicode.h"

namespace varn::ui {

namespace {

// The words of one paragraph: maximal runs without Unicode white space. Text that is not valid
// UTF-8 (never produced by the Tk layer) is split at ASCII white space only.
std::vector<std::string> words_of(std::string_view paragraph) {
  std::vector<std::string> words;
  if (const std::optional<std::u32string> cps = decode_utf8(paragraph)) {
    std::u32string_view rest = *cps;
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && is_white_space(rest[i])) ++i;
      const std::size_t start = i;
      while (i < rest.size() && !is_white_space(rest[i])) ++i;
      if (i > start) words.push_back(encode_utf8(rest.substr(start, i - start)));
    }
    return words;
  }
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0;
  while (i < paragraph.size()) {
    while (i < paragraph.size() && blank(paragraph[i])) ++i;
    const std::size_t start = i;
    while (i < paragraph.size() && !blank(paragraph[i])) ++i;
    if (i > start) words.emplace_back(paragraph.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::optional<int> page_width(int canvas_width) {
  if (canvas_width < kMinLayoutCanvasWidth) return std::nullopt;
  return text_width(canvas_width - 36);
}

int text_width(int room) { return std::max(kMinTextWidth, room); }

int padding_width(const std::vector<int>& padding) {
  if (padding.empty()) return 0;
  return padding[0] + (padding.size() >= 3 ? padding[2] : padding[0]);
}

int padx_width(const std::vector<int>& padx) {
  if (padx.empty()) return 0;
  return padx[0] + (padx.size() >= 2 ? padx[1] : padx[0]);
}

int room_in_master(int inner, const std::vector<Slot>& slots, std::size_t index) {
  const Slot& self = slots.at(index);
  int taken = self.margin;
  const auto need = [](const Slot& slot) { return slot.asked + slot.margin; };
  if (self.manager == Slot::Manager::kGrid) {
    // The widest lone widget of each column outside this one's span.
    std::map<int, int> columns;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& other = slots[i];
      if (i == index || other.manager != Slot::Manager::kGrid || other.columnspan != 1) continue;
      if (other.column >= self.column && other.column < self.column + self.columnspan) continue;
      int& width = columns[other.column];
      width = std::max(width, need(other));
    }
    for (const auto& [column, width] : columns) taken += width;
  } else if (self.manager == Slot::Manager::kPack) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& other = slots[i];
      if (i == index || other.manager != Slot::Manager::kPack || !other.beside) continue;
      if (self.beside || i < index) taken += need(other);
    }
  }
  return inner - taken;
}

int wrap_limit(int width, bool check_button) {
  return std::max(70, width - (check_button ? 58 : 36));
}

std::string wrap_text(std::string_view full, int limit, const MeasureText& measure) {
  std::string out;
  bool first_line = true;
  const auto emit = [&](const std::string& line) {
    if (!first_line) out += '\n';
    out += line;
    first_line = false;
  };
  std::size_t start = 0;
  while (true) {
    const std::size_t end = full.find('\n', start);
    const std::string_view paragraph =
        full.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string line;
    for (const std::string& word : words_of(paragraph)) {
      if (line.empty()) {
        line = word;
        continue;
      }
      std::string candidate = line + ' ' + word;
      if (measure(candidate) > limit) {
        emit(line);
        line = word;
      } else {
        line = std::move(candidate);
      }
    }
    emit(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

const std::string& WrappedText::layout(std::string_view shown, int limit,
                                       const MeasureText& measure) {
  if (!laid_out_ || shown != wrapped_) full_.assign(shown);
  wrapped_ = wrap_text(full_, limit, measure);
  laid_out_ = true;
  return wrapped_;
}

}  // namespace varn::ui
