#include "tables/streams.h"

#include <algorithm>
#include <cstring>

namespace varnolix::tables {
namespace {

// Output is handed on in writes of this size.
constexpr std::size_t WriteSize = 1 << 18;

}  // namespace

std::ptrdiff_t StringSource::Read(char* buffer, std::size_t size) {
    const std::size_t count = std::min({size, chunk_, text_.size() - pos_});
    std::memcpy(buffer, text_.data() + pos_, count);
    pos_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

RowWriter::RowWriter(ByteSink& sink, bool flushEachRow) : sink_(sink), flushEachRow_(flushEachRow) {}

char* RowWriter::Room(std::size_t size) {
    if (capacity_ - used_ < size) {
        Flush();
        // Made on first use: a run of a few rows, or a test, never needs it whole.
        if (capacity_ < size) {
            capacity_ = std::max(size, 2 * WriteSize);
            buffer_.reset(new char[capacity_]);
        }
    }
    return buffer_.get() + used_;
}

void RowWriter::Wrote(std::size_t size) {
    used_ += size;
    if (flushEachRow_ || used_ >= WriteSize) {
        Flush();
    }
}

void RowWriter::EndRow() {
    if (row_.empty()) {
        return;  // nothing to write, and there may be no buffer yet to write it to
    }
    // Room() may hand the row on itself, when it flushes; what is left of it
    // is copied after.
    char* const room = Room(row_.size());
    std::memcpy(room, row_.data(), row_.size());
    const std::size_t size = row_.size();
    row_.clear();
    Wrote(size);
}

bool RowWriter::Flush() {
    if (!failed_ && used_ > 0) {
        failed_ = !sink_.Write(std::string_view(buffer_.get(), used_));
    }
    used_ = 0;
    // Text that no row has ended yet (a usage text, a listing) goes after.
    if (!failed_ && !row_.empty()) {
        failed_ = !sink_.Write(row_);
    }
    row_.clear();
    return !failed_;
}

}  // namespace varnolix::tables
