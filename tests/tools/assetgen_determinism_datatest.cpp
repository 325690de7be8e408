// Two runs of the asset generator write the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Maps each regular file's path, relative to root, to its whole contents; directories add no
// entry, and the ordered map makes the comparison independent of directory iteration order.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = testutil::ReadText(entry.path());
  }
  return files;
}

TEST(AssetGenerator, TwoRunsWriteIdenticalFiles) {
  const std::string tool = std::string(DEMO_BINARY_DIR) + "/tools/assetgen/assetgen";
  ASSERT_TRUE(fs::exists(tool));
  char pattern[] = "/tmp/assetgen-twice-XXXXXX";
  const fs::path scratch = mkdtemp(pattern);
  // Each run writes into its own subtree, a/ or b/; its log goes beside that subtree, so logs are
  // not part of the compared trees.
  for (const char* run : {"a", "b"}) {
    const fs::path out = scratch / run;
    const std::string command = tool + " --data " + (out / "data").string() + " --dialog " + (out / "dialog").string() +
                                " --sheet " + (out / "sheet.png").string() + " > " + (out.string() + ".log");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const auto a = ReadTree(scratch / "a"), b = ReadTree(scratch / "b");
  // pictures, the maker's overlay font, mesh, dialog art (2 pictures + source), sheet
  EXPECT_EQ(a.size(), 23u + 1 + 1 + 3 + 1);
  EXPECT_EQ(a.count("data/maker/overlay_font.png"), 1u);
  // Checking equal sizes first means that finding every name of a in b also accounts for every
  // file of b.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    ASSERT_TRUE(other != b.end()) << name;
    EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
  }
  fs::remove_all(scratch);
}

}  // namespace
