/*
 * Hands out the unpacked bytes of one archive member as a reader that can seek. The bytes come
 * through libarchive, from ZIP data inflated or copied here, from a plain stretch of a file, or
 * from an external unzip whose output is kept in memory. File reads go through pread at positions
 * each reader keeps for itself, so readers can share one descriptor. Compressed data runs forward
 * only: going back means start() again and reading up to the place. The factories that need
 * start() call it before returning, and give null when it fails.
 */
#include "host/dosfs/archive_member_reader.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/common/helper_spawn.h"
#include "host/common/path_search.h"

namespace host::dosfs {

Utf8Names::Utf8Names() {
  // Made once and kept for the life of the process. uselocale changes this thread alone; where the
  // locale cannot be made, the thread keeps the one it has.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  if (utf8) old_ = uselocale(utf8);
}

Utf8Names::~Utf8Names() {
  if (old_) uselocale(old_);
}

namespace {

constexpr size_t kBlock = 1 << 16;

class ArchiveReader final : public VolumeReader {
 public:
  ArchiveReader(SharedArchive archive, int64_t ordinal, uint32_t size)
      : archive_(std::move(archive)), ordinal_(ordinal), size_(size) {}
  // Opens a new session, since libarchive cannot go back to an earlier header, and reads ordinal_
  // + 1 headers: for ordinal 2 that is three, which leaves the third member's data next. A header
  // that comes with a warning still counts.
  bool start() {
    session_ = std::make_unique<ArchiveSession>(*archive_);
    pos_ = 0;
    if (!session_->ok()) return false;
    Utf8Names names;
    archive_entry* e;
    for (int64_t i = 0; i <= ordinal_; ++i)
      if (archive_read_next_header(session_->get(), &e) < ARCHIVE_WARN) return false;
    return true;
  }
  long read(char* buf, size_t capacity) override {
    if (!session_ || pos_ >= size_) return 0;
    la_ssize_t n = archive_read_data(session_->get(), buf, std::min<size_t>(capacity, size_ - pos_));
    if (n < 0) return -1;
    pos_ += uint32_t(n);
    return long(n);
  }
  uint32_t size() const override { return size_; }
  // Going back restarts the member, and the bytes before pos are then read and thrown away: from
  // 200000 to 100000 that is at least two reads, of at most 65536 bytes each. A seek to size_ is
  // allowed, and the next read gives 0.
  bool seek(uint32_t pos) override {
    if (pos > size_) return false;
    if (pos < pos_ && !start()) return false;
    std::vector<char> skip(kBlock);
    while (pos_ < pos) {
      long n = read(skip.data(), std::min<size_t>(skip.size(), pos - pos_));
      if (n <= 0) return false;
    }
    return true;
  }

 private:
  SharedArchive archive_;
  int64_t ordinal_;
  uint32_t size_, pos_ = 0;
  // Declared after archive_, so it is destroyed first: it uses that archive's descriptor and
  // patches without owning them.
  std::unique_ptr<ArchiveSession> session_;
};

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kStored = 0, kDeflated = 8;

// Reads stored and deflated members and checks their CRC-32 as the bytes go by, even when seeks
// break up the reading.
class ZipReader final : public VolumeReader {
 public:
  ZipReader(SharedArchive archive, uint64_t data_at, const StoredHeader& h)
      : archive_(std::move(archive)),
        data_at_(data_at),
        packed_(h.packed),
        size_(h.unpacked),
        want_crc_(h.crc),
        method_(h.method) {}
  ~ZipReader() override {
    if (inflating_) inflateEnd(&z_);
  }
  // Rewinds the member but leaves crc_ and summed_to_ alone: the sum goes on from the furthest
  // byte it has seen, however often the data is inflated again.
  bool start() {
    pos_ = 0;
    in_at_ = 0;
    if (method_ == kStored) return packed_ == size_;
    // The old state must be freed before z_ is cleared, or its memory would leak; inflating_ tells
    // the destructor whether there is one to free.
    if (inflating_) inflateEnd(&z_);
    z_ = z_stream{};
    inflating_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;  // raw deflate, as ZIP keeps it
    return inflating_;
  }
  // Once the sum has failed, every read does: the end is never a clean one.
  long read(char* buf, size_t capacity) override {
    if (damaged()) return -1;
    const long n = unchecked_read(buf, capacity);
    return n > 0 && !summed(buf, size_t(n)) ? -1 : n;
  }
  long unchecked_read(char* buf, size_t capacity) {
    const size_t want = std::min<size_t>(capacity, size_ - pos_);
    if (want == 0) return 0;
    if (method_ == kStored) {
      ssize_t n;
      do n = pread(archive_->fd.get(), buf, want, off_t(data_at_ + pos_));
      while (n < 0 && errno == EINTR);
      if (n <= 0) return -1;
      pos_ += uint32_t(n);
      return long(n);
    }
    z_.next_out = reinterpret_cast<Bytef*>(buf);
    z_.avail_out = uInt(want);
    // Repeats until at least one byte comes out, as inflate may take input without giving output
    // yet. The result may be shorter than want.
    while (z_.avail_out == want) {
      if (z_.avail_in == 0) {
        const size_t n = std::min<size_t>(sizeof in_, packed_ - in_at_);
        ssize_t got;
        do got = n ? pread(archive_->fd.get(), in_, n, off_t(data_at_ + in_at_)) : 0;
        while (got < 0 && errno == EINTR);
        if (got <= 0) return -1;  // the packed data ended before the member
        in_at_ += uint32_t(got);
        z_.next_in = in_;
        z_.avail_in = uInt(got);
      }
      const int r = inflate(&z_, Z_NO_FLUSH);
      if (r != Z_OK && r != Z_STREAM_END) return -1;
      if (r == Z_STREAM_END) break;
    }
    const size_t n = want - z_.avail_out;
    // The deflate stream ended although size_ promises more bytes: an error, since 0 would look
    // like the regular end.
    if (n == 0) return -1;
    pos_ += uint32_t(n);
    return long(n);
  }
  // The n bytes just read, which end at pos_, taken into the sum where they
  // follow what it has seen; false once the whole member is seen and the
  // sum is not the archive's. Bytes read again after a seek are not counted twice.
  bool summed(const char* buf, size_t n) {
    const uint32_t from = pos_ - uint32_t(n);
    // With 1000 bytes summed, a read of 800 to 1200 after a seek has from = 800 and skip = 200, so
    // only the last 200 bytes are added. A read that starts beyond summed_to_ leaves a gap and is
    // not summed; the sum waits until the gap is read.
    if (from <= summed_to_ && pos_ > summed_to_) {
      const size_t skip = summed_to_ - from;
      crc_ = uint32_t(crc32(crc_, reinterpret_cast<const Bytef*>(buf + skip), uInt(n - skip)));
      summed_to_ = pos_;
    }
    return !damaged();
  }
  // Judged only once every byte has been summed, so a member read in part is never called damaged,
  // nor is an empty one.
  bool damaged() const { return size_ > 0 && summed_to_ == size_ && crc_ != want_crc_; }
  uint32_t size() const override { return size_; }
  // Stored bytes are reached by setting the position. Deflated ones are skipped through read, so
  // they enter the sum, and a seek can fail on a wrong one.
  bool seek(uint32_t pos) override {
    if (pos > size_) return false;
    if (method_ == kStored) {
      pos_ = pos;
      return true;
    }
    if (pos < pos_ && !start()) return false;
    char skip[16384];
    while (pos_ < pos)
      if (read(skip, std::min<size_t>(sizeof skip, pos - pos_)) <= 0) return false;
    return true;
  }

 private:
  SharedArchive archive_;
  uint64_t data_at_;
  uint32_t packed_, size_, want_crc_, pos_ = 0, in_at_ = 0;
  uint32_t crc_ = 0, summed_to_ = 0;  // the sum of the member's first summed_to_ bytes
  uint16_t method_;
  z_stream z_{};
  bool inflating_ = false;
  Bytef in_[16384];
};

class FileReader final : public DirectReader {
 public:
  FileReader(std::shared_ptr<const common::UniqueFd> file, uint64_t offset, uint32_t size)
      : DirectReader(size), file_(std::move(file)), offset_(offset) {}
  long read(char* buf, size_t capacity) override {
    ssize_t n;
    // The inner min keeps the subtraction from wrapping if pos_ is past size_; at the end the
    // count is 0, and so is the result.
    do n = pread(file_->get(), buf, std::min<size_t>(capacity, size_ - std::min(pos_, size_)), off_t(offset_ + pos_));
    while (n < 0 && errno == EINTR);
    if (n > 0) pos_ += uint32_t(n);
    return long(n);
  }

 private:
  std::shared_ptr<const common::UniqueFd> file_;
  uint64_t offset_;
};

class MemoryReader final : public DirectReader {
 public:
  explicit MemoryReader(std::string bytes) : DirectReader(uint32_t(bytes.size())), bytes_(std::move(bytes)) {}
  long read(char* buf, size_t capacity) override {
    const size_t n = std::min<size_t>(capacity, size_ - pos_);
    std::copy_n(bytes_.data() + pos_, n, buf);
    pos_ += uint32_t(n);
    return long(n);
  }

 private:
  std::string bytes_;
};

// unzip reads a member name as a pattern: its wildcards stand for themselves here.
std::string literal_pattern(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '*' || c == '?' || c == '[') {
      // A bracket set of one character matches just that character: "A[1].TXT" becomes
      // "A[[]1].TXT". A lone closing bracket needs no such care.
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Borrows the descriptor and patches from file, which must outlive the session. Each early return
// leaves the opening undone, so callers ask ok() before using get().
ArchiveSession::ArchiveSession(const ArchiveFile& file)
    : a_(archive_read_new()), fd_(file.fd.get()), patches_(file.patches.get()) {
  struct stat st;
  if (!a_ || fd_ < 0 || fstat(fd_, &st) != 0) return;
  size_ = st.st_size;
  buf_ = std::make_unique<char[]>(kBlock);
  // Each format by name: the catch-all would bring in XML and Unicode libraries.
  archive_read_support_format_zip_seekable(a_);
  archive_read_support_format_lha(a_);
  archive_read_support_format_7zip(a_);
  archive_read_support_format_cab(a_);
  archive_read_support_format_iso9660(a_);
  archive_read_support_format_tar(a_);
  archive_read_support_filter_gzip(a_);
  archive_read_support_filter_bzip2(a_);
  archive_read_support_filter_xz(a_);
  // A CD as DOS reads it: the primary 8.3 names.
  archive_read_set_options(a_, "iso9660:!rockridge,iso9660:!joliet");
  Utf8Names names;
  // libarchive keeps this pointer for its callbacks, so the session must stay at one address while
  // it is open.
  archive_read_set_callback_data(a_, this);
  archive_read_set_read_callback(a_, read_cb);
  archive_read_set_skip_callback(a_, skip_cb);
  archive_read_set_seek_callback(a_, seek_cb);
  ok_ = archive_read_open1(a_) == ARCHIVE_OK;
}

ArchiveSession::~ArchiveSession() {
  if (a_) archive_read_free(a_);
}

la_ssize_t ArchiveSession::read_cb(struct archive*, void* self, const void** buf) {
  auto* s = static_cast<ArchiveSession*>(self);
  ssize_t n;
  do n = pread(s->fd_, s->buf_.get(), kBlock, s->pos_);
  while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  if (s->patches_) {
    // Needs the patches in order of position. They change the buffer, not the file: in the block
    // that starts at 65536, a patch for 70000 goes to index 4464.
    auto it = std::lower_bound(s->patches_->begin(), s->patches_->end(), std::make_pair(uint64_t(s->pos_), uint8_t(0)));
    for (; it != s->patches_->end() && it->first < uint64_t(s->pos_ + n); ++it)
      s->buf_[it->first - uint64_t(s->pos_)] = char(it->second);
  }
  s->pos_ += n;
  *buf = s->buf_.get();
  return n;
}

la_int64_t ArchiveSession::skip_cb(struct archive*, void* self, la_int64_t n) {
  auto* s = static_cast<ArchiveSession*>(self);
  // Never skips past the end, and returns what was really skipped: 500 asked with 100 bytes left
  // gives 100.
  n = std::max<la_int64_t>(0, std::min<la_int64_t>(n, s->size_ - s->pos_));
  s->pos_ += n;
  return n;
}

la_int64_t ArchiveSession::seek_cb(struct archive*, void* self, la_int64_t offset, int whence) {
  auto* s = static_cast<ArchiveSession*>(self);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos_ : s->size_;
  // A place before the start is refused; one past the end is accepted, and the next read there
  // finds no bytes.
  if (base + offset < 0) return ARCHIVE_FATAL;
  s->pos_ = base + offset;
  return s->pos_;
}

std::unique_ptr<VolumeReader> read_member(SharedArchive archive, int64_t ordinal, uint32_t size) {
  auto r = std::make_unique<ArchiveReader>(std::move(archive), ordinal, size);
  if (!r->start()) return nullptr;
  return r;
}

std::unique_ptr<VolumeReader> read_zip_member(SharedArchive archive, const StoredHeader& h) {
  // A size of all ones is ZIP64's mark for a size kept elsewhere, so it cannot be used as a
  // length.
  if (h.encrypted || (h.method != kStored && h.method != kDeflated) || h.packed == 0xFFFFFFFF ||
      h.unpacked == 0xFFFFFFFF)
    return nullptr;
  unsigned char local[kLocalSize];
  if (pread(archive->fd.get(), local, sizeof local, off_t(h.local_at)) != ssize_t(sizeof local)) return nullptr;
  auto le16 = [&](size_t i) { return uint32_t(local[i] | local[i + 1] << 8); };
  if ((le16(0) | le16(2) << 16) != kLocalSignature) return nullptr;
  // The name and extra lengths come from the local header, as its extra field may differ from the
  // central directory's. A local header at 0 with an 8-byte name and no extra field puts the data
  // at 38.
  const uint64_t data_at = h.local_at + kLocalSize + le16(26) + le16(28);
  auto r = std::make_unique<ZipReader>(std::move(archive), data_at, h);
  if (!r->start()) return nullptr;
  return r;
}

std::unique_ptr<VolumeReader> file_member_reader(std::shared_ptr<const common::UniqueFd> file, uint64_t offset,
                                                 uint32_t size) {
  return std::make_unique<FileReader>(std::move(file), offset, size);
}

std::unique_ptr<VolumeReader> read_with_unzip(const ArchiveFile& archive, const std::string& stored_name,
                                              uint32_t size) {
  const std::string unzip = common::find_on_path("unzip", common::PathDirs::AbsoluteOnly);
  if (unzip.empty() || stored_name.empty()) return nullptr;
  // The child reads the archive by its path: one replaced meanwhile is told
  // by its size, and by the member's, which must come out whole.
  struct stat held, now;
  if (fstat(archive.fd.get(), &held) != 0 || stat(archive.path.c_str(), &now) != 0 || held.st_ino != now.st_ino ||
      held.st_dev != now.st_dev || held.st_size != now.st_size)
    return nullptr;
  std::string source = archive.path;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, save the copy that becomes its standard
  // output.
  if (pipe2(out, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  common::close_the_rest(files);
  common::HelperSpawnAttributes attrs;
  const std::string pattern = literal_pattern(stored_name);
  // -p writes the member's bytes alone to standard output, -qq silences messages, and -- keeps an
  // archive path that begins with a dash from being read as an option.
  std::vector<char*> argv{const_cast<char*>(unzip.c_str()), const_cast<char*>("-p"), const_cast<char*>("-qq"),
                          const_cast<char*>("--"), source.data(), const_cast<char*>(pattern.c_str()), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, unzip.c_str(), &files, attrs.get(), argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return nullptr;
  }
  std::string bytes;
  char buf[kBlock];
  // End of file comes only when no write end is left open, which is why the parent's own was
  // closed right after the spawn.
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (bytes.size() + size_t(n) > size) break;  // more than the member holds: not it
    bytes.append(buf, size_t(n));
  }
  ::close(out[0]);
  // The read end is closed before the wait: a child still writing then fails instead of blocking
  // on a full pipe, which would leave both waiting forever.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Even unzip's exit code for mere warnings is refused, and so is output shorter than the member.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() != size) return nullptr;
  return std::make_unique<MemoryReader>(std::move(bytes));
}

}  // namespace host::dosfs
