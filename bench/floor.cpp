// The floor: what indexing a tree cannot do without, and nothing else. Lists every folder
// (each opened relative to its parent), looks up every wanted entry (.txt, .htm, .html,
// .mht in any letter case) and opens, reads the head of and closes every .txt, on THREADS
// threads; prints the number of wanted entries. Writes no page: the time is the system's.
//
//   bench-floor [--threads N] TREE
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A folder to list: its parent's descriptor (held until all its subfolders are open) and
// its name there.
struct Folder {
  int parent;
  std::string name;
};

class Floor {
 public:
  explicit Floor(unsigned threads) : threads_(threads) {}

  std::size_t Run(const char* root) {
    queue_.push_back({AT_FDCWD, root});
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threads_; ++i) threads.emplace_back([this] { Work(); });
    for (std::thread& thread : threads) thread.join();
    return wanted_.load();
  }

 private:
  void Work() {
    std::vector<char> buffer(32 * 1024);
    char head[16 * 1024];
    for (;;) {
      Folder folder;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty() || busy_ == 0; });
        if (queue_.empty()) return;
        folder = std::move(queue_.back());
        queue_.pop_back();
        ++busy_;
      }
      const int fd =
          ::openat(folder.parent, folder.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      Release(folder.parent);
      std::vector<Folder> children;
      std::size_t wanted = 0;
      if (fd >= 0) {
        for (long count; (count = ::getdents64(fd, buffer.data(), buffer.size())) > 0;) {
          for (long offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (entry->d_type == DT_DIR) {
              children.push_back({fd, name});
              continue;
            }
            const char* dot = std::strrchr(name, '.');
            if (dot == nullptr) continue;
            const bool txt = ::strcasecmp(dot, ".txt") == 0;
            if (!txt && ::strcasecmp(dot, ".htm") != 0 && ::strcasecmp(dot, ".html") != 0 &&
                ::strcasecmp(dot, ".mht") != 0) {
              continue;
            }
            ++wanted;
            struct stat info;
            if (::fstatat(fd, name, &info, 0) != 0 || !txt || !S_ISREG(info.st_mode)) continue;
            const int file = ::openat(fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (file < 0) continue;
            if (::read(file, head, sizeof head) < 0) std::perror(name);
            ::close(file);
          }
        }
      }
      wanted_ += wanted;
      {
        const std::lock_guard lock(mutex_);
        --busy_;
        if (fd >= 0 && !children.empty()) {
          uses_[fd] = children.size();
          for (Folder& child : children) queue_.push_back(std::move(child));
        } else if (fd >= 0) {
          ::close(fd);
        }
      }
      ready_.notify_all();
    }
  }

  // One child fewer waits for `fd`; the last closes it.
  void Release(int fd) {
    if (fd == AT_FDCWD) return;
    const std::lock_guard lock(mutex_);
    if (--uses_[fd] == 0) ::close(fd);
  }

  const unsigned threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Folder> queue_;
  std::vector<std::size_t> uses_ = std::vector<std::size_t>(1 << 20);  // by descriptor
  unsigned busy_ = 0;
  std::atomic<std::size_t> wanted_{0};
};

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 8;
  int arg = 1;
  if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
    threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
    arg = 3;
  }
  if (arg + 1 != argc) {
    std::fprintf(stderr, "usage: bench-floor [--threads N] TREE\n");
    return 2;
  }
  std::printf("%zu\n", Floor(threads).Run(argv[arg]));
  return 0;
}
