// The Windows half of the platform layer. Names arrive as UTF-8 and reach the
// system through the wide-character calls; every handle is opened in binary
// (the Windows API has no text mode) and is not inherited.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace platform {

namespace {

// A Handle holds the system's HANDLE as a number.
HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle.value); }  // NOLINT(performance-no-int-to-ptr)

Handle wrap(HANDLE h) {
    // A process started without standard streams gets null for them.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return Handle{};
    return Handle{reinterpret_cast<std::intptr_t>(h)};
}

std::optional<std::wstring> widen(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (count <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count);
    return wide;
}

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    const int count = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string utf8(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), count, nullptr, nullptr);
    return utf8;
}

std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

// The system's own words for an error code, without the line end it adds.
std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? narrow(text, length) : "error " + std::to_string(error);
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The name the system is given, or why there is none. Without the "\\?\"
// prefix a name is limited to MAX_PATH characters once resolved; the limit is
// checked here so that every build of the system (and Wine) refuses the same
// names.
struct SystemName {
    std::wstring wide;
    Fault fault = Fault::none;
};

SystemName system_name(const std::string& name) {
    std::optional<std::wstring> wide = widen(name);
    // A NUL inside would end the system's name early, at another file.
    if (name.empty() || !wide || name.find('\0') != std::string::npos) return {{}, Fault::bad_name};
    if (!wide->starts_with(L"\\\\?\\")) {
        const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
        // The count includes the terminating null.
        if (needed == 0 || needed > MAX_PATH) return {{}, Fault::bad_name};
    }
    return {std::move(*wide), Fault::none};
}

// The system's own words for an error, without the line end and the full
// stop FormatMessage puts after them.
Outcome refused(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);  // NOLINT: the buffer's address goes in as the buffer
    std::string reason = length > 0 ? narrow(text, length) : std::string();
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    if (reason.empty()) reason = "system error " + std::to_string(error);
    return {false, std::move(reason)};
}

Fault fault_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return Fault::not_found;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return Fault::access_denied;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY: return Fault::bad_name;
        default: return Fault::failed;
    }
}

bool names_directory(const std::wstring& wide) {
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Why an open failed. Windows says "path not found" both for a missing
// folder and for a file where a folder is needed; the nearest part of the
// name that exists tells them apart, and a file there makes a bad name, as
// on other systems.
Fault open_fault(const std::wstring& wide, DWORD error) {
    if (error != ERROR_PATH_NOT_FOUND) return fault_of(error);
    std::wstring part(MAX_PATH + 1, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(part.size()), part.data(), nullptr);
    if (length == 0 || length >= part.size()) return fault_of(error);
    part.resize(length);
    for (std::size_t cut; (cut = part.find_last_of(L"\\/")) != std::wstring::npos && cut > 0;) {
        part.resize(cut);
        const DWORD attributes = ::GetFileAttributesW(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Fault::not_found : Fault::bad_name;
    }
    return fault_of(error);
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Noted by the console control handler, polled by the program's thread.
std::atomic<int> noted_signal{0};

// The program's one thread while it is inside a write that may block (a pipe
// or a console) or a read of a file (which a network share may stall), so
// that the console control handler, which Windows runs on a thread of its
// own, can cancel that call. The caller sets it before it looks at the note
// and the handler notes before it looks at it, so a call that began before
// the interrupt is always seen and one that begins after it (a last
// diagnostic) is never cancelled.
std::atomic<HANDLE> blocked_caller{nullptr};

// A handle on the calling thread that another thread can cancel its I/O by;
// it is made by the program's thread at its first call that may block and
// lasts as long as the process.
HANDLE calling_thread() {
    static const HANDLE self = ::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId());
    return self;
}

// Whether the call about to start may be cancelled: not once an interrupt
// is noted.
bool mark_call_cancellable() {
    const HANDLE self = calling_thread();
    if (self == nullptr) return false;
    blocked_caller.store(self);
    if (noted_signal.load() == 0) return true;
    blocked_caller.store(nullptr);
    return false;
}

// Cancels the call that was blocked when the interrupt came, again and
// again for a short while: it may be just about to start.
void cancel_blocked_call() {
    for (int round = 0; round < 400; ++round) {
        const HANDLE thread = blocked_caller.load();
        if (thread == nullptr) return;
        ::CancelSynchronousIo(thread);
        ::Sleep(5);
    }
}

BOOL WINAPI note_console_event(DWORD event) {
    int signal_number = 0;
    switch (event) {
        case CTRL_C_EVENT: signal_number = 2; break;
        case CTRL_BREAK_EVENT: signal_number = 15; break;
        case CTRL_CLOSE_EVENT: signal_number = 1; break;
        default: return FALSE;
    }
    int none = 0;
    noted_signal.compare_exchange_strong(none, signal_number);
    cancel_blocked_call();
    // The process ends as soon as this handler returns from a close, so it
    // waits here while the run stops by itself (removing its unfinished
    // file); Windows ends the process after about five seconds in any case.
    if (event == CTRL_CLOSE_EVENT) ::Sleep(5000);
    return TRUE;
}

// Console input is read as UTF-16 and handed on as UTF-8: reading a console
// bytewise with the UTF-8 code page loses every character beyond ASCII on
// many versions of Windows.
class ConsoleReader {
public:
    std::int64_t read(HANDLE console, char* buffer, std::size_t n) {
        while (pending_.size() == taken_) {
            wchar_t wide[1024];
            std::size_t count = 0;
            // Half a character may be left from the read before.
            if (high_surrogate_ != 0) wide[count++] = high_surrogate_;
            DWORD got = 0;
            if (!::ReadConsoleW(console, wide + count, static_cast<DWORD>(std::size(wide) - count), &got, nullptr))
                return -1;
            // Ctrl+C at the prompt returns nothing; the control handler has
            // decided what happens to the run.
            if (got == 0) continue;
            high_surrogate_ = 0;
            count += got;
            if (wide[count - 1] >= 0xD800 && wide[count - 1] <= 0xDBFF) high_surrogate_ = wide[--count];
            pending_ = narrow(wide, count);
            taken_ = 0;
        }
        const std::size_t put = std::min(n, pending_.size() - taken_);
        pending_.copy(buffer, put, taken_);
        taken_ += put;
        return static_cast<std::int64_t>(put);
    }

private:
    std::string pending_;
    std::size_t taken_ = 0;
    wchar_t high_surrogate_ = 0;
};

bool is_console_input(HANDLE h) {
    DWORD mode = 0;
    DWORD events = 0;
    return ::GetFileType(h) == FILE_TYPE_CHAR && ::GetConsoleMode(h, &mode) &&
           ::GetNumberOfConsoleInputEvents(h, &events);
}

UINT saved_input_code_page = 0;
UINT saved_output_code_page = 0;

void restore_code_pages() {
    if (saved_input_code_page != 0) ::SetConsoleCP(saved_input_code_page);
    if (saved_output_code_page != 0) ::SetConsoleOutputCP(saved_output_code_page);
}

}  // namespace

Opened open_for_reading(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return {Handle{}, system.fault};
    // Opening a named pipe that is busy fails at once; nothing here waits.
    HANDLE h = ::CreateFileW(system.wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A directory cannot be opened this way at all; on other systems it
        // opens and is refused as no regular file.
        if (error == ERROR_ACCESS_DENIED && names_directory(system.wide)) return {Handle{}, Fault::not_regular};
        return {Handle{}, open_fault(system.wide, error)};
    }
    const Handle handle = wrap(h);
    const std::optional<FileFacts> facts = file_facts(handle);
    if (!facts || !facts->regular) {
        ::CloseHandle(h);
        return {Handle{}, Fault::not_regular};
    }
    return {handle, Fault::none};
}

Opened open_for_writing(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return {Handle{}, system.fault};
    // FILE_READ_ATTRIBUTES: file_facts asks which file this is.
    HANDLE h = ::CreateFileW(system.wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (h != INVALID_HANDLE_VALUE) return {wrap(h), Fault::none, false, error != ERROR_ALREADY_EXISTS};
    if (error == ERROR_ACCESS_DENIED) {
        if (names_directory(system.wide)) return {Handle{}, Fault::failed};
        // A file that may only be read (the read-only attribute, or the
        // permissions) opens unchanged; the first write to it is refused.
        h = ::CreateFileW(system.wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        if (h != INVALID_HANDLE_VALUE) return {wrap(h), Fault::none, true};
    }
    return {Handle{}, open_fault(system.wide, error)};
}

// OPEN_ALWAYS tells whether the file was there, at no cost.
Opened open_or_create_for_writing(const std::string& name) { return open_for_writing(name); }

bool close_file(Handle handle) { return handle.valid() && ::CloseHandle(native(handle)) != 0; }

Outcome remove_file(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return {false, "bad file name"};
    if (::DeleteFileW(system.wide.c_str()) != 0) return {};
    return refused(::GetLastError());
}

std::optional<FileFacts> file_facts(Handle handle) {
    if (!handle.valid()) return std::nullopt;
    const HANDLE h = native(handle);
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return std::nullopt;
    FileFacts facts;
    BY_HANDLE_FILE_INFORMATION info{};
    // Pipes and consoles have no file index: their id stays unknown.
    if (type == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info)) {
        facts.id.volume = info.dwVolumeSerialNumber;
        facts.id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        facts.id.known = true;
        facts.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        facts.names = info.nNumberOfLinks > 0 ? info.nNumberOfLinks : 1;
    }
    return facts;
}

std::optional<NameFacts> name_facts(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return std::nullopt;
    // The entry itself: a reparse point is opened, not followed
    // (FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too).
    HANDLE h = ::CreateFileW(system.wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    if (!known) return std::nullopt;
    NameFacts facts;
    facts.symbolic_link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.id.volume = info.dwVolumeSerialNumber;
    facts.id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    facts.id.known = true;
    return facts;
}

std::string final_name(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return {};
    HANDLE h = ::CreateFileW(system.wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(h, full.data(), static_cast<DWORD>(full.size()), FILE_NAME_NORMALIZED);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(h, full.data(), static_cast<DWORD>(full.size()), FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(h);
    if (length == 0 || length >= full.size()) return {};
    full.resize(length);
    // The system's own form is "\\?\C:\..." or "\\?\UNC\server\...".
    if (full.starts_with(L"\\\\?\\UNC\\")) {
        full.replace(0, 8, L"\\\\");
    } else if (full.starts_with(L"\\\\?\\")) {
        full.erase(0, 4);
    }
    return narrow(full);
}

Outcome truncate_file(Handle handle, std::uint64_t size) {
    const HANDLE h = native(handle);
    // SetEndOfFile cuts at the file pointer; the pointer is put back after,
    // as a truncation elsewhere leaves it.
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(h, LARGE_INTEGER{}, &here, FILE_CURRENT)) return refused(::GetLastError());
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool cut = ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
    const DWORD error = cut ? NO_ERROR : ::GetLastError();
    const bool back = ::SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
    if (!cut) return refused(error);
    if (!back) return refused(::GetLastError());
    return {};
}

LockResult try_lock_exclusive(Handle handle) {
    // A lock on a range keeps other handles, ours too, from writing into it;
    // one byte at 2^62 stays out of every write.
    OVERLAPPED far_byte{};
    far_byte.OffsetHigh = DWORD{1} << 30;
    if (::LockFileEx(native(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_byte))
        return {};
    const DWORD error = ::GetLastError();
    std::string reason = system_message(error);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION)
        return {Lock::held_elsewhere, std::move(reason)};
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return {Lock::unsupported, std::move(reason)};
    return {Lock::failed, std::move(reason)};
}

std::int64_t read_bytes(Handle handle, char* buffer, std::size_t n) {
    const HANDLE h = native(handle);
    static const HANDLE console_input =
        is_console_input(::GetStdHandle(STD_INPUT_HANDLE)) ? ::GetStdHandle(STD_INPUT_HANDLE) : INVALID_HANDLE_VALUE;
    if (h == console_input) {
        static ConsoleReader reader;
        return reader.read(h, buffer, n);
    }
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, std::size_t{1} << 30));
    DWORD got = 0;
    const bool cancellable = mark_call_cancellable();
    const bool ok = ::ReadFile(h, buffer, want, &got, nullptr);
    const DWORD error = ok ? NO_ERROR : ::GetLastError();
    if (cancellable) blocked_caller.store(nullptr);
    if (ok) return got;
    // The writer of a pipe has gone: that is the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    if (error == ERROR_OPERATION_ABORTED && noted_signal.load() != 0) return read_interrupted;
    return -1;
}

Fault write_bytes(Handle handle, const char* bytes, std::size_t n, std::size_t& written) {
    written = 0;
    const HANDLE h = native(handle);
    // Only a pipe or a console keeps a writer waiting for somebody else.
    const bool may_block = ::GetFileType(h) != FILE_TYPE_DISK;
    while (written < n) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - written, std::size_t{1} << 30));
        const bool cancellable = may_block && mark_call_cancellable();
        DWORD put = 0;
        const bool ok = ::WriteFile(h, bytes + written, want, &put, nullptr);
        const DWORD error = ok ? NO_ERROR : ::GetLastError();
        if (cancellable) blocked_caller.store(nullptr);
        written += put;
        if (!ok)
            return error == ERROR_OPERATION_ABORTED && noted_signal.load() != 0 ? Fault::interrupted : Fault::failed;
        if (put == 0) return Fault::failed;
    }
    return Fault::none;
}

bool seek_to(Handle handle, std::uint64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(native(handle), position, nullptr, FILE_BEGIN) != 0;
}

std::int64_t read_at(Handle handle, std::uint64_t offset, char* buffer, std::size_t n) {
    const HANDLE h = native(handle);
    // A read with an offset moves the file pointer of a synchronous handle
    // past what it read; it is put back, so that the next read_bytes goes on
    // where it would have.
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(h, LARGE_INTEGER{}, &here, FILE_CURRENT)) return -1;
    std::size_t got = 0;
    bool failed = false;
    bool interrupted = false;
    while (got < n) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - got, std::size_t{1} << 30));
        DWORD put = 0;
        const bool cancellable = mark_call_cancellable();
        const bool ok = ::ReadFile(h, buffer + got, want, &put, &at);
        const DWORD error = ok ? NO_ERROR : ::GetLastError();
        if (cancellable) blocked_caller.store(nullptr);
        if (!ok) {
            interrupted = error == ERROR_OPERATION_ABORTED && noted_signal.load() != 0;
            failed = error != ERROR_HANDLE_EOF;
            break;
        }
        if (put == 0) break;
        got += put;
    }
    const bool back = ::SetFilePointerEx(h, here, nullptr, FILE_BEGIN) != 0;
    if (interrupted) return read_interrupted;
    if (!back || failed) return -1;
    return static_cast<std::int64_t>(got);
}

Handle standard_input() { return wrap(::GetStdHandle(STD_INPUT_HANDLE)); }
Handle standard_output() { return wrap(::GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle standard_error() { return wrap(::GetStdHandle(STD_ERROR_HANDLE)); }

bool is_terminal(Handle handle) {
    // NUL is a character device too, but no console.
    DWORD mode = 0;
    return handle.valid() && ::GetFileType(native(handle)) == FILE_TYPE_CHAR && ::GetConsoleMode(native(handle), &mode);
}

bool input_is_interactive() { return is_terminal(standard_input()); }

std::string stream_name(Handle handle, std::string_view fallback) {
    if (!is_terminal(handle)) return std::string(fallback);
    return is_console_input(native(handle)) ? "CONIN$" : "CONOUT$";
}

bool is_absolute(std::string_view name) {
    if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1])) return true;  // UNC or \\?\ .
    const bool drive = name.size() >= 3 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive && name[1] == ':' && is_separator(name[2]);
}

bool starts_at_home(std::string_view name) { return name.size() >= 2 && name[0] == '~' && is_separator(name[1]); }

std::optional<std::string> home_directory() {
    for (const wchar_t* variable : {L"HOME", L"USERPROFILE"}) {
        const wchar_t* value = ::_wgetenv(variable);
        if (value != nullptr) return narrow(value, std::wcslen(value));
    }
    return std::nullopt;
}

std::string working_directory() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring wide(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, wide.data());
    if (length == 0 || length >= needed) return {};
    wide.resize(length);
    return narrow(wide);
}

char separator() { return '\\'; }

std::string full_name(const std::string& name) {
    const std::optional<std::wstring> wide = widen(name);
    // A name with a NUL inside names no file, and keeps it: the system's
    // full name would stop at the NUL.
    if (name.empty() || !wide || name.find('\0') != std::string::npos) return name;
    const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return name;
    full.resize(length);
    return narrow(full);
}

bool names_non_directory(const std::string& name) {
    const SystemName system = system_name(name);
    if (system.fault != Fault::none) return false;
    // Opened, not asked by name, so that a symbolic link is followed to what
    // it names (FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too).
    HANDLE h = ::CreateFileW(system.wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    // A device such as NUL has no such information and is no directory.
    const bool directory =
        ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(h);
    return !directory;
}

int process_id() { return static_cast<int>(::GetCurrentProcessId()); }

void prepare_process() {
    // No message box for a drive without a disk: the open simply fails.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Names and answers typed at the console are UTF-8, as is every name
    // the program gives back.
    const UINT input_code_page = ::GetConsoleCP();
    const UINT output_code_page = ::GetConsoleOutputCP();
    if (input_code_page == 0 && output_code_page == 0) return;  // no console
    if (input_code_page != CP_UTF8 && ::SetConsoleCP(CP_UTF8)) saved_input_code_page = input_code_page;
    if (output_code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) saved_output_code_page = output_code_page;
    std::atexit(restore_code_pages);
}

InterruptGuard::InterruptGuard() {
    noted_signal.store(0);
    ::SetConsoleCtrlHandler(note_console_event, TRUE);
}

InterruptGuard::~InterruptGuard() { ::SetConsoleCtrlHandler(note_console_event, FALSE); }

int noted_interrupt() { return noted_signal.load(std::memory_order_relaxed); }

// Windows has no termination request to wait for: the pause reads its
// answer from the input, and the end of the input ends the run.
bool wait_for_termination_request(void (*)(void*), void*) { return false; }

}  // namespace platform
