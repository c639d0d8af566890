#include "line_writer.hpp"

#include <utility>

#include "failure.hpp"
#include "fast_paths.hpp"
#include "names.hpp"

namespace textrec {

LineWriter::LineWriter(std::unique_ptr<ByteSink> sink, std::unique_ptr<char[]> buffer, std::size_t capacity, int unit,
                       std::string name)
    : sink_(std::move(sink)), unit_(unit), name_(std::move(name)), buffer_(std::move(buffer)), capacity_(capacity) {}

LineWriter LineWriter::openreplace(std::string_view path, int unit, std::span<const KeptFile> kept) {
    // The buffer first: memory running out leaves no file behind.
    auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
    std::string name = resolve_name(path);
    if (name.empty()) throw IoFailure(diag::name_error, unit, name);
    // The fast open first tries to make the file: one the open made is new
    // and empty, so it is none of the inputs and has nothing to empty. Any
    // other file, and every file of the plain open, is looked at first.
    const platform::Opened opened =
        fast_paths::open ? platform::open_or_create_for_writing(name) : platform::open_for_writing(name);
    if (opened.fault != platform::Fault::none) throw IoFailure(open_diagnostic(opened.fault), unit, name);
    auto sink = std::make_unique<FileSink>(opened.handle, name);
    // What the open made is a regular file.
    bool regular = true;
    bool gave_up = false;
    if (!opened.created) {
        // Opened without emptying it, so that it can be told apart from the
        // inputs first: the one system call also says whether to empty it.
        const std::optional<platform::FileFacts> facts = platform::file_facts(opened.handle);
        if (!facts) throw IoFailure(diag::open_failure, unit, name);
        for (const KeptFile& k : kept) {
            if (facts->id.known && facts->id == k.id) throw SameAsKeptFile{name, k.description};
        }
        // A FIFO or device has nothing to empty, and an empty file needs no call.
        if (!opened.read_only && facts->regular && facts->size > 0) {
            const platform::Outcome emptied = platform::truncate_file(opened.handle, 0);
            // Given up for a noted signal: the writer gives up as a flush does.
            if (!emptied && !emptied.interrupted) throw IoFailure(diag::open_failure, unit, name);
            gave_up = emptied.interrupted;
        }
        regular = facts->regular;
    }
    LineWriter writer(std::move(sink), std::move(buffer), buffer_size, unit, std::move(name));
    writer.read_only_ = opened.read_only;
    writer.regular_ = regular;
    writer.gave_up_ = gave_up;
    return writer;
}

LineWriter LineWriter::console() {
    LineWriter writer(std::make_unique<ConsoleSink>(), std::make_unique_for_overwrite<char[]>(buffer_size), buffer_size,
                      -1, platform::stream_name(platform::standard_output(), "stdout"));
    // A person at a terminal sees every line as it is written.
    writer.line_flush_ = platform::is_terminal(platform::standard_output());
    return writer;
}

LineWriter LineWriter::to_memory(std::string* bytes, int unit, std::string name) {
    constexpr std::size_t memory_buffer_size = 4096;
    return {std::make_unique<MemorySink>(bytes), std::make_unique_for_overwrite<char[]>(memory_buffer_size),
            memory_buffer_size, unit, std::move(name)};
}

LineWriter& LineWriter::operator=(LineWriter&& other) noexcept {
    if (this != &other) {
        release();
        sink_ = std::move(other.sink_);
        unit_ = other.unit_;
        name_ = std::move(other.name_);
        read_only_ = other.read_only_;
        regular_ = other.regular_;
        line_flush_ = other.line_flush_;
        gave_up_ = other.gave_up_;
        buffer_ = std::move(other.buffer_);
        capacity_ = std::exchange(other.capacity_, 0);
        length_ = std::exchange(other.length_, 0);
        sent_ = other.sent_;
        whole_lines_ = other.whole_lines_;
        not_cut_because_ = std::move(other.not_cut_because_);
    }
    return *this;
}

LineWriter::~LineWriter() { release(); }

// Closes without throwing, keeping every whole line written so far: for a
// run that ends by a failure while the stack unwinds.
void LineWriter::release() noexcept {
    if (!sink_) return;
    if (!read_only_) {
        try {
            flush();
        } catch (const IoFailure&) {
            // The failure is the one being reported already.
        }
        // A flush that gave way to a signal may have sent part of a line.
        cut_back_to_whole_lines();
    }
    sink_->close();
    sink_.reset();
}

void LineWriter::fail(int number) const { throw IoFailure(number, unit_, name_); }

void LineWriter::check_writable() const {
    if (!sink_) fail(diag::write_error);
    if (read_only_) fail(diag::write_readonly);
}

void LineWriter::append_slow(std::string_view bytes) {
    while (!bytes.empty()) {
        if (length_ == capacity_) flush();
        const std::size_t k = bytes.size() < capacity_ - length_ ? bytes.size() : capacity_ - length_;
        std::memcpy(buffer_.get() + length_, bytes.data(), k);
        length_ += k;
        bytes.remove_prefix(k);
    }
}

void LineWriter::append_blanks(std::size_t n) {
    while (n > 0) {
        if (length_ == capacity_) flush();
        const std::size_t k = n < capacity_ - length_ ? n : capacity_ - length_;
        std::memset(buffer_.get() + length_, ' ', k);
        length_ += k;
        n -= k;
    }
}

void LineWriter::end_line() {
    if (length_ == capacity_) flush();
    buffer_[length_++] = '\n';
    if (line_flush_) flush();
}

void LineWriter::note_sent(const char* bytes, std::size_t n) {
    for (std::size_t i = n; i > 0; --i) {
        if (bytes[i - 1] == '\n') {
            whole_lines_ = sent_ + i;
            break;
        }
    }
    sent_ += n;
}

void LineWriter::flush() {
    if (length_ == 0 || !sink_) return;
    const std::size_t n = std::exchange(length_, 0);
    if (gave_up_) return;
    std::size_t written = 0;
    const platform::Fault fault = sink_->write(buffer_.get(), n, written);
    note_sent(buffer_.get(), written);
    if (fault == platform::Fault::none) return;
    if (fault == platform::Fault::interrupted) {
        gave_up_ = true;
        return;
    }
    cut_back_to_whole_lines();
    fail(diag::write_error);
}

// What went out of a line that was not finished is taken back. A FIFO or a
// device has handed it on already.
void LineWriter::cut_back_to_whole_lines() {
    if (sent_ == whole_lines_ || !regular_) return;
    const platform::Outcome cut = sink_->cut_to(whole_lines_);
    if (cut) {
        sent_ = whole_lines_;
    } else {
        not_cut_because_ = cut.reason;
    }
}

void LineWriter::closefile() {
    if (!sink_) return;
    if (!read_only_) flush();
    const bool closed = sink_->close();
    sink_.reset();
    if (!closed && !read_only_) fail(diag::write_error);
}

std::optional<UnfinishedFile> LineWriter::abandon() {
    if (!sink_ || read_only_) {
        release();
        return std::nullopt;
    }
    length_ = 0;
    using Fate = UnfinishedFile::Fate;
    Fate fate = Fate::not_regular;
    platform::Outcome removed;
    std::optional<UnfinishedFile> shared;
    if (regular_) {
        // Cut back first, while the file is open: where it cannot be removed,
        // it then still ends after its last whole line.
        cut_back_to_whole_lines();
        // A name that is a link, or a file with other names, may be the
        // user's own file written through: it is left, cut back, and not
        // removed with the name.
        shared = sink_->shared_with_other_names();
        if (shared) {
            fate = shared->fate;
            sink_->close();
        } else {
            removed = sink_->remove();
            fate = removed ? Fate::removed : Fate::not_removed;
        }
    } else {
        sink_->close();
    }
    sink_.reset();
    // The file is dealt with before the words about it are gathered, which
    // may need memory that is running out.
    const bool left = fate != Fate::removed && fate != Fate::not_regular;
    UnfinishedFile file{name_, fate, removed.reason, left ? not_cut_because_ : std::string(), {}, 1};
    if (shared) {
        file.link_target = std::move(shared->link_target);
        file.names = shared->names;
    }
    return file;
}

std::optional<UnfinishedFile> LineWriter::keep_unfinished() {
    release();
    if (read_only_) return std::nullopt;
    return UnfinishedFile{name_, UnfinishedFile::Fate::kept, {}, not_cut_because_, {}, 1};
}

}  // namespace textrec
