// Reads a fuzz input front to back, so that a seed can be written by hand:
// numbers are little-endian, a text is a length byte and its bytes. Past the
// end every read gives zeros and empty texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t U32() { return static_cast<uint32_t>(U16() | static_cast<uint32_t>(U16()) << 16); }
    // A length byte, then that many bytes (fewer where the input ends).
    std::string Text() { return Bytes(Byte()); }
    std::string Bytes(size_t count)
    {
        size_t taken = count < m_size - m_at ? count : m_size - m_at;
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), taken);
        m_at += taken;
        return bytes;
    }
    // Everything not read yet.
    std::string Rest() { return Bytes(m_size - m_at); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A property of the code does not hold: says which on the standard error the
// process started with, and ends the run as a finding.
#define FUZZ_CHECK(condition, ...)                                                     \
    do {                                                                               \
        if (!(condition)) {                                                            \
            dprintf(2, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);    \
            dprintf(2, __VA_ARGS__);                                                   \
            dprintf(2, "\n");                                                          \
            abort();                                                                   \
        }                                                                              \
    } while (0)
