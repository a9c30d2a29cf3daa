#pragma once
// Room in memory for the pictures decoded at the same time. A decoder that
// is about to take much memory (a progressive JPEG keeps every coefficient,
// a picture decoded whole keeps every pixel) asks for it first and may have
// to wait while other decodes hold the room; whoever hands the decoder a
// DecodeMemory (the workers of a convert run share one) says how much room
// there is.
#include <cstdint>
#include <utility>

namespace panelcast {

class DecodeMemory {
public:
    virtual ~DecodeMemory() = default;
    // Returns once bytes may be taken beside what the other decodes hold,
    // and holds them until Give(bytes). Called on the decoding thread, with
    // no lock of the decoder's held.
    virtual void Take(std::uint64_t bytes) = 0;
    virtual void Give(std::uint64_t bytes) = 0;
};

// Holds bytes of memory from its start to its end (nothing without memory).
class DecodeMemoryHold {
public:
    DecodeMemoryHold() = default;
    DecodeMemoryHold(DecodeMemory* memory, std::uint64_t bytes) : memory(memory), bytes(bytes) {
        if (memory) memory->Take(bytes);
    }
    ~DecodeMemoryHold() {
        if (memory) memory->Give(bytes);
    }
    DecodeMemoryHold(DecodeMemoryHold&& other) noexcept
        : memory(std::exchange(other.memory, nullptr)), bytes(other.bytes) {}
    DecodeMemoryHold& operator=(DecodeMemoryHold&& other) noexcept {
        if (this != &other) {
            if (memory) memory->Give(bytes);
            memory = std::exchange(other.memory, nullptr);
            bytes = other.bytes;
        }
        return *this;
    }

private:
    DecodeMemory* memory = nullptr;
    std::uint64_t bytes = 0;
};

}  // namespace panelcast
