// MD5 and SHA-256 in one read: the blocks read go to MD5 on this thread and to
// SHA-256 on a second one, which lags behind by at most a few blocks.
#include "verify/dual_digest.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/crypto/sha256.h"
#include "platform/files/file_source.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

// Blocks between the reader and the SHA-256 thread: 4 MiB, about 7 ms of MD5
// work, so that a SHA-256 thread the scheduler runs late catches up without
// holding up the reader (4 blocks left the reader waiting on a busy machine).
constexpr std::size_t kBlocks = 16;

// SHA-256 on a thread of its own over blocks the caller fills, in order: block
// n lives in slot n % kBlocks, which the caller may fill again once the thread
// has hashed it.
class Sha256Beside {
 public:
  Sha256Beside() {
    for (auto& block : blocks_) block = std::make_unique_for_overwrite<std::uint8_t[]>(kDualDigestBlockBytes);
    thread_ = std::thread([this] { Work(); });
  }
  ~Sha256Beside() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Sha256Beside(const Sha256Beside&) = delete;
  Sha256Beside& operator=(const Sha256Beside&) = delete;

  // The slot of block n, once the thread is done with the block before it there.
  std::uint8_t* Slot(std::uint64_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return n < hashed_ + kBlocks || error_; });
    if (error_) std::rethrow_exception(error_);
    return blocks_[n % kBlocks].get();
  }
  // Block n holds size bytes now: the thread may hash it.
  void Filled(std::uint64_t n, std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      sizes_[n % kBlocks] = size;
      filled_ = n + 1;
    }
    changed_.notify_all();
  }
  // The digest of every block filled, once the thread has hashed them all.
  crypto::Sha256Digest Finish() {
    std::unique_lock lock(mutex_);
    end_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return finished_; });
    if (error_) std::rethrow_exception(error_);
    return digest_;
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    try {
      for (;;) {
        changed_.wait(lock, [&] { return stop_ || end_ || hashed_ < filled_; });
        if (stop_) return;
        if (hashed_ < filled_) {
          const std::size_t slot = hashed_ % kBlocks;
          const std::size_t size = sizes_[slot];
          lock.unlock();
          sha_.Update(blocks_[slot].get(), size);
          lock.lock();
          ++hashed_;
          changed_.notify_all();
          continue;
        }
        digest_ = sha_.Final();
        break;
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      error_ = std::current_exception();
    }
    finished_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<std::unique_ptr<std::uint8_t[]>, kBlocks> blocks_;
  std::array<std::size_t, kBlocks> sizes_{};
  std::uint64_t filled_ = 0;  // blocks filled by the caller
  std::uint64_t hashed_ = 0;  // blocks hashed by the thread
  bool end_ = false;          // no block follows the last filled
  bool stop_ = false;         // the caller is leaving: end without a digest
  bool finished_ = false;     // the thread has its digest, or failed
  std::exception_ptr error_;  // why the thread failed
  crypto::Sha256 sha_;
  crypto::Sha256Digest digest_{};
  std::thread thread_;
};

// Reports the bytes done to an observer, and the end however the digest ends.
class Reporter {
 public:
  Reporter(DigestProgress* progress, const std::string& path, std::uint64_t size) : progress_(progress) {
    if (progress_ != nullptr) progress_->OnFileStart(path, size);
  }
  ~Reporter() {
    if (progress_ != nullptr) progress_->OnFileEnd();
  }
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;
  void Add(std::size_t bytes) {
    done_ += bytes;
    if (progress_ != nullptr) progress_->OnBytes(done_);
  }

 private:
  DigestProgress* progress_;
  std::uint64_t done_ = 0;
};

constexpr auto kBlockBytes32 = static_cast<std::uint32_t>(kDualDigestBlockBytes);

}  // namespace

FileDigests DigestBothOfPath(const std::string& path, DigestProgress* progress, platform::FileSource& files) {
  const std::unique_ptr<platform::ReadableFile> opened = files.OpenForReading(path);  // closed on every way out
  platform::ReadableFile& file = *opened;
  const std::uint64_t length = file.GetLength();
  Reporter reporter(progress, path, length);
  CMD5Checksum md5;
  FileDigests digests;
  if (length < kDualDigestTwoThreadsFrom) {
    // A second thread would cost more than it saves.
    crypto::Sha256 sha;
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kDualDigestBlockBytes);
    while (const std::uint32_t n = file.Read(block.get(), kBlockBytes32)) {
      md5.Update(block.get(), n);
      sha.Update(block.get(), n);
      reporter.Add(n);
    }
    if (progress != nullptr && length == 0) progress->OnBytes(0);
    digests.sha256 = crypto::Sha256Hex(sha.Final());
  } else {
    Sha256Beside sha;
    for (std::uint64_t i = 0;; ++i) {
      std::uint8_t* block = sha.Slot(i);
      const std::uint32_t n = file.Read(block, kBlockBytes32);
      if (n == 0) break;
      sha.Filled(i, n);
      md5.Update(block, n);
      reporter.Add(n);
    }
    digests.sha256 = crypto::Sha256Hex(sha.Finish());
  }
  digests.md5 = md5.FinalHex();
  return digests;
}

}  // namespace auditor
