#include "ui/window/disclosures.h"

#include <string>

namespace varn::ui {

namespace {

using tk::List;
using tk::Widget;

constexpr const char* kClosedSign = "+  ";
constexpr const char* kOpenSign = "-  ";

}  // namespace

Widget Disclosures::add(Page page, const Widget& parent, std::string_view title) {
  const Widget body = disclosure(parent, title);
  sections.add(std::string(page_title(page)) + ": " + std::string(title), body);
  return body;
}

Widget Disclosures::disclosure(const Widget& parent, std::string_view title) {
  const Widget wrapper = parent.child("ttk::frame");
  tk_.call({"pack", wrapper, "-fill", "x", "-pady", 8});
  const Widget body = wrapper.child("ttk::frame", {{"-padding", List{0, 10}}});
  const std::string body_path = body.path();
  const Widget header = wrapper.child(
      "ttk::button", {{"-text", kClosedSign + std::string(title)},
                      {"-style", "Quiet.TButton"},
                      {"-command", tk::Command([this, body_path] { toggle(body_path); })}});
  tk_.call({"pack", header, "-anchor", "w"});
  headers_.insert_or_assign(body_path, Section{header, std::string(title)});
  return body;
}

bool Disclosures::disclosure_open(const Widget& body) const {
  return !tk_.call({"winfo", "manager", body}).text().empty();
}

const Widget& Disclosures::disclosure_button(const Widget& body) const {
  return headers_.at(body.path()).header;
}

void Disclosures::toggle(const std::string& body_path) {
  const Section& section = headers_.at(body_path);
  const Widget body(tk_, body_path);
  const bool opened = disclosure_open(body);
  if (opened) {
    tk_.call({"pack", "forget", body});
  } else {
    tk_.call({"pack", body, "-fill", "x"});
  }
  section.header.configure({{"-text", (opened ? kClosedSign : kOpenSign) + section.title}});
}

void Disclosures::reveal_details(const Widget& body) {
  const Section& section = headers_.at(body.path());
  if (!disclosure_open(body)) tk_.call({"pack", body, "-fill", "x"});
  section.header.configure({{"-text", kOpenSign + section.title}});
}

}  // namespace varn::ui
