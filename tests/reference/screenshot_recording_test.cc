// Recording the feature tables from screenshots of the game: a reference rendering saved as a PNG
// (written here with libpng's own writer) reads back pixel for pixel, records the same documents
// as the same picture handed over in memory, and gives records that are taken from the picture
// and find the drawing in it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recognition/owner_store.h"
#include "recognition/pixel_classes.h"
#include "recognition/shop_dialog.h"
#include "recognition/table_text.h"
#include "reference/feature_recorder.h"
#include "reference/frame_paint.h"
#include "reference/png_screenshot.h"
#include "reference/reference_renderer.h"
#include "support/temp_dir.h"

namespace varn::reference {
namespace {

constexpr Rgb kGameScene{24, 28, 36};

// Writes `frame` as an 8-bit RGB PNG with libpng's sequential writer.
void write_png(const std::filesystem::path& path, const ScreenFrame& frame) {
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng cannot write " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Rgb c = frame.pixel(x, y);
      row[3 * x] = static_cast<png_byte>(c.r);
      row[3 * x + 1] = static_cast<png_byte>(c.g);
      row[3 * x + 2] = static_cast<png_byte>(c.b);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The picture saved and read back.
ScreenFrame through_png(const ScreenFrame& frame, const testing::TempDir& dir) {
  const std::filesystem::path file = dir.path() / "screenshot.png";
  write_png(file, frame);
  return read_png_screenshot(file);
}

TEST(ScreenshotRecording, DialogRecordsComeFromTheScreenshot) {
  // The name dialog in a game-sized picture, with a stretch of its header painted over: text the
  // reference rendering has and this "game" does not.
  ScreenFrame shot = blank_frame(1366, 768, kGameScene);
  const ShopDialogLayout l = render_shop_dialog(ShopDialog::kName, 1.0, {300, 200}, shot);
  const PanelBox erased{l.header.left + 180, l.header.top, 80, l.header.height};
  fill(shot, erased, kPanelBlue);
  testing::TempDir dir;
  const ScreenFrame read = through_png(shot, dir);
  ASSERT_EQ(read, shot);

  Screenshots from_file;
  from_file.dialogs.emplace(ShopDialog::kName, read);
  Screenshots in_memory;
  in_memory.dialogs.emplace(ShopDialog::kName, shot);
  const RecordedTables recorded = record_feature_tables(from_file);
  const RecordedTables expected = record_feature_tables(in_memory);
  EXPECT_EQ(recorded.dialog_features, expected.dialog_features);
  EXPECT_EQ(recorded.reopen_features, expected.reopen_features);

  // Every on point is text in the screenshot, none in the painted-over stretch.
  const FeatureTables tables = typed_tables(recorded);
  const TextFeature& name = tables.dialog_features.at("name");
  for (const Point& p : name.on) {
    const Point at{l.panel.left + name.offset.x + p.x, l.panel.top + name.offset.y + p.y};
    EXPECT_TRUE(white_pixel(shot.pixel(at.x, at.y))) << at.x << "," << at.y;
    EXPECT_FALSE(at.x >= erased.left && at.x < erased.left + erased.width) << at.x;
  }
  const ShopDialogMatch match = detect_shop_dialog(shot, {"name"}, tables);
  EXPECT_EQ(match.ok, l.ok);
  EXPECT_EQ(match.field, l.field);
  // The other records still come from the renderings: the shipped ones.
  EXPECT_EQ(recorded.dialog_features.at("retry"),
            decode_table_text("DIALOG_FEATURES", shipped_feature_table_texts().dialog_features)
                .at("retry"));
}

TEST(ScreenshotRecording, StoreWindowRecordsFindTheStoreInTheScreenshot) {
  ScreenFrame shot = blank_frame(1024, 768, kGameScene);
  const OwnerStoreLayout l = render_owner_store(OwnerStore::kFirst, 1.0, {420, 260}, shot);
  testing::TempDir dir;
  Screenshots shots;
  shots.stores.emplace(OwnerStore::kFirst, through_png(shot, dir));
  const RecordedTables recorded = record_feature_tables(shots);
  const OwnerStoreMatch match = detect_owner_store(shot, typed_tables(recorded));
  EXPECT_EQ(match.button,
            (Point{l.button.left + l.button.width / 2, l.button.top + l.button.height / 2}));
}

TEST(ScreenshotRecording, RefusesWhatItCannotRecordFrom) {
  Screenshots empty;
  empty.dialogs.emplace(ShopDialog::kRetry, blank_frame(800, 600, kGameScene));
  try {
    record_feature_tables(empty);
    ADD_FAILURE() << "recorded from a screenshot without the dialog";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "Recording DIALOG_FEATURES retry: the screenshot shows no single dialog panel 518 "
                 "pixels wide");
  }

  testing::TempDir dir;
  const std::filesystem::path not_png = dir.path() / "notes.png";
  std::ofstream(not_png) << "not an image";
  EXPECT_THROW(read_png_screenshot(not_png), std::runtime_error);
  EXPECT_THROW(read_png_screenshot(dir.path() / "missing.png"), std::runtime_error);
}

}  // namespace
}  // namespace varn::reference
