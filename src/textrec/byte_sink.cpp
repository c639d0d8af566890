/*
 * Writes bytes to a file, to standard output or to memory through the same form of call, which
 * returns a fault and sets the count written. The file sink closes its handle when destroyed, and
 * it reaches the file by handle for writing but by name for removal.
 */
#include "byte_sink.hpp"

#include <utility>

namespace textrec {

FileSink::~FileSink() { close(); }

platform::Fault FileSink::write(const char* bytes, std::size_t n, std::size_t& written) {
    return platform::write_bytes(handle_, bytes, n, written);
}

platform::Outcome FileSink::cut_to(std::uint64_t size) {
    if (!handle_.valid()) return {false, "the file is closed"};
    return platform::truncate_file(handle_, size);
}

bool FileSink::close() {
    if (!handle_.valid()) return true;
    // The member is replaced before the close runs, so a close that fails is not repeated on the
    // same handle.
    return platform::close_file(std::exchange(handle_, platform::Handle{}));
}

platform::Outcome FileSink::remove() {
    // Closed first, since some systems refuse to remove an open file.
    close();
    return platform::remove_file(name_);
}

std::optional<UnfinishedFile> FileSink::shared_with_other_names() const {
    using Fate = UnfinishedFile::Fate;
    const std::optional<platform::NameFacts> under_name = platform::name_facts(name_);
    if (under_name && under_name->symbolic_link) {
        UnfinishedFile file;
        file.fate = Fate::symbolic_link;
        file.link_target = platform::final_name(name_);
        return file;
    }
    const std::optional<platform::FileFacts> open_file = platform::file_facts(handle_);
    // Where the system cannot say which file either is, the name is taken
    // for the file's, as before such files were looked at.
    if (!open_file || !open_file->id.known) return std::nullopt;
    // Nothing under the name, or a different file there, means the open file is no longer the one
    // the name leads to.
    if (!under_name || (under_name->id.known && under_name->id != open_file->id)) {
        UnfinishedFile file;
        file.fate = Fate::name_moved;
        return file;
    }
    // More than one name means hard links: removing this name would leave the contents under
    // another.
    if (open_file->names > 1) {
        UnfinishedFile file;
        file.fate = Fate::more_names;
        file.names = open_file->names;
        return file;
    }
    return std::nullopt;
}

platform::Fault ConsoleSink::write(const char* bytes, std::size_t n, std::size_t& written) {
    return platform::write_bytes(platform::standard_output(), bytes, n, written);
}

platform::Fault MemorySink::write(const char* bytes, std::size_t n, std::size_t& written) {
    bytes_->append(bytes, n);
    written = n;
    return platform::Fault::none;
}

}  // namespace textrec
