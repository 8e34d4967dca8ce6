/*
 * Tests the folder in three steps, stat, file type and a trial file, and puts the first failure
 * into words.
 */
#include "platform/folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

bool FolderWritable(const std::string& dir, std::string& why) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) {
    why = errno == ENOENT ? "no such folder" : std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return false;
  }
  std::string probe = dir + "/.velkris-probe-XXXXXX";
  // mkstemp fills in the X's in place, so unlink below removes the name really made.
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    why = std::string("cannot be written: ") + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace plat
