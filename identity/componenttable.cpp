// ComponentTable: a sorted array that grows in steps of 64 slots, allocated without
// exceptions so that a refused allocation only costs the record that needed it.
#include "identity/componenttable.h"

#include <algorithm>
#include <new>

ComponentTable::ComponentTable() { Reserve(kCapacityStep); }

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
    std::size_t low = 0, high = count_;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (records_[middle]->key <= key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool ComponentTable::Insert(std::unique_ptr<TranslationRecord> record) {
    if (!record) return false;
    if (count_ == capacity_ && !Reserve(capacity_ + kCapacityStep)) return false;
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
    if (capacity_ != kCapacityStep) {
        records_.reset();
        capacity_ = 0;
        Reserve(kCapacityStep);
    }
}

const TranslationRecord* ComponentTable::Find(std::uint32_t key) const {
    std::size_t at = LowerBound(key);
    return at < count_ && records_[at]->key == key ? records_[at] : nullptr;
}
