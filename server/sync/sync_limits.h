#pragma once

#include <cstddef>
#include <cstdint>

namespace plivan::server {

// The sync service's caps, chosen from what the program sends and reads.
struct SyncLimits {
  // The program pushes every row changed since its last run in ONE request (a freshly connected
  // device pushes its whole database), so a push must hold a large workshop's history. A busy
  // workshop keeps tens of thousands of rows; rows are a few hundred bytes to a few KB encrypted.
  std::size_t maxRecordsPerPush = 100'000;
  std::size_t maxPushBytes = std::size_t{64} << 20;
  // One row's encrypted text. The largest rows (print jobs with their frozen input and result)
  // are a few KB; 256 KB leaves ample room and keeps a page read from the store small.
  std::size_t maxCiphertextBytes = std::size_t{256} << 10;
  // Row ids, type names and device ids are short texts on the program's side.
  std::size_t maxIdBytes = 256;
  std::size_t maxTypeBytes = 64;
  std::size_t maxDeviceIdBytes = 256;
  // The program asks for pages of 100 and refuses a page over 16 MB: pages hold at most 100
  // records and stop growing past 8 MB (a page always holds at least one record).
  std::int64_t maxPageRecords = 100;
  std::size_t maxPageBytes = std::size_t{8} << 20;
  // Every other request of the service is a small JSON object or has no body.
  std::size_t maxSmallBodyBytes = std::size_t{16} << 10;
};

}  // namespace plivan::server
