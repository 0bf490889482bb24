#include "ui/window/text_layout.h"

#include <algorithm>
#include <map>
#include <optional>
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

// The lines of a text at its own line breaks; consecutive breaks give empty lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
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

TextSpan text_span(std::string_view text, const MeasureText& measure) {
  TextSpan span;
  for (const std::string_view line : lines_of(text)) {
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    const int line_width = measure(line);
    span.natural = std::max(span.natural, line_width);
    // A line that is one word and nothing else measures as that word: no second call.
    for (const std::string& word : words) {
      span.widest_word = std::max(span.widest_word,
                                  words.size() == 1 && word == line ? line_width : measure(word));
    }
  }
  return span;
}

std::string single_spaced(std::string_view full) {
  std::string out;
  bool first_line = true;
  for (const std::string_view line : lines_of(full)) {
    if (!first_line) out += '\n';
    first_line = false;
    bool first_word = true;
    for (const std::string& word : words_of(line)) {
      if (!first_word) out += ' ';
      out += word;
      first_word = false;
    }
  }
  return out;
}

int least_text_width(const TextSpan& span) {
  return std::min(span.natural, std::max(span.widest_word, kMinTextWidth));
}

int label_wrap(int room, int inset, const TextSpan& span) {
  return std::max(text_width(room - inset), span.widest_word);
}

std::vector<int> share_room(int room, const std::vector<std::pair<int, int>>& needs) {
  std::vector<int> widths;
  widths.reserve(needs.size());
  long long least = 0;
  long long natural = 0;
  for (const auto& [low, high] : needs) {
    least += low;
    natural += std::max(low, high);
  }
  if (natural <= room) {
    for (const auto& [low, high] : needs) widths.push_back(std::max(low, high));
    return widths;
  }
  if (least >= room) {
    for (const auto& [low, high] : needs) widths.push_back(low);
    return widths;
  }
  // The highest level L at which every item clamped to [least, natural] still fits; the sum
  // grows with L, so a bisection finds it.
  const auto at_level = [&](long long level) {
    long long sum = 0;
    for (const auto& [low, high] : needs)
      sum += std::clamp<long long>(level, low, std::max(low, high));
    return sum;
  };
  long long low_level = 0;
  long long high_level = 0;
  for (const auto& [low, high] : needs)
    high_level = std::max<long long>(high_level, std::max(low, high));
  while (low_level < high_level) {
    const long long mid = low_level + (high_level - low_level + 1) / 2;
    if (at_level(mid) <= room) {
      low_level = mid;
    } else {
      high_level = mid - 1;
    }
  }
  long long left = room - at_level(low_level);
  for (const auto& [low, high] : needs) {
    int width = static_cast<int>(std::clamp<long long>(low_level, low, std::max(low, high)));
    // The pixels a level step cannot hand out whole go one each to the first that can grow.
    if (left > 0 && width < std::max(low, high)) {
      ++width;
      --left;
    }
    widths.push_back(width);
  }
  return widths;
}

std::vector<int> share_room(int room, const std::vector<RowNeed>& needs) {
  std::vector<std::pair<int, int>> bounds;
  bounds.reserve(needs.size());
  for (const RowNeed& need : needs)
    bounds.emplace_back(need.least, std::max(need.least, need.natural));
  std::vector<int> widths = share_room(room, bounds);
  std::vector<bool> whole(needs.size());
  // Each round either stands one more item whole or ends: at most one round per item.
  for (std::size_t round = 0; round < needs.size(); ++round) {
    long long used = 0;
    std::vector<int> taken(needs.size());
    for (std::size_t i = 0; i < needs.size(); ++i) {
      whole[i] = whole[i] || widths[i] >= bounds[i].second;
      taken[i] = widths[i];
      if (!whole[i] && needs[i].fitted) {
        taken[i] = std::clamp(needs[i].fitted(widths[i]), bounds[i].first, widths[i]);
      }
      used += taken[i];
    }
    const long long spare = room - used;
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < needs.size(); ++i) {
      const long long more = bounds[i].second - taken[i];
      if (whole[i] || more > spare) continue;
      if (!next || more < bounds[*next].second - taken[*next]) next = i;
    }
    if (!next) break;
    whole[*next] = true;
    // The others that still break share what the whole ones leave.
    long long left = room;
    std::vector<std::pair<int, int>> breaking;
    for (std::size_t i = 0; i < needs.size(); ++i) {
      if (whole[i]) {
        left -= bounds[i].second;
      } else {
        breaking.push_back(bounds[i]);
      }
    }
    const std::vector<int> shares = share_room(static_cast<int>(left), breaking);
    std::size_t k = 0;
    for (std::size_t i = 0; i < needs.size(); ++i)
      widths[i] = whole[i] ? bounds[i].second : shares[k++];
  }
  return widths;
}

namespace {

// A grid column takes the widest of what its widgets take, each with its margin.
std::function<int(int)> column_fitted(std::vector<const Slot*> members) {
  return [members = std::move(members)](int width) {
    int widest = 0;
    for (const Slot* slot : members) {
      const int own = width - slot->margin;
      const int taken = slot->least >= slot->natural ? slot->natural
                        : slot->fitted               ? slot->fitted(own)
                                                     : own;
      widest = std::max(widest, taken + slot->margin);
    }
    return widest;
  };
}

// The widths of a master's shared row, each with its margin: the grid's columns by column
// number, or the slots packed beside by index.
std::map<int, int> row_widths(int inner, const std::vector<Slot>& slots) {
  std::map<int, RowNeed> sharers;
  std::map<int, std::vector<const Slot*>> columns;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    const RowNeed need{slot.least + slot.margin, slot.natural + slot.margin, {}};
    if (slot.manager == Slot::Manager::kGrid && slot.columnspan == 1) {
      auto [at, fresh] = sharers.emplace(slot.column, need);
      if (!fresh) {
        at->second.least = std::max(at->second.least, need.least);
        at->second.natural = std::max(at->second.natural, need.natural);
      }
      columns[slot.column].push_back(&slot);
    } else if (slot.manager == Slot::Manager::kPack && slot.beside) {
      RowNeed& beside = sharers.emplace(static_cast<int>(i), need).first->second;
      if (slot.fitted) {
        beside.fitted = [&slot](int width) {
          return slot.fitted(width - slot.margin) + slot.margin;
        };
      }
    }
  }
  for (auto& [column, members] : columns) sharers.at(column).fitted = column_fitted(members);
  std::vector<RowNeed> needs;
  for (const auto& [key, need] : sharers) needs.push_back(need);
  const std::vector<int> shares = share_room(inner, needs);
  std::map<int, int> widths;
  std::size_t k = 0;
  for (const auto& [key, need] : sharers) widths[key] = shares[k++];
  return widths;
}

}  // namespace

std::vector<int> rooms_in_master(int inner, const std::vector<Slot>& slots) {
  const std::map<int, int> row = row_widths(inner, slots);
  std::vector<int> rooms;
  rooms.reserve(slots.size());
  for (std::size_t index = 0; index < slots.size(); ++index) {
    const Slot& self = slots[index];
    int taken = self.margin;
    if (self.manager == Slot::Manager::kGrid) {
      for (const auto& [column, width] : row) {
        if (column < self.column || column >= self.column + self.columnspan) taken += width;
      }
    } else if (self.manager == Slot::Manager::kPack) {
      for (const auto& [i, width] : row) {
        const auto at = static_cast<std::size_t>(i);
        if (at != index && (self.beside || at < index)) taken += width;
      }
    }
    rooms.push_back(inner - taken);
  }
  return rooms;
}

int natural_in_master(const std::vector<Slot>& slots) {
  int beside = 0;
  std::map<int, int> columns;
  for (const Slot& slot : slots) {
    if (slot.manager == Slot::Manager::kGrid && slot.columnspan == 1) {
      int& width = columns[slot.column];
      width = std::max(width, slot.natural + slot.margin);
    }
  }
  int all_columns = 0;
  for (const auto& [column, width] : columns) all_columns += width;
  int widest = all_columns;
  for (const Slot& slot : slots) {
    const int need = slot.natural + slot.margin;
    if (slot.manager == Slot::Manager::kGrid) {
      if (slot.columnspan == 1) continue;
      int outside = 0;
      for (const auto& [column, width] : columns) {
        if (column < slot.column || column >= slot.column + slot.columnspan) outside += width;
      }
      widest = std::max(widest, need + outside);
    } else if (slot.manager == Slot::Manager::kPack && slot.beside) {
      beside += need;
      widest = std::max(widest, beside);
    } else if (slot.manager == Slot::Manager::kPack) {
      // Packed at the top or the bottom: beside what was packed beside before it.
      widest = std::max(widest, need + beside);
    }
  }
  return widest;
}

int wrap_limit(int width, bool check_button) {
  return std::max(kMinLineLimit, width - (check_button ? 58 : 36));
}

std::string wrap_text(std::string_view full, int limit, const MeasureText& measure) {
  std::string out;
  bool first_line = true;
  const auto emit = [&](const std::string& line) {
    if (!first_line) out += '\n';
    out += line;
    first_line = false;
  };
  for (const std::string_view paragraph : lines_of(full)) {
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
