// Whether a folder can hold the game's files.
#pragma once

#include <string>

namespace plat {

// True when `dir` is an existing folder in which a file can be created (a
// file is made and removed again to find out: permissions alone do not say
// so for every file system or user). Otherwise false, with the reason in
// `why` ("no such folder", "not a folder", "cannot be written: ...").
bool FolderWritable(const std::string& dir, std::string& why);

}  // namespace plat
