// The translations of one product component: the records of its lookup file, sorted by text
// key so that a lookup is one bisection. Records with equal keys keep the order in which they
// were added, so the first record of a lookup file wins. A file's records are appended as they
// are read and sorted once at the end (n log n); Insert keeps the order record by record, for
// the odd record added to a table already sorted.
#ifndef IDENTITY_COMPONENTTABLE_H
#define IDENTITY_COMPONENTTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct TranslationRecord {
    TranslationRecord(std::uint32_t key, std::uint32_t secondNumber, std::string source,
                      std::string translated)
        : key(key), secondNumber(secondNumber), source(std::move(source)),
          translated(std::move(translated)) {}

    std::uint32_t key;           // text key of the unescaped source text
    std::uint32_t secondNumber;  // the record's second number, kept as read
    std::string source;          // unescaped
    std::string translated;      // unescaped; what a lookup delivers
};

class ComponentTable {
public:
    // The array's first capacity; it doubles as it fills (or, when no memory is found for
    // that, grows by this many slots).
    static const std::size_t kFirstCapacity = 64;

    ComponentTable();
    ~ComponentTable() { DeleteRecords(); }
    ComponentTable(const ComponentTable&) = delete;
    ComponentTable& operator=(const ComponentTable&) = delete;

    // Takes the record; its place follows every record with the same key. Answers false, and
    // frees the record, when the array is full and cannot grow.
    bool Insert(std::unique_ptr<TranslationRecord> record);
    // Takes the record at the end, whatever its key: Find answers for it only once SortByKey
    // has run. False, as for Insert, when the array cannot grow.
    bool Append(std::unique_ptr<TranslationRecord> record);
    // Sorts the records by key, stably: a bottom-up merge through a second array, or, when no
    // memory is found for that, by insertion in place (the same order, more slowly).
    void SortByKey();
    // Frees every record and brings a grown array back to its first capacity.
    void Clear();

    // The first record inserted with this key, or null.
    const TranslationRecord* Find(std::uint32_t key) const;

    int Loaded() const { return loaded_; }
    // Set once a lookup file has been read whole; never cleared afterwards.
    void MarkLoaded() { loaded_ = 1; }

    std::size_t Count() const { return count_; }
    std::size_t Capacity() const { return capacity_; }
    const TranslationRecord& At(std::size_t index) const { return *records_[index]; }

private:
    // Index of the first record whose key is not below the given one (unsigned order).
    std::size_t LowerBound(std::uint32_t key) const;
    // Index of the first record whose key is above the given one (unsigned order).
    std::size_t UpperBound(std::uint32_t key) const;
    bool Reserve(std::size_t capacity);
    // Room for one more record: false when the array is full and cannot grow.
    bool Grow();
    void DeleteRecords();

    int loaded_ = 0;
    // Owned records. Plain pointers, so that the sort and an insertion move pointers only.
    std::unique_ptr<TranslationRecord*[]> records_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

#endif
