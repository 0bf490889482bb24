// The actions the window arms with a countdown: the permit capture, the dialog detection, the
// store-name and failure-popup captures, the relisting captures, and the runs (test, start,
// relisting loop, close & reopen). Inside the program an action is a SetupAction; its text is what
// comes in from outside (the flows' arm entry) and what goes out in diagnostics.
//
//   setup_action_text(SetupAction::kLoopConfirmOk);     // "loop_confirm_ok"
//   setup_action_named("retry_header");                 // SetupAction::kRetryHeader
//   setup_action_named("reload");                       // nullopt
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace varn::ui {

enum class SetupAction {
  kCapture,
  kDetect,
  kTest,
  kHeader,
  kField,
  kOk,
  kRetryHeader,
  kRetryOk,
  kLoopEtc,
  kLoopItem,
  kLoopCash,
  kLoopOpen,
  kLoopConfirmHeader,
  kLoopConfirmOk,
  kLoopSale,
  kLoopStart,
  kStart,
  kReopen,
};

// Every action with its text, in the order above.
inline constexpr std::array<std::pair<SetupAction, std::string_view>, 18> kSetupActionTexts{{
    {SetupAction::kCapture, "capture"},
    {SetupAction::kDetect, "detect"},
    {SetupAction::kTest, "test"},
    {SetupAction::kHeader, "header"},
    {SetupAction::kField, "field"},
    {SetupAction::kOk, "ok"},
    {SetupAction::kRetryHeader, "retry_header"},
    {SetupAction::kRetryOk, "retry_ok"},
    {SetupAction::kLoopEtc, "loop_etc"},
    {SetupAction::kLoopItem, "loop_item"},
    {SetupAction::kLoopCash, "loop_cash"},
    {SetupAction::kLoopOpen, "loop_open"},
    {SetupAction::kLoopConfirmHeader, "loop_confirm_header"},
    {SetupAction::kLoopConfirmOk, "loop_confirm_ok"},
    {SetupAction::kLoopSale, "loop_sale"},
    {SetupAction::kLoopStart, "loop_start"},
    {SetupAction::kStart, "start"},
    {SetupAction::kReopen, "reopen"},
}};

constexpr std::string_view setup_action_text(SetupAction action) {
  for (const auto& [known, text] : kSetupActionTexts) {
    if (known == action) return text;
  }
  return {};
}

// The action whose text is `text`; nullopt for any other text.
constexpr std::optional<SetupAction> setup_action_named(std::string_view text) {
  for (const auto& [action, known] : kSetupActionTexts) {
    if (known == text) return action;
  }
  return std::nullopt;
}

}  // namespace varn::ui
