#include "line_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "byte_search.hpp"
#include "failure.hpp"
#include "names.hpp"
#include "write_behind.hpp"

namespace textrec {

namespace {

constexpr std::size_t console_buffer_size = 4096;
constexpr std::size_t write_buffer_size = std::size_t{256} << 10;
constexpr char sub_byte = 0x1A;

std::string console_name(int fd, const char* fallback) {
    if (::isatty(fd) == 1) {
        const char* tty = ::ttyname(fd);
        if (tty != nullptr) return tty;
    }
    return fallback;
}

// How common a byte is in a program's text output, roughly: the label search
// runs memchr on the label's least common byte and compares the whole label
// only where that byte occurs.
int commonness(unsigned char c) {
    if (c == ' ' || c == '-' || c == '.' || c == '\n' || (c >= '0' && c <= '9')) return 4;
    if (c >= 'a' && c <= 'z') return 3;
    if (c == '=' || c == ':' || c == ',' || c == '(' || c == ')' || c == 'E' || c == 'D') return 2;
    if (c >= 'A' && c <= 'Z') return 1;
    return 2;
}

std::size_t rarest_byte(std::string_view label) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < label.size(); ++i)
        if (commonness(static_cast<unsigned char>(label[i])) < commonness(static_cast<unsigned char>(label[best])))
            best = i;
    return best;
}

void clear_nonblock(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

LineFile LineFile::openold(std::string_view path, int unit) {
    LineFile f;
    f.unit_ = unit;
    f.name_ = resolve_name(path);
    if (f.name_.empty()) f.fail(diag::name_error);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(f.name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) f.fail(open_errno_diagnostic(errno));
    struct stat st {};
    // The reader steps back and rewinds, so only regular files will do.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        f.fail(diag::open_failure);
    }
    clear_nonblock(fd);
    f.fd_ = fd;
    f.source_ = Source::fd_file;
    f.init_reader(file_buffer_size);
    return f;
}

LineFile LineFile::openreplace(std::string_view path, int unit) {
    LineFile f;
    f.unit_ = unit;
    f.name_ = resolve_name(path);
    if (f.name_.empty()) f.fail(diag::name_error);
    int fd = ::open(f.name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS) {
            // An existing file that may only be read opens unchanged; the
            // first line written to it fails.
            fd = ::open(f.name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) f.readonly_ = true;
        }
        if (fd < 0) f.fail(open_errno_diagnostic(err));
    }
    // O_NONBLOCK stays: it changes nothing for regular files, and a FIFO or
    // device that is not ready is waited for in write_out (no fcntl per file).
    f.fd_ = fd;
    f.source_ = Source::fd_file;
    f.init_writer(write_buffer_size);
    return f;
}

LineFile LineFile::console_input() {
    LineFile f;
    f.unit_ = -4;
    f.name_ = console_name(0, "stdin");
    f.fd_ = 0;
    f.source_ = Source::console;
    f.init_reader(console_buffer_size);
    return f;
}

LineFile LineFile::console_output() {
    LineFile f;
    f.unit_ = -1;
    f.name_ = console_name(1, "stdout");
    f.fd_ = 1;
    f.source_ = Source::console;
    f.init_writer(write_buffer_size);
    return f;
}

LineFile LineFile::from_memory(std::string_view content, int unit, std::string name) {
    LineFile f;
    f.unit_ = unit;
    f.name_ = std::move(name);
    f.source_ = Source::memory;
    f.open_ = true;
    f.data_ = content.data();
    f.cap_ = content.size();
    f.end_ = content.size();
    f.eof_ = true;
    return f;
}

LineFile LineFile::to_memory(std::string* sink, int unit, std::string name) {
    LineFile f;
    f.unit_ = unit;
    f.name_ = std::move(name);
    f.source_ = Source::memory;
    f.sink_ = sink;
    f.init_writer(4096);
    return f;
}

LineFile LineFile::written_behind(WriteBehind& behind, std::string_view path, int unit) {
    LineFile f;
    f.unit_ = unit;
    f.name_ = resolve_name(path);
    if (f.name_.empty()) f.fail(diag::name_error);
    behind.open(f.name_, unit);
    f.behind_ = &behind;
    f.init_writer(write_buffer_size);
    return f;
}

void LineFile::init_reader(std::size_t capacity) {
    in_buf_ = std::make_unique_for_overwrite<char[]>(capacity);
    data_ = in_buf_.get();
    cap_ = capacity;
    open_ = true;
}

void LineFile::init_writer(std::size_t capacity) {
    out_buf_ = std::make_unique_for_overwrite<char[]>(capacity);
    out_cap_ = capacity;
    open_ = true;
}

LineFile::LineFile(LineFile&& other) noexcept { *this = std::move(other); }

LineFile& LineFile::operator=(LineFile&& other) noexcept {
    if (this != &other) {
        release();
        source_ = std::exchange(other.source_, Source::none);
        fd_ = std::exchange(other.fd_, -1);
        unit_ = other.unit_;
        name_ = std::move(other.name_);
        open_ = std::exchange(other.open_, false);
        readonly_ = other.readonly_;
        in_buf_ = std::move(other.in_buf_);
        data_ = std::exchange(other.data_, nullptr);
        cap_ = std::exchange(other.cap_, 0);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        base_ = other.base_;
        eof_ = other.eof_;
        has_last_line_ = other.has_last_line_;
        last_line_start_ = other.last_line_start_;
        in_line_ = other.in_line_;
        flush_before_read_ = other.flush_before_read_;
        out_buf_ = std::move(other.out_buf_);
        out_cap_ = std::exchange(other.out_cap_, 0);
        out_len_ = std::exchange(other.out_len_, 0);
        sink_ = other.sink_;
        behind_ = std::exchange(other.behind_, nullptr);
        line_flush_ = other.line_flush_;
    }
    return *this;
}

LineFile::~LineFile() { release(); }

// Closes without throwing, keeping every complete line written so far: used
// when a run ends by a failure and the stack unwinds.
void LineFile::release() noexcept {
    if (!open_) return;
    if (out_len_ > 0 && !readonly_) {
        try {
            flush();
        } catch (...) {
            out_len_ = 0;
        }
    }
    if (behind_ != nullptr) {
        try {
            behind_->release();
        } catch (...) {
            // The work behind has failed already and ends with that failure.
        }
    }
    if (source_ == Source::fd_file && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
}

void LineFile::fail(int number) const { throw IoFailure(number, unit_, name_); }

void LineFile::closefile() {
    if (!open_) return;
    if (out_buf_) flush();
    open_ = false;
    if (behind_ != nullptr) behind_->close();
    if (source_ == Source::fd_file && fd_ >= 0) {
        const int fd = std::exchange(fd_, -1);
        // A failed close of a written file may mean lost data; close is not
        // retried on EINTR, the descriptor is gone either way.
        if (::close(fd) != 0 && out_buf_ && !readonly_ && errno != EINTR) fail(diag::write_error);
    }
}

void LineFile::discard() noexcept {
    if (!open_) return;
    if (behind_ != nullptr) {
        out_len_ = 0;
        open_ = false;
        try {
            behind_->discard();
        } catch (...) {
            // As in release.
        }
        return;
    }
    const bool remove = source_ == Source::fd_file && out_buf_ && !readonly_;
    out_len_ = 0;
    release();
    if (remove) ::unlink(name_.c_str());
}

// ---- reading ----

int LineFile::fill() {
    if (source_ == Source::memory || eof_) return read_ok;
    if (begin_ > 0) {
        const std::size_t left = end_ - begin_;
        if (left > 0) std::memmove(in_buf_.get(), in_buf_.get() + begin_, left);
        base_ += begin_;
        begin_ = 0;
        end_ = left;
    }
    if (end_ == cap_) return buffer_full;
    if (flush_before_read_ != nullptr) flush_before_read_->flush();
    // The console is read one byte per call so that nothing past the line in
    // use is taken from standard input.
    const std::size_t want = source_ == Source::console ? 1 : cap_ - end_;
    for (;;) {
        const ssize_t got = ::read(fd_, in_buf_.get() + end_, want);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return read_ok;
        }
        if (got == 0) {
            eof_ = true;
            return read_ok;
        }
        if (errno != EINTR) return diag::read_error;
    }
}

void LineFile::fill_or_fail() {
    const int status = fill();
    if (status > 0) fail(status);
}

int LineFile::read_record(char* dst, std::size_t width) {
    if (!open_ || out_buf_) return diag::read_error;
    in_line_ = false;
    std::size_t scanned = 0;
    for (;;) {
        const char* start = data_ + begin_;
        const std::size_t avail = end_ - begin_;
        const void* lf = avail > scanned ? std::memchr(start + scanned, '\n', avail - scanned) : nullptr;
        if (lf != nullptr || (eof_ && avail > 0)) {
            const std::size_t raw =
                lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
            std::size_t len = raw;
            if (len > 0 && start[len - 1] == '\r') --len;
            has_last_line_ = true;
            last_line_start_ = base_ + begin_;
            begin_ += lf != nullptr ? raw + 1 : raw;
            if (len == 1 && start[0] == sub_byte) return read_end;
            store_text(dst, width, {start, len});
            return read_ok;
        }
        if (eof_) return read_end;  // the true end: nothing consumed
        if (begin_ == 0 && end_ == cap_) {
            // A line longer than the buffer: keep its first `width` bytes and
            // drop the rest while looking for its end.
            store_text(dst, width, {start, avail});
            has_last_line_ = true;
            last_line_start_ = base_;
            skip_past_line_feed();
            return read_ok;
        }
        scanned = avail;
        const int status = fill();
        if (status > 0) return status;
    }
}

void LineFile::skip_past_line_feed() {
    for (;;) {
        const void* lf = std::memchr(data_ + begin_, '\n', end_ - begin_);
        if (lf != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(lf) - data_) + 1;
            return;
        }
        begin_ = end_;
        if (eof_) return;
        fill_or_fail();
    }
}

void LineFile::reposition(std::uint64_t offset) {
    in_line_ = false;
    if (offset >= base_ && offset <= base_ + end_) {
        begin_ = static_cast<std::size_t>(offset - base_);
        return;
    }
    if (source_ != Source::fd_file || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(diag::read_error);
    base_ = offset;
    begin_ = end_ = 0;
    eof_ = false;
}

void LineFile::stepback() {
    if (has_last_line_) reposition(last_line_start_);
}

void LineFile::tostart() {
    reposition(0);
    has_last_line_ = false;
}

bool LineFile::find_line_containing(std::string_view label, std::size_t columns) {
    in_line_ = false;
    if (label.empty() || label.size() > columns) return false;
    const std::size_t rare = rarest_byte(label);
    const char key = label[rare];
    for (;;) {
        const char* start = data_ + begin_;
        const std::size_t avail = end_ - begin_;
        if (avail == 0 && eof_) return false;
        const char* region_end = nullptr;
        if (avail > 0) {
            if (eof_) {
                region_end = start + avail;
            } else {
                const void* last_lf = ::memrchr(start, '\n', avail);
                if (last_lf != nullptr) region_end = static_cast<const char*>(last_lf) + 1;
            }
        }
        if (region_end != nullptr) {
            // Whole lines only from here to region_end: search them in bulk,
            // in one pass for the label's rarest byte and for 0x1A, and look
            // at line boundaries only where one of them lands.
            const char* p = start;  // the line from which a label may start
            for (const char* q = start; q < region_end;) {
                const char* const hit = find_either(q, region_end, key, sub_byte);
                if (hit == region_end) break;
                q = hit + 1;
                if (*hit == sub_byte) {
                    const bool at_line_start = hit == start || hit[-1] == '\n';
                    const char* after = hit + 1;
                    if (after < region_end && *after == '\r' && (after + 1 == region_end || after[1] == '\n')) ++after;
                    if (at_line_start && (after == region_end || *after == '\n')) {
                        // The 0x1A line reads as end of file and is used up.
                        has_last_line_ = true;
                        last_line_start_ = base_ + static_cast<std::size_t>(hit - data_);
                        begin_ = static_cast<std::size_t>(after - data_) + (after < region_end ? 1 : 0);
                        return false;
                    }
                    continue;
                }
                const char* const m = hit - rare;
                if (m < p || static_cast<std::size_t>(region_end - m) < label.size() ||
                    std::memcmp(m, label.data(), label.size()) != 0)
                    continue;
                const void* prev_lf = ::memrchr(p, '\n', static_cast<std::size_t>(m - p));
                const char* line_start = prev_lf != nullptr ? static_cast<const char*>(prev_lf) + 1 : p;
                if (static_cast<std::size_t>(m - line_start) + label.size() <= columns) {
                    begin_ = static_cast<std::size_t>(line_start - data_);
                    has_last_line_ = true;
                    last_line_start_ = base_ + begin_;
                    return true;
                }
                // Too far into its line: the search goes on from the next line.
                const void* next_lf = std::memchr(m, '\n', static_cast<std::size_t>(region_end - m));
                p = q = next_lf != nullptr ? static_cast<const char*>(next_lf) + 1 : region_end;
            }
            // Every line of the region was taken: the last of them is the last
            // line taken.
            const std::size_t region_len = static_cast<std::size_t>(region_end - start);
            const std::size_t body = region_end[-1] == '\n' ? region_len - 1 : region_len;
            const void* lf = body > 0 ? ::memrchr(start, '\n', body) : nullptr;
            const char* last_start = lf != nullptr ? static_cast<const char*>(lf) + 1 : start;
            has_last_line_ = true;
            last_line_start_ = base_ + static_cast<std::size_t>(last_start - data_);
            begin_ = static_cast<std::size_t>(region_end - data_);
            continue;
        }
        if (begin_ == 0 && end_ == cap_) {
            // A line longer than the buffer: only its first columns count.
            const std::size_t head = columns < avail ? columns : avail;
            const void* hit = ::memmem(start, head, label.data(), label.size());
            has_last_line_ = true;
            last_line_start_ = base_;
            if (hit != nullptr) return true;
            skip_past_line_feed();
            continue;
        }
        fill_or_fail();
    }
}

int LineFile::begin_line() {
    if (!open_ || out_buf_) return diag::read_error;
    in_line_ = false;
    // Up to three bytes decide whether the line is a 0x1A line ("\x1A",
    // "\x1A\r"); never look past its line feed (the console must not be
    // read beyond the line in use).
    while (!eof_ && end_ - begin_ < 3 && std::memchr(data_ + begin_, '\n', end_ - begin_) == nullptr) {
        const int status = fill();
        if (status > 0) return status;
    }
    const std::size_t avail = end_ - begin_;
    if (avail == 0) return read_end;
    has_last_line_ = true;
    last_line_start_ = base_ + begin_;
    const char* s = data_ + begin_;
    if (s[0] == sub_byte) {
        std::size_t n = 1;
        if (n < avail && s[n] == '\r' && (n + 1 == avail || s[n + 1] == '\n')) ++n;
        if (n == avail || s[n] == '\n') {
            begin_ += n < avail ? n + 1 : n;
            return read_end;
        }
    }
    in_line_ = true;
    return read_ok;
}

int LineFile::peek_slow() {
    if (!in_line_) return -1;
    if (begin_ == end_ && !eof_) fill_or_fail();
    if (begin_ == end_) return -1;
    const char c = data_[begin_];
    if (c == '\n') return -1;
    if (c != '\r') return static_cast<unsigned char>(c);
    // A CR is dropped only when the line ends right after it.
    if (begin_ + 1 == end_ && !eof_) fill_or_fail();
    if (begin_ + 1 == end_ || data_[begin_ + 1] == '\n') return -1;
    return '\r';
}

void LineFile::end_line() {
    if (!in_line_) return;
    in_line_ = false;
    skip_past_line_feed();
}

// ---- writing ----

void LineFile::check_writable() {
    if (!open_ || !out_buf_) fail(diag::write_error);
    if (readonly_) fail(diag::write_readonly);
}

void LineFile::append_blanks(std::size_t n) {
    while (n > 0) {
        if (out_len_ == out_cap_) flush();
        const std::size_t room = out_cap_ - out_len_;
        const std::size_t k = n < room ? n : room;
        std::memset(out_buf_.get() + out_len_, ' ', k);
        out_len_ += k;
        n -= k;
    }
}

void LineFile::append_slow(const char* bytes, std::size_t n) {
    flush();
    if (n >= out_cap_) {
        write_out(bytes, n);
        return;
    }
    std::memcpy(out_buf_.get(), bytes, n);
    out_len_ = n;
}

char* LineFile::reserve_slow(std::size_t n) {
    if (line_flush_ || n > out_cap_) return nullptr;
    flush();
    return out_buf_.get();
}

void LineFile::end_record() {
    const char lf = '\n';
    append(&lf, 1);
    if (line_flush_) flush();
}

void LineFile::flush() {
    if (out_len_ == 0) return;
    const std::size_t n = std::exchange(out_len_, 0);
    write_out(out_buf_.get(), n);
}

void LineFile::write_out(const char* bytes, std::size_t n) {
    if (sink_ != nullptr) {
        sink_->append(bytes, n);
        return;
    }
    if (behind_ != nullptr) {
        behind_->write({bytes, n});
        return;
    }
    while (n > 0) {
        const ssize_t put = ::write(fd_, bytes, n);
        if (put > 0) {
            bytes += put;
            n -= static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd_, POLLOUT, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (put < 0 && errno == EBADF && readonly_) fail(diag::write_readonly);
        fail(diag::write_error);
    }
}

}  // namespace textrec
