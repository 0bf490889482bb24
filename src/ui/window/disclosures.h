// The collapsible sections of the pages: a header button "+  " + title (style Quiet.TButton) that
// opens and closes a body frame, and the registry of every section's body by page and title.
//
//   Disclosures disclosures(tk);
//   tk::Widget help = disclosures.add(Page::kPacing, pacing_content, "Pacing help");   // closed
//   disclosures.reveal_details(help);                                    // open, "-  Pacing help"
//   disclosures.sections.at("Pacing: Pacing help");                      // the same body
//
// Every header button's command holds this object: it must outlive the widgets it made.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/tk/interp.h"
#include "ui/tk/widget.h"
#include "ui/window/pages.h"
#include "ui/window/registry.h"

namespace varn::ui {

class Disclosures {
 public:
  explicit Disclosures(tk::Interp& tk) : tk_(tk) {}
  Disclosures(const Disclosures&) = delete;
  Disclosures& operator=(const Disclosures&) = delete;

  // A section at the end of `parent`'s packing order, closed; registered in `sections` as the
  // page's title, ": " and `title`. Returns its body.
  tk::Widget add(Page page, const tk::Widget& parent, std::string_view title);
  // A section not registered in `sections`.
  tk::Widget disclosure(const tk::Widget& parent, std::string_view title);
  // Opens a section (an open one stays where it is) and sets its "-" header.
  void reveal_details(const tk::Widget& body);
  // Whether the section's body is shown (managed by the packer).
  bool disclosure_open(const tk::Widget& body) const;
  const tk::Widget& disclosure_button(const tk::Widget& body) const;

  // The body of every registered section, keyed by its page title, ": " and its title
  // ("Updates: App updates"), in the order they were made.
  Registry<tk::Widget> sections;

 private:
  struct Section {
    tk::Widget header;
    std::string title;
  };
  void toggle(const std::string& body_path);

  tk::Interp& tk_;
  std::unordered_map<std::string, Section> headers_;
};

}  // namespace varn::ui
