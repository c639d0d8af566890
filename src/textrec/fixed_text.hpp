#pragma once
// Fixed-width, blank-padded character fields and the text operations on them.
// The blank is the space character alone: tabs, NULs and CRs are ordinary text.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace textrec {

// Stores the first `width` bytes of `value` into `dst`, padding with blanks.
inline void store_text(char* dst, std::size_t width, std::string_view value) {
    const std::size_t n = value.size() < width ? value.size() : width;
    if (n != 0) std::memcpy(dst, value.data(), n);
    if (n < width) std::memset(dst + n, ' ', width - n);
}

template <std::size_t W>
class FixedText {
public:
    static constexpr std::size_t width = W;

    FixedText() { chars_.fill(' '); }
    explicit FixedText(std::string_view value) { assign(value); }

    // Storing rule: cut at W characters, or pad with blanks up to W.
    void assign(std::string_view value) { store_text(chars_.data(), W, value); }
    void clear() { chars_.fill(' '); }

    std::string_view view() const { return {chars_.data(), W}; }
    char* data() { return chars_.data(); }
    const char* data() const { return chars_.data(); }

    friend bool operator==(const FixedText&, const FixedText&) = default;

private:
    std::array<char, W> chars_;
};

// Number of characters up to the last non-blank; 0 when all are blank.
inline int trimlength(std::string_view text) {
    std::size_t n = text.size();
    // A path field is mostly blanks: eight of them are passed at a time.
    while (n >= 8 && std::memcmp(text.data() + n - 8, "        ", 8) == 0) n -= 8;
    while (n > 0 && text[n - 1] == ' ') --n;
    return static_cast<int>(n);
}

// The characters up to the last non-blank.
inline std::string_view trimmed(std::string_view text) {
    return text.substr(0, static_cast<std::size_t>(trimlength(text)));
}

// 1-based position of the first occurrence of `needle`, byte for byte; 0 when absent.
inline int findtext(std::string_view text, std::string_view needle) {
    const std::size_t at = text.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Equality after padding the shorter text with blanks.
inline bool sametext(std::string_view a, std::string_view b) {
    if (a.size() < b.size()) std::swap(a, b);
    if (a.substr(0, b.size()) != b) return false;
    for (std::size_t i = b.size(); i < a.size(); ++i)
        if (a[i] != ' ') return false;
    return true;
}

// Concatenation of the texts.
inline std::string jointext(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
}

}  // namespace textrec
