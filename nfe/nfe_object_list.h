#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/rtl/exceptions.h"

namespace nfe {

// An ordered list of objects, indexed from 0, that owns its entries and frees them with itself.
template <class T> class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    // The entry at a position; a position outside the list raises EListError.
    T& Items(int index) const {
        if (index < 0 || index >= Count())
            throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return *items_[static_cast<size_t>(index)];
    }
    T& operator[](int index) const { return Items(index); }

    // Appends an entry (the list takes it over) and returns it.
    T& Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return *items_.back();
    }
    // Appends a new entry made by its constructor and returns it.
    T& Add() { return Add(std::make_unique<T>()); }

    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace nfe
