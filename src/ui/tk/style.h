// Themed-widget styles (ttk::style): theme, settings, state maps, layouts and image elements.
//
//   Style style(tk);
//   style.theme_use("clam");
//   style.configure("TButton", {{"-padding", List{12, 8}}, {"-background", "#ead9b4"}});
//   style.map("TButton", {{"-background", {{"active", "#f2c989"}}}});
//   style.layout("Pages.TNotebook.Tab", {});   // the empty layout: nothing drawn, no space taken
//
// Tk keeps style definitions in the interpreter, per theme, for the life of the root window; the
// object itself holds nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/word.h"

namespace varn::tk {

class Interp;

// One entry of a state map: a state ("active"), several that must all hold ("disabled
// selected"), or a negated one ("!disabled"), and the value that applies then.
struct StateValue {
  std::string state;
  Word value;
};

// One option's state map, in the order Tk tries it (the first entry that matches wins).
struct OptionMap {
  std::string option;
  std::vector<StateValue> values;
};

// One element of a layout, with its placement and the elements inside it.
struct LayoutNode {
  std::string element;
  std::optional<std::string> side = std::nullopt;
  std::optional<std::string> sticky = std::nullopt;  // "" is "no stretching", unlike leaving it out
  std::vector<LayoutNode> children = {};
};

class Style {
 public:
  explicit Style(Interp& tk) : tk_(tk) {}

  void theme_use(std::string_view theme);
  std::string theme() const;

  void configure(std::string_view style, const Options& options);
  // One call for all of `maps`; each replaces any map the theme had for that option and style.
  void map(std::string_view style, const std::vector<OptionMap>& maps);
  // Replaces the style's layout. An empty list gives the empty layout: Tk refuses a layout of
  // no elements, so it is one element that no theme defines ("null"), which draws nothing and
  // takes no space.
  void layout(std::string_view style, const std::vector<LayoutNode>& nodes);
  // An element of Tk's type "image": `default_image` unless one of `images` matches the state.
  void element_create_image(std::string_view element, const Word& default_image,
                            const std::vector<StateValue>& images);

  // What Tk resolves for `option` of `style` in `state` (blank-separated state names).
  std::string lookup(std::string_view style, std::string_view option,
                     std::string_view state = {}) const;
  std::string map_of(std::string_view style, std::string_view option) const;
  std::string layout_of(std::string_view style) const;

 private:
  Interp& tk_;
};

}  // namespace varn::tk
