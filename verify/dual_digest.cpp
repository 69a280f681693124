// MD5 and SHA-256 in one read: the blocks read go to MD5 on this thread and to
// SHA-256 on a second one, which lags behind by at most a few blocks. The second
// thread and its blocks stay from one file to the next.
#include "verify/dual_digest.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/crypto/sha256.h"
#include "platform/files/file_source.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

// Blocks between the reader and the SHA-256 thread: 4 MiB, about 7 ms of MD5
// work, so that a SHA-256 thread the scheduler runs late catches up without
// holding up the reader (a ring of 1 MiB left the reader waiting on a busy machine).
constexpr std::size_t kBlocks = 32;
// A SHA-256 thread that has caught up sleeps until this many blocks wait for it
// (or the file ends): SHA-256 is faster than MD5 here, so woken for every block
// it would sleep and wake once a block, two context switches each time.
constexpr std::uint64_t kWakeBlocks = 4;
static_assert(kWakeBlocks <= kBlocks, "a reader waiting for a block must wake the thread");

constexpr auto kBlockBytes32 = static_cast<std::uint32_t>(kDualDigestBlockBytes);
// The smallest block a file below kDualDigestTwoThreadsFrom is read in.
constexpr std::uint32_t kSmallestBlock = 4096;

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

}  // namespace

// SHA-256 on a thread of its own over blocks the caller fills, in order, one
// file at a time. A block the thread has hashed goes back on a stack that the
// caller takes its next block from: the block freed last, whose lines are most
// likely still in the caches, so that while the thread keeps up only a few of
// the kBlocks are in use (the system copies into the cache, not memory, and the
// blocks never touched are never faulted in). Between files the thread sleeps.
class DualDigester::Sha256Beside {
 public:
  Sha256Beside() : thread_([this] { Work(); }) {}
  ~Sha256Beside() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  Sha256Beside(const Sha256Beside&) = delete;
  Sha256Beside& operator=(const Sha256Beside&) = delete;

  // A new file starts; the thread is done with the one before (Finish or Abandon).
  void Begin() {
    const std::lock_guard lock(mutex_);
    sha_.emplace();
    filled_ = 0;
    hashed_ = 0;
    end_ = false;
    abandon_ = false;
    error_ = nullptr;
    done_ = false;
  }
  // A free block for the next part of the file, once the thread has freed one.
  std::uint8_t* Take() {
    std::size_t block = 0;
    {
      std::unique_lock lock(mutex_);
      WaitFor(lock, [&] { return freeCount_ > 0 || done_; });
      if (error_) std::rethrow_exception(error_);
      block = free_[--freeCount_];
    }
    taken_ = block;
    auto& bytes = blocks_[block];  // the thread reads only blocks it was given
    if (!bytes) bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kDualDigestBlockBytes);
    return bytes.get();
  }
  // The block taken last holds size bytes now, the next of the file: the thread may hash it.
  void Filled(std::size_t size) {
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      queue_[filled_ % kBlocks] = {taken_, size};
      ++filled_;
      wake = sleeping_ && filled_ - hashed_ >= kWakeBlocks;
    }
    if (wake) work_.notify_one();
  }
  // The block taken last was not filled (the file ended): it is free again.
  void Unused() {
    const std::lock_guard lock(mutex_);
    free_[freeCount_++] = taken_;
  }
  // The digest of every block filled, once the thread has hashed them all.
  crypto::Sha256Digest Finish() {
    std::unique_lock lock(mutex_);
    end_ = true;
    work_.notify_one();
    WaitFor(lock, [&] { return done_; });
    if (error_) std::rethrow_exception(error_);
    return digest_;
  }
  // The caller gives up the file: returns once the thread no longer reads its blocks.
  void Abandon() noexcept {
    std::unique_lock lock(mutex_);
    abandon_ = true;
    work_.notify_one();
    WaitFor(lock, [&] { return done_; });
  }

 private:
  // Waits on ready_ for what the caller needs, telling the thread that it waits.
  template <typename Predicate>
  void WaitFor(std::unique_lock<std::mutex>& lock, Predicate ready) {
    if (ready()) return;
    ++waiting_;
    ready_.wait(lock, ready);
    --waiting_;
  }
  // The file ends, with a digest or an error: the caller may go on.
  void Done(std::unique_lock<std::mutex>& /*held*/) {
    done_ = true;
    ready_.notify_all();
  }

  static std::array<std::size_t, kBlocks> AllFree() {
    std::array<std::size_t, kBlocks> all{};
    for (std::size_t i = 0; i < kBlocks; ++i) all[i] = kBlocks - 1 - i;  // block 0 on top
    return all;
  }
  // The blocks filled and not hashed are free again (the file is given up); mutex_ held.
  void FreeQueued() {
    for (; hashed_ < filled_; ++hashed_) free_[freeCount_++] = queue_[hashed_ % kBlocks].block;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      sleeping_ = true;
      work_.wait(lock, [&] { return stop_ || (!done_ && (abandon_ || end_ || filled_ - hashed_ >= kWakeBlocks)); });
      sleeping_ = false;
      if (stop_) return;
      try {
        while (!abandon_ && hashed_ < filled_) {
          const Queued queued = queue_[hashed_ % kBlocks];
          const std::uint8_t* bytes = blocks_[queued.block].get();
          lock.unlock();
          try {
            sha_->Update(bytes, queued.size);
          } catch (...) {
            lock.lock();
            throw;
          }
          lock.lock();
          ++hashed_;
          free_[freeCount_++] = queued.block;
          if (waiting_ > 0) ready_.notify_all();
        }
        if (abandon_) {
          FreeQueued();
          Done(lock);
        } else if (end_) {
          digest_ = sha_->Final();
          Done(lock);
        }
      } catch (...) {
        error_ = std::current_exception();
        FreeQueued();
        Done(lock);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;   // the thread waits on it for blocks
  std::condition_variable ready_;  // the caller waits on it for a free block or the digest
  struct Queued {
    std::size_t block;  // index in blocks_
    std::size_t size;   // bytes of the file in it
  };
  std::array<std::unique_ptr<std::uint8_t[]>, kBlocks> blocks_;  // allocated when first taken
  std::array<std::size_t, kBlocks> free_ = AllFree();            // blocks free, the one freed last on top
  std::size_t freeCount_ = kBlocks;
  std::array<Queued, kBlocks> queue_{};  // block n of the file at n % kBlocks, until hashed
  std::size_t taken_ = 0;                // the block the caller took last (caller's thread only)
  std::uint64_t filled_ = 0;             // blocks of the file filled by the caller
  std::uint64_t hashed_ = 0;             // blocks of the file hashed by the thread
  bool end_ = false;                     // no block follows the last filled
  bool abandon_ = false;                 // the caller gave up the file: hash no more of it
  bool done_ = true;                     // the thread is done with the file: digest, error or abandoned
  bool sleeping_ = false;                // the thread waits on work_
  int waiting_ = 0;                      // the caller waits on ready_
  bool stop_ = false;                    // the caller is leaving
  std::exception_ptr error_;             // why the thread failed
  std::optional<crypto::Sha256> sha_;
  crypto::Sha256Digest digest_{};
  std::thread thread_;  // last: starts once the state above exists
};

DualDigester::DualDigester() = default;
DualDigester::~DualDigester() = default;
DualDigester::DualDigester(DualDigester&&) noexcept = default;
DualDigester& DualDigester::operator=(DualDigester&&) noexcept = default;

FileDigests DualDigester::Digest(const std::string& path, DigestProgress* progress, platform::FileSource& files) {
  const std::unique_ptr<platform::ReadableFile> opened = files.OpenForReading(path);  // closed on every way out
  platform::ReadableFile& file = *opened;
  const std::uint64_t length = file.GetLength();
  Reporter reporter(progress, path, length);
  CMD5Checksum md5;
  FileDigests digests;
  if (length < kDualDigestTwoThreadsFrom) {
    // A second thread would cost more than it saves. The block holds the whole file when it
    // can, and is no larger than that needs: many small files cost no large block each.
    crypto::Sha256 sha;
    const auto wanted = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(length, kSmallestBlock, kBlockBytes32));
    if (!block_ || blockBytes_ < wanted) {
      block_ = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
      blockBytes_ = wanted;
    }
    while (const std::uint32_t n = file.Read(block_.get(), blockBytes_)) {
      md5.Update(block_.get(), n);
      sha.Update(block_.get(), n);
      reporter.Add(n);
    }
    if (progress != nullptr && length == 0) progress->OnBytes(0);
    digests.sha256 = crypto::Sha256Hex(sha.Final());
  } else {
    if (!beside_) beside_ = std::make_unique<Sha256Beside>();
    Sha256Beside& sha = *beside_;
    sha.Begin();
    try {
      for (;;) {
        std::uint8_t* block = sha.Take();
        std::uint32_t n = 0;
        try {
          n = file.Read(block, kBlockBytes32);
        } catch (...) {
          sha.Unused();
          throw;
        }
        if (n == 0) {
          sha.Unused();
          break;
        }
        sha.Filled(n);
        md5.Update(block, n);
        reporter.Add(n);
      }
      digests.sha256 = crypto::Sha256Hex(sha.Finish());
    } catch (...) {
      sha.Abandon();
      throw;
    }
  }
  digests.md5 = md5.FinalHex();
  return digests;
}

FileDigests DigestBothOfPath(const std::string& path, DigestProgress* progress, platform::FileSource& files) {
  DualDigester digester;
  return digester.Digest(path, progress, files);
}

}  // namespace auditor
