// The arithmetic of page scrolling and of the sidebar's width, apart from Tk. Scrolling is in
// canvas units (a tenth of the canvas's visible height, Tk's default increment).
//
//   std::optional<int> units = wheel_units(delta);   // none: the wheel event passes on
//   int reveal = reveal_units(focus_top - canvas_top, focus_height, canvas_height);  // 0: in view
//   int shell = sidebar_shell_width(needs);          // needs[i] = nav_button_need(req, text)
#pragma once

#include <optional>
#include <span>

namespace varn::ui {

// The wheel delta of one notch.
inline constexpr int kWheelNotch = 120;

// Units to scroll for a wheel event of `delta`: negative (towards the top) for a positive delta,
// at least one unit per event, one more per full notch. nullopt for a delta of 0: the event is not
// the page's and goes on.
std::optional<int> wheel_units(int delta);

// The wheel delta of an X11 wheel button press: Tk 8.6 on X11 reports the wheel as buttons 4 (up)
// and 5 (down), not as <MouseWheel>. nullopt for any other button.
std::optional<int> wheel_button_delta(int button);

// Units that bring a widget into view after the focus moved to it: `top` is the widget's top edge
// less the canvas's top edge (screen pixels), `height` the widget's height. A widget above the
// visible part scrolls up (negative), one below it down, each by its distance in 16-pixel steps
// rounded up (at least one); a widget fully in view gives 0. A widget taller than the view that
// starts in it gives a downward step, as its bottom lies below.
int reveal_units(int top, int height, int canvas_height);

// What one navigation button needs: the larger of its requested width and the width of its text
// in its font plus 24 pixels.
int nav_button_need(int requested_width, int text_width);

// The sidebar shell's width for the buttons' needs: the largest need, at least 76, plus 22 pixels
// (the scrollbar and margins). No buttons gives 98.
int sidebar_shell_width(std::span<const int> needs);

}  // namespace varn::ui
