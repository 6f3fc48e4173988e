/*
 * Fills numbered placeholders in message templates. An addArg call raises the part's count, turns
 * the value into text and replaces every token of that number. SystemMsg does this on one part,
 * UserMsg on two parts whose counts advance together.
 */
#include "QORError/Messages.h"

#include <charconv>
#include <iostream>

#include "QORException/QORAssert.h"

namespace qor
{

namespace
{
constexpr std::int32_t s_maxArguments = 9;

template <class Integer> std::string integerText(Integer p_value)
{
    // to_chars writes plain decimal digits whatever the process locale (no grouping).
    char buffer[32];
    // The longest 64-bit values take 20 characters, such as -9223372036854775808, so the buffer
    // always suffices. to_chars writes no terminating zero, hence the string is built up to
    // result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, p_value);
    return std::string(buffer, result.ptr);
}

// Steps 2 to 4 of filling one placeholder; the value is already text.
void replaceToken(MsgPart& p_part, std::int32_t p_number, const std::string& p_value)
{
    // With one digit at most, no token is the beginning of another; a "%10" would already be hit
    // by the search for "%1".
    QOR_ASSERT(p_number >= 1 && p_number <= s_maxArguments);
    const std::string token = "%" + integerText(p_number);
    bool found = false;
    std::string::size_type position = p_part.text.find(token);
    // For "%1 and %1" with the value "x%1", the first hit at 0 gives "x%1 and %1"; the search
    // resumes at 3, finds 8 and ends with "x%1 and x%1". The loop also ends for an empty value,
    // since each pass leaves less text to search.
    while (position != std::string::npos) {
        found = true;
        p_part.text.replace(position, token.size(), p_value);
        // Search on behind the inserted value, so a value holding its own token stays as it is.
        position = p_part.text.find(token, position + p_value.size());
    }
    // An argument without a token still uses up its number: for the template "only %2", the first
    // addArg warns and the second fills "%2".
    if (!found)
        std::cerr << "Warning: token %" << p_part.count << " was not used in the message: "
                  << "\"" << p_value << "\"";
}

// Raises the count of a part first, so the n-th argument always fills "%n".
std::int32_t raiseCount(MsgPart& p_part)
{
    // Tested before the increment, so a count of 8 may still become 9, while a count of 9 fails.
    QOR_ASSERT(p_part.count < s_maxArguments);
    return ++p_part.count;
}

template <class V> void addToPart(MsgPart& p_part, const V& p_value)
{
    const std::int32_t number = raiseCount(p_part);
    // The type of V selects the overload, so integers are turned into text there and not here.
    replaceMsgToken(p_part, number, p_value);
}
} // namespace

void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, const char* p_value)
{
    // A null value fills the placeholder with nothing, because building a std::string from a null
    // pointer is undefined.
    replaceToken(p_part, p_number, p_value ? std::string(p_value) : std::string());
}

void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, const std::string& p_value)
{
    replaceToken(p_part, p_number, p_value);
}

void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, std::uint64_t p_value)
{
    replaceToken(p_part, p_number, integerText(p_value));
}

void replaceMsgToken(MsgPart& p_part, std::int32_t p_number, std::int32_t p_value)
{
    replaceToken(p_part, p_number, integerText(p_value));
}

namespace detail
{
std::string signedText(long long p_value)
{
    // Reached from addInteger for signed values beyond 32 bits, such as 3000000000, which no
    // addArg overload for signed numbers could hold.
    return integerText(p_value);
}
} // namespace detail

SystemMsg::SystemMsg(const std::string& p_text)
{
    m_part.text = p_text;
}

SystemMsg::SystemMsg(const char* p_text) : SystemMsg(std::string(p_text ? p_text : "")) {}

SystemMsg& SystemMsg::addArg(const char* p_value)
{
    addToPart(m_part, p_value);
    return *this;
}

SystemMsg& SystemMsg::addArg(const std::string& p_value)
{
    addToPart(m_part, p_value);
    return *this;
}

SystemMsg& SystemMsg::addArg(std::uint64_t p_value)
{
    addToPart(m_part, p_value);
    return *this;
}

SystemMsg& SystemMsg::addArg(std::int32_t p_value)
{
    addToPart(m_part, p_value);
    return *this;
}

UserMsg::UserMsg(const std::string& p_text, bool* p_translated)
{
    m_shown.text = p_text;
    m_log.text = p_text;
    // The flag is optional, so it is written only when the caller passed a place for it.
    if (p_translated)
        *p_translated = false;
}

UserMsg::UserMsg(const char* p_text, bool* p_translated)
    : UserMsg(std::string(p_text ? p_text : ""), p_translated)
{
}

UserMsg::UserMsg(const std::string& p_shownText, const std::string& p_logText)
{
    m_shown.text = p_shownText;
    m_log.text = p_logText;
}

// Each part keeps its own count, so the n-th argument fills "%n" in both. A token missing from
// both texts therefore warns twice.
template <class V> UserMsg& UserMsg::addToBoth(const V& p_value)
{
    addToPart(m_shown, p_value);
    addToPart(m_log, p_value);
    return *this;
}

UserMsg& UserMsg::addArg(const char* p_value)
{
    return addToBoth(p_value);
}

UserMsg& UserMsg::addArg(const std::string& p_value)
{
    return addToBoth(p_value);
}

UserMsg& UserMsg::addArg(std::uint64_t p_value)
{
    return addToBoth(p_value);
}

UserMsg& UserMsg::addArg(std::int32_t p_value)
{
    return addToBoth(p_value);
}

SystemMsg nullInputMessage(const std::string& p_argument)
{
    // addArg returns a reference to the temporary message; returning by value copies it before the
    // temporary is destroyed.
    return SystemMsg("Input parameter %1 is a null pointer.").addArg(p_argument);
}

SystemMsg emptyInputMessage(const std::string& p_argument)
{
    return SystemMsg("Input parameter %1 is empty.").addArg(p_argument);
}

} // namespace qor
