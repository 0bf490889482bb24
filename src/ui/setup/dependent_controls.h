// The inputs that run options switch on and off: the fixed speed by the speed-variation switch,
// the time limit by keep trying, the store name by automatic naming, the speed range by speed
// variation and the break entries by the break switches. The refresh only sets Tk states; it
// never touches a text, a variable's value or a stored setting.
//
//   OptionSwitches switches{vary, until_success, auto_name, breaks, slow};
//   refresh_setup_summary(inputs, switches);   // after each watched write, before each indicator
//                                              // refresh
//
// State "normal" exactly when:
//   fixed rate         vary off          time limit     keep trying off
//   store name         auto naming on    rate_min/max/interval   vary on
//   slow_rate          breaks and slow on                every other pacing entry   breaks on
#pragma once

#include <string>
#include <vector>

#include "ui/ports/controls.h"
#include "ui/ports/variables.h"

namespace varn::ui {

// The three inputs named outside the pacing mapping.
enum class DependentInput {
  kFixedRate,  // `fixed_rate_input`, the "Attempts / second" spinbox
  kTimeLimit,  // `time_limit_input`, the "Stop after (seconds)" spinbox
  kStoreName,  // `store_name_input`, the "Store name" entry
};

// The dependent inputs as the window holds them. Every call may throw TkError.
class DependentInputs {
 public:
  virtual ~DependentInputs() = default;
  // False while the window is still being built and not every input exists yet.
  virtual bool built() const = 0;
  virtual void set_state(DependentInput input, WidgetState state) = 0;
  // The names of `pacing_inputs`, in the mapping's order ("rate_min", ..., "slow_rate").
  virtual std::vector<std::string> pacing_names() const = 0;
  virtual void set_pacing_state(const std::string& name, WidgetState state) = 0;
};

// The check buttons' variables that govern the inputs.
struct OptionSwitches {
  const BoolVariable& vary_enabled;   // "Vary normal speed within a range"
  const BoolVariable& until_success;  // "Keep trying until store setup opens"
  const BoolVariable& auto_enabled;   // "Type my store name and confirm"
  const BoolVariable& break_enabled;  // "Enable scheduled breaks"
  const BoolVariable& slow_enabled;   // "Keep trying slowly during breaks"
};

// Sets every dependent input's state from the switches, in the order fixed rate, time limit, store
// name, then the pacing entries in their mapping's order; each step reads its switches afresh.
// Errors pass on; the steps already done keep their effect.
void refresh_dependent_controls(DependentInputs& inputs, const OptionSwitches& switches);

// Nothing while the window is still being built; otherwise refresh_dependent_controls with its
// TkError swallowed (the rest of the steps then wait for the next refresh). Other errors pass on.
void refresh_setup_summary(DependentInputs& inputs, const OptionSwitches& switches);

}  // namespace varn::ui
