// Every input the fuzzers (fuzz/, scripts/fuzz) ever stopped on, kept in
// tests/data/fuzz-regressions/ and decoded again through the content
// sniffing: the outcome must be defined, as for any file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/images/decoders.h"
#include "test_support.h"

namespace plimko {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> regression_files() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(testing::data_path("fuzz-regressions")))
    if (entry.is_regular_file() && entry.path().extension() != ".md")
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, DecodesToADefinedOutcome) {
  testing::fresh_core();
  const std::vector<uint8_t> bytes =
      testing::read_file(testing::data_path("fuzz-regressions/" + GetParam()));
  Surface image;
  if (!core::decode_image(bytes.data(), bytes.size(), &image)) {
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());
    return;
  }
  ASSERT_GE(image.width, 1);
  ASSERT_LE(image.width, kMaxImageSide);
  ASSERT_GE(image.height, 1);
  ASSERT_LE(image.height, kMaxImageSide);
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
  EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) {
    return (p >> 24) == 0;
  })) << "a pixel with its unused top byte set";
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(regression_files()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(FuzzRegressions, AreThere) {
  // An empty or missing directory would make the cases above vanish quietly.
  EXPECT_FALSE(regression_files().empty());
}

}  // namespace
}  // namespace plimko
