#include "grid/CellText.h"

#include <memory>
#include <utility>

namespace qv {

CellText::CellText(QStringView text) {
    std::memset(bytes_, 0, sizeof bytes_);
    Assign(text);
}

CellText::CellText(const CellText& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    if (other.bytes_[kTag] == kHeapTag) {
        std::memset(bytes_, 0, sizeof bytes_);
        Assign(QStringView(other.HeapData(), other.HeapSize()));
    }
}

CellText& CellText::operator=(const CellText& other) {
    if (this != &other) {
        CellText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CellText& CellText::operator=(CellText&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    return *this;
}

void CellText::Assign(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0) {
        return;
    }
    const char16_t* src = text.utf16();
    if (n <= kMaxLatin1) {
        // Narrowed in one pass without an early exit; kept when all characters together fit.
        char16_t bits = 0;
        for (qsizetype i = 0; i < n; ++i) {
            bits |= src[i];
            bytes_[i] = static_cast<std::uint8_t>(src[i]);
        }
        if (bits < 0x100) {
            bytes_[kTag] = static_cast<std::uint8_t>(n);
            return;
        }
        std::memset(bytes_, 0, sizeof bytes_); // the wider forms start from an empty cell
    }
    if (n <= kMaxUtf16) {
        std::memcpy(bytes_, src, static_cast<size_t>(n) * sizeof(char16_t));
        bytes_[kTag] = static_cast<std::uint8_t>(kUtf16Flag | n);
        return;
    }
    // The cell owns this copy; Release frees it.
    auto heap = std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(n));
    std::memcpy(heap.get(), src, static_cast<size_t>(n) * sizeof(char16_t));
    const char16_t* data = heap.release();
    const auto size = static_cast<std::uint32_t>(n);
    std::memcpy(bytes_, &data, sizeof data);
    std::memcpy(bytes_ + 8, &size, sizeof size);
    bytes_[kTag] = kHeapTag;
}

void CellText::Release() noexcept {
    if (bytes_[kTag] == kHeapTag) {
        std::unique_ptr<const char16_t[]> owned(HeapData());
    }
    std::memset(bytes_, 0, sizeof bytes_);
}

qsizetype CellText::Widen(char16_t* buffer) const noexcept {
    const std::uint8_t tag = bytes_[kTag];
    if (tag & kUtf16Flag) {
        const qsizetype n = tag & 0x7F;
        std::memcpy(buffer, bytes_, static_cast<size_t>(n) * sizeof(char16_t));
        return n;
    }
    for (int i = 0; i < tag; ++i) {
        buffer[i] = bytes_[i];
    }
    return tag;
}

qsizetype CellText::Size() const noexcept {
    const std::uint8_t tag = bytes_[kTag];
    if (tag == kHeapTag) {
        return HeapSize();
    }
    return (tag & kUtf16Flag) ? (tag & 0x7F) : tag;
}

QString CellText::ToString() const {
    const std::uint8_t tag = bytes_[kTag];
    if (tag == 0) {
        return QString();
    }
    if (tag == kHeapTag) {
        return QString(reinterpret_cast<const QChar*>(HeapData()), HeapSize());
    }
    if (!(tag & kUtf16Flag)) {
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes_), tag);
    }
    return Visit([](QStringView view) { return view.toString(); });
}

bool CellText::Contains(char16_t c) const noexcept {
    const std::uint8_t tag = bytes_[kTag];
    if (tag != kHeapTag && !(tag & kUtf16Flag)) {
        return c < 0x100 && std::memchr(bytes_, int(c), tag) != nullptr;
    }
    return Visit([c](QStringView view) { return view.contains(QChar(c)); });
}

qsizetype CellText::WriteTo(QChar* out) const noexcept {
    const std::uint8_t tag = bytes_[kTag];
    if (tag == kHeapTag) {
        const qsizetype n = HeapSize();
        std::memcpy(static_cast<void*>(out), HeapData(), size_t(n) * sizeof(char16_t));
        return n;
    }
    if (tag & kUtf16Flag) {
        const qsizetype n = tag & 0x7F;
        std::memcpy(static_cast<void*>(out), bytes_, size_t(n) * sizeof(char16_t));
        return n;
    }
    for (int i = 0; i < tag; ++i) {
        out[i] = QChar(char16_t(bytes_[i]));
    }
    return tag;
}

bool CellText::Equals(QStringView text) const {
    if (text.size() != Size()) {
        return false;
    }
    return Visit([text](QStringView view) { return view == text; });
}

} // namespace qv
