#include "reference/reference_renderer.h"

#include <vector>

#include "core/rounding.h"
#include "reference/bitmap_font.h"
#include "reference/frame_paint.h"

namespace varn::reference {
namespace {

int scaled(int v, double scale) { return static_cast<int>(round_even(v * scale)); }

// A drawing at reference scale.
class Canvas {
 public:
  Canvas(int width, int height, Rgb background)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * height, background) {}

  void fill(const PanelBox& b, Rgb c) {
    for (int y = b.top; y < b.top + b.height; ++y) {
      for (int x = b.left; x < b.left + b.width; ++x) set(x, y, c);
    }
  }

  void text(const TextLine& line, int width, Point at, Rgb c) {
    const TextMask m = render_text(line, width);
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (m.at(x, y)) set(at.x + x, at.y + y, c);
      }
    }
  }

  // Reference pixel u covers frame pixels round(u * s) .. round((u + 1) * s) - 1 on each axis.
  void paint(double scale, Point top_left, ScreenFrame& frame) const {
    const std::vector<int> columns = source_map(width_, scale);
    const std::vector<int> rows = source_map(height_, scale);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
      for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        put(frame, top_left.x + x, top_left.y + y, pixels_[rows[y] * width_ + columns[x]]);
      }
    }
  }

 private:
  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = c;
  }

  static std::vector<int> source_map(int length, double scale) {
    std::vector<int> map;
    for (int u = 0; u < length; ++u) {
      for (int d = scaled(u, scale); d < scaled(u + 1, scale); ++d) map.push_back(u);
    }
    return map;
  }

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

PanelBox map_box(const PanelBox& b, double scale, Point at) {
  const int left = scaled(b.left, scale);
  const int top = scaled(b.top, scale);
  return {at.x + left, at.y + top, scaled(b.left + b.width, scale) - left,
          scaled(b.top + b.height, scale) - top};
}

Point map_point(Point p, double scale, Point at) {
  return {at.x + scaled(p.x, scale), at.y + scaled(p.y, scale)};
}

// --- The texts, with their layouts (the kerning keeps each text inside its box) ---------------

TextStyle header_style(double column_width, double text_height, int gap, int space) {
  return {Face::kHeader, column_width, text_height / 7, gap, space};
}

TextStyle caption_style(double column_width, double text_height, int gap, int space) {
  return {Face::kCaption, column_width, text_height / 7, gap, space};
}

struct PlacedText {
  TextLine line;
  int width;  // spread to this width
  Point at;   // reference position of the text's top-left
};

// --- Shop dialogs -----------------------------------------------------------------------------

struct DialogDrawing {
  Canvas canvas;
  PanelBox panel;
  PanelBox header;
  Point ok;
  std::optional<Point> field;
};

// The header sits on a darker title band, 2 pixels wider than its box on every side. The band
// keeps the panel scan from starting runs between the letters of a large bold header: each scan row
// through it leaves the blue before the text and meets it again only after the text.
void title(Canvas& c, const PanelBox& header, const TextLine& line, int width, Point at) {
  c.fill({header.left - 2, header.top - 2, header.width + 4, header.height + 4}, kTitleNavy);
  c.text(line, width, at, kTextWhite);
}

void button(Canvas& c, const PanelBox& b, Rgb colour, const char* label, Point label_at) {
  c.fill(b, colour);
  c.text({label, caption_style(1, 7, 1, 4), {}}, 0, label_at, kTextWhite);
}

DialogDrawing draw_dialog(ShopDialog kind) {
  switch (kind) {
    case ShopDialog::kName: {
      DialogDrawing d{Canvas(518, 204, kFooterGrey),
                      {0, 0, 518, 140},
                      {22, 31, 407, 23},
                      {368, 183},
                      Point{257, 91}};
      d.canvas.fill(d.panel, kPanelBlue);
      title(
          d.canvas, d.header,
          {"IT IS TIME TO NAME YOUR STORE",
           header_style(1.45, 19, 2, 10),
           {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, -1, -2}},
          402, {22, 31});
      d.canvas.fill({159, 79, 197, 24}, kFieldEdge);
      d.canvas.fill({160, 80, 195, 22}, kTextWhite);
      button(d.canvas, {340, 172, 57, 26}, kButtonOrange, "OK", {363, 176});
      button(d.canvas, {410, 172, 80, 26}, kCancelGrey, "CANCEL", {432, 176});
      return d;
    }
    case ShopDialog::kRetry: {
      DialogDrawing d{Canvas(518, 164, kFooterGrey),
                      {0, 0, 518, 80},
                      {116, 36, 282, 20},
                      {472, 136},
                      std::nullopt};
      d.canvas.fill(d.panel, kPanelBlue);
      title(d.canvas, d.header,
            {"YOU CAN'T OPEN HERE.",
             header_style(1.4, 17, 3, 9),
             {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, -1, -1, -1}},
            282, {116, 36});
      button(d.canvas, {444, 124, 57, 26}, kButtonOrange, "OK", {467, 128});
      return d;
    }
    case ShopDialog::kClose: {
      DialogDrawing d{Canvas(323, 150, kFooterGrey),
                      {0, 0, 323, 90},
                      {43, 27, 231, 28},
                      {229, 111},
                      std::nullopt};
      d.canvas.fill(d.panel, kPanelBlue);
      title(d.canvas, d.header, {"CLOSE STORE?", header_style(1.7, 28, 3, 13), {}}, 230, {43, 27});
      button(d.canvas, {201, 100, 57, 26}, kButtonOrange, "OK", {224, 104});
      button(d.canvas, {70, 100, 80, 26}, kCancelGrey, "CANCEL", {92, 104});
      return d;
    }
    case ShopDialog::kCloseVariant:
    default: {
      DialogDrawing d{Canvas(504, 210, kFooterGrey),
                      {0, 0, 504, 150},
                      {60, 42, 375, 45},
                      {360, 176},
                      std::nullopt};
      d.canvas.fill(d.panel, kPanelBlue);
      title(d.canvas, d.header, {"CLOSE STORE NOW?", header_style(2.2, 45, 3, 14), {}}, 372,
            {61, 42});
      button(d.canvas, {332, 164, 57, 26}, kButtonOrange, "OK", {355, 168});
      button(d.canvas, {200, 164, 80, 26}, kCancelGrey, "CANCEL", {222, 168});
      return d;
    }
  }
}

ShopDialogLayout layout_of(const DialogDrawing& d, const PanelBox& whole, double scale, Point at) {
  ShopDialogLayout l;
  l.dialog = map_box(whole, scale, at);
  l.panel = map_box(d.panel, scale, at);
  l.header = map_box(d.header, scale, at);
  l.ok = map_point(d.ok, scale, at);
  if (d.field) l.field = map_point(*d.field, scale, at);
  return l;
}

PanelBox dialog_size(ShopDialog kind) {
  switch (kind) {
    case ShopDialog::kName:
      return {0, 0, 518, 204};
    case ShopDialog::kRetry:
      return {0, 0, 518, 164};
    case ShopDialog::kClose:
      return {0, 0, 323, 150};
    case ShopDialog::kCloseVariant:
    default:
      return {0, 0, 504, 210};
  }
}

// --- The own store window ---------------------------------------------------------------------

struct StoreDrawing {
  Canvas canvas;
  PanelBox button;
  PanelBox caption;
  PanelBox sold;
};

StoreDrawing draw_store(OwnerStore style) {
  StoreDrawing d{Canvas(260, 200, kStoreBrown), {}, {}, {}};
  PlacedText caption, sold;
  PanelBox mark;
  switch (style) {
    case OwnerStore::kFirst:
      d.button = {140, 160, 98, 19};
      d.caption = {157, 164, 68, 9};
      d.sold = {155, 97, 69, 10};
      caption = {{"CLOSE STORE", caption_style(1, 9, 1, 10), {}}, 68, {157, 164}};
      sold = {{"SOLD ITEMS", caption_style(1.2, 10, 1, 4), {0, 1, -1, 0, 0, 1, 1, 1, 2}},
              68,
              {156, 97}};
      mark = {143, 96, 12, 12};
      d.canvas.fill({10, 12, 240, 72}, kStoreShade);
      break;
    case OwnerStore::kTextVariant:
      d.button = {140, 160, 99, 19};
      d.caption = {157, 165, 68, 9};
      d.sold = {155, 98, 69, 10};
      caption = {{"CLOSE STORE", caption_style(1, 9, 1, 6), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
                 68,
                 {157, 165}};
      sold = {
          {"SOLD ITEMS", caption_style(1.2, 10, 1, 6), {0, 0, 0, 0, 0, 1, 1, 1, 1}}, 69, {155, 98}};
      mark = {143, 96, 12, 12};
      d.canvas.fill({10, 12, 240, 72}, kStoreShade);
      break;
    case OwnerStore::kReopened:
    default:
      d.button = {80, 150, 157, 32};
      d.caption = {94, 159, 127, 14};
      d.sold = {104, 52, 111, 15};
      caption = {{"CLOSE STORE", caption_style(2, 14, 2, 11), {}}, 127, {94, 159}};
      sold = {{"SOLD ITEMS", caption_style(2, 15, 2, 11), {}}, 111, {104, 52}};
      mark = {82, 46, 18, 20};
      d.canvas.fill({10, 12, 240, 30}, kStoreShade);
      break;
  }
  d.canvas.fill(d.button, kButtonOrange);
  d.canvas.fill(mark, kCoinGreen);
  d.canvas.text(caption.line, caption.width, caption.at, kLabelCream);
  d.canvas.text(sold.line, sold.width, sold.at, kLabelCream);
  return d;
}

OwnerStoreLayout store_layout_of(const StoreDrawing& d, double scale, Point at) {
  OwnerStoreLayout l;
  l.window = map_box({0, 0, 260, 200}, scale, at);
  l.button = map_box(d.button, scale, at);
  l.caption = map_box(d.caption, scale, at);
  l.sold = map_box(d.sold, scale, at);
  const double s = l.button.width / 98.0;
  l.green = {l.button.left + scaled(6, s), l.button.top - scaled(58, s)};
  return l;
}

}  // namespace

ShopDialogLayout shop_dialog_layout(ShopDialog kind, double scale, Point top_left) {
  return layout_of(draw_dialog(kind), dialog_size(kind), scale, top_left);
}

ShopDialogLayout render_shop_dialog(ShopDialog kind, double scale, Point top_left,
                                    ScreenFrame& frame) {
  const DialogDrawing d = draw_dialog(kind);
  d.canvas.paint(scale, top_left, frame);
  return layout_of(d, dialog_size(kind), scale, top_left);
}

OwnerStoreLayout owner_store_layout(OwnerStore style, double scale, Point top_left) {
  return store_layout_of(draw_store(style), scale, top_left);
}

OwnerStoreLayout render_owner_store(OwnerStore style, double scale, Point top_left,
                                    ScreenFrame& frame) {
  const StoreDrawing d = draw_store(style);
  d.canvas.paint(scale, top_left, frame);
  return store_layout_of(d, scale, top_left);
}

}  // namespace varn::reference
