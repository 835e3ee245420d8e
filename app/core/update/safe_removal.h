#pragma once

#include <QString>

namespace plivan {

// Deletes `path` and, when it is a folder, everything in it, without ever following a symbolic
// link: a link (the path itself included) is removed as a link and its target is left alone.
// Folders are opened relative to their parent's open handle, so a folder swapped for a link while
// the removal runs is not followed either. True when nothing is left (a missing path included).
bool removeTreeWithoutFollowingLinks(const QString& path);

}  // namespace plivan
