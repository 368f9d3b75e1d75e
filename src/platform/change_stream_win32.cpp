// Windows: ReadDirectoryChangesW on the tree's top folder and all below it, asked again as
// soon as each answer comes, into a buffer large enough for a burst; an answer with
// nothing in it means the system lost changes.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/change_stream.h"
#include "platform/clock_stream.h"
#include "platform/file_handle_win32.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

constexpr DWORD kWatched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_ATTRIBUTES;
// About 20,000 changes of names of 15 characters. A share on the network takes no more
// than 64 KiB.
constexpr DWORD kBurstBuffer = 1024 * 1024;
constexpr DWORD kNetworkBuffer = 64 * 1024;

// Keeps one overlapped request open at a time. Ask() starts it, Wait() collects its result and
// asks again before reading the answer, and pending_ tells whether the system may still be writing
// into buffer_ and overlapped_. Ask() must have succeeded once before Wait() is of use, and must
// not be called while a request is pending, since it resizes the buffer.
class DirectoryChangesStream final : public ChangeStream {
 public:
  DirectoryChangesStream(HANDLE folder, HANDLE event, NameEncoding names)
      : folder_(folder), event_(event), names_(names) {}

  ~DirectoryChangesStream() override {
    if (!pending_) return;
    ::CancelIoEx(folder_.get(), &overlapped_);
    // Cancelling only asks for an end. This waits until the request is really over, because the
    // system could otherwise write into members already freed.
    DWORD ignored = 0;
    ::GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
  }

  // Asks for the next changes; false where the system will not watch the folder.
  bool Ask(DWORD* code) {
    // Each call starts again with the large buffer. Only ERROR_INVALID_PARAMETER, which a network
    // share gives for a size above 64 KiB, leads to the second round; another error ends the loop.
    for (DWORD size : {kBurstBuffer, kNetworkBuffer}) {
      // DWORD-aligned, as the system writes it.
      buffer_.resize(size / sizeof(DWORD));
      overlapped_ = {};
      overlapped_.hEvent = event_.get();
      if (::ReadDirectoryChangesW(folder_.get(), buffer_.data(), size, TRUE, kWatched, nullptr,
                                  &overlapped_, nullptr)) {
        pending_ = true;
        return true;
      }
      *code = ::GetLastError();
      if (*code != ERROR_INVALID_PARAMETER) break;
    }
    pending_ = false;
    return false;
  }

  bool Wait(int timeout_ms, std::vector<TreeChange>* changes) override {
    // Once a new request has been refused, every later call ends here.
    if (!pending_) return false;
    const DWORD waited = ::WaitForSingleObject(
        event_.get(), timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    // The request stays open after a timeout, and the next call waits on the same one.
    if (waited == WAIT_TIMEOUT) return true;
    if (waited != WAIT_OBJECT_0) return false;
    DWORD size = 0;
    // The event has already fired, so there is no need to wait here. The error code is fetched at
    // once, before another system call can replace it.
    const bool done = ::GetOverlappedResult(folder_.get(), &overlapped_, &size, FALSE) != 0;
    const DWORD code = done ? ERROR_SUCCESS : ::GetLastError();
    pending_ = false;
    // What came is read from a copy while the next changes are asked for at once.
    answer_.assign(buffer_.begin(), buffer_.begin() + (size + sizeof(DWORD) - 1) / sizeof(DWORD));
    DWORD ask_code = 0;
    // On a refusal the answer just copied is not read; the rescan of the top, named by an empty
    // folder, stands in for it.
    if (!Ask(&ask_code)) {
      changes->push_back(
          {TreeChange::Kind::kRescan,
           {},
           {},
           "ReadDirectoryChangesW stopped watching the tree (" + SystemErrorText(ask_code) + ")"});
      return false;
    }
    // ERROR_NOTIFY_ENUM_DIR means only that changes were lost, which a rescan makes good. Another
    // failure ends the stream, and the destructor cancels the request just made.
    if (!done && code != ERROR_NOTIFY_ENUM_DIR) return false;
    if (size == 0 || code == ERROR_NOTIFY_ENUM_DIR) {
      changes->push_back({TreeChange::Kind::kRescan,
                          {},
                          {},
                          "ReadDirectoryChangesW lost changes (more came at once than its "
                          "buffer holds): the whole tree is looked at again"});
      return true;
    }
    Take(size, changes);
    return true;
  }

  bool Complete() const override { return true; }

  std::string Description() const override {
    return "ReadDirectoryChangesW, " + std::to_string(buffer_.size() * sizeof(DWORD) / 1024) +
           " KiB for changes";
  }

 private:
  // Walks the chain of records in answer_, each giving the distance in bytes to the next, with 0
  // in the last.
  void Take(DWORD size, std::vector<TreeChange>* changes) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer_.data());
    for (DWORD at = 0; at < size;) {
      FILE_NOTIFY_INFORMATION info;
      std::memcpy(&info, bytes + at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
      // FileNameLength counts bytes, not characters, and the name has no NUL at its end, so the
      // length alone bounds the copy.
      std::wstring path(info.FileNameLength / sizeof(wchar_t), L'\0');
      std::memcpy(path.data(), bytes + at + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                  info.FileNameLength);
      // "a\b\c.txt" becomes folder "a\b" and name "c.txt"; "c.txt" directly in the top gets an
      // empty folder.
      const std::size_t end = path.find_last_of(L'\\');
      const std::wstring folder = end == std::wstring::npos ? L"" : path.substr(0, end);
      const std::wstring name = end == std::wstring::npos ? path : path.substr(end + 1);
      changes->push_back({TreeChange::Kind::kEntry, Narrow(folder), Narrow(name), {}});
      if (info.NextEntryOffset == 0) break;
      at += info.NextEntryOffset;
    }
  }

  std::string Narrow(const std::wstring& wide) const {
    return names_ == NameEncoding::kCodePage ? WideToAnsi(wide) : WideToUtf8(wide);
  }

  Handle folder_;
  Handle event_;
  NameEncoding names_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  std::vector<DWORD> buffer_;
  // Whole DWORDs, rounded up: an answer of 30 bytes takes 8 of them.
  std::vector<DWORD> answer_;
};

}  // namespace

// "~mst" and six hexadecimal digits (replacement_file_win32.cpp), whatever the target.
std::optional<std::string> ReplacementTarget(std::string_view name) {
  // "~mst01af2b" passes; capital hexadecimal digits do not.
  if (name.size() != 10 || !name.starts_with("~mst")) return std::nullopt;
  for (const char c : name.substr(4)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  // The name holds nothing of its target, hence the empty string and not nullopt, which would say
  // that this is no replacement file.
  return std::string();
}

std::unique_ptr<ChangeStream> WatchTree(const WatchRequest& request, std::string* note) {
  // The Linux ways mean nothing special here: kInotify and kFanotify go on like kBest.
  if (request.way == WatchWay::kClock) return StartClockStream();
  const std::wstring top =
      request.names == NameEncoding::kCodePage ? AnsiToWide(request.top) : Utf8ToWide(request.top);
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder, and FILE_FLAG_OVERLAPPED
  // lets Wait() keep to its timeout. Sharing all three kinds of access keeps the open handle from
  // blocking other programs that write, rename or delete.
  const HANDLE folder = ::CreateFileW(
      top.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    *note = "the tree cannot be watched (" + SystemErrorText(::GetLastError()) + ")";
    return StartClockStream();
  }
  // A manual-reset event, as GetOverlappedResult needs for its wait in the destructor; starting
  // the next request resets it.
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    ::CloseHandle(folder);
    *note = "the tree cannot be watched (" + SystemErrorText(::GetLastError()) + ")";
    return StartClockStream();
  }
  auto stream = std::make_unique<DirectoryChangesStream>(folder, event, request.names);
  DWORD code = 0;
  // The first request is made here, so that a folder the system will not watch is found out now
  // and gets the clock stream instead.
  if (!stream->Ask(&code)) {
    *note = "ReadDirectoryChangesW cannot watch the tree (" + SystemErrorText(code) + ")";
    return StartClockStream();
  }
  return stream;
}

}  // namespace brenfold::platform
