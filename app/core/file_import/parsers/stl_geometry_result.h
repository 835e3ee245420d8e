#pragma once

namespace plivan {

// Volume and bounding box of an STL mesh; coordinates are taken to be millimetres.
struct StlGeometryResult {
  double volumeMm3 = 0;
  double volumeCm3 = 0;
  long long triangleCount = 0;
  double widthMm = 0;
  double depthMm = 0;
  double heightMm = 0;
  bool isOversized = false;
};

}  // namespace plivan
