// The indexing core set up for one variant: its code page, collation, file system and path
// rules. Every program, benchmark and test makes its core here, so that the variant's rules
// for names (UTF-8 or code page bytes, lead bytes in paths) are stated once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "indexing/indexing_context.h"
#include "indexing/thread_counts.h"

namespace brenfold {

namespace platform {
struct SystemLocale;
}

// How the variant's core holds names: brenfold as UTF-8, brenfold-legacy as bytes of the
// narrow code page.
platform::NameEncoding NameEncodingOf(const Variant& variant);

class CoreSetUp {
 public:
  // As the programs run: the system's locale (read once) and the native file system.
  explicit CoreSetUp(const Variant& variant);
  // The system's locale on a file system of the caller's.
  CoreSetUp(const Variant& variant, platform::FileSystem& file_system);
  // Everything named by the caller, so that nothing depends on the machine (tests).
  CoreSetUp(const Variant& variant, platform::FileSystem& file_system, std::string_view charset,
            std::string_view collation_locale, const platform::PathRules& rules);
  ~CoreSetUp();
  // The context refers to the members.
  CoreSetUp(const CoreSetUp&) = delete;
  CoreSetUp& operator=(const CoreSetUp&) = delete;

  // How many threads the scan and the page writer use (1 unless set), and how many they may
  // grow to while the disk keeps them waiting (no more than `count`: no growing).
  void set_threads(unsigned count, unsigned while_disk_waits = 0) {
    context_.threads = count;
    context_.threads_while_disk_waits = while_disk_waits;
  }
  // The number for the machine, and more while the disk keeps the run waiting.
  void set_automatic_threads() {
    context_.threads = AutomaticThreadCount();
    context_.threads_while_disk_waits = AutomaticThreadsWhileDiskWaits();
  }
  // The address the links start with, instead of the way to the text folder.
  void set_link_base(std::string address) { context_.link_base = std::move(address); }
  // What names the character set of a preview's text (the platform's detector unless set).
  void set_charset_detector(platform::CharsetDetector detect) { context_.detect_charset = detect; }
  // What the scan leaves out; the caller keeps it for the core's life.
  void set_exclude(const ExcludePatterns* exclude) { context_.exclude = exclude; }
  // What hears of each entry of the page; the caller keeps it for the core's life.
  void set_entry_sink(PageEntrySink* sink) { context_.entry_sink = sink; }
  void set_page_record(PageRecord* record) { context_.page_record = record; }

  const IndexingContext& context() const { return context_; }
  operator const IndexingContext&() const { return context_; }

 private:
  CoreSetUp(const Variant& variant, std::unique_ptr<platform::FileSystem> native,
            platform::FileSystem* file_system, const platform::SystemLocale& locale,
            const platform::PathRules& rules);
  CoreSetUp(const Variant& variant, std::unique_ptr<platform::FileSystem> native,
            platform::FileSystem* file_system, std::string_view charset,
            std::string_view collation_locale, const platform::PathRules& rules);

  std::unique_ptr<platform::FileSystem> native_;  // when the core runs on the system's
  CodePage code_page_;
  Collation collation_;
  IndexingContext context_;
};

}  // namespace brenfold
