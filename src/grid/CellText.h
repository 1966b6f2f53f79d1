#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>

namespace qv {

// The text of one sheet cell in 16 bytes. Short texts live inline: up to 15 Latin-1 characters
// or up to 7 UTF-16 code units; longer texts own a heap copy. An empty cell is all zero bytes,
// so rows of empty cells cost nothing beyond their slots.
class CellText {
public:
    CellText() noexcept { std::memset(bytes_, 0, sizeof bytes_); }
    explicit CellText(QStringView text);
    CellText(const CellText& other);
    CellText(CellText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    CellText& operator=(const CellText& other);
    CellText& operator=(CellText&& other) noexcept;
    ~CellText() { Release(); }

    bool IsEmpty() const noexcept { return bytes_[kTag] == 0; }
    qsizetype Size() const noexcept;
    QString ToString() const;
    bool Equals(QStringView text) const;
    bool Contains(char16_t c) const noexcept;
    // Writes the characters to `out` (room for Size() of them) and answers how many it wrote.
    qsizetype WriteTo(QChar* out) const noexcept;

    // Calls f with a view of the text; inline texts are widened into a buffer on the stack,
    // so reading a cell never allocates.
    template <class F>
    decltype(auto) Visit(F&& f) const {
        const std::uint8_t tag = bytes_[kTag];
        if (tag == kHeapTag) {
            return f(QStringView(HeapData(), HeapSize()));
        }
        char16_t buffer[kMaxLatin1];
        const qsizetype n = Widen(buffer);
        return f(QStringView(buffer, n));
    }

    // Calls latin1(bytes, n) when the text is kept inline as Latin-1 (the common short cell;
    // an empty cell gives n == 0), utf16(view) otherwise; writers copy such bytes directly.
    template <class L, class U>
    decltype(auto) VisitEncoded(L&& latin1, U&& utf16) const {
        const std::uint8_t tag = bytes_[kTag];
        if (tag != kHeapTag && !(tag & kUtf16Flag)) {
            return latin1(static_cast<const std::uint8_t*>(bytes_), qsizetype(tag));
        }
        return Visit(std::forward<U>(utf16));
    }

private:
    static constexpr int kTag = 15;
    static constexpr int kMaxLatin1 = 15;
    static constexpr int kMaxUtf16 = 7;
    static constexpr std::uint8_t kUtf16Flag = 0x80;
    static constexpr std::uint8_t kHeapTag = 0xFF;

    void Assign(QStringView text);
    void Release() noexcept;
    qsizetype Widen(char16_t* buffer) const noexcept;
    const char16_t* HeapData() const noexcept {
        const char16_t* data;
        std::memcpy(&data, bytes_, sizeof data);
        return data;
    }
    qsizetype HeapSize() const noexcept {
        std::uint32_t size;
        std::memcpy(&size, bytes_ + 8, sizeof size);
        return size;
    }

    alignas(8) std::uint8_t bytes_[16];
};

static_assert(sizeof(CellText) == 16);

} // namespace qv
