#pragma once

namespace plivan {

enum class SlicerWatcherStatus { idle, watching, directoryNotFound, error };

}  // namespace plivan
