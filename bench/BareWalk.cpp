/*
 * Walks a directory tree from a queue of paths, counting the files it can open and adding up their
 * bytes, either as read or as fstat gives them.
 */
#include "BareWalk.h"

#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::bench {

BareResult bareWalk(const std::string& root, bool readAll, bool dropCache)
{
    BareResult result;
    std::deque<std::string> queue { root };
    char block[2048];
    while (!queue.empty()) {
        const std::string dir = std::move(queue.front());
        queue.pop_front();
        DIR* d = ::opendir(dir.c_str());
        // A directory that cannot be opened is skipped and adds nothing to the totals.
        if (!d)
            continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = dir + "/" + name;
            if (e->d_type == DT_DIR) {
                // Queued rather than entered now, so only one directory stream is open at a time.
                queue.push_back(path);
                continue;
            }
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ++result.files;
            if (readAll) {
                if (dropCache)
                    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ssize_t n;
                // Ends at the end of the file or on a read error; bytes read before it stay
                // counted.
                while ((n = ::read(fd, block, sizeof block)) > 0)
                    result.bytes += n;
            } else {
                struct stat st;
                if (::fstat(fd, &st) == 0)
                    result.bytes += st.st_size;
            }
            ::close(fd);
        }
        ::closedir(d);
    }
    return result;
}

} // namespace orbitest::bench
