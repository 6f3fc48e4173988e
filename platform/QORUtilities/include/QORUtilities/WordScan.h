#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor
{

// Scanning a short text eight bytes at a time, for the readers that look at every byte of every
// line or path they are given (a call of memchr per character sought costs more than the whole
// word test on the lines and paths of a command text).
//
// A mask has the high bit of a byte set where that byte matches and no other bit. The masks are
// exact: no carry or borrow crosses from one byte into the next, so every flagged byte matches
// and every matching byte is flagged (not only the first). Byte k of a word is the text's byte
// k, whatever the machine's byte order.
namespace wordscan
{

using Word = std::uint64_t;
constexpr std::size_t WORD_BYTES = sizeof(Word);

constexpr Word repeated(unsigned char p_byte)
{
    return Word(0x0101010101010101ULL) * p_byte;
}

constexpr Word HIGH_BITS = repeated(0x80);
constexpr Word LOW_BITS = repeated(0x7F);

inline Word load(const char* p_bytes)
{
    Word word = 0;
    std::memcpy(&word, p_bytes, WORD_BYTES);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Fewer than eight bytes, the missing ones zero.
inline Word loadShort(const char* p_bytes, std::size_t p_count)
{
    Word word = 0;
    for (std::size_t i = 0; i < p_count; ++i)
        word |= Word(static_cast<unsigned char>(p_bytes[i])) << (8 * i);
    return word;
}

// The bytes that are zero: the low seven bits plus 0x7F reach the high bit unless they are all
// zero, and the byte's own high bit is or-ed in.
inline Word zeroBytes(Word p_word)
{
    return ~(((p_word & LOW_BITS) + LOW_BITS) | p_word) & HIGH_BITS;
}

inline Word bytesEqualTo(Word p_word, unsigned char p_byte)
{
    return zeroBytes(p_word ^ repeated(p_byte));
}

// The bytes below p_limit (at most 0x80): for the low seven bits of a byte, adding 0x80 - p_limit
// reaches the high bit exactly when they are p_limit or more, and a byte of its own high bit is
// no smaller anyway.
inline Word bytesBelow(Word p_word, unsigned char p_limit)
{
    return ~(((p_word & LOW_BITS) + repeated(static_cast<unsigned char>(0x80 - p_limit))) |
             p_word) &
           HIGH_BITS;
}

// The index of the first flagged byte of a mask that is not zero.
inline std::size_t firstFlagged(Word p_mask)
{
    return static_cast<std::size_t>(__builtin_ctzll(p_mask)) / 8;
}

// Calls p_visit(word, offset, valid) for the words of [p_bytes, p_bytes + p_size), in order: the
// word of the bytes from offset on, and the mask of its bytes not visited before (bytes past the
// end and, in the last word, which overlaps the one before it, the bytes seen already). Stops
// when p_visit gives false, and gives false then.
template <class Visit> bool forEachWord(const char* p_bytes, std::size_t p_size, Visit&& p_visit)
{
    std::size_t offset = 0;
    for (; offset + WORD_BYTES <= p_size; offset += WORD_BYTES)
        if (!p_visit(load(p_bytes + offset), offset, HIGH_BITS))
            return false;
    const std::size_t rest = p_size - offset;
    if (rest == 0)
        return true;
    if (p_size >= WORD_BYTES) {
        const std::size_t seen = WORD_BYTES - rest;
        return p_visit(load(p_bytes + p_size - WORD_BYTES), p_size - WORD_BYTES,
                       HIGH_BITS << (8 * seen));
    }
    return p_visit(loadShort(p_bytes, rest), std::size_t(0),
                   HIGH_BITS & ((Word(1) << (8 * rest)) - 1));
}

} // namespace wordscan
} // namespace qor
