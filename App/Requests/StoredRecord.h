#pragma once
// A record read from a document, or, when it does not decode, the stored value exactly as it was read.
// Lists of such records keep every element: one unreadable element (written by a newer version, or damaged)
// neither empties its list nor is lost when the document is saved again.

#include <variant>

#include "Platform/Foundation/Coding.h"

namespace tarn {

template <class T> struct StoredRecord {
    std::variant<T, foundation::Value> content;

    StoredRecord(T record) : content(std::move(record)) {}
    static StoredRecord unreadable(foundation::Value raw) { return StoredRecord(std::move(raw)); }

    // The decoded record; nothing for a value that did not decode.
    const T* record() const { return std::get_if<T>(&content); }
    T* record() { return std::get_if<T>(&content); }
    const foundation::Value* raw() const { return std::get_if<foundation::Value>(&content); }

private:
    explicit StoredRecord(foundation::Value raw) : content(std::move(raw)) {}
};

}  // namespace tarn

template <class T> struct foundation::Coding<tarn::StoredRecord<T>> {
    static Value encode(const tarn::StoredRecord<T>& stored) {
        if (const T* record = stored.record()) return Coding<T>::encode(*record);
        return *stored.raw();
    }
    static tarn::StoredRecord<T> decode(const Decoder& d) {
        try {
            return tarn::StoredRecord<T>(Coding<T>::decode(d));
        } catch (const DecodingError&) {
            return tarn::StoredRecord<T>::unreadable(d.value());
        }
    }
};
