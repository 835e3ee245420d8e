#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plivan::server {

// The published update files (surum.json, its signature, the packages) in one folder, served as
// GET /indir/<name>. Only plain file names are served: letters, digits, '.', '_', '-' and '+',
// starting with a letter or digit, so no name can step out of the folder or reach a hidden file.
class DownloadFolder {
 public:
  static constexpr const char* kPathPrefix = "/indir/";

  explicit DownloadFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  static bool isSafeName(const std::string& name);
  static std::string contentType(const std::string& name);
  // The file a request path names, when the name is safe and a regular file of that name exists.
  std::optional<std::filesystem::path> fileFor(const std::string& requestPath) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace plivan::server
