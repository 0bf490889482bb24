#include "ui/tk/style.h"

#include "ui/tk/interp.h"

namespace varn::tk {
namespace {

// An element name that no theme defines: Tk draws nothing for it and gives it no size.
constexpr const char* kNoElement = "null";

List state_values(const std::vector<StateValue>& values) {
  List out;
  for (const StateValue& v : values) {
    out.items.emplace_back(v.state);
    out.items.push_back(v.value);
  }
  return out;
}

List layout_list(const std::vector<LayoutNode>& nodes) {
  List out;
  for (const LayoutNode& node : nodes) {
    out.items.emplace_back(node.element);
    if (node.side) {
      out.items.emplace_back("-side");
      out.items.emplace_back(*node.side);
    }
    if (node.sticky) {
      out.items.emplace_back("-sticky");
      out.items.emplace_back(*node.sticky);
    }
    if (!node.children.empty()) {
      out.items.emplace_back("-children");
      out.items.emplace_back(layout_list(node.children));
    }
  }
  return out;
}

}  // namespace

void Style::theme_use(std::string_view theme) { tk_.call({"ttk::style", "theme", "use", theme}); }

std::string Style::theme() const { return tk_.call({"ttk::style", "theme", "use"}).text(); }

void Style::configure(std::string_view style, const Options& options) {
  std::vector<Word> words{"ttk::style", "configure", style};
  for (const Option& option : options) {
    words.emplace_back(option.name);
    words.push_back(option.value);
  }
  tk_.call(words);
}

void Style::map(std::string_view style, const std::vector<OptionMap>& maps) {
  std::vector<Word> words{"ttk::style", "map", style};
  for (const OptionMap& m : maps) {
    words.emplace_back(m.option);
    words.emplace_back(state_values(m.values));
  }
  tk_.call(words);
}

void Style::layout(std::string_view style, const std::vector<LayoutNode>& nodes) {
  if (nodes.empty()) {
    tk_.call({"ttk::style", "layout", style, kNoElement});
    return;
  }
  tk_.call({"ttk::style", "layout", style, layout_list(nodes)});
}

void Style::element_create_image(std::string_view element, const Word& default_image,
                                 const std::vector<StateValue>& images) {
  List words{default_image};
  List pairs = state_values(images);
  for (Word& w : pairs.items) words.items.push_back(std::move(w));
  tk_.call({"ttk::style", "element", "create", element, "image", words});
}

std::string Style::lookup(std::string_view style, std::string_view option,
                          std::string_view state) const {
  return tk_.call({"ttk::style", "lookup", style, option, state}).text();
}

std::string Style::map_of(std::string_view style, std::string_view option) const {
  return tk_.call({"ttk::style", "map", style, option}).text();
}

std::string Style::layout_of(std::string_view style) const {
  return tk_.call({"ttk::style", "layout", style}).text();
}

}  // namespace varn::tk
