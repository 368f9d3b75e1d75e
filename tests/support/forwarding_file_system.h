// A file system that passes every call on to another one (a FakeFileSystem, the native
// one), for tests that watch a run or change what a few calls do: set a hook, or override
// a call and pass it on through this class. Hooks are called on the calling thread, several
// at once when a run lists or looks up on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace brenfold::testing {

class ForwardingFileSystem : public platform::FileSystem {
 public:
  explicit ForwardingFileSystem(platform::FileSystem& inner) : inner_(inner) {}
  // Forwards to a file system of its own, such as the native one.
  explicit ForwardingFileSystem(std::unique_ptr<platform::FileSystem> owned)
      : owned_(std::move(owned)), inner_(*owned_) {}

  // Before each listing: a test's way to count them, to make a run last or
  // to throw.
  std::function<void(const std::string& path)> before_listing;
  // Before a probe's lookup of an entry and its open of a file.
  std::function<void(const std::string& path)> before_lookup;
  std::function<void(const std::string& path)> before_open;
  // Before a replacement of `target` starts.
  std::function<void(const std::string& target)> before_replacement;
  // After each write to a replacement that the inner file took: part of the page is
  // written then.
  std::function<void(std::size_t size)> after_write;

  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error = nullptr,
                                               const std::atomic<bool>* stop = nullptr) override {
    if (before_listing) before_listing(path);
    return inner_.ListFolder(path, claim, take, error, stop);
  }
  // A listing by name in a folder kept open goes through ListFolder() above: the hooks
  // and a test's own ListFolder() see every listing, each opened by its path.
  void CloseFolder(std::intptr_t folder) override { inner_.CloseFolder(folder); }
  std::unique_ptr<platform::EntryProbe> StartProbe() override {
    return std::make_unique<Probe>(*this, inner_.StartProbe());
  }
  std::optional<platform::ResolvedFolder> ResolveFolder(const std::string& path) override {
    return inner_.ResolveFolder(path);
  }
  std::size_t OpenFilesToSpare() override { return inner_.OpenFilesToSpare(); }
  std::unique_ptr<platform::ReplacementFile> StartReplacement(const std::string& target,
                                                              platform::IoError* error) override {
    if (before_replacement) before_replacement(target);
    std::unique_ptr<platform::ReplacementFile> file = inner_.StartReplacement(target, error);
    if (!file || !after_write) return file;
    return std::make_unique<Replacement>(*this, std::move(file));
  }

 protected:
  platform::FileSystem& inner() { return inner_; }

 private:
  class Probe final : public platform::EntryProbe {
   public:
    Probe(ForwardingFileSystem& owner, std::unique_ptr<platform::EntryProbe> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    std::optional<platform::EntryInfo> Stat(const std::string& path,
                                            platform::IoError* error) override {
      if (owner_.before_lookup) owner_.before_lookup(path);
      return inner_->Stat(path, error);
    }
    std::optional<platform::EntryInfo> StatIdentified(const std::string& path,
                                                      platform::IoError* error) override {
      if (owner_.before_lookup) owner_.before_lookup(path);
      return inner_->StatIdentified(path, error);
    }
    std::unique_ptr<platform::ReadableFile> OpenKnownRegularFile(
        const std::string& path, platform::IoError* error) override {
      if (owner_.before_open) owner_.before_open(path);
      return inner_->OpenKnownRegularFile(path, error);
    }
    // A lookup and an open in one.
    std::unique_ptr<platform::ReadableFile> OpenEntry(const std::string& path,
                                                      std::optional<platform::EntryInfo>& info,
                                                      platform::IoError* error) override {
      if (owner_.before_lookup) owner_.before_lookup(path);
      if (owner_.before_open) owner_.before_open(path);
      return inner_->OpenEntry(path, info, error);
    }

   private:
    ForwardingFileSystem& owner_;
    std::unique_ptr<platform::EntryProbe> inner_;
  };

  class Replacement final : public platform::ReplacementFile {
   public:
    Replacement(ForwardingFileSystem& owner, std::unique_ptr<platform::ReplacementFile> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    bool Write(const char* data, std::size_t size, platform::IoError* error) override {
      if (!inner_->Write(data, size, error)) return false;
      owner_.after_write(size);
      return true;
    }
    bool TruncateTo(std::uint64_t size, platform::IoError* error) override {
      return inner_->TruncateTo(size, error);
    }
    bool Commit(platform::IoError* error) override { return inner_->Commit(error); }

   private:
    ForwardingFileSystem& owner_;
    std::unique_ptr<platform::ReplacementFile> inner_;
  };

  std::unique_ptr<platform::FileSystem> owned_;
  platform::FileSystem& inner_;
};

}  // namespace brenfold::testing
