#include "ui/tk/icons.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ui/tk/interp.h"
#include "ui/tk/look.h"
#include "ui/tk/style.h"

namespace varn::tk {
namespace {

using Polyline = std::vector<Point>;

struct NavigationIcon {
  std::string_view title;
  std::vector<Polyline> lines;
};

constexpr int kIconSize = 24;
constexpr Rgb kIconColour = hex_rgb("#9a4014");

// Page title to polylines, on a 24 x 24 grid; consecutive points are joined.
const std::vector<NavigationIcon>& icon_table() {
  static const std::vector<NavigationIcon> table = {
      {"Clicker",  // house: roof, walls, door
       {{{3, 10}, {12, 3}, {20, 10}},
        {{5, 10}, {5, 21}, {19, 21}, {19, 10}},
        {{10, 21}, {10, 14}, {14, 14}, {14, 21}}}},
      {"Store name",  // page with a folded corner and two text lines
       {{{4, 3}, {16, 3}, {20, 7}, {20, 21}, {4, 21}, {4, 3}},
        {{16, 3}, {16, 7}, {20, 7}},
        {{8, 11}, {16, 11}},
        {{8, 15}, {16, 15}}}},
      {"Retry popup",  // open circle with an arrow head
       {{{19, 7}, {15, 3}, {7, 3}, {3, 8}, {3, 15}, {7, 20}, {15, 20}, {20, 16}},
        {{19, 2}, {19, 8}, {13, 8}}}},
      {"Pacing",  // clock face with two hands
       {{{12, 2}, {18, 5}, {21, 11}, {19, 18}, {12, 21}, {5, 18}, {2, 11}, {5, 5}, {12, 2}},
        {{12, 6}, {12, 12}, {16, 15}}}},
      {"Shortcuts",  // keyboard: frame, three keys, space bar
       {{{2, 5}, {21, 5}, {21, 19}, {2, 19}, {2, 5}},
        {{6, 9}, {7, 9}},
        {{11, 9}, {12, 9}},
        {{16, 9}, {17, 9}},
        {{6, 14}, {17, 14}}}},
      {"Updates",  // head and shoulders
       {{{9, 3}, {15, 3}, {17, 7}, {15, 11}, {9, 11}, {7, 7}, {9, 3}},
        {{3, 21}, {4, 16}, {8, 14}, {16, 14}, {20, 16}, {21, 21}, {3, 21}}}},
  };
  return table;
}

const NavigationIcon& icon_for(std::string_view title) {
  for (const NavigationIcon& icon : icon_table()) {
    if (icon.title == title) return icon;
  }
  throw std::out_of_range("No navigation icon for the page title \"" + std::string(title) + "\".");
}

RgbaImage draw_icon(const NavigationIcon& icon) {
  RgbaImage image(kIconSize, kIconSize);
  for (const Polyline& line : icon.lines) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      for (const Point p : segment_samples(line[i - 1], line[i])) {
        // A 2 x 2 dot whose top-left pixel is the sample, cut off at the right and bottom edges.
        image.fill(p.x, p.y, std::min(kIconSize, p.x + 2), std::min(kIconSize, p.y + 2),
                   kIconColour);
      }
    }
  }
  return image;
}

constexpr int kIndicatorSize = 26;

}  // namespace

RgbaImage navigation_icon_pixels(std::string_view title) { return draw_icon(icon_for(title)); }

Photo navigation_icon(Interp& tk, std::string_view title) {
  Photo photo(tk, kIconSize, kIconSize);
  photo.put(navigation_icon_pixels(title));  // an unknown title throws; `photo` deletes the image
  return photo;
}

RgbaImage checkbox_indicator_pixels(bool selected, bool disabled) {
  const Rgb border = hex_rgb(disabled ? "#b0a087" : "#6b4c2f");
  const Rgb fill = selected ? hex_rgb(disabled ? "#c0ac87" : "#b64b13") : hex_rgb("#ffffff");
  RgbaImage image(kIndicatorSize, kIndicatorSize);
  // Row and column 0 and 25 stay transparent: a ring of the check box's own background.
  image.fill(1, 1, 25, 25, border);
  image.fill(3, 3, 23, 23, fill);
  if (selected) {
    const Polyline tick = {{6, 12}, {10, 17}, {20, 7}};
    for (std::size_t i = 1; i < tick.size(); ++i) {
      for (const Point p : segment_samples(tick[i - 1], tick[i])) {
        image.fill(p.x - 1, p.y - 1, p.x + 2, p.y + 2, hex_rgb("#ffffff"));  // 3 x 3, centred
      }
    }
  }
  return image;
}

CheckboxImages configure_visible_checkboxes(Interp& tk, Style& style) {
  auto indicator = [&](bool selected, bool disabled) {
    Photo photo(tk, kIndicatorSize, kIndicatorSize);
    photo.put(checkbox_indicator_pixels(selected, disabled));
    return photo;
  };
  Photo off = indicator(false, false);
  Photo on = indicator(true, false);
  Photo disabled_off = indicator(false, true);
  Photo disabled_on = indicator(true, true);
  const CheckboxImages names{off.name(), on.name(), disabled_off.name(), disabled_on.name()};
  // Tk's element refers to the images by name only; the interpreter keeps them alive.
  tk.hold(std::move(off));
  tk.hold(std::move(on));
  tk.hold(std::move(disabled_off));
  tk.hold(std::move(disabled_on));

  style.element_create_image("Varn.Indicator", names.off,
                             {{"disabled selected", names.disabled_on},
                              {"disabled", names.disabled_off},
                              {"selected", names.on}});
  style.layout(
      "Visible.TCheckbutton",
      {{.element = "Checkbutton.padding",
        .sticky = "nswe",
        .children = {{.element = "Varn.Indicator", .side = "left", .sticky = ""},
                     {.element = "Checkbutton.focus",
                      .side = "left",
                      .sticky = "w",
                      .children = {{.element = "Checkbutton.label", .sticky = "nswe"}}}}}});
  style.configure("Visible.TCheckbutton", {{"-font", font(10, true)},
                                           {"-padding", List{10, 9}},
                                           {"-background", "#ffffff"},
                                           {"-foreground", "#493322"},
                                           {"-focuscolor", "#b64b13"}});
  style.map(
      "Visible.TCheckbutton",
      {{"-background", {{"disabled", "#f6efd9"}, {"selected", "#ffe2a7"}, {"active", "#eee3c8"}}},
       {"-foreground", {{"disabled", "#7a6d59"}}}});
  return names;
}

}  // namespace varn::tk
