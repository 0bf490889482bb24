#include "ui/tk/widget.h"

#include "ui/tk/interp.h"

namespace varn::tk {

Obj Widget::call_with_options(std::vector<Word> head, const Options& options,
                              const std::string& owner) const {
  std::vector<Interp::Piece> pieces;
  pieces.reserve(head.size() + options.size() * 2);
  for (const Word& w : head) pieces.push_back({&w, {}});
  std::vector<Word> names;
  names.reserve(options.size());
  for (const Option& option : options) names.emplace_back(option.name);
  for (std::size_t i = 0; i < options.size(); ++i) {
    pieces.push_back({&names[i], {}});
    pieces.push_back({&options[i].value, options[i].name});
  }
  return tk_->call_for(owner, pieces);
}

Widget Widget::child(std::string_view type, const Options& options) const {
  Widget made(*tk_, tk_->unique_path(path_, type));
  call_with_options({std::string(type), made.path_}, options, made.path_);
  return made;
}

Obj Widget::call(std::initializer_list<Word> words) const {
  std::vector<Word> all;
  all.reserve(words.size() + 1);
  all.emplace_back(path_);
  all.insert(all.end(), words.begin(), words.end());
  return tk_->call(all);
}

void Widget::configure(const Options& options) const {
  call_with_options({path_, "configure"}, options, path_);
}

Obj Widget::cget(std::string_view option) const { return call({"cget", option}); }

bool Widget::exists() const { return tk_->call({"winfo", "exists", path_}).to_bool(); }

void Widget::destroy() const { tk_->call({"destroy", path_}); }

}  // namespace varn::tk
