// Where an installed tavolin8 finds its own files: beside its program, in the layout the install
// rules give them (games/tavolin8, share/tavolin8/assets, share/tavolin8/docs), so that a package
// unpacked under any root finds its own assets and pages rather than those of a build folder.
// Nothing here for a program that does not lie in such a tree (the one in the build folder).
#pragma once

#include <string>

namespace desktop {

// "<prefix>/share/tavolin8" next to the running program's "<prefix>/games", or empty when there is no
// such folder.
std::string installedDataDir();
// Its "assets" and "docs" folders, or empty when missing.
std::string installedAssetsDir();
std::string installedDocsDir();

}  // namespace desktop
