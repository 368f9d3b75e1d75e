// How brenfold.exe answers during a Make Index, driven from outside as a user's click
// drives it: the program starts in the output folder, both folder texts are set and
// Button1 is clicked; a thread sends the window WM_NULL every 5 ms and notes how long each
// takes to be answered, and the caption is read (from the system, not the program) every
// 10 ms, until the last found line shows.
//   bench-window-answers-win32 PROGRAM TEXT_FOLDER OUTPUT_FOLDER FOUND_LINES [CLOSE_AT]
// CLOSE_AT closes the window (its close box) that many milliseconds after the click, at the
// first caption that holds those words ("scanned", "writing", "showing"), or with "end" as
// soon as the caption is the window's own again; the time from the close to the program's
// end is printed then.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "main_dialog/win32/resource.h"
#include "visible_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The caption as the system holds it: no message reaches the program.
std::wstring Caption(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// A caption without its numbers: the part of the run it tells of.
std::wstring PhaseOf(std::wstring caption) {
  std::erase_if(caption, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  return caption;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: bench-window-answers-win32 PROGRAM TEXT_FOLDER OUTPUT_FOLDER "
                 "FOUND_LINES [CLOSE_AT]\n");
    return 64;
  }
  const long found_lines = std::wcstol(argv[4], nullptr, 10);
  const std::wstring close_at = argc == 6 ? argv[5] : L"";
  const bool close_by_time = !close_at.empty() && close_at[0] >= L'0' && close_at[0] <= L'9';
  const long close_at_ms = close_by_time ? std::wcstol(close_at.c_str(), nullptr, 10) : -1;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, argv[3],
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 1;
  }
  HWND window = nullptr;
  for (int i = 0; i < 1000 && window == nullptr; ++i) {
    window = brenfold::testing::VisibleDialogOf(process.dwProcessId);
    if (window == nullptr) Sleep(20);
  }
  if (window == nullptr) {
    std::fprintf(stderr, "the program's window never came\n");
    return 1;
  }
  SendMessageW(GetDlgItem(window, IDC_INPUTFOLDEREDIT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(argv[2]));
  SendMessageW(GetDlgItem(window, IDC_OUTPUTFOLDEREDIT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(argv[3]));
  const std::wstring own_caption = Caption(window);
  HWND memo = GetDlgItem(window, IDC_MEMO1);

  const Clock::time_point start = Clock::now();
  PostMessageW(GetDlgItem(window, IDC_BUTTON1), BM_CLICK, 0, 0);

  std::atomic<bool> done{false};
  // Each part of the run as its caption names it: its answers, those over 50 ms, and the
  // longest.
  struct Answers {
    long count = 0;
    long over_50ms = 0;
    double longest_ms = 0;
  };
  std::mutex phases_mutex;
  std::vector<std::pair<std::wstring, Answers>> phases;
  std::wstring phase = PhaseOf(own_caption);
  std::thread pinger([&] {
    while (!done.load()) {
      std::wstring asked_in;
      {
        const std::lock_guard lock(phases_mutex);
        asked_in = phase;
      }
      const Clock::time_point sent = Clock::now();
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result)) break;
      const double took = Seconds(Clock::now() - sent) * 1000;
      {
        const std::lock_guard lock(phases_mutex);
        auto found = std::find_if(phases.begin(), phases.end(),
                                  [&](const auto& row) { return row.first == asked_in; });
        if (found == phases.end()) found = phases.insert(phases.end(), {asked_in, Answers{}});
        ++found->second.count;
        if (took > 50) ++found->second.over_50ms;
        found->second.longest_ms = std::max(found->second.longest_ms, took);
      }
      Sleep(5);
    }
  });

  std::wstring caption = own_caption;
  Clock::time_point caption_since = start;
  int caption_changes = 0;
  Clock::time_point close_sent{};
  bool closed = false;
  Clock::time_point last_count = start;
  while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    const Clock::time_point now = Clock::now();
    const std::wstring shown = Caption(window);
    if (shown != caption) {
      if (Seconds(now - caption_since) > 0.5) {
        std::printf("  caption unchanged for %.2f s until %.2f s: %ls\n",
                    Seconds(now - caption_since), Seconds(now - start), caption.c_str());
      }
      if (PhaseOf(shown) != PhaseOf(caption)) {
        std::printf("  from %.2f s: %ls\n", Seconds(now - start), PhaseOf(shown).c_str());
        const std::lock_guard lock(phases_mutex);
        phase = PhaseOf(shown);
      }
      caption = shown;
      caption_since = now;
      ++caption_changes;
    }
    const bool close_now = close_by_time        ? Seconds(now - start) * 1000 >= close_at_ms
                           : close_at == L"end" ? caption_changes > 0 && caption == own_caption
                                                : caption.find(close_at) != std::wstring::npos;
    if (!closed && !close_at.empty() && close_now) {
      PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      close_sent = Clock::now();
      closed = true;
      std::printf("closed at %.2f s (caption: %ls)\n", Seconds(close_sent - start),
                  caption.c_str());
    }
    // The box's lines, asked of the program: it answers between two pieces of its work.
    if (!closed && now - last_count > std::chrono::milliseconds(200)) {
      last_count = now;
      DWORD_PTR lines = 0;
      SendMessageTimeoutW(memo, EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, 600000, &lines);
      if (static_cast<long>(lines) >= found_lines && Caption(window) == own_caption) {
        std::printf("the last found line showed at %.2f s\n", Seconds(Clock::now() - start));
        break;
      }
    }
  }
  if (closed) {
    WaitForSingleObject(process.hProcess, INFINITE);
    std::printf("the program ended %.3f s after the close\n", Seconds(Clock::now() - close_sent));
  }
  done = true;
  const Clock::time_point end_asked = Clock::now();
  if (!closed) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  pinger.join();
  WaitForSingleObject(process.hProcess, 120000);
  if (!closed) {
    std::printf("a close after the run ended the program in %.3f s\n",
                Seconds(Clock::now() - end_asked));
  }
  std::printf("caption changes: %d\n", caption_changes);
  for (const auto& [asked_in, answers] : phases) {
    std::printf("  answers while \"%ls\": %ld, %ld of them over 50 ms, the longest %.0f ms\n",
                asked_in.c_str(), answers.count, answers.over_50ms, answers.longest_ms);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
