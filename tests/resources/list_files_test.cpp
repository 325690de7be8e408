/*
 * Checks wildcard matching of file names and the two directory listings built on it. ListFiles
 * returns only regular files, including symlinks to files, that match the pattern's last
 * component, sorted by name. ListEntries also returns directories and symlinks to directories, but
 * never "." or "..".
 */
#include "resources/list_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

TEST(WildcardMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "logo.png", true},
      {"*.*", "README", true},  // "*.*" lists every file, with or without a dot
      {"*.*", "archive.tar.gz", true},
      {"*.vsh", "blur_x.vsh", true},
      {"*.vsh", "blur_x.fsh", false},
      {"*.vsh", "blur_x.vsh.bak", false},
      {"*.vsh", "blur_x.vshx", false},
      {"*.vsh", ".vsh", true},
      {"*.vsh", "tv.VSH", false},  // the file system is case-sensitive, so is the match
      {"?.png", "a.png", true},
      {"?.png", "ab.png", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"name.*", "name", true},
      {"name.*", "name.txt", true},
      {"name.*", "names", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(ListFiles, PlainFilesSortedByName) {
  testutil::ScratchDir scratch;
  std::filesystem::create_directories("data/images/sub.png");
  std::filesystem::create_directories("data/images/nested");
  for (const char* name : {"zeta.png", "Alpha.png", "beta.jpg", "README", "nested/inner.png"}) {
    testutil::WriteText(std::string("data/images/") + name, "x");
  }
  std::filesystem::create_symlink("zeta.png", "data/images/link.png");    // to a file: listed
  std::filesystem::create_directory_symlink("nested", "data/images/dir.png");  // to a folder: not

  // The order is byte-wise, so capitals sort before lower case: Alpha.png and README come before
  // beta.jpg. sub.png (a directory) and dir.png (a symlink to one) are left out, and
  // nested/inner.png is not descended into.
  EXPECT_EQ(ListFiles("data/images/*.*"),
            (std::vector<std::string>{"Alpha.png", "README", "beta.jpg", "link.png", "zeta.png"}));
  EXPECT_EQ(ListFiles("data/images/*.png"),
            (std::vector<std::string>{"Alpha.png", "link.png", "zeta.png"}));
  EXPECT_TRUE(ListFiles("data/images/*.vsh").empty());
  // A missing directory gives an empty list, not an error.
  EXPECT_TRUE(ListFiles("data/nowhere/*.*").empty());
  EXPECT_EQ(ListFiles("data/images/nested/*.*"), (std::vector<std::string>{"inner.png"}));
  // every entry, for the readers that name what they cannot read; never "." and ".."
  EXPECT_EQ(ListEntries("data/images/*.png"),
            (std::vector<std::string>{"Alpha.png", "dir.png", "link.png", "sub.png", "zeta.png"}));
  // A pattern without a dot still matches a directory's name exactly, since the asterisk may stand
  // for nothing.
  EXPECT_EQ(ListEntries("data/images/nested*"), (std::vector<std::string>{"nested"}));
  EXPECT_EQ(ListEntries("data/images/nested/*.*"), (std::vector<std::string>{"inner.png"}));
}

}  // namespace
