// ComponentTable: a sorted array that doubles as it grows, allocated without exceptions so that
// a refused allocation only costs the record that needed it. Loading appends every record and
// sorts once: inserting each in its place, as the array was once filled, moved half the array
// per record and made a large lookup file take minutes.
#include "identity/componenttable.h"

#include <algorithm>
#include <new>

ComponentTable::ComponentTable() { Reserve(kFirstCapacity); }

bool ComponentTable::Reserve(std::size_t capacity) {
    std::unique_ptr<TranslationRecord*[]> grown(new (std::nothrow) TranslationRecord*[capacity]);
    if (!grown) return false;
    std::copy(records_.get(), records_.get() + count_, grown.get());
    records_ = std::move(grown);
    capacity_ = capacity;
    return true;
}

std::size_t ComponentTable::LowerBound(std::uint32_t key) const {
    std::size_t low = 0, high = count_;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (records_[middle]->key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// A bisection rather than a step over the equal keys: a lookup file may repeat one source
// text any number of times, and stepping over them one by one made loading quadratic.
std::size_t ComponentTable::UpperBound(std::uint32_t key) const {
    return key == UINT32_MAX ? count_ : LowerBound(key + 1);
}

bool ComponentTable::Grow() {
    return count_ < capacity_ || Reserve(capacity_ * 2) || Reserve(capacity_ + kFirstCapacity);
}

bool ComponentTable::Append(std::unique_ptr<TranslationRecord> record) {
    if (!record || !Grow()) return false;
    records_[count_++] = record.release();
    return true;
}

void ComponentTable::SortByKey() {
    TranslationRecord** records = records_.get();
    std::unique_ptr<TranslationRecord*[]> spare(new (std::nothrow) TranslationRecord*[count_ + 1]);
    if (!spare) {
        for (std::size_t i = 1; i < count_; ++i) {
            TranslationRecord* record = records[i];
            std::size_t at = i;
            for (; at > 0 && records[at - 1]->key > record->key; --at) records[at] = records[at - 1];
            records[at] = record;
        }
        return;
    }
    // Runs of `width` records are merged in pairs from one array into the other; on equal keys
    // the left run's record goes first, which keeps the order of addition.
    TranslationRecord** from = records;
    TranslationRecord** to = spare.get();
    for (std::size_t width = 1; width < count_; width *= 2) {
        for (std::size_t low = 0; low < count_; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count_);
            const std::size_t high = std::min(middle + width, count_);
            std::size_t left = low, right = middle, out = low;
            while (left < middle && right < high)
                to[out++] = from[right]->key < from[left]->key ? from[right++] : from[left++];
            while (left < middle) to[out++] = from[left++];
            while (right < high) to[out++] = from[right++];
        }
        std::swap(from, to);
    }
    if (from != records) std::copy(from, from + count_, records);
}

bool ComponentTable::Insert(std::unique_ptr<TranslationRecord> record) {
    if (!record || !Grow()) return false;
    std::size_t at = UpperBound(record->key);  // after its equals
    std::copy_backward(records_.get() + at, records_.get() + count_,
                       records_.get() + count_ + 1);
    records_[at] = record.release();
    ++count_;
    return true;
}

void ComponentTable::DeleteRecords() {
    for (std::size_t i = 0; i < count_; ++i) delete records_[i];
    count_ = 0;
}

void ComponentTable::Clear() {
    DeleteRecords();
    if (capacity_ != kFirstCapacity) {
        records_.reset();
        capacity_ = 0;
        Reserve(kFirstCapacity);
    }
}

const TranslationRecord* ComponentTable::Find(std::uint32_t key) const {
    std::size_t at = LowerBound(key);
    return at < count_ && records_[at]->key == key ? records_[at] : nullptr;
}
