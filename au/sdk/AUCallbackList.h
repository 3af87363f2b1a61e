#pragma once

// A fixed number of callback registrations that the audio thread walks without a lock, without
// allocating and without waiting. Adding and removing happen on host threads, one at a time (the
// owner serialises them); each slot carries a sequence count, so a walk never calls half an
// entry. A registration removed while a walk runs may still be called by that walk.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename Entry, std::size_t Capacity>
class AUCallbackList {
    static_assert(std::is_trivially_copyable_v<Entry>);
    static constexpr std::size_t kWords =
        (sizeof(Entry) + sizeof(std::uintptr_t) - 1) / sizeof(std::uintptr_t);

public:
    static constexpr std::size_t kCapacity = Capacity;

    // [main thread] False when every slot is taken.
    bool Add(const Entry& entry) {
        for (Slot& slot : mSlots) {
            if (!slot.used.load(std::memory_order_relaxed)) {
                Write(slot, &entry);
                return true;
            }
        }
        return false;
    }

    // [main thread] Removes every entry that `matches`; returns how many.
    template <typename Predicate>
    std::size_t RemoveIf(Predicate matches) {
        std::size_t removed = 0;
        for (Slot& slot : mSlots) {
            if (!slot.used.load(std::memory_order_relaxed)) continue;
            const Entry entry = Unpack(slot);
            if (matches(entry)) {
                Write(slot, nullptr);
                ++removed;
            }
        }
        return removed;
    }

    // [any thread, the audio thread included] Calls `visit` with each entry; no lock, no
    // allocation.
    template <typename Visitor>
    void ForEach(Visitor visit) const {
        for (const Slot& slot : mSlots) {
            // A slot that is being added or removed at this moment is passed over: the walk never
            // waits, and an entry that comes or goes while it runs may or may not be called.
            const unsigned before = slot.sequence.load(std::memory_order_acquire);
            if ((before & 1u) != 0 || !slot.used.load(std::memory_order_relaxed)) continue;
            const Entry entry = Unpack(slot);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (slot.sequence.load(std::memory_order_relaxed) != before) continue;
            visit(entry);
        }
    }

private:
    struct Slot {
        std::atomic<unsigned> sequence{0};
        std::atomic<bool> used{false};
        std::array<std::atomic<std::uintptr_t>, kWords> words{};
    };

    static Entry Unpack(const Slot& slot) {
        std::uintptr_t raw[kWords];
        for (std::size_t i = 0; i < kWords; ++i)
            raw[i] = slot.words[i].load(std::memory_order_relaxed);
        Entry entry;
        std::memcpy(&entry, raw, sizeof(Entry));
        return entry;
    }

    // Null clears the slot.
    static void Write(Slot& slot, const Entry* entry) {
        std::uintptr_t raw[kWords] = {};
        if (entry != nullptr) std::memcpy(raw, entry, sizeof(Entry));
        const unsigned sequence = slot.sequence.load(std::memory_order_relaxed);
        slot.sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        slot.used.store(entry != nullptr, std::memory_order_relaxed);
        for (std::size_t i = 0; i < kWords; ++i)
            slot.words[i].store(raw[i], std::memory_order_relaxed);
        slot.sequence.store(sequence + 2, std::memory_order_release);
    }

    std::array<Slot, Capacity> mSlots{};
};
