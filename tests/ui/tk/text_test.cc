// Text through the layer's boundary: every path a text can take into Tk and back gives the same
// UTF-8 bytes, and no text is ever parsed as Tcl.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui/tk/tk_test.h"
#include "ui/tk/clipboard.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"

namespace varn::tk {
namespace {

// Tcl's special characters one by one and together, a leading "-" (an option to Tk), the
// program's own punctuation and a character above U+FFFF (a surrogate pair inside Tcl).
const std::vector<std::string> kTrickyTexts = {
    "{",
    "}",
    "[probe]",
    "$probe",
    "\\",
    "\"",
    "%W",
    ";",
    "{ } [ ] $ \\ \" % ; [probe] $::probe {unbalanced",
    "-text",
    "-",
    "Start (5s) – Ctrl+Alt+S → relist · player’s store",
    "\xF0\x9F\x98\x80",  // U+1F600
    "A\xF0\x9F\x98\x80 and \xF0\x9F\x98\x80 \xE2\x80\x93 -x {\xF0\x9F\x98\x80}",
    "line one\nline two\ttab",
    "",
};

class TextTest : public test::TkTest {
 protected:
  void SetUp() override {
    // Would run if any text were evaluated as Tcl: "[probe]" calls it, "$probe" reads it.
    tk.call({"proc", "probe", "", List{"set", "::ran", "1"}});
    tk.call({"set", "probe", "substituted"});
  }
  void TearDown() override {
    EXPECT_FALSE(tk.call({"info", "exists", "::ran"}).to_bool()) << "a text ran as Tcl";
  }
};

TEST_F(TextTest, WidgetTextComesBackUnchanged) {
  const Widget label = tk.root().child("ttk::label");
  for (const std::string& text : kTrickyTexts) {
    label.configure({{"-text", text}});
    EXPECT_EQ(label.cget("-text").text(), text);
    const Widget made = tk.root().child("ttk::button", {{"-text", text}});
    EXPECT_EQ(made.cget("-text").text(), text);
  }
}

TEST_F(TextTest, VariableAndEntryAgreeOnEveryText) {
  StringVar var(tk);
  const Widget entry = tk.root().child("ttk::entry", {{"-textvariable", var}});
  for (const std::string& text : kTrickyTexts) {
    var.set(text);
    EXPECT_EQ(var.get(), text);
    EXPECT_EQ(entry.call({"get"}).text(), text) << "variable to entry";

    entry.call({"delete", 0, "end"});
    entry.call({"insert", "end", text});
    EXPECT_EQ(entry.call({"get"}).text(), text);
    EXPECT_EQ(var.get(), text) << "entry to variable";
  }
}

TEST_F(TextTest, ClipboardKeepsEveryText) {
  for (const std::string& text : kTrickyTexts) {
    set_clipboard(tk, text);
    EXPECT_EQ(clipboard_text(tk), text);
  }
}

TEST_F(TextTest, TclStringOperationsKeepCharactersAboveTheBasicPlane) {
  // Handed to Tcl raw, four-byte UTF-8 is corrupted at the first string operation.
  const std::string text = "\xC3\xA9\xF0\x9F\x98\x80x";
  EXPECT_EQ(tk.call({"string", "toupper", text}).text(), "\xC3\x89\xF0\x9F\x98\x80X");
  EXPECT_EQ(tk.call({"string", "range", text, 0, "end"}).text(), text);
  EXPECT_EQ(tk.call({"append", "joined", text, text}).text(), text + text);
}

TEST_F(TextTest, ListsQuoteTheirWordsAndSplitBack) {
  const Obj list = tk.call({"list", "{", "a b", "$x", "\xF0\x9F\x98\x80"});
  EXPECT_EQ(list.texts(), (std::vector<std::string>{"{", "a b", "$x", "\xF0\x9F\x98\x80"}));
}

}  // namespace
}  // namespace varn::tk
