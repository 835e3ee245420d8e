/*
 * Checks which request paths DownloadFolder maps to a file. Only an existing plain name directly
 * inside the folder is served; hidden names, double dots, encoded or doubled separators,
 * subfolders, trailing separators and paths without the folder prefix are refused.
 */
#include "server/http/download_folder.h"

#include "server_test_support.h"

#include <gtest/gtest.h>

namespace plivan::server {
namespace {

TEST(DownloadFolderTest, ServesOnlyPlainNamesOfFilesInsideTheFolder) {
  test::ScratchFolder scratch;
  const auto folder = scratch.path() / "indir";
  std::filesystem::create_directories(folder / "alt");
  test::writeFile(folder / "surum.json", "{}");
  test::writeFile(folder / "Plivan-1.2.0+3_setup.exe", "MZ");
  test::writeFile(folder / ".gizli", "x");
  test::writeFile(folder / "alt" / "ic.txt", "x");
  test::writeFile(scratch.path() / "disarida.txt", "x");
  const DownloadFolder downloads(folder);

  struct Case {
    const char* path;
    bool served;
  };
  const Case cases[] = {
      {"/indir/surum.json", true},
      {"/indir/Plivan-1.2.0+3_setup.exe", true},
      {"/indir/yok.json", false},
      {"/indir/", false},
      {"/indir/.gizli", false},
      {"/indir/..", false},
      {"/indir/../disarida.txt", false},
      {"/indir/..%2Fdisarida.txt", false},
      {"/indir/surum..json", false},
      {"/indir/alt/ic.txt", false},
      {"/indir/alt", false},  // a folder
      {"/indir/surum.json/", false},
      {"/indir/surum.json\\", false},
      {"/indir//etc/passwd", false},
      {"/indir/%00", false},
      {"/surum.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto file = downloads.fileFor(c.path);
    EXPECT_EQ(file.has_value(), c.served);
    if (file) {
      // Every served path must sit directly in the folder, so a match can never point elsewhere.
      EXPECT_EQ(file->parent_path(), folder);
    }
  }
  // 200 characters is the longest name isSafeName accepts; 201 is refused.
  EXPECT_TRUE(DownloadFolder::isSafeName(std::string(200, 'a')));
  EXPECT_FALSE(DownloadFolder::isSafeName(std::string(201, 'a')));
  // Only a name ending in .json gets the JSON type; a .json followed by a further extension falls
  // back to octet-stream.
  EXPECT_EQ(DownloadFolder::contentType("surum.json"), "application/json; charset=utf-8");
  EXPECT_EQ(DownloadFolder::contentType("surum.json.sig"), "application/octet-stream");
}

}  // namespace
}  // namespace plivan::server
