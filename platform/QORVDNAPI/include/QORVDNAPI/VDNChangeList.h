#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qor
{

class ChangeListModifierIF;
class VDNChangeProcessor;

// A text of a change record (its path, its parameter name): an immutable text that reads as a
// std::string and is shared rather than copied. The records of one object come in a row (its
// creation and its parameters, or their inverses), so a record whose path is the one of the
// record before it shares that record's text: one path per run of records, not one per record.
// The parser's data hand their own texts of paths and names to the records they make, and a
// record made from the record being replayed shares that record's texts, so the texts of a
// change live once however many lists (the parser's, the history's) hold records of it.
//
// A text is one block holding its count of holders and the string: a holder is a single pointer
// (half a std::shared_ptr), and the count and the characters of a short text come in one
// allocation. The count is atomic, so texts may be shared between threads as before.
class VDNRecordText
{
public:
    VDNRecordText() noexcept = default;
    VDNRecordText(const VDNRecordText& p_other) noexcept : m_block(p_other.m_block) { hold(); }
    VDNRecordText(VDNRecordText&& p_other) noexcept : m_block(p_other.m_block)
    {
        p_other.m_block = nullptr;
    }
    VDNRecordText& operator=(const VDNRecordText& p_other) noexcept
    {
        if (this != &p_other)
            share(p_other);
        return *this;
    }
    VDNRecordText& operator=(VDNRecordText&& p_other) noexcept
    {
        if (this != &p_other) {
            release();
            m_block = p_other.m_block;
            p_other.m_block = nullptr;
        }
        return *this;
    }
    ~VDNRecordText() { release(); }
    explicit VDNRecordText(std::string_view p_text) { assign(p_text); }

    const std::string& str() const { return m_block ? m_block->text : s_empty; }
    operator const std::string&() const { return str(); }
    bool equals(std::string_view p_text) const { return str() == p_text; }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    // An empty text holds nothing.
    void assign(const std::string& p_text) { assign(std::string_view(p_text)); }
    void assign(std::string_view p_text)
    {
        Block* made = p_text.empty() ? nullptr : new Block(p_text);
        release();
        m_block = made;
    }
    void share(const VDNRecordText& p_other) noexcept
    {
        // Held first: p_other may be this very text, or held only through it.
        Block* const shared = p_other.m_block;
        p_other.hold();
        release();
        m_block = shared;
    }
    void swap(VDNRecordText& p_other) noexcept { std::swap(m_block, p_other.m_block); }
    // Whether p_text is this very text (not an equal one).
    bool isText(const std::string& p_text) const { return m_block && &m_block->text == &p_text; }
    // Whether both hold the very same text (not equal ones); false for empty texts.
    bool sharesText(const VDNRecordText& p_other) const noexcept
    {
        return m_block && m_block == p_other.m_block;
    }

private:
    struct Block
    {
        explicit Block(std::string_view p_text) : text(p_text.data(), p_text.size()) {}
        std::atomic<std::size_t> holders{1};
        const std::string text;
    };

    void hold() const noexcept
    {
        if (m_block)
            m_block->holders.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (m_block && m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
        m_block = nullptr;
    }

    inline static const std::string s_empty;

    Block* m_block = nullptr;
};

// The name the records' paths had first; both read the same.
using VDNRecordPath = VDNRecordText;

inline bool operator==(const VDNRecordText& p_left, const VDNRecordText& p_right)
{
    return p_left.str() == p_right.str();
}
inline std::string operator+(const std::string& p_left, const VDNRecordText& p_right)
{
    return p_left + p_right.str();
}
inline std::string operator+(const VDNRecordText& p_left, const std::string& p_right)
{
    return p_left.str() + p_right;
}
inline std::string operator+(const char* p_left, const VDNRecordText& p_right)
{
    return p_left + p_right.str();
}
inline std::string operator+(const VDNRecordText& p_left, const char* p_right)
{
    return p_left.str() + p_right;
}
inline std::ostream& operator<<(std::ostream& p_out, const VDNRecordText& p_text)
{
    return p_out << p_text.str();
}

// A value of a change record that only some records hold (the old value of a changed
// parameter): one word, so that the records without one pay nothing for it. A value of up to
// seven characters lives in that word; a longer one in a string of its own on the heap (taken
// over, not copied, when it is given by move). It reads as a std::string by value; hosts that
// need a reference bind one to the copy.
class VDNRecordValue
{
public:
    VDNRecordValue() noexcept = default;
    VDNRecordValue(const VDNRecordValue& p_other)
        : m_bits(p_other.isHeld() ? fromHeld(new std::string(*p_other.held())) : p_other.m_bits)
    {
    }
    VDNRecordValue(VDNRecordValue&& p_other) noexcept : m_bits(p_other.m_bits)
    {
        p_other.m_bits = 0;
    }
    VDNRecordValue& operator=(const VDNRecordValue& p_other)
    {
        if (this != &p_other)
            *this = VDNRecordValue(p_other);
        return *this;
    }
    VDNRecordValue& operator=(VDNRecordValue&& p_other) noexcept
    {
        if (this != &p_other) {
            release();
            m_bits = p_other.m_bits;
            p_other.m_bits = 0;
        }
        return *this;
    }
    ~VDNRecordValue() { release(); }
    explicit VDNRecordValue(std::string_view p_text) { assign(p_text); }

    VDNRecordValue& operator=(std::string_view p_text)
    {
        assign(p_text);
        return *this;
    }
    VDNRecordValue& operator=(std::string&& p_text)
    {
        assign(std::move(p_text));
        return *this;
    }

    void assign(std::string_view p_text)
    {
        const std::uintptr_t made =
            p_text.size() <= s_inline ? packed(p_text) : fromHeld(new std::string(p_text));
        release();
        m_bits = made;
    }
    void assign(std::string&& p_text)
    {
        if (p_text.size() <= s_inline) {
            assign(std::string_view(p_text));
            return;
        }
        const std::uintptr_t made = fromHeld(new std::string(std::move(p_text)));
        release();
        m_bits = made;
    }

    void swap(VDNRecordValue& p_other) noexcept { std::swap(m_bits, p_other.m_bits); }
    bool empty() const noexcept { return m_bits == 0; }
    std::size_t size() const noexcept
    {
        return isHeld() ? held()->size() : static_cast<std::size_t>((m_bits >> 1) & s_lengthMask);
    }
    std::string str() const
    {
        if (isHeld())
            return *held();
        char chars[s_inline];
        return std::string(inlineText(chars));
    }
    operator std::string() const { return str(); }
    // The string a value too long for the word is held in; null for a short or empty value.
    const std::string* held() const noexcept { return isHeld() ? heldString() : nullptr; }
    bool equals(std::string_view p_text) const
    {
        if (isHeld())
            return *held() == p_text;
        char chars[s_inline];
        return inlineText(chars) == p_text;
    }

private:
    // The word of a short value: bit 0 set, the length in bits 1-3, the characters from byte 1.
    // A held string's address has bit 0 clear; an empty value is 0.
    static constexpr std::size_t s_inline = sizeof(std::uintptr_t) - 1;
    static constexpr std::uintptr_t s_lengthMask = 7;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    static constexpr bool s_charsInPlace = true;
#else
    static constexpr bool s_charsInPlace = false;
#endif

    static std::uintptr_t packed(std::string_view p_text) noexcept
    {
        if (p_text.empty())
            return 0;
        std::uintptr_t bits = (static_cast<std::uintptr_t>(p_text.size()) << 1) | 1U;
        if constexpr (s_charsInPlace) {
            std::memcpy(reinterpret_cast<char*>(&bits) + 1, p_text.data(), p_text.size());
            return bits;
        }
        for (std::size_t i = 0; i < p_text.size(); ++i)
            bits |= static_cast<std::uintptr_t>(static_cast<unsigned char>(p_text[i]))
                    << (8 * (i + 1));
        return bits;
    }
    // The characters of a short value: read in the word itself where its bytes 1 to 7 hold them
    // in order (a little-endian word), else copied out into p_chars.
    std::string_view inlineText(char* p_chars) const noexcept
    {
        const std::size_t length = static_cast<std::size_t>((m_bits >> 1) & s_lengthMask);
        if constexpr (s_charsInPlace)
            return std::string_view(reinterpret_cast<const char*>(&m_bits) + 1, length);
        for (std::size_t i = 0; i < length; ++i)
            p_chars[i] = static_cast<char>((m_bits >> (8 * (i + 1))) & 0xFFU);
        return std::string_view(p_chars, length);
    }
    // The word and the address of a held string convert by their bytes.
    static std::uintptr_t fromHeld(std::string* p_held) noexcept
    {
        std::uintptr_t bits = 0;
        std::memcpy(&bits, &p_held, sizeof bits);
        return bits;
    }
    std::string* heldString() const noexcept
    {
        std::string* held = nullptr;
        std::memcpy(&held, &m_bits, sizeof m_bits);
        return held;
    }
    bool isHeld() const noexcept
    {
        return m_bits != 0 && (m_bits & 1U) == 0;
    }
    void release() noexcept
    {
        if (isHeld())
            delete heldString();
        m_bits = 0;
    }

    static_assert(sizeof(std::string*) == sizeof(std::uintptr_t), "an address fits the word");

    std::uintptr_t m_bits = 0;
};

inline bool operator==(const VDNRecordValue& p_left, const VDNRecordValue& p_right)
{
    return p_left.equals(p_right.str());
}
inline std::string operator+(const std::string& p_left, const VDNRecordValue& p_right)
{
    return p_left + p_right.str();
}
inline std::string operator+(const VDNRecordValue& p_left, const std::string& p_right)
{
    return p_left.str() + p_right;
}
inline std::string operator+(const char* p_left, const VDNRecordValue& p_right)
{
    return p_left + p_right.str();
}
inline std::string operator+(const VDNRecordValue& p_left, const char* p_right)
{
    return p_left.str() + p_right;
}
inline std::ostream& operator<<(std::ostream& p_out, const VDNRecordValue& p_value)
{
    return p_out << p_value.str();
}

// The value of a change record: sixteen bytes instead of a std::string's thirty-two, since a
// large text's records are all resident at once (the parser's, then the inverses). A value of
// up to fifteen characters lives in place; a longer one in a std::string of its own on the heap
// (taken over, not copied, when it is given by move), which a replay hands on as it is. A short
// one is handed on in a string built for the call. It reads as a std::string by value.
class VDNRecordString
{
public:
    VDNRecordString() noexcept = default;
    VDNRecordString(const VDNRecordString& p_other) : m_size(p_other.m_size)
    {
        if (p_other.isHeld())
            setHeld(new std::string(*p_other.heldString()));
        else
            std::memcpy(m_chars, p_other.m_chars, sizeof m_chars);
    }
    VDNRecordString(VDNRecordString&& p_other) noexcept : m_size(p_other.m_size)
    {
        std::memcpy(m_chars, p_other.m_chars, sizeof m_chars);
        p_other.m_size = 0;
    }
    // A value in place is copied by its bytes, with no temporary: records copy the values of the
    // parser's data this way, one per parameter set.
    VDNRecordString& operator=(const VDNRecordString& p_other)
    {
        if (this == &p_other)
            return *this;
        if (p_other.isHeld()) {
            std::string* const made = new std::string(*p_other.heldString());
            release();
            setHeld(made);
            return *this;
        }
        release();
        std::memcpy(m_chars, p_other.m_chars, sizeof m_chars);
        m_size = p_other.m_size;
        return *this;
    }
    VDNRecordString& operator=(VDNRecordString&& p_other) noexcept
    {
        if (this != &p_other) {
            release();
            std::memcpy(m_chars, p_other.m_chars, sizeof m_chars);
            m_size = p_other.m_size;
            p_other.m_size = 0;
        }
        return *this;
    }
    ~VDNRecordString() { release(); }
    explicit VDNRecordString(std::string_view p_text) { assign(p_text); }

    VDNRecordString& operator=(std::string_view p_text)
    {
        assign(p_text);
        return *this;
    }
    VDNRecordString& operator=(const std::string& p_text)
    {
        assign(std::string_view(p_text));
        return *this;
    }
    VDNRecordString& operator=(std::string&& p_text)
    {
        assign(std::move(p_text));
        return *this;
    }

    // p_text may be this very value's text: it is read before anything is released.
    void assign(std::string_view p_text)
    {
        if (p_text.size() > s_inline) {
            std::string* const made = new std::string(p_text);
            release();
            setHeld(made);
            return;
        }
        // Copied into a buffer of the room's size, then whole into the room: no copy takes a
        // call.
        char chars[s_inline] = {};
        copyShort(chars, p_text.data(), p_text.size());
        release();
        std::memcpy(m_chars, chars, sizeof chars);
        m_size = static_cast<unsigned char>(p_text.size());
    }
    void assign(std::string&& p_text)
    {
        if (p_text.size() <= s_inline) {
            assign(std::string_view(p_text));
            return;
        }
        std::string* const made = new std::string(std::move(p_text));
        release();
        setHeld(made);
    }
    // Either form moves by its bytes: the characters, or the address of the held string.
    void swap(VDNRecordString& p_other) noexcept
    {
        char chars[s_inline];
        std::memcpy(chars, m_chars, sizeof chars);
        std::memcpy(m_chars, p_other.m_chars, sizeof chars);
        std::memcpy(p_other.m_chars, chars, sizeof chars);
        std::swap(m_size, p_other.m_size);
    }
    bool empty() const noexcept { return size() == 0; }
    std::size_t size() const noexcept { return isHeld() ? heldString()->size() : m_size; }
    std::string_view view() const noexcept
    {
        return isHeld() ? std::string_view(*heldString()) : std::string_view(m_chars, m_size);
    }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }
    // The string a value too long to live in place is held in; null for a short or empty value.
    const std::string* held() const noexcept { return isHeld() ? heldString() : nullptr; }
    bool equals(std::string_view p_text) const noexcept { return view() == p_text; }
    // A value that is not held, as a string: all the room is copied and cut back to the value,
    // a copy of a known size that takes no call.
    std::string inPlaceString() const
    {
        std::string text(m_chars, s_inline);
        text.erase(isHeld() ? 0 : m_size);
        return text;
    }

private:
    static constexpr std::size_t s_inline = 15;
    // m_size of a value held on the heap, whose address is in the first bytes of m_chars.
    static constexpr unsigned char s_held = 0xFF;

    bool isHeld() const noexcept { return m_size == s_held; }
    // p_size (at most s_inline) characters: as two words, two halves or three bytes that may
    // overlap, instead of a call for a copy of a size known only at run time.
    static void copyShort(char* p_out, const char* p_in, std::size_t p_size) noexcept
    {
        if (p_size >= sizeof(std::uint64_t))
            copyEnds<std::uint64_t>(p_out, p_in, p_size);
        else if (p_size >= sizeof(std::uint32_t))
            copyEnds<std::uint32_t>(p_out, p_in, p_size);
        else if (p_size > 0) {
            p_out[0] = p_in[0];
            p_out[p_size / 2] = p_in[p_size / 2];
            p_out[p_size - 1] = p_in[p_size - 1];
        }
    }
    // The first and the last sizeof(Word) characters of p_size (at least that many).
    template <typename Word>
    static void copyEnds(char* p_out, const char* p_in, std::size_t p_size) noexcept
    {
        Word head;
        Word tail;
        std::memcpy(&head, p_in, sizeof head);
        std::memcpy(&tail, p_in + p_size - sizeof tail, sizeof tail);
        std::memcpy(p_out, &head, sizeof head);
        std::memcpy(p_out + p_size - sizeof tail, &tail, sizeof tail);
    }
    std::string* heldString() const noexcept
    {
        std::string* held = nullptr;
        std::memcpy(&held, m_chars, s_addressSize);
        return held;
    }
    void setHeld(std::string* p_held) noexcept
    {
        std::memcpy(m_chars, &p_held, s_addressSize);
        m_size = s_held;
    }
    void release() noexcept
    {
        if (isHeld())
            delete heldString();
        m_size = 0;
    }

    // The bytes of an address (a word: see VDNRecordValue).
    static constexpr std::size_t s_addressSize = sizeof(std::uintptr_t);
    static_assert(s_addressSize <= s_inline, "an address fits the characters' room");

    char m_chars[s_inline] = {};
    unsigned char m_size = 0;
};

inline bool operator==(const VDNRecordString& p_left, const VDNRecordString& p_right)
{
    return p_left.view() == p_right.view();
}
inline std::string operator+(const std::string& p_left, const VDNRecordString& p_right)
{
    std::string joined(p_left);
    return joined.append(p_right.view());
}
inline std::string operator+(const VDNRecordString& p_left, const std::string& p_right)
{
    return p_left.str() + p_right;
}
inline std::string operator+(const char* p_left, const VDNRecordString& p_right)
{
    std::string joined(p_left);
    return joined.append(p_right.view());
}
inline std::string operator+(const VDNRecordString& p_left, const char* p_right)
{
    return p_left.str() + p_right;
}
inline std::ostream& operator<<(std::ostream& p_out, const VDNRecordString& p_value)
{
    return p_out << p_value.view();
}

// The three record texts read as std::string: each compares with a string or a C string through
// its own equals(), and != is the negation of its ==, for all three alike.
template <typename T> struct IsRecordText : std::false_type
{
};
template <> struct IsRecordText<VDNRecordText> : std::true_type
{
};
template <> struct IsRecordText<VDNRecordValue> : std::true_type
{
};
template <> struct IsRecordText<VDNRecordString> : std::true_type
{
};
template <typename T> using IfRecordText = std::enable_if_t<IsRecordText<T>::value, bool>;

template <typename T, IfRecordText<T> = true>
bool operator==(const T& p_left, const std::string& p_right)
{
    return p_left.equals(p_right);
}
template <typename T, IfRecordText<T> = true>
bool operator==(const std::string& p_left, const T& p_right)
{
    return p_right.equals(p_left);
}
template <typename T, IfRecordText<T> = true> bool operator==(const T& p_left, const char* p_right)
{
    return p_left.equals(p_right);
}
template <typename T, IfRecordText<T> = true> bool operator==(const char* p_left, const T& p_right)
{
    return p_right.equals(p_left);
}
template <typename T, IfRecordText<T> = true> bool operator!=(const T& p_left, const T& p_right)
{
    return !(p_left == p_right);
}
template <typename T, IfRecordText<T> = true>
bool operator!=(const T& p_left, const std::string& p_right)
{
    return !(p_left == p_right);
}
template <typename T, IfRecordText<T> = true>
bool operator!=(const std::string& p_left, const T& p_right)
{
    return !(p_left == p_right);
}
template <typename T, IfRecordText<T> = true> bool operator!=(const T& p_left, const char* p_right)
{
    return !(p_left == p_right);
}
template <typename T, IfRecordText<T> = true> bool operator!=(const char* p_left, const T& p_right)
{
    return !(p_left == p_right);
}

// An ordered record of object and parameter changes: the parser fills one while it loads VDN
// text, the history keeps one per undo step, and a VDNChangeProcessor replays it.
//
// The modifier is only carried (not owned, never called). The constructor's flag forces
// updateRemoteSchedulerLinks() to answer true; with false (what every caller passes) the answer
// follows the content: true exactly when the list holds a deleteObject record, the only change
// that can leave other objects referring to something that is gone. Copies keep name, modifier,
// flag and records.
class VDNChangeList
{
public:
    enum class Kind : std::uint8_t
    {
        CreateObject,
        DeleteObject,
        CreateParam,
        DeleteParam,
        ChangeParam
    };

    // One change. Object records leave name and the values empty; oldValue is used by
    // ChangeParam only (one word in the others). place is used by CreateObject only: where the
    // object stood among its siblings when the record is the inverse of its deletion
    // (ObjectDB::getPlace), 0 when the object goes last. Kind and place share one word: a place is
    // an index among siblings held in memory, far below 2^56 (larger places are cut to their low 56
    // bits).
    struct Record
    {
        // The bits of place.
        static constexpr std::uint64_t s_placeMask = (std::uint64_t{1} << 56) - 1;

        Record() noexcept : kind(Kind::CreateObject), place(0) {}

        Kind kind : 8;
        std::uint64_t place : 56;
        VDNRecordPath path;
        VDNRecordText name; // shared with the parser's data and the records made from this one
        VDNRecordString value;
        VDNRecordValue oldValue;

        // Member by member: reversing a list swaps every record, and a swap through a
        // temporary record moved each member three times.
        friend void swap(Record& p_left, Record& p_right) noexcept
        {
            const Kind leftKind = p_left.kind;
            const std::uint64_t leftPlace = p_left.place;
            p_left.kind = p_right.kind;
            p_left.place = p_right.place;
            p_right.kind = leftKind;
            p_right.place = leftPlace & s_placeMask; // masked only to show that it fits
            p_left.path.swap(p_right.path);
            p_left.name.swap(p_right.name);
            p_left.value.swap(p_right.value);
            p_left.oldValue.swap(p_right.oldValue);
        }
    };

    // Direction arguments of process().
    static constexpr int RECORDED_ORDER = 0;
    static constexpr int REVERSE_ORDER = 1;

    explicit VDNChangeList(const std::string& p_name = std::string(),
                           ChangeListModifierIF* p_modifier = nullptr,
                           bool p_alwaysUpdateLinks = false);
    VDNChangeList(const VDNChangeList&) = default;
    VDNChangeList& operator=(const VDNChangeList& p_other);
    VDNChangeList(VDNChangeList&&) = default;
    VDNChangeList& operator=(VDNChangeList&& p_other) noexcept;
    virtual ~VDNChangeList();

    void createObject(const std::string& p_path, std::uint64_t p_place = 0);
    void deleteObject(const std::string& p_path);
    void createParam(const std::string& p_path, const std::string& p_name,
                     const std::string& p_value);
    void deleteParam(const std::string& p_path, const std::string& p_name,
                     const std::string& p_value);
    void changeParam(const std::string& p_path, const std::string& p_name,
                     const std::string& p_newValue, const std::string& p_oldValue);
    // The same, taking the values over instead of copying them (a caller that has no use for them
    // afterwards, such as the parser with the old value it just replaced).
    void createParam(const std::string& p_path, const std::string& p_name, std::string&& p_value);
    void deleteParam(const std::string& p_path, const std::string& p_name, std::string&& p_value);
    void changeParam(const std::string& p_path, const std::string& p_name, std::string&& p_newValue,
                     std::string&& p_oldValue);

    // The same with texts that are shared instead of copied (the parser's data hand their own
    // paths over): the record holds the very text given.
    void createObject(const VDNRecordText& p_path, std::uint64_t p_place = 0);
    void deleteObject(const VDNRecordText& p_path);
    void createParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const std::string& p_value);
    void deleteParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const std::string& p_value);
    void changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const std::string& p_newValue, std::string&& p_oldValue);
    // The same with the values of another record (a record copied as it is).
    void createParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const VDNRecordString& p_value);
    void deleteParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const VDNRecordString& p_value);
    void changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const VDNRecordString& p_newValue, const VDNRecordValue& p_oldValue);
    // The new value as another record holds it, the old one taken over.
    void changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                     const VDNRecordString& p_newValue, std::string&& p_oldValue);

    // Hands every record unchanged to the processor: direction 0 in recorded order, 1 (any
    // non-zero value) in reverse order. An exception of the processor ends the replay there.
    // A processor may append to the list it replays: the records it was handed stay valid
    // until the replay ends, and the records it appends are not replayed.
    void process(int p_direction, VDNChangeProcessor& p_processor) const;
    void process(int p_direction, VDNChangeProcessor* p_processor) const;
    // The records [p_begin, p_end) only, in the direction given (p_end is capped at size()).
    void process(std::size_t p_begin, std::size_t p_end, int p_direction,
                 VDNChangeProcessor& p_processor) const;

    // The text of the record being handed to a processor right now (its path or name) when p_text
    // is that very text, not an equal one; else null. A processor that keeps the text (the parser's
    // data, mirroring a replay) shares it instead of copying it.
    static const VDNRecordText* replayedText(std::string_view p_text);

    // Makes room for p_more records beyond size() in one step, so that appending them moves no
    // record; the room at least doubles when it grows, so that many small calls (one update per
    // block) stay linear. Does nothing while the list is being replayed (its records must stay
    // where they are) or when the room is there.
    void reserveMore(std::size_t p_more);
    void clear();
    // A list of the same name, modifier and flag holding this list's records, which this list
    // loses (it is left as clear() leaves it); the records are moved, not copied.
    VDNChangeList takeRecords();
    // Takes over the storage of a list whose records are no longer needed (their values are
    // dropped), so that this list's next records need no reallocation. Nothing happens unless
    // this list is empty, the other's storage is larger (but room for at most 4,096 records: a
    // large text's storage is freed, not held) and neither list is being replayed.
    void reuseStorage(VDNChangeList&& p_spent);
    bool empty() const { return m_records.empty(); }
    std::size_t size() const { return m_records.size(); }
    const std::vector<Record>& records() const { return m_records; }

    // Puts the records in reverse order, in place (nothing is copied or allocated): replayed in
    // recorded order, the list then gives what a reverse replay gave; a second call restores it.
    // Must not be called while the list is being replayed.
    void reverseRecords() noexcept;

    // Drops the records from p_size on (used to take back what a failed load recorded).
    void truncate(std::size_t p_size);

    bool updateRemoteSchedulerLinks() const;

    const std::string& getName() const { return m_name; }
    ChangeListModifierIF* getModifier() const { return m_modifier; }

private:
    // While replays of the list run, the storage its records outgrow is retired rather than
    // freed, so that the records handed to a processor survive the processor's appends. Not
    // part of the list's value: a copy starts with no replay and nothing retired.
    struct ReplayState
    {
        ReplayState() = default;
        ReplayState(const ReplayState&) noexcept {}
        ReplayState& operator=(const ReplayState&) noexcept { return *this; }

        int depth = 0;
        std::vector<std::vector<Record>> retired;
    };
    class ReplayScope;

    // Inline (defined in the source, the only place that calls them): a call per record
    // through the library's symbol table cost more than most of them do.
    template <typename Fill> void appendFilled(Kind p_kind, Fill p_fill);
    inline void countDeletion(Kind p_kind);
    inline void fillPath(Record& p_record, const std::string& p_path) const;
    inline static void fillPath(Record& p_record, const VDNRecordText& p_path);
    inline void fillName(Record& p_record, const std::string& p_name);
    void fillNameFromEarlier(Record& p_record, const std::string& p_name);
    inline static void fillName(Record& p_record, const VDNRecordText& p_name);
    template <typename Path, typename Name, typename Value>
    void appendParamRecord(Kind p_kind, const Path& p_path, const Name& p_name, Value&& p_value);
    void growKeepingRecords();
    inline static void dispatch(const Record& p_record, VDNChangeProcessor& p_processor);

    std::string m_name;
    ChangeListModifierIF* m_modifier;
    bool m_alwaysUpdateLinks;
    std::size_t m_objectDeletions = 0;
    std::size_t m_nameDistance = 0; // how far back the last name given as a string was found
    std::vector<Record> m_records;
    mutable ReplayState m_replay;
};

} // namespace qor
