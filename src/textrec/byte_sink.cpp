/*
 * Passes bytes on to a file, standard output or a string. The file sink owns its handle and gives
 * it up on the first close, so close, remove and the destructor may follow one another in any
 * order.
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
    // The handle is emptied before the system's answer is known, so a failed close is not tried
    // again.
    return platform::close_file(std::exchange(handle_, platform::Handle{}));
}

platform::Outcome FileSink::remove() {
    close();
    return platform::remove_file(name_);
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
