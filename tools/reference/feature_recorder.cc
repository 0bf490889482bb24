#include "reference/feature_recorder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/rounding.h"
#include "recognition/dialog_panels.h"
#include "recognition/owner_store.h"
#include "recognition/owner_text.h"
#include "recognition/pixel_classes.h"
#include "recognition/shop_dialog.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"
#include "reference/table_packer.h"

namespace varn::reference {
namespace {

// --- What each record must be ------------------------------------------------------------------

struct Span {
  int x0, x1, y0, y1;
  bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

struct Plan {
  std::string name;     // for messages: "DIALOG_FEATURES name"
  bool dialog = false;  // anchored at a blue panel (white text) or at the orange Close Store box
  ShopDialog drawing = ShopDialog::kName;
  OwnerStore style = OwnerStore::kFirst;
  const char* kind = "";  // the shop-dialog kind the record is searched as
  bool caption = false;   // own store: the Close Store caption (else the Sold Items label)
  int width = 0, height = 0;
  Point offset;
  int panel_width = 0;
  std::optional<Point> ok_offset, field_offset;
  std::optional<HeightRange> height_range;
  int n_on = 0, n_off = 0;
  Span on_span{}, off_span{};
  std::vector<Point> on_pins, off_pins;  // the lists' first points, in order
  bool row_major = false;                // else the lists are shuffled
};

Plan dialog_plan(std::string name, ShopDialog drawing, const char* kind, int w, int h, Point offset,
                 int panel_width, Point ok, int n_on, int n_off, Span on, Span off,
                 bool row_major) {
  Plan p;
  p.name = std::move(name);
  p.dialog = true;
  p.drawing = drawing;
  p.kind = kind;
  p.width = w;
  p.height = h;
  p.offset = offset;
  p.panel_width = panel_width;
  p.ok_offset = ok;
  p.n_on = n_on;
  p.n_off = n_off;
  p.on_span = on;
  p.off_span = off;
  p.row_major = row_major;
  return p;
}

Plan store_plan(std::string name, OwnerStore style, bool caption, int w, int h, Point offset,
                int panel_width, int n_on, int n_off, Span on, Span off, bool row_major) {
  Plan p;
  p.name = std::move(name);
  p.dialog = false;
  p.style = style;
  p.caption = caption;
  p.width = w;
  p.height = h;
  p.offset = offset;
  p.panel_width = panel_width;
  p.n_on = n_on;
  p.n_off = n_off;
  p.on_span = on;
  p.off_span = off;
  p.row_major = row_major;
  return p;
}

// --- Deterministic choices ---------------------------------------------------------------------

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // splitmix64: fixed output for a fixed seed on every platform
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <typename T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[below(i)]);
  }

 private:
  std::uint64_t state_;
};

std::uint64_t seed_of(const std::string& name, int attempt) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ull);
}

[[noreturn]] void fail(const Plan& p, const std::string& what) {
  throw std::runtime_error("Recording " + p.name + ": " + what);
}

// --- Reading a rendering -----------------------------------------------------------------------

// A feature's box in the reference frame, read with the reader's own colour test.
struct Box {
  std::function<bool(Point)> text;    // the test at a box-relative position
  std::function<bool(Point)> steady;  // the position's 3 x 3 neighbourhood is all of its class
};

constexpr Point kDialogAt{100, 60};
constexpr Point kStoreAt{100, 100};

ScreenFrame reference_frame(const Plan& p) {
  ScreenFrame f = blank_frame(900, 500);
  if (p.dialog) {
    render_shop_dialog(p.drawing, 1.0, kDialogAt, f);
  } else {
    render_owner_store(p.style, 1.0, kStoreAt, f);
  }
  return f;
}

// The anchor as the recognisers find it, checked against the drawing.
PanelBox find_anchor(const Plan& p, const ScreenFrame& f) {
  std::vector<PanelBox> found = p.dialog ? dialog_panels(f) : owner_store_candidates(f);
  const PanelBox drawn = p.dialog ? shop_dialog_layout(p.drawing, 1.0, kDialogAt).panel
                                  : owner_store_layout(p.style, 1.0, kStoreAt).button;
  if (found.size() != 1 || found[0] != drawn) fail(p, "the anchor is not found where it is drawn");
  if (found[0].width != p.panel_width) fail(p, "the anchor is not panel_width wide");
  return found[0];
}

// The one anchor of `width` pixels that the recognisers find in a screenshot.
std::optional<PanelBox> screenshot_anchor(bool dialog, int width, const ScreenFrame& f) {
  std::vector<PanelBox> found = dialog ? dialog_panels(f) : owner_store_candidates(f);
  std::erase_if(found, [&](const PanelBox& box) { return box.width != width; });
  if (found.size() != 1) return std::nullopt;
  return found[0];
}

PanelBox drawn_box(const Plan& p) {
  if (p.dialog) return shop_dialog_layout(p.drawing, 1.0, kDialogAt).header;
  const OwnerStoreLayout l = owner_store_layout(p.style, 1.0, kStoreAt);
  return p.caption ? l.caption : l.sold;
}

// --- Choosing the points -----------------------------------------------------------------------

bool before_or_at(Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x <= b.x); }

std::vector<Point> choose(const Plan& p, const Box& box, bool want, int n, const Span& span,
                          const std::vector<Point>& pins, bool prefer_steady, Random& rng) {
  std::vector<Point> chosen;
  for (const Point& pin : pins) {
    if (box.text(pin) != want || !span.contains(pin)) fail(p, "a pinned point is not as drawn");
    chosen.push_back(pin);
  }
  auto is_chosen = [&](Point q) {
    return std::find(chosen.begin(), chosen.end(), q) != chosen.end();
  };
  // With pinned first points of a row-major list, every other point must come after them.
  auto allowed = [&](Point q) {
    if (box.text(q) != want || !span.contains(q) || is_chosen(q)) return false;
    return !p.row_major || pins.empty() || !before_or_at(q, pins.back());
  };
  std::vector<Point> steady, edge;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Point q{x, y};
      if (allowed(q)) (box.steady(q) ? steady : edge).push_back(q);
    }
  }
  auto take = [&](std::vector<Point>& from, const std::function<bool(Point)>& ok) {
    std::vector<std::size_t> fits;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (ok(from[i]) && !is_chosen(from[i])) fits.push_back(i);
    }
    if (fits.empty()) return false;
    chosen.push_back(from[fits[rng.below(fits.size())]]);
    return true;
  };
  // The span's four edges must each be reached by some point.
  const std::function<bool(Point)> reaches[] = {
      [&](Point q) { return q.x == span.x0; }, [&](Point q) { return q.x == span.x1; },
      [&](Point q) { return q.y == span.y0; }, [&](Point q) { return q.y == span.y1; }};
  for (const auto& reach : reaches) {
    if (std::any_of(chosen.begin(), chosen.end(), reach)) continue;
    if (!take(steady, reach) && !take(edge, reach)) fail(p, "nothing drawn reaches the span");
  }
  // A few points next to the text's edges make a one-pixel shift cost score, so the best match of
  // a true-size drawing is its exact place; the rest sit inside strokes or background so that
  // scaled drawings still read right.
  const int edge_quota = prefer_steady ? n / 12 : n;
  auto any = [](Point) { return true; };
  for (int i = 0; i < edge_quota && static_cast<int>(chosen.size()) < n; ++i) take(edge, any);
  while (static_cast<int>(chosen.size()) < n) {
    if (!take(steady, any) && !take(edge, any)) fail(p, "too few pixels of the class");
  }
  if (p.row_major) {
    std::sort(chosen.begin(), chosen.end(),
              [](Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  } else {
    rng.shuffle(chosen);
  }
  return chosen;
}

TextFeature record_once(const Plan& p, const ScreenFrame& f, const PanelBox& anchor, int attempt) {
  const Point origin{anchor.left + p.offset.x, anchor.top + p.offset.y};
  const auto test = [&](Point q) {
    const Rgb c = f.pixel(origin.x + q.x, origin.y + q.y);
    return p.dialog ? white_pixel(c) : owner_label_pixel(c);
  };
  Box box{test, [&](Point q) {
            const bool c = test(q);
            for (int dy = -1; dy <= 1; ++dy) {
              for (int dx = -1; dx <= 1; ++dx) {
                if (test({q.x + dx, q.y + dy}) != c) return false;
              }
            }
            return true;
          }};
  Random rng(seed_of(p.name, attempt));
  TextFeature r;
  r.width = p.width;
  r.height = p.height;
  r.offset = p.offset;
  r.panel_width = p.panel_width;
  r.ok_offset = p.ok_offset;
  r.field_offset = p.field_offset;
  r.height_range = p.height_range;
  r.on = choose(p, box, true, p.n_on, p.on_span, p.on_pins, p.dialog, rng);
  r.off = choose(p, box, false, p.n_off, p.off_span, p.off_pins, p.dialog, rng);
  return r;
}

// --- Checking a record with the real matchers --------------------------------------------------

constexpr ShopDialog kDrawings[] = {ShopDialog::kName, ShopDialog::kRetry, ShopDialog::kClose,
                                    ShopDialog::kCloseVariant};

std::optional<ShopDialogMatch> search_drawing(ShopDialog drawing, double scale, const char* kind,
                                              const TextFeature& r, ShopDialogLayout* layout) {
  ScreenFrame f = blank_frame(1400, 800);
  const ShopDialogLayout l = render_shop_dialog(drawing, scale, {150, 90}, f);
  if (layout) *layout = l;
  const std::vector<PanelBox> panels = dialog_panels(f);
  if (panels.size() != 1) return std::nullopt;
  return search_dialog_record(f, panels[0], kind, r);
}

bool dialog_record_holds(const Plan& p, const TextFeature& r) {
  for (double scale : {1.0, 0.8, 1.25, 0.9, 1.1}) {
    ShopDialogLayout l;
    const auto m = search_drawing(p.drawing, scale, p.kind, r, &l);
    if (!m) return false;
    if (scale == 1.0) {
      const Point centre{l.header.left + static_cast<int>(round_even(p.width / 2.0)),
                         l.header.top + static_cast<int>(round_even(p.height / 2.0))};
      if (m->header != centre || m->ok != l.ok || m->field != l.field) return false;
    }
    // The record must not read any other dialog as its own.
    for (ShopDialog other : kDrawings) {
      if (other != p.drawing && search_drawing(other, scale, p.kind, r, nullptr)) return false;
    }
  }
  return true;
}

struct StoreFrame {
  ScreenFrame frame;
  PanelBox box;
};

StoreFrame store_frame(OwnerStore style) {
  StoreFrame s{blank_frame(600, 400), {}};
  s.box = render_owner_store(style, 1.0, kStoreAt, s.frame).button;
  return s;
}

std::optional<OwnerTextMatch> match_on(const StoreFrame& s, const TextFeature& r) {
  return match_owner_text(s.frame, s.box.left, s.box.top, s.box.width / double(r.panel_width), r);
}

// Where a record's text must be found: its box at the anchor's place.
bool found_in_place(const Plan& p, const PanelBox& anchor, const OwnerTextMatch& m) {
  return m.x == anchor.left + p.offset.x && m.y == anchor.top + p.offset.y && m.factor == 1.0;
}

constexpr int kAttempts = 64;

// Records the plans from the reference renderings, or from the screenshot given for a plan's
// drawing. A record from a rendering must hold on renderings at several scales and read no other
// drawing as its own; a record from a screenshot must find its text in that screenshot exactly
// where it was taken, and read no other drawing's source (its screenshot, else its rendering) as
// its own.
class Recorder {
 public:
  explicit Recorder(const Screenshots& shots) : shots_(shots) {}

  TextFeature record(const Plan& p) const {
    const Source source = source_of(p);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      TextFeature r = record_once(p, source.frame, source.anchor, attempt);
      if (holds(p, source, r)) return r;
    }
    fail(p, "no choice of points passes the matchers");
  }

  std::pair<TextFeature, TextFeature> record_set(const Plan& button, const Plan& sold) const {
    const TextFeature b = record(button);
    const Source source = source_of(sold);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      TextFeature s = record_once(sold, source.frame, source.anchor, attempt);
      if (holds(sold, source, s) && store_set_exclusive(sold.style, b, s)) return {b, s};
    }
    fail(sold, "no choice of points keeps the label sets apart");
  }

 private:
  // The frame a plan is recorded from and its anchor there.
  struct Source {
    ScreenFrame frame;
    PanelBox anchor;
    bool shot = false;  // a screenshot, not a reference rendering
  };

  const ScreenFrame* screenshot(bool dialog, ShopDialog drawing, OwnerStore style) const {
    if (dialog) {
      const auto found = shots_.dialogs.find(drawing);
      return found == shots_.dialogs.end() ? nullptr : &found->second;
    }
    const auto found = shots_.stores.find(style);
    return found == shots_.stores.end() ? nullptr : &found->second;
  }

  Source source_of(const Plan& p) const {
    const ScreenFrame* shot = screenshot(p.dialog, p.drawing, p.style);
    if (!shot) {
      Source source{reference_frame(p), {}, false};
      source.anchor = find_anchor(p, source.frame);
      if (drawn_box(p) != PanelBox{source.anchor.left + p.offset.x, source.anchor.top + p.offset.y,
                                   p.width, p.height}) {
        fail(p, "the text is not drawn in the record's box");
      }
      return source;
    }
    const std::optional<PanelBox> anchor = screenshot_anchor(p.dialog, p.panel_width, *shot);
    if (!anchor) {
      fail(p, std::string("the screenshot shows no single ") +
                  (p.dialog ? "dialog panel " : "Close Store button ") +
                  std::to_string(p.panel_width) + " pixels wide");
    }
    return {*shot, *anchor, true};
  }

  bool holds(const Plan& p, const Source& source, const TextFeature& r) const {
    if (!source.shot) return p.dialog ? dialog_record_holds(p, r) : store_record_holds(p, r);
    if (!p.dialog) {
      const auto m = match_owner_text(source.frame, source.anchor.left, source.anchor.top, 1.0, r);
      return m && found_in_place(p, source.anchor, *m);
    }
    const auto m = search_dialog_record(source.frame, source.anchor, p.kind, r);
    const Point centre{
        source.anchor.left + p.offset.x + static_cast<int>(round_even(p.width / 2.0)),
        source.anchor.top + p.offset.y + static_cast<int>(round_even(p.height / 2.0))};
    if (!m || m->header != centre) return false;
    for (ShopDialog other : kDrawings) {
      if (other == p.drawing) continue;
      const ScreenFrame f = dialog_source(other);
      for (const PanelBox& panel : dialog_panels(f)) {
        if (search_dialog_record(f, panel, p.kind, r)) return false;
      }
    }
    return true;
  }

  // A dialog's screenshot, else its rendering at reference scale.
  ScreenFrame dialog_source(ShopDialog drawing) const {
    if (const ScreenFrame* shot = screenshot(true, drawing, OwnerStore::kFirst)) return *shot;
    ScreenFrame f = blank_frame(900, 500);
    render_shop_dialog(drawing, 1.0, kDialogAt, f);
    return f;
  }

  // A store window's screenshot with its Close Store box, else its rendering; none when the
  // screenshot shows no single box of the style's width.
  std::optional<StoreFrame> store_source(OwnerStore style) const {
    const ScreenFrame* shot = screenshot(false, ShopDialog::kName, style);
    if (!shot) return store_frame(style);
    const int width = owner_store_layout(style, 1.0, {0, 0}).button.width;
    const std::optional<PanelBox> box = screenshot_anchor(false, width, *shot);
    if (!box) return std::nullopt;
    return StoreFrame{*shot, *box};
  }

  bool store_record_holds(const Plan& p, const TextFeature& r) const {
    const StoreFrame s = store_frame(p.style);
    const auto m = match_on(s, r);
    return m && found_in_place(p, s.box, *m);
  }

  // A label set must not find both its texts in the drawing of a set tried after it.
  bool store_set_exclusive(OwnerStore style, const TextFeature& button,
                           const TextFeature& sold) const {
    for (OwnerStore later : {OwnerStore::kTextVariant, OwnerStore::kReopened}) {
      if (later <= style) continue;
      const std::optional<StoreFrame> s = store_source(later);
      if (s && match_on(*s, button) && match_on(*s, sold)) return false;
    }
    return true;
  }

  const Screenshots& shots_;
};

// --- Documents ---------------------------------------------------------------------------------

Json pair_json(Point p) { return Json::array({p.x, p.y}); }

Json points_json(const std::vector<Point>& points) {
  Json out = Json::array();
  for (const Point& p : points) out.push_back(pair_json(p));
  return out;
}

Json record_json(const TextFeature& r) {
  Json j = Json::object();
  j["width"] = r.width;
  j["height"] = r.height;
  j["offset"] = pair_json(r.offset);
  j["panel_width"] = r.panel_width;
  if (r.ok_offset) j["ok_offset"] = pair_json(*r.ok_offset);
  if (r.field_offset) j["field_offset"] = pair_json(*r.field_offset);
  if (r.height_range) j["height_range"] = Json::array({r.height_range->lo, r.height_range->hi});
  j["on"] = points_json(r.on);
  j["off"] = points_json(r.off);
  return j;
}

}  // namespace

const std::vector<std::string>& sale_title_grid() {
  static const std::vector<std::string> grid = {
      "........................................................",
      "........................................................",
      "........................................................",
      "..######....###.........#####..#######..#......#........",
      "..######....###.........#####..#######..#......#........",
      "....##....#.....#......#.......##.......#......#........",
      "....##....#.....#.......####...######...#......#........",
      "....##....#.....#..............##.......#......#........",
      "....##....#.....#...........#..##.......#......#........",
      "....##.....#####.......#####...#######..#####..#####....",
      "........................................................",
      "........................................................",
  };
  return grid;
}

RecordedTables record_feature_tables(const Screenshots& screenshots) {
  const Recorder recorder(screenshots);
  Plan name = dialog_plan("DIALOG_FEATURES name", ShopDialog::kName, "name", 407, 23, {22, 31}, 518,
                          {368, 183}, 160, 100, {0, 401, 0, 18}, {2, 405, 0, 22}, true);
  name.field_offset = Point{257, 91};
  name.on_pins = {{0, 0}, {8, 0}, {7, 1}, {158, 1}, {17, 2}};
  name.off_pins = {{9, 0}, {88, 0}, {169, 0}, {249, 0}, {329, 0}};
  Plan retry = dialog_plan("DIALOG_FEATURES retry", ShopDialog::kRetry, "retry", 282, 20, {116, 36},
                           518, {472, 136}, 160, 100, {0, 281, 0, 16}, {1, 281, 0, 19}, true);
  retry.on_pins = {{0, 0}, {193, 0}, {91, 1}, {1, 2}, {92, 2}};
  retry.off_pins = {{1, 0}, {49, 0}, {100, 0}, {148, 0}, {198, 0}};
  const Plan close =
      dialog_plan("REOPEN_FEATURES close", ShopDialog::kClose, "close", 231, 28, {43, 27}, 323,
                  {229, 111}, 100, 100, {0, 229, 0, 27}, {0, 226, 0, 27}, true);
  const Plan button = store_plan("REOPEN_FEATURES button", OwnerStore::kFirst, true, 68, 9, {17, 4},
                                 98, 79, 100, {0, 67, 0, 8}, {0, 67, 0, 8}, true);
  Plan sold = store_plan("REOPEN_FEATURES sold", OwnerStore::kFirst, false, 69, 10, {15, -63}, 98,
                         100, 100, {1, 68, 0, 9}, {0, 68, 0, 9}, true);
  sold.on_pins = {{2, 0}, {3, 0}, {10, 0}, {12, 0}, {22, 0}};
  sold.off_pins = {{0, 0}, {7, 0}, {15, 0}, {21, 0}, {31, 0}};
  const Plan text_button =
      store_plan("OWNER_TEXT_VARIANT button", OwnerStore::kTextVariant, true, 68, 9, {17, 5}, 99,
                 90, 100, {0, 67, 0, 8}, {0, 65, 0, 8}, false);
  const Plan text_sold =
      store_plan("OWNER_TEXT_VARIANT sold", OwnerStore::kTextVariant, false, 69, 10, {15, -62}, 99,
                 100, 100, {0, 68, 0, 9}, {0, 68, 0, 9}, false);
  Plan variant =
      dialog_plan("CLOSE_TEXT_VARIANT", ShopDialog::kCloseVariant, "close", 375, 45, {60, 42}, 504,
                  {360, 176}, 160, 160, {1, 372, 0, 44}, {3, 371, 2, 44}, false);
  variant.height_range = HeightRange{110, 170};
  const Plan reopened_button =
      store_plan("OWNER_REOPENED_VARIANT button", OwnerStore::kReopened, true, 127, 14, {14, 9},
                 157, 160, 160, {0, 126, 0, 13}, {2, 126, 0, 13}, false);
  const Plan reopened_sold =
      store_plan("OWNER_REOPENED_VARIANT sold", OwnerStore::kReopened, false, 111, 15, {24, -98},
                 157, 160, 160, {0, 110, 0, 14}, {0, 110, 0, 14}, false);

  RecordedTables t;
  t.dialog_features = Json::object();
  t.dialog_features["name"] = record_json(recorder.record(name));
  t.dialog_features["retry"] = record_json(recorder.record(retry));
  const auto [first_button, first_sold] = recorder.record_set(button, sold);
  t.reopen_features = Json::object();
  t.reopen_features["close"] = record_json(recorder.record(close));
  t.reopen_features["button"] = record_json(first_button);
  t.reopen_features["sold"] = record_json(first_sold);
  const auto [second_button, second_sold] = recorder.record_set(text_button, text_sold);
  t.owner_text_variant = Json::object();
  t.owner_text_variant["button"] = record_json(second_button);
  t.owner_text_variant["sold"] = record_json(second_sold);
  t.close_text_variant = record_json(recorder.record(variant));
  const auto [third_button, third_sold] = recorder.record_set(reopened_button, reopened_sold);
  t.owner_reopened_variant = Json::object();
  t.owner_reopened_variant["button"] = record_json(third_button);
  t.owner_reopened_variant["sold"] = record_json(third_sold);

  Json on = Json::array(), off = Json::array();
  const auto& grid = sale_title_grid();
  for (int y = 0; y < static_cast<int>(grid.size()); ++y) {
    for (int x = 0; x < static_cast<int>(grid[y].size()); ++x) {
      (grid[y][x] == '#' ? on : off).push_back(Json::array({x, y}));
    }
  }
  t.sale_title = Json::object();
  t.sale_title["on"] = std::move(on);
  t.sale_title["off"] = std::move(off);
  return t;
}

FeatureTables typed_tables(const RecordedTables& tables) {
  const PackedTables packed = pack_tables(tables);
  return decode_feature_tables(packed.texts());
}

}  // namespace varn::reference
